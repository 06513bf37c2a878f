/*
 * Lets the user pick one of the selector's candidates from a list box and passes the pick to the
 * selector and the copy sheet. Activating the page sets the titles, fills the list, then sets the
 * wizard buttons; each later list selection clears the old pick, tries the new one and sets the
 * buttons again. List lines carry the candidate index as item data, so code goes from line to
 * candidate through that data and not through the line's position.
 */
#include "formviews/zafActivityTypePage.h"

#include "formlib/zfdFormDef.h"
#include "formviews/zweCopyPage.h"
#include "formviews/zweFormDialog.h"
#include "foundation/zbsString.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/navigation/ztfCopySelector.h"
#include "shell/framework/zafMessageBox.h"

using namespace zafActivityIds;

namespace {

// The name the pages use for the parent level: the chosen single form's
// title, else the level's own name.
std::string ParentName(ztfCopySelector* parent) {
  zbsString text;
  if (parent->GetKind() == ztfCopySelector::kSingleChild) {
    (void)parent->GetSelectedTitle(text);  // nothing chosen leaves the name empty
    return text.GetText();
  }
  return parent->GetName().GetText();
}

}  // namespace

AFX_IMPLEMENT_DYNAMIC(zafActivityTypePage, zwdPropertyPage)

AFX_BEGIN_MESSAGE_MAP(zafActivityTypePage, zwdPropertyPage)
AFX_ON_CONTROL(LBN_SELCHANGE, kList, OnListSelection)
AFX_END_MESSAGE_MAP()

zafActivityTypePage::zafActivityTypePage(zweCopySheet* sheet, std::uint16_t templateId, ztfCopySelector* selector,
                                         std::uint32_t callerValue)
    : zwdPropertyPage(sheet, templateId), m_callerValue(callerValue), m_selector(selector) {}

// Null when the owner is not a copy sheet, so callers test the result before use.
zweCopySheet* zafActivityTypePage::Sheet() const { return dynamic_cast<zweCopySheet*>(m_owner); }

void zafActivityTypePage::SetActivityTitles() {
  ztfCopySelector* parent = m_selector->GetParentSelector();
  const std::string name = parent != nullptr ? ParentName(parent) : std::string();
  const std::string title = parent != nullptr ? zweFormatText(kTitleFor, name) : zweFormatText(kTitle);
  SetSheetTitle(title.c_str());
  const std::string prompt = parent != nullptr ? zweFormatText(kPromptFor, name) : zweFormatText(kPromptText);
  // A static control takes a single & as an accelerator mark, so the name's ampersands are doubled
  // to stay visible: "Sales & Rent" is set as "Sales && Rent".
  if (HWND item = Item(kPrompt)) ::SetWindowText(item, zweDoubledAmpersands(prompt).c_str());
}

// A candidate without a title gives an empty line. With a parent selector the second part is the
// parent's title at the same index; without one it is the opener's title, and if there is none the
// title stands alone.
std::string zafActivityTypePage::LineText(std::uint16_t index) const {
  zbsString title;
  if (!m_selector->GetCandidateTitle(title, index)) return std::string();
  if (ztfCopySelector* parent = m_selector->GetParentSelector(); parent != nullptr) {
    zbsString parentTitle;
    (void)parent->GetCandidateTitle(parentTitle, index);  // a parent without one leaves "()" empty
    return zweFormatText(kLineFor, title.GetText(), parentTitle.GetText());
  }
  zbsString own;
  if (m_selector->GetOpenerCandidateTitle(own, index) != 0)
    return zweFormatText(kLineFor, title.GetText(), own.GetText());
  return zweFormatText(kLine, title.GetText());
}

// Pass only an index of 0 or more: the cast for the sheet would turn -1 into 65535.
// OnListSelection therefore clears the pick without this method.
void zafActivityTypePage::Choose(std::int16_t index) {
  m_selector->SetSelectedCandidate(index);
  m_choice = index;
  if (zweCopySheet* sheet = Sheet()) sheet->SetChosenCandidate(static_cast<std::uint16_t>(index));
}

void zafActivityTypePage::FillActivityList() {
  HWND list = Item(kList);
  // Lines already present mean an earlier activation filled the list; filling again would double
  // them.
  if (list == nullptr || ::SendMessage(list, LB_GETCOUNT, 0, 0) > 0) return;
  const std::int16_t current = m_selector->GetSelectedCandidate();
  bool selected = false;
  for (std::uint16_t i = 0; i < m_selector->GetCandidateCount(); ++i) {
    const LRESULT line = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LineText(i).c_str()));
    // A negative answer means the list box refused the line, so there is no line to give an index
    // to.
    if (line < 0) continue;
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<LPARAM>(i));
    if (current >= 0 && i == static_cast<std::uint16_t>(current)) {
      ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
      selected = true;
    }
  }
  // A candidate the selector already holds is never replaced by a default, even when its line
  // could not be added.
  if (selected || current >= 0) return;
  const LRESULT count = ::SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT line = 0; line < count; ++line) {
    const auto i = static_cast<std::int16_t>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
    // With candidates 0, 1 and 2 listed in that order and no room below 0, candidate 1 becomes the
    // default.
    if (!m_selector->LowerLevelsHaveRoom(i)) continue;
    // LB_SETCURSEL sends no LBN_SELCHANGE, so OnListSelection will not run and the choice must be
    // made here.
    Choose(i);
    ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    break;
  }
}

// A check of 1 allows both Next and Finish, 0 allows Next only, and any other value disables both.
void zafActivityTypePage::UpdateWizardButtons() {
  const std::uint16_t check = m_selector->Check();
  (void)EnableNext(check == 0 || check == 1);
  (void)EnableFinish(check == 1);
  SetWizardButtons();
  if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr && m_owner->GetPageCount() == 1)
    m_owner->SetFinishText(zweFormatText(kFinishSelect).c_str());
}

bool zafActivityTypePage::OnSetActive() {
  SetActivityTitles();
  // Filling comes before the button update because it may choose a default, which changes what the
  // selector's check sees.
  FillActivityList();
  if (zweCopySheet* sheet = Sheet()) sheet->SetFocusWindow(Item(kList));
  UpdateWizardButtons();
  return zwdPropertyPage::OnSetActive();
}

void zafActivityTypePage::OnListSelection() {
  // Clearing first means that a refused candidate, or no selected line, leaves nothing chosen when
  // the buttons are updated.
  m_selector->SetSelectedCandidate(-1);
  m_choice = -1;
  HWND list = Item(kList);
  const LRESULT line = list != nullptr ? ::SendMessage(list, LB_GETCURSEL, 0, 0) : -1;
  if (line >= 0) {
    const auto i = static_cast<std::int16_t>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
    if (m_selector->LowerLevelsHaveRoom(i)) {
      Choose(i);
    } else {
      zafMessageBox box(zweFormatText(kMaximum), MB_OK | MB_ICONINFORMATION);
      (void)box.DoModal(this);
    }
  }
  UpdateWizardButtons();
}
