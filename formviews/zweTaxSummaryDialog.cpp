#include "formviews/zweTaxSummaryDialog.h"

#include <new>

#include "formviews/zweFormDialog.h"
#include "formviews/zweFormView.h"
#include "foundation/alloc.h"
#include "platform/winctl/winctl.h"

AFX_BEGIN_MESSAGE_MAP(zweTaxSummaryDialog, zafDialog)
AFX_ON_COMMAND(zweTaxSummaryDialog::kClose, OnCloseCommand)
AFX_ON_COMMAND(zweTaxSummaryDialog::kPrint, OnPrint)
AFX_ON_COMMAND(IDCANCEL, OnCloseCommand)
AFX_ON_MESSAGE(kZweMsgEscape, OnEscape)
AFX_END_MESSAGE_MAP()

zweTaxSummaryDialog::zweTaxSummaryDialog(zafDocument* owner, ztfForm* form, std::uint16_t templateId)
    : zafDialog(templateId), m_owner(owner), m_form(form) {}

bool zweTaxSummaryDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  // Print follows the main window's print command; Help has nothing
  // behind it yet.
  if (HWND button = ::GetDlgItem(m_hWnd, kPrint)) ::EnableWindow(button, zweCanPrintForm() ? TRUE : FALSE);
  if (HWND button = ::GetDlgItem(m_hWnd, kHelp)) ::EnableWindow(button, FALSE);
  // The view fills the client area above the buttons.
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  RECT rect{client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
  if (HWND button = ::GetDlgItem(m_hWnd, kClose)) {
    RECT place{};
    ::GetWindowRect(button, &place);
    POINT corner{place.left, place.top};
    ::ScreenToClient(m_hWnd, &corner);
    rect.bottom = corner.y - 6;
  }
  m_view = CreateFormView(rect);
  return true;
}

zweFormView* zweTaxSummaryDialog::CreateFormView(const RECT& rect) {
  if (m_form == nullptr) return nullptr;
  zwePageViewSettings page;
  page.horizontalScroll = false;
  page.verticalScroll = true;
  zweFormViewSettings settings;
  settings.contextMenu = kContextMenu;
  auto* view = zbs::New<zweFormView>(nullptr, m_owner, m_form, page, settings).release();
  if (view == nullptr) return nullptr;
  if (!view->CreateAsChild(this, nullptr, WS_CHILD | WS_TABSTOP, rect, kViewId, nullptr)) {
    delete view;
    return nullptr;
  }
  zbsStatus status = 0;
  zafResString title(&status, kTitle);
  if (status == 0) ::SetWindowText(m_hWnd, title.GetText());
  return view;
}

bool zweTaxSummaryDialog::DestroyWindow() {
  if (m_destroyed != 0) return false;
  m_destroyed = 1;
  return zafDialog::DestroyWindow();
}

void zweTaxSummaryDialog::OnPrint() { zweRunFormPrint(this); }
