/*
 * Lets the user pick one of the caller's items and hands back its pointer. Each list line carries
 * its item as item data, so the handlers get from a line to its item without counting through
 * m_items. Picking a line clears the other list box and shows the item's description; OK or a
 * double click then reads the line that is still selected. The item pointers must stay valid until
 * the dialog has ended.
 */
#include "formviews/zweFormSelectDialog.h"

#include <strings.h>

#include "formviews/ztfDocument.h"
#include "platform/winctl/winctl.h"

namespace {

// The dialog's list box of that id; null when the control is none or of
// another kind.
HWND ListBox(HWND dialog, int id) {
  HWND control = ::GetDlgItem(dialog, id);
  char name[32] = {};
  // kList + 1 need not be a list box, and LB_ messages mean nothing to another kind of control.
  if (control == nullptr || GetClassName(control, name, sizeof name) == 0) return nullptr;
  return strcasecmp(name, "ListBox") == 0 ? control : nullptr;
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(zweFormSelectDialog, zafDialog)
AFX_ON_CONTROL_RANGE(LBN_SELCHANGE, zweFormSelectDialog::kList, zweFormSelectDialog::kList + 1, OnSelectionChange)
AFX_ON_CONTROL_RANGE(LBN_DBLCLK, zweFormSelectDialog::kList, zweFormSelectDialog::kList + 1, OnDoubleClick)
AFX_END_MESSAGE_MAP()

zweFormSelectDialog::zweFormSelectDialog(const std::vector<zweSelectItem*>& items, zweSelectItem** result,
                                         std::uint32_t value)
    : zafDialog(kTemplate), m_items(items), m_result(result), m_value(value) {}

bool zweFormSelectDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, kList);
  for (zweSelectItem* item : m_items) {
    const LRESULT line = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->GetName().c_str()));
    // LB_ADDSTRING answers the new line's index, which in a sorted list box can differ from the
    // item's place in m_items. A negative answer means that no line was added.
    if (line >= 0) ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(item));
  }
  return true;
}

void zweFormSelectDialog::OnSelectionChange(UINT id) {
  // One selection in the whole dialog: the other list boxes lose theirs.
  for (int other = kList; other < kList + 2; ++other) {
    if (static_cast<UINT>(other) == id) continue;
    if (HWND box = ListBox(m_hWnd, other)) ::SendMessage(box, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  const int line = GetDlgListCurSel(m_hWnd, static_cast<int>(id));
  if (line < 0) return;
  auto* item = reinterpret_cast<zweSelectItem*>(
      SendDlgItemMessage(m_hWnd, static_cast<int>(id), LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
  if (item != nullptr) SetDlgItemText(m_hWnd, kSelection, item->GetDescription().c_str());
}

void zweFormSelectDialog::OnDoubleClick(UINT) { OnOK(); }

void zweFormSelectDialog::OnOK() {
  zweSelectItem* chosen = nullptr;
  for (int id = kList; id < kList + 2; ++id) {
    if (ListBox(m_hWnd, id) == nullptr) continue;
    const int line = GetDlgListCurSel(m_hWnd, id);
    if (line >= 0)
      chosen = reinterpret_cast<zweSelectItem*>(
          SendDlgItemMessage(m_hWnd, id, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
  }
  if (chosen == nullptr) {
    // *m_result is not written on this path, so the caller's own starting value remains.
    EndDialog(IDCANCEL);
    return;
  }
  *m_result = chosen;
  EndDialog(IDOK);
}

zweDocumentFormList::zweDocumentFormList(zbsStatus* status, ztfDocument* document)
    : ztfDocumentFormIterator(status, document != nullptr ? document->GetFormSet() : nullptr), m_document(document) {}
