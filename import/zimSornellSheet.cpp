#include "import/zimSornellSheet.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "foundation/alloc.h"
#include "import/engine/zimItemTree.h"
#include "import/engine/zimTaxLineTable.h"
#include "import/status.h"
#include "import/zimReportPrint.h"
#include "import/zimSornellDialogs.h"
#include "import/zimSornellLinks.h"
#include "import/zimSornellSession.h"
#include "import/zimSornellTarget.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// The tax lines of Schedule D's sales, which are not linked here.
constexpr std::uint16_t kFirstCapitalLine = 800;
constexpr std::uint16_t kLastCapitalLine = 899;
constexpr std::uint16_t kShortTermSale = 321;
constexpr std::uint16_t kLongTermSale = 323;
// Category numbers below this are transfers between accounts.
constexpr std::uint16_t kFirstCategory = 4096;
// The column stops of the pages' rows, in dialog units.
constexpr int kTabStops[] = {150, 320};

std::string ItemLine(const zimImportItem& item) {
  if (!item.linked) return std::string();
  return item.formText.empty() ? item.lineText : item.formText + ": " + item.lineText;
}

}  // namespace

std::vector<zimLinkLineRow> zimLinkLineRows(const zimTaxLineTable& table) {
  std::vector<zimLinkLineRow> rows;
  for (std::size_t i = 0; i < table.GetCount(); ++i) {
    const std::uint16_t code = table.GetCodeAt(i);
    if (code >= kFirstCapitalLine && code <= kLastCapitalLine) continue;
    zimLinkLineRow row;
    row.code = code;
    row.form = table.IsFormAt(i);
    row.text = (row.form ? "" : "      ") + table.GetNameAt(i);
    row.note = table.GetNoteAt(i);
    rows.push_back(std::move(row));
  }
  return rows;
}

// --- the Link dialog -----------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimLinkLineDialog, zafDialog)
AFX_ON_COMMAND(zimLinkLineDialog::kLink, OnLink)
AFX_ON_CONTROL(LBN_SELCHANGE, zimLinkLineDialog::kList, OnSelection)
AFX_END_MESSAGE_MAP()

zimLinkLineDialog::zimLinkLineDialog(const zimTaxLineTable* table, afxWnd* parent)
    : zafDialog(kTemplate, parent), m_table(table) {}

bool zimLinkLineDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, kList);
  if (m_table != nullptr) m_rows = zimLinkLineRows(*m_table);
  for (const zimLinkLineRow& row : m_rows)
    (void)::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.text.c_str()));
  ::SendMessage(list, LB_SETCURSEL, 0, 0);
  OnSelection();
  ::SetFocus(list);
  return false;
}

void zimLinkLineDialog::OnSelection() {
  const LRESULT at = ::SendDlgItemMessage(m_hWnd, kList, LB_GETCURSEL, 0, 0);
  const bool valid = at >= 0 && static_cast<std::size_t>(at) < m_rows.size();
  ::SetDlgItemText(m_hWnd, kNote, valid ? m_rows[static_cast<std::size_t>(at)].note.c_str() : "");
  ::EnableWindow(::GetDlgItem(m_hWnd, kLink), valid && !m_rows[static_cast<std::size_t>(at)].form);
}

void zimLinkLineDialog::OnLink() {
  const LRESULT at = ::SendDlgItemMessage(m_hWnd, kList, LB_GETCURSEL, 0, 0);
  if (at < 0 || static_cast<std::size_t>(at) >= m_rows.size() || m_rows[static_cast<std::size_t>(at)].form) return;
  const std::uint16_t code = m_rows[static_cast<std::size_t>(at)].code;
  if (code == kShortTermSale || code == kLongTermSale) {
    zafMessageBox box(zafLoadText(kIdsScheduleD), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    (void)box.DoModal();
    return;
  }
  m_chosen = code;
  EndDialog(IDOK);
}

// --- the pages -----------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimSornellPage, zwdSheetPage)
AFX_ON_COMMAND(zimSornellPage::kImport, OnImport)
AFX_ON_COMMAND(zimSornellPage::kPrint, OnPrint)
AFX_ON_COMMAND(zimSornellPage::kZoom, OnZoom)
AFX_ON_COMMAND(zimSornellPage::kExpand, OnExpand)
AFX_ON_COMMAND(zimSornellPage::kCollapse, OnCollapse)
AFX_ON_CONTROL_RANGE(LBN_DBLCLK, 1000, 1002, OnDoubleClick)
AFX_ON_COMMAND(zimSornellPage::kLink, OnLink)
AFX_ON_COMMAND(zimSornellPage::kUnlink, OnUnlink)
AFX_ON_CONTROL_RANGE(LBN_SELCHANGE, 1000, 1002, OnListSelection)
AFX_END_MESSAGE_MAP()

zimSornellPage::zimSornellPage(zimSornellSheet* sheet, UINT templateId, UINT captionId, Shows shows, int listId)
    : zwdSheetPage(sheet, templateId, captionId), m_sheet(sheet), m_shows(shows), m_listId(listId) {}

bool zimSornellPage::OnInitDialog() {
  zwdSheetPage::OnInitDialog();
  m_sheet->GreyClose();
  const std::string name = std::filesystem::path(m_sheet->GetFileName()).filename().string();
  ::SetDlgItemText(m_hWnd, kFileText, zimDoubleAmpersands(name).c_str());
  ::SendDlgItemMessage(m_hWnd, m_listId, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kTabStops));
  BuildList();
  return true;
}

bool zimSornellPage::OnSetActive() {
  // A tab always starts collapsed.
  m_expanded.clear();
  BuildList();
  return zwdSheetPage::OnSetActive();
}

void zimSornellPage::BuildList() {
  HWND list = ::GetDlgItem(m_hWnd, m_listId);
  zimSornellSession* session = m_sheet->GetSession();
  if (list == nullptr || session == nullptr) return;
  ::SendMessage(list, WM_SETREDRAW, 0, 0);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  m_rows.clear();
  const std::string noCategory = zafLoadText(kIdsNoCategory);
  auto add = [&](const std::string& text, Row row) {
    if (::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())) >= 0) m_rows.push_back(row);
  };
  for (const zimTreeNode* top : session->GetTree().GetTopLevel()) {
    if (top == nullptr) continue;
    if ((m_shows == Shows::kLinked && !top->item.linked) || (m_shows == Shows::kUnlinked && top->item.linked)) continue;
    std::string name = noCategory;
    for (const zimImportCategory& category : session->GetCategories())
      if (category.number == top->item.category) name = category.name;
    add(name + "\t" + ItemLine(top->item) + "\t" + zimFormatAmount(top->item.amount), Row{top->item.category, nullptr});
    if (m_expanded.count(top->item.category) == 0) continue;
    session->GetTree().Walk([&](const zimTreeNode& node) {
      if (node.item.kind != zimImportItem::kLeaf) return;
      const zimTreeNode* owner = node.parent;
      while (owner != nullptr && owner->parent != nullptr) owner = owner->parent;
      if (owner != top) return;
      const std::string date = node.item.date != 0 ? node.item.GetDateText() + "  " : std::string();
      add("      " + date + node.item.name + "\t\t" + zimFormatAmount(node.item.amount), Row{top->item.category, &node});
    });
  }
  ::SendMessage(list, WM_SETREDRAW, 1, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  OnSelectionChange();
}

void zimSornellPage::SelectCategories(const std::vector<std::uint16_t>& categories) {
  HWND list = ::GetDlgItem(m_hWnd, m_listId);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const bool on = m_rows[i].leaf == nullptr &&
                    std::find(categories.begin(), categories.end(), m_rows[i].category) != categories.end();
    ::SendMessage(list, LB_SETSEL, on ? 1 : 0, static_cast<LPARAM>(i));
  }
  OnSelectionChange();
}

std::vector<std::uint16_t> zimSornellPage::SelectedCategories() const {
  std::vector<std::uint16_t> chosen;
  HWND list = ::GetDlgItem(m_hWnd, m_listId);
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].leaf == nullptr && ::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
      chosen.push_back(m_rows[i].category);
  return chosen;
}

std::vector<std::uint16_t> zimSornellPage::SelectedGroups(bool expanded) const {
  std::vector<std::uint16_t> groups;
  for (std::uint16_t category : SelectedCategories())
    if ((m_expanded.count(category) != 0) == expanded) groups.push_back(category);
  return groups;
}

bool zimSornellPage::HasSelectedTransaction() const {
  HWND list = ::GetDlgItem(m_hWnd, m_listId);
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].leaf != nullptr && ::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) return true;
  return false;
}

void zimSornellPage::OnListSelection(UINT) {
  ReduceSelection();
  OnSelectionChange();
}

void zimSornellPage::ReduceSelection() {
  HWND list = ::GetDlgItem(m_hWnd, m_listId);
  const LRESULT caretIndex = ::SendMessage(list, LB_GETCARETINDEX, 0, 0);
  if (caretIndex < 0 || static_cast<std::size_t>(caretIndex) >= m_rows.size()) return;
  const auto caret = static_cast<std::size_t>(caretIndex);
  auto selected = [&](std::size_t i) { return ::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0; };
  auto deselect = [&](std::size_t i) { ::SendMessage(list, LB_SETSEL, 0, static_cast<LPARAM>(i)); };
  // A selection reaching into another category keeps the caret row only:
  // the personal program links one category at a time. The business
  // program's accounts are linked one by one, so several stay selected.
  for (std::size_t i = 0; m_sheet->IsPersonal() && i < m_rows.size(); ++i) {
    if (i == caret || !selected(i)) continue;
    if (m_rows[i].category != m_rows[caret].category) {
      ::SendMessage(list, LB_SETSEL, 0, -1);
      ::SendMessage(list, LB_SETSEL, 1, caretIndex);
      return;
    }
    break;
  }
  if (m_rows[caret].leaf != nullptr) {
    // From a transaction up to its category: the category and the rows
    // between it and the caret leave the selection.
    for (std::size_t i = caret; i-- > 0;) {
      if (m_rows[i].leaf != nullptr) continue;
      if (selected(i))
        for (std::size_t j = i; j < caret; ++j) deselect(j);
      break;
    }
    return;
  }
  // A category drops its own transactions from the selection.
  for (std::size_t i = caret + 1; i < m_rows.size() && m_rows[i].leaf != nullptr; ++i)
    if (selected(i)) deselect(i);
}

void zimSornellPage::OnSelectionChange() {
  const bool some = !SelectedCategories().empty() || HasSelectedTransaction();
  ::EnableWindow(::GetDlgItem(m_hWnd, kLink), some);
  ::EnableWindow(::GetDlgItem(m_hWnd, kUnlink), some);
  ::EnableWindow(::GetDlgItem(m_hWnd, kZoom), m_sheet->IsPersonal() && CaretLeaf() != nullptr);
  ::EnableWindow(::GetDlgItem(m_hWnd, kExpand), !SelectedGroups(false).empty());
  ::EnableWindow(::GetDlgItem(m_hWnd, kCollapse), !SelectedGroups(true).empty());
}

const zimTreeNode* zimSornellPage::CaretLeaf() const {
  const LRESULT caret = ::SendDlgItemMessage(m_hWnd, m_listId, LB_GETCARETINDEX, 0, 0);
  if (caret < 0 || static_cast<std::size_t>(caret) >= m_rows.size()) return nullptr;
  return m_rows[static_cast<std::size_t>(caret)].leaf;
}

void zimSornellPage::OnZoom() {
  zimSornellSession* session = m_sheet->GetSession();
  if (!m_sheet->IsPersonal() || session == nullptr || session->GetBridge() == nullptr) return;
  const std::string section = zafLoadText(kIdsSection);
  const std::string key = zafLoadText(kIdsNoZoomInfoKey);
  zafIniSetting setting("", section.c_str(), key.c_str());
  if (setting.GetLength() == 0 || std::string(setting.GetText()) != "1") {
    std::uint16_t dontShow = 0;
    (void)Tell(kIdsZoomInfo, MB_OK | MB_ICONINFORMATION, &dontShow);  // a note: OK is its only answer
    if ((dontShow & 1) != 0) {
      setting.SetNumber(1);
      (void)setting.Write();  // only the note shows again next time
    }
  }
  // The note ran a modal loop: the sheet may have ended meanwhile.
  if (!StillShown()) return;
  if (const zimTreeNode* leaf = CaretLeaf(); leaf != nullptr)
    session->GetBridge()->ZoomToItem(leaf->item.itemNumber, leaf->item.secondNumber, leaf->item.reference);
}

void zimSornellPage::OnExpand() {
  const std::vector<std::uint16_t> selected = SelectedCategories();
  for (std::uint16_t category : SelectedGroups(false)) m_expanded.insert(category);
  BuildList();
  SelectCategories(selected);
}

void zimSornellPage::OnCollapse() {
  const std::vector<std::uint16_t> selected = SelectedCategories();
  for (std::uint16_t category : SelectedGroups(true)) m_expanded.erase(category);
  BuildList();
  SelectCategories(selected);
}

void zimSornellPage::OnDoubleClick(UINT) {
  const LRESULT caret = ::SendDlgItemMessage(m_hWnd, m_listId, LB_GETCARETINDEX, 0, 0);
  if (caret < 0 || static_cast<std::size_t>(caret) >= m_rows.size()) return;
  const Row row = m_rows[static_cast<std::size_t>(caret)];
  if (row.leaf != nullptr) return;
  if (m_expanded.count(row.category) != 0)
    m_expanded.erase(row.category);
  else
    m_expanded.insert(row.category);
  BuildList();
  SelectCategories({row.category});
}

int zimSornellPage::Tell(std::uint16_t textId, std::uint32_t style, std::uint16_t* dontShow) const {
  zafMessageBox box(zafLoadText(textId), style | MB_TASKMODAL, kNoStringId, dontShow);
  return box.DoModal();
}

bool zimSornellPage::ConfirmChange() {
  const std::string section = zafLoadText(kIdsSection);
  const std::string key = zafLoadText(kIdsNoLinkWarningKey);
  zafIniSetting setting("", section.c_str(), key.c_str());
  if (setting.GetLength() != 0 && std::string(setting.GetText()) == "1") return true;
  std::uint16_t dontShow = 0;
  const int answer = Tell(m_sheet->IsPersonal() ? kIdsConfirmPellmark : kIdsConfirmLedgrove,
                          MB_OKCANCEL | MB_ICONINFORMATION, &dontShow);
  if ((dontShow & 1) != 0) {
    setting.SetNumber(1);
    (void)setting.Write();  // only the question is asked again next time
  }
  return answer == IDOK && StillShown();
}

bool zimSornellPage::StillShown() const { return ::IsWindow(m_hWnd) && !m_sheet->IsLost(); }

std::uint16_t zimSornellPage::RefusalText(const zimImportItem& item, bool personal) {
  if (!personal) return 0;
  if (item.category > 0 && item.category < kFirstCategory) return kIdsTransfer;
  if (item.category == 0 && item.line == zimImportItem::kCapitalGainLine && item.recordKind == 0) return kIdsSharesOut;
  if (item.line == zimImportItem::kCapitalGainLine) return kIdsScheduleD;
  return 0;
}

void zimSornellPage::OnImport() { m_sheet->PressButton(PSBTN_OK); }

void zimSornellPage::OnPrint() {
  zimReportPrintSession::Report report;
  char caption[128] = {};
  ::GetWindowText(m_hWnd, caption, sizeof caption);
  report.title = zafLoadText(zimSornellSheet::kIdsCaption) + " - " + caption;
  report.personal = m_sheet->IsPersonal();
  report.dataFile = m_sheet->GetFileName();
  report.formSet = m_sheet->GetFormSetName();
  report.returnFile = m_sheet->GetReturnFile();
  for (int id : {kColumnName, kColumnLine, kColumnAmount}) {
    char title[128] = {};
    ::GetDlgItemText(m_hWnd, id, title, sizeof title);
    report.columns.push_back(title);
  }
  HWND list = ::GetDlgItem(m_hWnd, m_listId);
  const LRESULT count = ::SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = ::SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    report.rows.push_back(std::move(text));
  }
  zimReportPrintSession session(std::move(report));
  const zbsStatus status = session.Print(caption, m_hWnd);
  if (status != 0 && status != zbs::kCancelled) ::MessageBeep(MB_ICONEXCLAMATION);  // not printed
}

bool zimSornellPage::TellsRefusal(zimSornellSession& session, std::uint16_t category) {
  for (const zimTreeNode* top : session.GetTree().GetTopLevel()) {
    if (top == nullptr || top->item.category != category) continue;
    const std::uint16_t refusal = RefusalText(top->item, m_sheet->IsPersonal());
    if (refusal == 0) return false;
    (void)Tell(refusal, MB_OK | MB_ICONINFORMATION);
    return true;
  }
  return false;
}

void zimSornellPage::ForEachLeaf(const zimTreeNode* top, const std::function<void(const zimTreeNode&)>& visit) const {
  m_sheet->GetSession()->GetTree().Walk([&](const zimTreeNode& node) {
    const zimTreeNode* owner = node.parent;
    while (owner != nullptr && owner->parent != nullptr) owner = owner->parent;
    if (node.item.kind == zimImportItem::kLeaf && owner == top) visit(node);
  });
}

const zimTreeNode* zimSornellPage::CategoryNode(std::uint16_t category, std::size_t* count) const {
  *count = 0;
  const zimTreeNode* found = nullptr;
  for (const zimTreeNode* top : m_sheet->GetSession()->GetTree().GetTopLevel())
    if (top != nullptr && top->item.category == category) found = top;
  if (found != nullptr) ForEachLeaf(found, [count](const zimTreeNode&) { ++*count; });
  return found;
}

std::vector<const zimTreeNode*> zimSornellPage::CollectSelectedItems() const {
  std::vector<const zimTreeNode*> items;
  std::set<const zimTreeNode*> taken;
  auto take = [&](const zimTreeNode* leaf) {
    if (taken.insert(leaf).second) items.push_back(leaf);
  };
  HWND list = ::GetDlgItem(m_hWnd, m_listId);
  for (std::size_t i = 0; m_sheet->GetSession() != nullptr && i < m_rows.size(); ++i) {
    if (::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
    if (m_rows[i].leaf != nullptr) {
      take(m_rows[i].leaf);
      continue;
    }
    std::size_t count = 0;
    if (const zimTreeNode* top = CategoryNode(m_rows[i].category, &count))
      ForEachLeaf(top, [&](const zimTreeNode& node) { take(&node); });
  }
  return items;
}

void zimSornellPage::OnLink() { Change(true); }

void zimSornellPage::OnUnlink() { Change(false); }

void zimSornellPage::Change(bool link) {
  zimSornellSession* session = m_sheet->GetSession();
  if (session == nullptr || (SelectedCategories().empty() && !HasSelectedTransaction()) || !ConfirmChange()) return;
  // What the change needs of the selection is taken now: the tree may be
  // read again while a dialog runs.
  const std::vector<const zimTreeNode*> nodes = CollectSelectedItems();
  if (nodes.empty()) return;
  const std::uint16_t category = nodes.front()->item.category;
  std::size_t count = 0;
  (void)CategoryNode(category, &count);  // the first item's category: it stands
  std::vector<zimSornellLinks::Item> items;
  std::vector<std::uint16_t> categories;
  for (const zimTreeNode* node : nodes) {
    items.push_back({node->item.itemNumber, node->item.secondNumber, node->item.reference});
    if (std::find(categories.begin(), categories.end(), node->item.category) == categories.end())
      categories.push_back(node->item.category);
  }
  if (TellsRefusal(*session, category)) return;
  // Accounts without a category stop the link of either program.
  if (link && category == 0) {
    (void)Tell(kIdsNoCategoryLink, MB_OK | MB_ICONINFORMATION);
    return;
  }
  std::uint16_t line = 0;
  if (link) {
    zimLinkLineDialog dialog(session->GetTaxLines(), this);
    if (dialog.RunModal() != IDOK || !StillShown()) return;
    line = dialog.GetChosenLine();
  }
  // The business program links its accounts one by one.
  if (!m_sheet->IsPersonal()) return Relink(categories, line);
  zimSornellLinks links(m_sheet, this, [this] { return StillShown(); });
  if (!(link ? links.Link(category, count, items, line) : links.Unlink(category, count, items)) || !StillShown()) return;
  Reread();
}

void zimSornellPage::Relink(const std::vector<std::uint16_t>& categories, std::uint16_t line) {
  zimSornellSession* session = m_sheet->GetSession();
  for (std::uint16_t category : categories)
    if (category != 0) (void)session->SetCategoryTaxLine(category, line);  // the refresh shows what the book took
  Reread();
}

void zimSornellPage::Reread() {
  (void)m_sheet->GetSession()->Refresh();  // a book that cannot be read again shows an empty list
  BuildList();
}

// --- the Setup tab -------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimSetupPage, zwdSheetPage)
AFX_ON_COMMAND(zimSetupPage::kImport, OnImport)
AFX_ON_COMMAND(zimSetupPage::kChangeFile, OnChangeFile)
AFX_END_MESSAGE_MAP()

zimSetupPage::zimSetupPage(zimSornellSheet* sheet) : zwdSheetPage(sheet, kTemplate, 0), m_sheet(sheet) {}

bool zimSetupPage::OnInitDialog() {
  zwdSheetPage::OnInitDialog();
  m_sheet->GreyClose();
  zimSornellSession* session = m_sheet->GetSession();
  if (session == nullptr) return true;
  ::CheckRadioButton(m_hWnd, kCash, kAccrual, session->GetBasis() == 0 ? kCash : kAccrual);
  zbsDate begin;
  zbsDate end;
  session->GetDates(&begin, &end);
  ::SetDlgItemText(m_hWnd, kBegin, zimDateText(begin).c_str());
  ::SetDlgItemText(m_hWnd, kEnd, zimDateText(end).c_str());
  ShowFile();
  return true;
}

void zimSetupPage::ShowFile() {
  const std::string name = std::filesystem::path(m_sheet->GetFileName()).filename().string();
  ::SetDlgItemText(m_hWnd, kFileText, zimDoubleAmpersands(name).c_str());
}

bool zimSetupPage::OnKillActive() {
  zbsDate date;
  for (int id : {kBegin, kEnd}) {
    char text[32] = {};
    ::GetDlgItemText(m_hWnd, id, text, sizeof text);
    if (!zimParseSetupDate(text, &date)) {
      zafMessageBox box(zafLoadText(zimSornellSheet::kIdsBadDate), MB_OK | MB_TASKMODAL);
      (void)box.DoModal();
      break;
    }
  }
  return true;
}

void zimSetupPage::OnImport() { m_sheet->EndDialog(IDOK); }

void zimSetupPage::OnChangeFile() {
  zimSornellSession* session = m_sheet->GetSession();
  std::string chosen;
  if (session == nullptr || !zimBrowseForBook(m_sheet->GetFileName(), &chosen) || chosen.empty()) return;
  // The other book takes the first one's place; one that cannot be read
  // leaves the lists empty.
  session->End();
  if (session->OpenTaxSession() == 0 && session->OpenDataFile(chosen) == 0) (void)session->Refresh();
  m_sheet->SetFileName(chosen);
  ShowFile();
}

// --- the sheet -----------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimSornellSheet, zwdButtonSheet)
AFX_ON_MESSAGE(WM_ACTIVATEAPP, OnActivateApp)
AFX_ON_MESSAGE(zimSornellSheet::kRefreshMessage, OnRefresh)
AFX_END_MESSAGE_MAP()

LRESULT zimSornellSheet::OnActivateApp(WPARAM active, LPARAM) {
  if (active == 0) {
    m_left = true;
  } else if (m_left) {
    // Once per return; the refresh runs after the activation settled.
    m_left = false;
    ::PostMessage(m_hWnd, kRefreshMessage, 0, 0);
  }
  return 0;
}

LRESULT zimSornellSheet::OnRefresh(WPARAM, LPARAM) {
  if (::IsWindow(m_hWnd)) RefreshFromBook();
  return 0;
}

void zimSornellSheet::RefreshFromBook() {
  if (m_session == nullptr) return;
  m_session->End();
  if (m_session->OpenTaxSession() != 0 || m_session->OpenDataFile(m_fileName) != 0 || !m_session->Refresh()) {
    m_lost = true;
    EndDialog(IDCANCEL);
    return;
  }
  if (auto* page = dynamic_cast<zimSornellPage*>(GetActivePage()); page != nullptr) {
    const std::vector<std::uint16_t> selected = page->SelectedCategories();
    page->BuildList();
    page->SelectCategories(selected);
  }
}

void zimSornellSheet::GreyClose() {
  if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE); menu != nullptr)
    ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

bool zimSornellSheet::PreTranslateMessage(MSG* msg) {
  // Alt+F4 (the Alt bit of the key data) cancels as Escape does.
  constexpr LPARAM kAltDown = LPARAM{1} << 29;
  if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F4 && (msg->lParam & kAltDown) != 0) {
    CancelSheet();
    return true;
  }
  return zwdButtonSheet::PreTranslateMessage(msg);
}

zimSornellSheet::zimSornellSheet(zimSornellSession* session, const std::string& fileName)
    : zwdButtonSheet(kIdsCaption, nullptr, 0, false), m_session(session), m_fileName(fileName) {}

bool zimSornellSheet::IsPersonal() const {
  return m_session == nullptr || m_session->GetKind() == zimSornellSession::kPersonal;
}

zbsStatus zimSornellSheet::Run() {
  struct Page {
    std::uint16_t templateId;
    UINT captionId;
    zimSornellPage::Shows shows;
    int listId;
  };
  const Page pages[] = {{kAllTemplate, IsPersonal() ? 0u : kIdsAllAccounts, zimSornellPage::Shows::kAll, 1000},
                        {kLinkedTemplate, 0, zimSornellPage::Shows::kLinked, 1001},
                        {kUnlinkedTemplate, 0, zimSornellPage::Shows::kUnlinked, 1002}};
  if (!IsPersonal()) {
    zbsStatus status = 0;
    std::unique_ptr<zimSetupPage> setup = zbs::New<zimSetupPage>(&status, this);
    if (setup == nullptr || !AddOwnedPage(setup.get())) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
    (void)setup.release();  // the sheet owns it now
  }
  for (const Page& page : pages) {
    zbsStatus status = 0;
    std::unique_ptr<zimSornellPage> made =
        zbs::New<zimSornellPage>(&status, this, page.templateId, page.captionId, page.shows, page.listId);
    if (made == nullptr || !AddOwnedPage(made.get())) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
    (void)made.release();  // the sheet owns it now
  }
  const INT_PTR result = DoModal();
  if (m_lost) return zim::kConnectionLost;
  return result == IDOK ? 0 : zim::kImportCancelled;
}
