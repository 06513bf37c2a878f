// The system menu of a window: Close greyed there, or a class made with
// CS_NOCLOSE, keeps the user from closing the window by the system command,
// by the caption's close box and by the host's close request.
#include <gtest/gtest.h>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/wintest/wtFixture.h"

namespace {

class SystemMenu : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
  }
  HWND MakeWindow(UINT classStyle) {
    WNDCLASS wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); };
    wc.lpszClassName = classStyle & CS_NOCLOSE ? "SysMenuNoClose" : "SysMenuPlain";
    RegisterClass(&wc);
    return CreateWindowEx(0, wc.lpszClassName, "Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                          nullptr, nullptr);
  }
  // The middle of the caption's close box, in screen coordinates.
  static POINT CloseBox(HWND hwnd) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int frame = GetSystemMetrics(SM_CXFRAME);
    int cap = GetSystemMetrics(SM_CYCAPTION);
    return POINT{wr.right - frame - cap / 2, wr.top + frame + cap / 2};
  }
};

TEST_F(SystemMenu, ItListsTheSystemCommandsAndFollowsTheWindowsStyle) {
  HWND hwnd = MakeWindow(0);
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetSystemMenu(hwnd, FALSE), menu);  // made once
  struct Row {
    UINT id;
    bool grey;
  } rows[] = {{SC_RESTORE, true}, {SC_MOVE, false}, {SC_SIZE, false}, {SC_MINIMIZE, false},
              {SC_MAXIMIZE, false}, {SC_CLOSE, false}};
  for (const Row& r : rows)
    EXPECT_EQ((GetMenuState(menu, r.id, MF_BYCOMMAND) & MF_GRAYED) != 0, r.grey) << std::hex << r.id;
  EXPECT_EQ(GetMenuItemCount(menu), 7);
  EXPECT_EQ(GetSystemMenu(hwnd, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(menu));
  HMENU again = GetSystemMenu(hwnd, FALSE);
  DestroyWindow(hwnd);
  EXPECT_FALSE(IsMenu(again));  // goes with its window
}

TEST_F(SystemMenu, CloseGreyedOrCsNoCloseRefusesEveryWayOfClosing) {
  for (UINT classStyle : {0u, static_cast<UINT>(CS_NOCLOSE)}) {
    SCOPED_TRACE(classStyle);
    HWND hwnd = MakeWindow(classStyle);
    if (classStyle == 0) {
      EXPECT_TRUE(wcCanClose(hwnd));
      EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    } else {
      EXPECT_NE(GetMenuState(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    }
    EXPECT_FALSE(wcCanClose(hwnd));
    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    POINT box = CloseBox(hwnd);
    EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(box.x, box.y)), HTCLOSE);
    wcInjectMouse(WM_LBUTTONDOWN, box);
    wcInjectMouse(WM_LBUTTONUP, box);
    Pump();
    ASSERT_TRUE(IsWindow(hwnd));
    if (classStyle == 0) {
      // Enabled again, the close box closes the window.
      EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
      EXPECT_TRUE(wcCanClose(hwnd));
      wcInjectMouse(WM_LBUTTONDOWN, box);
      wcInjectMouse(WM_LBUTTONUP, box);
      Pump();
      EXPECT_FALSE(IsWindow(hwnd));
    } else {
      DestroyWindow(hwnd);
    }
  }
}

}  // namespace
