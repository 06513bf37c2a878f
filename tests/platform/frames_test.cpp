// Frames of the framework: an MDI frame laying out its tool bar, status bar
// and other bars around the MDI client, MDI children with their ids, the
// Window popup and WM_MDISETMENU, tiling and cascading, idle command updates
// of bars and panes, and property sheets as tabs and as wizards. Text is
// measured with the fixed-metrics font, so the numbers are exact.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "tests/support/tempdir.h"

namespace {

using Log = std::vector<std::string>;

class Frames : public wtWindowTest {
 protected:
  void SetUp() override {
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgFixedFontBackend());
    wgInstallWindowDCs();
    wxRegisterFrameControls();
    responder.SetStrict(true);
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/frames.res");
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
  }
  void TearDown() override {
    wtWindowTest::TearDown();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    wgSetFontBackend(previousFonts);
  }
  HINSTANCE module = nullptr;
  std::shared_ptr<wgFontBackend> previousFonts;
};

// A child's rectangle in its parent's client coordinates.
RECT InParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(GetParent(hwnd), &tl);
  ScreenToClient(GetParent(hwnd), &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

::testing::AssertionResult SameRect(const RECT& got, const RECT& want) {
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "{" << got.left << ", " << got.top << ", " << got.right << ", "
                                       << got.bottom << "} instead of {" << want.left << ", " << want.top << ", "
                                       << want.right << ", " << want.bottom << "}";
}

int FontHeight() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

// A bar that keeps a preferred size and, like a docked pane, takes the full
// length of the edge it is docked along.
class FixedBar : public afxControlBar {
 public:
  SIZE size{0x7FFF, 0x7FFF};
  SIZE CalcDynamicLayout(int, DWORD) override {
    if (m_dwStyle & CBRS_ORIENT_HORZ)
      size.cx = 0x7FFF;
    else
      size.cy = 0x7FFF;
    return size;
  }
  bool Make(afxWnd* parent, DWORD barStyle, SIZE preferred) {
    RegisterBarClass();
    SetBarStyle(barStyle);
    size = preferred;
    RECT none{0, 0, 0, 0};
    return CreateEx(0, kClassName, nullptr, WS_CHILD | WS_VISIBLE, none, parent->m_hWnd, 0xFFFF);
  }
};

class Document : public afxDocument {
 public:
  void OnUpdatePane(afxCmdUI* ui) { ui->Enable(true); }
  AFX_DECLARE_MESSAGE_MAP()
};
AFX_BEGIN_MESSAGE_MAP(Document, afxDocument)
AFX_ON_UPDATE_COMMAND_UI(501, OnUpdatePane)
AFX_END_MESSAGE_MAP()

class MainFrame : public afxMDIFrameWnd {
 public:
  afxToolBar toolBar;
  afxStatusBar statusBar;
  Log* log = nullptr;
  void OnNew() {
    if (log) log->push_back("new");
  }
  void OnUpdateChecked(afxCmdUI* ui) { ui->SetCheck(1); }
  void OnChecked() {}
  void OnUpdateComputing(afxCmdUI* ui) { ui->SetText("Computing    "); }
  void OnUpdateDisabledPane(afxCmdUI* ui) { ui->Enable(false); }
  AFX_DECLARE_MESSAGE_MAP()
};
AFX_BEGIN_MESSAGE_MAP(MainFrame, afxMDIFrameWnd)
AFX_ON_COMMAND(100, OnNew)
AFX_ON_COMMAND(102, OnChecked)
AFX_ON_UPDATE_COMMAND_UI(102, OnUpdateChecked)
AFX_ON_UPDATE_COMMAND_UI(500, OnUpdateComputing)
AFX_ON_UPDATE_COMMAND_UI(501, OnUpdateDisabledPane)
AFX_END_MESSAGE_MAP()

// File and Window popups; the Window popup is the last.
HMENU MakeMenu(const char* window = "&Window") {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 100, "&New");
  HMENU win = CreatePopupMenu();
  AppendMenu(win, MF_STRING, ID_WINDOW_CASCADE, "&Cascade");
  AppendMenu(win, MF_STRING, ID_WINDOW_TILE_HORZ, "&Tile");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(win), window);
  return bar;
}

// A 640 x 480 MDI frame with a menu; bars as asked.
MainFrame* MakeFrame(bool toolBar, bool statusBar, HMENU menu = nullptr) {
  auto* frame = new MainFrame;
  RECT place{0, 0, 640, 480};
  if (!frame->Create(nullptr, "Returns", WS_OVERLAPPEDWINDOW, place, nullptr)) return nullptr;
  if (!menu) menu = MakeMenu();
  SetMenu(frame->m_hWnd, menu);
  frame->m_hMenuDefault = menu;
  frame->MDISetMenu(menu, afxMDIFrameWnd::GetWindowMenuPopup(menu));
  static const UINT kButtons[] = {100, 101, ID_SEPARATOR, 102};
  if (toolBar && !(frame->toolBar.Create(frame) && frame->toolBar.SetButtons(kButtons, 4))) return nullptr;
  if (statusBar && !(frame->statusBar.Create(frame) && frame->statusBar.SetIndicators(nullptr, 3))) return nullptr;
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->RecalcLayout();
  return frame;
}

afxMDIChildWnd* MakeChild(MainFrame* frame, const char* title) {
  auto* child = new afxMDIChildWnd;
  if (!child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, frame))
    return nullptr;
  return child;
}

bool Checked(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
bool Has(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND) != 0xFFFFFFFFu; }

// ---- Layout ---------------------------------------------------------------------
TEST_F(Frames, AnMDIFrameLaysOutItsBarsAroundTheClientAndItsChildrenTakeIdsFromFF00) {
  auto* frame = new MainFrame;
  RECT place{0, 0, 640, 480};
  ASSERT_TRUE(frame->Create(nullptr, "Returns", WS_OVERLAPPEDWINDOW, place, nullptr));
  HMENU menu = MakeMenu();
  SetMenu(frame->m_hWnd, menu);
  frame->m_hMenuDefault = menu;
  frame->MDISetMenu(menu, afxMDIFrameWnd::GetWindowMenuPopup(menu));
  // A side bar made first is laid out last (the newest bar is at the top of
  // the z-order), so it gets the height the others leave.
  auto* side = new FixedBar;
  side->m_bAutoDelete = true;
  ASSERT_TRUE(side->Make(frame, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, SIZE{40, 12}));
  static const UINT kButtons[] = {100, 101, ID_SEPARATOR, 102};
  ASSERT_TRUE(frame->toolBar.Create(frame));
  ASSERT_TRUE(frame->toolBar.SetButtons(kButtons, 4));
  ASSERT_TRUE(frame->statusBar.Create(frame));
  ASSERT_TRUE(frame->statusBar.SetIndicators(nullptr, 3));
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->RecalcLayout();

  RECT client;
  frame->GetClientRect(&client);
  int cw = client.right, ch = client.bottom;
  int toolH = 22 + 2 * wxToolBarIndentY + afxBarBorder;
  int statusH = FontHeight() + 4 + wxStatusBorderY + afxBarBorder;
  EXPECT_TRUE(SameRect(InParent(frame->toolBar.m_hWnd), RECT{0, 0, cw, toolH}));
  EXPECT_TRUE(SameRect(InParent(frame->statusBar.m_hWnd), RECT{0, ch - statusH, cw, ch}));
  EXPECT_TRUE(SameRect(InParent(side->m_hWnd), RECT{0, toolH, 40, ch - statusH}));
  EXPECT_TRUE(SameRect(InParent(frame->m_hWndMDIClient), RECT{40, toolH, cw, ch - statusH}));
  EXPECT_EQ(GetDlgCtrlID(frame->m_hWndMDIClient), AFX_IDW_PANE_FIRST);
  // The query for pane 0xE900 answers the free area of a client rectangle
  // without moving anything.
  RECT free{};
  RECT smaller{0, 0, cw, ch - 100};
  frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &free, &smaller);
  EXPECT_TRUE(SameRect(free, RECT{40, toolH, cw, ch - 100 - statusH}));
  EXPECT_TRUE(SameRect(InParent(frame->m_hWndMDIClient), RECT{40, toolH, cw, ch - statusH}));
  // A hidden bar takes no space.
  frame->ShowControlBar(side, false);
  EXPECT_TRUE(SameRect(InParent(frame->m_hWndMDIClient), RECT{0, toolH, cw, ch - statusH}));
  // Tool-bar items: buttons of the button size from the indent, separators 8 wide.
  RECT item;
  frame->toolBar.GetItemRect(0, &item);
  EXPECT_TRUE(SameRect(item, RECT{4, 2, 27, 24}));
  frame->toolBar.GetItemRect(3, &item);
  EXPECT_TRUE(SameRect(item, RECT{4 + 23 * 2 + 8, 2, 4 + 23 * 3 + 8, 24}));
  EXPECT_EQ(frame->toolBar.GetItemID(2), ID_SEPARATOR);
  EXPECT_EQ(frame->toolBar.CommandToIndex(102), 3);
  frame->toolBar.SetSizes(SIZE{30, 28}, SIZE{20, 20});
  frame->toolBar.GetItemRect(1, &item);
  EXPECT_TRUE(SameRect(item, RECT{34, 2, 64, 30}));
  frame->RecalcLayout();
  EXPECT_EQ(InParent(frame->toolBar.m_hWnd).bottom, 28 + 2 * wxToolBarIndentY + afxBarBorder);

  // Three children: ids from 0xFF00 in creation order, each new one active
  // and placed one caption step further, listed in the Window popup.
  afxMDIChildWnd* kids[3] = {MakeChild(frame, "One"), MakeChild(frame, "Two"), MakeChild(frame, "Three")};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(kids[i], nullptr);
    EXPECT_EQ(GetDlgCtrlID(kids[i]->m_hWnd), 0xFF00u + static_cast<UINT>(i));
  }
  EXPECT_EQ(frame->MDIGetActive(), kids[2]->m_hWnd);
  EXPECT_EQ(frame->GetActiveFrame(), kids[2]);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  RECT mdi;
  GetClientRect(frame->m_hWndMDIClient, &mdi);
  EXPECT_TRUE(SameRect(InParent(kids[1]->m_hWnd), RECT{step, step, step + mdi.right * 3 / 4, step + mdi.bottom * 3 / 4}));
  HMENU window = afxMDIFrameWnd::GetWindowMenuPopup(GetMenu(frame->m_hWnd));
  EXPECT_EQ(wxMenuItemText(window, 0xFF00), "&1 One");
  EXPECT_EQ(wxMenuItemText(window, 0xFF02), "&3 Three");
  EXPECT_TRUE(Checked(window, 0xFF02));
  EXPECT_FALSE(Checked(window, 0xFF00));
  // Choosing "&1 One" in the Window popup activates it.
  frame->SendMessage(WM_COMMAND, 0xFF00);
  EXPECT_EQ(frame->MDIGetActive(), kids[0]->m_hWnd);
  EXPECT_TRUE(Checked(window, 0xFF00));
  // Closing the middle child gives its id to the last one (a child frame
  // deletes itself with its window).
  HWND middle = kids[1]->m_hWnd;
  kids[1]->SendMessage(WM_CLOSE);
  EXPECT_FALSE(IsWindow(middle));
  EXPECT_EQ(GetDlgCtrlID(kids[2]->m_hWnd), 0xFF01u);
  EXPECT_EQ(wxMenuItemText(window, 0xFF01), "&2 Three");
  EXPECT_FALSE(Has(window, 0xFF02));
  // Closing the active child activates the next one.
  kids[0]->SendMessage(WM_CLOSE);
  EXPECT_EQ(frame->MDIGetActive(), kids[2]->m_hWnd);
  EXPECT_EQ(GetDlgCtrlID(kids[2]->m_hWnd), 0xFF00u);
  frame->DestroyWindow();
}

TEST_F(Frames, MDISetMenuMovesTheChildListAndChildrenBringTheirSharedMenus) {
  HMENU first = MakeMenu();
  MainFrame* frame = MakeFrame(false, false, first);
  ASSERT_NE(frame, nullptr);
  afxMDIChildWnd* one = MakeChild(frame, "One");
  afxMDIChildWnd* two = MakeChild(frame, "Two");
  ASSERT_TRUE(one && two);
  HMENU firstWindow = afxMDIFrameWnd::GetWindowMenuPopup(first);
  EXPECT_TRUE(Has(firstWindow, 0xFF00) && Has(firstWindow, 0xFF01));

  HMENU second = MakeMenu("&Windows");
  HMENU secondWindow = afxMDIFrameWnd::GetWindowMenuPopup(second);
  EXPECT_EQ(frame->MDISetMenu(second, secondWindow), first);
  EXPECT_EQ(GetMenu(frame->m_hWnd), second);
  EXPECT_TRUE(Has(secondWindow, 0xFF00) && Has(secondWindow, 0xFF01));
  EXPECT_TRUE(Checked(secondWindow, 0xFF01));
  EXPECT_FALSE(Has(firstWindow, 0xFF00));
  EXPECT_EQ(GetMenuItemCount(firstWindow), 2);  // Cascade and Tile only, no separator left
  // A null Window popup keeps the list where it is.
  EXPECT_EQ(frame->MDISetMenu(first, nullptr), second);
  EXPECT_EQ(GetMenu(frame->m_hWnd), first);
  EXPECT_TRUE(Has(secondWindow, 0xFF00));
  EXPECT_FALSE(Has(firstWindow, 0xFF00));

  // A child with a menu of its own shows it while active; a child without
  // one brings back the frame's default menu.
  HMENU shared = MakeMenu("W&indow");
  one->m_hMenuShared = shared;
  one->MDIActivate();
  EXPECT_EQ(GetMenu(frame->m_hWnd), shared);
  EXPECT_TRUE(Checked(afxMDIFrameWnd::GetWindowMenuPopup(shared), 0xFF00));
  two->MDIActivate();
  EXPECT_EQ(GetMenu(frame->m_hWnd), first);
  EXPECT_TRUE(Checked(firstWindow, 0xFF01));
  // A press in an inactive child activates it.
  wcInjectClick(one->m_hWnd, POINT{5, 5});
  Pump();
  EXPECT_EQ(frame->MDIGetActive(), one->m_hWnd);
  EXPECT_EQ(GetMenu(frame->m_hWnd), shared);
  two->MDIActivate();
  // Maximising and restoring within the client.
  two->MDIMaximize();
  RECT mdi, wr;
  GetClientRect(frame->m_hWndMDIClient, &mdi);
  GetClientRect(two->m_hWnd, &wr);
  EXPECT_TRUE(IsZoomed(two->m_hWnd));
  EXPECT_EQ(wr.right, mdi.right);
  EXPECT_EQ(wr.bottom, mdi.bottom);
  // Activating another child while one is maximised maximises it instead.
  one->MDIActivate();
  EXPECT_TRUE(IsZoomed(one->m_hWnd));
  EXPECT_FALSE(IsZoomed(two->m_hWnd));
  one->MDIRestore();
  EXPECT_FALSE(IsZoomed(one->m_hWnd));
  one->m_hMenuShared = nullptr;
  frame->DestroyWindow();
  DestroyMenu(second);
  DestroyMenu(shared);
}

TEST_F(Frames, TileAndCascadeArrangeTheChildrenAndTheWindowCommandsNeedAChild) {
  MainFrame* frame = MakeFrame(true, true);
  ASSERT_NE(frame, nullptr);
  // Without a child the Window commands are disabled and do nothing.
  afxMDIChildWnd* kids[3] = {};
  frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
  for (int i = 0; i < 3; ++i) {
    kids[i] = MakeChild(frame, ("Child " + std::to_string(i)).c_str());
    ASSERT_NE(kids[i], nullptr);
  }
  RECT area;
  GetClientRect(frame->m_hWndMDIClient, &area);
  int w = area.right, h = area.bottom;
  // Horizontal tiling stacks the children, the active (top) one first.
  frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
  EXPECT_TRUE(SameRect(InParent(kids[2]->m_hWnd), RECT{0, 0, w, h / 3}));
  EXPECT_TRUE(SameRect(InParent(kids[1]->m_hWnd), RECT{0, h / 3, w, h * 2 / 3}));
  EXPECT_TRUE(SameRect(InParent(kids[0]->m_hWnd), RECT{0, h * 2 / 3, w, h}));
  // Vertical tiling sets them side by side.
  frame->MDITile(MDITILE_VERTICAL);
  EXPECT_TRUE(SameRect(InParent(kids[2]->m_hWnd), RECT{0, 0, w / 3, h}));
  EXPECT_TRUE(SameRect(InParent(kids[0]->m_hWnd), RECT{w * 2 / 3, 0, w, h}));
  // Skipping disabled children leaves a disabled one where it is.
  EnableWindow(kids[1]->m_hWnd, 0);
  RECT before = InParent(kids[1]->m_hWnd);
  frame->MDITile(MDITILE_HORIZONTAL | MDITILE_SKIPDISABLED);
  EXPECT_TRUE(SameRect(InParent(kids[2]->m_hWnd), RECT{0, 0, w, h / 2}));
  EXPECT_TRUE(SameRect(InParent(kids[0]->m_hWnd), RECT{0, h / 2, w, h}));
  EXPECT_TRUE(SameRect(InParent(kids[1]->m_hWnd), before));
  EnableWindow(kids[1]->m_hWnd, 1);
  // Cascading restores a maximised child and steps the children from the
  // bottom of the z-order, so the active one ends on top, furthest in.
  kids[2]->MDIMaximize();
  frame->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
  EXPECT_FALSE(IsZoomed(kids[2]->m_hWnd));
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int cx = std::max(w - 2 * step, w / 2), cy = std::max(h - 2 * step, h / 2);
  std::vector<HWND> order;
  for (HWND c = GetWindow(frame->m_hWndMDIClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) order.push_back(c);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], kids[2]->m_hWnd);
  for (int k = 0; k < 3; ++k) {
    int off = step * (2 - k);
    EXPECT_TRUE(SameRect(InParent(order[static_cast<std::size_t>(k)]), RECT{off, off, off + cx, off + cy})) << k;
  }
  // Collected moves wait for EndDeferWindowPos.
  HDWP moves = BeginDeferWindowPos(2);
  moves = DeferWindowPos(moves, kids[0]->m_hWnd, nullptr, 10, 12, 100, 50, SWP_NOZORDER | SWP_NOACTIVATE);
  moves = DeferWindowPos(moves, kids[1]->m_hWnd, nullptr, 20, 22, 90, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(SameRect(InParent(kids[0]->m_hWnd), RECT{0, 0, cx, cy}));
  EXPECT_TRUE(EndDeferWindowPos(moves));
  EXPECT_TRUE(SameRect(InParent(kids[0]->m_hWnd), RECT{10, 12, 110, 62}));
  EXPECT_TRUE(SameRect(InParent(kids[1]->m_hWnd), RECT{20, 22, 110, 62}));
  frame->DestroyWindow();
}

// The File popup lists the recent files when it opens, so that each one's
// command can be chosen; with none, its item stays greyed.
TEST_F(Frames, AFilePopupListsTheRecentFilesWhenItOpens) {
  testsupport::TempDir config;
  testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path().c_str());
  afxWinApp app;
  app.LoadStdProfileSettings();
  HMENU bar = MakeMenu();
  HMENU file = GetSubMenu(bar, 0);
  AppendMenu(file, MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
  AppendMenu(file, MF_STRING, 101, "E&xit");
  MainFrame* frame = MakeFrame(false, false, bar);
  ASSERT_NE(frame, nullptr);
  char text[64];
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_EQ(GetMenuState(file, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  app.AddToRecentFileList("/r/b.tax");
  app.AddToRecentFileList("/r/a.tax");
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  GetMenuString(file, ID_FILE_MRU_FILE1, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&1 /r/a.tax");
  GetMenuString(file, ID_FILE_MRU_FILE1 + 1, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&2 /r/b.tax");
  EXPECT_EQ(GetMenuItemID(file, 3), 101u);
  frame->DestroyWindow();
}

TEST_F(Frames, CtrlF6AndCtrlF4WorkOnTheChildrenAndTheMainWindowEndsTheLoop) {
  afxWinApp app;
  MainFrame* frame = MakeFrame(false, false);
  ASSERT_NE(frame, nullptr);
  app.m_pMainWnd = frame;
  HWND kids[3];
  for (int i = 0; i < 3; ++i) {
    afxMDIChildWnd* c = MakeChild(frame, ("Child " + std::to_string(i)).c_str());
    ASSERT_NE(c, nullptr);
    kids[i] = c->m_hWnd;
  }
  auto pump = [&] {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT) app.PumpMessage();
  };
  auto press = [&](UINT key, bool shift) {
    wcInjectKey(VK_CONTROL, true);
    wcInjectKeyStroke(key, shift);
    wcInjectKey(VK_CONTROL, false);
    pump();
  };
  ASSERT_EQ(frame->MDIGetActive(), kids[2]);
  press(VK_F6, false);
  EXPECT_EQ(frame->MDIGetActive(), kids[1]);
  press(VK_F6, true);
  EXPECT_EQ(frame->MDIGetActive(), kids[2]);
  press(VK_F4, false);
  EXPECT_FALSE(IsWindow(kids[2]));
  EXPECT_EQ(frame->MDIGetActive(), kids[1]);

  // A pop-up centred on its owner.
  auto* popup = new afxFrameWnd;
  RECT place{0, 0, 200, 100};
  ASSERT_TRUE(popup->Create(nullptr, "Pane", WS_POPUP | WS_CAPTION, place, frame));
  popup->CenterWindow();
  RECT pr, fr;
  popup->GetWindowRect(&pr);
  frame->GetWindowRect(&fr);
  EXPECT_EQ(pr.left - fr.left, fr.right - pr.right);
  EXPECT_EQ(pr.top - fr.top, fr.bottom - pr.bottom);

  // The main window going leaves the application without one and ends its loop.
  frame->DestroyWindow();
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
}

// The main window's accelerators serve keys typed in its modeless windows, but
// not while it is disabled under a modal dialog: the dialog's own keys (Ctrl+A
// in an edit box) must not run a command of the window behind it.
TEST_F(Frames, TheMainWindowsAcceleratorsServeOtherWindowsOnlyWhileItIsEnabled) {
  afxWinApp app;
  MainFrame* frame = MakeFrame(false, false);
  ASSERT_NE(frame, nullptr);
  app.m_pMainWnd = frame;
  Log log;
  frame->log = &log;
  const ACCEL ctrlN{static_cast<std::uint8_t>(FVIRTKEY | FCONTROL), 'N', 100};
  frame->m_hAccelTable = CreateAcceleratorTable(&ctrlN, 1);
  ASSERT_NE(frame->m_hAccelTable, nullptr);
  auto* popup = new afxFrameWnd;
  RECT place{0, 0, 200, 100};
  ASSERT_TRUE(popup->Create(nullptr, "Pane", WS_POPUP | WS_CAPTION | WS_VISIBLE, place, frame));
  auto pressCtrlN = [&] {
    SetActiveWindow(popup->m_hWnd);
    SetFocus(popup->m_hWnd);
    wcInjectKeyStroke('N', false, true);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT) app.PumpMessage();
  };
  pressCtrlN();
  EXPECT_EQ(log, Log{"new"});
  EnableWindow(frame->m_hWnd, FALSE);
  pressCtrlN();
  EXPECT_EQ(log, Log{"new"});
  EnableWindow(frame->m_hWnd, TRUE);
  popup->DestroyWindow();
  frame->DestroyWindow();
}

// ---- Command UI of bars and panes ------------------------------------------------
TEST_F(Frames, IdleUpdatesSetButtonsAndPanesThroughTheActiveViewDocumentAndFrame) {
  afxWinApp app;
  MainFrame* frame = MakeFrame(true, true);
  ASSERT_NE(frame, nullptr);
  app.m_pMainWnd = frame;
  afxStatusBar& bar = frame->statusBar;
  bar.SetPaneInfo(1, 500, SBPS_NORMAL, 60);
  bar.SetPaneInfo(2, 501, SBPS_NORMAL, 40);
  bar.SetPaneText(2, "CAPS");
  // Pane rectangles: fixed panes at the right, the first pane stretching.
  RECT client;
  bar.GetClientRect(&client);
  int cw = client.right;
  int spare = cw - (60 + 6) - (40 + 6) - 2 * wxStatusGap;
  RECT r;
  bar.GetItemRect(0, &r);
  EXPECT_TRUE(SameRect(r, RECT{0, wxStatusBorderY, spare, client.bottom}));
  bar.GetItemRect(1, &r);
  EXPECT_TRUE(SameRect(r, RECT{spare + 2, wxStatusBorderY, spare + 2 + 66, client.bottom}));
  bar.GetItemRect(2, &r);
  EXPECT_EQ(r.right, cw);
  // The window text is the first id-0 pane's text.
  EXPECT_EQ(bar.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Prompt")), 0);
  EXPECT_EQ(bar.GetPaneText(0), "Prompt");
  EXPECT_EQ(GetWindowTextString(bar.m_hWnd), "Prompt");

  // A child with a view of a document: the document's handler for 501 comes
  // before the frame's, which would disable the pane.
  Document doc;
  afxMDIChildWnd* child = MakeChild(frame, "Smith");
  ASSERT_NE(child, nullptr);
  auto* view = new afxView;
  doc.AddView(view);
  RECT none{0, 0, 0, 0};
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, none, child->m_hWnd, AFX_IDW_PANE_FIRST));
  child->SetActiveView(view, false);
  child->RecalcLayout();
  RECT viewRect;
  view->GetClientRect(&viewRect);
  RECT childClient;
  child->GetClientRect(&childClient);
  EXPECT_TRUE(SameRect(viewRect, childClient));

  app.OnIdle(0);
  HWND tb = frame->toolBar.m_hWnd;
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONENABLED, 100, 0), 1);  // a handler exists
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONENABLED, 101, 0), 0);  // none: disabled
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONCHECKED, 102, 0), 1);
  EXPECT_EQ(bar.GetPaneText(1), "Computing    ");
  EXPECT_EQ(bar.GetPaneStyle(2) & SBPS_DISABLED, 0u);
  char shown[32] = {};
  bar.SendMessage(SB_GETTEXT, 2, reinterpret_cast<LPARAM>(shown));
  EXPECT_STREQ(shown, "CAPS");
  // Without the child the frame's handler disables pane 2: its text is kept
  // but not shown.
  child->DestroyWindow();
  EXPECT_TRUE(doc.GetViews().empty());
  app.OnIdle(0);
  EXPECT_NE(bar.GetPaneStyle(2) & SBPS_DISABLED, 0u);
  bar.SendMessage(SB_GETTEXT, 2, reinterpret_cast<LPARAM>(shown));
  EXPECT_STREQ(shown, "");
  EXPECT_EQ(bar.GetPaneText(2), "CAPS");

  // A press on an enabled button sends its command to the frame.
  Log log;
  frame->log = &log;
  RECT item;
  frame->toolBar.GetItemRect(0, &item);
  wcInjectClick(tb, POINT{item.left + 5, item.top + 5});
  frame->toolBar.GetItemRect(1, &item);
  wcInjectClick(tb, POINT{item.left + 5, item.top + 5});  // disabled: nothing
  Pump();
  EXPECT_EQ(log, (Log{"new"}));

  // Menu prompts go to the status bar; leaving the menu shows the idle text.
  frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(100, 0), 1);
  EXPECT_EQ(bar.GetPaneText(0), "Start a new return");
  frame->SendMessage(WM_EXITMENULOOP, 0, 0);
  EXPECT_EQ(bar.GetPaneText(0), "Ready");

  // The status-bar toggle hides the bar and gives the client its place.
  RECT mdiBefore = InParent(frame->m_hWndMDIClient);
  frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(bar.IsVisible());
  RECT frameClient;
  frame->GetClientRect(&frameClient);
  EXPECT_TRUE(SameRect(InParent(frame->m_hWndMDIClient),
                       RECT{mdiBefore.left, mdiBefore.top, mdiBefore.right, frameClient.bottom}));
  frame->DestroyWindow();
  app.m_pMainWnd = nullptr;
}

// A child frame that keeps itself when asked to close.
class StayingChild : public afxMDIChildWnd {
 public:
  void OnClose() {}
  AFX_DECLARE_MESSAGE_MAP()
};
AFX_BEGIN_MESSAGE_MAP(StayingChild, afxMDIChildWnd)
AFX_ON_WM_CLOSE()
AFX_END_MESSAGE_MAP()

afxView* AddView(afxDocument* doc, afxFrameWnd* frame) {
  auto* view = new afxView;
  doc->AddView(view);
  RECT none{0, 0, 0, 0};
  return view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, none, frame->m_hWnd, AFX_IDW_PANE_FIRST) ? view : nullptr;
}

TEST_F(Frames, ClosingADocumentClosesTheFramesOfItsViewsButNotTheMainWindow) {
  afxWinApp app;
  MainFrame* frame = MakeFrame(false, false);
  ASSERT_NE(frame, nullptr);
  app.m_pMainWnd = frame;
  Document doc;
  afxMDIChildWnd* one = MakeChild(frame, "One");
  afxMDIChildWnd* two = MakeChild(frame, "Two");
  ASSERT_TRUE(one && two);
  ASSERT_NE(AddView(&doc, one), nullptr);
  ASSERT_NE(AddView(&doc, two), nullptr);
  ASSERT_NE(AddView(&doc, two), nullptr);  // a second view in the same frame
  afxView* inMain = AddView(&doc, frame);   // a view right in the main window
  ASSERT_NE(inMain, nullptr);
  const HWND children[] = {one->m_hWnd, two->m_hWnd};
  const HWND inMainWnd = inMain->m_hWnd;

  doc.Close(0);
  EXPECT_TRUE(doc.GetViews().empty());
  for (HWND h : children) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(IsWindow(inMainWnd));
  EXPECT_TRUE(IsWindow(frame->m_hWnd));

  // Asked first: a frame that keeps itself on WM_CLOSE stays with its view;
  // a plain child closes.
  auto* staying = new StayingChild;
  ASSERT_TRUE(staying->Create(nullptr, "Staying", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              afxFrameWnd::rectDefault, frame));
  afxMDIChildWnd* plain = MakeChild(frame, "Plain");
  ASSERT_NE(AddView(&doc, staying), nullptr);
  ASSERT_NE(AddView(&doc, plain), nullptr);
  const HWND plainWnd = plain->m_hWnd;
  doc.Close(1);
  EXPECT_TRUE(IsWindow(staying->m_hWnd));
  EXPECT_FALSE(IsWindow(plainWnd));
  EXPECT_EQ(doc.GetViews().size(), 1u);
  doc.Close(0);
  EXPECT_TRUE(doc.GetViews().empty());
  frame->DestroyWindow();
  app.m_pMainWnd = nullptr;
}

// ---- Property sheets ----------------------------------------------------------------
class StepPage : public afxPropertyPage {
 public:
  StepPage(UINT id, int position, Log* log) : afxPropertyPage(id), position(position), log(log) {}
  int position;  // 0 first, 1 middle, 2 last
  Log* log;
  LRESULT next = 0;
  bool finish = true;
  bool cancel = true;
  std::string Name() const { return std::to_string(m_nIDTemplate); }
  bool OnSetActive() override {
    log->push_back("set " + Name());
    static const DWORD kButtons[] = {PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_FINISH};
    GetSheet()->SetWizardButtons(kButtons[position]);
    return true;
  }
  LRESULT OnWizardNext() override {
    log->push_back("next " + Name());
    return next;
  }
  LRESULT OnWizardBack() override {
    log->push_back("back " + Name());
    return 0;
  }
  bool OnWizardFinish() override {
    log->push_back("finish " + Name());
    return finish;
  }
  bool OnQueryCancel() override { return cancel; }
};

bool Visible(HWND sheet, int id) { return IsWindowVisible(GetDlgItem(sheet, id)) != 0; }
bool Enabled(HWND sheet, int id) { return IsWindowEnabled(GetDlgItem(sheet, id)) != 0; }

TEST_F(Frames, AWizardStepsByNextAndBackJumpsToTemplatesAndEndsWithFinish) {
  Log log;
  StepPage first(410, 0, &log), middle(411, 1, &log), last(412, 2, &log);
  afxPropertySheet sheet("New return");
  sheet.AddPage(&first);
  sheet.AddPage(&middle);
  sheet.AddPage(&last);
  sheet.SetWizardMode();
  ASSERT_TRUE(sheet.Create());
  HWND h = sheet.m_hWnd;
  EXPECT_EQ(log, (Log{"set 410"}));
  EXPECT_FALSE(IsWindowVisible(sheet.GetTabControl()));
  EXPECT_TRUE(first.IsWindowVisible());
  EXPECT_FALSE(middle.IsWindowVisible());
  EXPECT_TRUE(Visible(h, wxSheetNextId) && Enabled(h, wxSheetNextId));
  EXPECT_FALSE(Enabled(h, wxSheetBackId));
  EXPECT_FALSE(Visible(h, wxSheetFinishId));
  EXPECT_EQ(GetWindowTextString(h), "New return");

  // Next goes to the neighbour; Back returns.
  sheet.PressButton(PSBTN_NEXT);
  Pump();
  EXPECT_EQ(sheet.GetActivePage(), &middle);
  EXPECT_TRUE(middle.IsWindowVisible());
  EXPECT_FALSE(first.IsWindowVisible());
  EXPECT_TRUE(Enabled(h, wxSheetBackId));
  sheet.PressButton(PSBTN_BACK);
  Pump();
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  // A page answering a template id jumps there; -1 stays.
  first.next = 412;
  sheet.PressButton(PSBTN_NEXT);
  Pump();
  EXPECT_EQ(sheet.GetActivePage(), &last);
  EXPECT_TRUE(Visible(h, wxSheetFinishId) && Enabled(h, wxSheetFinishId));
  EXPECT_FALSE(Visible(h, wxSheetNextId));
  last.next = -1;
  sheet.PressButton(PSBTN_NEXT);
  Pump();
  EXPECT_EQ(sheet.GetActivePage(), &last);
  // A page refusing Finish or Cancel keeps the wizard open.
  last.finish = false;
  last.cancel = false;
  sheet.PressButton(PSBTN_FINISH);
  sheet.PressButton(PSBTN_CANCEL);
  Pump();
  EXPECT_NE(sheet.SendMessage(PSM_GETCURRENTPAGEHWND), 0);
  last.finish = true;
  sheet.PressButton(PSBTN_FINISH);
  Pump();
  EXPECT_EQ(sheet.SendMessage(PSM_GETCURRENTPAGEHWND), 0);
  EXPECT_EQ(wxSheetResult(h), ID_WIZFINISH);
  EXPECT_EQ(log, (Log{"set 410", "next 410", "set 411", "back 411", "set 410", "next 410", "set 412", "next 412",
                      "finish 412", "finish 412"}));
  // Finish text: Finish alone, with its new text.
  sheet.SetFinishText("Create");
  EXPECT_EQ(GetWindowTextString(GetDlgItem(h, wxSheetFinishId)), "Create");
  EXPECT_FALSE(Visible(h, wxSheetBackId));
  sheet.DestroyWindow();
  EXPECT_EQ(first.m_hWnd, nullptr);

  // Modally the responder walks it: Next, Next, Finish; then, the second
  // time, Cancel.
  log.clear();
  first.next = 0;
  responder.AnswerWith(410, [](HWND s) {
    for (WPARAM b : {PSBTN_NEXT, PSBTN_NEXT, PSBTN_FINISH}) SendMessage(s, PSM_PRESSBUTTON, b, 0);
  });
  responder.Answer(410, IDCANCEL);
  EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
  EXPECT_EQ(log, (Log{"set 410", "next 410", "set 411", "next 411", "set 412", "finish 412"}));
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

class TabPage : public afxPropertyPage {
 public:
  TabPage(UINT id, Log* log) : afxPropertyPage(id), log(log) {}
  Log* log;
  bool leave = true;
  std::string Name() const { return std::to_string(m_nIDTemplate); }
  bool OnSetActive() override {
    log->push_back("set " + Name());
    return true;
  }
  bool OnKillActive() override {
    log->push_back("kill " + Name());
    return leave;
  }
  bool OnApply() override {
    log->push_back("apply " + Name());
    return true;
  }
};

TEST_F(Frames, ATabbedSheetSwitchesPagesByItsTabsAndAppliesEveryPageOnOK) {
  Log log;
  TabPage general(420, &log), details(421, &log);
  afxPropertySheet sheet("Options");
  sheet.AddPage(&general);
  sheet.AddPage(&details);
  // Modal: the page fills the tab's display area; OK, Cancel and Apply
  // stand below it, right-aligned, Apply disabled until a page reports a
  // change. Cancel resets the pages.
  responder.AnswerWith(420, [&](HWND h) {
    HWND tab = reinterpret_cast<HWND>(SendMessage(h, PSM_GETTABCONTROL, 0, 0));
    RECT display = InParent(tab);
    SendMessage(tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&display));
    RECT page = InParent(general.m_hWnd);
    EXPECT_EQ(page.left, display.left);
    EXPECT_EQ(page.top, display.top);
    RECT ok = InParent(GetDlgItem(h, IDOK)), cancel = InParent(GetDlgItem(h, IDCANCEL));
    RECT apply = InParent(GetDlgItem(h, wxSheetApplyId));
    EXPECT_EQ(ok.right + 6, cancel.left);
    EXPECT_EQ(cancel.right + 6, apply.left);
    EXPECT_GT(ok.top, InParent(tab).bottom);
    EXPECT_FALSE(Enabled(h, wxSheetApplyId));
    general.SetModified();
    EXPECT_TRUE(Enabled(h, wxSheetApplyId));
    SendMessage(h, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);

  // The first page's first control takes the keys when the sheet opens;
  // Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and
  // Ctrl+Page Up to the previous one, round the ends; each page taken
  // gives the keys to its first control.
  log.clear();
  std::vector<int> focused;
  auto app = std::make_unique<afxWinApp>();  // its message filter hands keys to the windows
  sheet.m_nLoopId = 4200;  // the run above keeps its answer for loop 420
  responder.AnswerWith(4200, [&](HWND h) {
    focused.push_back(GetDlgCtrlID(GetFocus()));
    if (focused.size() > 1) {
      SendMessage(h, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      return;
    }
    wcInjectKeyStroke(VK_TAB, false, true);
    wcInjectKeyStroke(VK_TAB, false, true);
    wcInjectKeyStroke(VK_TAB, true, true);
    wcInjectKeyStroke(VK_PRIOR, false, true);
    wcInjectKeyStroke(VK_NEXT, false, true);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  ASSERT_EQ(focused.size(), 2u);
  EXPECT_EQ(focused[0], 1011) << "the first page's edit";
  EXPECT_EQ(focused[1], 1012) << "the second page's edit";
  EXPECT_EQ(log, (Log{"set 420", "kill 420", "set 421", "kill 421", "set 420", "kill 420", "set 421", "kill 421",
                      "set 420", "kill 420", "set 421"}));
  sheet.m_nLoopId = 0;
  app.reset();

  // Modeless: the standard buttons are hidden and their row goes.
  ASSERT_TRUE(sheet.Create());
  HWND h = sheet.m_hWnd;
  HWND tab = sheet.GetTabControl();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(IsWindowVisible(tab));
  EXPECT_FALSE(Visible(h, IDOK));
  RECT client;
  GetClientRect(h, &client);
  EXPECT_EQ(client.bottom, InParent(tab).bottom + 7);
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 2);
  char text[32] = {};
  TCITEM item;
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "Details");
  log.clear();

  // A press on the second tab leaves the first page for the second.
  RECT second;
  SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  wcInjectClick(tab, POINT{second.left + 3, second.top + 3});
  Pump();
  EXPECT_EQ(sheet.GetActivePage(), &details);
  EXPECT_TRUE(details.IsWindowVisible());
  EXPECT_FALSE(general.IsWindowVisible());
  EXPECT_EQ(log, (Log{"kill 420", "set 421"}));
  // A page that will not be left keeps its tab.
  details.leave = false;
  RECT firstTab;
  SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&firstTab));
  wcInjectClick(tab, POINT{firstTab.left + 3, firstTab.top + 3});
  Pump();
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(sheet.GetActivePage(), &details);
  EXPECT_FALSE(sheet.SetActivePage(0));
  details.leave = true;
  EXPECT_TRUE(sheet.SetActivePage(&general));
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
  log.clear();
  // OK: the current page is left, then every page applies.
  sheet.PressButton(PSBTN_OK);
  Pump();
  EXPECT_EQ(log, (Log{"kill 420", "apply 420", "apply 421"}));
  EXPECT_EQ(wxSheetResult(h), IDOK);
  sheet.DestroyWindow();
}

}  // namespace
