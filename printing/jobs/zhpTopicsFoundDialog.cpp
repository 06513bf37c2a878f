/*
 * Shows the topics of a caller's list in a list box and keeps the name of the one picked.
 * OnInitDialog fills the box and sets the caption; FillList ties each line to its topic's index,
 * and OnOK goes back through that index to the name. The list is read again on OK, so it must
 * outlive the dialog.
 */
#include "printing/jobs/zhpTopicsFoundDialog.h"

#include "calc/zCalcReview.h"
#include "platform/winctl/winctl.h"
#include "printing/jobs/status.h"

zhpTopicsFoundDialog::zhpTopicsFoundDialog(std::uint16_t templateId, afxWnd* parent, const zhpTopicList* topics)
    : zafDialog(templateId, parent), m_topics(topics) {}

bool zhpTopicsFoundDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  m_fillStatus = FillList();
  // The template's caption with the first topic's text for "%s"; an empty
  // list gives an empty text there.
  char pattern[256] = {};
  ::GetWindowText(m_hWnd, pattern, sizeof pattern);
  const std::string first = m_topics != nullptr && m_topics->GetCount() != 0 ? m_topics->GetText(0) : std::string();
  std::string caption = zcalc::FormatText(pattern, {first});
  if (caption.size() > kCaptionLimit) caption.resize(kCaptionLimit);
  ::SetWindowText(m_hWnd, caption.c_str());
  return true;
}

zbsStatus zhpTopicsFoundDialog::FillList() {
  HWND list = ::GetDlgItem(m_hWnd, kList);
  if (list == nullptr) return zfl::jobs::kNoTopicList;
  ::SendMessage(list, WM_SETREDRAW, 0, 0);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  zbsStatus status = 0;
  const std::uint16_t count = m_topics != nullptr ? m_topics->GetCount() : 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::string text = m_topics->GetText(i);
    const LRESULT line = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A failed add answers with a negative number. The lines added so far stay, and leaving by
    // break still turns redrawing back on.
    if (line < 0) {
      status = zbs::kNoMemory;  // the list box is out of space
      break;
    }
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<LPARAM>(i));
  }
  ::SendMessage(list, WM_SETREDRAW, 1, 0);
  ::InvalidateRect(list, nullptr, 1);
  if (::SendMessage(list, LB_GETCOUNT, 0, 0) > 0) ::SendMessage(list, LB_SETCURSEL, 0, 0);
  return status;
}

void zhpTopicsFoundDialog::OnOK() {
  const int line = GetDlgListCurSel(m_hWnd, kList);
  if (line < 0 || m_topics == nullptr) return;
  // The item data is the topic's index, which a sorted box's line number would not match. A failed
  // read gives -1, cut to 65535, and the check below refuses that because a 16-bit count is at
  // most 65535.
  const auto index =
      static_cast<std::uint16_t>(::SendDlgItemMessage(m_hWnd, kList, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
  if (index >= m_topics->GetCount()) return;
  m_chosen = m_topics->GetName(index);
  EndDialog(IDOK);
}
