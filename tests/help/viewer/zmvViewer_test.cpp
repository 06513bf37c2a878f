// Topics on screen: the display of a title in its panes (places,
// magnification, scrolling, hotspots, selection and copy, highlights), the
// upper strip's colours, the viewer kit's panes and the viewer view of a
// title, with golden pictures of an IRS Publications topic.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "help/content/status.h"
#include "help/titles/status.h"
#include "help/titles/zhpTitleWriter.h"
#include "help/content/zmvDisplay.h"
#include "help/view/zmvDisplayPane.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/view/zmvDefaultViewerKit.h"
#include "help/view/zmvViewerView.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "tests/help/title_fixtures.h"
#include "tests/support/golden.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdShared.h"

namespace {

// The window a pane reports its hotspot actions to: it keeps what it is
// given when it takes it.
class Receiver : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  LRESULT OnHelpLink(WPARAM, LPARAM lParam) {
    ++calls;
    if (!take) return 0;
    taken.reset(reinterpret_cast<zmvHotspotAction*>(lParam));
    return 1;
  }
  std::unique_ptr<zmvHotspotAction> taken;
  bool take = true;
  int calls = 0;
};

AFX_BEGIN_MESSAGE_MAP(Receiver, afxWnd)
AFX_ON_MESSAGE(zmvPaneId::kMsgHelpLink, OnHelpLink)
AFX_END_MESSAGE_MAP()

class ViewerTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    ASSERT_TRUE(resources.Loaded());
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Viewer", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 640, 480},
                              nullptr, 0));
    zbsStatus st = 1;
    title = kit.CreateTitle(&st, VIEWER_TITLE);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    panes.clear();
    if (view && view->GetSafeHwnd()) view->DestroyWindow();
    host.DestroyWindow();
    title.reset();
    wgSetScreenColourDepth(32);
    wtWindowTest::TearDown();
  }
  // A pane of the kind in the host, showing the title.
  template <class Pane>
  Pane* Make(std::unique_ptr<Pane> pane, RECT rect, DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL) {
    Pane* raw = pane.get();
    EXPECT_EQ(raw->Create(&host, host.m_hWnd, title.get(), style, rect, 1003), 0);
    panes.push_back(std::move(pane));
    return raw;
  }
  zmvStyledPane* MainPane(RECT rect = RECT{0, 0, 400, 200}) {
    zbsStatus st = 1;
    return Make(kit.CreateMainPane(&st), rect);
  }
  // A place of the title, kept for the test.
  const zmvTopicLocator& Place(const char* context, std::int32_t region = 0) {
    places.push_back(std::make_unique<zmvTopicLocator>());
    EXPECT_EQ(title->FromContextString(places.back().get(), context), 0);
    places.back()->region = region;
    return *places.back();
  }
  // A query of the title, so that its hits are highlighted.
  void Search(const char* text) {
    zbsString message;
    EXPECT_EQ(title->BuildTopicList(&message, text, true, false, nullptr), 0);
  }
  // A hotspot's centre in the pane: the first link whose text names it.
  POINT LinkPoint(zmvDisplayPane* pane, const std::string& href) {
    zmvRtDisplay* rt = pane->GetDisplay()->GetRuntime();
    for (int y = 0; y < 200; y += 2)
      for (int x = 0; x < 400; x += 2) {
        zmvRtPointInfo info;
        zmvRtHotspot hotspot;
        if (rt->PointInfo(POINT{x, y}, &info, &hotspot) && info.hotspot && hotspot.text == href) return POINT{x, y};
      }
    ADD_FAILURE() << "no link " << href;
    return POINT{-1, -1};
  }
  static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

  afxWinApp app;
  helptest::Resources resources;
  zmvDefaultViewerKit kit;
  afxWnd host;
  std::unique_ptr<zmvTitle> title;
  std::vector<std::unique_ptr<zmvDisplayPane>> panes;
  std::vector<std::unique_ptr<zmvTopicLocator>> places;
  zmvViewerView* view = nullptr;
};

TEST_F(ViewerTest, AMagnificationFrom50To200IsTakenOnce) {
  zmvStyledPane* pane = MainPane();
  zmvDisplay* display = pane->GetDisplay();
  ASSERT_NE(display, nullptr);
  ASSERT_EQ(pane->SetAddress(Place("wages"), false), 0);
  struct Case {
    int percent;
    zbsStatus expected;
  } cases[] = {{49, 10250}, {50, 0}, {50, zmv::kNoChange}, {200, 0}, {201, 10250}, {100, 0}};
  for (const Case& c : cases) EXPECT_EQ(display->SetMagnifier(c.percent), c.expected) << c.percent;
  EXPECT_EQ(display->GetMagnifier(), 100);
  // The place survives a new magnification: the same first character.
  std::uint16_t err = 0;
  int delta = 0, top = 0, bottom = 0;
  ASSERT_GT(display->GetRuntime()->ScrollY(&delta, &top, &bottom, 3, 0, &err), 0);
  zmvTopicLocator before, after;
  ASSERT_EQ(display->GetCurrentLocator(&before), 0);
  ASSERT_EQ(pane->SetMagnifier(128, false), 0);
  ASSERT_EQ(pane->SetMagnifier(128, false), 0);  // no change is no error
  ASSERT_EQ(display->GetCurrentLocator(&after), 0);
  EXPECT_EQ(after.scroll, before.scroll);
  EXPECT_GT(before.scroll, 0);
}

TEST_F(ViewerTest, ThePlaceShownReadsBackAndTheSamePlaceChangesNothing) {
  zmvStyledPane* pane = MainPane();
  zmvDisplay* display = pane->GetDisplay();
  zmvTopicLocator none;
  EXPECT_EQ(display->GetCurrentLocator(&none), zmv::kNoShownPlace);
  zmvTopicLocator bad;
  EXPECT_EQ(pane->SetAddress(bad, false), 10250);
  bad.address = 12345;
  EXPECT_EQ(pane->SetAddress(bad, false), zmv::kNoShownPlace);

  Search("employer");
  const zmvTopicLocator& wages = Place("wages");
  ASSERT_EQ(pane->SetAddress(wages, false), 0);
  const std::int32_t hits = display->GetHighlightCount();
  EXPECT_GT(hits, 20);
  zmvTopicLocator shown;
  ASSERT_EQ(display->GetCurrentLocator(&shown), 0);
  EXPECT_EQ(shown.address, wages.address);
  EXPECT_EQ(shown.topicNumber, 2);
  EXPECT_STREQ(shown.name.GetText(), "Wages, salaries and tips");
  EXPECT_STREQ(shown.caption.GetText(), "");  // no "Aspect(" in the topic's data
  EXPECT_EQ(shown.region, 0);
  EXPECT_TRUE(shown.Equals(wages));
  // The same place again: 25078, and the highlights stay.
  EXPECT_EQ(display->SetAddress(wages, false), zmv::kNoChange);
  EXPECT_EQ(display->GetHighlightCount(), hits);
  EXPECT_EQ(pane->SetAddress(wages, false), zmv::kNoChange);
  // Neighbours: tips after wages, nothing before the first topic.
  zmvTopicLocator next;
  ASSERT_EQ(display->GetNeighbourLocator(&next, false), 0);
  EXPECT_EQ(next.address, Place("tips").address);
  ASSERT_EQ(pane->SetAddress(Place("home"), false), 0);
  EXPECT_FALSE(display->HasNeighbour(true));
  EXPECT_TRUE(display->HasNeighbour(false));
}

// A topic whose data names its caption in an "Aspect(" entry.
TEST_F(ViewerTest, TheCaptionComesFromTheTopicsAspectEntry) {
  testsupport::TempDir dir;
  zhpTitleWriter writer;
  ASSERT_EQ(writer.SetCaption("Aspects"), 0);
  zhpTopicSource topic = helptest::Topic("With", "with", "text");
  topic.data = "Aspect(0, 0, `Shown caption', 1)";
  ASSERT_EQ(writer.AddTopic(topic, nullptr), 0);
  ASSERT_EQ(writer.Write(dir / "aspect.m13"), 0);
  zbsStatus st = 1;
  title = kit.CreateTitle(&st, (dir / "aspect.m13").c_str());
  ASSERT_NE(title, nullptr);
  zmvStyledPane* pane = MainPane();
  ASSERT_EQ(pane->SetAddress(Place("with"), false), 0);
  zmvTopicLocator shown;
  ASSERT_EQ(pane->GetDisplay()->GetCurrentLocator(&shown), 0);
  EXPECT_STREQ(shown.caption.GetText(), "Shown caption");
}

TEST_F(ViewerTest, ScrollCodesMoveAndTheEndAnswers25079) {
  zmvStyledPane* pane = MainPane();
  zmvDisplay* display = pane->GetDisplay();
  ASSERT_EQ(pane->SetAddress(Place("wages"), false), 0);
  SIZE range;
  display->GetScrollSizes(&range);
  ASSERT_GT(range.cy, 400);
  int pos = 0, delta = 0, top = 0, bottom = 0;
  EXPECT_EQ(display->ScrollVertical(&pos, &delta, &top, &bottom, SB_LINEUP, 0), zmv::kScrollEnd);
  EXPECT_EQ(pos, 0);
  ASSERT_EQ(display->ScrollVertical(&pos, &delta, &top, &bottom, SB_LINEDOWN, 0), 0);
  const int line = pos;
  EXPECT_GT(line, 0);
  EXPECT_EQ(delta, -line);
  EXPECT_EQ(bottom, line);
  ASSERT_EQ(display->ScrollVertical(&pos, &delta, &top, &bottom, SB_PAGEDOWN, 0), 0);
  EXPECT_GT(pos, line + 100);
  ASSERT_EQ(display->ScrollVertical(&pos, &delta, &top, &bottom, SB_PAGEUP, 0), 0);
  EXPECT_EQ(pos, line);
  ASSERT_EQ(display->ScrollVertical(&pos, &delta, &top, &bottom, SB_THUMBPOSITION, 300), 0);
  EXPECT_EQ(pos, 300);
  ASSERT_EQ(display->ScrollVertical(&pos, &delta, &top, &bottom, SB_BOTTOM, 0), 0);
  EXPECT_EQ(pos, range.cy);
  EXPECT_EQ(display->ScrollVertical(&pos, &delta, &top, &bottom, SB_PAGEDOWN, 0), zmv::kScrollEnd);
  EXPECT_EQ(display->ScrollVertical(&pos, &delta, &top, &bottom, SB_LINEDOWN, 0), zmv::kScrollEnd);
  ASSERT_EQ(display->ScrollVertical(&pos, &delta, &top, &bottom, SB_TOP, 0), 0);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(display->ScrollHorizontal(&pos, &delta, SB_LINEDOWN, 0), zmv::kScrollEnd);  // nothing is wider
  // The pane's keys and scroll bar go the same way.
  EXPECT_TRUE(pane->HandleKey(VK_END));
  POINT p;
  display->GetScrollPos(&p);
  EXPECT_EQ(p.y, range.cy);
  EXPECT_EQ(::GetScrollPos(pane->m_hWnd, SB_VERT), range.cy);
  ::SendMessage(pane->m_hWnd, WM_VSCROLL, SB_TOP, 0);
  display->GetScrollPos(&p);
  EXPECT_EQ(p.y, 0);
  EXPECT_FALSE(pane->HandleKey('A'));
}

// A click on a link gives the notify window an action: a jump, a popup or
// a macro; a link of a kind the runtime does not know does nothing.
TEST_F(ViewerTest, AClickOnAHotspotHandsItsActionToTheNotifyWindow) {
  Receiver receiver;
  ASSERT_TRUE(receiver.CreateEx(0, nullptr, "", WS_CHILD, RECT{0, 0, 1, 1}, host.m_hWnd, 9));
  zbsStatus st = 1;
  std::unique_ptr<zmvStyledPane> owned = kit.CreateMainPane(&st);
  zmvStyledPane* pane = owned.get();
  ASSERT_EQ(pane->Create(&host, receiver.m_hWnd, title.get(), WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 200}, 1003), 0);
  panes.push_back(std::move(owned));
  ASSERT_EQ(pane->SetAddress(Place("wages"), false), 0);
  struct Case {
    const char* href;
    std::int32_t kind;
    const char* text;
  } cases[] = {{"#tips", zmvHotspotAction::kJump, ""},
               {"popup:tips", zmvHotspotAction::kPopup, ""},
               {"title:std@irspubs.mvb", zmvHotspotAction::kMacro, "title:std@irspubs.mvb"},
               {"clip:$intro", zmvHotspotAction::kMacro, "clip:$intro"}};
  for (const Case& c : cases) {
    POINT p = LinkPoint(pane, c.href);
    receiver.taken.reset();
    ::SendMessage(pane->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
    EXPECT_EQ(::GetCapture(), nullptr) << "a click on a hotspot starts no selection";
    ::SendMessage(pane->m_hWnd, WM_LBUTTONUP, 0, At(p));
    ASSERT_NE(receiver.taken, nullptr) << c.href;
    EXPECT_EQ(receiver.taken->kind, c.kind) << c.href;
    EXPECT_STREQ(receiver.taken->macro.GetText(), c.text);
    if (c.kind != zmvHotspotAction::kMacro) {
      ASSERT_NE(receiver.taken->target, nullptr);
      EXPECT_EQ(receiver.taken->target->address, Place("tips").address);
    }
  }
  // Refused by the receiver: the pane deletes it (the leak check sees it).
  receiver.take = false;
  POINT p = LinkPoint(pane, "#tips");
  ::SendMessage(pane->m_hWnd, WM_LBUTTONUP, 0, At(p));
  EXPECT_EQ(receiver.calls, 5);
  // Kinds the runtime does not give make nothing; a jump to a context the
  // title lacks, and an empty macro, fail.
  zmvHotspotAction other;
  zmvRtHotspot unknown;
  unknown.kind = 7;
  EXPECT_EQ(other.Fill(title->GetHandle(), pane->m_hWnd, unknown), 0);
  EXPECT_EQ(other.kind, zmvHotspotAction::kNothing);
  zmvRtHotspot lost;
  lost.kind = 1;
  lost.hash = 42;
  EXPECT_EQ(zmvHotspotAction().Fill(title->GetHandle(), pane->m_hWnd, lost), 10250);
  zmvRtHotspot empty;
  empty.kind = 0;
  EXPECT_EQ(zmvHotspotAction().Fill(title->GetHandle(), pane->m_hWnd, empty), 10250);
  receiver.DestroyWindow();
}

TEST_F(ViewerTest, TextIsSelectedByDragAndKeysAndCopied) {
  zmvStyledPane* pane = MainPane(RECT{0, 0, 400, 300});
  zmvDisplay* display = pane->GetDisplay();
  ASSERT_EQ(pane->SetAddress(Place("tips"), false), 0);
  EXPECT_FALSE(display->HasSelection());
  EXPECT_EQ(display->CopySelection(), 0);  // nothing selected: nothing to copy
  // A drag from the first line's start over its first word.
  zmvRtDisplay* rt = display->GetRuntime();
  POINT start{1, 6};
  ::SendMessage(pane->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(start));
  EXPECT_EQ(::GetCapture(), pane->m_hWnd);
  ::SendMessage(pane->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(POINT{30, 6}));
  ::SendMessage(pane->m_hWnd, WM_LBUTTONUP, 0, At(POINT{30, 6}));
  EXPECT_EQ(::GetCapture(), nullptr);
  ASSERT_TRUE(display->HasSelection());
  const std::string dragged = rt->SelectedText();
  EXPECT_EQ(dragged.substr(0, 3), "Tip");
  EXPECT_LT(dragged.size(), 8u);
  // Shift+End extends it to the end of the topic.
  EXPECT_EQ(display->SelectKey(VK_END, true), 1);
  EXPECT_EQ(display->SelectKey('Q', true), 0);
  EXPECT_EQ(rt->SelectedText(), "Tips of 20 dollars or more in a month are reported to the employer.");
  ASSERT_EQ(display->CopySelection(), 0);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  std::string copied;
  EXPECT_TRUE(wsGetClipboardText(&copied));
  ::CloseClipboard();
  EXPECT_EQ(copied, "Tips of 20 dollars or more in a month are reported to the employer.");
  // A double click selects a word; Left collapses the selection.
  display->SelectWord(POINT{3, 6});
  EXPECT_EQ(rt->SelectedText(), "Tips");
  EXPECT_EQ(display->SelectKey(VK_LEFT, false), 1);
  EXPECT_FALSE(display->HasSelection());
  // The upper strip's pane selects nothing.
  zbsStatus st = 1;
  zmvBufferedPane* upper = Make(kit.CreateUpperPane(&st), RECT{0, 300, 400, 360}, WS_CHILD | WS_VISIBLE);
  ASSERT_EQ(upper->SetAddress(Place("wages", 1), false), 0);
  ::SendMessage(upper->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{5, 5}));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_FALSE(upper->GetDisplay()->HasSelection());
}

TEST_F(ViewerTest, NextHighlightScrollsToAHitOrStopsAfterOneCycle) {
  Search("employer");
  // Every hit on one screen: one cycle, no move.
  zmvStyledPane* tall = MainPane(RECT{0, 0, 640, 480});
  ASSERT_EQ(tall->SetAddress(Place("tips"), false), 0);
  zmvDisplay* display = tall->GetDisplay();
  ASSERT_EQ(display->GetHighlightCount(), 1);
  EXPECT_TRUE(display->HasHighlights(false));
  EXPECT_FALSE(display->HasHighlights(true));
  ASSERT_EQ(tall->NextHighlight(false, false), 0);
  POINT p;
  display->GetScrollPos(&p);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(display->GetCurrentHighlight(), 0);
  // In a long topic the next hit below the screen scrolls into view, and
  // previous from the first wraps to the last.
  zmvStyledPane* pane = MainPane(RECT{0, 0, 400, 120});
  ASSERT_EQ(pane->SetAddress(Place("wages"), false), 0);
  display = pane->GetDisplay();
  const std::int32_t count = display->GetHighlightCount();
  ASSERT_GT(count, 20);
  ASSERT_EQ(pane->NextHighlight(false, false), 0);
  display->GetScrollPos(&p);
  EXPECT_GT(p.y, 0);
  std::vector<RECT> rects;
  display->GetHighlightRects(&rects);
  ASSERT_EQ(rects.size(), static_cast<std::size_t>(count));
  RECT current = rects[static_cast<std::size_t>(display->GetCurrentHighlight())];
  EXPECT_GE(current.top, 0);
  EXPECT_LE(current.bottom, 120);
  ASSERT_EQ(pane->SetAddress(Place("home"), false), 0);
  ASSERT_EQ(pane->SetAddress(Place("wages"), false), 0);
  ASSERT_EQ(pane->NextHighlight(true, false), 0);
  EXPECT_EQ(display->GetCurrentHighlight(), count - 1);
}

TEST_F(ViewerTest, TheUpperStripShowsTheNonScrollingRegionInItsColours) {
  struct Case {
    int depth;
    COLORREF background;
    COLORREF text;
  } cases[] = {{32, PALETTERGB(121, 97, 69), PALETTERGB(0, 0, 0)},
               {8, PALETTERGB(121, 97, 69), PALETTERGB(0, 0, 0)},
               {4, RGB(0, 0, 128), RGB(0, 0, 0)}};
  // The colour level is read at start-up and when the settings change.
  zwdSharedResources shared;
  for (const Case& c : cases) {
    wgSetScreenColourDepth(c.depth);
    InitSystemMetrics();
    zbsStatus st = 1;
    std::unique_ptr<zmvBufferedPane> pane = kit.CreateUpperPane(&st);
    EXPECT_EQ(pane->GetBackground(), c.background) << c.depth;
    EXPECT_EQ(pane->GetTextColour(), c.text) << c.depth;
  }
  wgSetScreenColourDepth(32);
  InitSystemMetrics();
  zbsStatus st = 1;
  zmvBufferedPane* upper = Make(kit.CreateUpperPane(&st), RECT{0, 0, 400, 60}, WS_CHILD | WS_VISIBLE);
  ASSERT_EQ(upper->SetAddress(Place("wages", 1), false), 0);
  EXPECT_TRUE(upper->GetDisplay()->HasNonScrollingRegion());
  ::UpdateWindow(host.m_hWnd);
  ::RedrawWindow(upper->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_NE(upper->GetOffscreen(), nullptr);
  HBITMAP picture = wxCaptureWindow(upper->m_hWnd);
  // Every mark of the topic takes the text colour: no pixel of the strip
  // has a third colour (no smoothing, no colour of the topic's own).
  int background = 0, ink = 0, other = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 400; ++x) {
      COLORREF px = wgGetBitmapPixel(picture, x, y);
      background += px == RGB(121, 97, 69);
      ink += px == RGB(0, 0, 0);
      other += px != RGB(121, 97, 69) && px != RGB(0, 0, 0);
    }
  ::DeleteObject(picture);
  EXPECT_GT(background, 400 * 60 / 2);
  EXPECT_GT(ink, 20);
  EXPECT_EQ(other, 0);
  // A topic without a non-scrolling region; no embedded windows.
  ASSERT_EQ(upper->SetAddress(Place("tips", 1), false), 0);
  EXPECT_FALSE(upper->GetDisplay()->HasNonScrollingRegion());
  RECT embedded{1, 1, 2, 2};
  upper->GetEmbeddedRect(&embedded);
  EXPECT_TRUE(::IsRectEmpty(&embedded));
}

TEST_F(ViewerTest, TheStyledPaneColoursMediaStylesAndKeepsItsBackdropAsStateOnly) {
  zmvStyledPane* pane = MainPane(RECT{0, 0, 400, 200});
  ASSERT_EQ(pane->SetAddress(Place("wages"), false), 0);
  auto redPixels = [&] {
    ::RedrawWindow(pane->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HBITMAP picture = wxCaptureWindow(pane->m_hWnd);
    int red = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 380; ++x) red += wgGetBitmapPixel(picture, x, y) == RGB(255, 0, 0);
    ::DeleteObject(picture);
    return red;
  };
  const int styled = redPixels();
  EXPECT_GT(styled, 20) << "MediaStyle8 in red";
  // The backdrop flag changes no pixel.
  EXPECT_TRUE(pane->GetBackdrop());
  pane->SetBackdrop(false, true);
  EXPECT_FALSE(pane->GetBackdrop());
  EXPECT_EQ(redPixels(), styled);
  // A right click without a context menu tracks none (the responder would
  // see its loop).
  ::SendMessage(pane->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, At(POINT{10, 10}));
}

// A printed topic keeps its words as text on the page.
TEST_F(ViewerTest, APrintedTopicKeepsItsWords) {
  testsupport::TempDir dir;
  wsSetPrintDirectory(dir.path());
  zmvStyledPane* pane = MainPane();
  ASSERT_EQ(pane->SetAddress(Place("tips"), false), 0);
  DEVMODE dm;
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 300;
  HDC dc = ::CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", &dm);
  ASSERT_NE(dc, nullptr);
  DOCINFO info;
  ASSERT_GT(::StartDoc(dc, &info), 0);
  ASSERT_EQ(::StartPage(dc), 1);
  EXPECT_EQ(pane->GetDisplay()->Print(dc, RECT{300, 300, 2200, 3000}, 0), 0);
  ASSERT_EQ(::EndPage(dc), 1);
  wsPageRecord page;
  ASSERT_TRUE(wsGetPageRecord(dc, 0, &page));
  std::u32string words;
  for (const wsPageOp& op : page.ops)
    if (op.step.kind == wgDrawStep::Kind::Text) words += op.step.text;
  EXPECT_NE(words.find(U"Tips of 20 dollars"), std::u32string::npos);
  // A topic longer than a page goes on in pages that each start at a whole
  // line: every paragraph's start is on one page only, in order.
  ASSERT_EQ(pane->SetAddress(Place("wages"), false), 0);
  const std::vector<int> starts = pane->GetDisplay()->GetPrintPageStarts(dc, 1900, 500, 900);
  ASSERT_GE(starts.size(), 3u);
  EXPECT_EQ(starts[0], 0);
  EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
  std::u32string printed;
  for (std::size_t p = 0; p < starts.size(); ++p) {
    ASSERT_EQ(::StartPage(dc), 1);
    const int height = p == 0 ? 500 : 900;
    int drawn = 0;
    EXPECT_EQ(pane->GetDisplay()->Print(dc, RECT{300, 300, 2200, 300 + height}, 0, &drawn, starts[p]), 0);
    EXPECT_LE(drawn, height) << p;
    if (p + 1 < starts.size()) {
      EXPECT_EQ(drawn, starts[p + 1] - starts[p]) << p;
    }
    ASSERT_EQ(::EndPage(dc), 1);
    ASSERT_TRUE(wsGetPageRecord(dc, static_cast<int>(p + 1), &page));
    for (const wsPageOp& op : page.ops)
      if (op.step.kind == wgDrawStep::Kind::Text) printed += op.step.text;
  }
  std::size_t at = 0;
  for (int n = 1; n <= 30; ++n) {
    const std::string mark = "Paragraph " + std::to_string(n) + ":";
    const std::u32string wanted(mark.begin(), mark.end());
    const std::size_t found = printed.find(wanted, at);
    ASSERT_NE(found, std::u32string::npos) << mark;
    EXPECT_EQ(printed.find(wanted, found + 1), std::u32string::npos) << mark << " printed twice";
    at = found;
  }
  EXPECT_NE(printed.find(U"The last line of the topic."), std::u32string::npos);
  EXPECT_EQ(::EndDoc(dc), 1);
  ::DeleteDC(dc);
  wsResetServices();
}

// A view of a title from its layout: the upper and main panes, Home, and
// the magnification commands.
TEST_F(ViewerTest, TheViewerViewBuildsItsPanesAndGoesHome) {
  zbsStatus st = 1;
  zmvViewerTitleRef ref(&st, &kit, VIEWER_TITLE, 25750);
  ASSERT_EQ(st, 0);
  zmvViewerView* slot = nullptr;
  view = kit.CreateView(&st, &slot, nullptr, &ref, 25800);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(slot, view);
  EXPECT_EQ(ref.GetView(), view);
  ASSERT_TRUE(view->Create(host.m_hWnd, RECT{0, 0, 600, 420}, 1));
  ASSERT_NE(view->GetMainPane(), nullptr);
  ASSERT_NE(view->GetUpperPane(), nullptr);
  EXPECT_EQ(view->GetPane(zmvViewId::kPlainPane), nullptr);
  ASSERT_EQ(view->GoHome(false), 0);
  zmvTopicLocator shown, strip;
  ASSERT_EQ(view->GetMainPane()->GetDisplay()->GetCurrentLocator(&shown), 0);
  EXPECT_STREQ(shown.name.GetText(), "Viewer Contents");
  ASSERT_EQ(view->GetUpperPane()->GetDisplay()->GetCurrentLocator(&strip), 0);
  EXPECT_EQ(strip.region, 1);
  // 128 percent twice: the second time nothing changes, and no error.
  for (int i = 0; i < 2; ++i) {
    ::SendMessage(view->m_hWnd, WM_COMMAND, zmvViewId::kZoom128, 0);
    EXPECT_EQ(view->GetMainPane()->GetDisplay()->GetMagnifier(), 128);
    EXPECT_EQ(view->GetUpperPane()->GetDisplay()->GetMagnifier(), 128);
  }
  EXPECT_EQ(view->SetPanesMagnifier(128), 0);
  view->DestroyWindow();
  view = nullptr;
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(ref.GetView(), nullptr);
}

// A layout record of a pane id the view does not know fails the view.
class StrayPaneView : public zmvViewerView {
 public:
  using zmvViewerView::zmvViewerView;
  bool OnLayoutLoaded() override {
    zwdLayoutRecord stray;
    stray.className = "MVWND";
    stray.id = 1004;
    stray.cx = stray.cy = 10;
    stray.style = WS_CHILD | WS_VISIBLE;
    EXPECT_FALSE(OnLayoutRecord(stray));
    return zmvViewerView::OnLayoutLoaded();
  }
};

TEST_F(ViewerTest, AnUnknownPaneIdFailsTheView) {
  zbsStatus st = 1;
  zmvViewerTitleRef ref(&st, &kit, VIEWER_TITLE, 25750);
  ASSERT_EQ(st, 0);
  auto* stray = new StrayPaneView(nullptr, nullptr, &ref, &kit, 25800);
  EXPECT_FALSE(stray->Create(host.m_hWnd, RECT{0, 0, 600, 420}, 1));
  EXPECT_EQ(ref.GetView(), nullptr) << "the failed view is gone";
}

// The golden pictures: an IRS Publications topic in a viewer view at 100 %,
// and one at 128 % with the hits of "wages" (in red on white boxes).
TEST_F(ViewerTest, AnIrsPublicationsTopicInAViewerView) {
  struct Case {
    int percent;
    const char* context;
    const char* search;
    const char* golden;
  } cases[] = {{100, "pub_wages", nullptr, "title_topic.pgm"},
               {128, "pub_payments", "wages", "title_topic_hits.pgm"}};
  for (const Case& c : cases) {
    zbsStatus st = 1;
    zmvViewerTitleRef ref(&st, &kit, IRSPUBS_TITLE, 25750);
    ASSERT_EQ(st, 0);
    if (c.search) {
      zbsString message;
      ASSERT_EQ(ref.BuildTopicList(&message, c.search, true, false, nullptr), 0);
    }
    view = kit.CreateView(&st, nullptr, nullptr, &ref, 25800);
    ASSERT_TRUE(view->Create(host.m_hWnd, RECT{0, 0, 600, 420}, 1));
    zmvTopicLocator topic;
    ASSERT_EQ(ref.FromContextString(&topic, c.context), 0);
    ASSERT_EQ(view->SetPanesMagnifier(c.percent), 0);
    ASSERT_EQ(view->GoTo(topic, true, true), 0);
    if (c.search) {
      EXPECT_GT(view->GetMainPane()->GetDisplay()->GetHighlightCount(), 0);
    }
    Pump();
    HBITMAP picture = wxCaptureWindow(view->m_hWnd);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/" + c.golden);
    if (std::getenv("CALVARIN_SAVE_PICTURES"))
      wgSaveBitmapPng(picture, (std::string(std::getenv("CALVARIN_SAVE_PICTURES")) + "/" + c.golden + ".png").c_str());
    ::DeleteObject(picture);
    view->DestroyWindow();
    view = nullptr;
  }
}

}  // namespace
