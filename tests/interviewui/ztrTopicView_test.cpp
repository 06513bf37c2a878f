// The topic list beside the interview: its pull-out animation on the fake
// clock (with a template that asks for no steps), the width it opens to,
// a choice made while it closes, the search button by step, the click-only
// preference, the delete command's text and its gates, and a picture of
// the pulled-out list.
#include "interviewui/view/ztrTopicView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "platform/winctl/winctl.h"
#include "tests/interviewui/view_fixture.h"
#include "tests/support/golden.h"

namespace {

// A component that shows every screen without drawing one.
class Blank : public ztrBaseComponent {
 public:
  Blank(ztrView* view, int kind) : ztrBaseComponent(view, kind) {}
  // Status 0 and the unchanged id together report success, so view->ShowScreen() succeeds for
  // whatever screen number a test picks.
  std::uint16_t ShowScreen(zbsStatus* status, std::uint16_t id) override {
    *status = 0;
    return id;
  }
};

// Stands in for the actions the topic list triggers. It records the calls the tests compare and
// gives the answers they set beforehand; the nodes in goneTo are borrowed pointers.
class Actions : public ztrTopicActions {
 public:
  zbsStatus GoToTopic(ztfTreeNode* node) override {
    goneTo.push_back(node);
    return 0;
  }
  bool ConfirmChange() override { return confirm; }
  // The step is noted before the empty answer is given, so a test can see that a delete got as far
  // as the tree without a tree being there to change.
  zinInterviewTree* GetInterviewTree(std::uint16_t step) override {
    treesAsked.push_back(step);
    return nullptr;
  }
  zbsStatus SuspendScreen() override { return 0; }
  zbsStatus ResumeScreen() override { return 0; }
  int AskDelete(const std::string& text) override {
    asked.push_back(text);
    return answer;
  }

  std::vector<ztfTreeNode*> goneTo;
  std::vector<std::uint16_t> treesAsked;
  std::vector<std::string> asked;
  bool confirm = true;
  int answer = IDOK;
};

class Factory : public ztrViewFactory {
 public:
  // Screen ids pass through unmapped, so the numbers in the test cases are the ones the components
  // receive.
  std::uint16_t MapStepScreenId(std::uint16_t id, ztrView*) override { return id; }
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t) override {
    return new Blank(view, ztrBaseComponent::kScreenHost);
  }
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override { return new Blank(view, ztrBaseComponent::kInterview); }
  ztrBaseComponent* CreateScreenComponentB(ztrView* view) override {
    return new Blank(view, ztrBaseComponent::kStateInterview);
  }
  ztrBaseComponent* CreateScreenComponentC(ztrView* view) override { return new Blank(view, ztrBaseComponent::kPlanning); }
  ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t) override {
    return new Blank(view, ztrBaseComponent::kFinalReview);
  }
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t, ztrScreenHost*) override { return nullptr; }
  ztrStepTabControl* CreateTabControl(ztrView*) override { return nullptr; }
  // The topic view keeps using the Actions object of this factory, so the factory has to outlive
  // the view. The owner must be a ztrView; the cast gives null for another window.
  afxView* CreateTopicView(afxWnd* owner) override { return new ztrTopicView(dynamic_cast<ztrView*>(owner), &actions); }

  Actions actions;
};

// One topic root per step, all holding the same topics.
class Site : public viewtest::ViewSite {
 public:
  // A root is built from names the first time its step is asked for and then kept. Names changed
  // later do not reach it until roots is cleared. Topics are added first and the root unlocked
  // after the last one.
  ztrTopicRoot* GetStepRoot(zbsStatus* status, std::uint16_t step) override {
    auto& root = roots[step];
    if (!root) {
      root = std::make_unique<ztrTopicRoot>(status, nullptr, step);
      for (const std::string& name : names) AddTopic(root.get(), name);
      root->Unlock();
    }
    return root.get();
  }

  // The ASSERT macros need a function returning void, and they leave this function alone: after a
  // failure GetStepRoot still goes on with the next name. The item goes to the root, which the new
  // node is added to as a child.
  static void AddTopic(ztrTopicRoot* root, const std::string& name) {
    zbsStatus status = 0;
    zbsString formSet, caption;
    ASSERT_EQ(formSet.SetText("FED"), 0);
    ASSERT_EQ(caption.SetText(name.c_str()), 0);
    auto* item = new ztrTopicItem(&status, formSet, 8, 10301);
    item->SetName(&status, caption);
    ASSERT_EQ(root->AddChildNode(item, nullptr), 0);
  }

  std::vector<std::string> names;
  std::map<std::uint16_t, std::unique_ptr<ztrTopicRoot>> roots;
};

// Records what an update handler set.
class Probe : public afxCmdUI {
 public:
  void Enable(bool on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  void SetText(const char* value) override { text = value; }
  bool enabled = false;
  int checked = -1;
  std::string text;
};

using viewtest::LayoutRecord;

// Widths in pixels, in the order the PULLOUTWIDTHS record takes them. From 24 to 220 are the 196
// pixels that the animation divides into steps.
constexpr int kClosed = 24, kStrip = 14, kOpen = 220, kThreshold = 260;

class TopicViewTest : public viewtest::ViewTest<Factory, Site> {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ::SetActiveWindow(frame->m_hWnd);
    // Written before a view exists, so that a test can still put another value in place ahead of
    // MakeView.
    WritePrivateProfileString("Preferences", "Topic List Click Only", "0", "TPRWIN98.INI");
  }
  void TearDown() override {
    // The windows go first, while the fixture's factory and site are still there. Writing a null
    // value then removes the key, so the setting does not leak into the next test.
    CloseWindows();
    WritePrivateProfileString("Preferences", "Topic List Click Only", nullptr, "TPRWIN98.INI");
    ViewTest::TearDown();
  }
  // The view with a topic area of the animation steps and style, showing
  // a screen of the Interview step.
  void MakeView(int steps, int style = 1, std::uint16_t screen = 10301) {
    ASSERT_NO_FATAL_FAILURE(ViewTest::MakeView(1));
    // TOPICAREA has to come first: the view refuses both pull-out records, returning false, as
    // long as it has no topic area. The numbers are left, top, width, height and the command id.
    ASSERT_TRUE(view->OnLayoutRecord(LayoutRecord("TOPICAREA", 0, 32, kClosed, 420, 21063)));
    ASSERT_TRUE(view->OnLayoutRecord(LayoutRecord("PULLOUTWIDTHS", kClosed, kStrip, kOpen, kThreshold)));
    ASSERT_TRUE(view->OnLayoutRecord(LayoutRecord("PULLOUTSTYLE", steps, style, 0, 0)));
    topic = view->GetTopicView();
    ASSERT_NE(topic, nullptr);
    // The screen decides the step, and with it which root of the site fills the list. Names must
    // therefore be set before this call.
    ASSERT_EQ(view->ShowScreen(screen), 0);
    Pump();
  }
  // Replaces the site's names but leaves roots already built as they are. Names(3) gives "Topic 1"
  // to "Topic 3", so list index 1 is "Topic 2".
  void Names(int count) {
    site.names.clear();
    for (int i = 0; i < count; ++i) site.names.push_back("Topic " + std::to_string(i + 1));
  }
  int Width() const {
    RECT r{};
    topic->GetClientRect(&r);
    return r.right;
  }
  // One tick of the animation timer on the fake clock.
  void Tick() {
    // The check keeps the animation loops from spinning forever: if the timer stopped in a middle
    // state, the clock would move on and the state would not. Callers wrap Tick in
    // ASSERT_NO_FATAL_FAILURE, since a fatal failure here leaves just this function.
    ASSERT_TRUE(topic->IsTimerRunning());
    clock.RunFor(1);
  }
  // Hands the move straight to the view's message filter, with x and y relative to the topic
  // window. False means the message is not swallowed and would go on to its window, even when the
  // move started an animation.
  bool Move(int x, int y = 40) {
    MSG msg{topic->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {}};
    return view->PreTranslateMessage(&msg);
  }
  bool Click(UINT message, int x, int y = 40) {
    MSG msg{topic->m_hWnd, message, 0, MAKELPARAM(x, y), 0, {}};
    return view->PreTranslateMessage(&msg);
  }
  bool Command(std::uint16_t id) { return view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  // Reads the file rather than asking the view, which shows that a toggle is saved at once and not
  // just remembered.
  std::string StoredClickOnly() {
    char value[8] = {};
    GetPrivateProfileString("Preferences", "Topic List Click Only", "", value, sizeof value, "TPRWIN98.INI");
    return value;
  }

  Actions& actions = factory.actions;
  ztrTopicView* topic = nullptr;
};

TEST_F(TopicViewTest, PullsOutAndBackInStepsAndATemplateWithoutStepsTakesOne) {
  struct Case {
    int steps;
    std::vector<int> opening;  // the width after each tick, the last one open
    std::vector<int> closing;  // the same back to the closed width
  } cases[] = {
      // 196 pixels in one step of 197.
      {0, {221}, {kClosed}},
      {1, {221}, {kClosed}},
      // 196 / 4 + 1 = 50 pixels a step.
      {4, {74, 124, 174, 224}, {174, 124, 74, kClosed}},
  };
  // Sixteen topics make the list open to the configured 220 pixels. With fewer, the width would
  // follow the names and the numbers above would not hold.
  Names(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    ASSERT_NO_FATAL_FAILURE(MakeView(c.steps));
    // A step count of 0 is raised to 1, since the distance is divided by it.
    EXPECT_EQ(topic->GetStepCount(), std::max(c.steps, 1));
    EXPECT_EQ(topic->GetState(), ztrTopicView::kClosed);
    EXPECT_TRUE(Command(ztrTopicView::kCmdOpen));
    // Read before the first tick because the command itself takes the first step. With 4 steps it
    // is already 24 + 50 = 74, and three ticks bring 124, 174 and 224. The extra pixel in each
    // step overshoots 220 slightly instead of falling short of it.
    std::vector<int> widths{Width()};
    while (topic->GetState() == ztrTopicView::kOpening) {
      ASSERT_NO_FATAL_FAILURE(Tick());
      widths.push_back(Width());
    }
    EXPECT_EQ(widths, c.opening);
    EXPECT_EQ(topic->GetState(), ztrTopicView::kFinishOpen);
    // The full width is not yet the open state. One more tick stops the timer, opens the list box
    // and gives it the focus.
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(topic->GetState(), ztrTopicView::kOpen);
    EXPECT_FALSE(topic->IsTimerRunning());
    EXPECT_TRUE(topic->GetListBox()->IsOpen());
    EXPECT_EQ(::GetFocus(), topic->GetListBox()->m_hWnd);

    EXPECT_TRUE(Command(ztrTopicView::kCmdClose));
    // The list box closes with the command, before the window has finished shrinking.
    EXPECT_FALSE(topic->GetListBox()->IsOpen());
    // Again the command has taken the first step: 224 - 50 = 174, then 124, 74 and 24.
    widths = {Width()};
    while (topic->GetState() == ztrTopicView::kClosing) {
      ASSERT_NO_FATAL_FAILURE(Tick());
      widths.push_back(Width());
    }
    EXPECT_EQ(widths, c.closing);
    EXPECT_EQ(topic->GetState(), ztrTopicView::kFinishClose);
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(topic->GetState(), ztrTopicView::kClosed);
    EXPECT_FALSE(topic->IsTimerRunning());
    // The next case needs a view built with its own step count. The topic pointer is stale from
    // here until MakeView sets it again.
    view->DestroyWindow();
    view = nullptr;
  }
}

TEST_F(TopicViewTest, ThePointerOpensTheStripAndTurnsAnAnimationBack) {
  Names(16);
  ASSERT_NO_FATAL_FAILURE(MakeView(4));
  // Until the pointer has left the strip once, it does not open it.
  EXPECT_FALSE(Move(5));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kClosed);
  // At 100 the pointer is well outside the 14 pixel strip, which arms it; the next move into the
  // strip starts the opening.
  EXPECT_FALSE(Move(100));
  EXPECT_FALSE(Move(5, 300));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kOpening);
  // Leaving while it opens closes it at once.
  EXPECT_FALSE(Move(200));
  // The width jumps back instead of shrinking by steps, but the state still needs a tick to
  // settle. The list was 74 wide, so 200 counted as outside: the threshold of 260 protects the
  // fully open list, not one that is still opening.
  EXPECT_EQ(Width(), kClosed);
  ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(topic->GetState(), ztrTopicView::kClosed);

  // Open: beyond the threshold it closes; coming back while it closes
  // opens it at once.
  EXPECT_TRUE(Command(ztrTopicView::kCmdOpenNow));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kOpen);
  // Opening at once ends at the same width as the animation, 24 + 4 * 50, not at 220.
  EXPECT_EQ(Width(), 224);
  // 250 is already outside the 224 pixel window but still short of the threshold, so a small slip
  // of the pointer does not close the list.
  EXPECT_FALSE(Move(kThreshold - 10));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kOpen);
  EXPECT_FALSE(Move(kThreshold + 10));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kClosing);
  EXPECT_FALSE(Move(10));
  // The remaining steps are skipped, and one tick then completes the opening.
  EXPECT_EQ(topic->GetState(), ztrTopicView::kFinishOpen);
  ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(topic->GetState(), ztrTopicView::kOpen);
  // The open list keeps only its moving keys.
  ASSERT_EQ(::GetFocus(), topic->GetListBox()->m_hWnd);
  MSG key{topic->GetListBox()->m_hWnd, WM_KEYDOWN, VK_NEXT, 0, 0, {}};
  EXPECT_FALSE(topic->PreTranslateMessage(&key));
  // False lets Page Down through to the list box; true swallows the letter before it arrives
  // there.
  key.wParam = 'A';
  EXPECT_TRUE(topic->PreTranslateMessage(&key));

  // Clicks: outside the open list one closes it; on the closed strip the
  // press waits and the release opens.
  EXPECT_TRUE(Click(WM_LBUTTONDOWN, 400));
  EXPECT_TRUE(Click(WM_LBUTTONUP, 400));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kClosing);
  EXPECT_TRUE(Command(ztrTopicView::kCmdCloseNow));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kClosed);
  // The same release that was taken while the list was open is left to other windows once it is
  // closed, as 400 is far from the strip.
  EXPECT_FALSE(Click(WM_LBUTTONUP, 400));
  EXPECT_TRUE(Click(WM_LBUTTONDOWN, 5));
  EXPECT_TRUE(Click(WM_LBUTTONUP, 5));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kOpening);
}

TEST_F(TopicViewTest, WithClickOnlyThePointerDoesNothingAndTheMenuToggleIsStored) {
  WritePrivateProfileString("Preferences", "Topic List Click Only", "1", "TPRWIN98.INI");
  Names(3);
  ASSERT_NO_FATAL_FAILURE(MakeView(4));
  EXPECT_TRUE(topic->IsClickOnly());
  // Leaving and re-entering the strip is what opens it in the test before; here the pair must have
  // no effect.
  EXPECT_FALSE(Move(100));
  EXPECT_FALSE(Move(5));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kClosed);
  // The release alone is enough to open; no press has to come before it.
  EXPECT_TRUE(Click(WM_LBUTTONUP, 5));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kOpening);

  Probe probe;
  probe.m_nID = ztrTopicView::kCmdClickOnly;
  EXPECT_TRUE(probe.DoUpdate(view, false));
  EXPECT_EQ(probe.checked, 1);
  EXPECT_TRUE(probe.enabled);
  EXPECT_TRUE(Command(ztrTopicView::kCmdClickOnly));
  EXPECT_EQ(StoredClickOnly(), "0");
  EXPECT_FALSE(topic->IsClickOnly());
  EXPECT_TRUE(Command(ztrTopicView::kCmdClickOnly));
  EXPECT_EQ(StoredClickOnly(), "1");
}

TEST_F(TopicViewTest, OpensToTheConfiguredWidthFromSixteenTopicsElseToTheWidestNameAtLeast165) {
  struct Case {
    std::vector<std::string> names;
    bool configured;
  } cases[] = {
      {{"A", "B", "C"}, false},
      {{"Wages", "Interest and dividends from your accounts", "Gifts"}, false},
      {std::vector<std::string>(16, "X"), true},
  };
  for (const Case& c : cases) {
    site.names = c.names;
    // The cached root would still hold the names of the previous case. Its view was destroyed at
    // the end of the loop, before the nodes it listed are freed here.
    site.roots.clear();
    ASSERT_NO_FATAL_FAILURE(MakeView(1));
    int measured = kOpen;
    ASSERT_EQ(topic->GetListBox()->MeasureWidth(&measured), 0);
    EXPECT_TRUE(Command(ztrTopicView::kCmdOpenNow));
    // Sixteen names of a single letter still open to 220, so the count decides and not the text.
    // The message names the case by its second topic, so a case needs at least two.
    EXPECT_EQ(topic->GetOpenWidth(), c.configured ? kOpen : std::max(measured, ztrTopicView::kMinOpenWidth))
        << c.names[1];
    // With one step the increment covers the whole distance plus 1, for sixteen topics 220 - 24 +
    // 1 = 197.
    EXPECT_EQ(topic->GetWidthIncrement(), topic->GetOpenWidth() - kClosed + 1);
    view->DestroyWindow();
    view = nullptr;
  }
}

TEST_F(TopicViewTest, AChoiceWhileClosingIsIgnoredAndAChoiceInTheOpenListJumpsAfterTheClose) {
  Names(5);
  ASSERT_NO_FATAL_FAILURE(MakeView(3));
  ztrTopicListBox* list = topic->GetListBox();
  EXPECT_TRUE(Command(ztrTopicView::kCmdOpenNow));
  EXPECT_TRUE(Command(ztrTopicView::kCmdClose));
  list->SetCurSel(1);
  // Called directly because SetCurSel does not notify the parent. The close is still running, so
  // the selection is dropped and no jump is noted.
  topic->OnTopicChosen();
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_FALSE(topic->IsJumpPending());
  while (topic->IsTimerRunning()) ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(topic->GetState(), ztrTopicView::kClosed);
  EXPECT_TRUE(actions.goneTo.empty());

  EXPECT_TRUE(Command(ztrTopicView::kCmdOpenNow));
  list->SetCurSel(2);
  // Fetched before the choice is reported, while the selection is sure to be there, to compare
  // with the node the jump goes to.
  ztfTreeNode* chosen = list->GetSelectedNode();
  ASSERT_NE(chosen, nullptr);
  topic->OnTopicChosen();
  EXPECT_TRUE(topic->IsJumpPending());
  EXPECT_EQ(topic->GetState(), ztrTopicView::kClosing);
  // The pointer cannot turn the close back while the jump waits.
  EXPECT_FALSE(Move(5));
  EXPECT_EQ(topic->GetState(), ztrTopicView::kClosing);
  std::vector<int> states;
  while (topic->IsTimerRunning()) {
    EXPECT_TRUE(actions.goneTo.empty());
    ASSERT_NO_FATAL_FAILURE(Tick());
    states.push_back(topic->GetState());
  }
  // The values are those of the state enum. The choice took the first of the three steps; one tick
  // is still closing, the next reaches the closed width. The waiting jump adds a state before the
  // closed one, and since goneTo was empty ahead of each tick, the jump happens in the last.
  EXPECT_EQ(states, (std::vector<int>{4, 6, 5, 2}));
  EXPECT_EQ(actions.goneTo, (std::vector<ztfTreeNode*>{chosen}));
  EXPECT_FALSE(topic->IsJumpPending());
  // A count of 0 shows that a wait cursor begun for the jump was also ended.
  EXPECT_EQ(app.GetWaitCursorCount(), 0);
}

TEST_F(TopicViewTest, OnlyTheInterviewAndStateStepsShowTheSearchButton) {
  Names(3);
  ASSERT_NO_FATAL_FAILURE(MakeView(1));
  RECT search{};
  ::GetWindowRect(topic->GetSearchButton(), &search);
  // Measured from the real button, so that the list position below does not depend on a fixed
  // height.
  const int buttonHeight = search.bottom - search.top;
  ASSERT_GT(buttonHeight, 0);
  struct Case {
    std::uint16_t screen;
    bool search;
  } cases[] = {{10102, false}, {10203, false}, {10301, true}, {10402, false},
               {10604, true},  {10503, false}, {10703, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // The same view changes steps here, so the button has to come and go without the topic view
    // being rebuilt.
    ASSERT_EQ(view->ShowScreen(c.screen), 0);
    EXPECT_TRUE(Command(ztrTopicView::kCmdOpenNow));
    EXPECT_EQ(::IsWindowVisible(topic->GetSearchButton()) != 0, c.search);
    EXPECT_EQ(::IsWindowEnabled(topic->GetSearchButton()) != 0, c.search);
    RECT list{};
    ::GetWindowRect(topic->GetListBox()->m_hWnd, &list);
    ::MapWindowPoints(nullptr, topic->m_hWnd, reinterpret_cast<POINT*>(&list), 2);
    // In the topic window's own coordinates the list starts at 8, or below the button when that is
    // shown. A hidden button leaves no gap.
    EXPECT_EQ(list.top, 8 + (c.search ? buttonHeight : 0));
    EXPECT_TRUE(Command(ztrTopicView::kCmdCloseNow));
  }
}

TEST_F(TopicViewTest, TheDeleteCommandsTextCutsLongNamesAndDoublesAmpersands) {
  // Ten characters over the limit: 40 are kept and the dots follow the closing quote. Exactly 40
  // stay whole. The ampersand is doubled because a menu would take a single one as the mark of an
  // access key.
  const std::string fifty(50, 'n');
  struct Case {
    std::string name, text;
  } cases[] = {
      {fifty, "&Delete \"" + std::string(40, 'n') + "\"..."},
      {std::string(40, 'f'), "&Delete \"" + std::string(40, 'f') + "\""},
      {"Rent & royalties", "&Delete \"Rent && royalties\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ztrTopicView::DeleteMenuText("&Delete ", c.name), c.text);

  // A step topic is no question with data: the command stays disabled.
  Names(3);
  ASSERT_NO_FATAL_FAILURE(MakeView(1, 1, 98));
  topic->GetListBox()->SetCurSel(1);
  Probe probe;
  probe.m_nID = ztrTopicView::kCmdDeleteTopic;
  EXPECT_TRUE(probe.DoUpdate(view, false));
  EXPECT_FALSE(probe.enabled);
  EXPECT_EQ(probe.text, "&Delete Topic and Topic Data");
  // The update does more than disable the command: it also clears the selection made above.
  EXPECT_EQ(topic->GetListBox()->GetCurSel(), -1);
}

TEST_F(TopicViewTest, DeletingAsksTheFilingStateThenTheUserThenTheStepsTree) {
  Names(3);
  ASSERT_NO_FATAL_FAILURE(MakeView(1, 1, 98));
  ztrTopicListBox* list = topic->GetListBox();
  actions.confirm = false;
  list->SetCurSel(1);
  // Command() goes straight to the handler without an update first, so the disabled state of such
  // a topic does not hold it back. With the confirmation refused, the user is not asked.
  EXPECT_TRUE(Command(ztrTopicView::kCmdDeleteTopic));
  EXPECT_TRUE(actions.asked.empty());

  actions.confirm = true;
  actions.answer = IDCANCEL;
  // The refusal left the selection in place, which is why "Topic 2" is asked about without being
  // selected again. Cancelling then clears it, so the last part has to select anew.
  EXPECT_TRUE(Command(ztrTopicView::kCmdDeleteTopic));
  EXPECT_EQ(actions.asked, (std::vector<std::string>{"\"Topic 2\""}));
  EXPECT_TRUE(actions.treesAsked.empty());
  EXPECT_EQ(list->GetCurSel(), -1);

  actions.answer = IDOK;
  list->SetCurSel(2);
  EXPECT_TRUE(Command(ztrTopicView::kCmdDeleteTopic));
  // Screen 98 belongs to step 3, whose tree is requested once the user agrees. The command counts
  // as handled even though no tree comes back.
  EXPECT_EQ(actions.treesAsked, (std::vector<std::uint16_t>{3}));
  EXPECT_EQ(app.GetWaitCursorCount(), 0);
}

TEST_F(TopicViewTest, TheTopicAreaReachesTheBottomOfTheResizedView) {
  Names(3);
  ASSERT_NO_FATAL_FAILURE(MakeView(1, 0));
  view->MoveWindow(RECT{0, 0, 640, 360}, true);
  Pump();
  RECT area{}, list{};
  topic->GetClientRect(&area);
  EXPECT_EQ(area.right, kClosed);
  // The area starts 32 pixels down, so it is 328 high; the height of 420 in its record gives way
  // to the view's size. The list ends 4 pixels above that, at 324.
  EXPECT_EQ(area.bottom, 360 - 32);
  ::GetWindowRect(topic->GetListBox()->m_hWnd, &list);
  ::MapWindowPoints(nullptr, topic->m_hWnd, reinterpret_cast<POINT*>(&list), 2);
  EXPECT_EQ(list.bottom, area.bottom - 4);
}

TEST_F(TopicViewTest, ThePulledOutListLooksRight) {
  // Six topics are too few for the configured width, so the widest of these names can set the
  // width of the picture. Changing them may need a new golden file.
  site.names = {"Personal Information", "Wages and Salaries", "Interest Income", "Dividends", "Itemized Deductions",
                "Estimated Payments"};
  ASSERT_NO_FATAL_FAILURE(MakeView(4));
  EXPECT_TRUE(Command(ztrTopicView::kCmdOpenNow));
  // Waiting paint messages are handled before the capture, or the picture could show a half-drawn
  // list.
  Pump();
  HBITMAP picture = wxCaptureWindow(topic->m_hWnd);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/interviewui/topic_view_open.pgm");
  ::DeleteObject(picture);
}

}  // namespace
