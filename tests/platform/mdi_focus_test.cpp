// The keyboard focus in an MDI frame: it follows the active child and that
// child's editor on every way a child is activated (a command carried out
// from a modal dialog, the Window menu, Ctrl+F6, a press on the child), it
// never rests inside a child that is not the active one, and keys typed
// ahead reach the window that has the focus when they are read, even when
// the window they were typed at is gone by then.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"

namespace {

constexpr UINT kChoiceDialog = 430;  // frames.rc: a modal choice with OK

// A form window: a child with one editor, which takes the focus whenever
// the window is given it (after the default handling, which makes the
// child the active one).
class FormChild : public afxMDIChildWnd {
 public:
  HWND editor = nullptr;
  int OnCreate(CREATESTRUCT* cs) {
    const int result = afxFrameWnd::OnCreate(cs);
    if (result != 0) return result;
    editor = ::CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 4, 100, 20, m_hWnd,
                              reinterpret_cast<HMENU>(7), nullptr);
    return editor ? 0 : -1;
  }
  void OnSetFocus(HWND) {
    Default();
    if (::IsWindow(editor)) ::SetFocus(editor);
  }
  std::string Text() const {
    char text[64] = {};
    ::GetWindowText(editor, text, sizeof text);
    return text;
  }
  AFX_DECLARE_MESSAGE_MAP()
};
AFX_BEGIN_MESSAGE_MAP(FormChild, afxMDIChildWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_SETFOCUS()
AFX_END_MESSAGE_MAP()

// The main frame gives the focus back, on activation, to the window that
// had it when the frame was deactivated, as the program's main frame does.
class Frame : public afxMDIFrameWnd {
 public:
  HWND remembered = nullptr;
  void OnActivate(UINT state, HWND, BOOL minimized) {
    Default();
    if (state == WA_INACTIVE) {
      HWND focus = ::GetFocus();
      if (focus && ::IsChild(m_hWnd, focus)) remembered = focus;
    } else if (!minimized && ::IsWindow(remembered)) {
      ::SetFocus(remembered);
    }
  }
  AFX_DECLARE_MESSAGE_MAP()
};
AFX_BEGIN_MESSAGE_MAP(Frame, afxMDIFrameWnd)
AFX_ON_WM_ACTIVATE()
AFX_END_MESSAGE_MAP()

class MdiFocus : public wtWindowTest {
 protected:
  void SetUp() override {
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgFixedFontBackend());
    wgInstallWindowDCs();
    wxRegisterControls();
    wxRegisterFrameControls();
    responder.SetStrict(true);
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/frames.res");
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
    frame = new Frame;
    RECT place{0, 0, 640, 480};
    ASSERT_TRUE(frame->Create(nullptr, "Returns", WS_OVERLAPPEDWINDOW, place, nullptr));
    menu = CreateMenu();
    windowPopup = CreatePopupMenu();
    AppendMenu(windowPopup, MF_STRING, ID_WINDOW_TILE_HORZ, "&Tile");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(windowPopup), "&Window");
    SetMenu(frame->m_hWnd, menu);
    frame->MDISetMenu(menu, windowPopup);
    frame->ShowWindow(SW_SHOWNORMAL);
    app.m_pMainWnd = frame;
    for (FormChild** child : {&main, &wages}) {
      *child = new FormChild;
      ASSERT_TRUE((*child)->Create(nullptr, *child == main ? "1040" : "W-2",
                                   WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, frame));
    }
  }
  void TearDown() override {
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
    wtWindowTest::TearDown();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    wgSetFontBackend(previousFonts);
  }
  // Reads and carries out what waits, through the application's
  // pre-translation (the frame's Ctrl+F6).
  void Run() {
    MSG m;
    for (int n = 0; n < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT; ++n)
      app.PumpMessage();
  }
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) wcInjectKeyStroke(static_cast<UINT>(*c));
    Run();
  }
  // Whether the focus lies inside a child that is not the active one.
  bool FocusInInactiveChild() const {
    HWND focus = GetFocus();
    for (FormChild* child : {main, wages})
      if (child->m_hWnd != frame->MDIGetActive() && (focus == child->m_hWnd || IsChild(child->m_hWnd, focus)))
        return true;
    return false;
  }

  afxWinApp app;
  Frame* frame = nullptr;
  FormChild* main = nullptr;
  FormChild* wages = nullptr;
  HMENU menu = nullptr;
  HMENU windowPopup = nullptr;
  HINSTANCE module = nullptr;
  std::shared_ptr<wgFontBackend> previousFonts;
};

TEST_F(MdiFocus, EveryWayOfActivatingAChildGivesTheFocusToItsEditor) {
  struct Way {
    const char* name;
    std::function<void()> activateWages;
  };
  const Way ways[] = {
      {"a command carried out from a modal dialog",
       [this] {
         responder.Answer(kChoiceDialog, IDOK);
         FormChild* shown = wages;
         auto proc = [shown](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
           if (message != WM_COMMAND || LOWORD(wParam) != IDOK) return 0;
           // The dialog's answer is noted, then the command runs while the
           // dialog is still the active window.
           EndDialog(dialog, IDOK);
           shown->MDIActivate();
           return 1;
         };
         const INT_PTR answer =
             DialogBoxParam(module, static_cast<std::uint16_t>(kChoiceDialog), frame->m_hWnd, proc, 0);
         EXPECT_EQ(answer, IDOK);
         Run();
       }},
      {"the Window menu",
       [this] {
         responder.Answer(wxMenuLoopId, GetDlgCtrlID(wages->m_hWnd));
         EXPECT_TRUE(TrackPopupMenu(windowPopup, 0, 20, 20, 0, frame->m_hWnd, nullptr));
         Run();
       }},
      {"Ctrl+F6",
       [this] {
         wcInjectKey(VK_CONTROL, true);
         wcInjectKeyStroke(VK_F6);
         wcInjectKey(VK_CONTROL, false);
         Run();
       }},
      {"a press on the child",
       [this] {
         frame->MDITile(MDITILE_VERTICAL);
         wcInjectClick(wages->m_hWnd, POINT{60, 60});
         Run();
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    SetWindowText(main->editor, "");
    SetWindowText(wages->editor, "");
    main->MDIActivate();
    ASSERT_EQ(GetFocus(), main->editor);
    way.activateWages();
    EXPECT_EQ(frame->MDIGetActive(), wages->m_hWnd);
    EXPECT_EQ(GetFocus(), wages->editor);
    EXPECT_FALSE(FocusInInactiveChild());
    Type("50000");
    EXPECT_EQ(wages->Text(), "50000");
    EXPECT_EQ(main->Text(), "");
  }
}

TEST_F(MdiFocus, TheFocusNeverRestsInAChildThatIsNotActive) {
  wages->MDIActivate();
  ASSERT_EQ(GetFocus(), wages->editor);
  // The focus asked for a window inside the inactive child goes to the
  // active child, which hands it to its editor.
  SetFocus(frame->m_hWndMDIClient);
  SetFocus(main->editor);
  EXPECT_EQ(frame->MDIGetActive(), wages->m_hWnd);
  EXPECT_EQ(GetFocus(), wages->editor);
  // The child itself can: it becomes the active one, and its editor takes it.
  SetFocus(main->m_hWnd);
  EXPECT_EQ(frame->MDIGetActive(), main->m_hWnd);
  EXPECT_EQ(GetFocus(), main->editor);
  // A child activated while the frame is not the active window waits with
  // the focus until the frame is active again; the focus the frame
  // remembered, now in an inactive child, is not given back.
  HWND popup = CreateWindowEx(0, "EDIT", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, frame->m_hWnd, nullptr, nullptr);
  SetActiveWindow(popup);
  ASSERT_EQ(frame->remembered, main->editor);
  wages->MDIActivate();
  EXPECT_EQ(GetFocus(), popup);
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), frame->m_hWnd);
  EXPECT_EQ(GetFocus(), wages->editor);
  // With no child active any more the focus leaves the one that had it.
  SendMessage(frame->m_hWndMDIClient, WM_MDIACTIVATE, 0, 0);
  EXPECT_EQ(frame->MDIGetActive(), nullptr);
  EXPECT_FALSE(FocusInInactiveChild());
}

TEST_F(MdiFocus, KeysTypedAheadOutliveTheWindowTheyWereTypedAt) {
  // A window whose Ctrl+R closes it and hands the focus on, as the forms
  // give way to the interview: the keys typed behind the Ctrl+R were queued
  // while it had the focus.
  HWND next = main->editor;
  wages->MDIActivate();
  HWND closing = CreateWindowObject(wages->m_hWnd, [next](HWND self, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == WM_KEYDOWN && wParam == 'R' && (GetKeyState(VK_CONTROL) & 0x8000)) {
      SendMessage(GetParent(GetParent(self)), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(GetParent(next)), 0);
      DestroyWindow(self);
    }
    return 0;
  });
  SetFocus(closing);
  ASSERT_EQ(GetFocus(), closing);
  wcInjectKey(VK_CONTROL, true);
  wcInjectKeyStroke('R');
  wcInjectKey(VK_CONTROL, false);
  wcInjectKeyStroke('A');
  wcInjectKeyStroke('B');
  Run();
  EXPECT_FALSE(IsWindow(closing));
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
  EXPECT_EQ(GetFocus(), main->editor);
  EXPECT_EQ(main->Text(), "ab");

  // The mouse: a release queued for a window that goes still lifts the
  // button.
  POINT inside{10, 10};
  ClientToScreen(main->editor, &inside);
  wcInjectMouse(WM_LBUTTONDOWN, inside);
  MSG press;
  ASSERT_TRUE(PeekMessage(&press, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  ASSERT_NE(GetKeyState(VK_LBUTTON) & 0x8000, 0);
  wcInjectMouse(WM_LBUTTONUP, inside);
  main->DestroyWindow();
  Run();
  EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
}

}  // namespace
