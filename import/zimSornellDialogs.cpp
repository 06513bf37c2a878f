#include "import/zimSornellDialogs.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "import/zimSornellSession.h"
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
constexpr int kMaxDateText = 10;
// The column stops of the summary's rows, in dialog units.
constexpr int kTabStops[] = {170, 300};

std::string DocumentsFolder() {
  const char* home = std::getenv("HOME");
  const std::string base = home != nullptr ? home : "";
  if (base.empty()) return std::string();
  std::error_code error;
  const std::string documents = base + "/Documents";
  return std::filesystem::is_directory(documents, error) ? documents : base;
}

std::string ItemText(HWND dialog, int id) {
  char text[64] = {};
  ::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

}  // namespace

std::string zimFormatAmount(double cents) {
  if (!std::isfinite(cents)) cents = 0;
  const bool negative = cents < 0;
  const long long value = std::llround(std::fabs(cents));
  std::string digits = std::to_string(value / 100);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  const long long fraction = value % 100;
  return std::string(negative ? "-" : " ") + digits + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

bool zimBrowseForBook(const std::string& initial, std::string* path) {
  zwdFileDialog dialog(true, zimSornellTarget::kIdsBrowseFilter, zimSornellTarget::kIdsBrowseExtension,
                       zimSornellTarget::kIdsBrowseTitle, OFN_FILEMUSTEXIST);
  std::string start = initial;
  if (start.empty()) {
    const std::string folder = DocumentsFolder();
    if (!folder.empty()) start = folder + "/";
  }
  if (dialog.DoModal(true, start.empty() ? nullptr : start.c_str()) != IDOK) return false;
  *path = dialog.GetChosenPath();
  return true;
}

std::string zimDateText(const zbsDate& date) {
  if (date.GetJulianDay() == 0) return std::string();
  char text[16] = {};
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.GetMonth(), date.GetDay(), date.GetYear());
  return text;
}

std::string zimDisplayPath(const std::string& path) {
  const char* home = std::getenv("HOME");
  const std::string base = home != nullptr ? home : "";
  if (base.size() > 1 && path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
      path[base.size()] == '/')
    return "~" + path.substr(base.size());
  return path;
}

std::string zimDoubleAmpersands(const std::string& text) {
  std::string out;
  for (char ch : text) {
    out += ch;
    if (ch == '&') out += '&';
  }
  return out;
}

bool zimParseSetupDate(const std::string& text, zbsDate* date) {
  if (text.empty() || text.size() > kMaxDateText) return false;
  zbsDate parsed;
  const char* end = nullptr;
  if (parsed.Parse(text.c_str(), kMonthDayYear, &end) != 0 || end == nullptr || *end != 0) return false;
  *date = parsed;
  return true;
}

std::size_t zimPassErrors::GetErrorCount() const { return m_errors.size(); }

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

void zimDataFileDialog::ShowPath() {
  ::SetDlgItemText(m_hWnd, kText, zimFormatText(kIdsText, zimDoubleAmpersands(zimDisplayPath(m_path))).c_str());
}

void zimDataFileDialog::OnBrowse() {
  std::string chosen;
  if (!zimBrowseForBook(m_path, &chosen)) return;
  m_path = chosen;
  ShowPath();
}

// --- the instructions ---------------------------------------------------------------

void zimInstructionsDialog::OnOK() {
  if (::IsDlgButtonChecked(m_hWnd, kDontShow) == BST_CHECKED) {
    zafIniSetting setting("", zafLoadText(kIdsSection).c_str(), zafLoadText(kIdsKey).c_str());
    setting.SetNumber(1);
    (void)setting.Write();  // not written: the instructions show again next time
  }
  EndDialog(IDOK);
}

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

bool zimLedgroveSetupDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  ::SetDlgItemText(m_hWnd, kFile, zimFormatText(kIdsCurrentFile, zimDoubleAmpersands(zimDisplayPath(m_path))).c_str());
  ::SetDlgItemText(m_hWnd, kBegin, zimDateText(m_begin).c_str());
  ::SetDlgItemText(m_hWnd, kEnd, zimDateText(m_end).c_str());
  for (int id : {kBegin, kEnd}) ::SendDlgItemMessage(m_hWnd, id, EM_LIMITTEXT, kMaxDateText, 0);
  ::CheckRadioButton(m_hWnd, kCash, kAccrual, m_basis == 1 ? kAccrual : kCash);
  // The dates are asked first.
  ::SetFocus(::GetDlgItem(m_hWnd, kBegin));
  return false;
}

void zimLedgroveSetupDialog::OnOK() {
  zbsDate begin;
  zbsDate end;
  // Only that the dates parse and come in order is checked.
  if (!zimParseSetupDate(ItemText(m_hWnd, kBegin), &begin) || !zimParseSetupDate(ItemText(m_hWnd, kEnd), &end) ||
      !(begin < end)) {
    zafMessageBox box(zafLoadText(kIdsBadDates), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    (void)box.DoModal();
    return;
  }
  m_begin = begin;
  m_end = end;
  m_basis = ::IsDlgButtonChecked(m_hWnd, kCash) == BST_CHECKED ? 0 : 1;
  EndDialog(IDOK);
}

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

bool zimImportSummaryDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  const std::string name = std::filesystem::path(m_fileName).filename().string();
  ::SetDlgItemText(m_hWnd, kFileName, zimDoubleAmpersands(name).c_str());
  Fill();
  if (GetRowCount() == 0) ::PostMessage(m_hWnd, kEmptyMessage, 2, 0);
  return true;
}

int zimImportSummaryDialog::GetRowCount() const {
  return static_cast<int>(::SendDlgItemMessage(m_hWnd, kList, LB_GETCOUNT, 0, 0));
}

void zimImportSummaryDialog::Fill() {
  HWND list = ::GetDlgItem(m_hWnd, kList);
  if (list == nullptr || m_session == nullptr) return;
  ::SendMessage(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kTabStops));
  const std::string noCategory = zafLoadText(kIdsNoCategory);
  auto categoryName = [this, &noCategory](std::uint16_t number) {
    for (const zimImportCategory& category : m_session->GetCategories())
      if (category.number == number) return category.name;
    return noCategory;
  };
  auto add = [list](const std::string& row) {
    (void)::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  };
  for (const zimTreeNode* top : m_session->GetTree().GetTopLevel()) {
    if (top == nullptr || !top->item.linked) continue;
    const std::string line = top->item.formText.empty() ? top->item.lineText
                                                        : top->item.formText + ": " + top->item.lineText;
    add(categoryName(top->item.category) + "\t" + line + "\t" + zimFormatAmount(top->item.amount));
    if (m_productKind == zimSornellTarget::kLedgrove) continue;  // an account's total only
    m_session->GetTree().Walk([&](const zimTreeNode& node) {
      if (node.item.kind != zimImportItem::kLeaf) return;
      const zimTreeNode* owner = node.parent;
      while (owner != nullptr && owner->parent != nullptr) owner = owner->parent;
      if (owner != top) return;
      const std::string date = node.item.date != 0 ? node.item.GetDateText() + "  " : std::string();
      add("      " + date + node.item.name + "\t\t" + zimFormatAmount(node.item.amount));
    });
  }
}

void zimImportSummaryDialog::OnImport() { EndDialog(IDOK); }

void zimImportSummaryDialog::OnCancelButton() { EndDialog(IDCANCEL); }

void zimImportSummaryDialog::OnChangeLinks() { EndDialog(kChangeLinksResult); }

void zimImportSummaryDialog::OnHelp() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic(kHelpTopic);  // 0: no topic shown, nothing to do
}

LRESULT zimImportSummaryDialog::OnEmpty(WPARAM, LPARAM) {
  zafMessageBox box(zafLoadText(m_productKind == zimSornellTarget::kLedgrove ? kIdsLedgroveEmpty : kIdsPellmarkEmpty),
                    MB_OK | MB_ICONWARNING | MB_TASKMODAL);
  (void)box.DoModal();
  return 0;
}
