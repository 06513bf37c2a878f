// The animated dialog's frames and timer, the tool MDI child that fills
// its frame's client area, the embossed label and the splash window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/afxFrame.h"
#include "platform/winsvc/winsvc.h"
#include "program_fixture.h"
#include "toolkit/zafSplash.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdEmbossedLabel.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdToolMDIChild.h"

namespace {

class AnimatedDialogTest : public toolkittest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_NE(Widgets(), nullptr);
    afxSetResourceHandle(Widgets());
  }
  std::vector<int> Frames(zwdAnimatedDialog& dialog, bool backAndForth, int steps) {
    std::vector<int> seen{dialog.GetStrip()->GetColumn()};
    for (int i = 0; i < steps; ++i) {
      dialog.NextFrame(backAndForth);
      seen.push_back(dialog.GetStrip()->GetColumn());
    }
    return seen;
  }
};

TEST_F(AnimatedDialogTest, FramesRunCyclicOrBackAndForthAndTheTimerTurnsThem) {
  zwdAnimatedDialog dialog(100, 200, 4, nullptr, true);
  ASSERT_TRUE(dialog.Create(100));
  dialog.ShowWindow(SW_SHOW);
  ASSERT_NE(dialog.GetStrip(), nullptr);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog.m_hWnd, kAnimationPlace)));
  EXPECT_FALSE(wcCanClose(dialog.m_hWnd));  // Close greyed
  EXPECT_EQ(Frames(dialog, false, 5), (std::vector<int>{0, 1, 2, 3, 0, 1}));
  dialog.GetStrip()->SelectCell(0, 3, false);
  EXPECT_EQ(Frames(dialog, true, 5), (std::vector<int>{3, 2, 1, 0, 1, 2}));
  // Timer 1 moves the cyclic animation every 300 ms.
  dialog.GetStrip()->SelectCell(0, 0, false);
  clock.RunFor(300);
  EXPECT_EQ(dialog.GetStrip()->GetColumn(), 1);
  clock.RunFor(600);
  EXPECT_EQ(dialog.GetStrip()->GetColumn(), 3);
  // The frame is painted at the place of control 1000.
  HBITMAP picture = wxCaptureWindow(dialog.m_hWnd);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  RECT strip = dialog.GetStrip()->GetRect();
  POINT origin{0, 0};
  ClientToScreen(dialog.m_hWnd, &origin);
  RECT wr;
  GetWindowRect(dialog.m_hWnd, &wr);
  int x = origin.x - wr.left + strip.left, y = origin.y - wr.top + strip.top;
  EXPECT_EQ(GetPixel(dc, x + 8, y + 8), RGB(255, 255, 0));           // frame 3's square
  EXPECT_EQ(GetPixel(dc, x + 0, y + 0), GetSysColor(COLOR_BTNFACE));  // the key shows the face
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  // PlayThrough waits with the program's sleep: 4 frames of 10 ms.
  DWORD start = clock.Now();
  dialog.PlayThrough(10, false);
  EXPECT_EQ(clock.Now() - start, 40u);
  EXPECT_EQ(dialog.GetStrip()->GetColumn(), 3);
  dialog.DestroyWindow();
}

TEST_F(AnimatedDialogTest, ATemplateWithoutThePlaceStartsNoAnimation) {
  zwdAnimatedDialog dialog(101, 200, 4, nullptr, true);
  ASSERT_TRUE(dialog.Create(101));
  EXPECT_EQ(dialog.GetStrip(), nullptr);
  EXPECT_FALSE(dialog.IsAnimating());
  MSG msg;
  clock.RunFor(1000);
  EXPECT_FALSE(PeekMessage(&msg, dialog.m_hWnd, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  dialog.NextFrame(false);  // nothing to turn
  // Control 1001 gives its place and id to a sunken hosted pane.
  dialog.ShowWindow(SW_SHOW);
  zwdHostedPane* pane = dialog.GetHostedPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(GetDlgItem(dialog.m_hWnd, kHostedPanePlace), pane->m_hWnd);
  EXPECT_TRUE(IsWindowVisible(pane->m_hWnd));
  RECT units{8, 26, 104, 10}, place;  // x, y, width, height as the template gives them
  MapDialogRect(dialog.m_hWnd, &units);
  RECT expected{units.left, units.top, units.left + units.right, units.top + units.bottom};
  pane->GetWindowRect(&place);
  MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_TRUE(EqualRect(&place, &expected));
  HBITMAP picture = wxCaptureWindow(pane->m_hWnd);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  EXPECT_EQ(GetPixel(dc, 5, 0), GetSysColor(COLOR_BTNSHADOW));  // sunken: shadow above
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  dialog.DestroyWindow();
  EXPECT_EQ(dialog.GetHostedPane(), nullptr);
}

TEST_F(AnimatedDialogTest, TheToolChildFillsTheClientAreaAndCannotBeClosed) {
  auto* frame = new afxMDIFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Returns", WS_OVERLAPPEDWINDOW, RECT{0, 0, 640, 480}, nullptr));
  frame->ShowWindow(SW_SHOWNORMAL);
  auto* child = new zwdToolMDIChild;
  ASSERT_TRUE(child->Create(nullptr, "Interview", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                            afxFrameWnd::rectDefault, frame));
  auto fills = [&] {
    RECT client, place;
    GetClientRect(frame->m_hWndMDIClient, &client);
    GetWindowRect(child->m_hWnd, &place);
    MapWindowPoints(nullptr, frame->m_hWndMDIClient, reinterpret_cast<POINT*>(&place), 2);
    return place.left == 0 && place.top == 0 && place.right == client.right && place.bottom == client.bottom;
  };
  EXPECT_TRUE(fills());
  DWORD style = static_cast<DWORD>(GetWindowLongPtr(child->m_hWnd, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0u);
  EXPECT_FALSE(wcCanClose(child->m_hWnd));
  SendMessage(child->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(child->m_hWnd));
  // The main window grows: ZWM_RELAYOUT fits the child again, only while shown.
  frame->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  child->ShowWindow(SW_HIDE);
  SendMessage(child->m_hWnd, ZWM_RELAYOUT, 0, 0);
  EXPECT_FALSE(fills());
  ::SetWindowPos(child->m_hWnd, nullptr, 10, 10, 50, 50, SWP_NOZORDER);  // hidden: neither moved nor sized
  EXPECT_FALSE(fills());
  child->ShowWindow(SW_SHOW);
  SendMessage(child->m_hWnd, ZWM_RELAYOUT, 0, 0);
  EXPECT_TRUE(fills());
  frame->DestroyWindow();
}

TEST_F(AnimatedDialogTest, EmbossedLabelsFormatByStyleAndRepaintTheirParent) {
  struct Row {
    DWORD style;
    UINT format;
  } rows[] = {{SS_LEFT, 0x2D0}, {SS_CENTER, 0x2D1}, {SS_RIGHT, 0x2D2}, {SS_LEFTNOWORDWRAP, 0x2E4},
              {SS_ICON, static_cast<UINT>(-1)}, {SS_BLACKFRAME, static_cast<UINT>(-1)}};
  for (const Row& r : rows) EXPECT_EQ(zwdEmbossedLabel::FormatOfStyle(r.style), r.format) << r.style;

  // A parent that paints itself green and counts its paints.
  int parentPaints = 0;
  HWND parent = CreateWindowObject(nullptr, [&parentPaints](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_ERASEBKGND) {
      RECT r;
      GetClientRect(h, &r);
      HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
      FillRect(reinterpret_cast<HDC>(w), &r, green);
      DeleteObject(green);
      ++parentPaints;
      return 1;
    }
    return DefWindowProc(h, m, w, l);
  });
  SetWindowLongPtr(parent, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  SetWindowPos(parent, nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_FRAMECHANGED);
  auto pixelAt = [&](int x, int y) {
    HBITMAP picture = wxCaptureWindow(parent);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
    return c;
  };
  zwdEmbossedLabel plain(false, false), raised(true, true), icon(false, false);
  ASSERT_TRUE(plain.CreateEx(0, "STATIC", "WWW", WS_CHILD | WS_VISIBLE | SS_LEFT, RECT{10, 10, 110, 30}, parent, 1));
  ASSERT_TRUE(raised.CreateEx(0, "STATIC", "WWW", WS_CHILD | WS_VISIBLE | SS_CENTER, RECT{10, 40, 110, 60}, parent, 2));
  ASSERT_TRUE(icon.CreateEx(0, "STATIC", "WWW", WS_CHILD | WS_VISIBLE | SS_ICON, RECT{10, 70, 110, 90}, parent, 3));
  // The plain label shows the green parent around its black letters; the
  // embossed one its white back; the icon style nothing but the parent.
  EXPECT_EQ(pixelAt(105, 25), RGB(0, 128, 0));
  EXPECT_EQ(pixelAt(12, 42), RGB(255, 255, 255));
  EXPECT_EQ(pixelAt(60, 80), GetSysColor(COLOR_WINDOW));  // its picture as it was made
  HDC dc = GetDC(raised.m_hWnd);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(raised.m_hWnd, dc);
  // Centred: a copy one pixel above in white, one below in grey, the text
  // black, all over white: down a column of the first letter the colours
  // run white, black, grey, white.
  int left = 10 + (100 - 3 * tm.tmAveCharWidth) / 2;
  std::vector<COLORREF> runs;
  for (int y = 40; y < 60; ++y) {
    COLORREF c = pixelAt(left + 1, y);
    if (runs.empty() || runs.back() != c) runs.push_back(c);
  }
  EXPECT_EQ(runs, (std::vector<COLORREF>{RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255)}));
  // New text on the transparent label repaints the parent under it first.
  int before = parentPaints;
  SetWindowText(plain.m_hWnd, "i");
  UpdateWindow(parent);
  EXPECT_GT(parentPaints, before);
  EXPECT_EQ(pixelAt(10 + 2 * tm.tmAveCharWidth + 1, 10 + tm.tmHeight / 2), RGB(0, 128, 0));  // no old letters
  DestroyWindow(parent);
}

TEST_F(AnimatedDialogTest, TheSplashShowsOnceHidesAtOnceAndGoesAfterItsTime) {
  afxSetResourceHandle(Program());  // bitmap 30000, template 8002
  DWORD start = clock.Now();
  auto info = std::make_unique<zafSplashInfo>(30000, 5000, true, 8002);
  ASSERT_EQ(info->Show(), 0);
  zafSplashWnd* window = GetSplashWindow();
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->m_hWnd;
  ASSERT_EQ(info->Show(), 0);  // a second Show makes no second window
  EXPECT_EQ(GetSplashWindow(), window);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 320);
  EXPECT_EQ(r.bottom - r.top, 200);
  EXPECT_TRUE(window->HasTimer());
  // Start-up done after 1 s: hidden at once, gone at the first tick after 5 s.
  clock.RunFor(1000);
  HideSplashWindow();
  EXPECT_FALSE(IsWindowVisible(hwnd));
  info.reset();
  clock.RunFor(3900);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(GetSplashWindow(), window);
  clock.RunFor(250);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(GetSplashWindow(), nullptr);
  EXPECT_LE(clock.Now() - start, 5250u);

  // Without its bitmap the window stays empty and has no timer.
  zafSplashInfo missing(31999, 5000, false, 8002);
  ASSERT_EQ(missing.Show(), 0);
  ASSERT_NE(GetSplashWindow(), nullptr);
  EXPECT_FALSE(GetSplashWindow()->HasTimer());
  GetSplashWindow()->DestroyWindow();
  EXPECT_EQ(GetSplashWindow(), nullptr);
}

}  // namespace
