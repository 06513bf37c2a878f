// Top-level windows under the mouse and the display: a caption drag moves
// the window, a sizing edge sizes it within its tracking limits, Escape puts
// it back, the caption's minimise and maximise boxes act on a click; an
// owner hears WM_ENTERIDLE (MSGF_MENU) while its menu waits; the screen
// metrics and the desktop follow the screen's size; the end of the desktop
// session asks every window; an ended modal window hands the activation to
// its owner without the program losing it.
#include <gtest/gtest.h>
#include <vector>

#include "platform/wincore/wincore.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winhost/winhost.h"
#include "platform/wintest/wtFixture.h"

namespace {

class TopLevel : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    WNDCLASS wc;
    wc.lpszClassName = "TopLevelTest";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_ENTERIDLE) idles.push_back(w);
      if (m == WM_ACTIVATEAPP) apps.push_back(w);
      if (m == WM_QUERYENDSESSION) return refuse ? 0 : 1;
      if (m == WM_ENDSESSION) ends.push_back(w);
      if (m == WM_DISPLAYCHANGE) displays.push_back(l);
      return DefWindowProc(h, m, w, l);
    };
    ASSERT_TRUE(RegisterClass(&wc));
    window = CreateWindowEx(0, "TopLevelTest", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(window, nullptr);
  }
  RECT Rect() const {
    RECT r;
    GetWindowRect(window, &r);
    return r;
  }
  // Presses at a point of the window (window coordinates), moves by dx, dy
  // and lets go there (or presses Escape first).
  void Drag(POINT at, int dx, int dy, bool escape = false) {
    RECT r = Rect();
    POINT p{r.left + at.x, r.top + at.y};
    wcInjectMouse(WM_LBUTTONDOWN, p);
    wcInjectMouse(WM_MOUSEMOVE, POINT{p.x + dx / 2, p.y + dy / 2});
    wcInjectMouse(WM_MOUSEMOVE, POINT{p.x + dx, p.y + dy});
    if (escape) wcInjectKey(VK_ESCAPE, true);
    wcInjectMouse(WM_LBUTTONUP, POINT{p.x + dx, p.y + dy});
    Pump();
  }
  HWND window = nullptr;
  std::vector<WPARAM> idles;
  std::vector<WPARAM> apps;
  std::vector<WPARAM> ends;
  std::vector<LPARAM> displays;
  bool refuse = false;
};

TEST_F(TopLevel, FindWindowFindsOurTopLevelWindowsOnlyAndTheProgramsActivationReachesThem) {
  EXPECT_EQ(FindWindow("TopLevelTest", "Frame"), window);
  EXPECT_EQ(FindWindow("toplevelTEST", nullptr), window);
  EXPECT_EQ(FindWindow(nullptr, "Frame"), window);
  EXPECT_EQ(FindWindow("TopLevelTest", "frame"), nullptr);  // titles match exactly
  // A finance program's frame is no window of ours: finding it fails, so
  // nothing is restored or brought up.
  EXPECT_EQ(FindWindow("KFRAME", nullptr), nullptr);
  EXPECT_EQ(FindWindow("DroskFrame", nullptr), nullptr);
  // A child is not a top-level window.
  HWND child = CreateWindowEx(0, "BUTTON", "Child", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, window, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(FindWindow("BUTTON", "Child"), nullptr);

  // Leaving the program for another one and coming back: WM_ACTIVATEAPP 0,
  // then 1, to the top-level window.
  SetActiveWindow(window);
  apps.clear();
  wcSetAppActive(false);
  wcSetAppActive(true);
  EXPECT_EQ(apps, (std::vector<WPARAM>{0, 1}));
}

TEST_F(TopLevel, AnEndedModalWindowGivesTheActivationToItsOwnerWithinTheProgram) {
  HWND modal = CreateWindowEx(0, "TopLevelTest", "Modal", WS_POPUP | WS_CAPTION | WS_VISIBLE, 120, 120, 100, 80, window,
                              nullptr, nullptr);
  ASSERT_NE(modal, nullptr);
  SetActiveWindow(modal);
  Pump();
  apps.clear();
  // Ended as a dialog ends: the loop told to stop, the window hidden at
  // once while the loop still runs.
  constexpr UINT kLoop = 777;
  responder.AnswerWith(kLoop, [](HWND w) {
    wcEndModalLoop(w, IDCANCEL);
    ShowWindow(w, SW_HIDE);
  });
  EXPECT_EQ(wcRunModalLoop(modal, window, kLoop, 0, {}), IDCANCEL);
  DestroyWindow(modal);
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_TRUE(apps.empty());
}

TEST_F(TopLevel, TheCaptionMovesAndTheEdgesSize) {
  const int frame = GetSystemMetrics(SM_CXFRAME);
  Drag(POINT{60, frame + 5}, 40, 30);
  RECT r = Rect();
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right - r.left, 300);

  // The bottom-right corner grows the window; the left edge shrinks it
  // down to the smallest tracking width.
  Drag(POINT{300 - 1, 200 - 1}, 50, 20);
  r = Rect();
  EXPECT_EQ(r.right - r.left, 350);
  EXPECT_EQ(r.bottom - r.top, 220);
  EXPECT_EQ(r.left, 140);
  Drag(POINT{1, 100}, 400, 0);
  r = Rect();
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(r.right, 140 + 350);

  // Escape puts the window back where the drag began.
  const RECT before = Rect();
  Drag(POINT{60, frame + 5}, 70, 70, true);
  r = Rect();
  EXPECT_TRUE(EqualRect(&r, &before));
}

TEST_F(TopLevel, TheCaptionBoxesMinimiseMaximiseAndRestore) {
  RECT close{}, maxBox{}, minBox{};
  ASSERT_TRUE(wcGetCaptionBoxes(window, &close, &maxBox, &minBox));
  EXPECT_LT(maxBox.right, close.left);
  EXPECT_EQ(minBox.right, maxBox.left);
  const RECT r = Rect();
  EXPECT_EQ(
      SendMessage(window, WM_NCHITTEST, 0,
                  MAKELPARAM(static_cast<WORD>(r.left + maxBox.left + 2), static_cast<WORD>(r.top + maxBox.top + 2))),
      HTMAXBUTTON);
  // A click on the box of that kind, wherever the window is now.
  auto click = [this](int kind) {
    RECT boxes[3];
    wcGetCaptionBoxes(window, &boxes[0], &boxes[1], &boxes[2]);
    const RECT at = Rect();
    const RECT& box = boxes[kind];
    POINT p{at.left + (box.left + box.right) / 2, at.top + (box.top + box.bottom) / 2};
    wcInjectMouse(WM_LBUTTONDOWN, p);
    wcInjectMouse(WM_LBUTTONUP, p);
    Pump();
  };
  click(1);
  EXPECT_TRUE(IsZoomed(window));
  click(1);
  EXPECT_FALSE(IsZoomed(window)) << "the box restores a maximised window";
  click(2);
  EXPECT_TRUE(IsIconic(window));

  // A window without the boxes shows none and a caption press moves it.
  HWND dialog = CreateWindowEx(0, "TopLevelTest", "Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10,
                               200, 100, nullptr, nullptr, nullptr);
  ASSERT_TRUE(wcGetCaptionBoxes(dialog, &close, &maxBox, &minBox));
  EXPECT_TRUE(IsRectEmpty(&maxBox));
  EXPECT_TRUE(IsRectEmpty(&minBox));
  DestroyWindow(dialog);
}

TEST_F(TopLevel, TheOwnerOfAnOpenMenuHearsItIdle) {
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(popup, MF_STRING, 10, "&One"));
  responder.AnswerWith(wxMenuLoopId, [](HWND) { wcInjectKeyStroke(VK_ESCAPE); });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 120, 120, 0, window, nullptr), 0);
  ASSERT_FALSE(idles.empty());
  EXPECT_EQ(idles.front(), MSGF_MENU);
  EXPECT_TRUE(IsWindowEnabled(window)) << "a menu leaves its owner enabled";
  DestroyMenu(popup);
}

TEST_F(TopLevel, TheScreenMetricsFollowTheDisplay) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  wcSetScreenSize(1920, 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 1080 - 47);
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_EQ(desk.right, 1920);
  EXPECT_EQ(desk.bottom, 1080);
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_EQ(displays[0], MAKELPARAM(1920, 1080));
  ShowWindow(window, SW_MAXIMIZE);
  RECT r = Rect();
  EXPECT_GT(r.right - r.left, 1900) << "a maximised window fills the larger screen";
  wcSetScreenSize(1024, 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

TEST_F(TopLevel, TheEndOfTheSessionAsksEveryWindow) {
  refuse = true;
  EXPECT_FALSE(whEndSession());
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], static_cast<WPARAM>(FALSE));
  refuse = false;
  ends.clear();
  EXPECT_TRUE(whEndSession());
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], static_cast<WPARAM>(TRUE));
}

}  // namespace
