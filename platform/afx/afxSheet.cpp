/*
 * Shows property sheets through PropertySheet and routes their notifications to virtual methods of
 * the pages. Pages gathered by AddPage are turned by BuildHeader into a header whose callbacks
 * attach the framework objects to the windows as these are made. DoModal and Create both ask for a
 * modeless sheet; DoModal adds its own message loop, which EndDialog ends. The sheet keeps plain
 * pointers to its pages and never deletes them, so they must outlive its window.
 */
#include "platform/afx/afxSheet.h"

#include <algorithm>

#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"

AFX_IMPLEMENT_DYNAMIC(afxPropertyPage, afxDialog)
AFX_IMPLEMENT_DYNAMIC(afxPropertySheet, afxWnd)

namespace {
std::string ResourceText(UINT id) {
  char buf[512];
  // Text longer than the buffer is cut to 511 characters plus the terminator; a missing string
  // gives an empty one.
  int n = LoadString(afxGetResourceHandle(), id, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}
}  // namespace

// ---- Pages --------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(afxPropertyPage, afxDialog)
AFX_END_MESSAGE_MAP()

afxPropertyPage::afxPropertyPage(UINT templateId, UINT captionId) : afxDialog(templateId) {
  if (captionId) {
    m_strCaption = ResourceText(captionId);
    // Without this flag the caption is not used as the title, so captionId 0 leaves the template's
    // own.
    m_dwFlags |= PSP_USETITLE;
  }
}

void afxPropertyPage::SetModified(bool changed) const {
  HWND sheet = ::GetParent(m_hWnd);
  // The page's parent window is the sheet, which is told which page changed by its window handle.
  if (sheet) ::SendMessage(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

bool afxPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (afxDialog::OnNotify(wParam, lParam, result)) return true;
  const auto* h = reinterpret_cast<const NMHDR*>(lParam);
  // Notification codes count only when sent by the page itself or its sheet, so those of the
  // page's controls are left alone.
  if (!h || (h->hwndFrom != m_hWnd && h->hwndFrom != ::GetParent(m_hWnd))) return false;
  switch (h->code) {
    // The answers follow the property sheet protocol, where refusal differs by code: -1 here, but
    // 1 for PSN_KILLACTIVE, PSN_QUERYCANCEL and PSN_WIZFINISH.
    case PSN_SETACTIVE: *result = OnSetActive() ? 0 : -1; return true;
    case PSN_KILLACTIVE: *result = OnKillActive() ? 0 : 1; return true;
    case PSN_APPLY: *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; return true;
    case PSN_RESET: OnReset(); *result = 0; return true;
    case PSN_QUERYCANCEL: *result = OnQueryCancel() ? 0 : 1; return true;
    // Back and Next pass the method's value on unchanged, as it can name a page to go to and not
    // just allow or refuse.
    case PSN_WIZBACK: *result = OnWizardBack(); return true;
    case PSN_WIZNEXT: *result = OnWizardNext(); return true;
    case PSN_WIZFINISH: *result = OnWizardFinish() ? 0 : 1; return true;
    default: return false;
  }
}

// ---- Sheets -------------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(afxPropertySheet, afxWnd)
AFX_END_MESSAGE_MAP()

afxPropertySheet::afxPropertySheet(const char* caption, afxWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : ""), m_nStartPage(selectPage), m_pParentWnd(parent) {}

afxPropertySheet::afxPropertySheet(UINT captionId, afxWnd* parent, UINT selectPage)
    : m_strCaption(ResourceText(captionId)), m_nStartPage(selectPage), m_pParentWnd(parent) {}

void afxPropertySheet::AddPage(afxPropertyPage* page) {
  // A null page or one already added is ignored, so each page has one index.
  if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end()) return;
  page->m_pSheet = this;
  m_pages.push_back(page);
}

afxPropertyPage* afxPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int afxPropertySheet::GetPageIndex(const afxPropertyPage* page) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

int afxPropertySheet::GetActiveIndex() const {
  // Before the window exists the start page stands in for the active one. It is not checked
  // against the page count here; GetActivePage gets null from GetPage when it is out of range.
  if (!GetSafeHwnd()) return static_cast<int>(m_nStartPage);
  HWND current = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
  for (std::size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i]->m_hWnd && m_pages[i]->m_hWnd == current) return static_cast<int>(i);
  return -1;
}

afxPropertyPage* afxPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

bool afxPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  // Without a window the choice is only remembered, and BuildHeader passes it on as the start
  // page.
  if (!GetSafeHwnd()) {
    m_nStartPage = static_cast<UINT>(index);
    return true;
  }
  return SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index)) != 0;
}

void afxPropertySheet::SetTitle(const char* text, UINT style) {
  // Stored even when no window exists, so that a sheet made later starts with this caption.
  m_strCaption = text ? text : "";
  if (GetSafeHwnd()) SendMessage(PSM_SETTITLE, style, reinterpret_cast<LPARAM>(m_strCaption.c_str()));
}

// Leaves hwndParent to the caller, since DoModal and Create choose the owner differently.
PROPSHEETHEADER afxPropertySheet::BuildHeader(DWORD extraFlags) {
  PROPSHEETHEADER h;
  h.dwFlags = m_dwFlags | extraFlags | PSH_USEPSTARTPAGE;
  h.caption = m_strCaption;
  h.nStartPage = m_nStartPage;
  // An explicit loop id wins, else the first page's template id serves, and 0 when there are no
  // pages.
  h.loopId = m_nLoopId ? m_nLoopId : (m_pages.empty() ? 0 : m_pages.front()->m_nIDTemplate);
  // Subclassing during creation sets m_hWnd, which Create relies on as soon as PropertySheet
  // returns.
  h.onCreate = [this](HWND hwnd) { SubclassWindow(hwnd); };
  h.extraStyle = m_dwExtraStyle;
  HINSTANCE module = afxGetResourceHandle();
  for (afxPropertyPage* page : m_pages) {
    PROPSHEETPAGE p;
    p.dwFlags = page->m_dwFlags;
    if (m_dwFlags & PSH_HASHELP) p.dwFlags |= PSP_HASHELP;
    p.hInstance = module;
    p.templateId = page->m_nIDTemplate;
    p.title = page->m_strCaption;
    // Only WM_INITDIALOG is acted on here; its answer tells the dialog manager whether to set the
    // default focus.
    p.pfnDlgProc = [page](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
      if (message == WM_INITDIALOG) return page->OnInitDialog() ? 1 : 0;
      return 0;
    };
    p.onCreate = [page](HWND hwnd) { page->SubclassWindow(hwnd); };
    h.pages.push_back(std::move(p));
  }
  return h;
}

INT_PTR afxPropertySheet::DoModal() {
  // -1 also reports that nothing was shown: the sheet is already open, has no pages or could not
  // be made.
  if (GetSafeHwnd() || m_pages.empty()) return -1;
  HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  if (!owner) owner = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  // A child window cannot own a top-level one, so the owner is raised to its root window.
  if (owner) owner = ::GetAncestor(owner, GA_ROOT);
  PROPSHEETHEADER h = BuildHeader(PSH_MODELESS);
  h.hwndParent = owner;
  UINT loopId = h.loopId;
  auto sheet = reinterpret_cast<HWND>(::PropertySheet(h));
  if (!sheet) return -1;
  // Makes EndDialog end the loop and leave destroying the window to the code below.
  m_modal = true;
  INT_PTR result = RunModalLoop(owner, loopId);
  int ended = wxSheetResult(sheet);
  // A non-zero result recorded by the sheet replaces the loop's: with 1 from the loop and 2 from
  // the sheet, DoModal answers 2.
  if (ended) result = ended;
  m_modal = false;
  // The window may already be gone when the loop ends, hence the test on the local handle.
  if (::IsWindow(sheet)) ::DestroyWindow(sheet);
  if (owner && ::IsWindow(owner) && ::IsWindowVisible(owner)) ::SetActiveWindow(owner);
  return result;
}

bool afxPropertySheet::Create(afxWnd* parent, DWORD style) {
  if (GetSafeHwnd() || m_pages.empty()) return false;
  // A null parent keeps the one given to the constructor.
  if (parent) m_pParentWnd = parent;
  PROPSHEETHEADER h = BuildHeader(PSH_MODELESS);
  h.extraStyle |= style;
  h.hwndParent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  if (!::PropertySheet(h)) return false;
  // Wizards keep their buttons, as they need them to move between pages.
  if (IsWizard()) return true;
  // A modeless sheet of tabs has no standard buttons: they are hidden and
  // the sheet loses their row (its owner brings buttons of its own).
  int top = -1;
  for (int id : {IDOK, IDCANCEL, wxSheetHelpId, wxSheetApplyId}) {
    HWND b = ::GetDlgItem(m_hWnd, id);
    if (!b) continue;
    ::ShowWindow(b, SW_HIDE);
    ::EnableWindow(b, 0);
    RECT r;
    ::GetWindowRect(b, &r);
    POINT p{r.left, r.top};
    ::ScreenToClient(m_hWnd, &p);
    // Keeps the highest top edge among the buttons found, in client coordinates; -1 means none was
    // found yet.
    top = top < 0 ? p.y : std::min(top, static_cast<int>(p.y));
  }
  RECT client;
  GetClientRect(&client);
  if (top > 0) {
    // With a client height of 300 and buttons starting at 270, drop is 30 and a window 340 high
    // becomes 310. The width and position stay.
    int drop = client.bottom - top;
    RECT wr;
    GetWindowRect(&wr);
    SetWindowPos(nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - drop,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

bool afxPropertyPage::PreTranslateMessage(MSG* msg) {
  // Ctrl with Tab, Page Up or Page Down switches pages, so the sheet gets these keys before the
  // page's own dialog handling can take them.
  if (msg && msg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0 &&
      (msg->wParam == VK_TAB || msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT))
    if (HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
        sheet && ::SendMessage(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg)) != 0)
      return true;
  return afxDialog::PreTranslateMessage(msg);
}

bool afxPropertySheet::PreTranslateMessage(MSG* msg) {
  if (!GetSafeHwnd() || !msg) return false;
  // Only keyboard messages are offered to the sheet; the rest go on to normal dispatch.
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
  return SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

void afxPropertySheet::EndDialog(INT_PTR result) {
  if (!GetSafeHwnd()) return;
  // A modal sheet hands the result to its loop, and DoModal then destroys the window. A modeless
  // one has no loop to answer, so the result is dropped.
  if (m_modal)
    EndModalLoop(result);
  else
    DestroyWindow();
}
