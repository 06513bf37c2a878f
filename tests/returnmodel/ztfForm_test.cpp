/*
 * Builds forms from library definitions and checks how copies and children are numbered, how
 * titles are put together, what the value store accepts, marks and posts, and how reference fields
 * stay tied to the forms they name. A form test makes forms in the fixture's set, or children
 * under one of them, changes one thing and then reads both sides of it, such as the field of one
 * form and the link list of another. Listeners and the error counter are local objects, so the
 * tests that register them take them off again at the end. The last three tests need no form set
 * and use their classes alone.
 */
#include "returnmodel/model/ztfForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/form_fixture.h"
#include "foundation/zbsStreamReader.h"
#include "memstream.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/model/ztfChildFormSlot.h"
#include "returnmodel/base/ztfErrorCounter.h"
#include "returnmodel/model/ztfFieldLink.h"
#include "returnmodel/base/ztfPairList.h"
#include "returnmodel/model/ztfValueRecord.h"

namespace {

using namespace formtest;

// ---------------------------------------------------------------------------
TEST_F(FormTest, FormSetMakesFormsFromItsDefinitions) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetTypeId(), ztfForm::kClassId);
  EXPECT_EQ(main->GetKind(), zfdFormDef::kSingle);
  EXPECT_EQ(main->GetCopyNumber(), 0);
  EXPECT_EQ(main->GetFlags() & ztfFormFlag::kEntryForm, ztfFormFlag::kEntryForm);
  EXPECT_EQ(main->GetPorField(), mainf::kPor);
  EXPECT_EQ(set->FindForm(zbsId8("MAIN"), 0), main);
  EXPECT_NE(main->GetTextHeapIndex(), 0xFFFF);

  ztfForm* copy = Make("COPY", 0);
  EXPECT_EQ(copy->GetFlags() & ztfFormFlag::kEntryForm, 0);
  EXPECT_LT(main->GetSerial(), copy->GetSerial());
  // Forms of the part shared by all form sets are numbered apart.
  ztfForm* shared = Make("SHR", 0);
  EXPECT_EQ(shared->GetSharingClass(), 2);
  // The serial of a shared form is the form set's running number raised by 6000000, which keeps it
  // out of the range of the other forms.
  EXPECT_EQ(shared->GetSerial(), set->GetSerial() + 6000000u);

  // An unknown name leaves nothing behind.
  EXPECT_EQ(Make("NOSUCH", 0, zfd::kFormNotFound), nullptr);
  // MAIN, COPY and SHR. The failed NOSUCH must not stay in the list half made.
  EXPECT_EQ(set->GetFormCount(), 3);
}

TEST_F(FormTest, CopyNumbersFollowTheHighestAndFillGaps) {
  // Copy 3 first: copies 1 and 2 are made before it.
  Make("COPY", 3);
  EXPECT_EQ(Copies("COPY"), (std::vector<std::uint16_t>{1, 2, 3}));
  // With copies 1, 2 and 4 the next one is 5.
  Make("COPY", 0)->Delete(nullptr);  // made as 4, then removed
  ztfForm* third = ztfForm::AsForm(set->FindForm(zbsId8("COPY"), 3));
  // Opens a gap at 3 by hand: the numbers are now 1, 2 and 4.
  third->SetCopyNumber(4);
  // The next number is the highest plus one, 4 + 1 = 5, and the gap at 3 stays open.
  EXPECT_EQ(Make("COPY", 0)->GetCopyNumber(), 5);
  EXPECT_EQ(Copies("COPY"), (std::vector<std::uint16_t>{1, 2, 4, 5}));
  // The form set's list follows the new numbers.
  EXPECT_EQ(set->FindForm(zbsId8("COPY"), 4), third);

  // A maximum of 2 copies refuses copy 3 and keeps the copies made on the way.
  EXPECT_EQ(Make("LIMIT", 3, ztf::kCopyLimit), nullptr);
  // There were no copies before the refused call and there are none after it.
  EXPECT_EQ(Copies("LIMIT"), std::vector<std::uint16_t>{});
  Make("LIMIT", 0);
  Make("LIMIT", 0);
  EXPECT_EQ(Make("LIMIT", 3, ztf::kCopyLimit), nullptr);
  // Copies 1 and 2 were made by calls of their own, and the refused call leaves them alone.
  EXPECT_EQ(Copies("LIMIT"), (std::vector<std::uint16_t>{1, 2}));
}

TEST_F(FormTest, RemovingACopyClosesTheGap) {
  Make("COPY", 3);
  zbsStatus st = 0;
  ztfForm::AsForm(set->FindForm(zbsId8("COPY"), 2))->Delete(&st);
  // The old copy 3 has become copy 2, so a copy number must not be kept across a delete.
  EXPECT_EQ(Copies("COPY"), (std::vector<std::uint16_t>{1, 2}));

  ztfForm* main = Make("MAIN", 0);
  Child(main, "KID", 0);
  Child(main, "KID", 0);
  ztfForm* third = Child(main, "KID", 0);
  EXPECT_EQ(ChildCopies(main), (std::vector<std::uint16_t>{1, 2, 3}));
  // Answers 3 and not 4 while children 1 to 3 exist, so the result is a number already in use.
  EXPECT_EQ(main->GetNextChildCopyNumber(zbsId8("KID")), 3);
  // Only the child's own number is in the path: MAIN is a single form with copy number 0 and adds
  // nothing.
  EXPECT_EQ(third->GetCopyPath().GetCount(), 1);
  static_cast<ztfFormBase*>(main->FindChildForm(zbsId8("KID"), 2))->Delete(&st);
  EXPECT_EQ(ChildCopies(main), (std::vector<std::uint16_t>{1, 2}));
  // The form is renumbered in place: the pointer taken when it was copy 3 is still good, and its
  // path below shows the new number.
  EXPECT_EQ(main->FindChildForm(zbsId8("KID"), 2), third);
  EXPECT_EQ(third->GetCopyPath().GetAt(0), 2);
  // A child copy asked for by number brings the missing ones with it.
  ztfForm* other = Make("COPY", 0);
  Child(other, "KID", 3);
  EXPECT_EQ(ChildCopies(other), (std::vector<std::uint16_t>{1, 2, 3}));
}

TEST_F(FormTest, AChildMovesUnderAnotherParentAsItsNextCopy) {
  ztfForm* first = Make("COPY", 0);
  ztfForm* second = Make("COPY", 0);
  Child(first, "KID", 0);
  ztfForm* moved = Child(first, "KID", 0);
  ztfForm* last = Child(first, "KID", 0);
  Child(second, "KID", 0);
  // The form set-up is KID 1, 2 and 3 under the first parent and KID 1 under the second. The moved
  // form is copy 2 on both sides, once as the middle one and once as the next after 1.
  ASSERT_EQ(moved->MoveToParent(second), 0);
  EXPECT_EQ(moved->GetParent(), second);
  EXPECT_EQ(moved->GetCopyNumber(), 2);
  EXPECT_EQ(second->FindChildForm(zbsId8("KID"), 2), moved);
  // The copy after it under the old parent closes the gap.
  EXPECT_EQ(ChildCopies(first), (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(first->FindChildForm(zbsId8("KID"), 2), last);
  // Its copy path names its new parent's copy, then its own.
  ASSERT_EQ(moved->GetCopyPath().GetCount(), 2);
  EXPECT_EQ(moved->GetCopyPath().GetAt(0), 2);
  EXPECT_EQ(moved->GetCopyPath().GetAt(1), 2);

  // Refused: under itself, a form without a parent; the same parent is no move.
  EXPECT_EQ(moved->MoveToParent(moved), zbs::kBadArgument);
  // The second COPY is a top-level form, and only a form that already has a parent can be moved.
  EXPECT_EQ(second->MoveToParent(first), zbs::kBadArgument);
  EXPECT_EQ(moved->MoveToParent(second), 0);
  // A move to the same parent succeeds without renumbering. Treated as a real move it would look
  // for a new number at the end.
  EXPECT_EQ(moved->GetCopyNumber(), 2);
}

TEST_F(FormTest, ChildrenAreInconsistentOutsideTheirParentsFormSet) {
  ztfForm* main = Make("MAIN", 0);
  zbsStatus st = 0;
  ztfFormSet* second = new ztfFormSet(&st, ret, "FED");
  ASSERT_EQ(st, 0);
  // Makes an empty form that belongs to the second form set. Initialise then gets a parent from
  // the first set and must refuse it.
  ztfForm* stray = ztfForm::AsForm(ztfForm::Make(&st, second));
  ASSERT_NE(stray, nullptr);
  EXPECT_EQ(stray->Initialise(main, nullptr, zbsId8("KID"), 0), zbs::kBadArgument);
  // A failed Initialise leaves the form to its caller, who has to remove it.
  stray->Remove();
  // The parent must not have taken the refused child into its list.
  EXPECT_EQ(main->GetChildCount(), 0);
  // A supporting-details form needs its parent field.
  EXPECT_EQ(main->CreateChildForm(&st, zbsId8("DET"), 0, 0, 0), nullptr);
  EXPECT_EQ(st, zbs::kBadArgument);
  EXPECT_EQ(main->GetChildCount(), 0);
  EXPECT_EQ(Copies("DET"), std::vector<std::uint16_t>{});
}

TEST_F(FormTest, CreatedAndRemovedFormsPostTheirEvents) {
  Recorder heard;
  // Listens on the form set, since the form whose creation is to be heard does not exist yet.
  ASSERT_EQ(set->AddListener(ztfEventKind::kAll, &heard), 0);
  ztfForm* copy = Make("COPY", 0);
  zbsStatus st = 0;
  copy->Delete(&st);
  EXPECT_EQ(heard.Count(ztfEventKind::kFormAdded), 1);
  EXPECT_EQ(heard.Count(ztfEventKind::kFormRemoving), 1);
  // The default copy name is stored after kind 15; a form being deleted
  // clears its values without telling anyone.
  EXPECT_EQ(heard.Count(ztfEventKind::kFieldStored), 1);
  // The form is announced before its default name is stored, and its removal is the last thing
  // heard.
  EXPECT_EQ(heard.Kinds().front(), ztfEventKind::kFormAdded);
  EXPECT_EQ(heard.Kinds().back(), ztfEventKind::kFormRemoving);
  ASSERT_EQ(set->RemoveListener(ztfEventKind::kAll, &heard), 0);
}

TEST_F(FormTest, TitlesNameParentsCopiesAndSupportingDetails) {
  ztfForm* main = Make("MAIN", 0);
  EXPECT_EQ(Title(main), "Main Form");
  EXPECT_EQ(Title(main, true), "Main");
  zbsString text;
  main->GetTitleWithDescription(text, false);
  EXPECT_STREQ(text.GetText(), "Main Form: The main form");

  ztfForm* copy = Make("COPY", 0);
  EXPECT_EQ(Text(copy, kCopyName), "Untitled");
  ztfForm* kid = Child(copy, "KID", 0);
  EXPECT_EQ(Title(kid), "Copy (Untitled) -- Kid (Untitled)");
  ASSERT_EQ(copy->SetCopyName("Rental", false), 0);
  // The title is put together from the parents at each call, so the new name of the parent shows
  // in the child's title at once.
  EXPECT_EQ(Title(kid), "Copy (Rental) -- Kid (Untitled)");
  // With true the call succeeds but writes a name only where none has been given.
  ASSERT_EQ(copy->SetCopyName("Other", true), 0);  // a name is set: kept
  EXPECT_EQ(Title(copy), "Copy (Rental)");

  // Supporting details: the parent's title, a slash, the field's label.
  ztfForm* details = Child(main, "DET", 0, mainf::kAmt, 0);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(Title(details), "Main Form/Amount Supporting Details");
  // The title stored in the form leaves out the closing words that GetTitle adds. It is marked as
  // calculated.
  EXPECT_EQ(Text(details, kTitleField), "Main Form/Amount");
  EXPECT_EQ(details->GetField(nullptr, kTitleField, 0, false)->GetFlags() & ztfEntryFlag::kCalculated,
            ztfEntryFlag::kCalculated);
  zbsId8 key;
  details->GetParentFieldKey(&key);
  EXPECT_EQ(key, zbsId8("AMT"));
  EXPECT_EQ(main->FindSupportingDetails(mainf::kAmt, 0, nullptr), details);
  // A table row's label follows the field's own.
  main->GetFieldLabel(text, mainf::kD2, 2);
  // The row number is joined to the field's label with a hyphen.
  EXPECT_STREQ(text.GetText(), "Dependent amount-2");
}

TEST_F(FormTest, DetailTitlesFollowTheCopyNameAndAreCutTo80) {
  ztfForm* copy = Make("COPY", 0);
  ztfForm* kid = Child(copy, "KID", 0);
  ztfForm* details = Child(kid, "DET", 0, kKidAmount, 0);
  EXPECT_EQ(Text(details, kTitleField), "Copy (Untitled) -- Kid (Untitled)/Kid amount");
  const std::string longName(70, 'n');
  // The renamed form is two levels above the details, and the title stored there is written again.
  ASSERT_EQ(copy->SetCopyName(longName.c_str(), false), 0);
  const std::string expect = "Copy (" + longName + ") -- Kid (Untitled)/Kid amount";
  // "Copy (" is 6 characters, the name 70 and ") --" 4, which makes 80: the stored title stops
  // right after the two hyphens.
  EXPECT_EQ(Text(details, kTitleField), expect.substr(0, 80));
}

TEST_F(FormTest, RemovedDetailsClearTheFieldTheyFed) {
  ztfForm* main = Make("MAIN", 0);
  zbsStatus st = 0;
  // An empty AMT can take details and NAME cannot. A calculated value in AMT rules them out, but a
  // value that came from details does not.
  EXPECT_TRUE(main->CanAddSupportingDetails(mainf::kAmt, 0, &st));
  EXPECT_FALSE(main->CanAddSupportingDetails(mainf::kName, 0, &st));
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 12, 0, ztfEntryFlag::kCalculated), 0);
  EXPECT_FALSE(main->CanAddSupportingDetails(mainf::kAmt, 0, &st));
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 12, 0, ztfEntryFlag::kFromDetails), 0);
  EXPECT_TRUE(main->CanAddSupportingDetails(mainf::kAmt, 0, &st));

  ztfForm* details = Child(main, "DET", 0, mainf::kAmt, 0);
  details->Delete(&st);
  EXPECT_EQ(main->GetChildCount(), 0);
  // The 12 was marked as coming from details, so the whole entry goes with the details form and
  // does not stay behind as a number.
  EXPECT_EQ(main->GetField(&st, mainf::kAmt, 0, false), nullptr);
}

TEST_F(FormTest, RemovalStateAndDiscarding) {
  ztfForm* main = Make("MAIN", 0);
  bool allowed = true;
  std::uint16_t reasons = 0;
  main->GetRemovalState(&allowed, &reasons);
  EXPECT_FALSE(allowed);
  // The reasons are bits, and a reason does not always forbid removal: 1 goes with a refusal here,
  // while 2 and 4 below go with forms that may be removed.
  EXPECT_EQ(reasons, 1);

  // The default copy name counts as entered, except where the naming field
  // is left out.
  ztfForm* copy = Make("COPY", 0);
  zbsStatus st = 0;
  EXPECT_TRUE(copy->HasEnteredDataBesides(&st, 0));
  EXPECT_FALSE(copy->HasEnteredDataBesides(&st, 1));
  ztfForm* disc = Child(copy, "DISC", 0);
  // DISC can be thrown away while it is empty. The 5 stored below is enough to change that.
  EXPECT_TRUE(disc->CanBeDiscarded(&st));
  copy->GetRemovalState(&allowed, &reasons);
  EXPECT_TRUE(allowed);
  EXPECT_EQ(reasons, 2);
  ASSERT_EQ(StoreNumber(disc, 1, 0, zfd::kTypeWhole, 5), 0);
  EXPECT_FALSE(disc->CanBeDiscarded(&st));
  ztfForm* kid = Child(copy, "KID", 0);
  Child(kid, "DET", 0, kKidAmount, 0);
  kid->GetRemovalState(&allowed, &reasons);
  EXPECT_TRUE(allowed);
  EXPECT_EQ(reasons, 2 | 4);
  copy->GetRemovalState(&allowed, &reasons);
  EXPECT_FALSE(allowed);
  // With only an empty DISC below it the form could go. Now DISC holds a value and KID has its own
  // details, which adds 8 and refuses the removal.
  EXPECT_EQ(reasons, 2 | 8);
}

// ---------------------------------------------------------------------------
// The value store.

TEST_F(FormTest, StoringTheSameValueAgainChangesNothing) {
  ztfForm* main = Make("MAIN", 0);
  Recorder heard;
  ASSERT_EQ(main->AddListener(ztfEventKind::kFieldStored, &heard), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 40), 0);
  ASSERT_EQ(heard.heard.size(), 1u);
  // The first store marked the return as modified. The mark is cleared so that a second store of
  // 40 would show if it set it again.
  ret->ClearModified();
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 40), 0);
  EXPECT_EQ(heard.heard.size(), 1u);
  EXPECT_EQ(ret->IsModified(), 0);
  ASSERT_EQ(main->RemoveListener(ztfEventKind::kFieldStored, &heard), 0);
}

TEST_F(FormTest, StoresRefuseWrongTypesRowsAndFields) {
  ztfForm* main = Make("MAIN", 0);
  // In order: a table field without a row, a plain field with a row, a type other than the
  // field's, and a field the form lacks. The last store gives D2 its row and passes.
  EXPECT_EQ(StoreNumber(main, mainf::kD2, 0, zfd::kTypeWhole, 1), zbs::kBadArgument);
  EXPECT_EQ(StoreNumber(main, mainf::kAmt, 2, zfd::kTypeWhole, 1), zbs::kBadArgument);
  EXPECT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeMoney, 1), zbs::kBadArgument);
  EXPECT_EQ(StoreNumber(main, 99, 0, zfd::kTypeWhole, 1), zfd::kFieldNotFound);
  // The head of a counting group takes no count of its own choosing: 2 is refused while no member
  // is checked.
  EXPECT_EQ(StoreNumber(main, mainf::kG2, 0, zfd::kTypeSmallInt2, 2), zbs::kBadArgument);
  EXPECT_EQ(StoreNumber(main, mainf::kD2, 1, zfd::kTypeWhole, 1), 0);
}

TEST_F(FormTest, SingleChoiceGroupKeepsOneMemberChecked) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(StoreNumber(main, mainf::kC1, 0, zfd::kTypeCheck, 1), 0);
  // The head holds the position of the checked member, counted from the head: 1 for C1.
  EXPECT_EQ(Payload(main, mainf::kG1), 1u);
  ASSERT_EQ(StoreNumber(main, mainf::kC3, 0, zfd::kTypeCheck, 1), 0);
  // Checking C3 cleared C1 without a store from the caller.
  EXPECT_EQ(Payload(main, mainf::kC1), 0u);
  EXPECT_EQ(Payload(main, mainf::kG1), 3u);  // C3 is three fields after G1
  // An unchecked box is no value, and the head goes with it.
  ASSERT_EQ(StoreNumber(main, mainf::kC3, 0, zfd::kTypeCheck, 0), 0);
  EXPECT_EQ(main->GetField(nullptr, mainf::kC3, 0, false), nullptr);
  EXPECT_EQ(main->GetField(nullptr, mainf::kG1, 0, false), nullptr);
  // The head names the member to check.
  ASSERT_EQ(StoreNumber(main, mainf::kG1, 0, zfd::kTypeSmallInt, 2), 0);
  EXPECT_EQ(Payload(main, mainf::kC1 + 1), 1u);
  EXPECT_EQ(Payload(main, mainf::kC1), 0u);
}

TEST_F(FormTest, CountGroupHeadCountsItsMembers) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(StoreNumber(main, mainf::kK1, 0, zfd::kTypeCheck, 1), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kK2, 0, zfd::kTypeCheck, 1), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kK3, 0, zfd::kTypeCheck, 1), 0);
  EXPECT_EQ(Payload(main, mainf::kG2), 3u);
  EXPECT_EQ(Payload(main, mainf::kK1), 1u);
  // Storing the count unchanged is allowed; clearing the head unchecks all.
  EXPECT_EQ(StoreNumber(main, mainf::kG2, 0, zfd::kTypeSmallInt2, 3), 0);
  ASSERT_EQ(Clear(main, mainf::kG2), 0);
  for (std::uint16_t field : {mainf::kK1, mainf::kK2, mainf::kK3}) {
    EXPECT_EQ(main->GetField(nullptr, field, 0, false), nullptr) << field;
  }
}

TEST_F(FormTest, EstimatesAreMarkedAndOverrideClearingIsPosted) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 7, zfd::kFlagEstimate), 0);
  // The test sets no error counter, and the store itself adds the error mark to the estimate.
  EXPECT_EQ(main->GetField(nullptr, mainf::kAmt, 0, false)->GetValue().GetFlags(),
            zfd::kFlagEstimate | zfd::kFlagError);
  EXPECT_FALSE(main->HasNoMarkedValues());

  Recorder heard;
  ASSERT_EQ(main->AddListener(ztfEventKind::kAll, &heard), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 8, 0, ztfEntryFlag::kOverride), 0);
  // Drops the events of the store just made, so that only those of SetEntryFlags are compared.
  heard.heard.clear();
  ASSERT_EQ(main->SetEntryFlags(mainf::kAmt, 0, 0, 0, ztfEntryFlag::kOverride, 0, nullptr), 0);
  // Taking the override flag off counts as a store and is posted first as one. The value 8 is not
  // changed.
  EXPECT_EQ(heard.Kinds(), (std::vector<std::uint16_t>{ztfEventKind::kFieldStored, ztfEventKind::kOverrideCleared}));
  EXPECT_EQ(Payload(main, mainf::kAmt), 8u);
  ASSERT_EQ(main->RemoveListener(ztfEventKind::kAll, &heard), 0);
}

// An error counter that records what it is told and answers a set status.
struct FakeCounter : ztfErrorCounter {
  std::uint16_t GetErrorCount() override { return 0; }
  zbsStatus RemoveFieldRecords(ztfFormBase*, std::uint16_t field, std::uint16_t row) override {
    removed.push_back({field, row});
    return 0;
  }
  // Keeps the field and the code. The answer set beforehand decides the store: 1011 accepts
  // without a mark, 0 lets the mark be set, 777 makes it fail.
  zbsStatus CheckField(ztfFormBase*, std::uint16_t field, std::uint16_t, ztfField*, std::uint16_t code) override {
    checked.push_back({field, code});
    return answer;
  }
  ztfFormSetBase* SetCurrentFormSet(ztfFormSetBase*) override { return nullptr; }
  zbsStatus answer = 0;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> removed, checked;
};

TEST_F(FormTest, EstimatesGoToTheErrorCounter) {
  FakeCounter counter;
  // The engine is given the address of a local object, so the pointer is set back to null at the
  // end of the test.
  engine->SetErrorCounter(&counter);
  ztfForm* main = Make("MAIN", 0);
  auto cellFlags = [&] { return main->GetField(nullptr, mainf::kAmt, 0, false)->GetValue().GetFlags(); };

  counter.answer = 1011;  // handled by the counter: no mark
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 7, zfd::kFlagEstimate), 0);
  EXPECT_EQ(cellFlags(), zfd::kFlagEstimate);
  ASSERT_EQ(counter.checked.size(), 1u);
  EXPECT_EQ(counter.checked[0].second, ztf::kEstimate);

  counter.answer = 0;
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 8, zfd::kFlagEstimate, ztfEntryFlag::kOverride), 0);
  EXPECT_EQ(cellFlags(), zfd::kFlagEstimate | zfd::kFlagError);
  // The override flag on the entry changes the code the counter is asked about.
  EXPECT_EQ(counter.checked.back().second, ztf::kEstimateOverride);
  // The marked entry's records go before it is stored again.
  ASSERT_EQ(counter.removed.size(), 1u);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 9), 0);
  // The value 9 is no estimate, yet storing it removes records, because the entry it replaces was
  // marked.
  EXPECT_EQ(counter.removed.size(), 2u);
  EXPECT_EQ(counter.removed.back(), (std::pair<std::uint16_t, std::uint16_t>{mainf::kAmt, 0}));

  // Any other answer fails the store, and the value stays written.
  counter.answer = 777;
  EXPECT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 10, zfd::kFlagEstimate), 777);
  // A failed status does not mean the field is unchanged: the counter is asked after the value has
  // been written.
  EXPECT_EQ(Payload(main, mainf::kAmt), 10u);
  engine->SetErrorCounter(nullptr);
}

TEST_F(FormTest, TableRowsPostUsedUnusedAndNamedEvents) {
  ztfForm* main = Make("MAIN", 0);
  Recorder heard;
  ASSERT_EQ(main->AddListener(ztfEventKind::kAll, &heard), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kD2, 2, zfd::kTypeWhole, 5), 0);
  // D2 is the first entry in row 2, so the row comes into use. The store is posted before the row
  // event.
  EXPECT_EQ(heard.Kinds(), (std::vector<std::uint16_t>{ztfEventKind::kFieldStored, ztfEventKind::kRowUsed}));
  EXPECT_EQ(heard.heard.back().table, mainf::kDeps);
  EXPECT_EQ(heard.heard.back().row, 2);
  heard.heard.clear();
  // D1 names the rows of the table.
  ASSERT_EQ(main->StoreValue(mainf::kD1, "ignored"), zbs::kBadArgument);  // a table field has rows
  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeText, 0, 0);
  // The text goes into the form's own heap, not the default one.
  ASSERT_EQ(cell->SetText(zfd::kTypeText, "Ann", 0, main->GetTextHeapIndex()), 0);
  ASSERT_EQ(main->StoreValue(mainf::kD1, 2, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  // The row was in use already, so no second kRowUsed comes. Only a field that names the rows
  // posts a name change.
  EXPECT_EQ(heard.Kinds(), (std::vector<std::uint16_t>{ztfEventKind::kFieldStored, ztfEventKind::kRowNameChanged}));
  heard.heard.clear();
  ASSERT_EQ(Clear(main, mainf::kD2, 2), 0);
  EXPECT_EQ(heard.Count(ztfEventKind::kRowUnused), 0);  // D1 still holds the row
  // The last entry of the row goes, and only now is the row unused.
  ASSERT_EQ(Clear(main, mainf::kD1, 2), 0);
  EXPECT_EQ(heard.Count(ztfEventKind::kRowUnused), 1);
  ASSERT_EQ(main->RemoveListener(ztfEventKind::kAll, &heard), 0);
}

TEST_F(FormTest, RowFormsTakeTheFirstFreeRow) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(StoreNumber(main, mainf::kD2, 1, zfd::kTypeWhole, 5), 0);
  Recorder heard;
  ASSERT_EQ(main->AddListener(ztfEventKind::kRowUsed, &heard), 0);
  // Row 1 holds a value: the first row form belongs to row 2.
  ztfForm* row = Make("ROW", 0);
  // A row form made without a number takes the row as its copy number: row 1 is in use through D2,
  // so it gets 2.
  EXPECT_EQ(row->GetCopyNumber(), 2);
  ASSERT_EQ(heard.heard.size(), 1u);
  // Making the row form is enough to bring the row into use, with no value stored, and the event
  // names the form that has the table.
  EXPECT_EQ(heard.heard[0].form, main);
  EXPECT_EQ(heard.heard[0].row, 2);
  EXPECT_EQ(Make("ROW", 0)->GetCopyNumber(), 3);
  // Three rows, all taken.
  EXPECT_EQ(Make("ROW", 0, ztf::kCopyLimit), nullptr);
  ASSERT_EQ(main->RemoveListener(ztfEventKind::kRowUsed, &heard), 0);
}

TEST_F(FormTest, StoreValueByTextParsesByTheFieldsType) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(mainf::kAmt, "1,250"), 0);
  // The text is read by the field's type, so the comma between thousands is dropped.
  EXPECT_EQ(Payload(main, mainf::kAmt), 1250u);
  EXPECT_TRUE(main->HasFieldEntry(mainf::kAmt));
  ASSERT_EQ(main->StoreValue(mainf::kAmt, ""), 0);
  // An empty text removes the entry and does not store a 0.
  EXPECT_FALSE(main->HasFieldEntry(mainf::kAmt));
  ASSERT_EQ(StoreNumber(main, mainf::kPor, 0, zfd::kTypeCheck, 1), 0);
  zbsStatus st = 0;
  EXPECT_TRUE(main->IsPorSet(&st));
}

// ---------------------------------------------------------------------------
// Links of reference fields, child-form slots, value records, pair lists.

TEST_F(FormTest, PendingLinkResolvesOnFirstUseAndFollowsRenumbering) {
  Make("COPY", 2);
  ztfForm* referenced = ztfForm::AsForm(set->FindForm(zbsId8("COPY"), 2));
  zbsStatus st = 0;
  ztfFieldLink* link = referenced->CreateBackReference(&st);
  ASSERT_NE(link, nullptr);
  // The referring form is read later: the record waits.
  const std::uint32_t serial = set->GetSerial() + 1;
  ASSERT_EQ(link->SetPending(zbsId8("MAIN"), serial, zbsId8("REF"), 0), 0);
  EXPECT_TRUE(link->IsPending());
  ztfForm* main = Make("MAIN", 0);
  // The form set's number moves on with its forms, so the number after it was the one the next
  // form would get. The rest of the test depends on that guess.
  ASSERT_EQ(main->GetSerial(), serial);
  // This call does the resolving: it finds MAIN by name and serial, and only after it is the link
  // no longer pending.
  EXPECT_EQ(link->GetSourceForm(), main);
  EXPECT_FALSE(link->IsPending());
  EXPECT_EQ(link->GetFieldNumber(), mainf::kRef);
  EXPECT_EQ(Payload(main, mainf::kRef), 2u);  // the field had no entry: the copy number is stored
  EXPECT_EQ(referenced->FindBackReference(main, mainf::kRef, 0), link);

  // Copy 1 goes: the referenced copy becomes 1 and the field follows.
  ztfForm::AsForm(set->FindForm(zbsId8("COPY"), 1))->Delete(&st);
  // The link ties forms and not numbers: closing the gap among the copies rewrites the number in
  // the referring field.
  EXPECT_EQ(referenced->GetCopyNumber(), 1);
  EXPECT_EQ(Payload(main, mainf::kRef), 1u);
  // Deleting the link empties the field.
  delete link;
  EXPECT_EQ(main->GetField(&st, mainf::kRef, 0, false), nullptr);
  EXPECT_EQ(referenced->GetBackReferenceCount(), 0);
}

TEST_F(FormTest, ReferencedFormTakesItsLinksAlong) {
  ztfForm* main = Make("MAIN", 0);
  ztfForm* copy = Make("COPY", 0);
  zbsStatus st = 0;
  // The pointer is not kept, because the new link enters itself in the list of the referenced
  // form, which removes it when it goes.
  new ztfFieldLink(&st, copy, main, mainf::kRef, 0);
  ASSERT_EQ(st, 0);
  // Writes the current copy number, 1, into the referring field.
  ASSERT_EQ(copy->RefreshLinks(), 0);
  EXPECT_EQ(Payload(main, mainf::kRef), 1u);
  copy->Delete(&st);
  EXPECT_EQ(main->GetField(&st, mainf::kRef, 0, false), nullptr);
  // A referring form that goes first leaves no link behind.
  ztfForm* other = Make("COPY", 0);
  new ztfFieldLink(&st, other, main, mainf::kRef, 0);
  main->Delete(&st);
  EXPECT_EQ(other->GetBackReferenceCount(), 0);
  // Nor does one whose referring form came from a resolved record.
  ztfForm* referring = Make("MAIN", 0);
  ztfFieldLink* link = other->CreateBackReference(&st);
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(link->SetPending(zbsId8("MAIN"), referring->GetSerial(), zbsId8("REF"), 0), 0);
  // Asked for before the delete, since only this call ties the link to the referring form.
  ASSERT_EQ(link->GetSourceForm(), referring);
  referring->Delete(&st);
  EXPECT_EQ(other->GetBackReferenceCount(), 0);
}

TEST_F(FormTest, ClearingAllValuesDropsReferenceLinks) {
  ztfForm* main = Make("MAIN", 0);
  Make("COPY", 0);
  ztfForm* second = Make("COPY", 0);
  ASSERT_EQ(main->SetReference(mainf::kRef, 0, second), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 3), 0);
  // SetReference works on both sides: the field gets the copy number and the referenced form gets
  // a link.
  EXPECT_EQ(Payload(main, mainf::kRef), 2u);
  EXPECT_EQ(second->GetBackReferenceCount(), 1);
  // Must not simply empty the entries: a link left behind would still point to a field without a
  // value.
  ASSERT_EQ(main->ClearAllValues(), 0);
  EXPECT_EQ(second->GetBackReferenceCount(), 0);
  EXPECT_EQ(main->GetField(nullptr, mainf::kRef, 0, false), nullptr);
  EXPECT_EQ(main->GetField(nullptr, mainf::kAmt, 0, false), nullptr);
}

TEST_F(FormTest, LinkRecordRoundTripsAndRefusesLongKeys) {
  ztfForm* main = Make("MAIN", 0);
  ztfForm* copy = Make("COPY", 0);
  zbsStatus st = 0;
  ztfFieldLink* link = new ztfFieldLink(&st, copy, main, mainf::kRef, 0);
  memstream::Out out;
  ASSERT_EQ(link->WriteLink(&out), 0);
  const memstream::Bytes bytes = out.Data();
  // 4 + "MAIN", serial, 3 + "REF", row as 32 bits.
  ASSERT_EQ(bytes.size(), 2u + 4 + 4 + 2 + 3 + 4);
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 6), "MAIN");
  // The link is deleted before its record is read back, so the new link has to find form and field
  // from the bytes alone.
  delete link;

  ztfFieldLink* read = copy->CreateBackReference(&st);
  memstream::In in(bytes);
  zbsStreamReader reader(&st, &in);
  const zbsStatus readStatus = read->ReadLink(&reader);
  // The record ends where the stream ends, so the reader may report the end of the file after a
  // complete read. Both answers are accepted.
  EXPECT_TRUE(readStatus == 0 || readStatus == zbs::kEndOfFile) << readStatus;
  EXPECT_EQ(read->GetSourceForm(), main);
  EXPECT_EQ(read->GetFieldNumber(), mainf::kRef);

  memstream::Bytes bad = bytes;
  // The length is written high byte first, so byte 1 turns 4 into 9, one more than a key can hold.
  bad[1] = 9;  // a name of nine characters
  memstream::In badIn(bad);
  zbsStreamReader badReader(&st, &badIn);
  ztfFieldLink* other = copy->CreateBackReference(&st);
  EXPECT_EQ(other->ReadLink(&badReader), ztf::kBadRecordTag);
  // A refused record must not leave the link waiting for a form.
  EXPECT_FALSE(other->IsPending());
}

TEST(ztfChildFormSlot, HoldsOneFormOrAnArrayByCopy) {
  // An invented address: the slot only stores and returns the pointer, and nothing here may follow
  // it.
  auto* a = reinterpret_cast<ztfForm*>(0x1000);
  ztfChildFormSlot slot;
  // Copy 3 comes first, so the slot grows to three places, and 1 and 2 answer null until they are
  // set.
  ASSERT_EQ(slot.Set(a, 3), 0);
  EXPECT_EQ(slot.GetCount(), 3);
  EXPECT_EQ(slot.Get(1), nullptr);
  EXPECT_EQ(slot.Get(2), nullptr);
  EXPECT_EQ(slot.Get(3), a);
  EXPECT_EQ(slot.Get(4), nullptr);
  // A slot is either an array from copy 1 up or a single form at copy 0, and the first Set decides
  // which. The other kind is refused afterwards.
  EXPECT_EQ(slot.Set(a, 0), zbs::kBadArgument);

  ztfChildFormSlot single;
  ASSERT_EQ(single.Set(a, 0), 0);
  EXPECT_EQ(single.Get(0), a);
  // A single form does not count, so a count of 0 does not mean that the slot is empty.
  EXPECT_EQ(single.GetCount(), 0);
  EXPECT_EQ(single.Set(a, 1), zbs::kBadArgument);
}

TEST(ztfPairList, UniquePairsAreKeptOnce) {
  ztfPairList list(2, 2);
  // With true a pair is added only if it is new, and the order within it matters: 1, 2 and 2, 1
  // are two pairs. With false it is added regardless, which leaves three.
  ASSERT_EQ(list.AddPair(1, 2, true), 0);
  ASSERT_EQ(list.AddPair(1, 2, true), 0);
  ASSERT_EQ(list.AddPair(2, 1, true), 0);
  ASSERT_EQ(list.AddPair(1, 2, false), 0);
  EXPECT_EQ(list.GetCount(), 3);
  // Positions start at 0, so the second pair is the one beginning with 2.
  EXPECT_EQ(list.GetAt(1)->first, 2);
}

TEST(ztfValueRecord, WritesTheValueOrTildeAndTheFlagLetters) {
  struct Case {
    std::uint16_t flags;
    const char* text;
  };
  // The cell holds 125 in each case. Bit 0x0001 decides whether it is written, the tilde always
  // follows, and the other bits add letters: 0x0002, 0x0008 and 0x1000 together give "cod".
  const Case cases[] = {
      {0x0001, "125.~"},  // the cell's own stream form
      {0x0000, "~"},
      {0x0001 | 0x0002 | 0x0008 | 0x1000, "125.~cod"},
      {0x0004 | 0x0010 | 0x0020 | 0x0080, "~Ciml"},
  };
  for (const Case& c : cases) {
    zbsStatus st = 0;
    ztfValueRecord record(&st);
    ASSERT_EQ(st, 0);
    zfdValueCell cell;
    cell.Init(zfd::kTypeWhole, 125, 0);
    ASSERT_EQ(record.CopyValue(cell), 0);
    record.Set(zbsId8("L1"), 3, zbsString(), 0, 0, c.flags);
    TextOut out;
    ASSERT_EQ(record.WriteValueText(&out), 0);
    EXPECT_EQ(out.Text(), c.text) << c.flags;
  }
}

}  // namespace
