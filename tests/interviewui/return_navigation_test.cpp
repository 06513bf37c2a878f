// Return navigation and the interview command base over a small return: a
// federal form set that offers the interview (FED) and a state return it
// leads to (ST); the interview view and navigation map are fakes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "interview/zinInterviewTree.h"
#include "interview/ztfItemGroup.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/status.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrStateReturnList.h"
#include "returnmodel/index/ztfDataObject.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemNode.h"
#include "shell/framework/status.h"
#include "tests/interviewui/navigation_fixture.h"

namespace {

// One call to show a screen, with the form set that was current at that moment.
struct Shown {
  std::uint16_t screen;
  std::string formSet;
};

// The view's item manager: its mode, whether it takes a node it is handed
// and the screen it then stands on.
struct ItemManager {
  // 1 stands for interview mode, in which a node leads straight to its screen; with 0 the node is
  // handed to HandleNode.
  int mode = 1;
  int takes = 0;
  std::vector<ztfTreeNode*> handled;
};

class FakeView : public ztrInterviewView {
 public:
  // The log and the manager are borrowed from the maker, so a test can change the mode or read the
  // log without reaching into the view.
  FakeView(ztfDocument* document, std::vector<Shown>* log, ItemManager* manager)
      : m_document(document), m_log(log), m_manager(manager) {}
  zbsStatus ShowScreen(std::uint16_t screen, std::uint32_t, std::uint32_t, std::uint32_t, zinInterviewNode*) override {
    // The form set's name is read at the time of the call, so the log tells whether a return was
    // switched before or after its screen was shown.
    m_log->push_back({screen, m_document->GetCurrentFormSetName()});
    return 0;
  }
  int GetItemMode() override { return m_manager->mode; }
  int HandleNode(ztfTreeNode* node) override {
    m_manager->handled.push_back(node);
    return m_manager->takes;
  }
  // Differs from the current screen below on purpose: a logged 10405 came from the node, a logged
  // 10301 from the screen the manager stands on.
  std::uint16_t ScreenOfNode(ztfTreeNode*) override { return 10405; }
  std::uint16_t GetCurrentScreen() override { return 10301; }

 private:
  ztfDocument* m_document;
  std::vector<Shown>* m_log;
  ItemManager* m_manager;
};

// Answers the whole interview of the form set (a kind-0 tree) for every
// item and screen.
class FakeMap : public ztrNavigationMap {
 public:
  explicit FakeMap(std::vector<std::uint16_t>* screens) : m_screens(screens) {}
  zbsStatus Prime() override {
    ++primed;
    return 0;
  }
  zinInterviewTree* FindItemTree(ztfFormSetBase* formSet, std::uint16_t screen, std::uint16_t item) override {
    // Noted before the item is looked at, so requests that end without a tree are logged too.
    m_screens->push_back(screen);
    if (item != 0) return nullptr;
    zbsStatus status = 0;
    // The map keeps each tree it builds and hands out a plain pointer. That pointer stays good
    // when the vector grows, because only the unique_ptr moves and not the tree.
    trees.push_back(std::make_unique<zinInterviewTree>(&status, formSet, 0, nullptr, nullptr, -1));
    return status == 0 ? trees.back().get() : nullptr;
  }
  int primed = 0;
  std::vector<std::unique_ptr<zinInterviewTree>> trees;

 private:
  std::vector<std::uint16_t>* m_screens;
};

class FakeMaker : public ztrInterviewMaker {
 public:
  std::unique_ptr<ztrInterviewView> CreateInterviewView(zbsStatus* status, ztrCmdBase* base) override {
    // A test sets a failure to make the view impossible to create; the status is written only in
    // that case.
    if (failure != 0) {
      *status = failure;
      return nullptr;
    }
    return std::make_unique<FakeView>(base->GetDocument(), &shown, &manager);
  }
  std::unique_ptr<ztrNavigationMap> CreateNavigationMap(ztrCmdBase*) override {
    return std::make_unique<FakeMap>(&mapScreens);
  }
  std::unique_ptr<ztfDataObjectSource> CreateScreenTextSource(ztrCmdBase*, ztfFormSetBase* formSet) override {
    // No source is supplied, but the form set asked for is kept, so a test can see for which one
    // and how often it was wanted.
    textSourceFor.push_back(formSet);
    return nullptr;
  }
  zbsStatus failure = 0;
  ItemManager manager;
  std::vector<Shown> shown;
  std::vector<std::uint16_t> mapScreens;
  std::vector<ztfFormSetBase*> textSourceFor;
};

class ReturnNavigationTest : public navigationtest::NavigationTest {
 protected:
  // It is not installed by the fixture. Each test that needs it calls ztrSetInterviewMaker itself,
  // which leaves room to test what happens without one.
  FakeMaker maker;
};

TEST_F(ReturnNavigationTest, TheFirstScreenIsTheFederalOrStateOneOfTheCurrentReturn) {
  (void)ztrSetInterviewMaker(&maker);
  ASSERT_NO_FATAL_FAILURE(ReplaceBase());

  // The start screen is a request and not a fixed screen: it becomes 10101 while FED is current
  // and 10601 while ST is.
  ASSERT_EQ(base->GoToScreen(ztr::kScreenStart, nullptr), 0);
  ASSERT_NE(base->GetInterviewView(), nullptr);

  ASSERT_NO_FATAL_FAILURE(MakeStateCurrent());
  // The name is given in lower case while ST is current. It must count as the same return, or the
  // screen would be left pending after a switch and not be in the log below.
  ASSERT_EQ(base->GoToScreen(ztr::kScreenStart, "st"), 0);
  ASSERT_EQ(maker.shown.size(), 2u);
  EXPECT_EQ(maker.shown[0].screen, 10101);
  EXPECT_EQ(maker.shown[0].formSet, "FED");
  EXPECT_EQ(maker.shown[1].screen, 10601);
  EXPECT_EQ(maker.shown[1].formSet, "ST");
}

TEST_F(ReturnNavigationTest, AScreenOfAnotherReturnSwitchesToThatReturnFirst) {
  (void)ztrSetInterviewMaker(&maker);
  // FED is current, so naming ST asks for another return.
  ASSERT_EQ(base->GoToScreen(10612, "ST"), 0);
  // The return is switched; the screen is left to the pending action that
  // shows it once the switch is done.
  EXPECT_EQ(document->GetCurrentFormSetName(), "ST");
  EXPECT_TRUE(maker.shown.empty());
  // Without a name a state return goes back to the main return.
  ASSERT_EQ(base->GoToScreen(10300, nullptr), 0);
  EXPECT_EQ(document->GetCurrentFormSetName(), "FED");
  EXPECT_TRUE(maker.shown.empty());
}

TEST_F(ReturnNavigationTest, ATopicNodeShowsItsScreenInInterviewModeElseTheItemManagerTakesIt) {
  zbsStatus status = 0;
  ztfItemNode item(&status, 1);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(base->GoToNode(&item), 6);  // no view yet
  (void)ztrSetInterviewMaker(&maker);
  ASSERT_NO_FATAL_FAILURE(ReplaceBase());
  ASSERT_EQ(base->GoToScreen(ztr::kScreenStart, nullptr), 0);

  // Mode is 1, so the node's own screen 10405 is shown and HandleNode is not called.
  ASSERT_EQ(base->GoToNode(&item), 0);
  maker.manager.mode = 0;
  ASSERT_EQ(base->GoToNode(&item), 0);  // handled without a screen
  maker.manager.takes = 1;
  ASSERT_EQ(base->GoToNode(&item), 0);  // handled, then its current screen
  std::vector<std::uint16_t> screens;
  for (const Shown& shown : maker.shown) screens.push_back(shown.screen);
  // The first entry comes from the start screen above; the call in mode 0 that the manager did not
  // take adds none.
  EXPECT_EQ(screens, (std::vector<std::uint16_t>{10101, 10405, 10301}));
  // Two, not three, since the call in interview mode went past the manager.
  EXPECT_EQ(maker.manager.handled.size(), 2u);
}

TEST_F(ReturnNavigationTest, WithoutAnInterviewViewShowingAScreenAnswersTheMakersFailure) {
  // No maker is installed yet, which has its own status, distinct from a maker that fails.
  EXPECT_EQ(base->GoToScreen(ztr::kScreenStart, nullptr), ztr::kUnavailable);
  (void)ztrSetInterviewMaker(&maker);
  maker.failure = zaf::kNotBuilt;
  // The maker's status must come through unchanged, and the failed attempt must leave no view
  // behind.
  EXPECT_EQ(base->GoToScreen(ztr::kScreenStart, nullptr), zaf::kNotBuilt);
  EXPECT_EQ(base->GetInterviewView(), nullptr);
}

TEST_F(ReturnNavigationTest, TheMainReturnAndParentsComeFromTheStateReturnList) {
  std::string main;
  ASSERT_EQ(navigation->GetMainFormSetName(&main), 0);
  EXPECT_EQ(main, "FED");
  EXPECT_TRUE(navigation->HasStateReturns());
  ASSERT_EQ(navigation->GetStateList().size(), 1u);
  EXPECT_STREQ(navigation->GetStateList()[0]->GetName(), "ST");

  // The main return does not depend on which return is current: it is still FED with ST in front.
  ASSERT_NO_FATAL_FAILURE(MakeStateCurrent());
  ASSERT_EQ(navigation->GetMainFormSetName(&main), 0);
  EXPECT_EQ(main, "FED");
  zbsStatus status = 0;
  // ST leads back to FED. FED itself has no parent and an unknown name has none either; both
  // answer null.
  zfdFormDefBase* parent = navigation->FindParentDefinition(&status, "ST");
  ASSERT_NE(parent, nullptr);
  EXPECT_STREQ(parent->GetName(), "FED");
  EXPECT_EQ(navigation->FindParentDefinition(&status, "FED"), nullptr);
  EXPECT_EQ(navigation->FindParentDefinition(&status, "NOSUCH"), nullptr);

  // Go to Federal makes the main return current again.
  navigation->GoToFederal();
  EXPECT_EQ(document->GetCurrentFormSetName(), "FED");
}

TEST_F(ReturnNavigationTest, AStateReturnIsRemovedAfterTheQuestion) {
  struct Answering : zrnTaxReturnNavigation {
    using zrnTaxReturnNavigation::zrnTaxReturnNavigation;
    // Replaces the question with a scripted answer, so the test needs no dialog, and keeps the
    // argument of every call.
    int AskRemove(bool defaultOk) override {
      asked.push_back(defaultOk);
      return answer;
    }
    int answer = IDCANCEL;
    std::vector<bool> asked;
  };
  (void)document->GetTargets()->RemoveTarget(zrnTaxReturnNavigation::kName);
    ASSERT_EQ(document->GetTargets()->FindTarget(zrnTaxReturnNavigation::kName), nullptr);
  // The navigation is found by name among the document's targets, so the earlier one is taken out
  // before this one goes in. From here on the test works through this object and not the fixture's
  // pointer.
  auto* answering = new Answering(document.get());
  ASSERT_EQ(document->GetTargets()->AddTarget(answering), 0);
  ASSERT_NO_FATAL_FAILURE(MakeStateCurrent());

  // The answer is still Cancel, so the state return must stay and stay current.
  answering->RemoveThisState();
  EXPECT_EQ(document->GetCurrentFormSetName(), "ST");
  answering->answer = IDOK;
  answering->RemoveThisState();
  // The question was put both times, after the cancelled attempt as well, and each time with OK as
  // the default.
  EXPECT_EQ(answering->asked, (std::vector<bool>{true, true}));
  EXPECT_EQ(document->GetCurrentFormSetName(), "FED");
  zbsStatus status = 0;
  std::vector<zfdFormDefSet*> loaded;
  ASSERT_TRUE(document->CollectFormSetDefinitions(&loaded, 2));
  // Going back to FED alone would not prove a removal; the state's definition must be gone from
  // the document too.
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(status, 0);
}

TEST_F(ReturnNavigationTest, GetItemGroupFillsAGroupForTheCurrentFormSet) {
  ASSERT_NO_FATAL_FAILURE(Open("", DEFAULT_LIBRARY));
  (void)ztrSetInterviewMaker(&maker);
  ASSERT_NO_FATAL_FAILURE(ReplaceBase());
  ztfFormSetBase* federal = document->GetFormSet();
  ASSERT_NE(federal, nullptr);

  // A return that does not offer the interview: no group.
  zfdFormDefBase* definition = federal->GetFormDefinition();
  // The flags are kept because the test changes bit 0x1, which says whether the interview is
  // offered, and puts them back at the end.
  const std::int32_t flags = definition->GetFlags();
  definition->SetFlags(flags & ~0x1);
  EXPECT_EQ(base->GetItemGroup(nullptr, 0), nullptr);
  definition->SetFlags(flags | 0x1);

  ztfItemGroup* group = base->GetItemGroup(nullptr, 0);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetFormSet(), federal);
  ASSERT_NE(group->FindTree(0), nullptr);
  EXPECT_EQ(group->FindTree(0)->GetFormSet(), federal);
  // A single entry shows that the refused call above did not reach the map: without the flag the
  // base stops before asking for a tree.
  EXPECT_EQ(maker.mapScreens, (std::vector<std::uint16_t>{ztr::kScreenInterview}));
  EXPECT_EQ(maker.textSourceFor, (std::vector<ztfFormSetBase*>{federal}));
  // The same group again; an item the map has no tree for is 10250.
  EXPECT_EQ(base->GetItemGroup(document.get(), 0), group);
  EXPECT_EQ(base->GetItemGroup(nullptr, 2), nullptr);
  // The failed request for item 2 must not leave an empty group behind.
  EXPECT_EQ(base->GetItemGroupCount(), 1u);
  definition->SetFlags(flags);
}

// Whether a target's update handler leaves the command enabled (-1: no
// handler ran).
int Enabled(afxCmdTarget* target, UINT id) {
  struct Probe : afxCmdUI {
    void Enable(bool on) override { enabled = on ? 1 : 0; }
    void SetText(const char*) override {}
    int enabled = -1;
  } probe;
  // The update is routed by this id. The false passed below keeps DoUpdate from disabling a
  // command that has no handler, so -1 survives as the sign of that.
  probe.m_nID = id;
  (void)probe.DoUpdate(target, false);
  return probe.enabled;
}

TEST_F(ReturnNavigationTest, TheCommandsFollowTheCurrentReturnAndItsStates) {
  struct Want {
    UINT id;
    // Expected while FED is current; the next field is the same for ST. Going to Federal, for
    // example, is 0 and then 1, since it makes sense only from a state.
    int federal;
    int state;
  };
  // With the interview offered but its mode off (the forms method).
  ASSERT_EQ(SetInterviewModeValue1(0, document.get()), 0);
  // Both stored mode values are cleared, because either could otherwise keep the commands waiting
  // for the interview.
  ASSERT_EQ(SetInterviewModeValue2(0, document.get()), 0);
  const Want wants[] = {
      {zrn::kCmdGoToFederal, 0, 1},     {zrn::kCmdGoToState, 1, 1},        {zrn::kCmdRemoveThisState, 0, 1},
      {zrn::kCmdSwitchReturn, 1, 1},    {zrn::kCmdTransferPriorYear, 0, 0},
  };
  for (const Want& w : wants) EXPECT_EQ(Enabled(navigation, w.id), w.federal) << w.id;
  // Remove State needs a state return in the file.
  EXPECT_EQ(Enabled(navigation, zrn::kCmdRemoveState), 0);
  ASSERT_NO_FATAL_FAILURE(MakeStateCurrent());
  for (const Want& w : wants) EXPECT_EQ(Enabled(navigation, w.id), w.state) << w.id;
  // The state return stays in the file when FED becomes current again, so removing a state,
  // disabled at first, is now possible.
  navigation->GoToFederal();
  EXPECT_EQ(Enabled(navigation, zrn::kCmdRemoveState), 1);
  // In interview mode the switch waits for the interview.
  ASSERT_EQ(SetInterviewModeValue1(1, document.get()), 0);
  // The same command was enabled with FED current in the table above; only the mode has changed
  // since.
  EXPECT_EQ(Enabled(navigation, zrn::kCmdGoToState), 0);
  EXPECT_EQ(Enabled(navigation, zrn::kCmdRemoveEither), 0);

  // A library without state returns keeps them all disabled.
  ASSERT_NO_FATAL_FAILURE(Open("", DEFAULT_LIBRARY));
  for (UINT id : {zrn::kCmdGoToFederal, zrn::kCmdGoToState, zrn::kCmdRemoveState, zrn::kCmdRemoveThisState,
                  zrn::kCmdSwitchReturn, zrn::kCmdRemoveEither})
    EXPECT_EQ(Enabled(navigation, id), 0) << id;
}

TEST(StatePrompt, AsksWhenStatesAreChosenThatTheRecordedValueLacks) {
  struct Case {
    const char* recorded;
    std::vector<std::string> states;
    // A question is put only when something was recorded before and a chosen state is not in it.
    // An empty record with CA chosen is written without asking, while "None" with CA and NY asks.
    bool ask;
    // In these cases it is true exactly when the value differs from the recorded one, so an
    // unchanged answer is not written again.
    bool write;
    // Each state is followed by a semicolon, the last one too; no states at all is the word None
    // and not an empty text.
    const char* value;
  };
  const Case cases[] = {
      {"", {}, false, true, "None"},
      {"CA;", {}, false, true, "None"},
      {"None", {"CA", "NY"}, true, true, "CA;NY;"},
      {"", {"CA"}, false, true, "CA;"},
      {"CA;", {"CA"}, false, false, "CA;"},
      {"CA;", {"CA", "NY"}, true, true, "CA;NY;"},
      // A name inside a longer recorded name counts as recorded.
      {"NYC;", {"NY"}, false, false, "NYC;"},
  };
  for (const Case& c : cases) {
    const zrn::StatePrompt decided = zrn::DecideStatePrompt(c.recorded, c.states);
    EXPECT_EQ(decided.ask, c.ask) << c.recorded;
    EXPECT_EQ(decided.write, c.write) << c.recorded;
    EXPECT_EQ(decided.value, c.value) << c.recorded;
  }
}

TEST(StepOfScreen, FollowsTheStepBarsTable) {
  // The pairs sit at the edges of the ranges: 10120 still belongs to step 1 and 10121 to none,
  // which is 0. Some screens stand outside the order of their neighbours, such as 10609, which is
  // step 8 although 10613 is step 5, and the low numbers 93, 95, 98 and 99, which have steps of
  // their own.
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {10100, 0}, {10101, 1}, {10120, 1}, {10211, 2}, {98, 3},    {10301, 3}, {99, 4},    {10406, 4},
      {93, 5},    {10613, 5}, {10609, 8}, {10550, 6}, {95, 7},    {10703, 7}, {10704, 0}, {10121, 0},
  };
  for (const auto& [screen, step] : cases) EXPECT_EQ(ztr::StepOfScreen(screen), step) << screen;
}

}  // namespace
