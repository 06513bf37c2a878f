/*
 * Checks how a field of one form leads to another form: to a details form made for it, to a
 * selector for a referenced form, or to a field and row of a linked form. SetUp creates the source
 * form SRC, whose fields each stand for one situation. A ztfFieldDrill works through a
 * ztfFormOpener and may create the target, while the GetFieldDrill functions answer questions
 * about a field without an opener.
 */
#include "returnmodel/navigation/ztfFieldDrill.h"

#include <gtest/gtest.h>

#include "formlib/zfdFormDef.h"
#include "tests/support/library_return.h"
#include "returnmodel/navigation/ztfCopySelector.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"

namespace {

// Field numbers of the source form.
constexpr std::uint16_t kAmt = 1, kCnt = 2, kRef = 3, kBad = 4, kLnk = 5, kRa = 6, kRb = 7, kMiss = 8, kPlain = 9;

// SetUp runs again for each test, so details forms made by one test are not there in the next. If
// one of its assertions fails, the test body is skipped and src is not used.
class DrillTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    OpenReturn(DRILL_FORMS_LIBRARY, "drill");
    zbsStatus st = 0;
    src = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("SRC"), 0, 0));
    ASSERT_EQ(st, 0);
    ASSERT_NE(src, nullptr);
  }
  zfdFormDef* Def(const char* name) { return set->GetFormDefinition()->Find(name); }
  ztfForm* src = nullptr;
};

TEST_F(DrillTest, LinkRecordsNameTheTargetDefinitionAndField) {
  struct Case {
    std::uint16_t field;
    const char* form;  // null: none
    std::uint16_t index;
    zbsStatus status;
  } cases[] = {
      {kRef, "PAR", 0, 0},  {kLnk, "TGT", 2, 0}, {kRb, "TGT2", 2, 0}, {kBad, nullptr, 0, 0},
      {kMiss, nullptr, 0, zfd::kFormNotFound}, {kPlain, nullptr, 0, 0},  // no record
  };
  for (const Case& c : cases) {
    zbsStatus st = 0;
    // Starts at 99 so that an expected 0 proves the function wrote it, even when it finds no form.
    std::uint16_t index = 99;
    zfdFormDef* found = FindReferencedForm(&st, src, c.field, &index);
    // kBad and kPlain both give null with status 0; of these fields only kMiss, whose target
    // cannot be found, sets a status.
    EXPECT_EQ(found, c.form != nullptr ? Def(c.form) : nullptr) << c.field;
    EXPECT_EQ(index, c.index) << c.field;
    EXPECT_EQ(st, c.status) << c.field;
  }
}

TEST_F(DrillTest, ItemizationCreatesTheDetailsFormOnceAndShowsItsFirstField) {
  ztfFormOpener opener;
  ztfFieldDrill drill(&opener, src, kAmt, nullptr, 0);
  zbsStatus st = 0;
  std::uint16_t index = 9, row = 9;
  ztfForm* item = drill.Resolve(&st, &index, &row, ztfDrill::kDetails);
  ASSERT_EQ(st, 0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetDefinition(), Def("ITEM"));
  EXPECT_EQ(item->GetParent(), src);
  EXPECT_EQ(drill.GetKind(), ztfDrill::kDetails);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(src->FindSupportingDetails(kAmt, 0, &st), item);

  const std::uint16_t children = src->GetChildCount();
  EXPECT_EQ(drill.Resolve(&st, &index, &row, ztfDrill::kDetails), item);
  // An unchanged child count shows that the second call reused the form and did not add another.
  EXPECT_EQ(src->GetChildCount(), children);
  // A fresh drill finds the existing form.
  ztfFieldDrill again(&opener, src, kAmt, nullptr, 0);
  EXPECT_EQ(again.GetTargetForm(&st), item);
  EXPECT_EQ(st, 0);

  std::uint16_t exists = 9;
  EXPECT_EQ(GetFieldDrillDefinition(&st, &exists, src, kAmt, 0), Def("ITEM"));
  EXPECT_EQ(exists, 1);
}

TEST_F(DrillTest, FieldsThatCannotBeItemizedGiveNoFormAndNoStatus) {
  ztfFormOpener opener;
  for (std::uint16_t field : {kCnt, kPlain}) {
    ztfFieldDrill drill(&opener, src, field, nullptr, 0);
    zbsStatus st = 0;
    std::uint16_t index = 0, row = 0;
    EXPECT_EQ(drill.Resolve(&st, &index, &row, ztfDrill::kDetails), nullptr) << field;
    EXPECT_EQ(st, 0) << field;
    // For details, 0 is a plain "no" and leaves the status at 0.
    EXPECT_EQ(GetFieldDrillInfo(&st, ztfDrill::kDetails, src, field, 0), 0) << field;
    EXPECT_EQ(st, 0) << field;
  }
  zbsStatus st = 0;
  EXPECT_EQ(GetFieldDrillInfo(&st, ztfDrill::kDetails, src, kAmt, 0), 1);
  std::uint16_t exists = 9;
  EXPECT_EQ(GetFieldDrillDefinition(&st, &exists, src, kAmt, 0), Def("ITEM"));
  // The definition is known although no details form exists yet, and asking twice has not created
  // one. Once Resolve has run, the same query reports 1.
  EXPECT_EQ(exists, 0);
}

TEST_F(DrillTest, ReferenceFieldsPrepareTheReferencedFormsSelector) {
  ztfFormOpener opener;
  ztfFieldDrill drill(&opener, src, kRef, nullptr, 0);
  zbsStatus st = 0;
  // Success returns the opener passed to the drill, now holding one selector. No target form is
  // chosen at this point.
  EXPECT_EQ(drill.Prepare(&st, ztfDrill::kReferenced), &opener);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(drill.GetKind(), ztfDrill::kReferenced);
  EXPECT_TRUE(drill.IsPrepared());
  ASSERT_EQ(opener.GetSelectorCount(), 1);
  EXPECT_EQ(opener.GetSelector(0)->GetKind(), ztfCopySelector::kTopCopy);
  EXPECT_TRUE(opener.HasReferencingForm());
  EXPECT_EQ(GetFieldDrillInfo(&st, ztfDrill::kReferenced, src, kRef, 0), 1);

  // A blank form name in the link record.
  ztfFormOpener other;
  ztfFieldDrill blank(&other, src, kBad, nullptr, 0);
  blank.Prepare(&st, ztfDrill::kReferenced);
  EXPECT_EQ(st, ztf::kNoReferencedForm);
  EXPECT_FALSE(blank.IsPrepared());
  // Cleared so that the next status comes from GetFieldDrillInfo alone. The same blank name gives
  // kNoReferencedForm from Prepare but kFormNotFound here.
  st = 0;
  EXPECT_EQ(GetFieldDrillInfo(&st, ztfDrill::kReferenced, src, kBad, 0), 0);
  EXPECT_EQ(st, zfd::kFormNotFound);
}

TEST_F(DrillTest, LinkedRowMapsToTheTargetRowUnlessTheTargetFollowsTheSourceTable) {
  struct Case {
    std::uint16_t field;
    const char* form;
    std::uint16_t row;
  } cases[] = {{kRa, "TGT", 1}, {kRb, "TGT2", 3}, {kLnk, "TGT", 1}};
  for (const Case& c : cases) {
    ztfFormOpener opener;
    // Each drill starts from source row 3. kRa and kLnk arrive at row 1 of TGT, while kRb keeps
    // row 3 in TGT2.
    ztfFieldDrill drill(&opener, src, c.field, nullptr, 3);
    zbsStatus st = 0;
    std::uint16_t index = 0, row = 0;
    ztfForm* target = drill.Resolve(&st, &index, &row, ztfDrill::kLinked);
    ASSERT_EQ(st, 0) << c.field;
    ASSERT_NE(target, nullptr) << c.field;
    EXPECT_EQ(target->GetDefinition(), Def(c.form)) << c.field;
    EXPECT_EQ(drill.GetKind(), ztfDrill::kLinked);
    EXPECT_EQ(index, 2) << c.field;
    EXPECT_EQ(row, c.row) << c.field;
  }
  zbsStatus st = 0;
  EXPECT_EQ(GetFieldDrillInfo(&st, ztfDrill::kLinked, src, kPlain, 0), 0);
  // Unlike the details query, asking for a link on a field without a record does set a status.
  EXPECT_EQ(st, zfd::kFormNotFound);
}

}  // namespace
