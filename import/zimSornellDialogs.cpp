/*
 * Shows the dialogs around the finance program import and turns amounts, dates and paths into the
 * text they display. The setup dialogs take their start values in the constructor, fill their
 * controls in OnInitDialog and keep the user's answers in members that the caller reads after the
 * dialog closes. The summary walks the session's tree, adds the linked top-level rows and expands
 * them in place, with one routine composing the text of both. The two choosers share a base that
 * ties the option buttons to the focus; their OK handlers check the input and finish in either
 * Refuse, which leaves the dialog open, or Accept.
 */
#include "import/zimSornellDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "import/zimSornellSession.h"
#include "import/zimSornellSheet.h"
#include "import/zimSornellTarget.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFileDialog.h"

namespace {

// The date format of the setup dates: month, day and year, delimited.
constexpr std::uint8_t kMonthDayYear = 173;
// The length of "mm/dd/yyyy". It limits typing in the date fields and is checked again before
// parsing.
constexpr int kMaxDateText = 10;

// Empty when HOME is unset or empty. The error_code overload keeps is_directory from throwing, so
// a missing or unreadable Documents folder falls back to the home folder.
std::string DocumentsFolder() {
  const char* home = std::getenv("HOME");
  const std::string base = home != nullptr ? home : "";
  if (base.empty()) return std::string();
  std::error_code error;
  const std::string documents = base + "/Documents";
  return std::filesystem::is_directory(documents, error) ? documents : base;
}

// Text beyond 63 characters is cut off. The date fields read through here are limited to
// kMaxDateText, well below that.
std::string ItemText(HWND dialog, int id) {
  char text[64] = {};
  ::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

}  // namespace

// Works on whole cents as an integer, so the rounding happens once, before dollars and cents are
// split.
std::string zimFormatAmount(double cents) {
  if (!std::isfinite(cents)) cents = 0;
  const bool negative = cents < 0;
  const long long value = std::llround(std::fabs(cents));
  std::string digits = std::to_string(value / 100);
  // Commas go in from the right, so an insertion never shifts a position still to come: 123456789
  // cents give "1234567", then "1234,567" at 4 and "1,234,567" at 1, and the fraction makes it "
  // 1,234,567.89".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  const long long fraction = value % 100;
  return std::string(negative ? "-" : " ") + digits + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

// On cancel *path keeps its old value, so callers may pass a scratch string and copy it only on
// true.
bool zimBrowseForBook(const std::string& initial, std::string* path) {
  zwdFileDialog dialog(true, zimSornellTarget::kIdsBrowseFilter, zimSornellTarget::kIdsBrowseExtension,
                       zimSornellTarget::kIdsBrowseTitle, OFN_FILEMUSTEXIST);
  std::string start = initial;
  if (start.empty()) {
    const std::string folder = DocumentsFolder();
    // The trailing slash makes the start name a folder, not a file called "Documents" in its
    // parent.
    if (!folder.empty()) start = folder + "/";
  }
  if (dialog.DoModal(true, start.empty() ? nullptr : start.c_str()) != IDOK) return false;
  *path = dialog.GetChosenPath();
  return true;
}

// Julian day 0 stands for no date and gives an empty field rather than zeros.
std::string zimDateText(const zbsDate& date) {
  if (date.GetJulianDay() == 0) return std::string();
  char text[16] = {};
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.GetMonth(), date.GetDay(), date.GetYear());
  return text;
}

// The character after the home folder must be a slash, or a sibling folder would match too: with
// home "/home/u", "/home/u/a.gnucash" becomes "~/a.gnucash" while "/home/u2/a.gnucash" stays
// whole. A home of "/" is not shortened, and neither is the home folder itself. The result is for
// display and must not be used to open the file.
std::string zimDisplayPath(const std::string& path) {
  const char* home = std::getenv("HOME");
  const std::string base = home != nullptr ? home : "";
  if (base.size() > 1 && path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
      path[base.size()] == '/')
    return "~" + path.substr(base.size());
  return path;
}

// A static control takes a single "&" as the mark of an access key and swallows it; "R&D" has to
// be passed as "R&&D".
std::string zimDoubleAmpersands(const std::string& text) {
  std::string out;
  for (char ch : text) {
    out += ch;
    if (ch == '&') out += '&';
  }
  return out;
}

// Parses into a local first, so *date is untouched whenever the result is false.
bool zimParseSetupDate(const std::string& text, zbsDate* date) {
  if (text.empty() || text.size() > kMaxDateText) return false;
  zbsDate parsed;
  const char* end = nullptr;
  // Parse reports success with 0 and leaves end at the first character it did not use; anything
  // but the terminator there means extra text after the date, which is refused.
  if (parsed.Parse(text.c_str(), kMonthDayYear, &end) != 0 || end == nullptr || *end != 0) return false;
  *date = parsed;
  return true;
}

// The error list is held by reference, not copied: it must outlive this object, and the counts
// follow any later change to it.
std::size_t zimPassErrors::GetErrorCount() const { return m_errors.size(); }
std::size_t zimPassErrors::GetUnlistedErrorCount() const { return m_errors.GetUnlisted(); }

// An index past the end or a null entry gives an empty text. An error that cannot describe itself
// is shown by its status number instead.
std::string zimPassErrors::GetErrorText(std::size_t index) const {
  std::string text;
  if (index < m_errors.size() && m_errors[index] != nullptr && m_errors[index]->Describe("\n", &text) != 0)
    text = std::to_string(m_errors[index]->GetStatus());
  return text;
}

// --- the data file -------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimDataFileDialog, zafDialog)
AFX_ON_COMMAND(zimDataFileDialog::kBrowse, OnBrowse)
AFX_END_MESSAGE_MAP()

zimDataFileDialog::zimDataFileDialog(const std::string& path, afxWnd* parent)
    : zafDialog(kTemplate, parent), m_path(path) {}

bool zimDataFileDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  ShowPath();
  return true;
}

// The path is shortened and its ampersands doubled for the label only; m_path keeps the real path
// for GetPath and for the next browse.
void zimDataFileDialog::ShowPath() {
  ::SetDlgItemText(m_hWnd, kText, zimFormatText(kIdsText, zimDoubleAmpersands(zimDisplayPath(m_path))).c_str());
}

// The current path is where browsing starts, and a cancelled browse leaves it in place.
void zimDataFileDialog::OnBrowse() {
  std::string chosen;
  if (!zimBrowseForBook(m_path, &chosen)) return;
  m_path = chosen;
  ShowPath();
}

// --- the instructions ---------------------------------------------------------------

void zimInstructionsDialog::OnOK() {
  // Only a checked box writes the setting. An unchecked one leaves the INI as it is and does not
  // clear an earlier "1".
  if (::IsDlgButtonChecked(m_hWnd, kDontShow) == BST_CHECKED) {
    zafIniSetting setting("", zafLoadText(kIdsSection).c_str(), zafLoadText(kIdsKey).c_str());
    setting.SetNumber(1);
    (void)setting.Write();  // not written: the instructions show again next time
  }
  EndDialog(IDOK);
}

// Reads the same section and key that OnOK writes. A missing value, or any text other than exactly
// "1", lets the instructions show.
bool zimInstructionsDialog::IsSuppressed() {
  zafIniSetting setting("", zafLoadText(kIdsSection).c_str(), zafLoadText(kIdsKey).c_str());
  return setting.GetLength() != 0 && std::string(setting.GetText()) == "1";
}

// --- the business program's setup ------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimLedgroveSetupDialog, zafDialog)
AFX_ON_COMMAND(zimLedgroveSetupDialog::kChangeFile, OnChangeFile)
AFX_END_MESSAGE_MAP()

zimLedgroveSetupDialog::zimLedgroveSetupDialog(const std::string& path, const zbsDate& begin, const zbsDate& end,
                                               std::int32_t basis, afxWnd* parent)
    : zafDialog(kTemplate, parent), m_path(path), m_begin(begin), m_end(end), m_basis(basis) {}

// A basis of 1 checks accrual and every other value checks cash, which matches the 0 and 1 that
// OnOK stores.
bool zimLedgroveSetupDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  ::SetDlgItemText(m_hWnd, kFile, zimFormatText(kIdsCurrentFile, zimDoubleAmpersands(zimDisplayPath(m_path))).c_str());
  ::SetDlgItemText(m_hWnd, kBegin, zimDateText(m_begin).c_str());
  ::SetDlgItemText(m_hWnd, kEnd, zimDateText(m_end).c_str());
  for (int id : {kBegin, kEnd}) ::SendDlgItemMessage(m_hWnd, id, EM_LIMITTEXT, kMaxDateText, 0);
  ::CheckRadioButton(m_hWnd, kCash, kAccrual, m_basis == 1 ? kAccrual : kCash);
  // The dates are asked first.
  ::SetFocus(::GetDlgItem(m_hWnd, kBegin));
  // False tells the dialog manager that the focus is already set; true would let it move the focus
  // to its own default control.
  return false;
}

// Both dates are parsed into locals and stored together only after every check, so a refused input
// leaves the members as they were. The begin must be strictly before the end: the same day twice
// is refused, as is an empty field.
void zimLedgroveSetupDialog::OnOK() {
  zbsDate begin;
  zbsDate end;
  // Only that the dates parse and come in order is checked.
  if (!zimParseSetupDate(ItemText(m_hWnd, kBegin), &begin) || !zimParseSetupDate(ItemText(m_hWnd, kEnd), &end) ||
      !(begin < end)) {
    zafMessageBox box(zafLoadText(kIdsBadDates), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    (void)box.DoModal();
    // Returning without EndDialog keeps the dialog open for a correction.
    return;
  }
  m_begin = begin;
  m_end = end;
  m_basis = ::IsDlgButtonChecked(m_hWnd, kCash) == BST_CHECKED ? 0 : 1;
  EndDialog(IDOK);
}

// The new file is stored at once, unlike the dates and the basis, which wait for OK. GetPath
// therefore gives it even if the dialog is cancelled afterwards.
void zimLedgroveSetupDialog::OnChangeFile() {
  std::string chosen;
  if (!zimBrowseForBook(m_path, &chosen)) return;
  m_path = chosen;
  ::SetDlgItemText(m_hWnd, kFile, zimFormatText(kIdsCurrentFile, zimDoubleAmpersands(zimDisplayPath(m_path))).c_str());
}

// --- the summary -----------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimImportSummaryDialog, zafDialog)
AFX_ON_COMMAND(zimImportSummaryDialog::kImport, OnImport)
AFX_ON_COMMAND(zimImportSummaryDialog::kCancelButton, OnCancelButton)
AFX_ON_COMMAND(zimImportSummaryDialog::kChangeLinks, OnChangeLinks)
AFX_ON_COMMAND(zimImportSummaryDialog::kHelp, OnHelp)
AFX_ON_MESSAGE(zimImportSummaryDialog::kEmptyMessage, OnEmpty)
AFX_END_MESSAGE_MAP()

zimImportSummaryDialog::zimImportSummaryDialog(zimSornellSession* session, const std::string& fileName,
                                               std::int32_t productKind, afxWnd* parent)
    : zafDialog(kTemplate, parent), m_session(session), m_fileName(fileName), m_productKind(productKind) {}

// The font is created in OnInitDialog, so it is still null for a dialog that was never shown.
zimImportSummaryDialog::~zimImportSummaryDialog() {
  if (m_font != nullptr) ::DeleteObject(m_font);
}

bool zimImportSummaryDialog::OnInitDialog() {
  // The list's font: 8-point MS Sans Serif, thin.
  LOGFONT face{};
  // Integer arithmetic gives -768 / 72 = -10. The negative sign asks for a character height
  // instead of a cell height.
  face.lfHeight = -8 * 96 / 72;
  face.lfWeight = 100;  // thin
  std::snprintf(face.lfFaceName, sizeof face.lfFaceName, "%s", "MS Sans Serif");
  m_font = ::CreateFontIndirect(&face);
  zafDialog::OnInitDialog();
  const std::string name = std::filesystem::path(m_fileName).filename().string();
  ::SetDlgItemText(m_hWnd, kFileName, zimDoubleAmpersands(name).c_str());
  m_list.SetOwnerFont(m_font);
  m_list.SetControlId(kListControlId);
  if (m_list.SubclassDlgItem(kList, this)) {
    m_list.SendMessage(LB_SETITEMHEIGHT, 0, zimTreeListBox::kMarkHeight);
    // The titles as the link sheet's pages show them, on the list's top
    // edge in place of control 1028.
    zimSornellPage::PlaceColumnHeader(m_header, m_hWnd, m_list.GetSafeHwnd(), m_font,
                                      m_productKind != zimSornellTarget::kLedgrove);
    Fill();
    // Has to follow Fill: the column positions are worked out from the rows added there.
    m_header.SetPositions(m_list.GetColumns().GetPositions());
  }
  // Posted, not sent, so the message box comes up after the dialog has finished initializing.
  // OnEmpty ignores both parameters.
  if (GetRowCount() == 0) ::PostMessage(m_hWnd, kEmptyMessage, 2, 0);
  return true;
}

// A failed LB_GETCOUNT returns -1, which counts as no rows.
int zimImportSummaryDialog::GetRowCount() const {
  return std::max(0, static_cast<int>(::SendDlgItemMessage(m_hWnd, kList, LB_GETCOUNT, 0, 0)));
}

// Only category rows are given a name here; for other kinds it stays empty. A category number
// found in none of the session's categories keeps the "no category" text. The session must not be
// null, which Fill checks before any row is composed.
zimComposedRow zimImportSummaryDialog::Compose(const zimTreeNode& node) const {
  std::string name;
  if (node.item.kind == zimImportItem::kCategoryGroup) {
    // Sales come from securities, which are no category.
    name = zafLoadText(node.item.line == zimImportItem::kCapitalGainLine ? kIdsSecuritiesSold : kIdsNoCategory);
    if (node.item.line != zimImportItem::kCapitalGainLine)
      for (const zimImportCategory& category : m_session->GetCategories())
        if (category.number == node.item.category) name = category.name;
  }
  return zimComposeRow(node, name, true, m_session->GetTaxLines());
}

void zimImportSummaryDialog::ExpandAll(std::uint32_t kind) {
  // Only linked data shows, composed with the summary's pictures.
  const auto linked = [](const zimTreeNode& node) { return node.item.linked; };
  const auto compose = [this](const zimTreeNode& node) { return Compose(node); };
  // Runs from the bottom up because expanding a row inserts its children below it. The indexes
  // still to be visited lie above and stay valid: with rows 0 and 1, opening 1 adds rows from 2 on
  // and leaves 0 in place.
  for (int index = GetRowCount() - 1; index >= 0; --index) {
    const zimTreeRow* row = m_list.GetRow(index);
    if (row == nullptr || row->node == nullptr || row->node->item.kind != kind) continue;
    m_list.SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index));
    if (m_list.ExpandRow(index, linked, compose) < 0) return;  // the list took no more rows
  }
}

void zimImportSummaryDialog::Fill() {
  if (m_session == nullptr) return;
  // The titles are measured into the columns as a row would be.
  std::string titles;
  for (const std::string& title : m_header.GetTitles()) titles += (titles.empty() ? "" : "\t") + title;
  // The title row is added only to be measured and is removed again. Index 0 means it went in as
  // the first row of an empty list.
  if (m_list.AddRow(titles, kZimCategoryImage, 0, nullptr) == 0) m_list.SendMessage(LB_DELETESTRING, 0);
  // Drawing stays off until the matching call below. No path may return in between, which is why a
  // failed AddRow breaks out of its loop instead.
  m_list.SendMessage(WM_SETREDRAW, 0);
  std::vector<const zimTreeNode*> shown;
  for (const zimTreeNode* top : m_session->GetTree().GetTopLevel()) {
    if (top == nullptr) continue;
    // A business account with accounts under it shows while one of them
    // is linked.
    const zimTreeNode::Children* children = top->GetChildren();
    // The children decide only for a business account that has some; a personal category, or a
    // business account without any, goes by its own linked flag.
    const bool linked =
        m_productKind == zimSornellTarget::kLedgrove && children != nullptr && !children->empty()
            ? std::any_of(children->begin(), children->end(),
                          [](const zimTreeNode* child) { return child != nullptr && child->item.linked; })
            : top->item.linked;
    // The rows are collected before any is added, since the last one must be known to get its own
    // picture.
    if (linked) shown.push_back(top);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const zimComposedRow row = Compose(*shown[i]);
    const bool last = i + 1 == shown.size();
    // The closing row takes the picture after the base: of three rows, the first two use imageBase
    // and the third imageBase + 1.
    if (m_list.AddRow(row.text, static_cast<std::uint16_t>(row.imageBase + (last ? 1 : 0)), 0, shown[i]) < 0) break;
  }
  // The whole tree of linked data opens: categories, then their classes.
  ExpandAll(zimImportItem::kCategoryGroup);
  // Must come second: a class row is in the list only after its parent has been expanded.
  ExpandAll(zimImportItem::kClassGroup);
  // Clears the selection that ExpandAll moved from row to row.
  m_list.SendMessage(LB_SETCURSEL, static_cast<WPARAM>(-1));
  ::SetFocus(m_list.GetSafeHwnd());
  m_list.SendMessage(WM_SETREDRAW, 1);
  ::InvalidateRect(m_list.GetSafeHwnd(), nullptr, TRUE);
}

void zimImportSummaryDialog::OnImport() { EndDialog(IDOK); }

void zimImportSummaryDialog::OnCancelButton() { EndDialog(IDCANCEL); }

// A result of its own, different from IDOK and IDCANCEL, lets the caller tell a wish to change the
// links from a cancel.
void zimImportSummaryDialog::OnChangeLinks() { EndDialog(kChangeLinksResult); }

void zimImportSummaryDialog::OnHelp() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic(kHelpTopic);  // 0: no topic shown, nothing to do
}

// Only informs: the summary stays open behind the message and the user still picks a button.
LRESULT zimImportSummaryDialog::OnEmpty(WPARAM, LPARAM) {
  zafMessageBox box(zafLoadText(m_productKind == zimSornellTarget::kLedgrove ? kIdsLedgroveEmpty : kIdsPellmarkEmpty),
                    MB_OK | MB_ICONWARNING | MB_TASKMODAL);
  (void)box.DoModal();
  return 0;
}

// --- Recategorize and Reclassify ---------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimChooseOrCreateDialog, zafDialog)
AFX_ON_CONTROL(EN_SETFOCUS, zimRecategorizeDialog::kName, OnNameFocus)
AFX_ON_CONTROL(EN_SETFOCUS, zimReclassifyDialog::kName, OnNameFocus)
AFX_ON_CONTROL(LBN_SETFOCUS, zimRecategorizeDialog::kList, OnListFocus)
AFX_ON_CONTROL(LBN_SETFOCUS, zimReclassifyDialog::kList, OnListFocus)
AFX_ON_CONTROL(LBN_DBLCLK, zimRecategorizeDialog::kList, OnListDoubleClick)
AFX_ON_CONTROL(LBN_DBLCLK, zimReclassifyDialog::kList, OnListDoubleClick)
AFX_ON_COMMAND(zimChooseOrCreateDialog::kExisting, OnExistingClicked)
AFX_ON_COMMAND(zimChooseOrCreateDialog::kCreate, OnCreateClicked)
AFX_ON_COMMAND(zimChooseOrCreateDialog::kHelp, OnHelp)
AFX_END_MESSAGE_MAP()

zimChooseOrCreateDialog::zimChooseOrCreateDialog(std::uint16_t templateId, int list, int name, int ok,
                                                 const char* helpTopic, const zimSornellSheet* sheet, afxWnd* parent)
    : zafDialog(templateId, parent), m_list(list), m_name(name), m_ok(ok), m_helpTopic(helpTopic), m_sheet(sheet) {}

// Derived dialogs call this first and add their rows afterwards. The choice starts on the existing
// rows, and Help is disabled when there is no application object to show a topic.
bool zimChooseOrCreateDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  ::SendDlgItemMessage(m_hWnd, m_name, EM_LIMITTEXT, kMaxName, 0);
  ::CheckRadioButton(m_hWnd, kExisting, kCreate, kExisting);
  ::EnableWindow(::GetDlgItem(m_hWnd, kHelp), GetTaxApp() != nullptr);
  return true;
}

// The number travels as the row's item data, at the index the list returns, because a sorting list
// may not put the new row last. A negative index means the row was not added.
void zimChooseOrCreateDialog::AddRow(const std::string& text, std::uint16_t number) {
  HWND list = ::GetDlgItem(m_hWnd, m_list);
  const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (at >= 0) ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), number);
}

// The cast loses nothing, as AddRow stored a 16-bit number. Without a selection *number is left
// alone.
bool zimChooseOrCreateDialog::GetSelected(std::uint16_t* number) const {
  HWND list = ::GetDlgItem(m_hWnd, m_list);
  const LRESULT at = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  if (at < 0) return false;
  *number = static_cast<std::uint16_t>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  return true;
}

bool zimChooseOrCreateDialog::IsCreating() const { return ::IsDlgButtonChecked(m_hWnd, kCreate) != 0; }

// The buffer has one character more than the text for the terminator, and is then cut back to the
// text: "Rent" reads into 5 characters and returns 4.
std::string zimChooseOrCreateDialog::GetName() const {
  const LRESULT length = ::SendDlgItemMessage(m_hWnd, m_name, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
  ::GetDlgItemText(m_hWnd, m_name, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The message box runs its own message loop, in which the dialog may be destroyed; hence the
// window test before the focus is moved.
void zimChooseOrCreateDialog::Refuse(std::uint16_t textId, int focus) {
  zafMessageBox box(zafLoadText(textId), MB_OK | MB_ICONWARNING | MB_TASKMODAL);
  (void)box.DoModal();  // a warning: OK is its only answer
  if (::IsWindow(m_hWnd)) ::SetFocus(::GetDlgItem(m_hWnd, focus != 0 ? focus : m_name));
}

// True means EndDialog has already been called, so the OK handler must return without doing
// anything more. A dialog made without a sheet skips the test.
bool zimChooseOrCreateDialog::EndsWithLostBook() {
  // The sheet's connection test: the book gone, or no longer the finance
  // program's, cancels the dialog.
  if (m_sheet == nullptr || (!m_sheet->IsLost() && !m_sheet->IsConnectionLost())) return false;
  EndDialog(IDCANCEL);
  return true;
}

// The edit field's limit holds for typing but not for text set by program, so the length is
// checked again at OK: 15 characters pass, 16 are refused.
bool zimChooseOrCreateDialog::NameFits() {
  if (GetName().size() <= kMaxName) return true;
  Refuse(kIdsTooLong);
  return false;
}

// The new name is kept only in new mode; for an existing row it is cleared, whatever was typed.
void zimChooseOrCreateDialog::Accept(std::int32_t mode) {
  m_mode = mode;
  m_newName = mode == kNewMode ? GetName() : std::string();
  EndDialog(IDOK);
}

void zimChooseOrCreateDialog::OnNameFocus() { ::CheckRadioButton(m_hWnd, kExisting, kCreate, kCreate); }

void zimChooseOrCreateDialog::OnListFocus() { ::CheckRadioButton(m_hWnd, kExisting, kCreate, kExisting); }

// Selects the first row, so choosing this option leaves a selection to accept unless the list is
// empty. It replaces any row selected before.
void zimChooseOrCreateDialog::OnExistingClicked() {
  ::SendDlgItemMessage(m_hWnd, m_list, LB_SETCURSEL, 0, 0);
  ::SetFocus(::GetDlgItem(m_hWnd, m_list));
}

void zimChooseOrCreateDialog::OnCreateClicked() { ::SetFocus(::GetDlgItem(m_hWnd, m_name)); }

// Goes through the OK button's command, not EndDialog, so the derived dialog's handler runs with
// all its checks.
void zimChooseOrCreateDialog::OnListDoubleClick() {
  ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(m_ok, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, m_ok)));
}

void zimChooseOrCreateDialog::OnHelp() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic(m_helpTopic);  // 0: no topic shown, nothing to do
}

// The map names zimChooseOrCreateDialog as its base, so focus, option button, double-click and
// Help messages still reach the shared handlers.
AFX_BEGIN_MESSAGE_MAP(zimRecategorizeDialog, zimChooseOrCreateDialog)
AFX_ON_COMMAND(zimRecategorizeDialog::kRecategorize, OnRecategorize)
AFX_END_MESSAGE_MAP()

zimRecategorizeDialog::zimRecategorizeDialog(const std::vector<zimImportCategory>& categories, std::uint16_t line,
                                             const zimSornellSheet* sheet, afxWnd* parent)
    : zimChooseOrCreateDialog(kTemplate, kList, kName, kRecategorize, kHelpTopic, sheet, parent),
      m_categories(categories),
      m_line(line) {}

// Lists only the categories whose code is the line given. The categories are held by reference and
// must outlive the dialog.
bool zimRecategorizeDialog::OnInitDialog() {
  zimChooseOrCreateDialog::OnInitDialog();
  for (const zimImportCategory& category : m_categories)
    if (category.code == m_line) AddRow(category.name, category.number);
  return true;
}

// The lost-book test comes first because nothing entered matters once it has cancelled the dialog.
void zimRecategorizeDialog::OnRecategorize() {
  if (EndsWithLostBook() || !NameFits()) return;
  if (IsCreating()) {
    const std::string name = GetName();
    if (name.empty()) return Refuse(kIdsNoName);
    // Compares with every category, not just those listed for the line, so a name in use under
    // another line is refused as well. The comparison is exact, letter case included.
    for (const zimImportCategory& category : m_categories)
      if (category.name == name) return Refuse(kIdsDuplicate);
    if (name.find_first_of(":[]/|^") != std::string::npos) return Refuse(kIdsBadCharacters);
    return Accept(kNewMode);
  }
  // A missing selection gets the same message as an empty name. m_chosen is written only here and
  // stays 0 for a new category.
  if (!GetSelected(&m_chosen)) return Refuse(kIdsNoName);
  Accept(kExistingMode);
}

AFX_BEGIN_MESSAGE_MAP(zimReclassifyDialog, zimChooseOrCreateDialog)
AFX_ON_COMMAND(zimReclassifyDialog::kReclassify, OnReclassify)
AFX_END_MESSAGE_MAP()

zimReclassifyDialog::zimReclassifyDialog(const std::vector<zimImportClass>& classes, bool personal,
                                         const zimSornellSheet* sheet, afxWnd* parent)
    : zimChooseOrCreateDialog(kTemplate, kList, kName, kReclassify, kHelpTopic, sheet, parent),
      m_classes(classes),
      m_personal(personal) {}

// The copy number is part of the row only for the personal program, as in "Farm, Copy 2".
bool zimReclassifyDialog::OnInitDialog() {
  zimChooseOrCreateDialog::OnInitDialog();
  for (const zimImportClass& c : m_classes)
    AddRow(m_personal ? c.name + ", Copy " + std::to_string(c.second) : c.name, c.number);
  ::SetDlgItemInt(m_hWnd, kCopy, static_cast<UINT>(m_copy), 0);
  return true;
}

void zimReclassifyDialog::OnReclassify() {
  if (EndsWithLostBook()) return;
  BOOL translated = 0;
  // Read as unsigned: an empty field, other text or a minus sign leaves translated at 0. Numbers
  // must lie from 1 to 15, so 0 and 16 are refused, with the focus put on the copy field rather
  // than the name.
  const UINT copy = ::GetDlgItemInt(m_hWnd, kCopy, &translated, 0);
  if (translated == 0 || copy < 1 || copy > kMaxCopy) return Refuse(kIdsBadCopy, kCopy);
  m_copy = static_cast<int>(copy);
  if (!NameFits()) return;
  if (IsCreating()) {
    const std::string name = GetName();
    if (name.empty()) return Refuse(kIdsNoName);
    // The name alone decides: a class of the same name is refused even if the copy number differs.
    for (const zimImportClass& c : m_classes)
      if (c.name == name) return Refuse(kIdsExists);
    return Accept(kNewMode);
  }
  if (!GetSelected(&m_chosen)) return Refuse(kIdsNoName);
  Accept(kExistingMode);
}
