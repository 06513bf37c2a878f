/*
 * Builds a sample main window with a menu, a tool bar, a status bar and two document windows, and
 * can save a picture of it as PNG. pdBuildDemoFrame creates the frame first and hangs the rest on
 * it; if a later step fails it destroys the frame window and returns null. The frame owns the two
 * documents, and each view reads its title through its document pointer. Menu items and the status
 * pane get their state from the update handlers in the message map, which an explicit idle round
 * triggers before the frame is returned. pdRenderPng then takes such a frame and captures its
 * window.
 */
#include "tools/platformdemo/demo.h"

#include <memory>

namespace {

// A document holding a name, shown by its views.
class DemoDocument : public afxDocument {};

// A view that draws its document's title and a few lines of a form.
class DemoView : public afxView {
 public:
  void OnDraw(HDC dc) override {
    RECT rc;
    GetClientRect(&rc);
    // Win32 accepts a system colour index plus one in place of a brush handle; such a value is not
    // a created brush and needs no deletion.
    FillRect(dc, &rc, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The previous font is kept and selected again at the end, since the device context belongs to
    // the caller.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const std::string title = m_pDocument ? m_pDocument->GetTitle() : std::string();
    RECT line{8, 8, rc.right - 8, 24};
    DrawText(dc, title.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    static const char* const kLines[] = {"1  Wages, salaries, tips", "2  Taxable interest", "3  Ordinary dividends"};
    // Rows are 20 pixels apart, at y 32, 52 and 72, each with an 80 pixel wide box whose right
    // edge is 10 pixels from the window's edge.
    int y = 32;
    for (const char* text : kLines) {
      RECT r{8, y, rc.right - 8, y + 16};
      DrawText(dc, text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
      RECT box{rc.right - 90, y, rc.right - 10, y + 14};
      FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      y += 20;
    }
    SelectObject(dc, old);
  }
};

class DemoFrame : public afxMDIFrameWnd {
 public:
  afxToolBar toolBar;
  afxStatusBar statusBar;
  // Owned here, while the views just point to them, so the documents must stay alive as long as a
  // view may draw.
  std::unique_ptr<DemoDocument> documents[2];

  void OnNew() {}
  // Goes through WM_CLOSE, so the menu command ends the window the same way as its close button.
  void OnExit() { SendMessage(WM_CLOSE); }
  void OnUpdatePrint(afxCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }
  void OnUpdateState(afxCmdUI* ui) { ui->SetText(MDIGetActive() ? "Two returns open" : "No return"); }
  AFX_DECLARE_MESSAGE_MAP()
};

AFX_BEGIN_MESSAGE_MAP(DemoFrame, afxMDIFrameWnd)
AFX_ON_COMMAND(pdCmdNew, OnNew)
AFX_ON_COMMAND(pdCmdExit, OnExit)
AFX_ON_UPDATE_COMMAND_UI(pdCmdPrint, OnUpdatePrint)
AFX_ON_UPDATE_COMMAND_UI(pdPaneState, OnUpdateState)
AFX_END_MESSAGE_MAP()

HMENU BuildMenu() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, pdCmdNew, "&New\tCtrl+N");
  AppendMenu(file, MF_STRING, pdCmdPrint, "&Print...");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING, pdCmdExit, "E&xit");
  HMENU view = CreatePopupMenu();
  AppendMenu(view, MF_STRING, ID_VIEW_TOOLBAR, "&Tool Bar");
  AppendMenu(view, MF_STRING, ID_VIEW_STATUS_BAR, "&Status Bar");
  HMENU window = CreatePopupMenu();
  AppendMenu(window, MF_STRING, ID_WINDOW_CASCADE, "&Cascade");
  AppendMenu(window, MF_STRING, ID_WINDOW_TILE_HORZ, "&Tile");
  AppendMenu(window, MF_STRING, ID_WINDOW_ARRANGE, "&Arrange Icons");
  // Once attached with MF_POPUP, a popup is destroyed together with the bar, so a single
  // DestroyMenu on the result is enough.
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), "&Window");
  return bar;
}

// Four 16 x 15 pictures on the button face: a page, a printer, cascaded and
// tiled windows.
HBITMAP BuildPictures() {
  HBITMAP strip = CreateBitmap(64, 15, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  // Either handle may have failed, so whichever one exists is released before giving up.
  if (!strip || !dc) {
    if (strip) DeleteObject(strip);
    if (dc) DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all{0, 0, 64, 15};
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(dc, &all, face);
  // Fills first and frames afterwards, because the one pixel border lies inside the rectangle and
  // would be painted over otherwise.
  auto box = [&](RECT r, HBRUSH fill) {
    FillRect(dc, &r, fill);
    FrameRect(dc, &r, black);
  };
  box(RECT{3, 1, 13, 14}, white);
  // Each picture stays within its own 16 pixel cell: the printer spans x 17 to 31 of the cell from
  // 16 to 32.
  box(RECT{17, 6, 31, 12}, face);
  box(RECT{20, 1, 28, 6}, white);
  box(RECT{33, 1, 43, 9}, blue);
  box(RECT{37, 5, 47, 13}, blue);
  box(RECT{49, 1, 63, 7}, blue);
  box(RECT{49, 8, 63, 14}, blue);
  // The bitmap must leave the device context before it can be used elsewhere. The black brush is a
  // stock object and is therefore missing from the deletions below.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(face);
  DeleteObject(white);
  DeleteObject(blue);
  return strip;
}

}  // namespace

afxMDIFrameWnd* pdBuildDemoFrame() {
  auto* frame = new DemoFrame;
  HMENU menu = BuildMenu();
  RECT place{0, 0, 640, 480};
  if (!frame->Create(nullptr, "Calvarin platform demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place, nullptr, 0)) {
    // The menu is not attached to a window yet, so nothing else would free it. After SetMenu it
    // goes with the frame window.
    DestroyMenu(menu);
    return nullptr;  // the frame deleted itself
  }
  SetMenu(frame->m_hWnd, menu);
  frame->m_hMenuDefault = menu;
  frame->MDISetMenu(menu, afxMDIFrameWnd::GetWindowMenuPopup(menu));
  // The four commands follow the order of the pictures in the strip: page, printer, cascaded,
  // tiled. The separator has no picture.
  static const UINT kButtons[] = {pdCmdNew, pdCmdPrint, ID_SEPARATOR, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ};
  HBITMAP pictures = BuildPictures();
  bool ok = frame->toolBar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP) && pictures &&
            frame->toolBar.SetBitmap(pictures) && frame->toolBar.SetButtons(kButtons, 5) &&
            frame->statusBar.Create(frame) && frame->statusBar.SetIndicators(nullptr, 2);
  // Released on success and failure alike, before the result is tested.
  if (pictures) DeleteObject(pictures);
  if (!ok) {
    frame->DestroyWindow();
    return nullptr;
  }
  // The pane takes the id used in the message map, which is how OnUpdateState comes to supply its
  // text.
  frame->statusBar.SetPaneInfo(1, pdPaneState, SBPS_NORMAL, 110);
  frame->statusBar.SetPaneText(0, "Ready");
  static const char* const kNames[] = {"smith.tax", "jones.tax"};
  for (int i = 0; i < 2; ++i) {
    frame->documents[i] = std::make_unique<DemoDocument>();
    frame->documents[i]->SetPathName(kNames[i]);
    afxCreateContext context;
    context.m_pNewViewClass = nullptr;
    context.m_pCurrentDoc = frame->documents[i].get();
    auto* child = new afxMDIChildWnd;
    if (!child->Create(nullptr, kNames[i], WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault,
                       frame, nullptr)) {
      frame->DestroyWindow();
      return nullptr;
    }
    auto* view = new DemoView;
    // The view joins its document before its window exists, so the title is available by the time
    // it is painted.
    frame->documents[i]->AddView(view);
    // The view starts with no size; RecalcLayout on the child window fits it in below.
    RECT none{0, 0, 0, 0};
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, none, child->m_hWnd, AFX_IDW_PANE_FIRST)) {
      frame->DestroyWindow();
      return nullptr;
    }
    child->SetActiveView(view, false);
    child->RecalcLayout();
  }
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->RecalcLayout();
  // One round of idle updates: bars and panes take their command states.
  afxCallWndProc(frame, frame->m_hWnd, WM_IDLEUPDATECMDUI, 1, 0);
  frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, true, true);
  return frame;
}

bool pdRenderPng(afxMDIFrameWnd* frame, const char* path) {
  if (!frame || !frame->GetSafeHwnd()) return false;
  HBITMAP shot = wxCaptureWindow(frame->m_hWnd);
  if (!shot) return false;
  // The capture is deleted whether or not the file could be written; the result just reports the
  // writing.
  bool ok = wgSaveBitmapPng(shot, path);
  DeleteObject(shot);
  return ok;
}
