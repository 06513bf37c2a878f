// The text page view over the PDF printer: pages in the printer's font and
// resolution, the refused "system" face, the zoom's scroll bars, the page
// drawn at the window's width, and scrolling that moves the shown page and
// paints only the strip that comes into view (with a reference picture).
#include "toolkit/zwdTextPageView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/wingdi/wgfont.h"
#include "platform/winsvc/winsvc.h"
#include "tests/support/picture_compare.h"
#include "tests/support/tempdir.h"
#include "tests/toolkit/windows_fixture.h"
#include "toolkit/status.h"

namespace {

using toolkittest::WindowsTest;

class TextPageViewTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    wsSetPrintDirectory(dir.path());
    DEVMODE dm;
    dm.dmFields = DM_PRINTQUALITY;
    dm.dmPrintQuality = 300;
    printer = CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", &dm);
    ASSERT_NE(printer, nullptr);
    LOGFONT lf{};
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "Courier New");
    font = CreateFontIndirect(&lf);
    parent = MakeMain()->GetSafeHwnd();
  }
  void TearDown() override {
    DeleteObject(font);
    DeleteDC(printer);
    WindowsTest::TearDown();
  }
  testsupport::TempDir dir;
  HDC printer = nullptr;
  HFONT font = nullptr;
  HWND parent = nullptr;
};

TEST_F(TextPageViewTest, PagesHoldTheLinesThatFitThePrintAreaInsideTheMargins) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Line " + std::to_string(i) + "\r\n";
  text += "\fLast page";
  zwdTextPageView view(100, 100, 100, 100);
  ASSERT_EQ(view.Create(text, font, printer, parent, WS_CHILD, RECT{0, 0, 400, 300}, 5), 0);
  RECT area{};
  view.GetPrintRect(printer, &area);
  const int dpi = GetDeviceCaps(printer, LOGPIXELSX);
  EXPECT_EQ(area.left, dpi);
  EXPECT_EQ(area.right, GetDeviceCaps(printer, HORZRES) - dpi);
  ASSERT_GT(view.GetLineHeight(), 0);
  const int perPage = view.GetLinesPerPage();
  EXPECT_EQ(perPage, (area.bottom - area.top) / view.GetLineHeight());
  ASSERT_GT(perPage, 10);
  // 200 lines on full pages, then the form feed's own page.
  const int pages = (200 + perPage - 1) / perPage + 1;
  ASSERT_EQ(view.GetPageCount(), pages);
  EXPECT_EQ(view.GetPages()[0].size(), static_cast<std::size_t>(perPage));
  EXPECT_EQ(view.GetPages()[0][0], "Line 0");
  EXPECT_EQ(view.GetPages().back(), (zwdTextPage{"Last page"}));
  // A long line breaks at a blank within the columns of the page.
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word ";
  ASSERT_EQ(view.Paginate(words), 0);
  ASSERT_EQ(view.GetPageCount(), 1);
  ASSERT_GT(view.GetPages()[0].size(), 1u);
  EXPECT_EQ(view.GetPages()[0][0].back(), 'd');
  // Drawing past the last page draws nothing and is no failure.
  EXPECT_EQ(view.DrawPage(printer, area, 5), 0);
}

TEST_F(TextPageViewTest, TheSystemFaceInAnyCaseIsRefusedForPrinting) {
  for (const char* face : {"system", "SYSTEM", "SyStEm"}) {
    LOGFONT lf{};
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, face);
    HFONT system = CreateFontIndirect(&lf);
    zwdTextPageView view(0, 0, 0, 0);
    EXPECT_EQ(view.Create("x", system, printer, parent, WS_CHILD, RECT{0, 0, 100, 100}, 5),
              zwd::kBadImage)
        << face;
    DeleteObject(system);
  }
  zwdTextPageView none(0, 0, 0, 0);
  EXPECT_EQ(none.Create("x", nullptr, printer, parent, WS_CHILD, RECT{0, 0, 100, 100}, 5),
            zwd::kBadImage);
}

TEST_F(TextPageViewTest, ZoomingShowsTheSidewaysBarAndZoomingBackHidesIt) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "A line of the update's details\r\n";
  zwdTextPageView view(50, 50, 50, 50);
  ASSERT_EQ(view.Create(text, font, printer, parent, WS_CHILD | WS_VISIBLE,
                        RECT{0, 0, 400, 300}, 5),
            0);
  SendMessage(view.GetSafeHwnd(), WM_SIZE, 0, MAKELPARAM(400, 300));
  const LONG_PTR plain = GetWindowLongPtr(view.GetSafeHwnd(), GWL_STYLE);
  EXPECT_EQ(plain & WS_HSCROLL, 0);
  EXPECT_NE(plain & WS_VSCROLL, 0);  // a page does not fit 300 pixels
  EXPECT_FALSE(view.IsZoomed());
  view.SetZoom(true);
  EXPECT_EQ(view.GetZoom(), 150);
  EXPECT_NE(GetWindowLongPtr(view.GetSafeHwnd(), GWL_STYLE) & WS_HSCROLL, 0);
  SendMessage(view.GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(GetScrollPos(view.GetSafeHwnd(), SB_HORZ), 1);
  view.SetZoom(false);
  EXPECT_EQ(GetWindowLongPtr(view.GetSafeHwnd(), GWL_STYLE) & WS_HSCROLL, 0);
  // Down a page, then to the top.
  SendMessage(view.GetSafeHwnd(), WM_KEYDOWN, VK_NEXT, 0);
  int low = 0, high = 0;
  GetScrollRange(view.GetSafeHwnd(), SB_VERT, &low, &high);
  EXPECT_EQ(high, view.GetLinesPerPage() - view.GetVisibleLines());
  EXPECT_EQ(GetScrollPos(view.GetSafeHwnd(), SB_VERT), std::min(high, view.GetVisibleLines() - 1));
  SendMessage(view.GetSafeHwnd(), WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(GetScrollPos(view.GetSafeHwnd(), SB_VERT), 0);
  // The page shows: dark pixels on the window.
  RedrawWindow(view.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HBITMAP shot = wxCaptureWindow(view.GetSafeHwnd());
  ASSERT_NE(shot, nullptr);
  int w = 0, h = 0;
  const std::uint32_t* px = wgBitmapPixels(shot, &w, &h, nullptr);
  int dark = 0;
  for (int i = 0; i < w * h; ++i)
    if ((px[i] & 0xFF) < 96) ++dark;
  EXPECT_GT(dark, 50);
  DeleteObject(shot);
}

TEST_F(TextPageViewTest, ScrollingMovesThePageAndPaintsOnlyTheNewStrip) {
  const auto previous = wgGetFontBackend();
  wgSetFontBackend(wgQtFontBackend());
  std::string text;
  for (int i = 0; i < 120; ++i) text += "Line " + std::to_string(i) + " of the update's details\r\n";
  {
    zwdTextPageView view(50, 50, 50, 50);
    ASSERT_EQ(view.Create(text, font, printer, parent, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, 5), 0);
    HWND window = view.GetSafeHwnd();
    SendMessage(window, WM_SIZE, 0, MAKELPARAM(400, 300));
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(window, &client);
    for (int i = 0; i < 3; ++i) SendMessage(window, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(GetScrollPos(window, SB_VERT), 3);
    // Three lines' strip at the bottom waits to be painted, not the window.
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(window, &dirty, FALSE));
    EXPECT_GT(dirty.top, client.bottom / 2);
    EXPECT_EQ(dirty.bottom, client.bottom);
    UpdateWindow(window);
    HBITMAP scrolled = wxCaptureWindow(window);
    ASSERT_NE(scrolled, nullptr);
    // The same position painted whole looks the same.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HBITMAP whole = wxCaptureWindow(window);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(DifferentPixels(scrolled, whole, 48), 0);
    ExpectLikeReference(whole, CALVARIN_BUILD_DIR "/toolkit_text_page_view.png",
                        CALVARIN_TEST_DATA "/toolkit/text_page_view.png");
    DeleteObject(scrolled);
    DeleteObject(whole);
    // Back up past the top: clamped, nothing moves.
    for (int i = 0; i < 5; ++i) SendMessage(window, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
  }
  wgSetFontBackend(previous);
}

}  // namespace
