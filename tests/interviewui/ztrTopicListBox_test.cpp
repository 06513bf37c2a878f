/*
 * Runs the topic list box against a real topic root and checks what it draws, how it scrolls and
 * which commands it sends. The fixture is itself the list's owner and hands it the root, fonts and
 * colours. Tests add topics to the root first, then call Show to create and fill the list; topics
 * added later reach it through the root. Scrolling goes by timer, so tests advance the fixture's
 * clock and read the top row after it. Drawing is checked through the text and icon the list keeps
 * from its last drawn row.
 */
#include "interviewui/navigation/ztrTopicListBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "platform/winctl/winctl.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "tests/support/golden.h"

namespace {

using interviewtest::InterviewTest;

// The main window: it keeps the commands it is sent.
class MainWindow : public afxWnd {
 public:
  // The low word of wParam is the command id, and returning true marks the command as handled.
  bool OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(static_cast<UINT>(wParam & 0xFFFF));
    return true;
  }
  std::vector<UINT> commands;
};

class TopicListTest : public InterviewTest, public ztrTopicListOwner {
 protected:
  // The resources come first because colours and fonts are loaded from their module, and the main
  // window must exist before Show can make the list its child.
  void SetUp() override {
    InterviewTest::SetUp();
    wxRegisterControls();
    zbsStatus status = 0;
    resources = ztrScreenResources::Create(&status);
    ASSERT_EQ(status, 0);
    colors.Load(resources->GetModule());
    ASSERT_EQ(fonts.Load(resources->GetModule()), 0);
    root = std::make_unique<ztrTopicRoot>(&status, nullptr, 3);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 500}, nullptr, 0));
    app.m_pMainWnd = &main;
  }
  // The list goes first, while the root it shows and its parent window still exist. The resources
  // go after the windows, and the app's main window pointer is cleared before that window is
  // destroyed.
  void TearDown() override {
    if (list) {
      if (list->m_hWnd) list->DestroyWindow();
      list.reset();
    }
    root.reset();
    app.m_pMainWnd = nullptr;
    if (main.m_hWnd) main.DestroyWindow();
    resources.reset();
    InterviewTest::TearDown();
  }

  // ztrTopicListOwner
  ztrTopicRoot* GetCurrentTopicRoot() override { return root.get(); }
  const ztrScreenFontSet& GetFontSet() override { return fonts; }
  const ztrScreenColors& GetColors() override { return colors; }
  bool IsViewActive() override { return true; }

  // Adds an open topic under `parent`, or with none given straight to the root. The raw pointer
  // stays usable by the test as long as the node is in the tree.
  ztrTopicItem* Topic(const std::string& name, std::uint16_t screen, ztfTreeNode* parent = nullptr) {
    zbsStatus status = 0;
    zbsString formSet, caption;
    EXPECT_EQ(formSet.SetText("FED"), 0);
    EXPECT_EQ(caption.SetText(name.c_str()), 0);
    auto* item = new ztrTopicItem(&status, formSet, 8, screen);
    item->SetName(&status, caption);
    item->SetOpen(&status, true);
    EXPECT_EQ(root->AddChildNode(item, parent), 0);
    return item;
  }
  // The list over the root, `rows` rows high.
  void Show(int width, int rows) {
    root->Unlock();
    list = std::make_unique<ztrTopicListBox>(this, *resources->GetListKey(),
                                             zafResourceKey(602, resources->GetModule(), 1515, resources->GetModule()));
    // The height is an exact multiple of the row height, so `rows` is also the page size that the
    // scroll numbers below rest on.
    ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 10 + width, 10 + rows * ztrTopicListBox::kRowHeight},
                             &main, ztrTopicListBox::kLayoutId));
    ASSERT_EQ(list->Refill(), 0);
    Pump();
  }
  // Asks the list box for the row really on top, which lags behind GetTargetTop while a scroll is
  // under way.
  int Top() const { return static_cast<int>(list->SendMessage(LB_GETTOPINDEX)); }

  std::unique_ptr<ztrScreenResources> resources;
  ztrScreenColors colors;
  ztrScreenFontSet fonts;
  std::unique_ptr<ztrTopicRoot> root;
  MainWindow main;
  std::unique_ptr<ztrTopicListBox> list;
};

TEST_F(TopicListTest, ALongNameIsCutWithDotsAndShownWholeInATip) {
  std::string name(50, 'W');
  Topic(name, 10300);
  Topic("Short", 10301);
  Show(150, 5);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetIndent(), 16);
  // Closed, the name is not cut.
  list->DrawRow(0, false, false);
  EXPECT_EQ(list->GetDrawnText(), name);
  list->SetOpen(true);
  list->DrawRow(0, false, false);
  std::string shown = list->GetDrawnText();
  // Needed before the substr calls: with fewer than three characters size() - 3 would wrap round
  // to a huge value and substr would throw.
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_EQ(shown.substr(0, shown.size() - 3), name.substr(0, shown.size() - 3));
  list->DrawRow(1, false, false);
  EXPECT_EQ(list->GetDrawnText(), "Short");

  // The pointer over the long name: the hover and its tip.
  list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(list->GetIndent() + 4, 6));
  EXPECT_EQ(list->GetHoverRow(), 0);
  EXPECT_EQ(list->GetToolTipText(), name);
  // Over the short one: it fits, no tip.
  list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(list->GetIndent() + 4, ztrTopicListBox::kRowHeight + 6));
  EXPECT_EQ(list->GetHoverRow(), 1);
  EXPECT_EQ(list->GetToolTipText(), "");
  // Below the rows the hover ends.
  list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 4 * ztrTopicListBox::kRowHeight));
  EXPECT_EQ(list->GetHoverRow(), -1);
}

TEST_F(TopicListTest, ScrollsInQuarterStepsToAQuarterPageBelowTheTop) {
  for (int i = 0; i < 40; ++i) Topic("Topic " + std::to_string(i), static_cast<std::uint16_t>(10300 + i));
  Show(200, 8);
  ASSERT_EQ(Top(), 0);
  // A row in view's upper part needs no scroll.
  EXPECT_EQ(list->EnsureVisible(3), 0);
  // Eight rows fit, a quarter page is two: row 30 goes to top 28.
  EXPECT_EQ(list->EnsureVisible(30), 1);
  EXPECT_EQ(list->GetTargetTop(), 28);
  // The step is a quarter of the way to go, 28 / 4 = 7, so the target is reached in four ticks.
  EXPECT_EQ(list->GetScrollStep(), 7);
  std::vector<int> tops;
  // Two ticks more than the scroll needs show that the top then stays where it is.
  for (int tick = 0; tick < 6; ++tick) {
    clock.RunFor(1);
    tops.push_back(Top());
  }
  EXPECT_EQ(tops, (std::vector<int>{7, 14, 21, 28, 28, 28}));
  // Back up: the step keeps its sign.
  list->ScrollTo(1);
  // The way back is 1 - 28 = -27, and a quarter of it is cut towards zero to -6. Four steps lead
  // to row 4; a full fifth would pass the target, so the last one has to stop at 1.
  EXPECT_EQ(list->GetScrollStep(), -6);
  clock.RunFor(10);
  EXPECT_EQ(Top(), 1);
}

TEST_F(TopicListTest, KeysMoveTheOpenListsTopAndSuspensionHoldsAScroll) {
  for (int i = 0; i < 30; ++i) Topic("Topic " + std::to_string(i), static_cast<std::uint16_t>(10300 + i));
  Show(200, 8);
  // Closed, keys do nothing.
  list->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(Top(), 0);
  list->SetOpen(true);
  std::vector<int> tops;
  // Each key starts from the top the one before it left, so the order matters. A page key moves
  // ten rows although eight are in view, and the second VK_PRIOR shows that the top stays at 0.
  for (UINT key : {VK_NEXT, VK_DOWN, VK_UP, VK_PRIOR, VK_PRIOR, VK_END, VK_HOME}) {
    list->SendMessage(WM_KEYDOWN, key, 0);
    tops.push_back(Top());
  }
  EXPECT_EQ(tops[0], 10);
  EXPECT_EQ(tops[1], 11);
  EXPECT_EQ(tops[2], 10);
  EXPECT_EQ(tops[3], 0);
  EXPECT_EQ(tops[4], 0);
  EXPECT_GT(tops[5], 10);
  EXPECT_EQ(tops[6], 0);

  // While suspended the row waits; Resume brings it into view.
  list->Suspend();
  // Returns 0 as it does when no scroll is needed, yet the row is remembered for Resume.
  EXPECT_EQ(list->EnsureVisible(25), 0);
  EXPECT_EQ(Top(), 0);
  list->Resume();
  // The target is row 25 less a quarter page, 23, and is not limited to the last full page, which
  // starts at 30 - 8 = 22.
  EXPECT_EQ(list->GetTargetTop(), 23);
  clock.RunFor(20);
  EXPECT_EQ(Top(), 22);  // the list stops at its last full page

  // The widest name sets the width; a limit below it is kept.
  int limit = 1000;
  // The int goes in as the limit and comes back as the width, so it must be set before each call.
  ASSERT_EQ(list->MeasureWidth(&limit), 0);
  EXPECT_GT(limit, 30);
  EXPECT_LT(limit, 1000);
  int narrow = 10;
  ASSERT_EQ(list->MeasureWidth(&narrow), 0);
  EXPECT_EQ(narrow, 10);
}

TEST_F(TopicListTest, MarkingATopicDoneRedrawsOnlyItsRowWithTheDoneIcon) {
  Topic("One", 10300);
  ztrTopicItem* two = Topic("Two", 10301);
  Topic("Three", 10302);
  Show(200, 5);
  for (int row = 0; row < 3; ++row) {
    list->DrawRow(row, false, false);
    EXPECT_EQ(list->GetDrawnIcon(), 3u);
  }
  // Empties the update region, so that whatever is dirty afterwards comes from SetMark alone.
  ASSERT_TRUE(ValidateRect(list->m_hWnd, nullptr));
  zbsStatus status = 0;
  two->SetMark(&status, 1);
  ASSERT_EQ(status, 0);
  RECT second{};
  list->SendMessage(LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  RECT dirty{};
  // This is the box around the whole update region. If its top and bottom match the second row, no
  // other row was invalidated.
  ASSERT_TRUE(GetUpdateRect(list->m_hWnd, &dirty, FALSE));
  EXPECT_EQ(dirty.top, second.top);
  EXPECT_EQ(dirty.bottom, second.bottom);
  std::vector<std::uint32_t> icons;
  for (int row = 0; row < 3; ++row) {
    list->DrawRow(row, false, false);
    icons.push_back(list->GetDrawnIcon());
  }
  EXPECT_EQ(icons, (std::vector<std::uint32_t>{3, 4, 3}));
  // The first topic is the current one: framed.
  root->SetCurrentNode(&status, root->FindScreenItem(10300));
  Pump();
  HBITMAP picture = wxCaptureWindow(list->m_hWnd);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/interviewui/topic_list.pgm");
  // The captured bitmap belongs to the test and has to be freed here.
  DeleteObject(picture);
}

// Both clicks land two pixels into row 1; only the open flag differs between them.
TEST_F(TopicListTest, ARightClickPullsTheClosedListOutAndSelectsInTheOpenOne) {
  Topic("One", 10300);
  Topic("Two", 10301);
  Show(200, 5);
  list->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(20, ztrTopicListBox::kRowHeight + 2));
  // Nothing is pumped between the click and this check, so the command must arrive before
  // SendMessage returns.
  EXPECT_EQ(main.commands, (std::vector<UINT>{ztrTopicListBox::kPullOutCommand}));
  EXPECT_EQ(list->GetCurSel(), -1);
  list->SetOpen(true);
  list->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(20, ztrTopicListBox::kRowHeight + 2));
  EXPECT_EQ(list->GetCurSel(), 1);
  // Still the one command from the first click: the open list selects and sends nothing more.
  EXPECT_EQ(main.commands.size(), 1u);
  Pump();
}

TEST_F(TopicListTest, FollowsTheRootsNodesAndCurrentTopic) {
  ztrTopicItem* first = Topic("One", 10300);
  Show(200, 5);
  EXPECT_EQ(list->GetCount(), 1);
  // Added after Show and without a Refill, so the new row can only come from the root telling the
  // list.
  ztrTopicItem* child = Topic("Child", 10301, first);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetRowNode(1), child);
  zbsStatus status = 0;
  root->SetCurrentNode(&status, child);
  EXPECT_EQ(root->FindScreenItem(10301), child);
  // RemoveChild unlinks the node without deleting it, so the test has to. The node is the current
  // topic at this point, and the list must drop its row all the same.
  first->RemoveChild(&status, child);
  delete child;
  EXPECT_EQ(list->GetCount(), 1);
  // The list and the root forget each other.
  list->SetTopicRoot(nullptr);
  EXPECT_EQ(root->GetListBox(), nullptr);
}

}  // namespace
