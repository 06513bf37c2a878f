/*
 * Runs the tabbed sheet in which a user looks over a financial book, links its categories or
 * accounts to tax lines, prints the list and starts the import. zimSornellSheet::Run adds the
 * pages and blocks until the sheet ends. The list pages read one zimSornellSession through the
 * sheet, and their rows point straight at nodes of its tree, so Reread and RefreshFromBook empty
 * the list before the book is read again. The messages and the Link dialog of a list page go
 * through RunBox and RunChild, which lets EndLost close them when the book is gone; the linking
 * code then asks StillShown before it goes on.
 */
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
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdStatus.h"

namespace {

// The tax lines of Schedule D's sales, which are not linked here.
constexpr std::uint16_t kFirstCapitalLine = 800;
constexpr std::uint16_t kLastCapitalLine = 899;
// 321 and 323 lie outside the 800 to 899 that zimLinkLineRows leaves out, so they stay in the Link
// dialog when the table holds them; zimLinkLineDialog::OnLink answers them with a message instead
// of a link.
constexpr std::uint16_t kShortTermSale = 321;
constexpr std::uint16_t kLongTermSale = 323;
// Category numbers below this are transfers between accounts.
constexpr std::uint16_t kFirstCategory = 4096;
// The page font's weight: the thinnest there is (FW_THIN).
constexpr LONG kThinWeight = 100;

// While the book is read again: "Updating information from financial
// application" with a bar that follows the steps of the rebuild.
class UpdateStatus {
 public:
  static constexpr std::uint16_t kIdsText = 24410;
  static constexpr std::uint16_t kIdsCaption = 24411;
  UpdateStatus() : m_window(kIdsText, ZSW_TEXT | ZSW_PROGRESS, kIdsCaption) {
    // The range of 100 makes the positions given to Step percentages: the rebuilds step to 10
    // before the read, to 60 after it and to 100 at the end.
    m_window.SetProgressRange(100, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_HIGHLIGHT));
  }
  void Step(int position) { m_window.SetProgress(position); }

 private:
  zwdStatusWindow m_window;
};

// Does nothing when there is no application object, so the callers need not test for one.
void ShowHelp(const char* topic) {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic(topic);  // 0: no topic shown, nothing to do
}
}  // namespace

// Copies the table into rows in table order, leaving out codes 800 to 899 with both ends included,
// so 799 and 900 stay. A line's name gets six leading spaces and a form's none;
// zimLineListBox::DrawItem strips them again when it paints.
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

void zimLineListBox::MeasureItem(MEASUREITEMSTRUCT* item) {
  if (item != nullptr) item->itemHeight = item->itemData != 0 ? kRowHeight : kNoRowHeight;
}

// Paints a row in layers: background, picture, name, then what follows a tab as a right-aligned
// amount. Selection is shown by inverting the finished row, so the colours before that are those
// of an unselected row. An itemID of -1, which Windows sends for an empty list, draws nothing.
void zimLineListBox::DrawItem(DRAWITEMSTRUCT* item) {
  if (item == nullptr || static_cast<int>(item->itemID) < 0) return;
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
    std::string text;
    const LRESULT length = SendMessage(LB_GETTEXTLEN, item->itemID);
    if (length > 0 && length < 4096) {
      // One byte more than the length, for the terminator LB_GETTEXT writes; the cut at strlen
      // below drops it again. A text of 4096 characters or more is not fetched, and its row is
      // drawn without a name.
      text.resize(static_cast<std::size_t>(length) + 1);
      SendMessage(LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text.data()));
      text.resize(std::strlen(text.c_str()));
    }
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_WINDOW));
    // The picture, white left out; a picture that cannot be had leaves its
    // room empty.
    int x = rect.left;
    zbsStatus status = 0;
    zwdPicture picture(&status, static_cast<std::uint16_t>(item->itemData), afxGetResourceHandle());
    if (status == 0 && picture.GetWidth() > 0) {
      afxDC target;
      if (target.Attach(dc)) {
        // Centres the picture in the row: in a row 20 high, a picture 16 high starts 2 below the
        // top.
        const int top = rect.top + (rect.bottom - rect.top - picture.GetHeight()) / 2;
        (void)picture.DrawAt(&target, x, top, true, RGB(255, 255, 255));  // a failed picture leaves its room empty
        (void)target.Detach();  // the caller's DC
      }
      x += picture.GetWidth();
    }
    // The name (the list keeps lines indented; the picture indents them).
    const std::size_t start = text.find_first_not_of(' ');
    const std::size_t tab = text.find('\t');
    // From the first character that is no space up to the tab, or to the end without one. For six
    // spaces, "Wages", a tab and "-20", start is 6 and tab is 11, so the 5 characters of "Wages"
    // are taken. A text of spaces alone gives an empty name.
    const std::string name = start == std::string::npos ? std::string() : text.substr(start, tab == std::string::npos ? tab : tab - start);
    // The dialog's font, as the list was given it.
    const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    RECT nameRect{x + kNameGap, rect.top, rect.right, rect.bottom};
    ::DrawText(dc, name.c_str(), static_cast<int>(name.size()), &nameRect,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (tab != std::string::npos) {
      const std::string after = text.substr(tab + 1);
      // A negative amount is red, except in a selected row, where the inversion below would turn
      // the red into cyan.
      if (!selected && !after.empty() && after.front() == '-') ::SetTextColor(dc, RGB(255, 0, 0));
      RECT amount{rect.left + 100, rect.top, rect.left + 500, rect.bottom};
      ::DrawText(dc, after.c_str(), static_cast<int>(after.size()), &amount,
                 DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
    if (oldFont != nullptr) ::SelectObject(dc, oldFont);
    if (selected) ::InvertRect(dc, &rect);
  }
  // DrawFocusRect works by XOR, so the same call draws the rectangle when the focus comes and
  // wipes it when the focus goes; that is why the focus state is not looked at.
  if ((item->itemAction & ODA_FOCUS) != 0) ::DrawFocusRect(dc, &rect);
}

AFX_BEGIN_MESSAGE_MAP(zimLinkLineDialog, zafDialog)
AFX_ON_COMMAND(zimLinkLineDialog::kLink, OnLink)
AFX_ON_COMMAND(zimLinkLineDialog::kExpand, OnExpand)
AFX_ON_COMMAND(zimLinkLineDialog::kCollapse, OnCollapse)
AFX_ON_COMMAND(zimLinkLineDialog::kHelp, OnHelp)
AFX_ON_CONTROL(LBN_SELCHANGE, zimLinkLineDialog::kList, OnSelection)
AFX_ON_CONTROL(LBN_DBLCLK, zimLinkLineDialog::kList, OnDoubleClick)
AFX_END_MESSAGE_MAP()

zimLinkLineDialog::zimLinkLineDialog(const zimTaxLineTable* table, afxWnd* parent, zimSornellSheet* sheet)
    : zafDialog(kTemplate, parent), m_table(table), m_sheet(sheet) {}

void zimLinkLineDialog::OnHelp() { ShowHelp(m_sheet == nullptr || m_sheet->IsPersonal() ? kPellmarkHelp : kLedgroveHelp); }

bool zimLinkLineDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  // The rows are filled here and not touched again, so indices into them in m_shown and
  // m_collapsed keep their meaning while the dialog runs. Without a table the list stays empty and
  // OnSelection greys Link.
  if (m_table != nullptr) m_rows = zimLinkLineRows(*m_table);
  m_collapsed.assign(m_rows.size(), false);
  // The list draws each row's picture; its rows are the pictures' height.
  if (m_list.SubclassDlgItem(kList, this)) m_list.SendMessage(LB_SETITEMHEIGHT, 0, zimLineListBox::kRowHeight);
  ShowRows(0);
  ::SetFocus(::GetDlgItem(m_hWnd, kList));
  // False tells Windows that the focus was set here; with true it would choose the control itself.
  return false;
}

// Turns a list position into a row through m_shown, since collapsed lines make the two differ.
// LB_ERR, which is negative, gives null when nothing is selected. The result points into m_rows,
// so callers get the row's index by subtracting m_rows.data().
const zimLinkLineRow* zimLinkLineDialog::ShownRow(LRESULT at) const {
  if (at < 0 || static_cast<std::size_t>(at) >= m_shown.size()) return nullptr;
  return &m_rows[m_shown[static_cast<std::size_t>(at)]];
}

// Fills the list anew and records in m_shown which row each list position stands for. With form A,
// lines a1 and a2, form B and line b1, and A collapsed, m_shown becomes 0, 3, 4, and selecting row
// 3 selects position 1. The list must keep the order of insertion, or m_shown would name the wrong
// rows. A selected row that is hidden falls back to position 0.
void zimLinkLineDialog::ShowRows(std::size_t selected) {
  HWND list = ::GetDlgItem(m_hWnd, kList);
  ::SendMessage(list, WM_SETREDRAW, 0, 0);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  m_shown.clear();
  // The lines were chosen once (Schedule D's sales left out); a collapsed
  // form hides its lines up to the next form.
  bool hidden = false;
  LRESULT selectedAt = 0;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].form) hidden = m_collapsed[i];
    if (!m_rows[i].form && hidden) continue;
    const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_rows[i].text.c_str()));
    // Stops when the list takes no more, before m_shown grows, so that both keep the same length.
    if (at < 0) break;
    const std::uint16_t picture = !m_rows[i].form  ? zimLineListBox::kLineImage
                                  : m_collapsed[i] ? zimLineListBox::kFormCollapsedImage
                                                   : zimLineListBox::kFormExpandedImage;
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), picture);
    if (i == selected) selectedAt = static_cast<LRESULT>(m_shown.size());
    m_shown.push_back(i);
  }
  ::SendMessage(list, WM_SETREDRAW, 1, 0);
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(selectedAt), 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the note and the buttons are brought up to date by
  // hand.
  OnSelection();
}

// Sets the note and the buttons from the selected row: Link for a line, Expand for a collapsed
// form, Collapse for an expanded one. With no selection the note is empty and all three are grey.
void zimLinkLineDialog::OnSelection() {
  const zimLinkLineRow* row = ShownRow(::SendDlgItemMessage(m_hWnd, kList, LB_GETCURSEL, 0, 0));
  ::SetDlgItemText(m_hWnd, kNote, row != nullptr ? row->note.c_str() : "");
  ::EnableWindow(::GetDlgItem(m_hWnd, kLink), row != nullptr && !row->form);
  const bool form = row != nullptr && row->form;
  const bool collapsed = form && m_collapsed[static_cast<std::size_t>(row - m_rows.data())];
  ::EnableWindow(::GetDlgItem(m_hWnd, kExpand), form && collapsed);
  ::EnableWindow(::GetDlgItem(m_hWnd, kCollapse), form && !collapsed);
}

// Shared by both buttons and the double click. A row that is a line, or a form already in the
// wanted state, is left alone, which saves refilling the list.
void zimLinkLineDialog::SetCollapsed(bool collapsed) {
  // The book gone meanwhile: the dialog is cancelled and the sheet ends.
  if (m_sheet != nullptr && m_sheet->IsConnectionLost()) {
    // Only the dialog ends here; zimSornellPage::Change sees the cancelled answer and calls
    // CheckConnection, which ends the sheet.
    EndDialog(IDCANCEL);
    return;
  }
  const zimLinkLineRow* row = ShownRow(::SendDlgItemMessage(m_hWnd, kList, LB_GETCURSEL, 0, 0));
  if (row == nullptr || !row->form) return;
  const auto at = static_cast<std::size_t>(row - m_rows.data());
  if (m_collapsed[at] == collapsed) return;
  m_collapsed[at] = collapsed;
  // A form row is never hidden, so the form just changed is found again and stays selected.
  ShowRows(at);
}

void zimLinkLineDialog::OnExpand() { SetCollapsed(false); }

void zimLinkLineDialog::OnCollapse() { SetCollapsed(true); }

// Toggles a form. A double click on a line does nothing; linking takes the Link button.
void zimLinkLineDialog::OnDoubleClick() {
  const zimLinkLineRow* row = ShownRow(::SendDlgItemMessage(m_hWnd, kList, LB_GETCURSEL, 0, 0));
  if (row != nullptr && row->form) SetCollapsed(!m_collapsed[static_cast<std::size_t>(row - m_rows.data())]);
}

// Ends the dialog with IDOK only for a line that can be linked, after storing its code for Change
// to fetch with GetChosenLine. The two Schedule D codes get a message, and the dialog stays open
// for another choice.
void zimLinkLineDialog::OnLink() {
  // The book gone meanwhile: the dialog is cancelled and the sheet ends.
  if (m_sheet != nullptr && m_sheet->IsConnectionLost()) {
    EndDialog(IDCANCEL);
    return;
  }
  const zimLinkLineRow* row = ShownRow(::SendDlgItemMessage(m_hWnd, kList, LB_GETCURSEL, 0, 0));
  if (row == nullptr || row->form) return;
  const std::uint16_t code = row->code;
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
AFX_ON_COMMAND_RANGE(1081, 1083, OnHelp)
AFX_END_MESSAGE_MAP()

zimSornellPage::zimSornellPage(zimSornellSheet* sheet, UINT templateId, UINT captionId, Shows shows, int listId)
    : zwdSheetPage(sheet, templateId, captionId), m_sheet(sheet), m_shows(shows), m_listId(listId) {}

// Order matters here: the font is made first, because the explanations, the list and the header
// all use it, and the list must be subclassed before the header is placed above it and BuildList
// fills it.
bool zimSornellPage::OnInitDialog() {
  zwdSheetPage::OnInitDialog();
  m_sheet->GreyClose();
  const std::string name = std::filesystem::path(m_sheet->GetFileName()).filename().string();
  ::SetDlgItemText(m_hWnd, kFileText, zimDoubleAmpersands(name).c_str());
  SetSourceTexts();
  HDC screen = ::GetDC(nullptr);
  // 96 dots an inch stands in when no screen DC can be had.
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  LOGFONT face{};
  // A negative height asks for the height of the characters rather than of the cell. At 96 dots an
  // inch, 8 points give 8 * 96 / 72 = 10.67, which MulDiv rounds to 11, so lfHeight is -11.
  face.lfHeight = -::MulDiv(8, dpi, 72);
  face.lfWeight = kThinWeight;
  std::strcpy(face.lfFaceName, "MS Sans Serif");
  // A font made earlier is used again; if none can be made, the dialog's own font serves.
  HFONT font = m_font.GetSafeHandle() != nullptr || m_font.CreateFontIndirect(&face)
                   ? m_font.GetSafeHandle()
                   : reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  for (int id = kFirstExplanation; id <= kLastExplanation; ++id)
    if (HWND text = ::GetDlgItem(m_hWnd, id); text != nullptr)
      ::SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  // The list keeps its rows itself; its rows are the pictures' height.
  m_list.SetOwnerFont(font);
  // Without the list the page still opens; BuildList, RowCount and SelectOnly test for the list's
  // window and do nothing.
  if (!m_list.SubclassDlgItem(m_listId, this)) return true;
  m_list.SetControlId(m_listId);
  m_list.SendMessage(LB_SETITEMHEIGHT, 0, zimTreeListBox::kMarkHeight);
  PlaceColumnHeader(m_header, m_hWnd, m_list.GetSafeHwnd(), font, m_sheet->IsPersonal());
  BuildList();
  if (m_shows == Shows::kAll) ::SetFocus(m_list.GetSafeHwnd());
  return true;
}

// Fits the template's texts to the kind of book. A row of the table gives a control and its string
// numbers for the personal and the business program. The heading is worked out from the tab: a
// Shows value of 1 takes 24336 or 24345. The values of Shows must therefore match the order of
// kHeadings and of those strings.
void zimSornellPage::SetSourceTexts() {
  // A text of 0 keeps the template's; a control a template lacks is skipped.
  struct Text {
    int control;
    std::uint16_t personal;
    std::uint16_t business;
  };
  const auto shows = static_cast<std::size_t>(m_shows);
  const Text texts[] = {
      {kZoom, 0, 24381},
      {kLink, 0, 24382},
      {kUnlink, 0, 24383},
      {kAssignments, 0, 24348},
      {kHeadings[shows], static_cast<std::uint16_t>(24335 + shows), static_cast<std::uint16_t>(24344 + shows)},
      {1030, 24330, 24339},
      {1031, 24331, 24340},
      {1032, 24332, 24341},
      {1033, 24333, 24342},
      {1034, 24334, 24343},
  };
  const bool personal = m_sheet->IsPersonal();
  for (const Text& text : texts) {
    const std::uint16_t id = personal ? text.personal : text.business;
    HWND control = ::GetDlgItem(m_hWnd, text.control);
    if (id != 0 && control != nullptr) ::SetWindowText(control, zafLoadText(id).c_str());
  }
  // Without GnuCash the book cannot be opened: the explanation beside the
  // grey button says why.
  if (zimSornellSheet::FindGnuCash().empty()) ::SetDlgItemText(m_hWnd, kZoomText, zafLoadText(kIdsNoGnuCash).c_str());
}

bool zimSornellPage::OnSetActive() {
  m_sheet->RaiseBottomEdge();
  // A tab always starts collapsed, on its first row.
  BuildList();
  return zwdSheetPage::OnSetActive();
}

// Decides which nodes a tab shows, both for top-level rows in BuildList and for the rows Expand
// adds. In a business book an account with accounts directly under it goes by them, so one with a
// linked and an unlinked child appears on both the linked and the unlinked tab.
bool zimSornellPage::IncludeRow(const zimTreeNode& node) const {
  if (m_shows == Shows::kAll) return true;
  const bool wanted = m_shows == Shows::kLinked;
  // A business account with accounts under it shows while any of them would.
  const zimTreeNode::Children* children = node.GetChildren();
  if (!m_sheet->IsPersonal() && children != nullptr && !children->empty())
    return std::any_of(children->begin(), children->end(),
                       [wanted](const zimTreeNode* child) { return child != nullptr && child->item.linked == wanted; });
  return node.item.linked == wanted;
}

// Looks the number up in the session's list, with a fixed text for an unknown number or no
// session. SaveView and RestoreView compare these names, so categories that share a name are
// expanded together.
std::string zimSornellPage::CategoryName(std::uint16_t category) const {
  if (const zimSornellSession* session = m_sheet->GetSession(); session != nullptr)
    for (const zimImportCategory& known : session->GetCategories())
      if (known.number == category) return known.name;
  return zafLoadText(kIdsNoCategory);
}

// Gives BuildList and Expand the same text and picture for a node, so a row looks alike however it
// came into the list.
zimComposedRow zimSornellPage::Compose(const zimTreeNode& node) const {
  const zimSornellSession* session = m_sheet->GetSession();
  // Sales come from securities, which are no category.
  const std::string name = node.item.line == zimImportItem::kCapitalGainLine
                               ? zafLoadText(zimImportSummaryDialog::kIdsSecuritiesSold)
                               : CategoryName(node.item.category);
  return zimComposeRow(node, name, false, session != nullptr ? session->GetTaxLines() : nullptr);
}

// Refills the list with the top-level nodes this tab shows, collapsed, and selects the first. The
// rows keep pointers to tree nodes and must be cleared before the session reads the book again.
void zimSornellPage::BuildList() {
  zimSornellSession* session = m_sheet->GetSession();
  if (m_list.GetSafeHwnd() == nullptr || session == nullptr) return;
  m_list.SendMessage(WM_SETREDRAW, 0);
  m_list.SendMessage(LB_RESETCONTENT);
  // The titles are measured into the columns as a row would be.
  std::string titles;
  for (const std::string& title : m_header.GetTitles()) titles += (titles.empty() ? "" : "\t") + title;
  // The measuring row is taken out at once, and only if it really landed at 0, so that it never
  // remains as a row of data.
  if (m_list.AddRow(titles, kZimCategoryImage, 0, nullptr) == 0) m_list.SendMessage(LB_DELETESTRING, 0);
  // The nodes are gathered before a row is added because the last one needs another picture,
  // imageBase + 1, and which is last is known only after IncludeRow has judged them.
  std::vector<const zimTreeNode*> shown;
  for (const zimTreeNode* top : session->GetTree().GetTopLevel())
    if (top != nullptr && IncludeRow(*top)) shown.push_back(top);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const zimComposedRow row = Compose(*shown[i]);
    const bool last = i + 1 == shown.size();
    if (m_list.AddRow(row.text, static_cast<std::uint16_t>(row.imageBase + (last ? 1 : 0)), 0, shown[i]) < 0) break;
  }
  m_list.SendMessage(WM_SETREDRAW, 1);
  // The column positions are final only after the last row was measured, so the header gets them
  // here.
  m_header.SetPositions(m_list.GetColumns().GetPositions());
  ::InvalidateRect(m_list.GetSafeHwnd(), nullptr, TRUE);
  m_list.SendMessage(LB_SETTOPINDEX, 0);
  SelectOnly(0);
}

int zimSornellPage::RowCount() const {
  if (m_list.GetSafeHwnd() == nullptr) return 0;
  return std::max(0, static_cast<int>(m_list.SendMessage(LB_GETCOUNT)));
}

// Climbs from the row's node to its top-level ancestor, so a transaction or a class answers with
// the category it stands under. A row without a node gives 0, the same as a node without a
// category.
std::uint16_t zimSornellPage::RowCategory(const zimTreeRow& row) {
  const zimTreeNode* top = row.node;
  while (top != nullptr && top->parent != nullptr) top = top->parent;
  return top != nullptr ? static_cast<std::uint16_t>(top->item.category) : 0;
}

// The level test keeps out a top-level row whose node is of the leaf kind: that one counts as a
// category, not as a transaction.
bool zimSornellPage::IsLeafRow(const zimTreeRow& row) {
  return row.node != nullptr && row.node->item.kind == zimImportItem::kLeaf && row.level > 0;
}

bool zimSornellPage::IsSelected(int index) const {
  return m_list.SendMessage(LB_GETSEL, static_cast<WPARAM>(index)) > 0;
}

// In a list with multiple selection, LB_SETSEL with -1 deselects every row. An index out of range
// then leaves nothing selected, so a call with 0 on an empty list is harmless. LB_SETSEL sends no
// notification, hence the call of OnSelectionChange.
void zimSornellPage::SelectOnly(int index) {
  if (m_list.GetSafeHwnd() == nullptr) return;
  m_list.SendMessage(LB_SETSEL, 0, -1);
  if (index >= 0 && index < RowCount()) {
    m_list.SendMessage(LB_SETSEL, 1, index);
    m_list.SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index));
  }
  OnSelectionChange();
}

// Selects the top-level rows of the given categories and deselects the others, including rows
// under those categories. The caret stays where it was, and UpdateButtons goes by the caret.
void zimSornellPage::SelectCategories(const std::vector<std::uint16_t>& categories) {
  for (int i = 0; i < RowCount(); ++i) {
    const zimTreeRow* row = RowAt(i);
    const bool on = row != nullptr && row->level == 0 &&
                    std::find(categories.begin(), categories.end(), RowCategory(*row)) != categories.end();
    m_list.SendMessage(LB_SETSEL, on ? 1 : 0, i);
  }
  OnSelectionChange();
}

std::vector<std::uint16_t> zimSornellPage::SelectedCategories() const {
  std::vector<std::uint16_t> chosen;
  for (int i = 0; i < RowCount(); ++i)
    if (const zimTreeRow* row = RowAt(i); row != nullptr && row->level == 0 && IsSelected(i))
      chosen.push_back(RowCategory(*row));
  return chosen;
}

// Returns selected groups in the given state in rising order. OnExpand and OnCollapse walk the
// result backwards, since a change at one row shifts the rows below it.
std::vector<int> zimSornellPage::SelectedGroups(bool expanded) const {
  std::vector<int> groups;
  for (int i = 0; i < RowCount(); ++i) {
    const zimTreeRow* row = RowAt(i);
    if (row == nullptr || row->state == zimTreeRow::kLeaf || !IsSelected(i)) continue;
    if (row->IsExpanded() == expanded) groups.push_back(i);
  }
  return groups;
}

bool zimSornellPage::HasSelectedTransaction() const {
  for (int i = 0; i < RowCount(); ++i)
    if (const zimTreeRow* row = RowAt(i); row != nullptr && IsLeafRow(*row) && IsSelected(i)) return true;
  return false;
}

// The selection is trimmed first, because the buttons must reflect what is left of it.
void zimSornellPage::OnListSelection(UINT) {
  ReduceSelection();
  OnSelectionChange();
}

// Keeps a group and rows inside it from being selected together, with the caret row deciding which
// side wins: a transaction at the caret pushes out the groups above it, a group at the caret
// pushes out its own rows.
void zimSornellPage::ReduceSelection() {
  const int caret = static_cast<int>(m_list.SendMessage(LB_GETCARETINDEX));
  const zimTreeRow* caretRow = caret >= 0 && caret < RowCount() ? RowAt(caret) : nullptr;
  if (caretRow == nullptr) return;
  auto deselect = [&](int i) { m_list.SendMessage(LB_SETSEL, 0, i); };
  // A selection reaching into another category keeps the caret row only:
  // the personal program links one category at a time. The business
  // program's accounts are linked one by one, so several stay selected.
  for (int i = 0; m_sheet->IsPersonal() && i < RowCount(); ++i) {
    if (i == caret || !IsSelected(i)) continue;
    if (RowAt(i) != nullptr && RowCategory(*RowAt(i)) != RowCategory(*caretRow)) {
      SelectOnly(caret);
      return;
    }
    break;
  }
  if (IsLeafRow(*caretRow)) {
    // From a transaction up to a group above it: the group and the rows
    // between it and the caret leave the selection.
    int lowest = caretRow->level;
    for (int i = caret; i-- > 0;) {
      const zimTreeRow* row = RowAt(i);
      if (row == nullptr || row->level >= lowest) continue;
      lowest = row->level;
      if (IsSelected(i))
        for (int j = i; j < caret; ++j) deselect(j);
      if (row->level == 0) break;
    }
    return;
  }
  // A group drops its own rows from the selection.
  for (int i = caret + 1; i < RowCount(); ++i) {
    // The first row at the caret's level or above ends the group.
    const zimTreeRow* row = RowAt(i);
    if (row == nullptr || row->level <= caretRow->level) break;
    if (IsSelected(i)) deselect(i);
  }
}

void zimSornellPage::OnSelectionChange() { UpdateButtons(); }

// Sets the buttons from the caret row alone, not from the whole selection. With an empty list the
// caret counts as -1 and everything is grey. Expand and Collapse are never both enabled.
void zimSornellPage::UpdateButtons() {
  const int caret = RowCount() > 0 ? static_cast<int>(m_list.SendMessage(LB_GETCARETINDEX)) : -1;
  const zimTreeRow* row = caret >= 0 && caret < RowCount() ? RowAt(caret) : nullptr;
  const bool rows = row != nullptr;
  auto enable = [this](int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on ? TRUE : FALSE); };
  const bool personal = m_sheet->IsPersonal();
  // A business account with accounts under it is linked through them.
  const zimTreeNode::Children* children = row != nullptr && row->node != nullptr ? row->node->GetChildren() : nullptr;
  const bool parentAccount = !personal && children != nullptr && !children->empty();
  const bool linked = row != nullptr && row->node != nullptr && row->node->item.linked;
  enable(kLink, rows && !parentAccount);
  enable(kUnlink, rows && !parentAccount && linked);
  enable(kPrint, rows);
  const bool group = rows && row->state != zimTreeRow::kLeaf;
  enable(kExpand, group && !row->IsExpanded());
  enable(kCollapse, group && row->IsExpanded());
  const bool canOpen = !zimSornellSheet::FindGnuCash().empty();
  // In a personal book Zoom needs a transaction at the caret, because OnZoom goes on to that item;
  // in a business book it only opens the book, so any row will do.
  enable(kZoom, canOpen && rows && (!personal || CaretLeaf() != nullptr));
}

bool zimSornellPage::Connected() { return m_sheet->CheckConnection(); }

// The button's place in kHelpButtons picks the topic, so both topic arrays must keep that order. A
// number not found there shows nothing.
void zimSornellPage::OnHelp(UINT id) {
  for (std::size_t i = 0; i < std::size(kHelpButtons); ++i)
    if (kHelpButtons[i] == static_cast<int>(id))
      return ShowHelp(m_sheet->IsPersonal() ? kPellmarkHelp[i] : kLedgroveHelp[i]);
}

const zimTreeNode* zimSornellPage::CaretLeaf() const {
  const int caret = RowCount() > 0 ? static_cast<int>(m_list.SendMessage(LB_GETCARETINDEX)) : -1;
  const zimTreeRow* row = caret >= 0 && caret < RowCount() ? RowAt(caret) : nullptr;
  return row != nullptr && IsLeafRow(*row) ? row->node : nullptr;
}

// Starts GnuCash with the book and, for a personal book, points the bridge at the caret's
// transaction. An explaining note comes first unless the user has switched it off.
void zimSornellPage::OnZoom() {
  zimSornellSession* session = m_sheet->GetSession();
  if (session == nullptr || !Connected()) return;
  const std::string gnucash = zimSornellSheet::FindGnuCash();
  if (gnucash.empty()) {
    UpdateButtons();  // GnuCash went since the buttons were set
    return;
  }
  const std::string section = zafLoadText(kIdsSection);
  const std::string key = zafLoadText(kIdsNoZoomInfoKey);
  zafIniSetting setting("", section.c_str(), key.c_str());
  if (setting.GetLength() == 0 || std::string(setting.GetText()) != "1") {
    std::uint16_t dontShow = 0;
    (void)Tell(m_sheet->IsPersonal() ? kIdsZoomInfo : kIdsLedgroveZoomInfo, MB_OK | MB_ICONINFORMATION,
               &dontShow);  // a note: OK is its only answer
    // Bit 0 of dontShow is the box's tick; storing 1 makes the test above skip the note from then
    // on.
    if ((dontShow & 1) != 0) {
      setting.SetNumber(1);
      (void)setting.Write();  // only the note shows again next time
    }
  }
  // The note ran a modal loop: the sheet may have ended meanwhile.
  if (!StillShown()) return;
  // GnuCash is given the book as its one argument, with no shell between,
  // and as a full path, so that no book name reads as one of its options.
  std::error_code error;
  const std::string book = std::filesystem::absolute(m_sheet->GetFileName(), error).string();
  if (error || book.empty() || book.front() != '/') return;
  BeginWaitCursor();
  const UINT started = wsRunProgram({gnucash, book});
  EndWaitCursor();
  // As with WinExec, a result of 31 or less means that the program did not start.
  if (started <= 31) {
    (void)Tell(kIdsGnuCashNotStarted, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The caret is read only now, after the note, since the list may have been rebuilt while the
  // note was up.
  const zimTreeNode* leaf = m_sheet->IsPersonal() ? CaretLeaf() : nullptr;
  if (leaf != nullptr && session->GetBridge() != nullptr)
    session->GetBridge()->ZoomToItem(leaf->item.itemNumber, leaf->item.secondNumber, leaf->item.reference);
}

void zimSornellPage::Expand(int index) {
  (void)m_list.ExpandRow(index, [this](const zimTreeNode& node) { return IncludeRow(node); },
                         [this](const zimTreeNode& node) { return Compose(node); });  // a refused row is left out
  // New rows can widen the columns, so the header follows the list after an expansion.
  m_header.SetPositions(m_list.GetColumns().GetPositions());
}

void zimSornellPage::Collapse(int index) {
  (void)m_list.CollapseRow(index);  // a row not expanded stays as it is
}

void zimSornellPage::OnExpand() {
  if (!Connected()) return;
  // From the last row up, so that the rows above keep their places.
  const std::vector<int> groups = SelectedGroups(false);
  for (auto at = groups.rbegin(); at != groups.rend(); ++at) Expand(*at);
  OnSelectionChange();
}

void zimSornellPage::OnCollapse() {
  if (!Connected()) return;
  const std::vector<int> groups = SelectedGroups(true);
  for (auto at = groups.rbegin(); at != groups.rend(); ++at) Collapse(*at);
  ::SetFocus(m_list.GetSafeHwnd());
  OnSelectionChange();
}

// Works on the caret row, the one just clicked, and leaves it as the only selected row. The
// caret's number stays right because rows are added or removed only below it.
void zimSornellPage::OnDoubleClick(UINT) {
  if (!Connected()) return;
  const int caret = static_cast<int>(m_list.SendMessage(LB_GETCARETINDEX));
  const zimTreeRow* row = caret >= 0 && caret < RowCount() ? RowAt(caret) : nullptr;
  if (row == nullptr || row->state == zimTreeRow::kLeaf) return;
  if (row->IsExpanded())
    Collapse(caret);
  else
    Expand(caret);
  SelectOnly(caret);
}

// Records the view by names rather than by nodes or row numbers, neither of which outlives a new
// read of the book. It keeps the expanded categories and classes, and the category of the first
// selected row with its distance from the top of the window.
zimSornellPage::View zimSornellPage::SaveView() const {
  View view;
  const int top = static_cast<int>(m_list.SendMessage(LB_GETTOPINDEX));
  for (int i = 0; i < RowCount(); ++i) {
    const zimTreeRow* row = RowAt(i);
    if (row == nullptr || row->node == nullptr) continue;
    if (row->IsExpanded()) {
      if (row->level == 0) view.categories.insert(CategoryName(RowCategory(*row)));
      if (row->node->item.kind == zimImportItem::kClassGroup) view.classes.insert(row->node->item.className);
    }
    if (!view.any && IsSelected(i)) {
      view.any = true;
      view.selected = CategoryName(RowCategory(*row));
      // Negative when the selected row lies above the window's first row.
      view.distance = i - top;
    }
  }
  return view;
}

// Expands the categories first and the classes second, because class rows exist only once their
// category is open. Then it selects the remembered category's own row, even if a transaction in it
// had been selected. A category no longer on this tab leads to the first row.
void zimSornellPage::RestoreView(const View& view) {
  // From the last row up, so that the rows to come keep their places.
  for (int i = RowCount(); i-- > 0;) {
    const zimTreeRow* row = RowAt(i);
    if (row != nullptr && row->level == 0 && view.categories.count(CategoryName(RowCategory(*row))) != 0) Expand(i);
  }
  for (int i = RowCount(); i-- > 0;) {
    const zimTreeRow* row = RowAt(i);
    if (row != nullptr && row->node != nullptr && row->node->item.kind == zimImportItem::kClassGroup &&
        view.classes.count(row->node->item.className) != 0)
      Expand(i);
  }
  for (int i = RowCount(); view.any && i-- > 0;) {
    const zimTreeRow* row = RowAt(i);
    if (row == nullptr || row->level != 0 || CategoryName(RowCategory(*row)) != view.selected) continue;
    // Puts the row at its old height in the window: selected at row 7 with row 5 on top, the
    // distance is 2, so a category now at row 9 gets row 7 on top. The maximum with 0 covers a
    // category that moved up near the start.
    m_list.SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, i - view.distance)));
    SelectOnly(i);
    return;
  }
  SelectOnly(0);
}

void zimSornellPage::Rebuild(const View& view) {
  BuildList();
  RestoreView(view);
}

void zimSornellPage::ClearList() {
  if (m_list.GetSafeHwnd() != nullptr) m_list.SendMessage(LB_RESETCONTENT);
}

// Goes through the sheet's RunBox, so that EndLost knows a box is up and can close it.
int zimSornellPage::Tell(std::uint16_t textId, std::uint32_t style, std::uint16_t* dontShow) const {
  return m_sheet->RunBox(zafLoadText(textId), style, dontShow);
}

// Asks before links are changed. A stored setting of "1" answers yes without a box. Otherwise OK
// counts only if the sheet is still there after the box closed.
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

// To be asked after a box or dialog returns: its message loop lets the refresh run, and that can
// end the sheet.
bool zimSornellPage::StillShown() const { return ::IsWindow(m_hWnd) && !m_sheet->IsLost(); }

// Returns the string that explains why a top-level item cannot be changed, or 0 when it can.
// Categories 1 to 4095 are transfers; 4096 is the first real one. The shares-out test must come
// before the general test for capital gains, which would otherwise catch those items too. A
// business book has no refusals here.
std::uint16_t zimSornellPage::RefusalText(const zimImportItem& item, bool personal) {
  if (!personal) return 0;
  if (item.category > 0 && item.category < kFirstCategory) return kIdsTransfer;
  if (item.category == 0 && item.line == zimImportItem::kCapitalGainLine && item.recordKind == 0) return kIdsSharesOut;
  if (item.line == zimImportItem::kCapitalGainLine) return kIdsScheduleD;
  return 0;
}

// Presses the sheet's own OK button, so the import leaves through the sheet's normal end and Run
// returns 0.
void zimSornellPage::OnImport() {
  if (Connected()) m_sheet->PressButton(PSBTN_OK);
}

// Gathers everything the report needs into one structure, with the rows copied as they are
// expanded now, and hands it to the print session. The window caption is read here for the print
// job.
void zimSornellPage::OnPrint() {
  if (!Connected()) return;
  zimReportPrintSession::Report report;
  char caption[128] = {};
  ::GetWindowText(m_hWnd, caption, sizeof caption);
  const auto shows = static_cast<std::size_t>(m_shows);
  report.title = zafLoadText(m_sheet->IsPersonal() ? kPellmarkTitles[shows] : kLedgroveTitles[shows]);
  report.personal = m_sheet->IsPersonal();
  report.dataFile = m_sheet->GetFileName();
  if (report.personal) {
    // The personal program's version as its settings file gives it, from
    // the third character on.
    zafIniSetting version(zafLoadText(zimSornellTarget::kIdsPellmarkIni).c_str(),
                          zafLoadText(zimSornellTarget::kIdsPellmarkSection).c_str(),
                          zafLoadText(zimSornellTarget::kIdsVersionKey).c_str());
    const std::string text = version.GetLength() != 0 ? std::string(version.GetText()) : std::string();
    if (text.size() > 2) report.version = text.substr(2);
  } else {
    report.version = zimSornellTarget::LedgroveVersionText();
  }
  report.formSet = m_sheet->GetFormSetName();
  report.returnFile = m_sheet->GetReturnFile();
  report.columns = m_header.GetTitles();
  // The rows as the list draws them, at its columns, scaled on the printer
  // by the list's font against the printer's.
  for (int i = 0; i < RowCount(); ++i)
    if (const zimTreeRow* row = RowAt(i); row != nullptr) report.rows.push_back(*row);
  report.positions = m_list.GetColumns().GetPositions();
  report.allList = m_listId == zimTreeListBox::kAllListId;
  if (HDC screen = ::GetDC(m_list.GetSafeHwnd())) {
    HGDIOBJ old = ::SelectObject(screen, reinterpret_cast<HGDIOBJ>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
    TEXTMETRIC metrics;
    // The horizontal aspect of the list's font on the screen, which the printer side sets against
    // its own font to scale the columns.
    if (::GetTextMetrics(screen, &metrics)) report.screenAspectX = static_cast<int>(metrics.tmDigitizedAspectX);
    if (old != nullptr) ::SelectObject(screen, old);
    ::ReleaseDC(m_list.GetSafeHwnd(), screen);
  }
  // The report is moved into the session and must not be read after this line.
  zimReportPrintSession session(std::move(report));
  const zbsStatus status = session.Print(caption, m_hWnd);
  if (status != 0 && status != zbs::kCancelled) ::MessageBeep(MB_ICONEXCLAMATION);  // not printed
  // A report printed to a PDF file: the user is told where, and may open it.
  if (status == 0 && !session.GetPrintedFile().empty()) {
    std::string text = zafLoadText(kIdsReportWritten);
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, session.GetPrintedFile());
    if (m_sheet->RunBox(text, MB_YESNO | MB_ICONINFORMATION, nullptr) == IDYES)
      (void)wsOpenPrintedFile(session.GetPrintedFile().c_str());
  }
}

// Tells the user why a category cannot be changed and returns true if it did. The first top-level
// node with this number decides; true makes Change stop.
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

// Visits the transactions at any depth below top by climbing from each leaf through its parents.
// The climb starts at the parent, so top itself is never visited. The session must exist.
void zimSornellPage::ForEachLeaf(const zimTreeNode* top, const std::function<void(const zimTreeNode&)>& visit) const {
  m_sheet->GetSession()->GetTree().Walk([&](const zimTreeNode& node) {
    if (node.item.kind != zimImportItem::kLeaf) return;
    for (const zimTreeNode* owner = node.parent; owner != nullptr; owner = owner->parent)
      if (owner == top) return visit(node);
  });
}

// Finds the top-level node of a category and counts the transactions under it. The count is set to
// 0 first, so it is valid even when the result is null. Of several nodes with the same number the
// last one is taken.
const zimTreeNode* zimSornellPage::CategoryNode(std::uint16_t category, std::size_t* count) const {
  *count = 0;
  const zimTreeNode* found = nullptr;
  for (const zimTreeNode* top : m_sheet->GetSession()->GetTree().GetTopLevel())
    if (top != nullptr && top->item.category == category) found = top;
  if (found != nullptr) ForEachLeaf(found, [count](const zimTreeNode&) { ++*count; });
  return found;
}

// Turns the selection into transactions in list order. A selected category or class stands for the
// transactions under it, whether or not they are shown, and taken keeps a transaction reached
// twice from being listed twice.
std::vector<const zimTreeNode*> zimSornellPage::CollectSelectedItems() const {
  std::vector<const zimTreeNode*> items;
  std::set<const zimTreeNode*> taken;
  auto take = [&](const zimTreeNode& leaf) {
    if (taken.insert(&leaf).second) items.push_back(&leaf);
  };
  for (int i = 0; m_sheet->GetSession() != nullptr && i < RowCount(); ++i) {
    const zimTreeRow* row = RowAt(i);
    if (row == nullptr || row->node == nullptr || !IsSelected(i)) continue;
    if (IsLeafRow(*row)) {
      take(*row->node);
      continue;
    }
    // A category's transactions through the walk its count uses; a class's
    // under its own row.
    std::size_t count = 0;
    const zimTreeNode* group = row->level == 0 ? CategoryNode(RowCategory(*row), &count) : row->node;
    if (group != nullptr) ForEachLeaf(group, take);
  }
  return items;
}

void zimSornellPage::OnLink() { Change(true); }

void zimSornellPage::OnUnlink() { Change(false); }

// Carries a link or unlink through: take the selection, ask, refuse what cannot be changed, choose
// a line, write, then read the book again. Each box on the way can end the sheet or replace the
// tree, so StillShown is asked after them and nothing below the first box uses the nodes.
void zimSornellPage::Change(bool link) {
  zimSornellSession* session = m_sheet->GetSession();
  if (session == nullptr || !Connected()) return;
  if ( (SelectedCategories().empty() && !HasSelectedTransaction())) return;
  // What the change needs of the selection is taken now, before any box:
  // the book may be read again (and the list rebuilt) while one shows.
  const std::vector<const zimTreeNode*> nodes = CollectSelectedItems();
  if (nodes.empty()) return;
  // The first selected transaction's category is the one checked for a refusal and, in a personal
  // book, the one changed.
  const std::uint16_t category = nodes.front()->item.category;
  std::size_t count = 0;
  (void)CategoryNode(category, &count);  // the first item's category: it stands
  std::vector<zimSornellLinks::Item> items;
  std::vector<std::uint16_t> categories;
  for (const zimTreeNode* node : nodes) {
    // The numbers that identify a transaction are copied out, since the node may be gone by the
    // time they are used.
    items.push_back({node->item.itemNumber, node->item.secondNumber, node->item.reference});
    if (std::find(categories.begin(), categories.end(), node->item.category) == categories.end())
      categories.push_back(node->item.category);
  }
  if (!ConfirmChange()) return;
  if (TellsRefusal(*session, category) || !StillShown()) return;
  // Accounts without a category stop the link of either program.
  if (link && category == 0) {
    (void)Tell(kIdsNoCategoryLink, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // 0 means no tax line, which is what Relink receives when the accounts are unlinked.
  std::uint16_t line = 0;
  if (link) {
    zimLinkLineDialog dialog(session->GetTaxLines(), this, m_sheet);
    const INT_PTR answer = m_sheet->RunChild(dialog);
    // A dialog cancelled for a lost book ends the sheet.
    if (answer != IDOK && StillShown()) (void)m_sheet->CheckConnection();
    if (answer != IDOK || !StillShown()) return;
    line = dialog.GetChosenLine();
  }
  // The business program links its accounts one by one.
  if (!m_sheet->IsPersonal()) return Relink(categories, line);
  zimSornellLinks links(m_sheet, this, [this] { return StillShown(); });
  // The links object gets both the number of transactions in the whole category and the selected
  // ones. Nothing is read again if the change did not go through.
  if (!(link ? links.Link(category, count, items, line) : links.Unlink(category, count, items)) || !StillShown()) {
    // A dialog cancelled for a lost book ends the sheet.
    if (StillShown()) (void)m_sheet->CheckConnection();
    return;
  }
  Reread();
}

// Sets the line for the given accounts and goes on after a refusal, so one account the book turns
// down does not hold up the others. Category 0 is skipped. The user is told once at the end,
// however many were refused.
void zimSornellPage::Relink(const std::vector<std::uint16_t>& categories, std::uint16_t line) {
  zimSornellSession* session = m_sheet->GetSession();
  bool refused = false;
  for (std::uint16_t category : categories)
    if (category != 0 && session->SetCategoryTaxLine(category, line) == 0) refused = true;
  // The refresh shows what the book took; a link the book did not take
  // (GnuCash holds it open, or it cannot be written) is told.
  if (refused) (void)Tell(kIdsBookNotWritten, MB_OK | MB_ICONEXCLAMATION);
  Reread();
}

// Reads the book again after a change made here. The list is emptied between SaveView and Refresh,
// because its rows would otherwise point at nodes of the tree being replaced.
void zimSornellPage::Reread() {
  // The view is taken before the read: the rows show the old tree's nodes.
  const View view = SaveView();
  UpdateStatus status;
  ClearList();
  status.Step(10);
  (void)m_sheet->GetSession()->Refresh();  // a book that cannot be read again shows an empty list
  status.Step(60);
  Rebuild(view);
  status.Step(100);
}

// --- the Setup tab -------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimSetupPage, zwdSheetPage)
AFX_ON_COMMAND(zimSetupPage::kImport, OnImport)
AFX_ON_COMMAND(zimSetupPage::kChangeFile, OnChangeFile)
AFX_ON_COMMAND(zimSetupPage::kHelp, OnHelp)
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

bool zimSetupPage::OnSetActive() {
  m_sheet->RaiseBottomEdge();
  return zwdSheetPage::OnSetActive();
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

// Ends the sheet with IDOK, which Run reports as 0, but only while the book is still the one the
// sheet was opened on.
void zimSetupPage::OnImport() {
  if (m_sheet->CheckConnection()) m_sheet->EndDialog(IDOK);
}

void zimSetupPage::OnHelp() { ShowHelp(kHelpTopic); }

// Swaps the book under the sheet; a cancelled or empty choice changes nothing.
void zimSetupPage::OnChangeFile() {
  zimSornellSession* session = m_sheet->GetSession();
  std::string chosen;
  if (session == nullptr || !zimBrowseForBook(m_sheet->GetFileName(), &chosen) || chosen.empty()) return;
  // The other book takes the first one's place; one that cannot be read
  // leaves the lists empty.
  session->End();
  // The three steps depend on each other, so the first failure stops the rest; 0 means success for
  // the first two.
  if (session->OpenTaxSession() == 0 && session->OpenDataFile(chosen) == 0) (void)session->Refresh();
  // The sheet must learn the new name, because IsConnectionLost compares it with the file the
  // session has open.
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

// Opens the book afresh after the user was in another program, where it may have changed, and
// restores the active tab's view. On the Setup tab the cast gives null and no list is touched; the
// list tabs fill theirs in OnSetActive.
void zimSornellSheet::RefreshFromBook() {
  if (m_session == nullptr) return;
  auto* page = dynamic_cast<zimSornellPage*>(GetActivePage());
  const zimSornellPage::View view = page != nullptr ? page->SaveView() : zimSornellPage::View{};
  bool read = false;
  {
    UpdateStatus status;
    if (page != nullptr) page->ClearList();
    status.Step(10);
    m_session->End();
    read = m_session->OpenTaxSession() == 0 && m_session->OpenDataFile(m_fileName) == 0 && m_session->Refresh();
    status.Step(60);
    if (read && page != nullptr) page->Rebuild(view);
    status.Step(100);
  }
  // Called after the inner block, so that the status object is gone before EndLost looks up the
  // active window.
  if (!read) EndLost();
}

// Holds the connection for lost when there is no session or bridge, when the application session
// no longer answers, or when the open file is not the sheet's. It only tests; CheckConnection also
// ends the sheet.
bool zimSornellSheet::IsConnectionLost() const {
  zimBridgeDll* bridge = m_session != nullptr ? m_session->GetBridge() : nullptr;
  if (bridge == nullptr || !bridge->VerifyApplicationSession()) return true;
  std::string current;
  if (m_session->GetCurrentFileName(&current) != 0) return true;  // a name that cannot be read differs
  // Letter case is ignored, so "/home/Book" and "/Home/book" count as the same file. The sizes are
  // compared first because std::equal runs over the length of current and would read past a
  // shorter m_fileName.
  return current.size() != m_fileName.size() ||
         !std::equal(current.begin(), current.end(), m_fileName.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// True when work may go on. A sheet already marked lost answers false without another test, so
// EndLost does not run a second time from here.
bool zimSornellSheet::CheckConnection() {
  if (m_lost) return false;
  if (!IsConnectionLost()) return true;
  EndLost();
  return false;
}

std::string zimSornellSheet::FindGnuCash() { return wsFindProgramOnPath("gnucash"); }

// Closes what is open from the inside out: a box above the Link dialog, then the dialog, then the
// sheet. m_lost is set first, so that code waiting behind those boxes finds StillShown false when
// it resumes.
void zimSornellSheet::EndLost() {
  m_lost = true;
  // The box or dialog a page shows is the active window, looked up now;
  // a box a dialog shows of its own (a refusal) is answered before the
  // dialog is closed.
  HWND active = ::GetActiveWindow();
  const bool shown = active != nullptr && active != m_hWnd && ::IsWindow(active);
  HWND child = m_child != nullptr ? m_child->GetSafeHwnd() : nullptr;
  if (m_modal == Modal::kChild && child != nullptr && ::IsWindow(child)) {
    if (shown && active != child) ::EndDialog(active, IDCANCEL);
    ::PostMessage(child, WM_CLOSE, 0, 0);
  } else if (m_modal == Modal::kBox && shown) {
    ::EndDialog(active, IDCANCEL);
  }
  EndDialog(IDCANCEL);
}

// Marks that a box is up while DoModal runs and puts the earlier state back afterwards, so a box
// shown over another box or dialog does not wipe out the outer one's mark.
int zimSornellSheet::RunBox(const std::string& text, std::uint32_t style, std::uint16_t* dontShow) {
  zafMessageBox box(text, style | MB_TASKMODAL, kNoStringId, dontShow);
  const Modal before = m_modal;
  m_modal = Modal::kBox;
  const int answer = box.DoModal();
  m_modal = before;
  return answer;
}

// As RunBox, but also remembers the dialog, whose window EndLost needs in order to close it. The
// pointer is restored before the caller's dialog goes out of scope.
INT_PTR zimSornellSheet::RunChild(zafDialog& dialog) {
  const Modal before = m_modal;
  zafDialog* outer = m_child;
  m_modal = Modal::kChild;
  m_child = &dialog;
  const INT_PTR answer = dialog.RunModal();
  m_modal = before;
  m_child = outer;
  return answer;
}

// Puts the column titles directly above the list. The titles also go into BuildList's measuring
// row and into the printed report, so their order must match the columns zimComposeRow makes.
void zimSornellPage::PlaceColumnHeader(zimColumnHeader& header, HWND dialog, HWND listWindow, HFONT font,
                                       bool personal) {
  header.SetOwnerFont(font);
  header.SetTitles({zafLoadText(personal ? kIdsPellmarkColumn : kIdsLedgroveColumn), zafLoadText(kIdsAmountColumn),
                    zafLoadText(personal ? kIdsItemsColumn : kIdsAccountsColumn), zafLoadText(kIdsFormColumn),
                    zafLoadText(kIdsLineColumn)});
  RECT list{};
  RECT place{};
  ::GetWindowRect(listWindow, &list);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list), 2);
  // The template's control with this number only lends its height; it is destroyed so that the
  // real header can take over the number.
  if (HWND old = ::GetDlgItem(dialog, zimColumnHeader::kId); old != nullptr) {
    ::GetWindowRect(old, &place);
    ::DestroyWindow(old);
  }
  const int height = place.bottom > place.top ? place.bottom - place.top : zimTreeListBox::kMarkHeight;
  // One pixel wider than the list on both sides, with its bottom on the list's top edge.
  if (!header.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE,
                       RECT{list.left - 1, list.top - height, list.right + 1, list.top}, dialog, zimColumnHeader::kId))
    ::MessageBeep(MB_ICONEXCLAMATION);
}

void zimSornellSheet::GreyClose() {
  if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE); menu != nullptr)
    ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

// Shortens the sheet by kBottomRaise once. The pages call this each time they become active, and
// without m_raised the sheet would shrink at every change of tab.
void zimSornellSheet::RaiseBottomEdge() {
  if (m_raised || m_hWnd == nullptr) return;
  m_raised = true;
  RECT frame{};
  ::GetWindowRect(m_hWnd, &frame);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - kBottomRaise,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Takes Alt+F4 before the dialog handling sees it. GreyClose has greyed the Close command, so the
// key is turned into a cancel here.
bool zimSornellSheet::PreTranslateMessage(MSG* msg) {
  // Alt+F4 (the Alt bit of the key data) cancels as Escape does.
  constexpr LPARAM kAltDown = LPARAM{1} << 29;
  if (IsOwnMessage(msg) && msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F4 && (msg->lParam & kAltDown) != 0) {
    CancelSheet();
    return true;
  }
  return zwdButtonSheet::PreTranslateMessage(msg);
}

zimSornellSheet::zimSornellSheet(zimSornellSession* session, const std::string& fileName)
    : zwdButtonSheet(kIdsCaption, nullptr, 0, false), m_session(session), m_fileName(fileName) {}

// A sheet without a session counts as personal, so the pages can ask before they test the session.
bool zimSornellSheet::IsPersonal() const {
  return m_session == nullptr || m_session->GetKind() == zimSornellSession::kPersonal;
}

// Builds the tabs, runs the sheet and turns its end into a status: 0 to import, or a code for
// cancelled, lost or not built. A business book gets the Setup tab in front of the three lists.
zbsStatus zimSornellSheet::Run() {
  struct Page {
    std::uint16_t templateId;
    UINT captionId;
    zimSornellPage::Shows shows;
    // Must lie within 1000 to 1002, the range for which the page's message map handles selection
    // and double clicks.
    int listId;
  };
  const Page pages[] = {{kAllTemplate, IsPersonal() ? 0u : kIdsAllAccounts, zimSornellPage::Shows::kAll, 1000},
                        {kLinkedTemplate, 0, zimSornellPage::Shows::kLinked, 1001},
                        {kUnlinkedTemplate, 0, zimSornellPage::Shows::kUnlinked, 1002}};
  if (!IsPersonal()) {
    zbsStatus status = 0;
    std::unique_ptr<zimSetupPage> setup = zbs::New<zimSetupPage>(&status, this);
    if (setup == nullptr || !AddOwnedPage(setup.get())) return zim::kSheetPageNotAdded;
    (void)setup.release();  // the sheet owns it now
  }
  for (const Page& page : pages) {
    zbsStatus status = 0;
    std::unique_ptr<zimSornellPage> made =
        zbs::New<zimSornellPage>(&status, this, page.templateId, page.captionId, page.shows, page.listId);
    // The unique_ptr still holds the page if the sheet did not take it, so the early return frees
    // it; release comes only after the sheet accepted it.
    if (made == nullptr || !AddOwnedPage(made.get())) return zim::kSheetPageNotAdded;
    (void)made.release();  // the sheet owns it now
  }
  const INT_PTR result = DoModal();
  // Asked before the result, because EndLost ends the sheet with IDCANCEL and a lost book would
  // otherwise be reported as cancelled by the user.
  if (m_lost) return zim::kConnectionLost;
  return result == IDOK ? 0 : zim::kImportCancelled;
}
