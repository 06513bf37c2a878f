// What windows draw outside their client area: the frame a window paints
// itself through its whole-window DC shows in its picture, and the tracking
// outline of a drag is inverted over the pictures it crosses.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrimages.h"
#include "platform/wintest/wtFixture.h"

namespace {

// Checks non-client drawing by capturing windows as bitmaps and reading single pixels back. The
// fixture registers a window class whose procedure paints red bands over the default frame,
// steered by a flag that the tests switch between captures. The outline test sets a screen
// rectangle, captures the window beneath it and compares pixels with a colour taken before. The
// cursor test stands apart and draws nothing. Colours change byte order on the way: this COLORREF
// keeps red in its low byte, while a picture's pixel reads 0xFF0000.
constexpr COLORREF kRed = 0x0000FF;

class NonClient : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    WNDCLASS wc;
    wc.lpszClassName = "BandedFrame";
    // A system colour passed as a class brush is its index plus one, so that index 0 is not taken
    // for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_NCPAINT && paintBand) {
        // Painted afterwards, the default frame would cover the bands.
        LRESULT r = DefWindowProc(h, m, w, l);  // the plain frame first
        HDC dc = GetWindowDC(h);
        RECT wr;
        GetWindowRect(h, &wr);
        HBRUSH red = CreateSolidBrush(kRed);
        // GetWindowRect answers in screen coordinates but the DC starts at the window's corner, so
        // only differences are used: a 120 by 80 window gets bands 120 by 4 and 4 by 80.
        RECT band{0, 0, wr.right - wr.left, 4};
        FillRect(dc, &band, red);
        band = RECT{0, 0, 4, wr.bottom - wr.top};
        FillRect(dc, &band, red);
        DeleteObject(red);
        ReleaseDC(h, dc);
        ++ncPaints;
        return r;
      }
      return DefWindowProc(h, m, w, l);
    };
    ASSERT_TRUE(RegisterClass(&wc));
  }
  // Rows lie one after another, w pixels each, so (60, 1) in a picture 120 wide is index 180. The
  // top byte is masked off; x and y are not checked and must lie inside the picture.
  static std::uint32_t Pixel(HBITMAP picture, int x, int y) {
    int w = 0, h = 0;
    std::uint32_t* px = wgBitmapPixels(picture, &w, &h, nullptr);
    return px[y * w + x] & 0xFFFFFF;
  }
  // Read at each WM_NCPAINT and shared by the windows of the class, so a change shows at the next
  // paint.
  bool paintBand = true;
  int ncPaints = 0;
};

TEST_F(NonClient, AWindowThatPaintsItsOwnFrameShowsItInItsPicture) {
  HWND banded = CreateWindowEx(0, "BandedFrame", "", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 10, 20, 120, 80, nullptr,
                               nullptr, nullptr);
  HWND plain = CreateWindowEx(0, "BandedFrame", "", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 200, 20, 120, 80,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(banded && plain);
  // The whole-window DC covers the window, frame included, at the window's
  // corner.
  HDC dc = GetWindowDC(banded);
  ASSERT_NE(dc, nullptr);
  int w = 0, h = 0;
  wgBitmapPixels(wgGetFrameSurface(banded), &w, &h, nullptr);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 80);
  ReleaseDC(banded, dc);

  HBITMAP picture = wxCaptureWindow(banded);
  ASSERT_NE(picture, nullptr);
  EXPECT_GE(ncPaints, 1);
  EXPECT_EQ(Pixel(picture, 60, 1), 0xFF0000u) << "red top band (pixels are 0x00RRGGBB)";
  EXPECT_EQ(Pixel(picture, 2, 40), 0xFF0000u) << "red left band";
  EXPECT_NE(Pixel(picture, 118, 40), 0xFF0000u) << "the right edge keeps the plain frame";
  EXPECT_NE(Pixel(picture, 60, 40), 0xFF0000u) << "the client area is the window's own";
  DeleteObject(picture);

  // A window that never asked for a whole-window DC keeps the plain frame.
  paintBand = false;
  picture = wxCaptureWindow(plain);
  EXPECT_NE(Pixel(picture, 60, 1), 0xFF0000u);
  EXPECT_EQ(wgGetFrameSurface(plain), nullptr);
  DeleteObject(picture);

  // The store follows the window's size.
  paintBand = true;
  SetWindowPos(banded, nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER);
  picture = wxCaptureWindow(banded);
  wgBitmapPixels(wgGetFrameSurface(banded), &w, &h, nullptr);
  EXPECT_EQ(w, 150);
  // Column 140 lies beyond the old width of 120, so red here needs a surface that has grown and
  // been repainted.
  EXPECT_EQ(Pixel(picture, 140, 2), 0xFF0000u);
  DeleteObject(picture);
  DestroyWindow(banded);
  DestroyWindow(plain);
}

TEST_F(NonClient, TheTrackingOutlineIsInvertedOverThePicturesItCrosses) {
  paintBand = false;
  HWND window = CreateWindowEx(0, "BandedFrame", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                               nullptr);
  HBITMAP before = wxCaptureWindow(window);
  // The background is sampled, not assumed, so the comparisons below hold for whatever colour the
  // window has.
  std::uint32_t white = Pixel(before, 60, 60);
  DeleteObject(before);

  EXPECT_FALSE(wxGetTrackingOutline(nullptr, nullptr));
  RECT outline{150, 150, 250, 200};  // window-local 50,50 - 150,100
  wxSetTrackingOutline(&outline, 3);
  RECT shown{};
  int thickness = 0;
  ASSERT_TRUE(wxGetTrackingOutline(&shown, &thickness));
  EXPECT_EQ(shown.right, 250);
  EXPECT_EQ(thickness, 3);
  HBITMAP with = wxCaptureWindow(window);
  struct Probe {
    int x, y;
    bool inverted;
  };
  // The 3 pixels of thickness lie inside the rectangle: the left side covers columns 50 to 52, so
  // 53 is untouched. Right and bottom are exclusive, making (149, 99) the last corner pixel. A
  // corner where two sides meet must be inverted once, since twice would restore it.
  const Probe probes[] = {{50, 50, true},  {52, 75, true},  {53, 75, false}, {100, 52, true},
                          {100, 53, false}, {149, 99, true}, {100, 75, false}, {40, 40, false}};
  for (const Probe& p : probes)
    EXPECT_EQ(Pixel(with, p.x, p.y), p.inverted ? (~white & 0xFFFFFF) : white) << p.x << "," << p.y;
  DeleteObject(with);

  // An outline partly outside the window shows the part that lies over it.
  RECT partly{250, 200, 400, 300};
  wxSetTrackingOutline(&partly, 2);
  with = wxCaptureWindow(window);
  EXPECT_EQ(Pixel(with, 150, 100), ~white & 0xFFFFFF);
  EXPECT_EQ(Pixel(with, 199, 100), ~white & 0xFFFFFF);
  EXPECT_EQ(Pixel(with, 160, 120), white);
  DeleteObject(with);

  // The outline is set without naming a window, so it stays in force for later captures until
  // cleared.
  wxSetTrackingOutline(nullptr, 0);
  EXPECT_FALSE(wxGetTrackingOutline(nullptr, nullptr));
  HBITMAP after = wxCaptureWindow(window);
  EXPECT_EQ(Pixel(after, 50, 50), white);
  DeleteObject(after);
  DestroyWindow(window);
}

TEST_F(NonClient, SystemCursorsKeepTheirIds) {
  for (std::uint16_t id :
       {IDC_ARROW, IDC_IBEAM, IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEALL, IDC_NO}) {
    HCURSOR cursor = LoadCursor(nullptr, id);
    ASSERT_NE(cursor, nullptr) << id;
    // These start at values that fail the checks below, so the call has to fill them in.
    std::uint16_t got = 0;
    bool standard = false;
    ASSERT_TRUE(wgGetImageId(wgIconOfCursor(cursor), &got, &standard));
    EXPECT_EQ(got, id);
    EXPECT_TRUE(standard);
    SIZE size{};
    POINT hot{};
    ASSERT_TRUE(wgGetIconInfo(wgIconOfCursor(cursor), &size, &hot, nullptr));
    EXPECT_EQ(size.cx, 32);
    // The arrow alone is exempt; for the others 16 is half the width of 32.
    if (id != IDC_ARROW) {
      EXPECT_EQ(hot.x, 16) << "sizing cursors take hold at their middle";
    }
  }
  // An id with no system cursor gives null, not a substitute.
  EXPECT_EQ(LoadCursor(nullptr, 32600), nullptr);
}

}  // namespace
