// The light tab strip on the fixed-metrics font (an em of 8: light labels 4
// pixels a character, bold ones 5, 10 high), and the memory DC.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wgfont.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/zwdRect.h"
#include "toolkit/zwdTabStrip.h"

namespace {

using zwdRect::Same;

// Records the commands offered to it.
class Target : public afxCmdTarget {
 public:
  // Returning true reports the command as handled, so the routing stops here. Calls with another
  // code are accepted as well but not recorded.
  bool OnCmdMsg(UINT id, int code, void*, void*) override {
    if (code == 0) commands.push_back(id);
    return true;
  }
  std::vector<UINT> commands;
};

// A parent with a font that hears the strip's switching notice.
class Parent : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()
 public:
  HFONT font = nullptr;
  int switching = 0;
  // WM_GETFONT is answered from the member, so font must be set before a strip asks for it; SetUp
  // creates it before the parent window.
  LRESULT OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(font); }
  LRESULT OnSwitching(WPARAM, LPARAM) { return ++switching; }
};
AFX_BEGIN_MESSAGE_MAP(Parent, afxWnd)
AFX_ON_MESSAGE(WM_GETFONT, OnGetFont)
AFX_ON_MESSAGE(zwdTabStrip::kSwitchingNotice, OnSwitching)
AFX_END_MESSAGE_MAP()

class TabStripTest : public toolkittest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_NE(Module(), nullptr);
    program = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(program, nullptr);
    // The current module and the font backend are shared by the whole process, so the old values
    // are kept for TearDown.
    previousModule = wrSetCurrentModule(Module());
    fonts = wgGetFontBackend();
    // The fixed backend has to be in place before CreateFont, since the expected widths below
    // depend on its metrics.
    wgSetFontBackend(wgFixedFontBackend());
    parent.font = CreateFont(-8, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Tabs", WS_POPUP | WS_VISIBLE, RECT{0, 0, 150, 100}, nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 80, 20, 100}, parent, 9));
  }
  void TearDown() override {
    strip.DestroyWindow();
    parent.DestroyWindow();
    // The font outlives the windows that use it, and its backend is put back after it is deleted.
    DeleteObject(parent.font);
    wgSetFontBackend(fonts);
    wrSetCurrentModule(previousModule);
    FreeResourceModule(program);
    ToolkitTest::TearDown();
  }
  // The first number of a tab gives its label and the second its command, so tab i sends 2001 + i.
  // An ASSERT failing in here ends just this function, and the calling test goes on.
  void Make(DWORD style, std::uint16_t flags = 0) {
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE | style, RECT{0, 0, 150, 30}, &parent, &target, 7, flags));
    for (std::uint16_t i = 0; i < 6; ++i) ASSERT_EQ(strip.AddTab(101 + i, 2001 + i), 0);
  }
  RECT Tab(int i) { return strip.GetTab(i).rect; }
  void Press(UINT message, int x, int y) { strip.SendMessage(message, 0, MAKELPARAM(x, y)); }

  Parent parent;
  afxWnd other;
  zwdTabStrip strip;
  Target target;
  HINSTANCE program = nullptr;
  HINSTANCE previousModule = nullptr;
  std::shared_ptr<wgFontBackend> fonts;
};

::testing::AssertionResult IsRect(const RECT& actual, const RECT& expected) {
  if (Same(actual, expected)) return ::testing::AssertionSuccess();
  // Just the actual rectangle is printed, because gtest already shows the text of the failed
  // expression with the expected one.
  return ::testing::AssertionFailure() << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
                                       << actual.bottom << ")";
}

TEST_F(TabStripTest, OneRowCutsTheLastTabThatFitsAtTheArrows) {
  Make(0);
  EXPECT_EQ(strip.GetTab(0).label, "Federal");
  // The strip was created 30 high and sets its own height to what one row needs.
  EXPECT_EQ(strip.GetStripHeight(), 20);
  RECT window{};
  GetWindowRect(strip, &window);
  EXPECT_EQ(window.bottom - window.top, 20);
  EXPECT_TRUE(IsRect(strip.GetArrowsRect(), RECT{134, 7, 150, 19}));
  // Natural widths 48, 40, 40 ...; the arrows leave 150 - 16 - 5 = 129.
  EXPECT_TRUE(IsRect(Tab(0), RECT{2, 2, 50, 18}));
  EXPECT_TRUE(IsRect(Tab(1), RECT{52, 2, 92, 18}));
  // Tabs start at 2 with gaps of 2. Tab 2 would run from 94 to 134, past the limit of 129, so it
  // is cut there and keeps its natural width of 40 for later layouts.
  EXPECT_TRUE(IsRect(Tab(2), RECT{94, 2, 129, 18}));
  EXPECT_EQ(strip.GetTab(2).naturalWidth, 40);
  for (int i = 3; i < 6; ++i) EXPECT_TRUE(zwdRect::Empty(Tab(i))) << i;
  EXPECT_TRUE(strip.NeedsTabArrows());
  EXPECT_EQ(strip.GetArrowCell(), 2);  // the left arrow is disabled
  // The arrows share 134 to 150: x 136 is in the left half and 146 in the right.
  EXPECT_EQ(strip.HitTestTab(POINT{136, 10}), zwdTabStrip::kLeftArrow);
  EXPECT_EQ(strip.HitTestTab(POINT{146, 10}), zwdTabStrip::kRightArrow);
  EXPECT_EQ(strip.HitTestTab(POINT{100, 10}), 2);
  // Tab 0 ends at 50 and tab 1 starts at 52, so 51 is in the gap and hits nothing.
  EXPECT_EQ(strip.HitTestTab(POINT{51, 10}), -1);

  // Choosing a hidden tab scrolls until it is shown whole.
  ASSERT_TRUE(strip.SelectTab(5));
  // Starting at tab 3 would put tab 5 at 90 to 134, which is cut at 129. Starting at tab 4 puts it
  // at 48 to 92, so the strip scrolls that far and no further.
  EXPECT_EQ(strip.GetFirstVisibleTab(), 4);
  EXPECT_TRUE(IsRect(Tab(5), RECT{48, 2, 92, 18}));
  EXPECT_EQ(target.commands, std::vector<UINT>{2006});
  EXPECT_EQ(strip.GetArrowCell(), 4);
  strip.RemoveTab(0);
  // Tab 5 stays chosen; its index drops by one because a tab before it is gone.
  EXPECT_EQ(strip.GetCurrentTab(), 4);
  EXPECT_EQ(strip.GetTabCount(), 5);
}

TEST_F(TabStripTest, SelectingRefusesIndicesOutsideTheTabs) {
  ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 150, 30}, &parent, &target, 7, 0));
  for (int i : {0, 1, -1}) EXPECT_FALSE(strip.SelectTab(i)) << i;
  ASSERT_EQ(strip.AddTab(101, 2001), 0);
  ASSERT_EQ(strip.AddTab(102, 2002), 0);
  EXPECT_FALSE(strip.SelectTab(2));
  // The first tab added becomes the current one without a command being sent.
  EXPECT_EQ(strip.GetCurrentTab(), 0);
  EXPECT_TRUE(target.commands.empty());
  EXPECT_FALSE(strip.NeedsTabArrows());
  // Arrow keys wrap round.
  strip.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(strip.GetCurrentTab(), 1);
  strip.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(strip.GetCurrentTab(), 0);
  EXPECT_EQ(target.commands, (std::vector<UINT>{2002, 2001}));
  EXPECT_TRUE(strip.SendMessage(WM_GETDLGCODE) & DLGC_WANTARROWS);
}

TEST_F(TabStripTest, SeveralRowsRotateTheChosenRowNextToTheContent) {
  Make(zwdTabStrip::kMultiRow);
  // Bold natural widths 55, 45, 45, 45, 50, 50 in rows of 2, 3 and 1; each
  // row but the one already full is stretched to the right edge.
  EXPECT_EQ(strip.GetStripHeight(), 56);
  // A row has 145 pixels, 2 to 147. Tabs 0 and 1 need 55 + 2 + 45 = 102, and a third would make
  // 149. The spare 43 is shared as 21 and 22, giving widths of 76 and 67. The next three tabs need
  // 144 and stay as they are.
  EXPECT_TRUE(IsRect(Tab(0), RECT{2, 40, 78, 56}));
  EXPECT_TRUE(IsRect(Tab(1), RECT{80, 40, 147, 56}));
  EXPECT_TRUE(IsRect(Tab(2), RECT{2, 22, 47, 38}));
  EXPECT_TRUE(IsRect(Tab(4), RECT{96, 22, 146, 38}));
  EXPECT_TRUE(IsRect(Tab(5), RECT{2, 4, 147, 20}));
  ASSERT_TRUE(strip.SelectTab(5));
  // The row at 40 is the one next to the content. The rows rotate as a ring: the chosen one comes
  // down to 40, the first moves up to 22 and the second to 4.
  EXPECT_EQ(Tab(5).top, 40);
  EXPECT_EQ(Tab(0).top, 22);
  EXPECT_EQ(Tab(2).top, 4);
  // The place before the rotation is kept beside the new one.
  EXPECT_TRUE(IsRect(strip.GetTab(0).previousRect, RECT{2, 40, 78, 56}));
  ASSERT_TRUE(strip.SelectTab(3));
  // Rotating again brings the second row to 40, followed by the row of tab 5 at 22 and the first
  // row at 4.
  EXPECT_EQ(Tab(3).top, 40);
  EXPECT_EQ(Tab(5).top, 22);
  EXPECT_EQ(Tab(0).top, 4);
}

TEST_F(TabStripTest, ClicksChooseOtherTabsAndGiveTheFocusBackOnTheCurrentOne) {
  Make(0);
  // Another window gets the focus first, to show that a press on the current tab hands it back
  // there.
  other.SetFocus();
  Press(WM_LBUTTONDOWN, 10, 10);
  EXPECT_EQ(GetFocus(), other.GetSafeHwnd());
  EXPECT_EQ(GetCapture(), nullptr);
  Press(WM_LBUTTONUP, 10, 10);
  EXPECT_TRUE(target.commands.empty());

  Press(WM_LBUTTONDOWN, 60, 10);
  EXPECT_EQ(GetCapture(), strip.GetSafeHwnd());
  // The message queue is run before counting, so a notice that was posted is heard as well.
  Pump();
  EXPECT_EQ(parent.switching, 1);
  Press(WM_LBUTTONUP, 61, 11);
  EXPECT_EQ(strip.GetCurrentTab(), 1);
  EXPECT_EQ(target.commands, std::vector<UINT>{2002});
  EXPECT_EQ(GetFocus(), strip.GetSafeHwnd());
  EXPECT_EQ(GetCapture(), nullptr);

  // Released over another tab: nothing is chosen.
  Press(WM_LBUTTONDOWN, 100, 10);
  Press(WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(strip.GetCurrentTab(), 1);
  EXPECT_EQ(target.commands.size(), 1u);
  // The double click message alone, on a tab that is not current, selects nothing.
  Press(WM_LBUTTONDBLCLK, 100, 10);
  EXPECT_EQ(strip.GetCurrentTab(), 1);
}

TEST_F(TabStripTest, AHeldArrowScrollsEveryHalfSecondUntilTheLastTabShows) {
  Make(0);
  // The press itself scrolls by one tab at once; the timer takes care of the later steps.
  Press(WM_LBUTTONDOWN, 146, 10);
  EXPECT_EQ(strip.GetFirstVisibleTab(), 1);
  EXPECT_EQ(strip.GetArrowCell(), 3);  // the right arrow held
  clock.Advance(499);
  Pump();
  EXPECT_EQ(strip.GetFirstVisibleTab(), 1);
  // After the 499 above, these steps reach 999, 1499, 1999 and 2499, so one half-second tick falls
  // into each. The last one changes nothing because tab 5 is already whole when tab 4 comes first.
  for (int first : {2, 3, 4, 4}) {
    clock.Advance(500);
    Pump();
    EXPECT_EQ(strip.GetFirstVisibleTab(), first);
  }
  EXPECT_TRUE(IsRect(Tab(5), RECT{48, 2, 92, 18}));
  Press(WM_LBUTTONUP, 146, 10);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(strip.GetArrowCell(), 4);
  // The released arrow must not scroll any more. The left arrow below confirms it, going from 4 to
  // 3.
  clock.Advance(1000);
  Pump();
  // At the end the right arrow does nothing; the left one scrolls back.
  Press(WM_LBUTTONDOWN, 146, 10);
  EXPECT_EQ(GetCapture(), nullptr);
  Press(WM_LBUTTONDOWN, 136, 10);
  EXPECT_EQ(strip.GetFirstVisibleTab(), 3);
  Press(WM_LBUTTONUP, 136, 10);
  // Scrolling changes which tabs show but not which one is chosen, so no command is sent.
  EXPECT_TRUE(target.commands.empty());
}

TEST_F(TabStripTest, MemoryDCsCopyAtEqualSizeAndStretchOtherwise) {
  toolkittest::Surface screen(1, 1);
  zbsStatus status = 0;
  // The status goes in as well as out: construction runs when it is 0 on entry.
  zwdMemoryDC memory(&status, &screen.dc, 20, 10);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(memory.GetWidth(), 20);
  EXPECT_EQ(memory.GetHeight(), 10);
  toolkittest::Surface source(4, 2, RGB(255, 0, 0));
  // The source is 4 x 2 and the destination 20 x 10, so this copy stretches; the one to the target
  // below has equal sizes.
  EXPECT_TRUE(memory.BlitFrom(&source.dc, RECT{0, 0, 4, 2}, RECT{0, 0, 20, 10}));
  // This surface hides the fixture's command target of the same name.
  toolkittest::Surface target(20, 10);
  EXPECT_TRUE(memory.BlitTo(&target.dc, RECT{0, 0, 20, 10}, RECT{0, 0, 20, 10}));
  // The bottom right pixel is the last one reached, so its colour shows that both copies covered
  // the whole area.
  EXPECT_EQ(wgGetBitmapPixel(target.bitmap.GetSafeHandle(), 19, 9), RGB(255, 0, 0));

  zbsStatus failed = 3;
  zwdMemoryDC skipped(&failed, &screen.dc, 20, 10);
  // A status that is already set is left as it was, and the DC stays empty with a width of 0.
  EXPECT_EQ(failed, 3);
  EXPECT_EQ(skipped.GetWidth(), 0);
}

}  // namespace
