// The standard controls, the dialog manager, menus, accelerators and the
// message box of our window system. Controls are window classes of the
// window core ("Button", "Static", "Edit", "ListBox", "ComboBox",
// "ScrollBar", "SysTreeView32", "SysTabControl32", the dialog class "#32770"
// and the menu class "#32768"), drawn through the drawing layer in a plain,
// stable look. They talk to their parents with the usual messages:
// WM_COMMAND notifications, WM_NOTIFY, WM_CTLCOLOR*, and the owner-draw
// requests WM_MEASUREITEM, WM_DRAWITEM and WM_COMPAREITEM.
//
// Every blocking loop here (modal dialogs, message boxes, popup menus and
// the menu bar) runs through the window core's modal-loop helper, so a
// headless run is answered by the responder and never hangs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wincore/wincore.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrtemplates.h"

// Registers the control classes (again after ResetWindowSystem). Dialogs,
// message boxes and menus call it themselves; code that creates controls by
// class name calls it first.
void wxRegisterControls();

// ---- Shared messages and codes ---------------------------------------------
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_NOTIFYFORMAT = 0x0055;

// Owner-draw control kinds, actions and states.
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;  // 0xFFFFFFFF: no item (an empty list showing its focus)
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;  // the control; for menus the menu handle
  HDC hDC = nullptr;
  RECT rcItem;
  UINT_PTR itemData = 0;
};

struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  UINT_PTR itemData = 0;
};

struct COMPAREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  HWND hwndItem = nullptr;
  UINT itemID1 = 0;
  UINT_PTR itemData1 = 0;
  UINT itemID2 = 0;
  UINT_PTR itemData2 = 0;
  DWORD dwLocaleId = 0;
};

struct DELETEITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  HWND hwndItem = nullptr;
  UINT_PTR itemData = 0;
};

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- Buttons ("Button") ------------------------------------------------------
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_USERBUTTON = 0x8;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_LEFTTEXT = 0x20;
inline constexpr DWORD BS_LEFT = 0x100;
inline constexpr DWORD BS_RIGHT = 0x200;
inline constexpr DWORD BS_CENTER = 0x300;
inline constexpr DWORD BS_TOP = 0x400;
inline constexpr DWORD BS_BOTTOM = 0x800;
inline constexpr DWORD BS_VCENTER = 0xC00;
inline constexpr DWORD BS_MULTILINE = 0x2000;
inline constexpr DWORD BS_NOTIFY = 0x4000;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;  // wParam the style, lParam redraw
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
inline constexpr LRESULT BST_PUSHED = 4;
inline constexpr LRESULT BST_FOCUS = 8;

inline constexpr WORD BN_DOUBLECLICKED = 5;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// ---- Statics ("Static") ------------------------------------------------------
inline constexpr DWORD SS_LEFT = 0x00;
inline constexpr DWORD SS_CENTER = 0x01;
inline constexpr DWORD SS_RIGHT = 0x02;
inline constexpr DWORD SS_ICON = 0x03;
inline constexpr DWORD SS_BLACKRECT = 0x04;
inline constexpr DWORD SS_GRAYRECT = 0x05;
inline constexpr DWORD SS_WHITERECT = 0x06;
inline constexpr DWORD SS_BLACKFRAME = 0x07;
inline constexpr DWORD SS_GRAYFRAME = 0x08;
inline constexpr DWORD SS_WHITEFRAME = 0x09;
inline constexpr DWORD SS_SIMPLE = 0x0B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
inline constexpr DWORD SS_OWNERDRAW = 0x0D;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10;
inline constexpr DWORD SS_ETCHEDVERT = 0x11;
inline constexpr DWORD SS_ETCHEDFRAME = 0x12;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr DWORD SS_SUNKEN = 0x1000;

inline constexpr UINT STM_SETICON = 0x0170;  // wParam the icon; answers the previous one
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr WORD STN_CLICKED = 0;
inline constexpr WORD STN_DBLCLK = 1;

// ---- Single-line edits ("Edit") ------------------------------------------------
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;  // not built: multi-line edits are taken as single-line
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr UINT EM_GETSEL = 0x00B0;     // wParam, lParam: DWORD* (may be null); answers MAKELONG(start, end)
inline constexpr UINT EM_SETSEL = 0x00B1;     // start, end (-1 end: the end; -1 start: no selection)
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_REPLACESEL = 0x00C2;  // wParam: can undo; lParam the text
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;   // 0: the largest limit
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_SETMARGINS = 0x00D3;  // wParam EC_ flags, lParam MAKELONG(left, right)
inline constexpr UINT EM_GETMARGINS = 0x00D4;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_POSFROMCHAR = 0x00D6;
inline constexpr UINT EM_CHARFROMPOS = 0x00D7;
inline constexpr WPARAM EC_LEFTMARGIN = 0x0001;
inline constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
inline constexpr WORD EC_USEFONTINFO = 0xFFFF;

inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_ERRSPACE = 0x0500;
inline constexpr WORD EN_MAXTEXT = 0x0501;
inline constexpr WORD EN_HSCROLL = 0x0601;

// ---- List boxes ("ListBox") ----------------------------------------------------
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOREDRAW = 0x0004;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;  // a click toggles an item's selection
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_USETABSTOPS = 0x0080;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
// A click selects one item, Ctrl+click toggles one, Shift+click a range.
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;  // wParam: select, lParam: index (-1: all); multiple-selection lists
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;  // multiple-selection lists; LB_ERR for others
inline constexpr UINT LB_GETSELITEMS = 0x0191;  // wParam: room, lParam: int*; answers the count copied
inline constexpr UINT LB_SETTABSTOPS = 0x0192;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETCARETINDEX = 0x019E;
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
// Ours: replaces every row in one change. wParam rows at lParam (LBROW):
// a row's text (lists that keep strings), its data, and its height in an
// owner-drawn variable list (0: asked of the owner as LB_ADDSTRING asks).
// The rows taken out are told to the owner as LB_RESETCONTENT tells them,
// but for rows of data 0 in a list that keeps strings: they hold nothing
// to free. The rows go in as given (no sorting); the scroll bar and the
// picture change once. Answers the rows added (it stops at the first that
// cannot be), LB_ERR without rows to read.
inline constexpr UINT LB_SETROWS = 0x01C0;
struct LBROW {
  const char* text;
  UINT_PTR data;
  int height;
};
inline constexpr LRESULT LB_OKAY = 0;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;

inline constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2);
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SELCANCEL = 3;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// ---- Combo boxes ("ComboBox"): drop-down lists -------------------------------
inline constexpr DWORD CBS_SIMPLE = 0x0001;  // not built: taken as a drop-down list
inline constexpr DWORD CBS_DROPDOWN = 0x0002;  // not built: taken as a drop-down list
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;  // not built: taken as fixed
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;

inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;  // wParam -1: the selection field, 0: the list's items
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_SETEXTENDEDUI = 0x0155;
inline constexpr UINT CB_GETEXTENDEDUI = 0x0156;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr LRESULT CB_OKAY = 0;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;

inline constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1);
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

// ---- Scroll bars ("ScrollBar") -------------------------------------------------
inline constexpr DWORD SBS_HORZ = 0x0;
inline constexpr DWORD SBS_VERT = 0x1;
// SBM_ messages: see the window core's types.

// ---- Common-control notifications ----------------------------------------------
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT NM_RETURN = static_cast<UINT>(-4);
inline constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
inline constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
inline constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);

// ---- Image lists -----------------------------------------------------------------
struct wxImageList;
using HIMAGELIST = wxImageList*;
inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;
inline constexpr UINT ILD_SELECTED = 0x0004;  // drawn blended with the highlight colour
// Images of one size; null for a size of 0 or above 256.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the images of a strip (as many as its width holds); the mask (may be
// null) is a monochrome bitmap whose 1 bits are transparent. Answers the
// index of the first new image, -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Adds the images of a strip; pixels of the colour mask are transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_Remove(HIMAGELIST list, int index);  // -1: all
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// ---- Tree views ("SysTreeView32") ---------------------------------------------
struct wxTreeItem__;
using HTREEITEM = wxTreeItem__*;
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFD));

inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_BOLD = 0x0010;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;

struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LPARAM lParam = 0;
};

struct TVINSERTSTRUCT {
  HTREEITEM hParent = nullptr;
  HTREEITEM hInsertAfter = nullptr;
  TVITEM item;
};

inline constexpr UINT TV_FIRST = 0x1100;
inline constexpr UINT TVM_INSERTITEM = TV_FIRST + 0;   // lParam TVINSERTSTRUCT*; answers the item
inline constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;   // lParam the item (TVI_ROOT: all)
inline constexpr UINT TVM_EXPAND = TV_FIRST + 2;       // wParam TVE_ code, lParam the item
inline constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;  // wParam text only; lParam RECT* holding the item
inline constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
inline constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
inline constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
inline constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;  // lParam the list; answers the previous one
inline constexpr WPARAM TVSIL_NORMAL = 0;  // TVM_SETIMAGELIST's wParam: the item images
inline constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;  // wParam TVGN_ code, lParam the item
inline constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;   // wParam TVGN_CARET, lParam the item
inline constexpr UINT TVM_GETITEM = TV_FIRST + 12;
inline constexpr UINT TVM_SETITEM = TV_FIRST + 13;
inline constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
inline constexpr UINT TVM_HITTEST = TV_FIRST + 17;  // lParam TVHITTESTINFO*
inline constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr WPARAM TVE_COLLAPSE = 0x0001;
inline constexpr WPARAM TVE_EXPAND = 0x0002;
inline constexpr WPARAM TVE_TOGGLE = 0x0003;
inline constexpr WPARAM TVGN_ROOT = 0x0;
inline constexpr WPARAM TVGN_NEXT = 0x1;
inline constexpr WPARAM TVGN_PREVIOUS = 0x2;
inline constexpr WPARAM TVGN_PARENT = 0x3;
inline constexpr WPARAM TVGN_CHILD = 0x4;
inline constexpr WPARAM TVGN_FIRSTVISIBLE = 0x5;
inline constexpr WPARAM TVGN_NEXTVISIBLE = 0x6;
inline constexpr WPARAM TVGN_PREVIOUSVISIBLE = 0x7;
inline constexpr WPARAM TVGN_CARET = 0x9;
inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVHT_ONITEMINDENT = 0x0008;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
inline constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL;

struct TVHITTESTINFO {
  POINT pt;
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};

inline constexpr UINT TVC_UNKNOWN = 0;
inline constexpr UINT TVC_BYMOUSE = 1;
inline constexpr UINT TVC_BYKEYBOARD = 2;

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;  // TVC_ for selections, TVE_ for expansions
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};

inline constexpr UINT TVN_SELCHANGING = static_cast<UINT>(-401);  // answer nonzero to refuse
inline constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-402);
inline constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(-405);  // answer nonzero to refuse
inline constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(-406);
inline constexpr UINT TVN_DELETEITEM = static_cast<UINT>(-409);

// ---- Tab controls ("SysTabControl32") -----------------------------------------
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
inline constexpr UINT TCIF_PARAM = 0x0008;

struct TCITEM {
  UINT mask = 0;
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = -1;
  LPARAM lParam = 0;
};

inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
inline constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
inline constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
inline constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;  // wParam the index, lParam TCITEM*
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;  // answers the previous selection, -1 when refused
inline constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;  // wParam larger, lParam RECT*
inline constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
inline constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;

inline constexpr UINT TCN_KEYDOWN = static_cast<UINT>(-550);
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);  // answer nonzero to refuse

struct TCHITTESTINFO {
  POINT pt;
  UINT flags = 0;
};

// ---- Dialogs ("#32770") ----------------------------------------------------------
inline constexpr DWORD DS_ABSALIGN = 0x01;
inline constexpr DWORD DS_SYSMODAL = 0x02;
inline constexpr DWORD DS_LOCALEDIT = 0x20;
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_NOIDLEMSG = 0x100;
inline constexpr DWORD DS_SETFOREGROUND = 0x200;
inline constexpr DWORD DS_3DLOOK = 0x04;
inline constexpr DWORD DS_FIXEDSYS = 0x08;
inline constexpr DWORD DS_NOFAILCREATE = 0x10;
inline constexpr DWORD DS_CONTROL = 0x400;
inline constexpr DWORD DS_CENTER = 0x800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;

inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr UINT DM_REPOSITION = WM_USER + 2;

// A dialog procedure: answers nonzero when it handled the message. For
// WM_INITDIALOG, nonzero asks for the focus on the first tab item; for
// WM_CTLCOLOR*, WM_COMPAREITEM, WM_VKEYTOITEM and WM_CHARTOITEM the answer is
// the message's result; for others a handler sets a result with
// SetDlgMsgResult.
using DLGPROC = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

// Makes a dialog from a template: sizes in dialog units of the template's
// font (DS_SETFONT, else the default GUI font), controls in template order
// (the tab order), WM_SETFONT to each, WM_INITDIALOG; shown when the template
// has WS_VISIBLE. module gives icons named by controls. Null when a control
// cannot be made (unless DS_NOFAILCREATE) or the procedure destroys it.
HWND CreateDialogIndirectParam(HINSTANCE module, const wrDialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM param);
// The same from RT_DIALOG name of module (null: the current module).
HWND CreateDialogParam(HINSTANCE module, const zbsResName& name, HWND parent, DLGPROC proc, LPARAM param);
// Modal runs: the owner is disabled, the dialog shown, and the modal-loop
// helper runs (with IsDialogMessage) under the loop id until EndDialog;
// answers EndDialog's result, -1 when the dialog could not be made (or its
// loop was ended for lack of an answer).
// preTranslate, when given, sees each message first (the framework's
// message pre-translation) and answers true to keep it.
INT_PTR DialogBoxIndirectParam(HINSTANCE module, const wrDialogTemplate& dialogTemplate, HWND owner, DLGPROC proc,
                               LPARAM param, UINT loopId = 0,
                               const std::function<bool(MSG*)>& preTranslate = nullptr);
// The loop id is the resource's number (0 for a named one).
INT_PTR DialogBoxParam(HINSTANCE module, const zbsResName& name, HWND owner, DLGPROC proc, LPARAM param);
// Ends a modal dialog after the message being handled (also from
// WM_INITDIALOG); false for a window that is not a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The default handling of dialog messages (the dialog class's procedure
// calls the dialog procedure first, then this).
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Sets the result of the message a dialog procedure is handling.
void SetDlgMsgResult(HWND dialog, LRESULT result);
// The keyboard interface of a dialog (or of any window with controls): Tab
// and Shift+Tab, arrows within a group, Enter (the focused push button, else
// the default id), Esc (IDCANCEL), mnemonics (Alt+letter, or a letter for a
// control that takes no characters). Answers true when the message was for
// the dialog (it was then handled or dispatched).
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// The next (or previous) control with WS_TABSTOP that is visible and
// enabled, wrapping round; control null starts at the first.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of control's group (from
// a WS_GROUP control up to the next one), wrapping round within it.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels with the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// Base units of the default dialog font: width in the low, height in the high word.
LONG GetDialogBaseUnits();
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks check and unchecks the other buttons of ids first to last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// ---- Menus ("#32768" pop-ups) ----------------------------------------------------
struct HMENU__;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BITMAP = 0x0004;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_RADIOCHECK = 0x0200;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_DEFAULT = 0x1000;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups; false for a handle that is not a menu.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// From RT_MENU name (plain or extended layout); null when missing or malformed.
HMENU LoadMenu(HINSTANCE module, const zbsResName& name);
HMENU LoadMenuIndirect(const wrMenu& menu);
// idOrPopup is the command id, or the pop-up's HMENU with MF_POPUP; text is
// the item's text, or its item data with MF_OWNERDRAW.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text);
// RemoveMenu keeps an item's pop-up alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
// The command id at a position; 0xFFFFFFFF for a pop-up or no item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item's MF_ flags (with a pop-up's item count in the high byte);
// 0xFFFFFFFF for no item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
// Answer the previous state (MF_GRAYED|MF_DISABLED or MF_CHECKED bits), or
// 0xFFFFFFFF for no item. Items by command are looked for in pop-ups too.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The window's system menu (Restore, Move, Size, Minimize, Maximize, Close),
// made on first request and destroyed with the window; revert drops it and
// enables Close again (answering null). Greying SC_CLOSE in it keeps the
// window from being closed by the user (wcCanClose).
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// Marks the window's menu bar for drawing again.
BOOL DrawMenuBar(HWND hwnd);
// The text a menu item shows for a command in the bar or its pop-ups (tests).
std::string wxMenuItemText(HMENU menu, UINT id);

inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// The modal-loop id under which popup menus and the menu bar run: the
// responder answers them by command id (a disabled item is not chosen);
// their default answer closes the menu without a command.
inline constexpr UINT wxMenuLoopId = 0x10001;
// Shows a pop-up at a screen point and tracks it until an item is chosen or
// the menu is closed: WM_ENTERMENULOOP, WM_INITMENUPOPUP (and for each
// cascading pop-up opened), WM_MEASUREITEM and WM_DRAWITEM for owner-drawn
// items, WM_MENUSELECT, WM_EXITMENULOOP to the owner. A chosen command is
// posted to the owner as WM_COMMAND (WM_SYSCOMMAND for ids from 0xF000)
// unless TPM_RETURNCMD asks for it as the answer (0 when none was chosen).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
// Menu-bar tracking of a window with a menu: ch 0 highlights the first
// item (Alt or F10), a letter opens the pop-up with that mnemonic. The
// window gets WM_INITMENU, then WM_INITMENUPOPUP for each pop-up opened.
// (The window core's default handling of Alt, F10, Alt+letter and presses on
// the menu bar comes here.)
void wxTrackMenuBar(HWND hwnd, char ch);
// The bar's item at a position of the window (-1 for none), and its rectangle
// in window coordinates.
int wxMenuBarItemAt(HWND hwnd, POINT screen);
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* screenRect);

// ---- Accelerators --------------------------------------------------------------------
struct HACCEL__;
using HACCEL = HACCEL__*;
HACCEL LoadAccelerators(HINSTANCE module, const zbsResName& name);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Turns a key message matching an entry into WM_COMMAND (high word 1) to the
// window (WM_SYSCOMMAND for ids from 0xF000). When the command is an item of
// the window's menu, the window first gets WM_INITMENU and WM_INITMENUPOPUP,
// and a disabled item sends nothing. Answers true when the key matched.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

// ---- Message box -------------------------------------------------------------------
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// The modal-loop id of message boxes (the responder answers them by the
// button's id: IDOK, IDCANCEL, IDYES, ...). Control ids of the box: its
// buttons by their answers, the text wxMessageBoxTextId, the icon
// wxMessageBoxIconId.
inline constexpr UINT wxMessageBoxLoopId = 0x10000;
inline constexpr int wxMessageBoxTextId = 0xFFFF;
inline constexpr int wxMessageBoxIconId = 20;
// Shows text with a caption (null: "Error"), the buttons and icon of type,
// sized from its text, and answers the id of the button pressed (Esc is
// Cancel when there is a Cancel button, OK for a box with OK alone). The
// owner is disabled meanwhile; with MB_TASKMODAL and no owner every
// top-level window of the program is. 0 when the box could not be made.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// ---- Clipboard text (the edits' cut, copy and paste) -------------------------
// The program-wide clipboard text; the services layer replaces the store
// with the system clipboard through the hook.
struct wxClipboardHook {
  std::function<bool(std::string*)> get;
  std::function<bool(const std::string&)> set;
};
void wxSetClipboardHook(wxClipboardHook hook);
bool wxGetClipboardText(std::string* text);
bool wxSetClipboardText(const std::string& text);

// ---- Pictures of windows ----------------------------------------------------------
// Paints what is due, then composes the window with its frame, caption and
// menu bar and every visible descendant into a new 32-bit bitmap of the
// window's size (the caller deletes it); null for a window without a size.
// The frame of a window that asked for a whole-window DC (GetWindowDC) is
// what it drew there: the plain frame is put into that store, then the
// window gets WM_NCPAINT to draw over it.
HBITMAP wxCaptureWindow(HWND hwnd);
// The same for a part of the window (window coordinates; null: all of it):
// a bitmap of the part's size within the window.
HBITMAP wxCaptureWindowPart(HWND hwnd, const RECT* part);
// The outline drawn while a window or bar is dragged: a frame of thickness
// pixels inside screenRect, inverted over every window picture it crosses
// (pictures are taken again at the host's next sync). Null hides it. One
// outline at a time: a new one replaces the old.
void wxSetTrackingOutline(const RECT* screenRect, int thickness);
// The outline shown now; false when none is.
bool wxGetTrackingOutline(RECT* screenRect, int* thickness);
