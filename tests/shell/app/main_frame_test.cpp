// The main window's lower levels: where the saved placement puts the frame
// on a work area, close-all with a child that refuses, the frames made for
// window objects by kind, the menu of an activation record, the Window
// menu's cascade and the frame's class, title and saved placement.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winini/profile.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "shell/app/zafMainFrame.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafWindowObject.h"
#include "tests/shell/app/app_fixture.h"
#include "tests/support/program_window_test.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdLayout.h"

namespace {

struct PlacementCase {
  const char* name;
  zafPlacement saved;
  RECT work;
  RECT rect;
  bool maximize;
  bool used;
};

// With sizing frames of 4: the default is 808 x 608 worked against the work
// area inset by 5 (left L + max(0, (L0 - W - L + R) / 2), width W - L0; the
// height five quarters of the width when that fits, else the inset height).
const PlacementCase kPlacements[] = {
    {"saved inside", {100, 50, 700, 500, 0}, {0, 0, 1024, 768}, {100, 50, 800, 550}, false, true},
    {"saved maximised", {100, 50, 700, 500, 1}, {0, 0, 1024, 768}, {100, 50, 800, 550}, true, true},
    {"partly outside", {900, 50, 700, 500, 1}, {0, 0, 1024, 768}, {110, 5, 913, 763}, false, false},
    {"nothing saved", {0, 0, 0, 0, 0}, {0, 0, 1024, 768}, {110, 5, 913, 763}, false, false},
    {"left edge at 0", {0, 50, 700, 500, 0}, {0, 0, 1024, 768}, {110, 5, 913, 763}, false, false},
    {"small screen", {0, 0, 0, 0, 0}, {0, 0, 800, 600}, {5, 5, 795, 595}, true, false},
    {"tall work area", {0, 0, 0, 0, 0}, {0, 0, 1600, 1200}, {398, 98, 1201, 1101}, false, false},
    {"taskbar below", {0, 0, 0, 0, 0}, {0, 0, 1280, 994}, {238, 5, 1041, 989}, false, false},
    {"second screen", {1100, 100, 600, 400, 0}, {1024, 0, 2048, 768}, {1100, 100, 1700, 500}, false, true},
};

TEST(MainFramePlacement, SavedValuesOnWorkAreas) {
  for (const PlacementCase& c : kPlacements) {
    const zafPlacementResult got = zafComputePlacement(c.saved, c.work, 4, 4);
    EXPECT_EQ(got.rect.left, c.rect.left) << c.name;
    EXPECT_EQ(got.rect.top, c.rect.top) << c.name;
    EXPECT_EQ(got.rect.right, c.rect.right) << c.name;
    EXPECT_EQ(got.rect.bottom, c.rect.bottom) << c.name;
    EXPECT_EQ(got.maximize, c.maximize) << c.name;
    EXPECT_EQ(got.saved, c.used) << c.name;
  }
}

// An MDI child that refuses to close (a return whose save question was
// cancelled) and counts the requests.
class Child : public afxMDIChildWnd {
 public:
  Child(bool refuse, int* closes) : m_refuse(refuse), m_closes(closes) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ++*m_closes;
      if (m_refuse) return 0;
    }
    return afxMDIChildWnd::WindowProc(message, wParam, lParam);
  }
  bool m_refuse;
  int* m_closes;
};

// A window object whose frame of each kind is a toolkit frame (none when
// `none`).
class Object : public zafWindowObject {
 public:
  explicit Object(bool none) : zafWindowObject(nullptr), m_none(none) {}
  afxWnd* GetWnd() override { return &m_wnd; }
  afxFrameWnd* CreateFrame(int kind) override {
    if (m_none) return nullptr;
    if (kind == kZafFrameMDIChild) return new zwdMDIChildFrame(nullptr);
    return new zwdFrame(nullptr);
  }
  zbsString& GetTitle(zbsString& out) override {
    (void)out.SetText("Object");
    return out;
  }

 private:
  afxWnd m_wnd;
  bool m_none;
};

class MainFrameTest : public ProgramWindowTest {
 protected:
  void TearDown() override {
    if (frame && ::IsWindow(frameHwnd)) frame->DestroyWindow();
    app.reset();
    ProgramWindowTest::TearDown();
  }
  // A shown main frame with the program's document menu.
  void Make(int width = 640, int height = 480) {
    app = std::make_unique<TestApp>();
    frame = new zafMainFrame(1);
    ASSERT_TRUE(frame->CreateFrame(AFX_IDS_APP_TITLE, 30001, WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, nullptr));
    frameHwnd = frame->m_hWnd;
    app->m_pMainWnd = frame;
    frame->SetWindowPos(nullptr, 10, 10, width, height, SWP_NOZORDER);
    frame->ShowWindow(SW_SHOWNORMAL);
  }
  Child* AddChild(bool refuse, int* closes, const char* title) {
    auto* child = new Child(refuse, closes);
    EXPECT_TRUE(
        child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, frame));
    return child;
  }
  int Children() const { return static_cast<int>(wxMDIChildren(frame->m_hWndMDIClient).size()); }
  bool Command(UINT id) { return frame->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

  ConfigDir config;
  std::unique_ptr<TestApp> app;
  zafMainFrame* frame = nullptr;
  HWND frameHwnd = nullptr;
};

TEST_F(MainFrameTest, CloseAllStopsAtAChildThatRefuses) {
  ASSERT_NO_FATAL_FAILURE(Make());
  int closes[3] = {};
  AddChild(false, &closes[0], "First");
  Child* refusing = AddChild(true, &closes[1], "Refusing");
  AddChild(false, &closes[2], "Last");
  ASSERT_EQ(Children(), 3);
  ASSERT_TRUE(Command(kZafCloseAllCommand));
  EXPECT_EQ(closes[2], 1);
  EXPECT_EQ(closes[1], 1) << "the refusing child is asked once";
  EXPECT_EQ(closes[0], 0);
  EXPECT_EQ(Children(), 2);
  EXPECT_EQ(frame->MDIGetActive(), refusing->m_hWnd);

  // Without children the command is disabled; with them enabled.
  EXPECT_TRUE(app->IsCommandEnabled(kZafCloseAllCommand));
  for (HWND child : wxMDIChildren(frame->m_hWndMDIClient))
    ::SendMessage(frame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
  EXPECT_FALSE(app->IsCommandEnabled(kZafCloseAllCommand));
}

TEST_F(MainFrameTest, FileExitClosesTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(Make());
  EXPECT_TRUE(app->IsCommandEnabled(ztfApp::kCmdExit));
  ASSERT_TRUE(Command(ztfApp::kCmdExit));
  EXPECT_FALSE(::IsWindow(frameHwnd));
  frame = nullptr;
}

TEST_F(MainFrameTest, FrameRequestsByKind) {
  ASSERT_NO_FATAL_FAILURE(Make());
  struct Case {
    int kind;
    bool none;
    LRESULT answer;
    zbsStatus status;
    int children;
  };
  const Case cases[] = {
      {kZafFrameMDIChild, false, 1, 0, 1},
      {kZafFramePopup, false, 1, 0, 1},
      {2, false, 0, zaf::kFrameKindUnknown, 1},
      {kZafFrameMDIChild, true, 0, zbs::kNoMemory, 1},
  };
  std::vector<std::unique_ptr<Object>> objects;
  for (const Case& c : cases) {
    objects.push_back(std::make_unique<Object>(c.none));
    zafFrameRequest request{objects.back().get(), c.kind, RECT{20, 20, 300, 200}};
    EXPECT_EQ(frame->SendMessage(ZWM_FRAMEREQUEST, 0, reinterpret_cast<LPARAM>(&request)), c.answer) << c.kind;
    EXPECT_EQ(frame->GetLastRequestStatus(), c.status) << c.kind;
    EXPECT_EQ(Children(), c.children) << c.kind;
  }
  // The pop-up is a top-level frame window owned by the frame, shown.
  HWND popup = nullptr;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetWindow(h, GW_OWNER) == frame->m_hWnd && dynamic_cast<zwdFrame*>(afxWnd::FromHandlePermanent(h)))
      popup = h;
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(IsWindowVisible(popup));
  DestroyWindow(popup);
}

// A list dialog whose OK shows another form window, as Forms in Use does:
// its answer is noted, then the form's window is activated while the
// dialog is still up.
class ShowingDialog : public zafDialog {
 public:
  explicit ShowingDialog(afxMDIChildWnd* shown) : zafDialog(12211), m_shown(shown) {}
  void OnOK() override {
    EndDialog(IDOK);
    m_shown->MDIActivate();
  }

 private:
  afxMDIChildWnd* m_shown;
};

// After a dialog the focus goes back where it was only when that window is
// still in the active form window; a form window activated from the dialog
// keeps it, and the keys typed next reach it.
TEST_F(MainFrameTest, AFormWindowShownFromADialogKeepsTheFocusAfterIt) {
  ASSERT_NO_FATAL_FAILURE(Make());
  zwdMDIChildFrame* children[2] = {};
  HWND editors[2] = {};
  for (int i = 0; i < 2; ++i) {
    children[i] = new zwdMDIChildFrame(nullptr);
    ASSERT_TRUE(children[i]->CreateFrameWindow(frame, i == 0 ? "1040" : "W-2", kZwdMDIChildFrameStyle,
                                               afxFrameWnd::rectDefault, nullptr));
    children[i]->ActivateFrame(-1);
    editors[i] =
        CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 4, 4, 80, 20, children[i]->m_hWnd, nullptr, nullptr);
    ASSERT_NE(editors[i], nullptr);
  }
  SetActiveWindow(frame->m_hWnd);
  children[0]->MDIActivate();
  SetFocus(editors[0]);
  ASSERT_EQ(GetFocus(), editors[0]);
  ShowingDialog dialog(children[1]);
  responder.Answer(12211, IDOK);
  responder.Answer(12211, IDCANCEL);
  EXPECT_EQ(dialog.RunModal(), IDOK);
  EXPECT_EQ(GetActiveWindow(), frame->m_hWnd);
  EXPECT_EQ(frame->MDIGetActive(), children[1]->m_hWnd);
  HWND focus = GetFocus();
  EXPECT_TRUE(focus == children[1]->m_hWnd || IsChild(children[1]->m_hWnd, focus));
  SetFocus(editors[1]);
  wcInjectKeyStroke('5');
  Pump();
  char text[16] = {};
  GetWindowText(editors[1], text, sizeof text);
  EXPECT_STREQ(text, "5");
  GetWindowText(editors[0], text, sizeof text);
  EXPECT_STREQ(text, "");
  // A dialog that shows nothing gives the focus back where it was.
  EXPECT_EQ(dialog.RunModal(), IDCANCEL);
  EXPECT_EQ(GetFocus(), editors[1]);
}

TEST_F(MainFrameTest, ActivationRecordsChooseTheMenu) {
  ASSERT_NO_FATAL_FAILURE(Make());
  HMENU original = GetMenu(frame->m_hWnd);
  ASSERT_EQ(frame->GetDefaultMenu(), original);
  zafMenu documentMenu(30001);
  ASSERT_TRUE(documentMenu.IsLoaded());
  zafActivation activate{nullptr, nullptr, 1, &documentMenu, 0};
  frame->SendMessage(ZWM_ACTIVATEWINDOW, 1, reinterpret_cast<LPARAM>(&activate));
  EXPECT_EQ(GetMenu(frame->m_hWnd), documentMenu.GetMenu());
  zafMenu none;
  zafActivation back{nullptr, nullptr, 1, &none, 0};
  frame->SendMessage(ZWM_ACTIVATEWINDOW, 1, reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(GetMenu(frame->m_hWnd), original);
}

TEST_F(MainFrameTest, CascadeStartsAgainAfterHalfTheCaptionSteps) {
  ASSERT_NO_FATAL_FAILURE(Make(640, 260));
  int closes = 0;
  std::vector<Child*> children;
  for (int i = 0; i < 6; ++i) children.push_back(AddChild(false, &closes, "Child"));
  zafSetFormFramesMaximized(1);
  RECT client;
  GetClientRect(frame->m_hWndMDIClient, &client);
  ASSERT_TRUE(Command(ID_WINDOW_CASCADE));
  EXPECT_EQ(zafGetFormFramesMaximized(), 0);
  const int f = GetSystemMetrics(SM_CYFRAME), s = GetSystemMetrics(SM_CYCAPTION) + f;
  const int half = (client.bottom / s) / 2;
  ASSERT_GT(half, 0);
  // The walk goes from the bottom of the order (the first made) to the top.
  for (int n = 0; n < 6; ++n) {
    RECT r;
    GetWindowRect(children[n]->m_hWnd, &r);
    POINT tl{r.left, r.top};
    ScreenToClient(frame->m_hWndMDIClient, &tl);
    EXPECT_EQ(tl.y, f + s * (n % half)) << n;
    EXPECT_EQ(tl.x, 0) << n;
    EXPECT_EQ(r.right - r.left, std::min(static_cast<int>(client.right), 640)) << n;
    EXPECT_EQ(tl.y + (r.bottom - r.top), client.bottom) << n;
  }
}

TEST_F(MainFrameTest, ClassTitleAndThePlacementKeptAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(Make());
  char name[64] = {};
  GetClassName(frame->m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, "CLVRFRM98");
  char title[64] = {};
  GetWindowText(frame->m_hWnd, title, sizeof title);
  EXPECT_STREQ(title, "Calvarin");
  frame->SetWindowPos(nullptr, 30, 40, 600, 420, SWP_NOZORDER);
  // Without the program INI nothing is kept, and no INI is made.
  ASSERT_FALSE(app->HasProfile());
  frame->DestroyWindow();
  EXPECT_FALSE(app->HasProfile());
  frame = nullptr;
  app.reset();
  ASSERT_NO_FATAL_FAILURE(Make());
  frame->SetWindowPos(nullptr, 30, 40, 600, 420, SWP_NOZORDER);
  ASSERT_TRUE(app->WriteProfileString("Preferences", "Installed", "1"));
  frame->DestroyWindow();
  frame = nullptr;
  EXPECT_EQ(app->GetProfileInt("Preferences", "FrameX", 0), 30);
  EXPECT_EQ(app->GetProfileInt("Preferences", "FrameY", 0), 40);
  EXPECT_EQ(app->GetProfileInt("Preferences", "FrameW", 0), 600);
  EXPECT_EQ(app->GetProfileInt("Preferences", "FrameH", 0), 420);
  EXPECT_EQ(app->GetProfileInt("Preferences", "FrameM", 1), 0);
  // Made again, the frame takes the saved place.
  frame = new zafMainFrame(1);
  ASSERT_TRUE(frame->CreateFrame(AFX_IDS_APP_TITLE, 30001, WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, nullptr));
  frameHwnd = frame->m_hWnd;
  RECT r;
  GetWindowRect(frame->m_hWnd, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 600);
  EXPECT_EQ(r.bottom - r.top, 420);
}

// The MDI client shows scroll bars while a child reaches beyond it, and
// scrolling moves the children.
TEST_F(MainFrameTest, TheClientScrollsToChildrenBeyondIt) {
  ASSERT_NO_FATAL_FAILURE(Make());
  HWND client = frame->m_hWndMDIClient;
  auto style = [client] { return static_cast<DWORD>(GetWindowLongPtr(client, GWL_STYLE)); };
  int closes = 0;
  Child* child = AddChild(false, &closes, "Child");
  child->SetWindowPos(nullptr, 10, 10, 200, 100, SWP_NOZORDER);
  EXPECT_FALSE(style() & (WS_HSCROLL | WS_VSCROLL));
  RECT area;
  GetClientRect(client, &area);
  child->SetWindowPos(nullptr, area.right - 50, 10, 200, 100, SWP_NOZORDER);
  EXPECT_TRUE(style() & WS_HSCROLL);
  EXPECT_FALSE(style() & WS_VSCROLL);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(client, SB_HORZ, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, area.right - 50 + 200 - 1);
  ::SendMessage(client, WM_HSCROLL, SB_BOTTOM, 0);
  RECT r;
  GetWindowRect(child->m_hWnd, &r);
  POINT tl{r.left, r.top};
  ScreenToClient(client, &tl);
  GetClientRect(client, &area);
  EXPECT_EQ(tl.x + 200, area.right) << "scrolled to the end, the child's right edge shows";
  child->SetWindowPos(nullptr, 0, 0, 100, 100, SWP_NOZORDER);
  EXPECT_FALSE(style() & WS_HSCROLL);
}

}  // namespace

// A floating layout view's button reaches the view: the view forwards its
// command to the main frame, whose routing goes through the active
// document's current window, which the view becomes first.
class HearingLayout : public zwdLayoutView {
 public:
  using zwdLayoutView::zwdLayoutView;
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override {
    if (code == CN_COMMAND && id == kButton) {
      ++heard;
      return true;
    }
    return zwdLayoutView::OnCmdMsg(id, code, extra, handlerInfo);
  }
  static constexpr UINT kButton = 11311;  // "&Go To Error" of layout 11302
  int heard = 0;
};

TEST_F(MainFrameTest, AFloatingLayoutViewsButtonReachesTheView) {
  ASSERT_NO_FATAL_FAILURE(Make());
  zafDocument doc;
  app->SetCurrentDocument(&doc);
  auto* view = new HearingLayout(&doc, 11302, kZwdNoMenu, nullptr, false, true);
  auto* popup = static_cast<zwdFrame*>(view->CreateFloatingFrame());
  ASSERT_TRUE(popup->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
  view->SetHostWindow(popup);
  ASSERT_EQ(doc.AddWindowObject(view), 0);
  HWND button = GetDlgItem(view->m_hWnd, HearingLayout::kButton);
  ASSERT_NE(button, nullptr);
  SendMessage(view->m_hWnd, WM_COMMAND, MAKEWPARAM(HearingLayout::kButton, BN_CLICKED),
              reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(view->heard, 1);
  EXPECT_EQ(doc.GetCurrentWindow(), view);
  popup->DestroyWindow();
  app->SetCurrentDocument(nullptr);
}
