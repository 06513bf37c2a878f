// The interview view's one way of showing a screen: the id mapped to its
// fixed point (with a cap), the component chosen by the id, the step's
// topic root fetched when the step changes, the history, the component's
// fallback screen tried once; and Back before any component.
#include "interviewui/view/ztrView.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "shell/framework/status.h"

namespace {

// Drives a real ztrView through fakes of its factory, site and components, and checks what it
// asked of them and in what order. The three fakes write into one shared journal, and the tests
// steer them through its failing and fallback maps and through the factory's and site's own
// switches. A screen id passes from the view to the factory's map, then to the site for its topic
// root, and ends at a component, which logs it and answers a status. Tests that show several
// screens clear the journal in between, since its lists otherwise keep growing.
struct Journal {
  std::vector<std::string> made;   // "kind:id" of every component made
  std::vector<std::uint16_t> shown;  // every screen a component was asked for
  std::vector<std::uint16_t> roots;  // every step whose topic root was fetched
  std::vector<std::uint16_t> saved;
  std::vector<std::uint16_t> posted;
  std::map<std::uint16_t, zbsStatus> failing;  // screens whose showing fails
  std::map<std::uint16_t, std::uint16_t> fallback;  // by the screen that failed
};

class FakeComponent : public ztrBaseComponent {
 public:
  FakeComponent(ztrView* view, int kind, Journal* journal) : ztrBaseComponent(view, kind), m_journal(journal) {}
  // The id is logged before its status is looked up, so a screen that fails still appears in
  // shown.
  std::uint16_t ShowScreen(zbsStatus* status, std::uint16_t id) override {
    m_journal->shown.push_back(id);
    m_last = id;
    auto failing = m_journal->failing.find(id);
    *status = failing != m_journal->failing.end() ? failing->second : 0;
    return id;
  }
  // Keyed by the screen last asked for, so a test can give a failing screen its own way out. A
  // screen without an entry answers kScreenStart, which stands for having no next screen.
  std::uint16_t GetDefaultTarget() override {
    auto next = m_journal->fallback.find(m_last);
    return next != m_journal->fallback.end() ? next->second : ztr::kScreenStart;
  }
  ZBS_NODISCARD zbsStatus GoBack() override {
    // 0 marks a Back in the same list as the screens, which keeps their relative order visible.
    m_journal->shown.push_back(0);
    return 0;
  }

 private:
  // Not owned. Tests reset the journal by assigning to it in place, so this pointer stays valid in
  // components that outlive a reset.
  Journal* m_journal;
  std::uint16_t m_last = 0;
};

class FakeFactory : public ztrViewFactory {
 public:
  explicit FakeFactory(Journal* journal) : m_journal(journal) {}
  // An id without an entry maps to itself, which is what ends the view's mapping. The count goes
  // up on unmapped ids too, so it measures calls, not changes.
  std::uint16_t MapStepScreenId(std::uint16_t id, ztrView*) override {
    ++rounds;
    auto mapped = map.find(id);
    return mapped != map.end() ? mapped->second : id;
  }
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t id) override { return Make(view, id); }
  // This call and the next two carry no id, so a fixed one stands in, from which Make derives the
  // kind: 98 gives 2, 93 gives 4 and 95 gives 6.
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override { return Make(view, 98); }
  ztrBaseComponent* CreateScreenComponentB(ztrView* view) override { return Make(view, 93); }
  ztrBaseComponent* CreateScreenComponentC(ztrView* view) override { return Make(view, 95); }
  ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t id) override { return Make(view, id); }
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t, ztrScreenHost*) override { return nullptr; }
  ztrStepTabControl* CreateTabControl(ztrView*) override { return nullptr; }

  std::map<std::uint16_t, std::uint16_t> map;
  int rounds = 0;
  bool refuse = false;

 private:
  // The kind comes from the view's own ComponentKindOf, so the fake cannot disagree with the view
  // about it. A refusal returns before the journal is written, leaving made empty.
  ztrBaseComponent* Make(ztrView* view, std::uint16_t id) {
    if (refuse) return nullptr;
    const int kind = ztrView::ComponentKindOf(id);
    m_journal->made.push_back(std::to_string(kind) + ":" + std::to_string(id));
    return new FakeComponent(view, kind, m_journal);
  }
  Journal* m_journal;
};

class FakeSite : public ztrViewSite {
 public:
  explicit FakeSite(Journal* journal) : m_journal(journal) {}
  std::uint16_t GetStepOfScreen(std::uint16_t id) override { return ztr::StepOfScreen(id); }
  ztrTopicRoot* GetStepRoot(zbsStatus* status, std::uint16_t step) override {
    // Logged before the noRoot check, so a refused request counts as a fetch as well.
    m_journal->roots.push_back(step);
    if (noRoot) return nullptr;
    // A step's root is made on first request and kept here, so the pointer handed out stays valid
    // as long as the site, and asking again answers the same root.
    auto& root = m_roots[step];
    if (!root) root = std::make_unique<ztrTopicRoot>(status, nullptr, step);
    return root.get();
  }
  ztrHistoryList* GetHistory() override { return &history; }
  std::string GetFormSetName() override { return "FED"; }
  zbsStatus SaveScreen(std::uint16_t id) override {
    m_journal->saved.push_back(id);
    return 0;
  }
  void PostMainCommand(std::uint16_t command) override { m_journal->posted.push_back(command); }
  zbsStatus GoToScreen(std::uint16_t id, const std::string& name) override {
    goneTo.emplace_back(id, name);
    return 0;
  }

  ztrHistoryList history;
  bool noRoot = false;
  std::vector<std::pair<std::uint16_t, std::string>> goneTo;

 private:
  Journal* m_journal;
  std::map<std::uint16_t, std::unique_ptr<ztrTopicRoot>> m_roots;
};

class ViewShowScreenTest : public ::testing::Test {
 protected:
  // The order matters: the factory and site take the journal's address and the view takes theirs.
  // Members are destroyed in reverse, so the view goes first, while what it points to still
  // exists.
  Journal journal;
  FakeFactory factory{&journal};
  FakeSite site{&journal};
  ztrView view{nullptr, &factory, &site, ztrView::kTemplateSmall};
};

// Neighbouring ids need not share a kind or step: 10520 and 10525 are kind 7 but 10524 between
// them is kind 1, and 10604 belongs to step 5 while 10609 belongs to step 8.
TEST_F(ViewShowScreenTest, EachScreenGoesToItsComponentKindAndStep) {
  struct Case {
    std::uint16_t id;
    int kind;
    std::uint16_t step;
  };
  const Case cases[] = {
      {10102, 1, 1}, {10203, 1, 2}, {10301, 1, 3}, {98, 2, 3},    {99, 3, 4},    {10402, 1, 4},
      {93, 4, 5},    {94, 5, 5},    {10604, 1, 5}, {10609, 1, 8}, {10503, 1, 6}, {10520, 7, 6},
      {10524, 1, 6}, {10541, 1, 6}, {10525, 7, 6}, {95, 6, 7},    {10703, 1, 7},
  };
  for (const Case& c : cases) {
    journal = Journal{};
    ASSERT_EQ(view.ShowScreen(c.id), 0) << c.id;
    ASSERT_NE(view.GetComponent(), nullptr);
    EXPECT_EQ(view.GetComponent()->GetKind(), c.kind) << c.id;
    EXPECT_EQ(site.GetStepOfScreen(c.id), c.step) << c.id;
    EXPECT_EQ(view.GetCurrentScreen(), c.id);
    EXPECT_EQ(journal.shown, (std::vector<std::uint16_t>{c.id}));
    EXPECT_EQ(journal.saved, (std::vector<std::uint16_t>{c.id}));
  }
}

TEST_F(ViewShowScreenTest, TheIdIsMappedToItsFixedPointAndAMappingThatNeverSettlesAnswersThree) {
  // 10201 needs two hops, to 10202 and then 10203, so a single lookup would show the wrong screen.
  // 10610 ends at 93, which also changes the component kind.
  factory.map = {{10101, 10102}, {10201, 10202}, {10202, 10203}, {10610, 93}};
  ASSERT_EQ(view.ShowScreen(10101), 0);
  ASSERT_EQ(view.ShowScreen(10201), 0);
  ASSERT_EQ(view.ShowScreen(10610), 0);
  EXPECT_EQ(journal.shown, (std::vector<std::uint16_t>{10102, 10203, 93}));
  EXPECT_EQ(view.GetComponent()->GetKind(), ztrBaseComponent::kStateInterview);

  // Two ids that map to each other: mapping stops after 16 rounds.
  factory.map = {{10112, 10113}, {10113, 10112}};
  factory.rounds = 0;
  journal.shown.clear();
  EXPECT_EQ(view.ShowScreen(10112), 3);
  EXPECT_EQ(factory.rounds, ztrView::kMaxMapRounds);
  EXPECT_TRUE(journal.shown.empty());
  // The posted list was not cleared above, so this also proves that the three screens that settled
  // posted nothing.
  EXPECT_EQ(journal.posted, (std::vector<std::uint16_t>{ztrView::kCmdLowMemory}));
}

TEST_F(ViewShowScreenTest, ScreenNinetySevenPostsExitAndShowsNothing) {
  ASSERT_EQ(view.ShowScreen(97), 0);
  EXPECT_EQ(journal.posted, (std::vector<std::uint16_t>{ztrView::kCmdExit}));
  EXPECT_TRUE(journal.made.empty());
  EXPECT_TRUE(journal.shown.empty());
  EXPECT_EQ(view.GetCurrentScreen(), ztr::kScreenStart);
}

TEST_F(ViewShowScreenTest, CrossingStepsFetchesTheTopicRootAndStayingInAStepDoesNot) {
  // The steps run 1, 1, 2, 2, 8, 8, 5, which makes four fetches.
  for (std::uint16_t id : {10102, 10106, 10203, 10208, 10609, 10609, 10604}) ASSERT_EQ(view.ShowScreen(id), 0) << id;
  EXPECT_EQ(journal.roots, (std::vector<std::uint16_t>{1, 2, 8, 5}));
  // One screen host served the ordinary screens throughout.
  EXPECT_EQ(journal.made, (std::vector<std::string>{"1:10102"}));
  ASSERT_NE(view.GetTopicRoot(), nullptr);
  EXPECT_EQ(view.GetTopicRoot()->GetStep(), 5);
}

TEST_F(ViewShowScreenTest, WithoutATopicRootTheScreenIsNotShown) {
  site.noRoot = true;
  EXPECT_EQ(view.ShowScreen(10102), ztr::kNoInterviewNode);
  EXPECT_TRUE(journal.shown.empty());
  // The history must not keep a screen that was never shown, or Back could lead to it.
  EXPECT_EQ(site.history.GetCount(), 0);
}

TEST_F(ViewShowScreenTest, AFailedScreenFallsBackOnceAndAFailedFallbackAnswersItsStatus) {
  // 10203 fails with 1101, the component then names 10102, and that one succeeds, so the caller
  // sees 0.
  journal.failing = {{10203, 1101}};
  journal.fallback = {{10203, 10102}};
  ASSERT_EQ(view.ShowScreen(10106), 0);
  ASSERT_EQ(view.ShowScreen(10203), 0);
  EXPECT_EQ(journal.shown, (std::vector<std::uint16_t>{10106, 10203, 10102}));
  EXPECT_EQ(view.GetCurrentScreen(), 10102);
  // The failed screen left the history again.
  ASSERT_EQ(site.history.GetCount(), 2);
  EXPECT_EQ(site.history.GetLast()->screenId, 10102);
  // Suspensions must balance on the failing path too, or the view would stay without redraw.
  EXPECT_EQ(view.GetRedrawSuspension(), 0);

  // The fallback fails too, and its fallback would loop back: one level only.
  journal = Journal{};
  journal.failing = {{10301, 1101}, {10401, 1102}};
  journal.fallback = {{10301, 10401}, {10401, 10301}};
  // The answer is the fallback's 1102, not the first screen's 1101, and 10301 is not tried a
  // second time.
  EXPECT_EQ(view.ShowScreen(10301), 1102);
  EXPECT_EQ(journal.shown, (std::vector<std::uint16_t>{10301, 10401}));
  EXPECT_EQ(view.GetRedrawSuspension(), 0);
}

TEST_F(ViewShowScreenTest, StubComponentsAnswerNotBuiltAndNoComponentAnswersThree) {
  factory.refuse = true;
  EXPECT_EQ(view.ShowScreen(98), 3);
  EXPECT_EQ(view.GetComponent(), nullptr);
  EXPECT_EQ(journal.posted, (std::vector<std::uint16_t>{ztrView::kCmdLowMemory}));

  // The base class itself, not the fake: it hands the id back unchanged and reports through the
  // status.
  ztrBaseComponent stub(&view, ztrBaseComponent::kInterview);
  zbsStatus status = 0;
  EXPECT_EQ(stub.ShowScreen(&status, 98), 98);
  EXPECT_EQ(status, zaf::kNotBuilt);
}

TEST_F(ViewShowScreenTest, BackBeforeAnyComponentDoesNothing) {
  EXPECT_EQ(view.GoBack(), 0);
  EXPECT_TRUE(journal.shown.empty());
  ASSERT_EQ(view.ShowScreen(10102), 0);
  ASSERT_EQ(view.GoBack(), 0);
  EXPECT_EQ(journal.shown, (std::vector<std::uint16_t>{10102, 0}));
}

TEST_F(ViewShowScreenTest, TheGotoPromptKeepsItsOwnCopyOfTheFormSetName) {
  ASSERT_EQ(view.ShowScreen(10102), 0);
  {
    std::string name = "ST";
    view.PostGotoPrompt(10601, name);
    // The caller's string is changed and then destroyed before the check, so a kept reference
    // would not read "ST".
    name = "gone";
  }
  EXPECT_EQ(site.goneTo, (std::vector<std::pair<std::uint16_t, std::string>>{{10601, "ST"}}));
  // 10100 asks the component for its next screen; without one nothing
  // happens.
  journal.shown.clear();
  view.PostGotoPrompt(ztr::kScreenStart, std::string());
  EXPECT_TRUE(journal.shown.empty());
  // The component was last asked for 10102, so this entry is the one its GetDefaultTarget finds.
  journal.fallback = {{10102, 10106}};
  view.PostGotoPrompt(ztr::kScreenStart, std::string());
  EXPECT_EQ(journal.shown, (std::vector<std::uint16_t>{10106}));
}

}  // namespace
