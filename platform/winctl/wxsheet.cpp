// Property sheets: a dialog with a tab control, its pages as child dialogs,
// and the OK/Cancel/Apply/Help or wizard Back/Next/Finish buttons; pages
// hear of changes through PSN_ notifications and steer the sheet with PSM_
// messages.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/winctl/wxframes.h"
#include "platform/winctl/wximpl.h"

namespace {

// Builds and runs property sheets and wizards. MakeSheet creates a hidden dialog, a tab control
// and the page dialogs, lays them out around the largest page and selects the first page.
// PropertySheet then shows the sheet and either returns its handle or runs a modal loop until
// Close ends it. Input reaches SheetProc, Command or SheetKey, which ask the pages through
// NotifyPage and change page only through Select. The shared state is a Sheet, found by window
// handle in a map and also held by the dialog procedure.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// The template id is kept because a page may answer a notification with the id of another page to
// go to.
struct Page {
  HWND hwnd = nullptr;
  UINT templateId = 0;
};

struct Sheet {
  HWND hwnd = nullptr;
  DWORD flags = 0;
  std::vector<Page> pages;
  // Stays -1 until Select has found a page that accepts.
  int current = -1;
  // Set by Close while the window still exists. From then on commands and page keys are ignored.
  bool closed = false;
  int result = 0;
  std::string caption;
  RECT pageRect{};
};

// The entry is added by MakeSheet and removed at WM_NCDESTROY, so a lookup with the handle of a
// destroyed sheet gives null.
std::unordered_map<HWND, std::shared_ptr<Sheet>>& Sheets() {
  static std::unordered_map<HWND, std::shared_ptr<Sheet>> map;
  return map;
}

std::shared_ptr<Sheet> SheetOf(HWND hwnd) {
  auto it = Sheets().find(hwnd);
  return it == Sheets().end() ? nullptr : it->second;
}

bool Wizard(const Sheet& s) { return (s.flags & PSH_WIZARD) != 0; }

// Makes a window with a one-shot creation callback before its first message.
template <class Make>
HWND WithCreateHook(const std::function<void(HWND)>& onCreate, Make make) {
  if (!onCreate) return make();
  bool done = false;
  wcCreateHook previous = wcSetCreateHook(nullptr);
  // The flag is set before the callback runs, so windows created inside it do not trigger it
  // again. A hook that was already installed still hears of each window.
  wcSetCreateHook([&done, &onCreate, previous](HWND h) {
    if (!done) {
      done = true;
      onCreate(h);
    }
    if (previous) previous(h);
  });
  HWND made = make();
  // The hook refers to locals of this function, so it must be replaced before they go away.
  wcSetCreateHook(previous);
  return made;
}

// Returns the page's answer. A missing or destroyed page counts as 0, which callers take as
// consent.
LRESULT NotifyPage(const Sheet& s, HWND page, UINT code, LPARAM lParam = 0) {
  if (!page || !IsWindow(page)) return 0;
  PSHNOTIFY n;
  n.hdr.hwndFrom = s.hwnd;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lParam;
  return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

HWND CurrentPage(const Sheet& s) {
  if (s.current < 0 || s.current >= static_cast<int>(s.pages.size())) return nullptr;
  return s.pages[static_cast<std::size_t>(s.current)].hwnd;
}

int IndexOfTemplate(const Sheet& s, LRESULT id) {
  for (std::size_t i = 0; i < s.pages.size(); ++i)
    if (static_cast<LRESULT>(s.pages[i].templateId) == id) return static_cast<int>(i);
  return -1;
}

void FocusPage(HWND page) {
  if (!page || !IsWindow(page)) return;
  // The focus moves only while the sheet's root window is active, so that choosing a page in the
  // background does not take the keyboard from another window.
  HWND first = GetNextDlgTabItem(page, nullptr, 0);
  if (first && GetActiveWindow() == GetAncestor(page, GA_ROOT)) SetFocus(first);
}

// Makes the page at index (or, when it refuses, the next one in the
// direction) the current one; false when none accepts.
bool Select(Sheet& s, int index, int direction, bool askCurrent) {
  HWND old = CurrentPage(s);
  // Callers pass askCurrent as false when the current page has already had its say, as after
  // TCN_SELCHANGING or PSN_WIZNEXT.
  if (askCurrent && old && NotifyPage(s, old, PSN_KILLACTIVE) != 0) return false;
  int count = static_cast<int>(s.pages.size());
  while (index >= 0 && index < count) {
    HWND page = s.pages[static_cast<std::size_t>(index)].hwnd;
    LRESULT r = NotifyPage(s, page, PSN_SETACTIVE);
    // -1 refuses, and the search goes on in the given direction until it runs off either end.
    if (r == -1) {
      index += direction ? direction : 1;
      continue;
    }
    // Another nonzero answer names the template to show instead. An unknown id, or the page's own,
    // counts as acceptance.
    if (r != 0) {
      int jump = IndexOfTemplate(s, r);
      if (jump >= 0 && jump != index) {
        index = jump;
        continue;
      }
    }
    // The old page is hidden only once another has accepted, so a failed change leaves it in view.
    if (old && old != page && IsWindow(old)) ShowWindow(old, SW_HIDE);
    s.current = index;
    // TCM_SETCURSEL sends no notification, so this does not come back as another page change.
    if (HWND tab = GetDlgItem(s.hwnd, wxSheetTabId)) SendMessage(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (IsWindow(page)) ShowWindow(page, SW_SHOW);
    FocusPage(page);
    return true;
  }
  return false;
}

// Only marks the sheet and ends its loop. PropertySheet destroys a modal sheet afterwards, while
// the owner of a modeless one learns of the end through PSM_GETCURRENTPAGEHWND and has to destroy
// it.
void Close(Sheet& s, int result) {
  s.closed = true;
  s.result = result;
  wcEndModalLoop(s.hwnd, result);
}

void ShowButton(HWND sheet, int id, bool show, bool enable) {
  HWND b = GetDlgItem(sheet, id);
  if (!b) return;
  EnableWindow(b, enable ? 1 : 0);
  ShowWindow(b, show ? SW_SHOWNA : SW_HIDE);
}

void SetWizardButtons(Sheet& s, LPARAM flags) {
  // Next and Finish occupy the same place, so exactly one of them is shown. PSWIZB_DISABLEDFINISH
  // shows Finish greyed, and PSWIZB_BACK with PSWIZB_FINISH enables Back and Finish and hides
  // Next.
  bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  ShowButton(s.hwnd, wxSheetBackId, true, (flags & PSWIZB_BACK) != 0);
  ShowButton(s.hwnd, wxSheetNextId, !finish, (flags & PSWIZB_NEXT) != 0);
  ShowButton(s.hwnd, wxSheetFinishId, finish, (flags & PSWIZB_FINISH) != 0);
  SendMessage(s.hwnd, DM_SETDEFID, static_cast<WPARAM>(finish ? wxSheetFinishId : wxSheetNextId), 0);
}

// Applies every page; false when one refuses (and then shows it).
bool ApplyAll(Sheet& s) {
  HWND cur = CurrentPage(s);
  // The visible page checks its input first, and a refusal here means that no page has been asked
  // to apply.
  if (cur && NotifyPage(s, cur, PSN_KILLACTIVE) != 0) return false;
  for (std::size_t i = 0; i < s.pages.size(); ++i) {
    // Pages apply in order and there is no undo: when the third refuses, the first two have
    // already applied.
    LRESULT r = NotifyPage(s, s.pages[i].hwnd, PSN_APPLY);
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
    if (r == PSNRET_INVALID) {
      // The refusing page is brought to the front so the user sees what to correct.
      Select(s, static_cast<int>(i), 1, false);
      return false;
    }
  }
  return true;
}

void Command(Sheet& s, int id) {
  if (s.closed) return;
  HWND cur = CurrentPage(s);
  switch (id) {
    case IDOK:
      if (ApplyAll(s)) Close(s, IDOK);
      break;
    case wxSheetApplyId:
      // The sheet stays open, and Apply stays grey until a page sends PSM_CHANGED.
      if (ApplyAll(s)) EnableWindow(GetDlgItem(s.hwnd, wxSheetApplyId), 0);
      break;
    case IDCANCEL:
      // Only the current page can stop a cancel. Once it agrees, every page hears PSN_RESET before
      // the sheet closes.
      if (cur && NotifyPage(s, cur, PSN_QUERYCANCEL) != 0) break;
      for (const Page& p : s.pages) NotifyPage(s, p.hwnd, PSN_RESET);
      Close(s, IDCANCEL);
      break;
    case wxSheetBackId:
    case wxSheetNextId: {
      bool next = id == wxSheetNextId;
      LRESULT r = NotifyPage(s, cur, next ? PSN_WIZNEXT : PSN_WIZBACK);
      if (r == -1) break;
      // An answer of 0 goes to the neighbouring page, another value to the page with that template
      // id. An unknown id gives -1, and the range check then keeps the wizard where it is, as it
      // does for Next on the last page.
      int target = r == 0 ? s.current + (next ? 1 : -1) : IndexOfTemplate(s, r);
      if (target >= 0 && target < static_cast<int>(s.pages.size())) Select(s, target, next ? 1 : -1, false);
      break;
    }
    case wxSheetFinishId:
      if (NotifyPage(s, cur, PSN_WIZFINISH) != 0) break;
      Close(s, wxSheetFinishId);
      break;
    case wxSheetHelpId: NotifyPage(s, cur, PSN_HELP); break;
    default: break;
  }
}

// Ctrl+Tab and Ctrl+Page Down go to the next page of a tabbed sheet,
// Ctrl+Shift+Tab and Ctrl+Page Up to the previous one, round the ends, as
// a press on that page's tab does; true when the key was the sheet's.
bool SheetKey(Sheet& s, const MSG* msg) {
  // GetKeyState is negative while a key is held, so a value of 0 or more means Ctrl is up.
  if (!msg || msg->message != WM_KEYDOWN || Wizard(s) || s.closed || GetKeyState(VK_CONTROL) >= 0) return false;
  if (msg->hwnd != s.hwnd && !IsChild(s.hwnd, msg->hwnd)) return false;
  int step = 0;
  if (msg->wParam == VK_TAB) step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  if (msg->wParam == VK_NEXT) step = 1;
  if (msg->wParam == VK_PRIOR) step = -1;
  const int count = static_cast<int>(s.pages.size());
  // With a single page the key is still taken, so it does not reach the dialog's own Tab handling.
  if (step == 0 || count < 2) return step != 0;
  // Adding count wraps the lower end: from page 0 of 3, a step of -1 gives (0 - 1 + 3) % 3 = 2.
  const int target = ((s.current < 0 ? 0 : s.current) + step + count) % count;
  (void)Select(s, target, step, true);  // a page that will not be left keeps the sheet as it is
  return true;
}

// The return value only says whether the message was handled. Answers that the sender should see
// go through SetDlgMsgResult.
INT_PTR SheetProc(const std::shared_ptr<Sheet>& s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // BN_CLICKED is 0, so the IDOK and IDCANCEL commands that the dialog manager makes from
      // Enter and Esc pass this test too.
      if (HIWORD(wParam) != BN_CLICKED) return 0;
      Command(*s, LOWORD(wParam));
      return 1;
    case WM_CLOSE:
      Command(*s, IDCANCEL);
      return 1;
    case WM_NOTIFY: {
      const auto* h = reinterpret_cast<const NMHDR*>(lParam);
      if (!h || static_cast<int>(h->idFrom) != wxSheetTabId) return 0;
      if (h->code == TCN_SELCHANGING) {
        HWND cur = CurrentPage(*s);
        // A nonzero result makes the tab control drop the change, so the page that refused stays
        // current.
        SetDlgMsgResult(hwnd, cur && NotifyPage(*s, cur, PSN_KILLACTIVE) != 0 ? 1 : 0);
        return 1;
      }
      if (h->code == TCN_SELCHANGE) {
        auto to = static_cast<int>(SendMessage(h->hwndFrom, TCM_GETCURSEL, 0, 0));
        // The tab control has already moved, but current still names the old page. If no page
        // accepts, the tab is set back to it.
        int from = s->current;
        if (!Select(*s, to, to >= from ? 1 : -1, false))
          SendMessage(h->hwndFrom, TCM_SETCURSEL, static_cast<WPARAM>(from), 0);
        return 1;
      }
      return 0;
    }
    case PSM_SETCURSEL: {
      auto index = static_cast<int>(wParam);
      SetDlgMsgResult(hwnd, Select(*s, index, 1, true) ? 1 : 0);
      return 1;
    }
    case PSM_SETWIZBUTTONS:
      if (Wizard(*s)) SetWizardButtons(*s, lParam);
      return 1;
    case PSM_SETFINISHTEXT:
      if (Wizard(*s)) {
        if (HWND b = GetDlgItem(hwnd, wxSheetFinishId)) SetWindowText(b, reinterpret_cast<const char*>(lParam));
        ShowButton(hwnd, wxSheetBackId, false, false);
        ShowButton(hwnd, wxSheetNextId, false, false);
        ShowButton(hwnd, wxSheetFinishId, true, true);
        SendMessage(hwnd, DM_SETDEFID, static_cast<WPARAM>(wxSheetFinishId), 0);
      }
      return 1;
    case PSM_PRESSBUTTON: {
      // wParam indexes this table in the order of the PSBTN_ constants, so the entries must not be
      // rearranged.
      static constexpr int kIds[] = {wxSheetBackId, wxSheetNextId, wxSheetFinishId, IDOK,
                                     wxSheetApplyId, IDCANCEL,     wxSheetHelpId};
      if (wParam >= sizeof kIds / sizeof kIds[0]) return 1;
      int id = kIds[wParam];
      // Posted rather than sent, so the page that asked finishes its own message before the sheet
      // acts or closes.
      PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                  reinterpret_cast<LPARAM>(GetDlgItem(hwnd, id)));
      return 1;
    }
    case PSM_GETTABCONTROL: SetDlgMsgResult(hwnd, reinterpret_cast<LRESULT>(GetDlgItem(hwnd, wxSheetTabId))); return 1;
    case PSM_GETCURRENTPAGEHWND:
      // A null page after closing is the sign for the message loop of a modeless sheet to destroy
      // the window.
      SetDlgMsgResult(hwnd, s->closed ? 0 : reinterpret_cast<LRESULT>(CurrentPage(*s)));
      return 1;
    case PSM_ISDIALOGMESSAGE: {
      auto* msg = reinterpret_cast<MSG*>(lParam);
      // The sheet's own keys are tried first, since IsDialogMessage would use Tab to move between
      // controls.
      SetDlgMsgResult(hwnd, SheetKey(*s, msg) || IsDialogMessage(hwnd, msg));
      return 1;
    }
    case PSM_SETTITLE: {
      std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (wParam & PSH_PROPTITLE) text = "Properties for " + text;
      SetWindowText(hwnd, text.c_str());
      return 1;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      EnableWindow(GetDlgItem(hwnd, wxSheetApplyId), message == PSM_CHANGED ? 1 : 0);
      return 1;
    case PSM_CANCELTOCLOSE:
      EnableWindow(GetDlgItem(hwnd, IDCANCEL), 0);
      if (HWND ok = GetDlgItem(hwnd, IDOK)) SetWindowText(ok, "Close");
      return 1;
    case PSM_QUERYSIBLINGS:
      // Pages are asked in order, and the first nonzero answer ends the round and goes back to the
      // sender.
      for (const Page& p : s->pages) {
        LRESULT r = SendMessage(p.hwnd, PSM_QUERYSIBLINGS, wParam, lParam);
        if (r) {
          SetDlgMsgResult(hwnd, r);
          return 1;
        }
      }
      SetDlgMsgResult(hwnd, 0);
      return 1;
    case PSM_APPLY:
      SetDlgMsgResult(hwnd, ApplyAll(*s) ? 1 : 0);
      return 1;
    case PSM_ADDPAGE:
    case PSM_REMOVEPAGE:
      // Pages are given when the sheet is made; adding or removing one later
      // is refused.
      SetDlgMsgResult(hwnd, 0);
      return 1;
    // The procedure's own reference keeps the Sheet alive after the map lets go of it.
    case WM_NCDESTROY: Sheets().erase(hwnd); return 0;
    default: return 0;
  }
}

HWND MakeButton(HWND sheet, const char* text, int id, int x, int y) {
  HWND b = CreateWindowEx(0, "Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, y, kButtonWidth,
                          kButtonHeight, sheet, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr);
  if (b) SendMessage(b, WM_SETFONT, SendMessage(sheet, WM_GETFONT, 0, 0), 0);
  return b;
}

// Returns null on failure, after destroying the sheet if it still exists, which takes its child
// pages with it.
HWND MakeSheet(const PROPSHEETHEADER& h) {
  if (h.pages.empty()) return nullptr;
  wxRegisterControls();
  auto s = std::make_shared<Sheet>();
  s->flags = h.dwFlags;
  s->caption = h.caption;
  wrDialogTemplate t;
  // WS_VISIBLE is masked out so the sheet stays hidden while it is filled and sized. PropertySheet
  // shows it.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | (h.extraStyle & ~WS_VISIBLE);
  t.caption = h.caption;
  if ((h.dwFlags & PSH_PROPTITLE) && !h.caption.empty()) t.caption = "Properties for " + h.caption;
  DLGPROC proc = [s](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    return SheetProc(s, hwnd, message, wParam, lParam);
  };
  HWND sheet = WithCreateHook(h.onCreate, [&] {
    return CreateDialogIndirectParam(nullptr, t, h.hwndParent, proc, 0);
  });
  if (!sheet) return nullptr;
  // Messages that arrive during creation therefore meet a Sheet without a handle or pages.
  s->hwnd = sheet;
  Sheets()[sheet] = s;
  bool wizard = Wizard(*s);
  // A wizard gets the tab control too, but hidden, so inserting and selecting pages works the same
  // in both modes.
  HWND tab = CreateWindowEx(0, "SysTabControl32", "", WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | (wizard ? 0 : WS_VISIBLE),
                            kMargin, kMargin, 0, 0, sheet, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(wxSheetTabId)),
                            nullptr);
  if (!tab) {
    DestroyWindow(sheet);
    return nullptr;
  }
  SendMessage(tab, WM_SETFONT, SendMessage(sheet, WM_GETFONT, 0, 0), 0);
  // The pages, each a child dialog hidden until it is current.
  int pageW = 0, pageH = 0;
  for (const PROPSHEETPAGE& p : h.pages) {
    wrDialogTemplate pt;
    if (wrLoadDialogTemplate(p.hInstance, p.templateId, &pt) != 0) {
      DestroyWindow(sheet);
      return nullptr;
    }
    // The page loses what would make it a window of its own. DS_CONTROL lets Tab move between the
    // page's controls and the sheet's buttons.
    pt.style = (pt.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | WS_THICKFRAME)) |
               WS_CHILD | DS_CONTROL;
    pt.x = pt.y = 0;
    HWND page = WithCreateHook(p.onCreate, [&] {
      return CreateDialogIndirectParam(p.hInstance, pt, sheet, p.pfnDlgProc, p.lParam);
    });
    // A page's creation code may destroy the sheet, so the sheet is checked as well as the page.
    if (!page || !IsWindow(sheet)) {
      if (IsWindow(sheet)) DestroyWindow(sheet);
      return nullptr;
    }
    // With id 0 a page cannot be mistaken for the OK or Cancel button when GetDlgItem searches the
    // sheet.
    SetWindowLongPtr(page, GWLP_ID, static_cast<LONG_PTR>(0));
    s->pages.push_back(Page{page, p.templateId});
    RECT wr;
    GetWindowRect(page, &wr);
    // The page area takes the greatest width and the greatest height found, which may come from
    // different pages.
    pageW = std::max(pageW, static_cast<int>(wr.right - wr.left));
    pageH = std::max(pageH, static_cast<int>(wr.bottom - wr.top));
    TCITEM item;
    item.mask = TCIF_TEXT;
    std::string text = (p.dwFlags & PSP_USETITLE) ? p.title : pt.caption;
    item.pszText = text.data();
    SendMessage(tab, TCM_INSERTITEM, s->pages.size() - 1, reinterpret_cast<LPARAM>(&item));
  }
  // Geometry: the tab around the pages (none in wizard mode), then the
  // button row.
  RECT page{kMargin, kMargin, kMargin + pageW, kMargin + pageH};
  RECT tabRect = page;
  if (!wizard) {
    // Asks the tab control for the outer size, places it, then asks for the inner area. Pages of
    // 200 by 100 with a strip 19 high give a tab at 7, 7 to 215, 134 and pages at 11, 30 to 211,
    // 130. The strip height depends on the font, so WM_SETFONT has to come before this.
    RECT outer{0, 0, pageW, pageH};
    SendMessage(tab, TCM_ADJUSTRECT, 1, reinterpret_cast<LPARAM>(&outer));
    tabRect = RECT{kMargin, kMargin, kMargin + (outer.right - outer.left), kMargin + (outer.bottom - outer.top)};
    page = tabRect;
    SendMessage(tab, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&page));
    MoveWindow(tab, tabRect.left, tabRect.top, tabRect.right - tabRect.left, tabRect.bottom - tabRect.top, 0);
  }
  s->pageRect = page;
  // Pages are raised above the tab control, which clips its siblings and so does not paint over
  // them. Smaller pages keep their own size.
  for (const Page& p : s->pages) SetWindowPos(p.hwnd, HWND_TOP, page.left, page.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  int y = tabRect.bottom + kMargin;
  if (wizard) {
    CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, kMargin, y, tabRect.right - kMargin, 2, sheet,
                   nullptr, nullptr);
    y += 2 + kMargin;
  }
  struct Btn {
    const char* text;
    int id;
    int gapAfter;
  };
  std::vector<Btn> row;
  if (wizard) {
    row = {{"< &Back", wxSheetBackId, 0}, {"&Next >", wxSheetNextId, kButtonGap}, {"Cancel", IDCANCEL, kButtonGap}};
  } else {
    row = {{"OK", IDOK, kButtonGap}, {"Cancel", IDCANCEL, kButtonGap}};
    if (!(h.dwFlags & PSH_NOAPPLYNOW)) row.push_back({"&Apply", wxSheetApplyId, kButtonGap});
  }
  if (h.dwFlags & PSH_HASHELP) row.push_back({"Help", wxSheetHelpId, kButtonGap});
  int rowWidth = 0;
  // The gap after the last button is not counted: OK, Cancel and Apply take 3 * 75 + 2 * 6 = 237.
  // In a wizard Back and Next touch, which gives 231.
  for (std::size_t i = 0; i < row.size(); ++i) rowWidth += kButtonWidth + (i + 1 < row.size() ? row[i].gapAfter : 0);
  // Wide enough for both the pages and the button row, which is then aligned to the right margin.
  int clientW = std::max(static_cast<int>(tabRect.right) + kMargin, rowWidth + 2 * kMargin);
  int x = clientW - kMargin - rowWidth;
  for (const Btn& b : row) {
    if (!MakeButton(sheet, b.text, b.id, x, y)) {
      DestroyWindow(sheet);
      return nullptr;
    }
    if (b.id == wxSheetNextId) {
      // Finish takes Next's place when the wizard offers it.
      HWND fin = MakeButton(sheet, "Finish", wxSheetFinishId, x, y);
      if (fin) ShowWindow(fin, SW_HIDE);
    }
    x += kButtonWidth + b.gapAfter;
  }
  // There is nothing to apply until a page reports a change.
  if (HWND apply = GetDlgItem(sheet, wxSheetApplyId)) EnableWindow(apply, 0);
  int clientH = y + kButtonHeight + kMargin;
  RECT frame{0, 0, clientW, clientH};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtr(sheet, GWL_STYLE)), 0,
                     static_cast<DWORD>(GetWindowLongPtr(sheet, GWL_EXSTYLE)));
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (h.hwndParent) GetWindowRect(GetAncestor(h.hwndParent, GA_ROOT), &around);
  int w = frame.right - frame.left, hgt = frame.bottom - frame.top;
  SetWindowPos(sheet, nullptr, around.left + (around.right - around.left - w) / 2,
               around.top + (around.bottom - around.top - hgt) / 2, w, hgt, SWP_NOZORDER | SWP_NOACTIVATE);
  if (wizard) {
    // Set before the first page is selected, so that page can replace them with PSM_SETWIZBUTTONS
    // when it hears PSN_SETACTIVE.
    SetWizardButtons(*s, PSWIZB_BACK | PSWIZB_NEXT);
  } else {
    SendMessage(sheet, DM_SETDEFID, static_cast<WPARAM>(IDOK), 0);
  }
  int start = (h.dwFlags & PSH_USEPSTARTPAGE) || h.nStartPage ? static_cast<int>(h.nStartPage) : 0;
  // A start page past the end falls back to the first.
  if (start >= static_cast<int>(s->pages.size())) start = 0;
  // The first search only goes forward from the start page, so if all of those refuse, a second
  // one begins at page 0.
  if (!Select(*s, start, 1, false)) Select(*s, 0, 1, false);
  // Handlers run by the page selection may have destroyed the sheet.
  return IsWindow(sheet) ? sheet : nullptr;
}

}  // namespace

// A modeless call returns the window handle, or 0 when the sheet could not be made. A modal call
// returns -1 on failure, otherwise the id that closed the sheet or the loop's own result.
INT_PTR PropertySheet(const PROPSHEETHEADER& header) {
  HWND sheet = MakeSheet(header);
  if (header.dwFlags & PSH_MODELESS) {
    if (sheet) {
      ShowWindow(sheet, SW_SHOW);
      if (auto s = SheetOf(sheet)) FocusPage(CurrentPage(*s));
    }
    return reinterpret_cast<INT_PTR>(sheet);
  }
  if (!sheet) return -1;
  HWND owner = header.hwndParent ? GetAncestor(header.hwndParent, GA_ROOT) : nullptr;
  ShowWindow(sheet, SW_SHOWNORMAL);
  // The page was chosen before the sheet was active: its first control
  // takes the keys now that it is.
  if (auto s = SheetOf(sheet)) FocusPage(CurrentPage(*s));
  INT_PTR result = wcRunModalLoop(sheet, owner, header.loopId, 0, [sheet](MSG* m) {
    // The sheet is looked up again for each message, because it may be destroyed while the loop
    // still runs.
    auto s = SheetOf(sheet);
    return (s && SheetKey(*s, m)) || IsDialogMessage(sheet, m) != 0;
  });
  // The stored result counts when the sheet was closed through Close. If the window is already
  // gone the lookup fails, and the loop's result stands.
  if (auto s = SheetOf(sheet); s && s->closed) result = s->result;
  if (IsWindow(sheet)) DestroyWindow(sheet);
  if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  return result;
}

// Gives 0 while the sheet is still open and also for an unknown handle, so the two cannot be told
// apart here.
int wxSheetResult(HWND sheet) {
  auto s = SheetOf(sheet);
  return s ? s->result : 0;
}

// Handles come in page order, and the list is empty for an unknown or destroyed sheet.
std::vector<HWND> wxSheetPages(HWND sheet) {
  std::vector<HWND> out;
  if (auto s = SheetOf(sheet))
    for (const Page& p : s->pages) out.push_back(p.hwnd);
  return out;
}
