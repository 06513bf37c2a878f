/*
 * Runs one page of the copy wizard, on which the user takes an existing copy of a form or names a
 * new one. The selector holds the answer, choice 0 with a current form or choice 1 with a name,
 * and the controls are a view of it. OnSetActive fills them; the handlers that change the answer
 * write it back and call UpdateButtons, which asks the selector whether Next or Finish is allowed.
 * Text helpers fill the resource patterns and keep ampersands visible.
 */
#include "formviews/zweCopyPage.h"

#include <vector>

#include "formlib/zfdFormDef.h"
#include "formviews/zweFormDialog.h"
#include "platform/winctl/winctl.h"
#include "platform/winctl/wxframes.h"
#include "returnmodel/navigation/ztfCopySelector.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

using namespace zweCopyPageIds;
using namespace zweCopyTexts;

namespace {

// A new copy's name is at most this long.
constexpr std::size_t kMaxNameLength = 79;

// The marker must be two characters long, as exactly two are replaced. The search resumes behind
// the inserted value, so a value that contains the marker is not expanded again and cannot loop
// forever.
void ReplaceAll(std::string* text, const char* marker, const std::string& value) {
  for (std::size_t at = text->find(marker); at != std::string::npos; at = text->find(marker, at + value.size()))
    text->replace(at, 2, value);
}

// A form's title in the copy list: the definition's title for a form that
// exists once, else the copy's name.
std::string ListTitle(ztfForm* form) {
  zbsString text;
  zfdFormDef* definition = form->GetDefinition();
  if (definition != nullptr && definition->GetKind() == zfdFormDef::kSingle)
    definition->GetTitle(text);
  else
    form->GetCopyName(text);
  return text.GetText();
}

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

}  // namespace

// In control texts Windows takes a single ampersand as the mark of a shortcut letter; "A & B"
// becomes "A && B" and is shown with one.
std::string zweDoubledAmpersands(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

std::string zweFormatText(std::uint16_t id, const std::string& first, const std::string& second) {
  zbsStatus status = 0;
  zafResString pattern(&status, id);
  if (status != 0) return std::string();
  std::string text = pattern.GetText();
  // The second argument first, so that a first value holding "%2" stays.
  ReplaceAll(&text, "%2", second);
  ReplaceAll(&text, "%1", first);
  return text;
}

AFX_IMPLEMENT_DYNAMIC(zweCopyPage, zwdPropertyPage)

AFX_BEGIN_MESSAGE_MAP(zweCopyPage, zwdPropertyPage)
AFX_ON_BN_CLICKED(kExisting, OnExisting)
AFX_ON_BN_CLICKED(kCreate, OnCreate)
AFX_ON_CONTROL(LBN_SELCHANGE, kList, OnListSelection)
AFX_ON_CONTROL(LBN_DBLCLK, kList, OnListDoubleClick)
AFX_ON_CONTROL(EN_CHANGE, kName, OnNameChange)
AFX_ON_BN_CLICKED(kShowAll, OnShowAll)
AFX_ON_BN_CLICKED(kLink, OnLink)
AFX_ON_BN_CLICKED(kRemoveLink, OnRemoveLink)
AFX_END_MESSAGE_MAP()

zweCopyPage::zweCopyPage(ztfFormOpener* chooser, ztfCopySelector* selector, zweCopySheet* sheet,
                         std::uint16_t templateId, std::uint16_t captionId)
    : zwdPropertyPage(sheet, templateId, captionId), m_chooser(chooser), m_selector(selector) {}

zweCopySheet* zweCopyPage::Sheet() const { return dynamic_cast<zweCopySheet*>(m_owner); }

void zweCopyPage::SetItemText(int id, const std::string& text) {
  if (HWND item = Item(id)) ::SetWindowText(item, text.c_str());
}

// The index of the sheet's active page doubles as the candidate number, with 0 while the sheet has
// no window or no active page. If that candidate yields no title, candidate 0 supplies it.
std::string zweCopyPage::KindTitle() const {
  zbsString text;
  int index = 0;
  if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr) index = std::max(0, m_owner->GetActiveIndex());
  if (m_selector->GetCandidateTitle(text, static_cast<std::uint16_t>(index)) == 0)
    (void)m_selector->GetCandidateTitle(text, 0);
  return text.GetText();
}

std::string zweCopyPage::ParentTitle() const {
  ztfCopySelector* parent = m_selector->GetParentSelector();
  if (parent == nullptr) return std::string();
  zbsString text;
  (void)parent->GetSelectedTitle(text);
  return text.GetText();
}

std::string zweCopyPage::OwnTitle() const {
  zbsString text;
  (void)m_selector->GetSelectedTitle(text);
  return text.GetText();
}

// Tries three sources in turn: the selector's text 13 if it is not empty, the title of the
// chooser's selected candidate, and the title of candidate 0. A negative selection counts as 0.
std::string zweCopyPage::NewCopyTitle() const {
  zbsString text;
  if (m_selector->GetCandidateText13(text) != 0 && text.GetLength() != 0) return text.GetText();
  const std::int16_t selected = m_chooser != nullptr ? m_chooser->GetSelectedCandidate() : 0;
  if (m_selector->GetCandidateTitle(text, static_cast<std::uint16_t>(selected >= 0 ? selected : 0)) == 0)
    (void)m_selector->GetCandidateTitle(text, 0);
  return text.GetText();
}

std::string zweCopyPage::CountsText() const {
  std::int32_t used = 0, remaining = 0;
  if (m_selector->GetCopyCounts(&used, &remaining) == 0) return std::string();
  std::string text;
  // A negative remaining count gets the text that names just the used copies. Otherwise used 1 and
  // remaining 4 fill the one-copy text with 4 alone, while used 3 and remaining 7 fill the general
  // text with both.
  if (remaining < 0)
    text = zweFormatText(kCountsUsed, std::to_string(used));
  else if (used == 1)
    text = zweFormatText(kCountsOne, std::to_string(remaining));
  else
    text = zweFormatText(kCountsText, std::to_string(used), std::to_string(remaining));
  return zweDoubledAmpersands(text);
}

std::string zweCopyPage::EntryText(ztfForm* copy) {
  // The nearest ancestor that names the copy's place: one that is not a
  // child form of a form that exists once.
  for (ztfFormBase* up = copy->GetParent(); up != nullptr;) {
    ztfForm* ancestor = ztfForm::AsForm(up);
    if (ancestor == nullptr) break;
    zfdFormDef* definition = ancestor->GetDefinition();
    const bool skipped = ancestor->GetKind() == zfdFormDef::kChild && definition != nullptr &&
                         definition->GetKind() == zfdFormDef::kSingle;
    if (!skipped) return zweFormatText(kEntryUnder, ListTitle(copy), ListTitle(ancestor));
    up = ancestor->GetParent();
  }
  return zweFormatText(kEntry, ListTitle(copy));
}

// Rebuilds the list from the selector and keeps each form's pointer as item data, since the
// handlers get from a line to its form that way. The line number is taken from the list box's
// answer, because a sorted one need not append.
void zweCopyPage::FillList() {
  HWND list = Item(kList);
  if (list == nullptr) return;
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  std::vector<ztfForm*> copies;
  if (m_selector->GetMatchingForms(&copies) != 0) copies.clear();  // an unreadable form set lists nothing
  ztfForm* selected = m_selector->GetCurrentForm();
  for (ztfForm* copy : copies) {
    const std::string text = EntryText(copy);
    const LRESULT line = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (line < 0) continue;
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(copy));
    if (copy == selected) ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
  }
  if (HWND existing = Item(kExisting)) ::EnableWindow(existing, copies.empty() ? 0 : 1);
}

void zweCopyPage::UpdateCounts() {
  if (Item(kCounts) != nullptr) SetItemText(kCounts, CountsText());
}

void zweCopyPage::SelectNameBox() {
  HWND name = Item(kName);
  if (name == nullptr) return;
  ::SetWindowText(name, m_selector->GetName().GetText());
  ::SendMessage(name, EM_SETSEL, 0, -1);
  ::SendMessage(name, EM_SCROLLCARET, 0, 0);
}

// Refreshes the whole page each time it is shown, since the parent's title and name may have
// changed on another page. The order matters: the list is filled before the proposal is worked out
// from its length, and the choice is settled before the buttons are updated.
bool zweCopyPage::OnSetActive() {
  const std::string kind = KindTitle();
  ztfCopySelector* parent = m_selector->GetParentSelector();
  const std::string parentTitle = ParentTitle();
  const std::string own = OwnTitle();
  const std::string title =
      parent != nullptr ? zweFormatText(kSelectFor, kind, parentTitle) : zweFormatText(kSelect, own);
  const std::string prompt =
      parent != nullptr ? zweFormatText(kContinueFor, kind, parentTitle) : zweFormatText(kContinueText, own);
  SetSheetTitle(title.c_str());
  SetItemText(kContinue, zweDoubledAmpersands(prompt));

  // All three are enabled first because an earlier showing may have disabled them; FillList and
  // the branch for forms that cannot be created then disable what does not apply.
  for (int id : {kExisting, kCreate, kName})
    if (HWND item = Item(id)) ::EnableWindow(item, 1);
  FillList();

  zweCopySheet* sheet = Sheet();
  const bool listEmpty = Item(kList) == nullptr || ::SendMessage(Item(kList), LB_GETCOUNT, 0, 0) <= 0;
  if (m_selector->CanCreateCopy()) {
    // A new copy is proposed when the list is empty, and also for numbered copies outside link
    // mode. With three numbered copies listed, opening proposes a fourth, while linking proposes
    // the existing ones.
    const bool proposeNew =
        listEmpty || (m_selector->FirstCandidateHasFlag(ztfCopySelector::kNumberedCopies) && !m_chooser->IsLinkMode());
    CheckDlgButton(m_hWnd, kExisting, proposeNew ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(m_hWnd, kCreate, proposeNew ? BST_CHECKED : BST_UNCHECKED);
    SelectNameBox();
    if (sheet != nullptr)
      sheet->SetFocusWindow(proposeNew ? (Item(kName) != nullptr ? Item(kName) : Item(kCreate)) : Item(kList));
  } else {
    CheckDlgButton(m_hWnd, kExisting, BST_CHECKED);
    CheckDlgButton(m_hWnd, kCreate, BST_UNCHECKED);
    if (HWND create = Item(kCreate)) ::EnableWindow(create, 0);
    if (HWND name = Item(kName)) ::EnableWindow(name, 0);
    if (sheet != nullptr) sheet->SetFocusWindow(Item(kList));
  }
  // Brings the selector in line with the button that is checked; OnExisting also picks a form if
  // none is current.
  if (Checked(m_hWnd, kExisting)) {
    m_selector->SetChoice(0);
    OnExisting();
  } else if (Checked(m_hWnd, kCreate)) {
    m_selector->SetChoice(1);
  }

  // The radio buttons and their labels.
  std::string existingText;
  std::string createText;
  const std::string newTitle = NewCopyTitle();
  if (parent != nullptr) {
    zbsString parentName;
    // A parent that is a single child appears in the texts by its title; any other parent appears
    // by its name, which the user may have typed on that parent's page.
    if (parent->GetKind() == ztfCopySelector::kSingleChild)
      (void)parent->GetSelectedTitle(parentName);
    else
      (void)parentName.SetText(parent->GetName().GetText());  // an empty name leaves the text short
    existingText = zweFormatText(kExistingFor, kind, parentName.GetText());
    createText = parent->GetKind() == ztfCopySelector::kSingleChild
                     ? zweFormatText(kCreateNew, newTitle)
                     : zweFormatText(kCreateFor, newTitle, parent->GetName().GetText());
  } else {
    existingText = zweFormatText(m_chooser->IsLinkMode() ? kExistingLink : kExistingOpen, own);
    createText = zweFormatText(m_chooser->IsLinkMode() ? kCreateLink : kCreateNew, newTitle);
  }
  // The same text goes to the button and to its separate label; SetItemText skips whichever the
  // template lacks.
  SetItemText(kExistingLabel, existingText);
  SetItemText(kExisting, existingText);
  SetItemText(kCreateLabel, createText);
  SetItemText(kCreate, createText);
  UpdateCounts();
  if (HWND showAll = Item(kShowAll)) {
    CheckDlgButton(m_hWnd, kShowAll, m_selector->GetMode() != 1 ? BST_CHECKED : BST_UNCHECKED);
    ::SetWindowText(showAll, zweFormatText(kShowAllText, own).c_str());
  }
  UpdateButtons();
  return zwdPropertyPage::OnSetActive();
}

void zweCopyPage::UpdateButtons() {
  const std::uint16_t finishText = m_chooser->IsLinkMode()        ? kFinishLink
                                   : m_selector->GetChoice() == 1 ? kFinishCreate
                                                                  : kFinishSelect;
  if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr && m_owner->GetPageCount() == 1)
    m_owner->SetFinishText(zweFormatText(finishText).c_str());
  // The result steers the wizard: 0 allows Next, 1 allows Next and Finish, and any other value
  // blocks both until the choice changes.
  const std::uint16_t check = m_selector->Check();
  (void)EnableNext(check == 0 || check == 1);
  (void)EnableFinish(check == 1);
  SetWizardButtons();
  HWND link = Item(kLink);
  HWND remove = Item(kRemoveLink);
  if (link != nullptr && remove != nullptr) {
    // Linking and removing exclude each other: with a link in place only removal is offered, and
    // without one linking needs a current form.
    const bool linked = m_chooser->HasExistingLink();
    ::EnableWindow(link, !linked && m_selector->GetCurrentForm() != nullptr ? 1 : 0);
    ::EnableWindow(remove, linked ? 1 : 0);
  }
}

void zweCopyPage::OnExisting() {
  if (Checked(m_hWnd, kExisting)) m_selector->SetChoice(0);
  HWND list = Item(kList);
  // A form that is already current is kept. Otherwise the first line whose form is available
  // becomes current; if there is none, the selector stays without a form and Check decides about
  // the buttons.
  if (m_selector->GetCurrentForm() == nullptr && list != nullptr) {
    const LRESULT count = ::SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      auto* copy = reinterpret_cast<ztfForm*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      if (copy != nullptr && m_selector->IsFormAvailable(copy)) {
        m_selector->SetCurrentForm(copy);
        break;
      }
    }
  }
  if (list != nullptr) {
    const LRESULT count = ::SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      if (reinterpret_cast<ztfForm*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
          m_selector->GetCurrentForm())
        ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    if (zweCopySheet* sheet = Sheet()) {
      sheet->SetFocusWindow(list);
      if (sheet->GetSafeHwnd() != nullptr)
        ::PostMessage(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(kList, 0), reinterpret_cast<LPARAM>(list));
    }
    ::SetFocus(list);
  }
  UpdateButtons();
}

void zweCopyPage::OnCreate() {
  if (Checked(m_hWnd, kCreate)) {
    if (HWND name = Item(kName)) {
      SelectNameBox();
      if (zweCopySheet* sheet = Sheet()) {
        sheet->SetFocusWindow(name);
        if (sheet->GetSafeHwnd() != nullptr)
          ::PostMessage(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(kName, 0), reinterpret_cast<LPARAM>(name));
      }
      ::SetFocus(name);
    }
    m_selector->SetChoice(1);
  }
  // LB_SETCURSEL sends no selection message, so OnListSelection does not run and clear the current
  // form. OnExisting can therefore mark that form's line again when the user switches back.
  if (HWND list = Item(kList)) ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  UpdateButtons();
}

void zweCopyPage::OnListSelection() {
  // Cleared first, so that a line whose form is not available leaves nothing chosen, and the
  // buttons show this once the message is closed.
  m_selector->SetCurrentForm(nullptr);
  HWND list = Item(kList);
  const LRESULT line = list != nullptr ? ::SendMessage(list, LB_GETCURSEL, 0, 0) : -1;
  if (line >= 0) {
    auto* copy = reinterpret_cast<ztfForm*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
    if (copy != nullptr && m_selector->IsFormAvailable(copy)) {
      m_selector->SetCurrentForm(copy);
      CheckDlgButton(m_hWnd, kExisting, BST_CHECKED);
      CheckDlgButton(m_hWnd, kCreate, BST_UNCHECKED);
      m_selector->SetChoice(0);
    } else {
      zafMessageBox box(zweFormatText(kMaximum, KindTitle(), ParentTitle()), MB_OK | MB_ICONINFORMATION);
      (void)box.DoModal(this);
    }
  }
  UpdateButtons();
}

// A double click goes as far as the page allows: Finish when Check gives 1, Next when it gives 0,
// and nothing otherwise.
void zweCopyPage::OnListDoubleClick() {
  const std::uint16_t check = m_selector->Check();
  if (m_owner == nullptr) return;
  auto* wizard = dynamic_cast<zwdPropertySheet*>(m_owner);
  if (check == 1) {
    if (wizard != nullptr)
      wizard->PressButton(PSBTN_FINISH);
    else
      m_owner->PressButton(PSBTN_FINISH);
  } else if (check == 0) {
    m_owner->PressButton(PSBTN_NEXT);
  }
}

void zweCopyPage::OnNameChange() {
  // Room for 79 characters and the terminator; GetWindowText cuts off longer text. Without a name
  // box the zeroed buffer gives an empty name.
  char text[kMaxNameLength + 1] = {};
  if (HWND name = Item(kName)) ::GetWindowText(name, text, sizeof text);
  (void)m_selector->SetName(text);  // a name that cannot be kept leaves the old one
  CheckDlgButton(m_hWnd, kCreate, BST_CHECKED);
  CheckDlgButton(m_hWnd, kExisting, BST_UNCHECKED);
  m_selector->SetChoice(1);
  UpdateButtons();
}

void zweCopyPage::OnShowAll() {
  // Mode 1 becomes 2 and any other mode becomes 1. The list, the counts and the buttons all derive
  // from the selector, so all three are redone.
  m_selector->SetMode(m_selector->GetMode() == 1 ? 2 : 1);
  FillList();
  UpdateCounts();
  UpdateButtons();
}

void zweCopyPage::OnLink() {
  (void)m_chooser->LinkForm(m_selector->GetCurrentForm());  // the buttons show whether the link took
  UpdateButtons();
}

void zweCopyPage::OnRemoveLink() {
  (void)m_chooser->LinkForm(nullptr);  // the sheet closes either way
  // Cancel ends the sheet without a chosen form, so the chooser's RunSheet reports kCancelled and
  // no form is opened afterwards.
  if (auto* wizard = dynamic_cast<zwdPropertySheet*>(m_owner))
    wizard->PressButton(PSBTN_CANCEL);
  else if (m_owner != nullptr)
    m_owner->PressButton(PSBTN_CANCEL);
}
