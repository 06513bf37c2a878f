/*
 * Builds a dialog around a form view: the view is created above the button row and wrapped in a
 * frame window, and the dialog then loses the height the form did not need. Tab leaving the form
 * arrives as a message whose handler climbs from the editor window to the dialog's direct child
 * and picks the next tab item from there. Printing goes through two free functions, one for the
 * enabled state and one for the command sent to the main window. The property sheet at the end
 * catches Alt keys before normal dispatch and matches them to the radio captions of the active
 * page.
 */
#include "formviews/zweFormDialog.h"

#include <string>

#include "formviews/ztfDocument.h"
#include "formviews/zweFormView.h"
#include "foundation/alloc.h"
#include "platform/winctl/winctl.h"
#include "printing/device/zflPrintGuard.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// The class name of the window, lower case compared by the caller.
bool IsClass(HWND window, const char* name) {
  // A class name over 31 characters is cut to fit, so the names asked for must stay shorter than
  // that.
  char buffer[32] = {};
  return GetClassName(window, buffer, sizeof buffer) != 0 && strcasecmp(buffer, name) == 0;
}

bool IsPushButton(HWND window) {
  if (!IsClass(window, "Button")) return false;
  // The low four bits of a button's style are one number, the type, and not separate flags, so
  // they are compared whole: 0 and 1 are the push buttons, while 2 is already a check box.
  const LONG_PTR kind = ::GetWindowLongPtr(window, GWL_STYLE) & 0x0F;
  return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

}  // namespace

// ---- The form dialog ---------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zweFormDialog, zafDialog)

AFX_BEGIN_MESSAGE_MAP(zweFormDialog, zafDialog)
AFX_ON_BN_CLICKED(kZweDialogPrint, OnPrint)
AFX_ON_BN_CLICKED(kZweDialogButtonRow, OnClose)
AFX_ON_MESSAGE(kZweMsgLeaveForm, OnLeaveForm)
AFX_END_MESSAGE_MAP()

zweFormDialog::zweFormDialog(ztfDocument* document, ztfForm* form, std::uint16_t templateId)
    : zafDialog(templateId), m_document(document), m_form(form) {}

zweFormDialog::~zweFormDialog() = default;

bool zweFormDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  // Without a button row this stays all zero, and the strip taken off below is just the 20-unit
  // margin.
  RECT row{0, 0, 0, 0};
  if (HWND buttons = ::GetDlgItem(m_hWnd, kZweDialogButtonRow)) {
    ::GetWindowRect(buttons, &row);
    POINT corners[2] = {{row.left, row.top}, {row.right, row.bottom}};
    ::ScreenToClient(m_hWnd, &corners[0]);
    ::ScreenToClient(m_hWnd, &corners[1]);
    row = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  // The client area less a margin and the strip of the buttons.
  const RECT asked{10, 10, client.right - 10, client.bottom - (row.bottom - row.top) - 20};
  // CreateView may shorten this copy; asked keeps the full size so that the difference can be
  // taken off the dialog later. With a 400 by 300 client area and a row 30 high, asked runs from
  // 10,10 to 390,250.
  RECT area = asked;
  m_view = CreateView(&area);
  if (m_view == nullptr || m_view->GetSafeHwnd() == nullptr) {
    // Cleared before the dialog ends, so GetView does not hand out a view that has no window.
    m_view = nullptr;
    EndDialog(IDCANCEL);
    return false;
  }
  m_view->SetHostedInDialog(true);
  (void)SetActiveObject(m_view);  // a view that refuses stays inactive; the dialog still shows it
  // This replaces any editor window set during CreateView; a narrower one has to be set after this
  // point.
  m_editorWindow = m_view->GetSafeHwnd();

  // The frame around the view, 3 units larger on every side.
  RECT framed{0, 0, 0, 0};
  ::GetWindowRect(m_view->m_hWnd, &framed);
  POINT corners[2] = {{framed.left, framed.top}, {framed.right, framed.bottom}};
  ::ScreenToClient(m_hWnd, &corners[0]);
  ::ScreenToClient(m_hWnd, &corners[1]);
  framed = RECT{corners[0].x - 3, corners[0].y - 3, corners[1].x + 3, corners[1].y + 3};
  auto* host = zbs::New<zweFormDialogHost>(nullptr, m_view).release();
  if (host != nullptr) {
    // The frame takes over the view's style but drops the scroll bar bits, which would otherwise
    // give it bars of its own around those of the view.
    const DWORD style = (static_cast<DWORD>(::GetWindowLongPtr(m_view->m_hWnd, GWL_STYLE)) | WS_CHILD | WS_VISIBLE) &
                        ~static_cast<DWORD>(WS_HSCROLL | WS_VSCROLL);
    if (host->CreateHost(this, style, framed, ::GetDlgCtrlID(m_view->m_hWnd))) {
      // The view fills the frame's client area.
      RECT inside{0, 0, 0, 0};
      ::GetClientRect(host->m_hWnd, &inside);
      ::SetWindowPos(m_view->m_hWnd, nullptr, 0, 0, inside.right, inside.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      // The dialog carries on without a frame.
      delete host;
    }
  }

  // A form that needs less height makes the dialog shorter.
  const int saved = (asked.bottom - asked.top) - (area.bottom - area.top);
  // If asked was 240 high and the view took 180, the dialog becomes 60 shorter. The resize keeps
  // the top left corner, so the dialog is centred again afterwards.
  if (saved > 0) {
    RECT window{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &window);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - saved,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindowOnParent(m_hWnd, 0, 0);
  }
  // Id 0 or a text that loads empty leaves the present caption alone.
  if (m_titleId != 0) {
    const std::string title = zafLoadText(m_titleId);
    if (!title.empty()) ::SetWindowText(m_hWnd, title.c_str());
  }
  // Print follows the main window's print command.
  if (HWND print = ::GetDlgItem(m_hWnd, kZweDialogPrint)) ::EnableWindow(print, zweCanPrintForm() ? 1 : 0);
  return true;
}

void zweFormDialog::OnOK() { zafDialog::OnOK(); }

// Goes through the virtual OnOK, so a derived dialog that overrides it covers this button too.
void zweFormDialog::OnClose() { OnOK(); }

bool zweCanPrintForm() {
  zafApp* app = GetAppObject();
  return app != nullptr && app->IsCommandEnabled(kZweCmdPrintForm);
}

void zweRunFormPrint(afxWnd* dialog) {
  // Taken before the message box or the command can move the focus. The window may be gone by the
  // time they return, hence the IsWindow test before it is focused again.
  HWND focus = ::GetFocus();
  if (zflPrintingGuard::IsPrinting()) {
    zafMessageBox box(zafLoadText(kIdsPrintRunning), MB_OK | MB_ICONEXCLAMATION);
    (void)box.DoModal(dialog);
  } else {
    (void)SendCommandToMainWnd(kZweCmdPrintForm);
  }
  if (focus != nullptr && ::IsWindow(focus) && ::GetFocus() != focus) ::SetFocus(focus);
}

void zweFormDialog::OnPrint() { zweRunFormPrint(this); }

LRESULT zweFormDialog::OnLeaveForm(WPARAM wParam, LPARAM) {
  if (m_editorWindow == nullptr || !::IsWindow(m_editorWindow)) return 0;
  HWND from = m_editorWindow;
  // The tab items of the dialog are its own children: the view's frame
  // stands for the view.
  while (from != nullptr && ::GetParent(from) != m_hWnd) from = ::GetParent(from);
  // The climb ran past the top: the editor window does not lie inside this dialog.
  if (from == nullptr) return 0;
  HWND next = GetNextDlgTabItem(m_hWnd, from, wParam != 0 ? 1 : 0);
  // Getting the same item back means the dialog has no other tab stop to go to.
  if (next == nullptr || next == from) return 0;
  if (IsClass(next, "Edit")) ::SendMessage(next, EM_SETSEL, 0, -1);
  ::SetFocus(next);
  if (IsPushButton(next)) {
    // Moves the default-button look to the new button, since two buttons must not carry it at
    // once. The tab items form a ring, so the walk ends when it meets its first item again.
    for (HWND item = GetNextDlgTabItem(m_hWnd, nullptr, 0), first = item; item != nullptr;) {
      if (item != next && (::SendMessage(item, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0)
        ::SendMessage(item, BM_SETSTYLE, BS_PUSHBUTTON, 1);
      item = GetNextDlgTabItem(m_hWnd, item, 0);
      if (item == first) break;
    }
    ::SendMessage(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
  }
  // Asks Windows who has the focus, because a focus handler may have passed it on or refused it.
  return ::GetFocus() == next ? 1 : 0;
}

// ---- The view's frame ------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zweFormDialogHost, zwdHostedPane)

AFX_BEGIN_MESSAGE_MAP(zweFormDialogHost, zwdHostedPane)
AFX_ON_WM_SETFOCUS()
AFX_END_MESSAGE_MAP()

void zweFormDialogHost::OnSetFocus(HWND old) {
  // Stored before the base handler runs, so the window is on record whatever that handler does
  // with the focus.
  m_previousFocus = old;
  zwdHostedPane::OnSetFocus(old);
}

// ---- The copy sheet ----------------------------------------------------------------------

char zweMnemonicOf(HWND control) {
  char text[256] = {};
  if (control == nullptr || ::GetWindowText(control, text, sizeof text) <= 0) return 0;
  const std::string s(text);
  const auto at = s.find('&');
  // "&Create" gives 'C'; a text without the sign, or with it as the last character, gives 0.
  return at != std::string::npos && at + 1 < s.size() ? s[at + 1] : 0;
}

AFX_IMPLEMENT_DYNAMIC(zweCopySheet, zwdPropertySheet)

AFX_BEGIN_MESSAGE_MAP(zweCopySheet, zwdPropertySheet)
AFX_END_MESSAGE_MAP()

void zweCopySheet::FocusFirstTabStop() {
  // The remembered control may have been destroyed since it was set; the base class then chooses
  // the focus.
  if (m_focus != nullptr && ::IsWindow(m_focus)) {
    ::SetFocus(m_focus);
    return;
  }
  zwdPropertySheet::FocusFirstTabStop();
}

bool zweCopySheet::HandleMnemonic(UINT key) {
  afxPropertyPage* page = GetActivePage();
  if (page == nullptr || page->GetSafeHwnd() == nullptr) return false;
  HWND existing = ::GetDlgItem(page->m_hWnd, kZweCopyExisting);
  HWND create = ::GetDlgItem(page->m_hWnd, kZweCopyCreate);
  // Only a page that has both radio buttons is handled; on others the key goes on to the sheet.
  if (existing == nullptr || create == nullptr) return false;
  // The mnemonic as it stands against the virtual key: upper-case letters
  // and digits match their keys.
  const char existingKey = zweMnemonicOf(existing);
  const char createKey = zweMnemonicOf(create);
  const auto matches = [key](char mnemonic) {
    // Going through unsigned char keeps characters above 127 from turning into huge values when
    // widened.
    return mnemonic != 0 && static_cast<UINT>(static_cast<unsigned char>(mnemonic)) == key;
  };
  // When both captions share a mnemonic, the existing-copy button gets it. A disabled button is
  // never chosen, and the key then counts as not handled.
  int chosen = 0;
  if (matches(createKey) && !matches(existingKey) && ::IsWindowEnabled(create))
    chosen = kZweCopyCreate;
  else if (matches(existingKey) && ::IsWindowEnabled(existing))
    chosen = kZweCopyExisting;
  if (chosen == 0) return false;
  // The check marks are set before the click is announced, so the page's handler already finds the
  // new state.
  CheckDlgButton(page->m_hWnd, kZweCopyExisting, chosen == kZweCopyExisting ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page->m_hWnd, kZweCopyCreate, chosen == kZweCopyCreate ? BST_CHECKED : BST_UNCHECKED);
  ::SendMessage(page->m_hWnd, WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED),
                reinterpret_cast<LPARAM>(chosen == kZweCopyCreate ? create : existing));
  return true;
}

bool zweCopySheet::PreTranslateMessage(MSG* msg) {
  // Bit 29 tells that Alt is held down; F10 pressed alone also arrives as WM_SYSKEYDOWN, but
  // without that bit.
  if (msg->message == WM_SYSKEYDOWN && (msg->lParam & (1 << 29)) != 0 && HandleMnemonic(static_cast<UINT>(msg->wParam)))
    return true;
  return zwdPropertySheet::PreTranslateMessage(msg);
}
