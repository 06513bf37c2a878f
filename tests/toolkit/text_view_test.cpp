// The text view base: its layout made on first use, the text laid out in
// the client width, links hit-tested with the scroll offsets, and a click
// opening the link under it or else raising the help.
#include <gtest/gtest.h>

#include <memory>

#include "program_fixture.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfTextLinkItem.h"
#include "toolkit/zwdTextView.h"

namespace {

// Records what the view asks for instead of acting on it, so the test can tell a link click from a
// help click. The test gives a child window 240 wide a two-item list, then checks layout,
// hit-testing and clicks in turn. The steps build on each other: the scroll offset set for the
// second hit test is still in force when both clicks arrive.
class RecordingView : public zwdTextView {
 public:
  void OpenLink(ztfTextLink* link) override { opened = link; }
  void RaiseHelp() override { ++raised; }
  ztfTextLink* opened = nullptr;
  int raised = 0;
};

class TextViewTest : public toolkittest::ProgramTest {};

TEST_F(TextViewTest, LinksAreFoundThroughTheScrollOffsetsAndClicksOpenThem) {
  afxWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, afxRegisterWndClass(0), "P", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
  RecordingView view;
  EXPECT_EQ(view.GetLineHeight(), 0) << "no layout yet";
  ASSERT_TRUE(view.CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 240, 100}, parent.m_hWnd, 1));
  auto list = std::make_unique<ztfObjectList>();
  zbsStatus st = 0;
  auto plain = std::make_unique<ztfTextItem>();
  ASSERT_EQ(plain->SetText(zbsString(&st, "Read")), 0);
  // The break puts the link on the second line, which is why the first hit test at y 2 finds
  // nothing and y line + 2 finds it.
  plain->SetLineBreak(true);
  list->Add(&st, std::move(plain));
  auto link = std::make_unique<ztfTextLinkItem>();
  ASSERT_EQ(link->SetText(zbsString(&st, "more")), 0);
  ASSERT_EQ(link->SetLinkText(zbsString(&st, "Scr8607")), 0);
  list->Add(&st, std::move(link));
  ASSERT_EQ(st, 0);
  ASSERT_EQ(view.SetText(std::move(list)), 0);
  ASSERT_NE(view.GetLayout(), nullptr);
  EXPECT_EQ(view.GetLayoutWidth(), 240);
  int line = view.GetLineHeight();
  ASSERT_GT(line, 0);
  EXPECT_GT(view.GetTextHeight(), line);  // two lines
  EXPECT_EQ(view.HitTestLink(POINT{2, 2}), nullptr);
  ztfTextLink* found = view.HitTestLink(POINT{2, line + 2});
  ASSERT_NE(found, nullptr);
  // With this offset the client point (2, 2) stands for (2, line + 2) in the text, the point that
  // hit the link before.
  view.SetScrollOffsets(0, line);
  EXPECT_EQ(view.HitTestLink(POINT{2, 2}), found) << "the second line shows at the top";
  SendMessage(view.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(view.opened, found);
  SendMessage(view.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 60));
  // A count of exactly 1 also shows that the earlier click on the link raised no help.
  EXPECT_EQ(view.raised, 1);
  ASSERT_EQ(view.SetLayoutWidth(120), 0);
  EXPECT_EQ(view.GetLayoutWidth(), 120);
  view.ClearText();
  EXPECT_EQ(view.GetTextHeight(), 0);
  EXPECT_EQ(view.GetScrollY(), 0);
  view.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
