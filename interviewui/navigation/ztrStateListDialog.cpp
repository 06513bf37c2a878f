/*
 * Runs a dialog in which the user picks one state return, with the decisions left to a
 * ztrStateChoice object. The dialog calls Fill while it opens, SelectionChanged when the user
 * moves in the list, and Accept on OK or a double click. Each list line carries its form-set
 * definition as item data, a borrowed pointer, so the definitions must outlive the dialog. The
 * picked name ends up in the choice's m_chosen, which can still be read once the window is gone.
 */
#include "interviewui/navigation/ztrStateListDialog.h"

#include "formlib/zfdFormDef.h"
#include "platform/winctl/winctl.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFrame.h"

AFX_BEGIN_MESSAGE_MAP(ztrStateListDialog, zafDialog)
AFX_ON_BN_CLICKED(ztrStateListDialog::kHelp, OnHelp)
AFX_ON_CONTROL(LBN_DBLCLK, ztrStateListDialog::kList, OnDoubleClick)
AFX_ON_CONTROL(LBN_SELCHANGE, ztrStateListDialog::kList, OnSelectionChange)
AFX_END_MESSAGE_MAP()

namespace {

// Texts of the program's own resources.
constexpr std::uint16_t kIdsPreferences = 10592;
constexpr std::uint16_t kIdsSelectedState = 23689;
constexpr std::uint16_t kIdsRemoveCaption = 23659;
constexpr std::uint16_t kIdsRemoveButton = 23660;
constexpr std::uint16_t kIdsRemoveLabel = 23661;
constexpr std::int32_t kFederalFlag = 0x10000;

// Serves both the list lines and the stored preference, so the text Accept writes can be found
// again by Fill. The fallback needs a non-null name, which AddStates checks first.
std::string Title(zfdFormDefBase* definition) {
  zbsString title;
  definition->GetTitle(title);
  return title.GetLength() ? std::string(title.GetText()) : std::string(definition->GetName());
}

}  // namespace

// ---- Behaviours ------------------------------------------------------------------------------------

zfdFormDefBase* ztrStateChoice::Selected(ztrStateListDialog* dialog) {
  HWND list = dialog->GetList();
  auto line = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL answers LB_ERR, which is -1, when no line is selected.
  if (line < 0) return nullptr;
  auto data = static_cast<LRESULT>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
  // LB_ERR has to be ruled out before the cast, or -1 would pass for a pointer.
  return data == 0 || data == LB_ERR ? nullptr : reinterpret_cast<zfdFormDefBase*>(data);
}

void ztrStateChoice::AddStates(ztrStateListDialog* dialog, const std::vector<zfdFormDefBase*>& states,
                               const std::string& excluded) {
  HWND list = dialog->GetList();
  for (zfdFormDefBase* state : states) {
    // An empty exclusion leaves out nothing more, because unnamed definitions are already refused
    // here.
    if (!state || !state->GetName() || !*state->GetName() || excluded == state->GetName()) continue;
    LRESULT line = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Title(state).c_str()));
    // A sorted list box may insert the text anywhere, so the definition is attached to the line
    // LB_ADDSTRING answered, not to a running index. Negative answers are errors.
    if (line >= 0) ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(state));
  }
}

int ztrGoToStateChoice::Fill(ztrStateListDialog* dialog) {
  CenterWindowOnParent(dialog->m_hWnd, 0, 1);
  AddStates(dialog, m_states, m_excluded);
  HWND list = dialog->GetList();
  if (::SendMessage(list, LB_GETCOUNT, 0, 0) <= 0) {
    ::EnableWindow(::GetDlgItem(dialog->m_hWnd, IDOK), FALSE);
    return 1;
  }
  zafIniSetting remembered("", zafLoadText(kIdsPreferences).c_str(), zafLoadText(kIdsSelectedState).c_str());
  LRESULT line = ::SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(remembered.GetText()));
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(line >= 0 ? line : 0), 0);
  return 1;
}

int ztrGoToStateChoice::Accept(ztrStateListDialog* dialog) {
  zfdFormDefBase* state = Selected(dialog);
  if (!state) return 0;
  // The name is kept before the preference is written, so a failed write does not lose the choice.
  m_chosen = state->GetName();
  zafIniSetting remembered("", zafLoadText(kIdsPreferences).c_str(), zafLoadText(kIdsSelectedState).c_str());
  zbsStatus status = 0;
  // The title is stored rather than the name, because Fill searches the visible lines.
  status = remembered.SetText(Title(state).c_str());
  if (status == 0) (void)remembered.Write();  // a preference that cannot be kept is not asked again
  return 1;
}

// Puts its own texts over those of the template and selects no line. The focus goes to Cancel, so
// pressing Enter at once does not remove anything.
int ztrRemoveStateChoice::Fill(ztrStateListDialog* dialog) {
  HWND window = dialog->m_hWnd;
  ::SetWindowText(window, zafLoadText(kIdsRemoveCaption).c_str());
  CenterWindowOnParent(window, 0, 1);
  HWND ok = ::GetDlgItem(window, IDOK);
  ::SetWindowText(ok, zafLoadText(kIdsRemoveButton).c_str());
  ::EnableWindow(ok, FALSE);
  ::SetFocus(::GetDlgItem(window, IDCANCEL));
  ::SetDlgItemText(window, ztrStateListDialog::kLabel, zafLoadText(kIdsRemoveLabel).c_str());
  std::vector<zfdFormDefBase*> states;
  for (zfdFormDefBase* formSet : m_formSets)
    if (formSet && !formSet->HasFlag(kFederalFlag)) states.push_back(formSet);
  AddStates(dialog, states, "");
  return 0;
}

int ztrRemoveStateChoice::Accept(ztrStateListDialog* dialog) {
  zfdFormDefBase* state = Selected(dialog);
  if (!state) return 0;
  m_chosen = state->GetName();
  return 1;
}

// List boxes send LBN_SELCHANGE for the user's own selections and not for LB_SETCURSEL, so only a
// deliberate pick gets here.
int ztrRemoveStateChoice::SelectionChanged(ztrStateListDialog* dialog) {
  ::EnableWindow(::GetDlgItem(dialog->m_hWnd, IDOK), TRUE);
  return 1;
}

void ztrStateChoice::Help() {}

// Going to a state and removing one have Program Help topics of their own.
void ztrGoToStateChoice::Help() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic("Scr8607");  // 0: no topic shown, nothing to do
}

void ztrRemoveStateChoice::Help() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic("Scr8657");  // as above
}

// ---- The dialog -------------------------------------------------------------------------------------

ztrStateListDialog::ztrStateListDialog(std::uint16_t templateId, ztrStateChoice* choice, afxWnd* parent)
    : zafDialog(templateId, parent), m_choice(choice) {}

bool ztrStateListDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  // The frame around the label and the list is a pane of the toolkit.
  (void)zwdPaneInPlaceOf(this, kFrame, false);
  return m_choice ? m_choice->Fill(this) != 0 : true;
}

// Accept must run before EndDialog, since it reads the selection from the live list box.
void ztrStateListDialog::OnOK() { EndDialog(m_choice && m_choice->Accept(this) ? IDOK : IDCANCEL); }

void ztrStateListDialog::OnHelp() {
  if (m_choice) m_choice->Help();
}

void ztrStateListDialog::OnSelectionChange() {
  if (m_choice) (void)m_choice->SelectionChanged(this);
}

void ztrStateListDialog::OnDoubleClick() { OnOK(); }
