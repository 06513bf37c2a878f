// The on-screen host under Qt's offscreen platform: a Qt window per
// top-level window, real Qt key, mouse, resize, close and drop events
// arriving as our messages, Qt's activation leaving the program only once
// it settled outside it, and screenshots of what the Qt window shows.
#include "platform/winhost/winhost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"

namespace {

// Qt's key codes and button values (Qt::Key, Qt::MouseButton).
constexpr int kQtKeyA = 0x41;
constexpr int kQtKeyReturn = 0x01000004;
constexpr int kQtKeyLeft = 0x01000012;
constexpr int kQtKeyF2 = 0x01000031;
constexpr int kQtKeyExclam = 0x21;
constexpr int kQtKeyShift = 0x01000020;
constexpr unsigned kQtShiftModifier = 0x02000000;
constexpr int kQtLeftButton = 1;

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  HWND window;
};

class Host : public wtWindowTest {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgFixedFontBackend());
    wgInstallWindowDCs();
    wxRegisterControls();
    ASSERT_TRUE(whStart(false));  // the fixture's fake clock keeps its wait hook
    WNDCLASS wc;
    wc.lpszClassName = "HostTestWindow";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP ||
          m == WM_SIZE || m == WM_CLOSE || m == WM_DROPFILES)
        seen.push_back(Seen{m, w, l, h});
      if (m == WM_ACTIVATEAPP) apps.push_back(w);
      if (m == WM_DROPFILES) {
        char name[256];
        DragQueryFile(reinterpret_cast<HDROP>(w), 0, name, sizeof name);
        dropped = name;
        DragFinish(reinterpret_cast<HDROP>(w));
        return 0;
      }
      if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT client;
        GetClientRect(h, &client);
        HBRUSH red = CreateSolidBrush(0x0000FF);
        HBRUSH blue = CreateSolidBrush(0xFF0000);
        FillRect(dc, &client, red);
        RECT square{10, 10, 30, 30};
        FillRect(dc, &square, blue);
        DeleteObject(red);
        DeleteObject(blue);
        EndPaint(h, &ps);
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    };
    ASSERT_NE(RegisterClass(&wc), 0);
    hwnd = CreateWindowEx(0, "HostTestWindow", "Host test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 200, 150,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    Pump();
    whSync();
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    whStop();
    wtWindowTest::TearDown();
    wsResetServices();
    wgSetFontBackend(previousFonts);
  }
  // Where a client point of the window lies in the Qt window (whole-window coordinates).
  POINT InWindow(POINT client) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    ClientToScreen(hwnd, &client);
    return POINT{client.x - rc.left, client.y - rc.top};
  }
  std::vector<UINT> Messages() {
    std::vector<UINT> out;
    for (const Seen& s : seen) out.push_back(s.message);
    return out;
  }
  std::shared_ptr<wgFontBackend> previousFonts;
  HWND hwnd = nullptr;
  std::vector<Seen> seen;
  std::vector<WPARAM> apps;
  std::string dropped;
};

TEST(HostKeys, QtKeysMapToVirtualKeys) {
  struct Case {
    int qtKey;
    bool keypad;
    UINT vk;
  } cases[] = {
      {kQtKeyA, false, 'A'},          {0x5A, false, 'Z'},           {0x37, false, '7'},
      {0x37, true, VK_NUMPAD0 + 7},   {kQtKeyReturn, false, VK_RETURN}, {0x01000005, true, VK_RETURN},
      {kQtKeyLeft, false, VK_LEFT},   {kQtKeyF2, false, VK_F2},     {kQtKeyExclam, false, '1'},
      {0x2D, false, VK_OEM_MINUS},    {0x2D, true, VK_SUBTRACT},    {kQtKeyShift, false, VK_SHIFT},
      {0x01000023, false, VK_MENU},   {0x01000002, false, VK_TAB},  {0x01001234, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(whVirtualKeyFromQt(c.qtKey, c.keypad), c.vk) << std::hex << c.qtKey;
}

TEST_F(Host, EachVisibleTopLevelWindowGetsAQtWindowThatFollowsIt) {
  EXPECT_TRUE(whHasNativeWindow(hwnd));
  EXPECT_TRUE(wsIsShown());
  ShowWindow(hwnd, SW_HIDE);
  whSync();
  EXPECT_FALSE(whHasNativeWindow(hwnd));
  ShowWindow(hwnd, SW_SHOW);
  whSync();
  EXPECT_TRUE(whHasNativeWindow(hwnd));
  DestroyWindow(hwnd);
  whSync();
  EXPECT_FALSE(whHasNativeWindow(hwnd));
}

TEST_F(Host, QtKeyEventsArriveAsKeyAndCharacterMessages) {
  seen.clear();
  ASSERT_TRUE(whSendQtKey(hwnd, kQtKeyShift, kQtShiftModifier, true));
  ASSERT_TRUE(whSendQtKey(hwnd, kQtKeyA, kQtShiftModifier, true, "A"));
  ASSERT_TRUE(whSendQtKey(hwnd, kQtKeyA, kQtShiftModifier, false, "A"));
  ASSERT_TRUE(whSendQtKey(hwnd, kQtKeyShift, 0, false));
  ASSERT_TRUE(whSendQtKey(hwnd, kQtKeyReturn, 0, true, "\r"));
  Pump();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Seen& s : seen) got.emplace_back(s.message, s.wParam);
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}, {WM_KEYUP, 'A'},
      {WM_KEYUP, VK_SHIFT},   {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'},
  };
  EXPECT_EQ(got, want);
  // A character no key makes arrives as a character.
  seen.clear();
  ASSERT_TRUE(whSendQtKey(hwnd, 0x01001234, 0, true, "\xC3\xA9"));
  Pump();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, WM_CHAR);
  EXPECT_EQ(seen[0].wParam, 0xE9u);
}

TEST_F(Host, QtMouseResizeAndCloseEventsArriveAsMessages) {
  seen.clear();
  POINT at = InWindow(POINT{20, 25});
  ASSERT_TRUE(whSendQtMouse(hwnd, whMouse::kPress, at.x, at.y, kQtLeftButton));
  ASSERT_TRUE(whSendQtMouse(hwnd, whMouse::kRelease, at.x, at.y, kQtLeftButton));
  Pump();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 20);
  EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), 25);

  seen.clear();
  ASSERT_TRUE(whResizeNative(hwnd, 320, 240));
  Pump();
  RECT rc;
  GetWindowRect(hwnd, &rc);
  EXPECT_EQ(rc.right - rc.left, 320);
  EXPECT_EQ(rc.bottom - rc.top, 240);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().message, WM_SIZE);

  seen.clear();
  DragAcceptFiles(hwnd, TRUE);
  POINT drop = InWindow(POINT{40, 40});
  EXPECT_TRUE(whDropOnNative(hwnd, {"/home/user/Smith 1998.tax"}, drop.x, drop.y));
  Pump();
  EXPECT_EQ(dropped, "/home/user/Smith 1998.tax");

  seen.clear();
  ASSERT_TRUE(whCloseNative(hwnd));
  Pump();
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE}));
  EXPECT_FALSE(IsWindow(hwnd));  // the default handling of WM_CLOSE destroys it
  whSync();
  EXPECT_FALSE(whHasNativeWindow(hwnd));
}

// A press in the Qt window of an inactive window that our stacking still
// has under another (the desktop showed it on top) activates it and is its
// press, not the other window's.
TEST_F(Host, APressInAnInactiveWindowActivatesItAndIsItsOwn) {
  HWND other = CreateWindowEx(0, "HostTestWindow", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 90, 200, 150,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetActiveWindow(other);
  Pump();
  whSync();
  ASSERT_EQ(GetActiveWindow(), other);
  seen.clear();
  // A client point of the first window that the other one covers.
  POINT at = InWindow(POINT{120, 100});
  POINT screen{120, 100};
  ClientToScreen(hwnd, &screen);
  ASSERT_EQ(GetAncestor(WindowFromPoint(screen), GA_ROOT), other);
  ASSERT_TRUE(whSendQtMouse(hwnd, whMouse::kPress, at.x, at.y, kQtLeftButton));
  ASSERT_TRUE(whSendQtMouse(hwnd, whMouse::kRelease, at.x, at.y, kQtLeftButton));
  Pump();
  EXPECT_EQ(GetActiveWindow(), hwnd);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(seen[0].window, hwnd);
  EXPECT_EQ(seen[1].window, hwnd);
  EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 120);
  // Now on top of ours, it keeps the next press too.
  EXPECT_EQ(GetAncestor(WindowFromPoint(screen), GA_ROOT), hwnd);
  DestroyWindow(other);
}

TEST_F(Host, TheProgramIsLeftOnlyWhenTheActivationSettlesOutsideIt) {
  HWND dialog = CreateWindowEx(0, "HostTestWindow", "Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 80, 90, 100, 80,
                               hwnd, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  SetActiveWindow(dialog);
  Pump();
  whSync();
  apps.clear();
  // A closing dialog loses the activation before its owner gets it back:
  // the program stays active.
  ASSERT_TRUE(whActivateNative(dialog, false));
  ASSERT_TRUE(whActivateNative(hwnd, true));
  DestroyWindow(dialog);
  clock.RunFor(2000);
  EXPECT_TRUE(apps.empty());

  // Another program's window takes the activation: the program is left
  // once none of ours took it back, and returned to with the next one.
  ASSERT_TRUE(whActivateNative(hwnd, false));
  clock.RunFor(50);
  EXPECT_TRUE(apps.empty());
  clock.RunFor(2000);
  EXPECT_EQ(apps, std::vector<WPARAM>{0});
  ASSERT_TRUE(whActivateNative(hwnd, true));
  Pump();
  EXPECT_EQ(apps, (std::vector<WPARAM>{0, 1}));
}

TEST_F(Host, AScreenshotIsWhatTheQtWindowShows) {
  std::string path = std::string(CALVARIN_BUILD_DIR) + "/tmp/winhost_shot.png";
  std::string cmd = "mkdir -p '" + std::string(CALVARIN_BUILD_DIR) + "/tmp'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_TRUE(whScreenshot(hwnd, path.c_str()));
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(whReadPng(path.c_str(), &px, &w, &h));
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 150);
  auto at = [&](POINT client) {
    POINT p = InWindow(client);
    return px[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(p.x)];
  };
  EXPECT_EQ(at(POINT{15, 15}), 0x0000FFu);   // the blue square (0x00RRGGBB)
  EXPECT_EQ(at(POINT{100, 80}), 0xFF0000u);  // the red client area
  // The same picture as the window system composes it.
  HBITMAP picture = wxCaptureWindow(hwnd);
  ASSERT_NE(picture, nullptr);
  int pw = 0, ph = 0;
  std::uint32_t* pixels = wgBitmapPixels(picture, &pw, &ph, nullptr);
  ASSERT_EQ(pw, w);
  ASSERT_EQ(ph, h);
  int differing = 0;
  for (std::size_t i = 0; i < px.size(); ++i) differing += (pixels[i] & 0xFFFFFFu) != px[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);
  DeleteObject(picture);
  EXPECT_FALSE(whScreenshot(nullptr, path.c_str()));
}

// The wait syncs before each sleep: a picture that did not change is not
// taken again, and only a change's own part is taken and repainted, so that
// an idle program sleeps.
TEST_F(Host, OnlyAPictureThatChangedIsTakenAgainAndOnlyItsChangedPart) {
  int takes = 0, repaints = 0;
  auto counts = [&] {
    int t = 0, r = 0;
    EXPECT_TRUE(whGetPictureCounts(hwnd, &t, &r));
    return std::pair<int, int>{t - takes, r - repaints};
  };
  ASSERT_TRUE(whGetPictureCounts(hwnd, &takes, &repaints));
  for (int i = 0; i < 3; ++i) whSync();
  EXPECT_EQ(counts(), (std::pair<int, int>{0, 0})) << "nothing changed";

  auto drawSquare = [&](COLORREF colour) {
    HDC dc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT square{50, 50, 60, 60};
    FillRect(dc, &square, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
  };
  drawSquare(0x00FF00);
  RECT changed;
  ASSERT_TRUE(wcGetPictureChange(hwnd, &changed));
  POINT corner = InWindow(POINT{50, 50});
  EXPECT_EQ(changed, (RECT{corner.x, corner.y, corner.x + 10, corner.y + 10}));
  whSync();
  whSync();
  EXPECT_EQ(counts(), (std::pair<int, int>{1, 1})) << "the square, once";
  EXPECT_FALSE(wcGetPictureChange(hwnd, &changed));
  drawSquare(0x00FF00);
  whSync();
  EXPECT_EQ(counts(), (std::pair<int, int>{2, 1})) << "the same pixels again: nothing to repaint";

  std::string path = std::string(CALVARIN_BUILD_DIR) + "/tmp/winhost_part.png";
  ASSERT_EQ(std::system(("mkdir -p '" + std::string(CALVARIN_BUILD_DIR) + "/tmp'").c_str()), 0);
  ASSERT_TRUE(whScreenshot(hwnd, path.c_str()));
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(whReadPng(path.c_str(), &px, &w, &h));
  auto at = [&](POINT client) {
    POINT p = InWindow(client);
    return px[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(p.x)];
  };
  EXPECT_EQ(at(POINT{55, 55}), 0x00FF00u);   // the new square
  EXPECT_EQ(at(POINT{15, 15}), 0x0000FFu);   // the blue one, as painted before
  EXPECT_EQ(at(POINT{100, 80}), 0xFF0000u);  // the red client area

  // Moving the window moves the Qt window and takes nothing; sizing it
  // takes all of it again.
  SetWindowPos(hwnd, nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  whSync();
  EXPECT_EQ(counts(), (std::pair<int, int>{2, 1}));
  SetWindowPos(hwnd, nullptr, 0, 0, 240, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  whSync();
  EXPECT_EQ(counts(), (std::pair<int, int>{3, 2}));
  ASSERT_TRUE(whScreenshot(hwnd, path.c_str()));
  ASSERT_TRUE(whReadPng(path.c_str(), &px, &w, &h));
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, 160);
}

// The wait sleeps until our next timer comes due, and never longer than
// kWaitLongestMs; Qt's events wake it before.
TEST_F(Host, TheWaitSleepsUntilTheNextTimerComesDue) {
  EXPECT_EQ(whWaitTimeout(), kWaitLongestMs);
  SetTimer(hwnd, 1, 300, nullptr);
  SetTimer(hwnd, 2, 5000, nullptr);
  EXPECT_EQ(whWaitTimeout(), 300);
  clock.Advance(120);
  EXPECT_EQ(whWaitTimeout(), 180);
  KillTimer(hwnd, 1);
  EXPECT_EQ(whWaitTimeout(), kWaitLongestMs);
  KillTimer(hwnd, 2);
}

}  // namespace

namespace {

// Qt::CursorShape values.
constexpr int kQtArrow = 0, kQtSizeVer = 5, kQtSizeHor = 6, kQtSizeBDiag = 7, kQtSizeFDiag = 8, kQtSizeAll = 9,
              kQtIBeam = 4, kQtForbidden = 14, kQtBitmap = 24;

TEST_F(Host, TheCurrentCursorIsTheQtWindowsCursor) {
  struct Case {
    std::uint16_t id;
    int shape;
  };
  const Case cases[] = {{IDC_ARROW, kQtArrow},       {IDC_SIZEWE, kQtSizeHor},     {IDC_SIZENS, kQtSizeVer},
                        {IDC_SIZENWSE, kQtSizeFDiag}, {IDC_SIZENESW, kQtSizeBDiag}, {IDC_SIZEALL, kQtSizeAll},
                        {IDC_IBEAM, kQtIBeam},       {IDC_NO, kQtForbidden}};
  for (const Case& c : cases) {
    HCURSOR cursor = LoadCursor(nullptr, c.id);
    ASSERT_NE(cursor, nullptr) << c.id;
    EXPECT_EQ(whCursorShape(cursor), c.shape) << c.id;
    SetCursor(cursor);
    whSync();
    EXPECT_EQ(whCursorShapeShown(hwnd), c.shape) << c.id;
  }
  EXPECT_EQ(whCursorShape(nullptr), kQtArrow);
  // A cursor of a module is shown from its own picture.
  HINSTANCE module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/gdi.res");
  ASSERT_NE(module, nullptr);
  HCURSOR own = LoadCursor(module, 20);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(whCursorShape(own), kQtBitmap);
  SetCursor(own);
  whSync();
  EXPECT_EQ(whCursorShapeShown(hwnd), kQtBitmap);
  SetCursor(nullptr);
  whSync();
  EXPECT_EQ(whCursorShapeShown(hwnd), kQtArrow);
  DestroyCursor(own);
  FreeResourceModule(module);
}

}  // namespace
