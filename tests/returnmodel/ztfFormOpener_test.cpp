/*
 * Checks how ztfFormOpener turns a wanted form definition into an actual form of a form set, with
 * ztfCopySelector objects standing for the choices still open on the way. A test makes the copies
 * it needs through Make and Child, opens a definition or a group of them, compares the selectors
 * as a string of kinds, fills in choices and asks for the form. Opening only prepares the chain;
 * the form is found or created when it is asked for. FakeGroups supplies groups of related
 * definitions. The helpers and the openers all work on the same form set, opened afresh in SetUp.
 */
#include "returnmodel/navigation/ztfFormOpener.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "returnmodel/navigation/ztfCopySelector.h"
#include "returnmodel/index/ztfIndexTreeEntry.h"
#include "tests/support/library_return.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

namespace fs = std::filesystem;

class OpenerTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    OpenReturn(OPENER_FORMS_LIBRARY, "opener");
  }
  // The definition comes from the open form set itself, so tests can compare it by pointer with
  // what an opener, a selector or a form reports.
  zfdFormDef* Def(const char* name) { return set->GetFormDefinition()->Find(name); }
  // Creates a copy directly in the form set, without a parent. A bad status is reported with the
  // name and copy but does not end the test, so the caller goes on with whatever pointer came
  // back.
  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, 0) << name << " copy " << copy;
    return form;
  }
  // Creates the copy below the given parent, where numbers are counted separately: copy 1 of CH3
  // can exist under both copies of PAR at once.
  ztfForm* Child(ztfForm* parent, const char* name, std::uint16_t copy) {
    zbsStatus st = 0;
    ztfForm* form = parent->CreateChildForm(&st, zbsId8(name), copy, 0, 0);
    EXPECT_EQ(st, 0) << name;
    return form;
  }
  // Joins the selector kinds in selector order, one digit each, so a whole chain is compared in
  // one step. "25" means selector 0 is of kind 2 and selector 1 of kind 5. The reading stays
  // unambiguous only while kinds are single digits.
  std::string Kinds(const ztfFormOpener& opener) {
    std::string kinds;
    for (std::uint16_t i = 0; i < opener.GetSelectorCount(); ++i) kinds += std::to_string(opener.GetSelector(i)->GetKind());
    return kinds;
  }

};

TEST_F(OpenerTest, MaxCopiesMultiplyAlongParentsAndZeroMeansNoLimit) {
  ztfFormOpener opener;
  // The selector is built by hand on an opener that has opened nothing, since the copy limits
  // depend on the definitions and not on a chain.
  ztfCopySelector selector(&opener, nullptr, set, ztfCopySelector::kTopCopy);
  struct Case {
    const char* name;
    std::int32_t max;
  } cases[] = {{"MAIN", 1}, {"NUM", 5}, {"FREE", 0}, {"CH3", 6}, {"CH", 2}, {"MID", 3}, {"LEAF", 0}};
  // The limit is for the whole form set, not for one parent. CH3 allows 3 copies below a PAR and
  // PAR allows 2, which gives 6; CH is single below its parent, so the same 2 parents give 2.
  for (const Case& c : cases) EXPECT_EQ(selector.MaxCopies(Def(c.name)), c.max) << c.name;
}

TEST_F(OpenerTest, CopyCountsFreeNumbersAndWhetherNewCopiesAreAllowed) {
  ztfFormOpener opener;
  // Copy 3 is left out on purpose: the first free number must be the gap, not one more than the
  // highest number in use.
  for (std::uint16_t copy : {1, 2, 4}) Make("NUM", copy);
  ztfCopySelector num(&opener, nullptr, set, ztfCopySelector::kTopCopy);
  ASSERT_EQ(num.AddCandidate(Def("NUM"), Def("NUM")), 0);
  EXPECT_EQ(num.FirstFreeCopy(Def("NUM"), nullptr), 3);
  std::int32_t used = 0, remaining = 0;
  // The answer 1, not 0, goes with filled-in counts here, unlike the status calls around it. With
  // a limit of 5 and three copies made, 2 remain.
  ASSERT_EQ(num.GetCopyCounts(&used, &remaining), 1);
  EXPECT_EQ(used, 3);
  EXPECT_EQ(remaining, 2);
  EXPECT_TRUE(num.CanCreateCopy());

  Make("NUM", 3);
  Make("NUM", 5);
  // With copies 1 to 5 all in use there is no free number, and 0 says so. Both this and
  // CanCreateCopy see the two new copies at once, although the counts read below are still the old
  // ones.
  EXPECT_EQ(num.FirstFreeCopy(Def("NUM"), nullptr), 0);
  EXPECT_FALSE(num.CanCreateCopy());
  // Counts stay cached until the mode changes.
  ASSERT_EQ(num.GetCopyCounts(&used, &remaining), 1);
  EXPECT_EQ(used, 3);
  // Setting the mode drops the cached counts, so the next call counts again and finds 5 used and 0
  // remaining.
  num.SetMode(2);
  ASSERT_EQ(num.GetCopyCounts(&used, &remaining), 1);
  EXPECT_EQ(used, 5);
  EXPECT_EQ(remaining, 0);

  ztfCopySelector free(&opener, nullptr, set, ztfCopySelector::kTopCopy);
  ASSERT_EQ(free.AddCandidate(Def("FREE"), Def("FREE")), 0);
  Make("FREE", 0);
  EXPECT_TRUE(free.CanCreateCopy());
  ASSERT_EQ(free.GetCopyCounts(&used, &remaining), 1);
  EXPECT_EQ(used, 1);
  // A definition without a limit reports -1 remaining, which keeps it apart from 0, the answer for
  // a full one.
  EXPECT_EQ(remaining, -1);

  ztfCopySelector locked(&opener, nullptr, set, ztfCopySelector::kTopCopy);
  ASSERT_EQ(locked.AddCandidate(Def("LOCK"), Def("LOCK")), 0);
  // No copy of LOCK exists, so the refusal comes from the definition and not from a limit already
  // reached.
  EXPECT_FALSE(locked.CanCreateCopy());
}

TEST_F(OpenerTest, ChainsHaveOneSelectorPerLevelThatNeedsAChoice) {
  struct Case {
    const char* name;
    const char* kinds;
  } cases[] = {{"NUM", "5"}, {"CH", "35"}, {"CH3", "25"}, {"LEAF", "22"}, {"GRAND", ""}, {"MAIN", ""}};
  // A fresh opener for each definition keeps selectors of one chain from being counted with the
  // next. An empty string means that no level leaves a choice, as for GRAND, whose parents are all
  // single forms.
  for (const Case& c : cases) {
    ztfFormOpener opener;
    ASSERT_EQ(opener.Open(set, Def(c.name), nullptr, 0), 0) << c.name;
    EXPECT_EQ(Kinds(opener), c.kinds) << c.name;
  }
  ztfFormOpener opener;
  ASSERT_EQ(opener.Open(set, Def("CH"), nullptr, 0), 0);
  // Selector 0 belongs to the form asked for and higher numbers lie nearer the top: for CH,
  // selector 0 holds CH and selector 1 holds its parent PAR.
  EXPECT_EQ(opener.GetSelector(0)->GetLevel(0), Def("CH"));
  EXPECT_EQ(opener.GetSelector(0)->GetCandidate(0), Def("CH"));
  EXPECT_EQ(opener.GetSelector(1)->GetLevel(0), Def("PAR"));
  EXPECT_EQ(opener.GetSelector(1)->GetCandidate(0), Def("PAR"));
}

TEST_F(OpenerTest, ExistingNumberedCopyOpensWithoutSelectors) {
  ztfForm* three = Make("NUM", 3);
  ztfFormOpener opener;
  ASSERT_EQ(opener.Open(set, Def("NUM"), nullptr, 3), 0);
  EXPECT_EQ(opener.GetSelectorCount(), 0);
  zbsStatus st = 0;
  // The existing copy itself is returned; the pointer comparison would fail if another form had
  // been made.
  EXPECT_EQ(opener.GetForm(&st), three);
  EXPECT_EQ(st, 0);

  // A missing copy asks for a selection; a new copy with a name gets the
  // number asked for and the name.
  ztfFormOpener missing;
  ASSERT_EQ(missing.Open(set, Def("NUM"), nullptr, 4), 0);
  ASSERT_EQ(Kinds(missing), "5");
  ztfCopySelector* top = missing.GetSelector(0);
  // Check answers a selector constant while the choice is still open and 1 once it can be used.
  // Here choice 1 together with a name asks for a new copy.
  EXPECT_EQ(top->Check(), ztfCopySelector::kTopCopy);
  top->SetChoice(1);
  ASSERT_EQ(top->SetName("Second home"), 0);
  EXPECT_EQ(top->Check(), 1);
  ztfForm* made = missing.GetForm(&st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(made, nullptr);
  // Only copy 3 exists, so the first free number would be 1. The number 4 given to Open is kept
  // instead.
  EXPECT_EQ(made->GetCopyNumber(), 4);
  zbsString name;
  made->GetCopyName(name);
  EXPECT_STREQ(name.GetText(), "Second home");
}

TEST_F(OpenerTest, SingleFormsBelowASingleTopFormAreFoundOrCreatedParentsFirst) {
  ztfFormOpener opener;
  ASSERT_EQ(opener.Open(set, Def("GRAND"), nullptr, 0), 0);
  zbsStatus st = 0;
  // The form set starts empty, so this one call has to make TOP, then ONE below it, then GRAND,
  // because a child can be created only through its parent.
  ztfForm* grand = opener.GetForm(&st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(grand, nullptr);
  ASSERT_NE(grand->GetParent(), nullptr);
  EXPECT_EQ(grand->GetParent()->GetDefinition(), Def("ONE"));
  EXPECT_EQ(grand->GetParent()->GetParent()->GetDefinition(), Def("TOP"));
  const std::uint16_t forms = set->GetFormCount();
  // The static call does the opening and the fetching in one step. It must find the chain made
  // above, so the form count stays the same.
  EXPECT_EQ(ztfFormOpener::FindOrCreateForm(&st, set, Def("GRAND"), nullptr, 0), grand);
  EXPECT_EQ(set->GetFormCount(), forms);
}

// In link mode the form selected has its link finished; a refused link
// gives no form.
TEST_F(OpenerTest, LinkModeFinishesTheLinkOfTheFormSelected) {
  // Records the calls it gets and answers FinishLink with a status the test can change. The form
  // is noted before the answer, so refused calls are listed too.
  struct Owner : ztfLinkOwner {
    bool HasLink() override { return linked != nullptr; }
    zbsStatus Link(ztfForm* form) override {
      linked = form;
      return 0;
    }
    zbsStatus FinishLink(ztfForm* form) override {
      finished.push_back(form);
      return refuse;
    }
    ztfForm* linked = nullptr;
    std::vector<ztfForm*> finished;
    zbsStatus refuse = 0;
  } owner;
  ztfFormOpener opener;
  EXPECT_FALSE(opener.IsLinkMode());
  EXPECT_EQ(opener.LinkForm(nullptr), 0) << "nothing to link outside link mode";
  ASSERT_EQ(opener.Open(set, Def("GRAND"), nullptr, 0), 0);
  zbsStatus st = 0;
  ztfForm* grand = opener.GetSelectedForm(&st);
  ASSERT_NE(grand, nullptr);
  // Without a link owner, selecting a form finishes no link, even though the owner object already
  // exists.
  EXPECT_TRUE(owner.finished.empty());

  opener.SetLinkOwner(&owner);
  EXPECT_TRUE(opener.IsLinkMode());
  EXPECT_FALSE(opener.HasExistingLink());
  EXPECT_EQ(opener.LinkForm(grand), 0);
  // The opener keeps no link state for this answer: it turned true because LinkForm reached the
  // owner, which now holds the form.
  EXPECT_TRUE(opener.HasExistingLink());
  EXPECT_EQ(opener.GetSelectedForm(&st), grand);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(owner.finished, (std::vector<ztfForm*>{grand}));
  owner.refuse = ztf::kFormNotLocked;
  EXPECT_EQ(opener.GetSelectedForm(&st), nullptr);
  EXPECT_EQ(st, ztf::kFormNotLocked);
  // The status is read as well as written. A call that starts with an error must return before it
  // reaches the owner, which is why the list below still has 2 entries: the accepted call and the
  // refused one.
  st = zbs::kNoMemory;
  EXPECT_EQ(opener.GetSelectedForm(&st), nullptr) << "a status already set stops it";
  EXPECT_EQ(owner.finished.size(), 2u);
}

TEST_F(OpenerTest, ChildOfAChosenParentCopy) {
  Make("PAR", 1);
  ztfForm* second = Make("PAR", 2);
  ztfFormOpener opener;
  ASSERT_EQ(opener.Open(set, Def("CH"), nullptr, 0), 0);
  ztfCopySelector* single = opener.GetSelector(0);
  EXPECT_EQ(single->Check(), ztfCopySelector::kSingleChild);
  // The copy command starts from the first level of the chain.
  opener.SetSelectedLevel(0);
  // Choosing the parent copy on selector 0 is enough. Selector 1, which would ask for a copy of
  // PAR, is left untouched.
  single->SelectCopy(second);
  single->SetChoice(1);
  EXPECT_EQ(single->Check(), 1);
  zbsStatus st = 0;
  ztfForm* child = opener.GetForm(&st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetParent(), second);
  EXPECT_EQ(child->GetDefinition(), Def("CH"));
  // The single child is reused, not made again.
  EXPECT_EQ(opener.GetForm(&st), child);
  EXPECT_EQ(second->GetChildCount(), 1);
}

TEST_F(OpenerTest, NumberedChildCopiesTakeTheFirstFreeNumberUnderTheirOwnParent) {
  ztfForm* first = Make("PAR", 1);
  ztfForm* second = Make("PAR", 2);
  // The two parents are filled unevenly, so a number counted over the whole set would differ from
  // one counted per parent.
  Child(first, "CH3", 1);
  Child(first, "CH3", 2);
  Child(second, "CH3", 1);
  ztfFormOpener opener;
  ASSERT_EQ(opener.Open(set, Def("CH3"), second, 0), 0);
  ASSERT_EQ(Kinds(opener), "25");
  ztfCopySelector* kids = opener.GetSelector(0);
  // The parent given to Open is already chosen in the selector, so the test needs no SelectCopy.
  EXPECT_EQ(kids->GetChosenForm(), second);
  kids->SetChoice(1);
  ASSERT_EQ(kids->SetName("Ann"), 0);
  zbsStatus st = 0;
  ztfForm* made = opener.GetForm(&st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetParent(), second);
  // The second parent had only copy 1, so the new one is 2. Counting the children of both parents
  // together would have given 3.
  EXPECT_EQ(made->GetCopyNumber(), 2);

  // The parent copy whose children are all used leaves no room below it.
  ztfCopySelector* parents = opener.GetSelector(1);
  EXPECT_TRUE(parents->IsFormAvailable(first));
  // This is the third CH3 below the first parent and reaches its limit of 3. The second parent has
  // two and keeps room for one more.
  Child(first, "CH3", 3);
  EXPECT_FALSE(parents->IsFormAvailable(first));
  EXPECT_TRUE(parents->IsFormAvailable(second));
}

TEST_F(OpenerTest, GroupOfChildFormsSharesTheirChainAndAddsADefinitionChoice) {
  ztfFormOpener opener;
  ASSERT_EQ(opener.OpenDefinitionList(set, {"CH", "CH2"}), 0);
  // CH alone gives "35". The group puts a selector of kind 4 between the two, for choosing which
  // of the definitions is wanted.
  EXPECT_EQ(Kinds(opener), "345");
  ASSERT_EQ(opener.GetTargets().size(), 2u);
  EXPECT_EQ(opener.GetTargets()[1], Def("CH2"));
  // No definition is chosen beforehand, and -1 says so, as 0 would mean CH.
  EXPECT_EQ(opener.GetSelectedCandidate(), -1);
  EXPECT_EQ(opener.GetSelector(0)->GetCandidateCount(), 2);
  EXPECT_EQ(opener.GetSelector(0)->GetCandidate(1), Def("CH2"));
}

TEST_F(OpenerTest, GroupWhoseChainsDoNotLineUpFails) {
  ztfFormOpener opener;
  // CH alone gives the kinds "35" and LEAF gives "22", so one row of selectors cannot serve both.
  // After the failure the opener no longer holds the form set.
  EXPECT_EQ(opener.OpenDefinitionList(set, {"CH", "LEAF"}), ztf::kChainMismatch);
  EXPECT_EQ(opener.GetFormSet(), nullptr);
}

TEST_F(OpenerTest, ReferencedFormMustBeAMultiCopyForm) {
  ztfForm* main = Make("MAIN", 0);
  ztfFormOpener opener;
  // MAIN allows a single copy, so there is nothing to choose between. The refusal leaves no
  // targets, no referencing form and no form set behind in the opener.
  EXPECT_EQ(opener.OpenReferencedForm(set, Def("MAIN"), main, 1, 0), ztf::kNotReferenceable);
  EXPECT_TRUE(opener.GetTargets().empty());
  EXPECT_FALSE(opener.HasReferencingForm());
  EXPECT_EQ(opener.GetFormSet(), nullptr);
}

TEST_F(OpenerTest, DefinitionsNamingEachOtherAsParentEndWithAStatus) {
  ztfFormOpener opener;
  // Opening succeeds without selectors; the endless parent chain shows only when the form is asked
  // for. That call must end with a status and leave no partly built chain in the set.
  ASSERT_EQ(opener.Open(set, Def("CYA"), nullptr, 0), 0);
  EXPECT_EQ(opener.GetSelectorCount(), 0);
  zbsStatus st = 0;
  EXPECT_EQ(opener.GetForm(&st), nullptr);
  EXPECT_EQ(st, zbs::kNoMemory);
  EXPECT_EQ(set->GetFormCount(), 0);
}

// Groups of related definitions as the calculation engine's form-data cache
// keeps them: index tree entries listing definition names.
class FakeGroups : public ztfFormGroupSource {
 public:
  // The items are numbered in the order of the names given, and that order decides the candidate
  // numbers the tests expect: CH4 is candidate 1 of {"CH3", "CH4"}.
  explicit FakeGroups(std::vector<const char*> names) {
    for (std::size_t i = 0; i < names.size(); ++i)
      m_items.push_back(std::make_unique<ztfIndexItem>(static_cast<std::uint16_t>(i), names[i]));
    zbsStatus st = 0;
    m_entry.reset(ztfIndexTreeEntry::Allocate(&st));
    for (auto& item : m_items) EXPECT_EQ(m_entry->AddItem(item.get()), 0);
  }
  // Counts the question even when the answer is null, which is what a definition outside the group
  // gets. The form set is ignored.
  ztfIndexTreeEntry* FindGroup(const zfdFormDefSet*, const zfdFormDefBase* definition) const override {
    ++asked;
    return m_entry->HasItemNamed(definition->GetNameText()) ? m_entry.get() : nullptr;
  }
  ztfIndexTreeEntry* Entry() const { return m_entry.get(); }
  // Mutable because FindGroup is const but still has to count.
  mutable int asked = 0;

 private:
  // The entry is filled with plain pointers to these items. They are declared before it and so are
  // destroyed after it.
  std::vector<std::unique_ptr<ztfIndexItem>> m_items;
  std::unique_ptr<ztfIndexTreeEntry> m_entry;
};

TEST_F(OpenerTest, GroupFromAnIndexEntryBuildsTheMatchedChains) {
  FakeGroups groups({"CH3", "CH4"});
  ztfFormOpener opener;
  EXPECT_EQ(opener.GetSelectedLevel(), -1);
  ASSERT_EQ(opener.OpenGroup(set, groups.Entry()), 0);
  EXPECT_EQ(Kinds(opener), "245");
  EXPECT_EQ(opener.GetFormSet(), set);
  ASSERT_EQ(opener.GetTargets().size(), 2u);
  // The targets keep the order of the entry's items.
  EXPECT_EQ(opener.GetTargets()[0], Def("CH3"));
  EXPECT_EQ(opener.GetTargets()[1], Def("CH4"));
  EXPECT_EQ(opener.GetSelectedCandidate(), -1);

  // A group naming a definition the set lacks, or no group, fails and
  // forgets the form set.
  FakeGroups unknown({"CH3", "NOSUCH"});
  ztfFormOpener bad;
  EXPECT_NE(bad.OpenGroup(set, unknown.Entry()), 0);
  EXPECT_EQ(bad.GetFormSet(), nullptr);
  EXPECT_NE(bad.OpenGroup(set, nullptr), 0);
  EXPECT_EQ(bad.GetFormSet(), nullptr);
}

TEST_F(OpenerTest, LinkedSingleChildIsOpenedUnderTheNearestFittingAncestor) {
  // Copy 1 of PAR is there to catch an opening that takes the first parent rather than the one
  // above the given form.
  Make("PAR", 1);
  ztfForm* second = Make("PAR", 2);
  ztfForm* ch = Child(second, "CH", 0);
  ztfFormOpener opener;
  // CH2 belongs below a PAR, and the nearest PAR above ch is the second copy. With the parent
  // settled and CH2 a single child, no choice is left.
  ASSERT_EQ(opener.OpenLinkedForm(set, ch, Def("CH2"), nullptr, 0), 0);
  EXPECT_EQ(opener.GetSelectorCount(), 0);
  EXPECT_EQ(opener.GetParentForm(), second);
  EXPECT_EQ(opener.GetSelectedLevel(), 0);
  zbsStatus st = 0;
  ztfForm* linked = opener.GetForm(&st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->GetDefinition(), Def("CH2"));
  EXPECT_EQ(linked->GetParent(), second);
}

TEST_F(OpenerTest, LinkedNumberedChildUsesItsGroupWithTheParentPreselected) {
  Make("PAR", 1);
  ztfForm* second = Make("PAR", 2);
  ztfForm* ch = Child(second, "CH", 0);
  FakeGroups groups({"CH3", "CH4"});
  ztfFormOpener opener;
  ASSERT_EQ(opener.OpenLinkedForm(set, ch, Def("CH4"), &groups, 2), 0);
  EXPECT_EQ(Kinds(opener), "245");
  EXPECT_EQ(opener.GetSelectedLevel(), 1);
  // Level 1 is the selector of kind 4, and candidate 1 is CH4, the definition asked for, so only
  // the copy is still open.
  EXPECT_EQ(opener.GetSelectedCandidate(), 1);
  EXPECT_EQ(opener.GetSelector(0)->GetChosenForm(), second);

  // Without a group: the definition alone, the parent attached to the chain.
  ztfFormOpener alone;
  ASSERT_EQ(alone.OpenLinkedForm(set, ch, Def("CH4"), nullptr, 2), 0);
  EXPECT_EQ(Kinds(alone), "25");
  EXPECT_EQ(alone.GetSelector(0)->GetChosenForm(), second);
  EXPECT_EQ(alone.GetCopyNumber(), 2);

  // A form unrelated to the definition: a plain opening.
  ztfForm* main = Make("MAIN", 0);
  ztfFormOpener plain;
  // The group source is passed but does not list NUM, and MAIN is no parent of it, so neither a
  // group nor a parent is taken over.
  ASSERT_EQ(plain.OpenLinkedForm(set, main, Def("NUM"), &groups, 0), 0);
  EXPECT_EQ(Kinds(plain), "5");
  EXPECT_EQ(plain.GetParentForm(), nullptr);
}

TEST_F(OpenerTest, SelectOrCreateCopyOfActiveFormPreselectsItsParent) {
  Make("PAR", 1);
  ztfForm* second = Make("PAR", 2);
  ztfForm* active = Child(second, "CH4", 1);
  FakeGroups groups({"CH3", "CH4"});
  ztfFormOpener opener;
  ASSERT_EQ(opener.SelectOrCreateCopyOfActiveForm(set, active, &groups), 0);
  // The group is looked up exactly once for one opening.
  EXPECT_EQ(groups.asked, 1);
  EXPECT_EQ(Kinds(opener), "245");
  EXPECT_EQ(opener.GetSelectedLevel(), 1);
  EXPECT_EQ(opener.GetSelectedCandidate(), 1);
  EXPECT_EQ(opener.GetSelector(0)->GetChosenForm(), second);

  ztfForm* ch = Child(second, "CH", 0);
  ztfFormOpener single;
  ASSERT_EQ(single.SelectOrCreateCopyOfActiveForm(set, ch, &groups), 0);
  // CH is not in the group, so it opens alone with its own chain and no selector of kind 4.
  EXPECT_EQ(Kinds(single), "35");
  EXPECT_EQ(single.GetSelectedLevel(), 0);
  EXPECT_EQ(single.GetSelector(0)->GetChosenForm(), second);
  single.GetSelector(0)->SetChoice(1);
  zbsStatus st = 0;
  // The parent was preselected from the active form, so choice 1 alone is enough. CH is a single
  // child, and the existing form comes back instead of a second one.
  EXPECT_EQ(single.GetForm(&st), ch);
  EXPECT_EQ(st, 0);
}

}  // namespace
