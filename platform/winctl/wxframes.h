// The frame-side controls of our window system: the MDI client with the
// default procedures of MDI frames and children, the tool bar
// ("ToolbarWindow32"), the status bar ("msctls_statusbar32") and property
// sheets with their pages and wizard mode. Like the other controls they are
// window classes of the window core, drawn through the drawing layer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/winctl/winctl.h"

// Registers the classes of this header (the MDI client, tool bar and status
// bar); the functions below call it themselves.
void wxRegisterFrameControls();

// ---- MDI ----------------------------------------------------------------------
inline constexpr UINT WM_MDICREATE = 0x0220;
inline constexpr UINT WM_MDIDESTROY = 0x0221;
inline constexpr UINT WM_MDIRESTORE = 0x0223;
inline constexpr UINT WM_MDINEXT = 0x0224;  // wParam the child (null: the active one), lParam nonzero: previous
inline constexpr UINT WM_MDIMAXIMIZE = 0x0225;
inline constexpr UINT WM_MDITILE = 0x0226;     // wParam MDITILE_ flags
inline constexpr UINT WM_MDICASCADE = 0x0227;  // wParam MDITILE_SKIPDISABLED
inline constexpr UINT WM_MDIICONARRANGE = 0x0228;
inline constexpr UINT WM_MDISETMENU = 0x0230;    // wParam frame menu, lParam window popup (null: keep)
inline constexpr UINT WM_MDIREFRESHMENU = 0x0234;
inline constexpr WPARAM MDITILE_VERTICAL = 0x0000;
inline constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;
inline constexpr WPARAM MDITILE_SKIPDISABLED = 0x0002;
inline constexpr char MDICLIENT_CLASS[] = "MDIClient";

// The creation parameter of an MDI client: the Window popup that lists the
// children and the id of the first child (children take ids from it on, in
// creation order; a gone child's id is taken by the last one).
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu = nullptr;
  UINT idFirstChild = 0xFF00;
};

// WM_MDICREATE's parameter. CW_USEDEFAULT places the child at the next
// cascade step with three quarters of the client area. The child keeps the
// styles asked for; with WS_VISIBLE it is shown and activated (maximised
// when the active child is), else it stays hidden and inactive.
struct MDICREATESTRUCT {
  const char* szClass = nullptr;
  const char* szTitle = nullptr;
  HINSTANCE hOwner = nullptr;
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  int cx = CW_USEDEFAULT;
  int cy = CW_USEDEFAULT;
  DWORD style = 0;
  LPARAM lParam = 0;
};

// The MDI client's children in creation order (the order of their ids).
std::vector<HWND> wxMDIChildren(HWND client);

// The default handling of an MDI frame: WM_COMMAND of a child's id from the
// Window popup activates that child (restoring a minimised one), WM_SIZE
// sizes the client to the whole client area, WM_SETFOCUS passes the focus to
// the client (and so to the active child).
LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
// The default handling of an MDI child: WM_CLOSE asks the client to destroy
// it, a press or the focus activates it, system commands act on it within
// the client, a new title refreshes the Window popup.
LRESULT DefMDIChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);

// The MDI keys of a frame's message loop: Ctrl+F6 (Shift: backwards)
// activates the next child, Ctrl+F4 closes the active one. True when the
// message was such a key (it is then handled).
BOOL TranslateMDISysAccel(HWND client, const MSG* msg);

// Deferred positioning: moves collected by DeferWindowPos are carried out
// together by EndDeferWindowPos (in the order given).
struct wxDeferredMoves;
using HDWP = wxDeferredMoves*;
HDWP BeginDeferWindowPos(int count);
// Answers the same handle (null when it was null).
HDWP DeferWindowPos(HDWP moves, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP moves);

// ---- Tool bar ("ToolbarWindow32") --------------------------------------------
inline constexpr char TOOLBARCLASSNAME[] = "ToolbarWindow32";
inline constexpr BYTE TBSTATE_CHECKED = 0x01;
inline constexpr BYTE TBSTATE_PRESSED = 0x02;
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTATE_HIDDEN = 0x08;
inline constexpr BYTE TBSTATE_INDETERMINATE = 0x10;
inline constexpr BYTE TBSTYLE_BUTTON = 0x00;
inline constexpr BYTE TBSTYLE_SEP = 0x01;
inline constexpr BYTE TBSTYLE_CHECK = 0x02;
inline constexpr BYTE TBSTYLE_GROUP = 0x04;
inline constexpr BYTE TBSTYLE_CHECKGROUP = TBSTYLE_GROUP | TBSTYLE_CHECK;

struct TBBUTTON {
  int iBitmap = 0;  // image index; a separator's width (0: 8 pixels)
  int idCommand = 0;
  BYTE fsState = TBSTATE_ENABLED;
  BYTE fsStyle = TBSTYLE_BUTTON;
  UINT_PTR dwData = 0;
  INT_PTR iString = 0;
};
// hInst null: nID is an HBITMAP the tool bar copies (the caller keeps its own).
struct TBADDBITMAP {
  HINSTANCE hInst = nullptr;
  UINT_PTR nID = 0;
};

inline constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;  // wParam the id, lParam on
inline constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
inline constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
inline constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
inline constexpr UINT TB_INDETERMINATE = WM_USER + 5;
inline constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
inline constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
inline constexpr UINT TB_ISBUTTONPRESSED = WM_USER + 11;
inline constexpr UINT TB_SETSTATE = WM_USER + 17;
inline constexpr UINT TB_GETSTATE = WM_USER + 18;    // -1 for no such button
inline constexpr UINT TB_ADDBITMAP = WM_USER + 19;   // wParam image count, lParam TBADDBITMAP*; answers the first index
inline constexpr UINT TB_ADDBUTTONS = WM_USER + 20;  // wParam count, lParam TBBUTTON*
inline constexpr UINT TB_INSERTBUTTON = WM_USER + 21;
inline constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
inline constexpr UINT TB_GETBUTTON = WM_USER + 23;  // wParam index, lParam TBBUTTON*
inline constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
inline constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
inline constexpr UINT TB_GETITEMRECT = WM_USER + 29;  // wParam index, lParam RECT*
inline constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
inline constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;  // lParam MAKELONG(cx, cy)
inline constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
inline constexpr UINT TB_AUTOSIZE = WM_USER + 33;
inline constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;
// Where the first button starts in the tool bar's client area.
inline constexpr int wxToolBarIndentX = 4;
inline constexpr int wxToolBarIndentY = 2;

// ---- Status bar ("msctls_statusbar32") ---------------------------------------
inline constexpr char STATUSCLASSNAME[] = "msctls_statusbar32";
inline constexpr UINT SB_SETTEXT = WM_USER + 1;  // wParam index | SBT_ flags, lParam the text
inline constexpr UINT SB_GETTEXT = WM_USER + 2;  // answers MAKELONG(length, SBT_ flags)
inline constexpr UINT SB_GETTEXTLENGTH = WM_USER + 3;
inline constexpr UINT SB_SETPARTS = WM_USER + 4;  // wParam count, lParam int* right edges (-1: to the end)
inline constexpr UINT SB_GETPARTS = WM_USER + 6;
inline constexpr UINT SB_GETBORDERS = WM_USER + 7;
inline constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
inline constexpr UINT SB_GETRECT = WM_USER + 10;  // wParam index, lParam RECT*
inline constexpr WPARAM SBT_NOBORDERS = 0x0100;
inline constexpr WPARAM SBT_POPOUT = 0x0200;
inline constexpr WPARAM SBT_OWNERDRAW = 0x1000;
// Horizontal border, vertical border and the gap between parts, in pixels.
inline constexpr int wxStatusBorderX = 0;
inline constexpr int wxStatusBorderY = 2;
inline constexpr int wxStatusGap = 2;

// ---- Property sheets ------------------------------------------------------------
inline constexpr DWORD PSH_PROPTITLE = 0x00000001;
inline constexpr DWORD PSH_USEPSTARTPAGE = 0x00000040;
inline constexpr DWORD PSH_WIZARD = 0x00000020;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
inline constexpr DWORD PSH_HASHELP = 0x00000200;
inline constexpr DWORD PSH_MODELESS = 0x00000400;
inline constexpr DWORD PSP_USETITLE = 0x00000008;
inline constexpr DWORD PSP_HASHELP = 0x00000020;

inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;  // wParam index; answers whether it changed
inline constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
inline constexpr UINT PSM_ADDPAGE = WM_USER + 103;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
inline constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
inline constexpr UINT PSM_APPLY = WM_USER + 110;
inline constexpr UINT PSM_SETTITLE = WM_USER + 111;        // wParam PSH_PROPTITLE or 0, lParam the text
inline constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;   // lParam PSWIZB_ flags
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;     // wParam PSBTN_; the press is posted
inline constexpr UINT PSM_SETFINISHTEXT = WM_USER + 115;   // lParam the text
inline constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
inline constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;  // null once the sheet has closed
inline constexpr LPARAM PSWIZB_BACK = 0x1;
inline constexpr LPARAM PSWIZB_NEXT = 0x2;
inline constexpr LPARAM PSWIZB_FINISH = 0x4;
inline constexpr LPARAM PSWIZB_DISABLEDFINISH = 0x8;
inline constexpr WPARAM PSBTN_BACK = 0;
inline constexpr WPARAM PSBTN_NEXT = 1;
inline constexpr WPARAM PSBTN_FINISH = 2;
inline constexpr WPARAM PSBTN_OK = 3;
inline constexpr WPARAM PSBTN_APPLYNOW = 4;
inline constexpr WPARAM PSBTN_CANCEL = 5;
inline constexpr WPARAM PSBTN_HELP = 6;

// Notifications to pages: WM_NOTIFY with a PSHNOTIFY from the sheet (idFrom
// 0). The page answers through its result (SetDlgMsgResult in a dialog
// procedure).
inline constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);   // 0 accepts, -1 skips the page
inline constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);  // nonzero keeps the page
inline constexpr UINT PSN_APPLY = static_cast<UINT>(-202);       // PSNRET_ answers
inline constexpr UINT PSN_RESET = static_cast<UINT>(-203);
inline constexpr UINT PSN_HELP = static_cast<UINT>(-205);
inline constexpr UINT PSN_WIZBACK = static_cast<UINT>(-206);  // 0 previous, -1 stay, else a template id
inline constexpr UINT PSN_WIZNEXT = static_cast<UINT>(-207);  // 0 next, -1 stay, else a template id
inline constexpr UINT PSN_WIZFINISH = static_cast<UINT>(-208);  // nonzero keeps the sheet open
inline constexpr UINT PSN_QUERYCANCEL = static_cast<UINT>(-209);  // nonzero keeps the sheet open
inline constexpr LRESULT PSNRET_NOERROR = 0;
inline constexpr LRESULT PSNRET_INVALID = 1;
inline constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam = 0;
};

// Control ids of a sheet.
inline constexpr int wxSheetTabId = 0x3020;     // 12320
inline constexpr int wxSheetApplyId = 0x3021;   // 12321
inline constexpr int wxSheetBackId = 0x3023;    // 12323
inline constexpr int wxSheetNextId = 0x3024;    // 12324
inline constexpr int wxSheetFinishId = 0x3025;  // 12325, also a wizard's answer for Finish
inline constexpr int wxSheetHelpId = 0xE146;    // 57670

struct PROPSHEETPAGE {
  DWORD dwFlags = 0;
  HINSTANCE hInstance = nullptr;  // null: the current resource module
  UINT templateId = 0;
  std::string title;  // with PSP_USETITLE, the tab's text (else the template's caption)
  DLGPROC pfnDlgProc;
  LPARAM lParam = 0;  // WM_INITDIALOG's lParam
  // Called with the page's window before its first message (the framework
  // attaches its page object here).
  std::function<void(HWND)> onCreate;
};

struct PROPSHEETHEADER {
  DWORD dwFlags = 0;
  HWND hwndParent = nullptr;
  std::string caption;
  UINT nStartPage = 0;
  std::vector<PROPSHEETPAGE> pages;
  // Called with the sheet's window before its first message.
  std::function<void(HWND)> onCreate;
  // The modal loop's id (the responder answers sheets by it).
  UINT loopId = 0;
  // Window styles added to the sheet's (WS_THICKFRAME makes it resizable).
  DWORD extraStyle = 0;
};

// Makes the sheet: a dialog holding a tab control (hidden in wizard mode),
// every page as a child dialog (made at once, hidden until it is active),
// and the buttons: OK, Cancel, Apply (unless PSH_NOAPPLYNOW) and Help (with
// PSH_HASHELP), or in wizard mode Back, Next, Finish (in Next's place),
// Cancel and Help. The start page gets PSN_SETACTIVE. With PSH_MODELESS it
// answers the sheet's window (null on failure); otherwise it runs the sheet
// modally under the header's loop id and answers IDOK, IDCANCEL or
// wxSheetFinishId by the button that ended it (-1 when it could not be made).
// A sheet ended while no modal loop runs for it stays as a window whose
// PSM_GETCURRENTPAGEHWND answers null; its owner destroys it. A template
// that cannot be read makes the sheet fail.
INT_PTR PropertySheet(const PROPSHEETHEADER& header);
// The button that ended a sheet (IDOK, IDCANCEL, wxSheetFinishId), 0 while
// it runs.
int wxSheetResult(HWND sheet);
// The sheet's pages in order (their windows).
std::vector<HWND> wxSheetPages(HWND sheet);
