// Text styles, the base control and the text control.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/wingdi/wgfont.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/zwdControl.h"
#include "toolkit/zwdRect.h"
#include "toolkit/zwdTextStyle.h"

namespace {

constexpr COLORREF kRed = 0x020000FF;

// A change counts as text only when nothing but the text has changed since ClearChanged. Colours
// set before or after the text both end that state. Setting the colours a style already has raises
// no flag, so that row also pins black on white as the starting colours.
TEST(TextStyleTest, ChangeFlagsTellAPureTextChange) {
  struct Case {
    const char* what;
    std::function<void(zwdTextStyle&)> change;
    bool changed, textOnly;
  };
  const Case cases[] = {
      {"text", [](zwdTextStyle& s) { s.SetText("b"); }, true, true},
      {"text twice", [](zwdTextStyle& s) { s.SetText("b"), s.SetText("c"); }, true, true},
      {"text then colours", [](zwdTextStyle& s) { s.SetText("b"), s.SetColors(kRed, 0x02FFFFFF); }, true, false},
      {"colours then text", [](zwdTextStyle& s) { s.SetColors(kRed, 0x02FFFFFF), s.SetText("b"); }, true, false},
      {"same colours", [](zwdTextStyle& s) { s.SetColors(0x02000000, 0x02FFFFFF); }, false, false},
      {"font", [](zwdTextStyle& s) { s.SetFont(zwdLogFont()); }, true, false},
      {"shadow", [](zwdTextStyle& s) { s.SetShadow(0x02000000, 2); }, true, false},
      {"shadow shades none", [](zwdTextStyle& s) { s.SetShadowShades(nullptr, 2); }, false, false},
  };
  for (const Case& c : cases) {
    zwdTextStyle style("a", zwdLogFont());
    EXPECT_TRUE(style.IsChanged());
    EXPECT_FALSE(style.IsTextOnly());
    // A new style starts out changed, so without this the two rows that expect no change would
    // fail.
    style.ClearChanged();
    c.change(style);
    EXPECT_EQ(style.IsChanged(), c.changed) << c.what;
    EXPECT_EQ(style.IsTextOnly(), c.textOnly) << c.what;
  }
  zwdTextStyle copy;
  zwdTextStyle source("copied", zwdLogFont());
  source.SetText("copied again");
  // Cleared first so that the flag checked below can only come from CopyFrom. Font and colours may
  // come along with the text, so a copy counts as more than a text change.
  copy.ClearChanged();
  copy.CopyFrom(source);
  EXPECT_EQ(copy.GetText(), "copied again");
  EXPECT_TRUE(copy.IsChanged());
  EXPECT_FALSE(copy.IsTextOnly());
}

TEST(TextStyleTest, DisablingShowsGreyAndEnablingBringsTheTextColourBack) {
  zwdTextStyle style;
  style.SetColors(kRed, 0x02FFFFFF);
  style.Enable(false);
  EXPECT_EQ(style.GetTextColor(), 0x02C0C0C0u);
  // A second disable must not store the grey as the colour to bring back, or Enable(true) would
  // leave the text grey.
  style.Enable(false);
  EXPECT_EQ(style.GetTextColor(), 0x02C0C0C0u);
  style.Enable(true);
  EXPECT_EQ(style.GetTextColor(), kRed);

  // A text colour set while disabled is dropped: enabling brings back the red stored when the
  // style was disabled. The back colour takes no part in this, so the new black stays.
  style.Enable(false);
  style.SetColors(0x0200FF00, 0x02000000);
  style.Enable(true);
  EXPECT_EQ(style.GetTextColor(), kRed);
  EXPECT_EQ(style.GetBackColor(), 0x02000000u);
}

class FixedFontTest : public toolkittest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // The current backend is kept before the swap and put back in TearDown, or later tests in the
    // same run would measure with the fixed cells.
    m_fonts = wgGetFontBackend();
    wgSetFontBackend(wgFixedFontBackend());
  }
  void TearDown() override {
    wgSetFontBackend(m_fonts);
    ToolkitTest::TearDown();
  }

 private:
  std::shared_ptr<wgFontBackend> m_fonts;
};

// Height 10 is an em of 8 on the fixed-metrics font: cells 10 high, 4 wide.
TEST_F(FixedFontTest, StylesMeasureAtTheirScaleAndDoubleOnce) {
  // Without mnemonics the ampersand is a character of its own: 6 cells of 4 make 24. With them it
  // only marks the T, which leaves 5 cells and 20.
  zwdTextStyle style("&Total", zwdLogFont());
  SIZE size{};
  ASSERT_TRUE(style.Measure(&size));
  EXPECT_EQ(size.cx, 24);
  style.SetMnemonics(true);
  ASSERT_TRUE(style.Measure(&size));
  EXPECT_EQ(size.cx, 20);
  EXPECT_EQ(size.cy, 10);
  EXPECT_EQ(style.GetDisplayText(), "Total");

  style.SetAntiAlias(0x02FFFFFF, 1);
  // The first call turns height 10 into 2 x 10 + 1 = 21, the 1 being the extra given to
  // SetAntiAlias. The second finds the style already doubled and leaves the height at 21 and the
  // scale at 2.
  EXPECT_EQ(style.DoubleForAntiAlias(), 21);
  EXPECT_EQ(style.DoubleForAntiAlias(), 1);
  EXPECT_EQ(style.GetFont().lfHeight, 21);
  EXPECT_EQ(style.GetScale(), 2);
  ASSERT_TRUE(style.Measure(&size));
  EXPECT_EQ(size.cx, 20);  // 5 cells of 8 (em 16), halved
  EXPECT_EQ(size.cy, 10);
  // The width goes in as the room for wrapping and comes back as the width used: 1000 in, 20 out.
  // The return value is the height of the one line.
  int width = 1000;
  EXPECT_EQ(style.MeasureWrapped(&width), 10);
  EXPECT_EQ(width, 20);
  // A new font ends the doubling.
  style.SetFont(zwdLogFont());
  EXPECT_EQ(style.GetScale(), 1);
  EXPECT_EQ(style.GetAntiAliasExtra(), 0);
}

// ---- Controls ---------------------------------------------------------------------------------------

class ProbeControl : public zwdControl {
 public:
  // The answer is what CreateDrawItems returns. With 0 it first builds a fill over the root's
  // whole rectangle; with another value it builds nothing and the creation is meant to fail.
  explicit ProbeControl(int answer) : m_answer(answer) {}
  int CreateDrawItems() override {
    ++built;
    if (m_answer == 0) {
      auto* fill = new zwdDraw;
      fill->SetRect(GetRootItem().GetRect());
      (void)GetRootItem().AddChild(fill, true);
    }
    return m_answer;
  }
  int built = 0;

 private:
  int m_answer;
};

// A parent window that answers WM_GETFONT with its font.
class FontHost : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()
 public:
  HFONT font = nullptr;
  LRESULT OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(font); }
};
AFX_BEGIN_MESSAGE_MAP(FontHost, afxWnd)
AFX_ON_MESSAGE(WM_GETFONT, OnGetFont)
AFX_END_MESSAGE_MAP()

class ControlTest : public FixedFontTest {
 protected:
  void SetUp() override {
    FixedFontTest::SetUp();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
  }
  void TearDown() override {
    host.DestroyWindow();
    if (font) DeleteObject(font);
    FixedFontTest::TearDown();
  }
  // The handle is kept for TearDown to delete, which leaves room for one font per test; a further
  // one needs its own CreateFont and DeleteObject.
  HFONT MakeFont(int height) {
    font = CreateFont(height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    return font;
  }
  FontHost host;
  HFONT font = nullptr;
};

TEST_F(ControlTest, CreationFailsWhenTheItemsCannotBeBuilt) {
  ProbeControl failing(-1);
  EXPECT_FALSE(failing.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, host, 1));
  EXPECT_EQ(failing.built, 1);
  EXPECT_EQ(failing.GetSafeHwnd(), nullptr);

  ProbeControl control(0);
  ASSERT_TRUE(control.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 5, 60, 25}, host, 2));
  EXPECT_EQ(control.GetRootItem().GetChildCount(), 1u);
  EXPECT_TRUE(zwdRect::Same(control.GetRootItem().GetRect(), RECT{0, 0, 50, 20}));
  // The root follows the control's size and not its position: 90 - 10 by 45 - 5 gives 80 x 40 at
  // the origin.
  control.MoveWindow(RECT{10, 5, 90, 45});
  EXPECT_TRUE(zwdRect::Same(control.GetRootItem().GetRect(), RECT{0, 0, 80, 40}));
  // The tree paints the whole client area: nothing is erased.
  EXPECT_EQ(control.SendMessage(WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(ControlTest, ADestroyedControlLeavesNoChildInItsBufferedParent) {
  // Outlives both controls below, so its child count shows whether they took themselves out. It
  // also keeps the offscreen mode set in the first block, which ForwardToDraw needs in the second.
  zwdDraw parent;
  parent.SetRect(RECT{0, 0, 200, 100});
  {
    ProbeControl plain(0);
    ASSERT_TRUE(plain.Create(nullptr, "", WS_CHILD, RECT{0, 0, 20, 20}, host, 1));
    EXPECT_FALSE(plain.ForwardToDraw(&parent));  // not buffered
    parent.SetOffscreenMode(1);
    ASSERT_TRUE(plain.ForwardToDraw(&parent));
    EXPECT_FALSE(plain.ForwardToDraw(&parent));  // already attached
    EXPECT_EQ(parent.GetChildCount(), 1u);
    plain.DestroyWindow();
    EXPECT_EQ(parent.GetChildCount(), 0u);
  }
  {
    // Gone without its window ever being destroyed by itself.
    auto control = std::make_unique<ProbeControl>(0);
    ASSERT_TRUE(control->Create(nullptr, "", WS_CHILD, RECT{0, 0, 20, 20}, host, 2));
    ASSERT_TRUE(control->ForwardToDraw(&parent));
    // Deleting the control has to detach its items as well, or the parent would keep a pointer to
    // something that no longer exists.
    control.reset();
    EXPECT_EQ(parent.GetChildCount(), 0u);
  }
}

TEST_F(ControlTest, HidingHidesTheItemsAndShowingDrawsThemInFull) {
  ProbeControl control(0);
  ASSERT_TRUE(control.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 20}, host, 1));
  zwdDraw& root = control.GetRootItem();
  control.ShowWindow(SW_HIDE);
  EXPECT_FALSE(root.IsVisible());
  root.MarkDirty(false);
  control.ShowWindow(SW_SHOW);
  EXPECT_TRUE(root.IsVisible());
  EXPECT_TRUE(root.IsDirty());
  EXPECT_TRUE(root.GetChild(0)->IsDirty());
}

TEST_F(ControlTest, TextControlTakesItsParentsFontAndFailsWithoutOne) {
  zwdTextControl orphan;
  EXPECT_FALSE(orphan.Create(nullptr, "Refund", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, host, 1));

  // Set before Create, because the label takes the font while it is being created; the orphan
  // above failed while the host still answered 0.
  host.font = MakeFont(-20);
  zwdTextControl label;
  ASSERT_TRUE(label.Create(nullptr, "Refund", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, host, 2));
  EXPECT_EQ(label.GetStyle().GetFont().lfHeight, -20);
  EXPECT_STREQ(label.GetStyle().GetFont().lfFaceName, "Arial");
  EXPECT_EQ(label.GetStyle().GetText(), "Refund");
  zwdText* item = label.GetTextItem();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(zwdRect::Same(item->GetRect(), RECT{0, 0, 80, 20}));
  // The item stretches with the control.
  label.MoveWindow(RECT{0, 0, 120, 30});
  EXPECT_TRUE(zwdRect::Same(item->GetRect(), RECT{0, 0, 120, 30}));

  // Painted: glyph boxes in the text colour (black) on the back colour.
  label.UpdateWindow();
  HBITMAP surface = wgGetWindowSurface(label);
  ASSERT_NE(surface, nullptr);
  // At em 20 the fixed cells are 10 wide, so "Refund" covers x from 0 to 60: 2 lies in the first
  // glyph box and 110 beyond the last.
  EXPECT_EQ(wgGetBitmapPixel(surface, 2, 10), 0x000000u);
  EXPECT_EQ(wgGetBitmapPixel(surface, 110, 10), 0xFFFFFFu);

  // A new window text redraws through the same item.
  label.GetStyle().ClearChanged();
  label.SetWindowText("Owed");
  EXPECT_EQ(label.GetTextItem(), item);
  EXPECT_EQ(label.GetStyle().GetText(), "Owed");
  EXPECT_TRUE(label.GetStyle().IsTextOnly());
  // UpdateWindow above left nothing to paint, so an update area found here comes from the text
  // change.
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(label, &update, FALSE));
  // A new font likewise.
  HFONT bigger = CreateFont(-30, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(bigger), 0);
  EXPECT_EQ(label.GetStyle().GetFont().lfHeight, -30);
  EXPECT_EQ(label.GetStyle().GetFont().lfWeight, 700);
  EXPECT_EQ(label.GetTextItem(), item);
  // WM_SETFONT hands over no ownership, so the test deletes the font itself, once the label is
  // gone.
  label.DestroyWindow();
  DeleteObject(bigger);
}

}  // namespace
