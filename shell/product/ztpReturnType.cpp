/*
 * Lets the user choose the form-set definition for a new return. ListReturnTypes filters and sorts
 * the library's definitions, and the dialog keeps the result in m_entries. A list row's number is
 * the index into that vector, so the rows must stay in the order they were added. SelectReturnType
 * lends the dialog the address of a local variable, which OnOK overwrites and which is read once
 * the modal run has ended.
 */
#include "shell/product/ztpReturnType.h"

#include <algorithm>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/zbsString.h"
#include "platform/winctl/winctl.h"
#include "shell/app/zafFileIO.h"

namespace {

std::string MessageName(zfdFormDefSet* definition) {
  zbsString text;
  definition->GetMessageName(text);
  // An empty message name falls back to the definition's own name.
  return text.GetLength() != 0 ? text.GetText() : definition->GetName();
}

int KindRank(const zfdFormDefSet* definition) {
  const std::int32_t flags = definition->GetFlags();
  return (flags & kFederalReturnFlag) != 0 ? 0 : (flags & kStateReturnFlag) != 0 ? 1 : 2;
}

}  // namespace

std::vector<zfdFormDefSet*> ListReturnTypes(const zfdFormLibrary* library) {
  std::vector<zfdFormDefSet*> list;
  for (std::uint16_t i = 0; library != nullptr && i < library->GetFormSetCount(); ++i) {
    zfdFormDefSet* definition = library->GetFormSet(i);
    const std::int32_t flags = definition->GetFlags();
    if ((flags & kFederalReturnFlag) != 0 && (flags & kHiddenReturnFlag) == 0) list.push_back(definition);
  }
  // The sort is stable, so equal message names keep their library order.
  std::stable_sort(list.begin(), list.end(), [](zfdFormDefSet* a, zfdFormDefSet* b) {
    if (KindRank(a) != KindRank(b)) return KindRank(a) < KindRank(b);
    return MessageName(a) < MessageName(b);
  });
  return list;
}

AFX_BEGIN_MESSAGE_MAP(ztpReturnTypeDialog, zafDialog)
AFX_ON_CONTROL(LBN_DBLCLK, ztpReturnTypeDialog::kList, OnDoubleClick)
AFX_END_MESSAGE_MAP()

ztpReturnTypeDialog::ztpReturnTypeDialog(const zfdFormLibrary* library, zfdFormDefSet** result)
    : zafDialog(kTemplate), m_library(library), m_result(result) {}

bool ztpReturnTypeDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  m_entries = ListReturnTypes(m_library);
  HWND list = ::GetDlgItem(m_hWnd, kList);
  // Row 0 stays selected when *m_result is null or not listed; a single entry chosen at once
  // relies on this too.
  int selected = 0;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MessageName(m_entries[i]).c_str()));
    if (m_entries[i] == *m_result) selected = static_cast<int>(i);
  }
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  // One kind only: chosen at once.
  if (m_entries.size() == 1) OnOK();
  return true;
}

void ztpReturnTypeDialog::OnDoubleClick() { OnOK(); }

void ztpReturnTypeDialog::OnOK() {
  const int line = GetDlgListCurSel(m_hWnd, kList);
  // Without a valid row *m_result keeps the preselected definition; the dialog still ends with
  // IDOK, so SelectReturnType returns that one, possibly null.
  if (line >= 0 && static_cast<std::size_t>(line) < m_entries.size()) *m_result = m_entries[static_cast<std::size_t>(line)];
  EndDialog(IDOK);
}

zfdFormDefSet* SelectReturnType(const zfdFormLibrary* library, zfdFormDefSet* preselected, std::uint16_t captionId) {
  zfdFormDefSet* result = preselected;
  ztpReturnTypeDialog dialog(library, &result);
  if (captionId != 0xFFFF) (void)dialog.Caption().LoadString(captionId);
  return dialog.RunModal() == IDOK ? result : nullptr;
}
