// Form windows showing Form 1040 of the default library: the zoom rule,
// the page measures and scroll bars, keyboard scrolling, what a
// recalculation notice repaints, the limit of form frames, windows letting
// go of a removed form and pictures of the page at two zooms.
#include "formviews/zwePageView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "formviews/zafFormPane.h"
#include "formviews/zweDLTHandler.h"
#include "formviews/zweFormEditor.h"
#include "platform/wincore/wcwheel.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/picture_compare.h"

namespace formviewtest {
namespace {

// A form window that counts its draws by kind.
class CountingView : public zweFormView {
 public:
  using zweFormView::zweFormView;
  zbsStatus Draw(const RECT& rect, HDC dc, bool valuesOnly) override {
    ++(valuesOnly ? values : regions);
    return zweFormView::Draw(rect, dc, valuesOnly);
  }
  int values = 0;
  int regions = 0;
};

class PageViewTest : public FormWindowTest {
 protected:
  // The page at magnification 100 without margins.
  SIZE PageAt100() {
    zbsStatus status = 0;
    zweFormRenderer renderer(&status, form);
    EXPECT_EQ(status, 0);
    HDC dc = ::GetDC(mdi->m_hWnd);
    std::int32_t w = 0, h = 0;
    EXPECT_EQ(renderer.MeasureAtZoom(100, dc, &w, &h), 0);
    ::ReleaseDC(mdi->m_hWnd, dc);
    return SIZE{w, h};
  }
};

TEST_F(PageViewTest, TheZoomRuleSetsTheMagnificationFromTheAreaAndThePage) {
  const SIZE page = PageAt100();
  ASSERT_GT(page.cx, 0);
  ASSERT_GT(page.cy, page.cx) << "a portrait page";
  struct Case {
    int clientWidth, clientHeight;
    bool margins;
    std::uint16_t zoom;
    bool fit;
  } cases[] = {
      {400, 300, false, 100, false}, {400, 300, true, 100, false}, {400, 300, false, 60, false},
      {400, 300, false, 200, false}, {400, 300, false, 100, true}, {700, 560, false, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.clientWidth) + "x" + std::to_string(c.clientHeight) + " zoom " +
                 std::to_string(c.zoom) + (c.fit ? " fit" : ""));
    zwePageViewSettings settings;
    settings.marginsOn = c.margins;
    settings.horizontalScroll = settings.verticalScroll = false;
    zweFormView* view = Open(form, RECT{0, 0, 100, 100}, settings);
    ASSERT_NE(view->GetRenderer(), nullptr);
    // The frame is made as large as the client asked for.
    RECT frame, client;
    ::GetWindowRect(::GetParent(view->m_hWnd), &frame);
    ::GetClientRect(view->m_hWnd, &client);
    ::SetWindowPos(::GetParent(view->m_hWnd), nullptr, 0, 0, frame.right - frame.left + c.clientWidth - client.right,
                   frame.bottom - frame.top + c.clientHeight - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
    if (c.fit) {
      view->SetFitZoom(false);
    } else {
      view->SetZoom(c.zoom, false);
    }
    // The frame may not grow beyond what the main window allows.
    ::GetClientRect(view->m_hWnd, &client);
    const int areaW = client.right - (c.margins ? 10 : 0), areaH = client.bottom - (c.margins ? 10 : 0);
    const int pageW = page.cx + (c.margins ? 10 : 0), pageH = page.cy + (c.margins ? 10 : 0);
    int expected = c.zoom * areaW / pageW;
    if (c.fit) expected = std::min(expected, areaH * 100 / pageH);
    EXPECT_EQ(view->GetMagnification(), expected);
    ::DestroyWindow(::GetParent(view->m_hWnd));
  }
}

TEST_F(PageViewTest, ScrollBarsFollowThePageAndKeepTheirProportionalPlace) {
  zweFormView* view = Open(form, RECT{0, 0, 500, 400});
  const RECT client = Client(view);
  const SIZE page = view->GetPageSize();
  const SIZE line = view->GetLineStep();
  const SIZE step = view->GetPageStep();
  EXPECT_GT(line.cy, 0);
  EXPECT_EQ(step.cy, line.cy * std::max<long>(1, client.bottom / line.cy - 1));
  int minimum = 0, maximum = 0;
  ::GetScrollRange(view->m_hWnd, SB_VERT, &minimum, &maximum);
  EXPECT_EQ(maximum, page.cy - step.cy);
  EXPECT_FALSE(::GetWindowLongPtr(view->m_hWnd, GWL_STYLE) & WS_HSCROLL) << "the page is as wide as the window";
  EXPECT_LE(page.cx, client.right + 1);

  // The middle stays the middle when the magnification changes.
  ASSERT_EQ(view->ScrollTo(0, maximum / 2, 1), 0);
  view->zwePageView::SetZoom(200, true);
  int max2 = 0;
  ::GetScrollRange(view->m_hWnd, SB_VERT, &minimum, &max2);
  EXPECT_GT(max2, maximum);
  const int at = ::GetScrollPos(view->m_hWnd, SB_VERT);
  EXPECT_EQ(at, static_cast<int>(std::trunc(static_cast<double>(maximum / 2) / maximum * max2)));
  EXPECT_TRUE(::GetWindowLongPtr(view->m_hWnd, GWL_STYLE) & WS_HSCROLL) << "twice as wide: a horizontal bar";
  std::int32_t ox = 0, oy = 0;
  view->GetRenderer()->GetOrigin(nullptr, &ox, &oy);
  EXPECT_EQ(oy, at - 5) << "the origin follows the bar, less the top margin";
}

// A form window magnified past its width shows its horizontal scroll bar at
// once: the window's picture is taken again where the bar now lies (the
// zoom turns drawing off while it lays the page out, so the bar's strip
// still showed the page at its old size).
TEST_F(PageViewTest, AMagnificationThatBringsAScrollBarRedrawsItsStrip) {
  zweFormView* view = Open(form, RECT{0, 0, 500, 400});
  const HWND window = view->m_hWnd;
  ASSERT_FALSE(::GetWindowLongPtr(window, GWL_STYLE) & WS_HSCROLL);
  const HWND top = ::GetAncestor(window, GA_ROOT);
  for (const std::uint16_t zoom : {140, 100}) {
    RECT before{};
    ::GetClientRect(window, &before);
    wcClearPictureChange(top);
    view->SetZoom(zoom, true);
    Pump();
    EXPECT_EQ((::GetWindowLongPtr(window, GWL_STYLE) & WS_HSCROLL) != 0, zoom == 140) << zoom;
    // The strip below the client area of the two sizes, in the top-level
    // window's coordinates.
    RECT frame{}, topRect{};
    ::GetWindowRect(window, &frame);
    ::GetWindowRect(top, &topRect);
    POINT corner{0, 0};
    ::ClientToScreen(window, &corner);
    RECT after{};
    ::GetClientRect(window, &after);
    const LONG stripTop = corner.y + std::min(before.bottom, after.bottom);
    const RECT strip{frame.left - topRect.left, stripTop - topRect.top, frame.right - topRect.left,
                     frame.bottom - topRect.top};
    RECT changed{};
    ASSERT_TRUE(wcGetPictureChange(top, &changed)) << zoom;
    EXPECT_TRUE(changed.left <= strip.left && changed.top <= strip.top && changed.right >= strip.right &&
                changed.bottom >= strip.bottom)
        << "at " << zoom << "% the picture was taken again over " << changed.left << "," << changed.top << "-"
        << changed.right << "," << changed.bottom << ", not the bar's strip " << strip.left << "," << strip.top
        << "-" << strip.right << "," << strip.bottom;
  }
}

// The dependents' table of Form 1040 has more rows than it shows: the scroll
// bar beside it lies on blank page, not over a column of the table.
TEST_F(PageViewTest, TheDependentsScrollBarCoversNothingOfThePage) {
  zweFormView* view = Open(form);
  const HWND window = view->m_hWnd;
  HBITMAP page = wxCaptureWindow(window);
  ASSERT_NE(page, nullptr);
  zbsStatus status = 0;
  const std::uint16_t name = form->FindFieldNumber(zbsId8("DEPNAME"), &status);
  ASSERT_EQ(status, 0);
  zweFormEditor* editor = view->GetFormEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->ActivateField(&status, name, 1, false, true), 1) << status;
  Pump();
  auto* handler = dynamic_cast<zweFormDLTHandler*>(editor->GetTableHandler());
  ASSERT_NE(handler, nullptr);
  const HWND host = handler->GetScrollHost();
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(::IsWindowVisible(host));
  RECT bar{}, frame{};
  ::GetWindowRect(host, &bar);
  ::GetWindowRect(window, &frame);
  int width = 0, height = 0;
  const std::uint32_t* pixels = wgBitmapPixels(page, &width, &height, nullptr);
  ASSERT_NE(pixels, nullptr);
  // Inside the bar's own 2-pixel frame, which continues the table's.
  int ink = 0;
  for (LONG y = bar.top + 2; y < bar.bottom - 2; ++y) {
    for (LONG x = bar.left + 2; x < bar.right - 2; ++x) {
      const LONG px = x - frame.left, py = y - frame.top;
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      if ((pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] &
           0xFFFFFF) != 0xFFFFFF)
        ++ink;
    }
  }
  EXPECT_EQ(ink, 0) << "the scroll bar hides drawn pixels of the page";
  DeleteObject(page);
}

TEST_F(PageViewTest, KeysScrollByLinesPagesAndToTheEnds) {
  zweFormView* view = Open(form, RECT{0, 0, 500, 400});
  view->SetZoom(200, false);
  int hmax = 0, vmax = 0, minimum = 0;
  ::GetScrollRange(view->m_hWnd, SB_HORZ, &minimum, &hmax);
  ::GetScrollRange(view->m_hWnd, SB_VERT, &minimum, &vmax);
  const SIZE line = view->GetLineStep(), step = view->GetPageStep();
  struct Case {
    UINT key;
    bool ctrl;
    POINT from, to;
  } cases[] = {
      {VK_DOWN, false, {0, 0}, {0, line.cy}},
      {VK_NEXT, false, {0, 0}, {0, step.cy}},
      {VK_UP, false, {0, 0}, {0, 0}},
      {VK_RIGHT, false, {0, 0}, {line.cx, 0}},
      {VK_END, false, {0, 0}, {hmax, 0}},
      {VK_END, true, {0, 0}, {hmax, vmax}},
      {VK_HOME, false, {hmax, vmax}, {0, vmax}},
      {VK_HOME, true, {hmax, vmax}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.ctrl ? " ctrl" : ""));
    ASSERT_EQ(view->ScrollTo(c.from.x, c.from.y, 3), 0);
    if (c.ctrl) wcInjectKey(VK_CONTROL, true);
    Pump();
    EXPECT_EQ(view->zwePageView::OnKey(c.key), 1);
    if (c.ctrl) wcInjectKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(view->GetScrollOffset().x, c.to.x);
    EXPECT_EQ(view->GetScrollOffset().y, c.to.y);
  }
  EXPECT_EQ(view->zwePageView::OnKey('A'), 0);
}

// The wheel scrolls the page from a window inside it too (a field editor
// has the focus): a notch toward the user three lines down; two half notches
// away, three lines up.
TEST_F(PageViewTest, TheWheelScrollsThePageFromAWindowInsideIt) {
  zweFormView* view = Open(form, RECT{0, 0, 500, 400});
  view->SetZoom(200, false);
  const SIZE line = view->GetLineStep();
  ASSERT_EQ(view->ScrollTo(0, 0, 3), 0);
  HWND inside = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, view->m_hWnd, nullptr, nullptr);
  ASSERT_NE(inside, nullptr);
  SetFocus(inside);
  POINT at{20, 20};
  ClientToScreen(view->m_hWnd, &at);
  struct Step {
    int delta;
    int lines;
  } steps[] = {{-WHEEL_DELTA, 3}, {WHEEL_DELTA / 2, 3}, {WHEEL_DELTA / 2, 0}};
  for (const Step& step : steps) {
    wcInjectWheel(step.delta, at);
    Pump();
    EXPECT_EQ(view->GetScrollOffset().y, step.lines * line.cy) << step.delta;
  }
  DestroyWindow(inside);
}

TEST_F(PageViewTest, ARecalculationNoticeRepaintsTheValuesOfItsOwnFormOnly) {
  auto* view = new CountingView(document, form, zwePageViewSettings());
  auto* frame = new zweFormChildFrame(view);
  ASSERT_TRUE(frame->CreateFrameWindow(mdi, "form", WS_CHILD | WS_OVERLAPPEDWINDOW, RECT{0, 0, 500, 400}, nullptr));
  frame->ShowWindow(SW_SHOW);
  Pump();
  zbsStatus status = 0;
  auto* set = dynamic_cast<ztfFormSet*>(document->GetFormSet());
  ASSERT_NE(set, nullptr);
  ztfForm* other = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("W2"), 1, 0));
  ASSERT_NE(other, nullptr);
  struct Case {
    LPARAM form;
    LRESULT answer;
    int values;
  } cases[] = {{0, 0, 0}, {reinterpret_cast<LPARAM>(other), 0, 0}, {reinterpret_cast<LPARAM>(form), 1, 1}};
  for (const Case& c : cases) {
    view->values = view->regions = 0;
    EXPECT_EQ(::SendMessage(view->m_hWnd, kZweMsgFormCalculated, 0, c.form), c.answer);
    EXPECT_EQ(view->values, c.values);
    EXPECT_EQ(view->regions, 0) << "a notice never draws the whole page";
  }
  // A notice posted for a form that was deleted meanwhile is compared by
  // address and never followed.
  view->values = 0;
  EXPECT_EQ(::SendMessage(view->m_hWnd, kZweMsgFormCalculated, 0, 0x1234), 0);
  EXPECT_EQ(view->values, 0);
}

TEST_F(PageViewTest, TheTwentySixthFormFrameClosesTheFrameOfTheFirstListedFormWindowButNoDialog) {
  // A form pane in a dialog, listed first: it is left alone.
  auto* dialog = new afxWnd;
  ASSERT_TRUE(dialog->CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
  auto* pane = new zweFormView(document, form, zwePageViewSettings());
  ASSERT_TRUE(pane->CreateAsChild(dialog, nullptr, 0, RECT{0, 0, 200, 200}, 1, nullptr));
  std::vector<HWND> frames;
  for (int i = 0; i < kZweMaxFormFrames; ++i) {
    zweFormView* view = Open(form, RECT{0, 0, 300, 200});
    frames.push_back(::GetParent(view->m_hWnd));
  }
  EXPECT_EQ(zweFormChildFrame::GetCount(), kZweMaxFormFrames);
  EXPECT_EQ(document->GetFormWindows().front(), pane);
  Open(form, RECT{0, 0, 300, 200});
  EXPECT_TRUE(::IsWindow(dialog->m_hWnd)) << "a dialog or host is never closed";
  EXPECT_TRUE(::IsWindow(pane->m_hWnd));
  EXPECT_FALSE(::IsWindow(frames[0])) << "the first listed form window's frame went";
  EXPECT_TRUE(::IsWindow(frames[1]));
  EXPECT_EQ(zweFormChildFrame::GetCount(), kZweMaxFormFrames);
  dialog->DestroyWindow();
  delete dialog;
}

TEST_F(PageViewTest, CascadedFramesStepByCaptionAndFrame) {
  const int frame = ::GetSystemMetrics(SM_CYFRAME), step = ::GetSystemMetrics(SM_CYCAPTION) + frame;
  const RECT client{0, 0, 800, step * 8};
  struct Case {
    int frames, top;
  } cases[] = {{1, frame}, {2, frame + step}, {4, frame + 3 * step}, {5, frame}};
  for (const Case& c : cases) {
    const RECT r = zweFormChildFrame::CascadeRect(client, c.frames);
    EXPECT_EQ(r.top, c.top) << c.frames;
    EXPECT_EQ(r.right, 640);
  }
  EXPECT_EQ(zweFormChildFrame::CascadeRect(RECT{0, 0, 800, step}, 3).top, frame) << "no room to step";
}

// Pictures of Form 1040's first page in a form window at 100 and 200 per
// cent. The pictures drawn are written to the build tree
// ("formviews_*.png"); after an intended change of the look, copy them over
// the references in tests/fixtures/formviews/.
// Removing a form of the return closes the form windows showing it and
// empties a form pane showing it; windows of other forms stay.
TEST_F(PageViewTest, WindowsShowingARemovedFormLetGoOfIt) {
  zbsStatus status = 0;
  ztfForm* w2 = ztfForm::AsForm(
      static_cast<ztfFormSet*>(document->GetFormSet())->CreateFormCopy(&status, zbsId8("W2"), 0, 0));
  ASSERT_EQ(status, 0);
  ASSERT_NE(w2, nullptr);
  const HWND shown = Open(w2)->m_hWnd;
  const HWND other = Open(form)->m_hWnd;
  struct Pane : zafFormPane {
    zafDocument* GetPaneDocument() override { return document; }
    zafDocument* document = nullptr;
  } pane;
  pane.document = document;
  ASSERT_EQ(pane.Create(mdi->m_hWnd, RECT{0, 0, 300, 200}, 1), 0);
  ASSERT_EQ(pane.ShowFormField(w2, 0, 0), 0);
  ASSERT_NE(pane.GetView(), nullptr);
  w2->Delete(&status);
  EXPECT_EQ(status, 0);
  Pump();
  EXPECT_FALSE(::IsWindow(shown));
  EXPECT_TRUE(::IsWindow(other));
  EXPECT_EQ(pane.GetView(), nullptr);
  EXPECT_EQ(pane.GetRecord().form, nullptr);
  pane.DestroyWindow();
}

TEST_F(PageViewTest, Form1040PageOneAtTwoZooms) {
  for (std::uint16_t zoom : {100, 200}) {
    zweFormView* view = Open(form, RECT{0, 0, 640, 480});
    view->SetZoom(zoom, true);
    Pump();
    HWND frame = ::GetParent(view->m_hWnd);
    HBITMAP got = wxCaptureWindow(frame);
    ASSERT_NE(got, nullptr);
    const std::string name = "form1040_" + std::to_string(zoom);
    ExpectLikeReference(got, CALVARIN_BUILD_DIR "/formviews_" + name + ".png",
                        CALVARIN_TEST_DATA "/formviews/" + name + ".png");
    DeleteObject(got);
    ::DestroyWindow(frame);
  }
}

}  // namespace
}  // namespace formviewtest
