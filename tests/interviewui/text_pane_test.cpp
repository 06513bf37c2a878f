// The interview's text panes over the fixed-metrics font (a 16-pixel base
// font lays lines 16 pixels apart, characters 6 wide): the style set's
// fonts and run styles, the plain context's link colours, fitting a pane to
// its text, the scrolling pane's range, paging and hover.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "interviewui/resources/ztrPaneText.h"
#include "interviewui/view/ztrTextPane.h"
#include "interviewui_fixture.h"
#include "platform/wingdi/wgfont.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfTextLinkItem.h"
#include "toolkit/zwdShared.h"

namespace {

// Returns a bare pointer that the caller must hand to a list, which then owns it. Failures are
// reported with EXPECT because ASSERT cannot be used in a function that returns a value.
ztfObjectItem* Text(const char* text, bool lineBreak = false, bool bold = false, bool italic = false) {
  auto* item = new ztfTextItem;
  zbsStatus st = 0;
  EXPECT_EQ(item->SetText(zbsString(&st, text)), 0);
  item->SetLineBreak(lineBreak);
  item->SetStyle1(bold);
  item->SetStyle2(italic);
  return item;
}

// The topic is kept apart from the visible text, so only the text counts towards widths and
// positions in the tests.
ztfObjectItem* Link(const char* text, const char* topic) {
  auto* item = new ztfTextLinkItem;
  zbsStatus st = 0;
  EXPECT_EQ(item->SetText(zbsString(&st, text)), 0);
  EXPECT_EQ(item->SetLinkText(zbsString(&st, topic)), 0);
  return item;
}

// Takes ownership of the items. They arrive as bare pointers because the elements of an
// initializer list are const, so a unique_ptr could not be moved out of it.
std::unique_ptr<ztfObjectList> List(std::initializer_list<ztfObjectItem*> items) {
  auto list = std::make_unique<ztfObjectList>();
  zbsStatus st = 0;
  for (ztfObjectItem* item : items) list->Add(&st, std::unique_ptr<ztfObjectItem>(item));
  // All the calls to Add share one status, which is checked once at the end.
  EXPECT_EQ(st, 0);
  return list;
}

// n lines of text, each ended by a hard break.
std::unique_ptr<ztfObjectList> Lines(int n) {
  auto list = std::make_unique<ztfObjectList>();
  zbsStatus st = 0;
  for (int i = 0; i < n; ++i) list->Add(&st, std::unique_ptr<ztfObjectItem>(Text("line", true)));
  return list;
}

// The height of 16 is what the tests' line arithmetic rests on: three lines are 48 pixels, twenty
// are 320.
LOGFONT BaseFont() {
  zwdLogFont font;
  font.Set("Arial", 16, false);
  return font;
}

class TextPaneTest : public interviewtest::InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    m_fonts = wgGetFontBackend();
    // Fixed metrics make widths and line breaks the same on every machine. The backend is
    // process-wide, so the earlier one is kept and put back after the base fixture's TearDown.
    wgSetFontBackend(wgFixedFontBackend());
    ASSERT_TRUE(parent.CreateEx(0, afxRegisterWndClass(0), "Screen", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 400},
                                nullptr, 0));
    ::SetActiveWindow(parent.m_hWnd);
  }
  void TearDown() override {
    // The panes are locals of the test bodies, so they are already gone when their parent window
    // is destroyed.
    parent.DestroyWindow();
    InterviewTest::TearDown();
    wgSetFontBackend(m_fonts);
  }
  template <class Pane>
  std::unique_ptr<Pane> Make(const RECT& rect, DWORD style = 0) {
    // The pane gets the address of the fixture's colours, which outlive it because the caller's
    // pointer ends with the test body. The style argument adds to the child style, such as
    // WS_VSCROLL for panes that scroll.
    auto pane = std::make_unique<Pane>(&parent, &colours, BaseFont(), 0);
    EXPECT_TRUE(pane->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | style, rect, parent.m_hWnd, 9));
    return pane;
  }
  // The distance the pane can scroll; 0 means there is nothing to scroll.
  static int Range(HWND hwnd) {
    int low = 0, high = 0;
    ::GetScrollRange(hwnd, SB_VERT, &low, &high);
    return high - low;
  }
  ztrScreenColors colours;
  afxWnd parent;

 private:
  std::shared_ptr<wgFontBackend> m_fonts;
};

// Checks the five fonts first, then which style a run gets. The height goes from 16 to 32 when the
// styles are enabled, while the choice of style depends on the run alone.
TEST_F(TextPaneTest, StylesDeriveFiveFontsAndPickARunsStyle) {
  ztrPaneTextStyles styles(&colours, BaseFont(), 0);
  EXPECT_EQ(styles.GetLogFont(ztrPaneTextStyles::kPlain).lfWeight, BaseFont().lfWeight);
  EXPECT_EQ(styles.GetLogFont(ztrPaneTextStyles::kBoldItalic).lfWeight, FW_BOLD);
  EXPECT_TRUE(styles.GetLogFont(ztrPaneTextStyles::kBoldItalic).lfItalic);
  EXPECT_EQ(styles.GetLogFont(ztrPaneTextStyles::kBold).lfWeight, FW_BOLD);
  EXPECT_FALSE(styles.GetLogFont(ztrPaneTextStyles::kBold).lfItalic);
  EXPECT_TRUE(styles.GetLogFont(ztrPaneTextStyles::kLink).lfUnderline);
  EXPECT_TRUE(styles.GetLogFont(ztrPaneTextStyles::kItalic).lfItalic);
  EXPECT_EQ(styles.GetFontHeight(), 16);
  styles.SetEnabled(true);  // double size
  EXPECT_EQ(styles.GetFontHeight(), 32);

  zbsStatus st = 0;
  zbsString text(&st, "x");
  ztfTextLink link(nullptr, 0, 0);
  struct Case {
    std::uint8_t flags;
    bool link;
    int style;
  };
  // The flags come before the link: flags 3 give style 1 with or without a link, and flags 1 and 2
  // give 2 and 4 even on a link. A link gets its own style 3 just when no flag is set.
  const Case cases[] = {{3, true, 1}, {3, false, 1}, {1, true, 2}, {2, true, 4}, {0, true, 3}, {0, false, 0}};
  for (const Case& c : cases) {
    ztfTextRun run(&text, c.link ? &link : nullptr, 0, 1, c.flags);
    EXPECT_EQ(ztrPaneTextStyles::GetStyleIndex(run), c.style) << int(c.flags) << c.link;
  }
}

TEST_F(TextPaneTest, AtDoubleSizeMeasuresComeBackAtSingleSize) {
  ztrPaneTextStyles styles(&colours, BaseFont(), 0);
  zwdTextStyle plain("abc", zwdLogFont{});
  zwdLogFont font;
  font.Set("Arial", 16, false);
  plain.SetFont(font);
  SIZE single{}, doubled{};
  ASSERT_TRUE(styles.Measure(plain, &single));
  // Three characters of 6 pixels each.
  EXPECT_EQ(single.cx, 18);
  // Built before the styles are enabled, so the scale of 2 found below must have been set by
  // Measure itself.
  zwdTextStyle twice("abc", font);
  styles.SetEnabled(true);
  ASSERT_TRUE(styles.Measure(twice, &doubled));
  EXPECT_EQ(twice.GetScale(), 2);
  // One pixel of tolerance covers the rounding when the doubled width is halved.
  EXPECT_NEAR(doubled.cx, single.cx, 1) << "measured at double size, answered at single size";
}

TEST_F(TextPaneTest, ThePlainContextDrawsEveryRunPlainAndColoursOnlyTheMarkedLinkBlue) {
  ztrPaneTextStyles styles(&colours, BaseFont(), 0);
  zbsStatus status = 0;
  // Constructing a context binds it to the styles, which the check of GetContext confirms; no
  // separate call is needed.
  ztrPlainPaneTextContext plain(&status, &styles);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(styles.GetContext(), &plain);
  LOGFONT normal{}, bold{};
  GetObject(plain.GetFont(zwdTextContext::kNormal), sizeof normal, &normal);
  GetObject(plain.GetFont(zwdTextContext::kBold), sizeof bold, &bold);
  // The plain context answers a request for bold with the normal weight, which is how its runs all
  // look alike.
  EXPECT_EQ(bold.lfWeight, normal.lfWeight);
  zbsString text(&status, "x");
  ztfTextLink a(nullptr, 0, 0), b(nullptr, 1, 0);
  plain.SetMarkedLink(&a);
  // Colours are laid out as 0x02bbggrr, the top byte being the palette-relative mark of
  // PALETTERGB. The marked link has blue 0xFF and nothing else; the unmarked one has red 0x39,
  // green 0x55 and blue 0x7B; text without a link is black.
  EXPECT_EQ(plain.GetRunColor(ztfTextRun(&text, &a, 0, 1)), 0x02FF0000u);
  EXPECT_EQ(plain.GetRunColor(ztfTextRun(&text, &b, 0, 1)), 0x027B5539u);
  EXPECT_EQ(plain.GetRunColor(ztfTextRun(&text, nullptr, 0, 1)), 0u);
  // The ordinary context keeps bold bold; a context that goes unbinds.
  {
    // This takes the styles over from the plain context, which is still alive.
    ztrPaneTextContext rich(&status, &styles);
    GetObject(rich.GetFont(zwdTextContext::kBold), sizeof bold, &bold);
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
  }
  // Going out of scope leaves the styles without a context; the plain one bound earlier does not
  // come back.
  EXPECT_EQ(styles.GetContext(), nullptr);
}

// The FAQ area's base font is underlined: its prose stays plain and only
// its links are underlined, whatever the base font.
TEST_F(TextPaneTest, ThePlainContextUnderlinesOnlyLinks) {
  for (const bool underlinedBase : {true, false}) {
    LOGFONT base = BaseFont();
    // Both bases must give the same result, so an underline in the base has to be removed for the
    // prose and one has to be added for links over a plain base.
    base.lfUnderline = underlinedBase ? 1 : 0;
    ztrPaneTextStyles styles(&colours, base, 0);
    zbsStatus status = 0;
    ztrPlainPaneTextContext plain(&status, &styles);
    ASSERT_EQ(status, 0);
    for (const auto kind : {zwdTextContext::kNormal, zwdTextContext::kBold, zwdTextContext::kItalic,
                            zwdTextContext::kBoldItalic, zwdTextContext::kUnderlined}) {
      LOGFONT made{};
      GetObject(plain.GetFont(kind), sizeof made, &made);
      EXPECT_EQ(made.lfUnderline != 0, kind == zwdTextContext::kUnderlined)
          << "font kind " << kind << (underlinedBase ? " over an underlined base" : " over a plain base");
    }
  }
}

// MoveAndFit sizes the pane to its text inside the given rectangle, then moves the rectangle's top
// below it for whatever comes next. It returns false when the text is taller than the space.
TEST_F(TextPaneTest, APaneFitsItsTextAndMovesTheRectangleBelowIt) {
  auto pane = Make<ztrTextPane>(RECT{0, 0, 200, 10});
  // A null list is accepted and is not an error.
  EXPECT_EQ(pane->ShowTextList(nullptr), 0);
  auto three = Lines(3);
  ASSERT_EQ(pane->ShowTextList(three.get()), 0);
  EXPECT_EQ(three->GetCount(), 3) << "the pane shows a copy";
  EXPECT_EQ(pane->GetLineHeight(), 16);
  EXPECT_EQ(pane->GetLineCount(), 3);
  RECT place{10, 20, 210, 300};
  EXPECT_TRUE(pane->MoveAndFit(&place, true));
  RECT window;
  ::GetWindowRect(pane->m_hWnd, &window);
  EXPECT_EQ(window.bottom - window.top, pane->GetTextHeight());
  // The top moves by the text height plus the gap, so a second pane can be placed in what is left
  // of the rectangle.
  EXPECT_EQ(place.top, 20 + pane->GetTextHeight() + ztrTextPane::kSpaceBelow);
  RECT tight{10, 0, 210, 20};
  // Three lines of 16 need at least 48 pixels and only 20 are there, so the window is cut to those
  // 20.
  EXPECT_FALSE(pane->MoveAndFit(&tight, true));
  ::GetWindowRect(pane->m_hWnd, &window);
  EXPECT_EQ(window.bottom - window.top, 20);
  // The value is DLGC_STATIC: the pane tells a dialog to treat it as static text.
  EXPECT_EQ(SendMessage(pane->m_hWnd, WM_GETDLGCODE, 0, 0), 0x100);
}

TEST_F(TextPaneTest, AShortTextHasNoRangeAndPagingMovesByTheClientLessOneLine) {
  // The pane starts 100 high and is then moved to 101 and back. Each move changes the size,
  // because a window moved to the size it already has gets no WM_SIZE.
  auto pane = Make<ztrScrollingTextPane>(RECT{0, 0, 200, 100}, WS_VSCROLL);
  auto two = Lines(2);
  ASSERT_EQ(pane->ShowTextList(two.get()), 0);
  ::MoveWindow(pane->m_hWnd, 0, 0, 200, 101, TRUE);
  EXPECT_EQ(Range(pane->m_hWnd), 0);
  EXPECT_EQ(pane->GetScrollY(), 0);

  auto twenty = Lines(20);
  ASSERT_EQ(pane->ShowTextList(twenty.get()), 0);
  ::MoveWindow(pane->m_hWnd, 0, 0, 200, 100, TRUE);
  RECT client;
  ::GetClientRect(pane->m_hWnd, &client);
  int h = client.bottom, line = pane->GetLineHeight(), text = pane->GetTextHeight();
  ASSERT_EQ(line, 16);
  // Text and client are both rounded down to whole lines. With a text of 320 and a client of 100
  // that is 16 * (20 - 6) = 224, not 220.
  EXPECT_EQ(Range(pane->m_hWnd), line * (text / line - h / line));
  SendMessage(pane->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  // The last line of the old page stays in view as the first of the new one: 100 - 16 = 84.
  EXPECT_EQ(pane->GetScrollY(), h - line);
  EXPECT_EQ(GetScrollPos(pane->m_hWnd, SB_VERT), h - line);
  SendMessage(pane->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  // A line step is one pixel short of a line, so 84 becomes 99.
  EXPECT_EQ(pane->GetScrollY(), h - line + line - 1);
  SendMessage(pane->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(pane->GetScrollY(), Range(pane->m_hWnd));
  SendMessage(pane->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(pane->GetScrollY(), Range(pane->m_hWnd)) << "kept within the range";
  SendMessage(pane->m_hWnd, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(pane->GetScrollY(), 0);
  // Scrolls away from the top first, so that the reset has a position to clear.
  SendMessage(pane->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  pane->ClearText();
  pane->ResetScroll();
  EXPECT_EQ(Range(pane->m_hWnd), 0);
  EXPECT_EQ(pane->GetScrollY(), 0);
}

// A change of width lays the text out again at the same relative place;
// a text scrolled to its end that becomes shorter than that place shows
// its end, not a place near its top.
TEST_F(TextPaneTest, AWidthChangeKeepsTheRelativePlaceAndAPlacePastTheEndShowsTheEnd) {
  // Sixty words of five characters make 1800 pixels without a hard break, so the number of lines
  // depends on the pane's width alone.
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word ";
  auto pane = Make<ztrScrollingTextPane>(RECT{0, 0, 120, 48}, WS_VSCROLL);
  auto text = List({Text(words.c_str())});
  ASSERT_EQ(pane->ShowTextList(text.get()), 0);
  const int line = pane->GetLineHeight();
  ASSERT_EQ(line, 16);
  struct Case {
    int scroll;  // SB_THUMBPOSITION's position, or -1 for SB_BOTTOM
    int wider;
  };
  for (const Case c : {Case{64, 180}, Case{-1, 400}}) {
    ::MoveWindow(pane->m_hWnd, 0, 0, 120, 48, TRUE);
    if (c.scroll < 0) SendMessage(pane->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    else SendMessage(pane->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c.scroll), 0);
    // Both are read before the pane is widened, since the new layout changes them.
    const int before = pane->GetTextHeight(), offset = pane->GetScrollY();
    // An offset of 0 would stay 0 at any width and prove nothing.
    ASSERT_GT(offset, 0);
    ::MoveWindow(pane->m_hWnd, 0, 0, c.wider, 48, TRUE);
    const int after = pane->GetTextHeight();
    // The text must still be taller than the pane, or no range would be left to keep a place in.
    // At 400 pixels, 1800 pixels of words still take at least five lines, 80 pixels.
    ASSERT_GT(after, 48) << c.wider;
    // The offset is multiplied before the division so that integer arithmetic keeps the
    // proportion. For example, 64 of 240 becomes 42 of 160. At the end, 192 of 240 lies past a new
    // height of 80, so the range, 16 * (5 - 3) = 32, applies instead.
    const int kept = offset >= after ? Range(pane->m_hWnd) : std::min(Range(pane->m_hWnd), offset * after / before);
    EXPECT_EQ(pane->GetScrollY(), kept) << c.scroll << " of " << before << " at " << c.wider << " of " << after;
  }
}

// A pane whose font has no height to count lines by.
class FlatPane : public ztrScrollingTextPane {
 public:
  using ztrScrollingTextPane::ztrScrollingTextPane;
  // The range is counted in whole lines by dividing by this height, so 0 needs a way round the
  // division.
  int GetLineHeight() const override { return 0; }
};

TEST_F(TextPaneTest, NoLineHeightGivesNoScrollRange) {
  auto pane = Make<FlatPane>(RECT{0, 0, 200, 40}, WS_VSCROLL);
  auto twenty = Lines(20);
  ASSERT_EQ(pane->ShowTextList(twenty.get()), 0);
  ::MoveWindow(pane->m_hWnd, 0, 0, 200, 41, TRUE);
  // The text is taller than the pane, so the empty range comes from the missing line height and
  // not from a short text.
  EXPECT_GT(pane->GetTextHeight(), 41);
  EXPECT_EQ(Range(pane->m_hWnd), 0);
  EXPECT_EQ(pane->GetScrollY(), 0);
}

// GetHover is -1 before the pointer has moved, 0 over plain text and 1 over the link. Entering the
// link also captures the mouse and marks the link in the plain context, so hover, capture and
// colour change together.
TEST_F(TextPaneTest, APointerOverALinkCapturesTheMouseUntilAKeyIsPressed) {
  auto pane = Make<ztrScrollingTextPane>(RECT{0, 0, 300, 100}, WS_VSCROLL);
  auto list = List({Text("See "), Link("the topic", "Scr8607"), Text(" here.")});
  ASSERT_EQ(pane->ShowTextList(list.get()), 0);
  EXPECT_EQ(pane->GetHover(), -1);
  SendMessage(pane->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(2, 4));  // over "See"
  EXPECT_EQ(pane->GetHover(), 0);
  EXPECT_NE(::GetCapture(), pane->m_hWnd);
  // "See " takes four characters of 6 pixels, so x = 27 lies 3 pixels inside the link.
  SendMessage(pane->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(6 * 4 + 3, 4));  // over "the topic"
  EXPECT_EQ(pane->GetHover(), 1);
  EXPECT_EQ(::GetCapture(), pane->m_hWnd);
  ASSERT_NE(pane->GetHotLink(), nullptr);
  auto* plain = dynamic_cast<ztrPlainPaneTextContext*>(pane->GetLayout());
  ASSERT_NE(plain, nullptr);
  // Both must be the same object, since the context colours the link it was given as marked.
  EXPECT_EQ(plain->GetMarkedLink(), pane->GetHotLink());
  SendMessage(pane->m_hWnd, WM_COMMAND, ztrScrollingTextPane::kCmdCancelHover, 0);
  // Cancelling gives 0, as over plain text, not the -1 of a pane that has seen no pointer.
  EXPECT_EQ(pane->GetHover(), 0);
  EXPECT_NE(::GetCapture(), pane->m_hWnd);
  EXPECT_EQ(pane->GetHotLink(), nullptr);
}

TEST_F(TextPaneTest, AtDoubleSizeThePaneSeesHalfTheLayoutAndDoublesItsPoints) {
  auto pane = Make<ztrScrollingTextPane>(RECT{0, 0, 300, 100}, WS_VSCROLL);
  // Enabled before the text is shown, so the first layout is already made at double size.
  pane->GetStyles().SetEnabled(true);  // laid out twice as large
  auto list = List({Text("See "), Link("the topic", "Scr8607"), Text(" here.")});
  ASSERT_EQ(pane->ShowTextList(list.get()), 0);
  zwdTextContext* layout = pane->GetLayout();
  ASSERT_NE(layout, nullptr);
  const ztfTextRun* link = nullptr;
  for (int i = 0; i < layout->GetRunCount() && !link; ++i)
    if (layout->GetRun(i)->GetLink()) link = layout->GetRun(i);
  ASSERT_NE(link, nullptr);
  // A point at half the link's place finds the link; searched unscaled it
  // lies on the plain text before it.
  const int x = (link->GetX() + 2) / 2, y = (link->GetY() + 2) / 2;
  // Halving rounds up, so an odd layout height loses no pixel row: 33 would give 17.
  EXPECT_EQ(pane->GetTextHeight(), (layout->GetHeight() + 1) / 2);
  RECT client{};
  ::GetClientRect(pane->m_hWnd, &client);
  EXPECT_EQ(pane->GetLayoutWidth(), client.right);
  // The layout wraps at twice the client width, so at double size the lines have the same room for
  // their text as at single size.
  EXPECT_EQ(layout->GetWidth(), 2 * client.right);
  EXPECT_EQ(pane->HitTestLink(POINT{x, y}), link->GetLink());
  EXPECT_EQ(layout->HitTest(x, y), nullptr);
  SendMessage(pane->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  // Mouse messages carry window points, so the pane must double them as HitTestLink does.
  EXPECT_EQ(pane->GetHover(), 1);
  // Releases the mouse capture before the pane is destroyed at the end of the test.
  SendMessage(pane->m_hWnd, WM_COMMAND, ztrScrollingTextPane::kCmdCancelHover, 0);
}

TEST_F(TextPaneTest, ThePaneDrawsTheDialogsWayAndTakesTheStylesValue) {
  auto pane = Make<ztrTextPane>(RECT{0, 0, 300, 100});
  // The list dies at the end of this statement, which is fine because the pane keeps its own copy.
  ASSERT_EQ(pane->ShowTextList(List({Text("Some words")}).get()), 0);
  const int single = pane->GetTextHeight();
  zwdDraw dialog;
  dialog.SetOffscreenMode(1);
  zwdDrawOptions& options = zwdGetDrawOptions();
  // The drawing options are shared by the whole process, so the old setting is kept and restored
  // on the last line. The checks in between are EXPECTs, which do not return early and skip that.
  const bool was = options.IsEnabled();
  options.Enable(true);
  pane->SetDrawResourcesAndStyle(dialog, 1);
  EXPECT_EQ(pane->GetRootItem().GetOffscreenMode(), 1);
  // Whether drawing goes through an offscreen bitmap is up to the options, so the test follows
  // their answer and checks the doubled layout just when it applies.
  EXPECT_EQ(pane->GetStyles().IsEnabled(), options.IsOffscreenDIB());
  if (pane->GetStyles().IsEnabled()) {
    // Laid out again twice as large; the pane still sees single sizes.
    EXPECT_GT(pane->GetLayout()->GetHeight(), single);
    EXPECT_NEAR(pane->GetTextHeight(), single, 1);
    EXPECT_EQ(pane->GetLayoutWidth(), 300);
  }
  // A dialog drawn straight to the screen: single size again.
  zwdDraw direct;
  pane->SetDrawResources(direct);
  EXPECT_FALSE(pane->GetStyles().IsEnabled());
  // Back at single size nothing is halved, so the height must match exactly, without the tolerance
  // used above.
  EXPECT_EQ(pane->GetTextHeight(), single);
  options.Enable(was);
}

}  // namespace
