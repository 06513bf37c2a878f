/*
 * Runs property sheets in two forms: a sheet that lays out its own OK, Cancel and Help buttons
 * when modeless, and a wizard built on it. The sheet owns the pages handed to it, passes refresh
 * and help requests to the active page, and ends differently by mode: a modal sheet ends its
 * dialog loop, a modeless one destroys its window and then deletes itself. Wizard pages keep their
 * button flags themselves and send them to the sheet when they become active. Keys go through the
 * page first, which deliberately lets some of them pass on to the sheet.
 */
#include "toolkit/zwdSheet.h"

#include "platform/afx/afxWinApp.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafPalette.h"
#include "shell/framework/zafResString.h"

namespace {
// Pixels: the gap between buttons and to the sheet's edge, and the size of a button added without
// a rectangle of its own.
constexpr int kMargin = 6;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 24;
constexpr UINT kHelpCommand = 57670;  // ID_HELP
constexpr int kTabControl = 12320;
constexpr int kApply = 12321;

// A string that is missing or empty gives way to the fallback, so a button is never left without a
// label.
std::string Text(std::uint16_t id, const char* fallback) {
  zafResString text;
  return text.LoadString(id) == 0 && text.GetLength() > 0 ? std::string(text.GetText()) : std::string(fallback);
}
}  // namespace

// ---- Sheet with its own buttons ---------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdButtonSheet, afxPropertySheet)

AFX_BEGIN_MESSAGE_MAP(zwdButtonSheet, afxPropertySheet)
AFX_ON_COMMAND(kZwdSheetOk, OnOkButton)
AFX_ON_COMMAND(IDOK, OnOkButton)
AFX_ON_COMMAND(kZwdSheetCancel, OnCancelButton)
AFX_ON_COMMAND(kZwdSheetHelp, OnHelpButton)
AFX_ON_COMMAND(kHelpCommand, OnHelpButton)
AFX_ON_MESSAGE(ZWM_IDLEREFRESH, OnIdleRefresh)
AFX_ON_MESSAGE(WM_QUERYNEWPALETTE, OnPaletteMessage)
AFX_ON_MESSAGE(WM_PALETTECHANGED, OnPaletteMessage)
AFX_END_MESSAGE_MAP()

zwdButtonSheet::zwdButtonSheet(UINT captionId, afxWnd* parent, UINT firstPage, bool help)
    : afxPropertySheet(captionId, parent, firstPage) {
  // The sheet has no Apply button. The help flag set here is also what HasHelp is expected to
  // reflect when buttons and pages are made.
  m_dwFlags |= PSH_NOAPPLYNOW | (help ? PSH_HASHELP : 0);
}

zwdButtonSheet::zwdButtonSheet(const char* caption, UINT firstPage, bool help)
    : afxPropertySheet(caption, nullptr, firstPage) {
  m_dwFlags |= PSH_NOAPPLYNOW | (help ? PSH_HASHELP : 0);
}

zwdButtonSheet::~zwdButtonSheet() {
  m_buttons.clear();
  m_owned.clear();
}

// Takes ownership: the page must come from new, and the caller must not delete it. Pages added
// only through here have the same index in m_owned as in the sheet, which SetActivePageIndex and
// AddWizardPage rely on.
bool zwdButtonSheet::AddOwnedPage(afxPropertyPage* page) {
  if (!page) return false;
  m_owned.emplace_back(page);
  AddPage(page);
  return true;
}

// Only the stored style bits change; a window that already exists is not touched here.
void zwdButtonSheet::SetResizable(bool on) {
  if (on)
    m_dwExtraStyle |= WS_THICKFRAME;
  else
    m_dwExtraStyle &= ~WS_THICKFRAME;
}

bool zwdButtonSheet::SetActivePageIndex(int index) {
  // The index is checked against the owned pages. False is also the answer when there is no tab
  // control yet or it refuses the selection.
  if (index < 0 || index >= GetOwnedPageCount()) return false;
  HWND tabs = GetTabControl();
  if (!tabs || ::SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0) == -1) return false;
  // The tab control's selection does not change the page by itself.
  SetActivePage(index);
  FocusFirstTabStop();
  return true;
}

// Looks at the page's direct children in z-order, which for dialog controls is normally their tab
// order, and stops at the first that is both visible and a tab stop. Without one the focus stays
// where it is.
void zwdButtonSheet::FocusFirstTabStop() {
  afxPropertyPage* page = GetActivePage();
  if (!page || !page->GetSafeHwnd()) return;
  for (HWND c = ::GetWindow(page->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    LONG_PTR style = ::GetWindowLongPtr(c, GWL_STYLE);
    if ((style & WS_VISIBLE) && (style & WS_TABSTOP)) {
      ::SetFocus(c);
      return;
    }
  }
}

void zwdButtonSheet::CancelSheet() {
  // Destroying a modeless sheet ends in PostNcDestroy, which may delete the object, so no member
  // may be used after DestroyWindow. A modal sheet first lets the active page cancel and then
  // leaves its loop.
  if (!m_modal) {
    DestroyWindow();
    return;
  }
  if (afxPropertyPage* page = GetActivePage()) page->OnCancel();
  EndDialog(IDCANCEL);
}

void zwdButtonSheet::RefreshActivePage() {
  afxPropertyPage* page = GetActivePage();
  if (page && page->GetSafeHwnd()) page->SendMessage(ZWM_IDLEREFRESH);
}

// The newest button takes the bottom right corner and the earlier ones move left, so buttons read
// from left to right in the order they were added. In a client area of 300 by 200 a default button
// goes to (210, 170)-(294, 194); when a second one follows, the first moves to x = 210 - 84 - 6 =
// 120.
bool zwdButtonSheet::AddSheetButton(const char* text, UINT id, const RECT* rect, DWORD style) {
  RECT client;
  GetClientRect(&client);
  int w = rect ? rect->right - rect->left : kButtonWidth;
  int h = rect ? rect->bottom - rect->top : kButtonHeight;
  RECT place{client.right - w - kMargin, client.bottom - h - kMargin, client.right - kMargin, client.bottom - kMargin};
  for (const auto& earlier : m_buttons) {
    // A button whose creation failed stays in the list without a window and is passed over here.
    if (!earlier->GetSafeHwnd()) continue;
    RECT r;
    earlier->GetWindowRect(&r);
    POINT p{r.left, r.top};
    ScreenToClient(&p);
    int bw = r.right - r.left;
    // Each button moves by its own width plus the margin, which clears exactly the room needed
    // when the new button is equally wide.
    earlier->SetWindowPos(nullptr, p.x - bw - kMargin, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  auto button = std::make_unique<afxWnd>();
  bool made = button->CreateEx(0, "BUTTON", text, style, place, m_hWnd, id);
  // A new control starts with the system font, so the sheet's font is handed on to it.
  if (made) button->SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), 1);
  m_buttons.push_back(std::move(button));
  return made;
}

int zwdButtonSheet::CreateSheetButtons() {
  // A modal sheet or one without a window gets no buttons here, and that counts as success. -1
  // means a button could not be made; those made before it remain.
  if (m_modal || !GetSafeHwnd()) return 0;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
  if (!AddSheetButton(Text(kZwdOkText, "OK").c_str(), kZwdSheetOk, nullptr, style)) return -1;
  if (!AddSheetButton(Text(kZwdCancelText, "Cancel").c_str(), kZwdSheetCancel, nullptr, style)) return -1;
  if (HasHelp() && !AddSheetButton(Text(kZwdHelpText, "&Help").c_str(), kZwdSheetHelp, nullptr, style)) return -1;
  // OK was created with the plain style of the others; this makes it the default button and
  // redraws it.
  if (HWND ok = ::GetDlgItem(m_hWnd, static_cast<int>(kZwdSheetOk)))
    ::SendMessage(ok, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
  return 0;
}

void zwdButtonSheet::OnOkButton() {
  afxPropertyPage* page = GetActivePage();
  // A page that refuses to lose the active state, for example because its input is not valid,
  // keeps the sheet open. Only the active page is asked and gets OnOK.
  if (page && !page->OnKillActive()) return;
  if (page) page->OnOK();
  if (m_modal)
    EndDialog(IDOK);
  else
    DestroyWindow();
}

void zwdButtonSheet::OnHelpButton() {
  afxPropertyPage* page = GetActivePage();
  // The page receives it as an ordinary command, so it can handle help in its own message map
  // under the same id.
  if (page && page->GetSafeHwnd()) page->SendMessage(WM_COMMAND, kZwdSheetHelp, 0);
}

LRESULT zwdButtonSheet::OnIdleRefresh(WPARAM, LPARAM) {
  RefreshActivePage();
  return 0;
}

// One handler serves both palette messages, so the number of the one that arrived is taken from
// the current message.
LRESULT zwdButtonSheet::OnPaletteMessage(WPARAM wParam, LPARAM) {
  // The application's shared answer; nothing is realised without it.
  LRESULT result = 0;
  (void)zafOnPaletteMessage(m_hWnd, afxGetCurrentMessage().message, wParam, &result);
  return result;
}

INT_PTR zwdButtonSheet::DoModal() {
  // Must be set before the base call, which returns only when the sheet has ended: the OK, cancel
  // and button code ask for the mode while the loop runs.
  m_modal = true;
  return afxPropertySheet::DoModal();
}

bool zwdButtonSheet::PreTranslateMessage(MSG* msg) {
  // A dialog or box the sheet's pages open is a window of its own, which
  // the walk reaches through its owner: its keys are its own (Escape
  // cancels it, not the sheet).
  if (!IsOwnMessage(msg)) return false;
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    // In a modeless sheet this can delete the object, so the handler returns at once without
    // touching a member.
    CancelSheet();
    return true;
  }
  return afxPropertySheet::PreTranslateMessage(msg);
}

// True for the sheet itself and its descendants. IsChild does not follow owner links, so an owned
// popup's messages are not counted.
bool zwdButtonSheet::IsOwnMessage(const MSG* msg) const {
  return msg != nullptr && m_hWnd != nullptr && msg->hwnd != nullptr &&
         (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd));
}

bool zwdButtonSheet::Create(afxWnd* parent, DWORD style) {
  if (!afxPropertySheet::Create(parent, style)) return false;
  // Set only after success: when creation fails, the object still belongs to the caller. A sheet
  // that succeeds here must have been made with new.
  m_selfDeleting = true;
  return true;
}

void zwdButtonSheet::PostNcDestroy() {
  afxPropertySheet::PostNcDestroy();
  // Has to be the last step, since the base class's clean-up still needs the object.
  if (m_selfDeleting) delete this;
}

// ---- Wizard --------------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdPropertySheet, zwdButtonSheet)

AFX_BEGIN_MESSAGE_MAP(zwdPropertySheet, zwdButtonSheet)
AFX_ON_MESSAGE(WM_SIZE, OnSizeMessage)
AFX_ON_MESSAGE(WM_SETTEXT, OnSetText)
AFX_END_MESSAGE_MAP()

zwdPropertySheet::zwdPropertySheet(UINT firstPage) : zwdButtonSheet("", firstPage, false) {}

// With setPositions, each added page becomes the last and the one before it is corrected. Adding
// three pages gives the first position 0, then 1 when the second arrives; the second gets 3 and
// then 2 when the third arrives, which keeps 3. Pages that are not a zwdPropertyPage are left
// alone.
bool zwdPropertySheet::AddWizardPage(zwdSheetPage* page, bool setPositions) {
  if (!AddOwnedPage(page)) return false;
  if (!setPositions) return true;
  int count = GetOwnedPageCount();
  auto at = [&](int i) { return dynamic_cast<zwdPropertyPage*>(m_owned[static_cast<std::size_t>(i)].get()); };
  if (count == 1) {
    if (auto* only = at(0)) only->SetWizardPosition(0);
    return true;
  }
  if (auto* last = at(count - 1)) last->SetWizardPosition(3);
  if (auto* before = at(count - 2)) before->SetWizardPosition(count == 2 ? 1 : 2);
  return true;
}

// The ending is noted before the message is sent, because handling the message may already end the
// sheet, and DoModal decides its result from it.
void zwdPropertySheet::PressButton(WPARAM button) {
  if (button == PSBTN_FINISH) m_ending = kFinish;
  if (button == PSBTN_OK) m_ending = kOk;
  if (button == PSBTN_CANCEL) m_ending = kCancel;
  SendMessage(PSM_PRESSBUTTON, button);
}

void zwdPropertySheet::SetTitle(const char* text) {
  // m_title must be set before SetWindowText, as OnSetText lets through only a text equal to it.
  // Before the window exists, the caption member carries the title.
  m_title = text ? text : "";
  m_strCaption = m_title;
  if (GetSafeHwnd()) SetWindowText(m_title.c_str());
}

// Once a title has been set, any other caption text sent to the window is dropped, such as the one
// a wizard takes from its page. While the title is empty, every text passes.
LRESULT zwdPropertySheet::OnSetText(WPARAM, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  if (!m_title.empty() && m_title != (text ? text : "")) return 0;
  return Default();
}

// Closes the gap left by the hidden tab control: the first page, the listed buttons and the
// sheet's bottom edge all move up by its height d. With d = 40, a page at y = 50 goes to 10 and a
// window 400 high becomes 360. It needs the first page's window, and a second call would move
// everything by d again.
int zwdPropertySheet::ArrangeSheet() {
  HWND tabs = ::GetDlgItem(m_hWnd, kTabControl);
  if (!tabs) return -1;
  afxPropertyPage* first = GetPage(0);
  if (!first || !first->GetSafeHwnd()) return -1;
  ::ShowWindow(tabs, SW_HIDE);
  RECT t;
  ::GetWindowRect(tabs, &t);
  int d = t.bottom - t.top;
  // Window rectangles are in screen coordinates, while a child is placed in its parent's client
  // coordinates, hence the conversion. A control the sheet does not have is skipped.
  auto up = [&](HWND w) {
    if (!w) return;
    RECT r;
    ::GetWindowRect(w, &r);
    POINT p{r.left, r.top};
    ScreenToClient(&p);
    ::SetWindowPos(w, nullptr, p.x, p.y - d, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  up(first->m_hWnd);
  for (int id : {IDCANCEL, kApply, static_cast<int>(kHelpCommand)}) up(::GetDlgItem(m_hWnd, id));
  RECT wr;
  GetWindowRect(&wr);
  SetWindowPos(nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - d, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  return 0;
}

INT_PTR zwdPropertySheet::DoModal() {
  m_dwFlags |= PSH_WIZARD;
  // Cleared at each run, so the ending of an earlier one cannot decide this result.
  m_ending = kNone;
  INT_PTR result = zwdButtonSheet::DoModal();
  // A recorded button press comes before the framework's result: 1 for Finish or OK, 2 for Cancel.
  // Escape goes through CancelSheet and records nothing, but its IDCANCEL is 2 as well.
  if (m_ending == kFinish || m_ending == kOk) return 1;
  if (m_ending == kCancel) return 2;
  return result == ID_WIZFINISH ? 1 : result;
}

bool zwdPropertySheet::PreTranslateMessage(MSG* msg) {
  // Ctrl+Tab would switch pages past the wizard's Next and Back, so the key is swallowed; true
  // means the message is dealt with.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::GetKeyState(VK_CONTROL) < 0) return true;
  return zwdButtonSheet::PreTranslateMessage(msg);
}

// ---- Pages ---------------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdSheetPage, afxPropertyPage)

AFX_BEGIN_MESSAGE_MAP(zwdSheetPage, afxPropertyPage)
AFX_ON_MESSAGE(ZWM_IDLEREFRESH, OnIdleRefreshMessage)
AFX_ON_MESSAGE(WM_VKEYTOITEM, OnVKeyToItem)
AFX_END_MESSAGE_MAP()

zwdSheetPage::zwdSheetPage(zwdButtonSheet* sheet, UINT templateId, UINT captionId)
    : afxPropertyPage(templateId, captionId), m_owner(sheet) {
  // The page shows help only when its sheet does, so the sheet's flags must be set before its
  // pages are made.
  if (sheet && sheet->HasHelp()) m_dwFlags |= PSP_HASHELP;
}

bool zwdSheetPage::PreTranslateMessage(MSG* msg) {
  // Bit 29 of a key message's lParam is set while Alt is held down.
  constexpr LPARAM kAltDown = LPARAM{1} << 29;
  // False means not handled here: Escape and Alt+F4 are left for the sheet instead of closing the
  // page's own dialog.
  if (msg != nullptr && ((msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) ||
                         (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F4 && (msg->lParam & kAltDown) != 0)))
    return false;
  // Enter in a page's box or list presses the sheet's default button
  // (Finish, Next, the chooser's Create), which only the sheet knows: the
  // page's own dialog has none and would swallow the key. A push button
  // with the focus, and a control that takes Enter itself, keep it.
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    HWND focus = ::GetFocus();
    // The key message goes along with the question, so a control can answer for this very key. A
    // single-line edit box reports none of the three flags and Enter goes on to the sheet; a
    // multi-line one wants all keys and keeps it. Without a focus the code is 0, which also passes
    // Enter on.
    const LRESULT code =
        focus != nullptr ? ::SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_WANTMESSAGE)) == 0) return false;
  }
  return afxPropertyPage::PreTranslateMessage(msg);
}

LRESULT zwdSheetPage::OnVKeyToItem(WPARAM wParam, LPARAM lParam) {
  // A list box asks its parent about keys; the question is handed back to the list's own object
  // when it has one. -2 tells the list box that the key is fully handled, -1 asks for its default
  // action.
  if (afxWnd* control = afxWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam))) {
    LRESULT result = -1;
    return control->OnChildNotify(WM_VKEYTOITEM, wParam, lParam, &result) ? -2 : -1;
  }
  return Default();
}

AFX_IMPLEMENT_DYNAMIC(zwdPropertyPage, zwdSheetPage)

AFX_BEGIN_MESSAGE_MAP(zwdPropertyPage, zwdSheetPage)
AFX_ON_WM_PAINT()
AFX_END_MESSAGE_MAP()

void zwdPropertyPage::SetWizardPosition(int position) {
  // Indexed by position: 0 a single page, 1 the first, 2 one in the middle, 3 the last. A position
  // outside 0 to 3 leaves the flags as they are.
  static constexpr DWORD kFlags[] = {PSWIZB_FINISH, PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT,
                                     PSWIZB_BACK | PSWIZB_FINISH};
  if (position >= 0 && position <= 3) m_flags = kFlags[position];
}

void zwdPropertyPage::SetWizardButtons() const {
  // The flag changes made by the other methods are only stored; the sheet shows them once this has
  // sent them.
  if (m_owner && m_owner->GetSafeHwnd()) m_owner->SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(m_flags));
}

bool zwdPropertyPage::EnableNext(bool on) {
  bool before = (m_flags & PSWIZB_NEXT) != 0;
  if (on) {
    // Next has to be set before EnableFinish(false) runs, which otherwise finds no Next and adds a
    // disabled Finish. Back and Finish thus become Back and Next.
    m_flags |= PSWIZB_NEXT;
    EnableFinish(false);
  } else {
    m_flags &= ~static_cast<DWORD>(PSWIZB_NEXT);
  }
  return before;
}

bool zwdPropertyPage::EnableFinish(bool on) {
  bool before = (m_flags & PSWIZB_FINISH) != 0;
  if (on) {
    m_flags |= PSWIZB_FINISH;
  } else {
    m_flags &= ~static_cast<DWORD>(PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    // Without Next, a greyed Finish takes the place of the button: Back and Finish become Back and
    // disabled Finish.
    if (!(m_flags & PSWIZB_NEXT)) m_flags |= PSWIZB_DISABLEDFINISH;
  }
  return before;
}

void zwdPropertyPage::SetSheetTitle(const char* text) {
  if (auto* wizard = dynamic_cast<zwdPropertySheet*>(m_owner)) wizard->SetTitle(text);
}

bool zwdPropertyPage::OnSetActive() {
  bool ok = zwdSheetPage::OnSetActive();
  // Sent only when the base class accepts the activation. m_firstPaint is raised at every
  // activation, so each visit to the page sets the focus anew.
  if (ok) SetWizardButtons();
  m_firstPaint = true;
  return ok;
}

void zwdPropertyPage::OnPaint() {
  Default();
  if (m_firstPaint) {
    // Cleared before the focus moves, so that a repaint caused by the focus change does not set it
    // a second time.
    m_firstPaint = false;
    if (m_owner) m_owner->FocusFirstTabStop();
  }
}

bool zwdPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // The notification may name either the page or the sheet as its sender; both are accepted.
  bool wizardStep = header && (header->code == PSN_WIZNEXT || header->code == PSN_WIZBACK) &&
                    (header->hwndFrom == m_hWnd || (m_owner && header->hwndFrom == m_owner->m_hWnd));
  if (wizardStep && m_owner) {
    bool forward = header->code == PSN_WIZNEXT;
    if (afxPropertyPage* target = m_owner->GetWizardTarget(forward)) {
      afxNotifyInfo info{header, result};
      // The page's own handler comes first, and when it handles the step its result stands. The
      // notification code goes in the low word and WM_NOTIFY in the high word, the form message
      // maps look up.
      if (afxCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(header->code, WM_NOTIFY)), &info, nullptr)) return true;
      // Activates the page just short of the target, so that the sheet's ordinary step of one page
      // ends on it. Going forward to index 4 activates 3; going back to 1 activates 2. Returning
      // false leaves that step to the sheet.
      int index = m_owner->GetPageIndex(target) + (forward ? -1 : 1);
      if (index >= 0 && index < m_owner->GetPageCount()) m_owner->SetActivePage(index);
      return false;
    }
  }
  return zwdSheetPage::OnNotify(wParam, lParam, result);
}
