// The link sheet ("Sornell", caption 24300) of an import from a finance
// program: tabs All, Linked and Unlinked list the book's categories (the
// business program's accounts) with the line each flows to and its total;
// Link sends the selected categories to a line chosen in the "Link to Tax
// Form/Line" dialog (template 24204), Unlink takes them off their line;
// each change is written into the book through the session, which is read
// again. Import ends the sheet with OK, Cancel with Cancel.
//
// Expand shows a category's transactions under it, in place. The personal
// program links whole categories: a selection of some of a category's
// transactions moves them to another category first, and a line of a form
// of several copies asks for a class (zimSornellLinks); every box and
// dialog of a change runs through the sheet. Zoom (a business book's Go
// to) opens the book in GnuCash where GnuCash is installed, and is grey
// with the reason beside it where it is not. Each command first checks
// that the book is still there and still the finance program's.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "import/zimTreeList.h"
#include "platform/afx/afxGdi.h"
#include "shell/framework/zafDialog.h"
#include "toolkit/zwdSheet.h"

class zimSornellSession;
class zimSornellSheet;
class zimTreeNode;
class zimTaxLineTable;
struct zimImportItem;

// The lines a category may be linked to, as the Link dialog lists them:
// each form heading, then its lines; lines 800 to 899 are left out.
struct zimLinkLineRow {
  std::uint16_t code = 0;
  bool form = false;
  std::string text;
  std::string note;
};
std::vector<zimLinkLineRow> zimLinkLineRows(const zimTaxLineTable& table);

// The Link to Tax Form/Line list: each row's picture (a form expanded or
// collapsed, a line) at its left edge, white left out, and its name 5
// pixels right of it; a text after a tab is drawn right-aligned between
// x = 100 and 500, red when it starts with "-" and the row is not
// selected. A selected row is drawn inverted. Each row's picture id is its
// item data.
class zimLineListBox : public afxListBox {
 public:
  static constexpr std::uint16_t kFormExpandedImage = 24200;
  static constexpr std::uint16_t kFormCollapsedImage = 24202;
  static constexpr std::uint16_t kLineImage = 24204;
  // Rows are the form pictures' height; without a row, 40 pixels.
  static constexpr int kRowHeight = 19;
  static constexpr int kNoRowHeight = 40;
  static constexpr int kNameGap = 5;

  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;
};

class zimLinkLineDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 24204;
  static constexpr int kList = 1014;
  static constexpr int kLink = 1010;
  static constexpr int kNote = 1016;
  static constexpr int kExpand = 1015;
  static constexpr int kCollapse = 1006;
  static constexpr std::uint16_t kIdsScheduleD = 24371;

  static constexpr int kHelp = 1009;
  static constexpr const char* kPellmarkHelp = "Scr8655";
  static constexpr const char* kLedgroveHelp = "Scr8668";

  // The sheet (may be null) is asked for the connection before a link and
  // tells which program's help screen Help shows.
  explicit zimLinkLineDialog(const zimTaxLineTable* table, afxWnd* parent = nullptr,
                             zimSornellSheet* sheet = nullptr);
  bool OnInitDialog() override;
  std::uint16_t GetChosenLine() const { return m_chosen; }

 private:
  // The row of the table's rows the list shows at a list index, or null.
  const zimLinkLineRow* ShownRow(LRESULT at) const;
  // Lists the forms, with the lines of those not collapsed, and selects
  // the row of this table row.
  void ShowRows(std::size_t selected);
  void OnSelection();
  void OnLink();
  // A form's lines shown (hidden) below it; a double click toggles.
  void OnExpand();
  void OnCollapse();
  void OnDoubleClick();
  void SetCollapsed(bool collapsed);
  void OnHelp();

  const zimTaxLineTable* m_table;
  zimSornellSheet* m_sheet;
  zimLineListBox m_list;
  std::vector<zimLinkLineRow> m_rows;
  std::vector<bool> m_collapsed;
  std::vector<std::size_t> m_shown;
  std::uint16_t m_chosen = 0;
};

class zimSornellPage : public zwdSheetPage {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The book did not take a link: GnuCash holds it open, or it cannot be
  // written.
  static constexpr std::uint16_t kIdsBookNotWritten = 24457;
  // Which categories the page shows.
  enum class Shows { kAll, kLinked, kUnlinked };
  static constexpr int kImport = 1007;
  static constexpr int kExpand = 1005;
  static constexpr int kCollapse = 1006;
  static constexpr int kLink = 1010;
  static constexpr int kUnlink = 1011;
  static constexpr int kFileText = 1012;
  static constexpr int kPrint = 1008;
  static constexpr int kZoom = 1004;
  // The explanation beside Zoom, which tells why Zoom is grey.
  static constexpr int kZoomText = 1034;
  // Each list page's Help button, by the list it shows (All, Linked,
  // Unlinked), and its help screens for each program.
  static constexpr int kHelpButtons[] = {1081, 1082, 1083};
  static constexpr const char* kPellmarkHelp[] = {"Scr8653", "Scr8654", "Scr8650"};
  static constexpr const char* kLedgroveHelp[] = {"Scr8673", "Scr8671", "Scr8672"};
  // The printed list's title by the list shown: personal, business.
  static constexpr std::uint16_t kPellmarkTitles[] = {24315, 24316, 24317};
  static constexpr std::uint16_t kLedgroveTitles[] = {24319, 24320, 24321};
  static constexpr std::uint16_t kIdsZoomInfo = 24373;
  static constexpr std::uint16_t kIdsLedgroveZoomInfo = 24407;
  static constexpr std::uint16_t kIdsNoGnuCash = 24458;
  static constexpr std::uint16_t kIdsGnuCashNotStarted = 24459;
  static constexpr std::uint16_t kIdsNoZoomInfoKey = 24374;
  // The column titles above the list (the business program's name and
  // count columns have titles of their own).
  static constexpr std::uint16_t kIdsPellmarkColumn = 24322;
  static constexpr std::uint16_t kIdsLedgroveColumn = 24323;
  static constexpr std::uint16_t kIdsAmountColumn = 24324;
  static constexpr std::uint16_t kIdsItemsColumn = 24325;
  static constexpr std::uint16_t kIdsFormColumn = 24326;
  static constexpr std::uint16_t kIdsLineColumn = 24327;
  static constexpr std::uint16_t kIdsAccountsColumn = 24439;
  static constexpr std::uint16_t kIdsNoCategory = 24355;
  static constexpr std::uint16_t kIdsSection = 24328;
  static constexpr std::uint16_t kIdsNoLinkWarningKey = 24441;
  static constexpr std::uint16_t kIdsConfirmPellmark = 24442;
  static constexpr std::uint16_t kIdsConfirmLedgrove = 24443;
  static constexpr std::uint16_t kIdsTransfer = 24400;
  static constexpr std::uint16_t kIdsSharesOut = 24401;
  static constexpr std::uint16_t kIdsScheduleD = 24370;
  static constexpr std::uint16_t kIdsNoCategoryLink = 24412;
  // The heading across the top of each list page (All, Linked, Unlinked).
  static constexpr int kHeadings[] = {1035, 1036, 1037};
  static constexpr int kAssignments = 1040;

  // The explanations beside the buttons, which take the page's font.
  static constexpr int kFirstExplanation = 1030;
  static constexpr int kLastExplanation = 1034;

  zimSornellPage(zimSornellSheet* sheet, UINT templateId, UINT captionId, Shows shows, int listId);
  // The page's font: 8-point "MS Sans Serif" of thin weight at the
  // screen's resolution, for the column titles, the explanations and the
  // rows (the dialog's font when it cannot be made).
  bool OnInitDialog() override;
  HFONT GetPageFont() const { return m_font.GetSafeHandle(); }
  bool OnSetActive() override;
  // Selects the rows of these categories (the tests' and the keyboard's).
  void SelectCategories(const std::vector<std::uint16_t>& categories);
  std::vector<std::uint16_t> SelectedCategories() const;
  // The page's rows anew from the session's tree, collapsed.
  void BuildList();
  // What a rebuild keeps: the expanded categories and classes by name, the
  // selected row's category and its distance from the top row. It is taken
  // before the session reads the book again (the rows show the old tree's
  // nodes until the list is built anew).
  struct View {
    std::set<std::string> categories;
    std::set<std::string> classes;
    std::string selected;
    int distance = 0;
    bool any = false;
  };
  View SaveView() const;
  // The list again from the session's tree, with the view's categories and
  // classes expanded and its category selected at the same distance from
  // the top.
  void Rebuild(const View& view);
  // Empties the list (its rows' nodes are gone).
  void ClearList();
  // Whether a node of the item tree is shown on this page.
  bool IncludeRow(const zimTreeNode& node) const;
  // Makes the column header of a list of the sheet's rows in `dialog`, with
  // the titles of the book's kind, in place of control 1028, on the list's
  // top edge and one pixel wider than the list on each side (a beep when it
  // cannot be made: the list shows without its titles).
  static void PlaceColumnHeader(zimColumnHeader& header, HWND dialog, HWND list, HFONT font, bool personal);
  // The refusal text of a category's first item (0: none).
  static std::uint16_t RefusalText(const zimImportItem& item, bool personal);

 private:
  void RestoreView(const View& view);
  // The heading, the buttons and their explanations for the source: the
  // business program's pages name its accounts where the templates name
  // the personal program's transactions.
  void SetSourceTexts();
  void OnImport();
  void OnExpand();
  void OnCollapse();
  void OnDoubleClick(UINT id);
  void OnPrint();
  void OnHelp(UINT id);
  // Zoom: GnuCash opens the book (after the note on coming back, until its
  // Don't show box is ticked); the personal program is also asked to show
  // the caret's transaction.
  void OnZoom();
  // The buttons as the caret row allows: Link for any row (not for a
  // business account with accounts under it), Unlink for a linked one,
  // Expand for a collapsed group, Collapse for an expanded one, Zoom for a
  // transaction of the personal program or any business row, and only
  // where GnuCash can open the book.
  void UpdateButtons();
  // Whether the book is still the finance program's; when not, the sheet
  // ends and the command does nothing.
  bool Connected();
  // The transaction of the caret row, or null.
  const zimTreeNode* CaretLeaf() const;
  void OnLink();
  void OnUnlink();
  void OnListSelection(UINT id);
  void OnSelectionChange();
  // The user's selection as the sheet keeps it: within the caret row's
  // category, a transaction without its category above it, a category
  // without its own transactions.
  void ReduceSelection();
  bool ConfirmChange();
  // Whether the category's top row may not be linked or unlinked; the
  // refusal is told.
  bool TellsRefusal(zimSornellSession& session, std::uint16_t category);
  // After a box or dialog: whether the page and its sheet still stand.
  bool StillShown() const;
  // The rows of the list: the row at an index, the category of its
  // top-level ancestor, whether it is a transaction, whether it is selected.
  int RowCount() const;
  const zimTreeRow* RowAt(int index) const { return m_list.GetRow(index); }
  static std::uint16_t RowCategory(const zimTreeRow& row);
  static bool IsLeafRow(const zimTreeRow& row);
  bool IsSelected(int index) const;
  bool HasSelectedTransaction() const;
  // The selected group rows that are (not) expanded.
  std::vector<int> SelectedGroups(bool expanded) const;
  zimComposedRow Compose(const zimTreeNode& node) const;
  std::string CategoryName(std::uint16_t category) const;
  // Expands (collapses) the row; the rows below move.
  void Expand(int index);
  void Collapse(int index);
  // Selects this row alone, as the caret row.
  void SelectOnly(int index);
  // The transactions of the selected rows in list order: a category's or
  // a class's all, a transaction itself.
  std::vector<const zimTreeNode*> CollectSelectedItems() const;
  // The category node of an item of the list, and how many transactions
  // it holds.
  const zimTreeNode* CategoryNode(std::uint16_t category, std::size_t* count) const;
  // Each transaction under the node (a category's, a class's), in list
  // order.
  void ForEachLeaf(const zimTreeNode* top, const std::function<void(const zimTreeNode&)>& visit) const;
  // Link (true) or Unlink of the selected items.
  void Change(bool link);
  // Sends the line to each category and reads the book again.
  void Relink(const std::vector<std::uint16_t>& categories, std::uint16_t line);
  // Reads the book again and rebuilds the list.
  void Reread();
  int Tell(std::uint16_t textId, std::uint32_t style, std::uint16_t* dontShow = nullptr) const;
  // "The report was printed to the PDF file %s. Open it now?"
  static constexpr std::uint16_t kIdsReportWritten = 24455;

  zimSornellSheet* m_sheet;
  Shows m_shows;
  int m_listId;
  zimTreeListBox m_list{nullptr};
  zimColumnHeader m_header{nullptr};
  afxFont m_font;
};

// The business program's Setup tab: the book, the tax year's dates and the
// basis of the session; Change File picks another book, which the session
// opens and reads in place of the first.
class zimSetupPage : public zwdSheetPage {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 24210;
  static constexpr int kCash = 1041;
  static constexpr int kAccrual = 1042;
  static constexpr int kBegin = 1043;
  static constexpr int kEnd = 1044;
  static constexpr int kFileText = 1045;
  static constexpr int kChangeFile = 1046;
  static constexpr int kImport = 1007;

  explicit zimSetupPage(zimSornellSheet* sheet);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  // Only that the dates parse is checked; the tab changes in any case.
  bool OnKillActive() override;
  static constexpr int kHelp = 1085;
  static constexpr const char* kHelpTopic = "Scr8674";

 private:
  void ShowFile();
  void OnHelp();
  void OnImport();
  void OnChangeFile();

  zimSornellSheet* m_sheet;
};

class zimSornellSheet : public zwdButtonSheet {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Posted to itself when the program is active again after the user left
  // it (for GnuCash, say): the book is read again. It carries no pointer.
  static constexpr UINT kRefreshMessage = WM_USER + 2226;
  static constexpr UINT kIdsCaption = 24300;
  static constexpr UINT kIdsAllAccounts = 24427;
  static constexpr std::uint16_t kAllTemplate = 24200;
  static constexpr UINT kIdsBadDate = 24432;
  static constexpr std::uint16_t kLinkedTemplate = 24201;
  static constexpr std::uint16_t kUnlinkedTemplate = 24202;

  zimSornellSheet(zimSornellSession* session, const std::string& fileName);
  // 0 closed with Import, zim::kImportCancelled with Cancel,
  // zim::kConnectionLost when the book could not be read again after a
  // return to the program or a command found it gone,
  // zim::kSheetPageNotAdded when a page cannot be made or added (the sheet
  // is not shown).
  ZBS_NODISCARD zbsStatus Run();
  zimSornellSession* GetSession() const { return m_session; }
  // The return's side of the printed report's heading.
  void SetReturnNames(const std::string& formSet, const std::string& returnFile) {
    m_formSet = formSet;
    m_returnFile = returnFile;
  }
  const std::string& GetFormSetName() const { return m_formSet; }
  const std::string& GetReturnFile() const { return m_returnFile; }
  bool IsPersonal() const;
  const std::string& GetFileName() const { return m_fileName; }
  void SetFileName(const std::string& fileName) { m_fileName = fileName; }
  // Reads the book again and rebuilds the list of the tab shown, keeping
  // its selection; the sheet ends when the book cannot be read.
  void RefreshFromBook();
  // Whether the book could not be read again: the sheet is ending, and a
  // handler back from a box or dialog leaves the list alone.
  bool IsLost() const { return m_lost; }
  // Whether the finance program no longer holds the sheet's book: it
  // closed, the book is gone, or another book is its current one.
  bool IsConnectionLost() const;
  // The connection test a command starts with: false (and the sheet
  // ending, a page's box or dialog first) when it is lost.
  bool CheckConnection();
  // The GnuCash program that opens the book, or empty when it is not
  // installed.
  static std::string FindGnuCash();
  // The system menu's Close is grey while the sheet shows (its pages call
  // it as they start); Alt+F4 and Escape still cancel the sheet.
  void GreyClose();
  // How far the sheet's bottom edge moves up once it stands: the row of
  // the sheet's own buttons goes under it (each page has its Import, and
  // Escape and Alt+F4 cancel).
  static constexpr int kBottomRaise = 30;
  // Once the sheet has its size (its first page becomes active): the
  // bottom edge up by kBottomRaise, its position and width kept.
  void RaiseBottomEdge();
  bool PreTranslateMessage(MSG* msg) override;
  // A page's message box and a page's dialog run through the sheet: when
  // the book is lost while one shows, the box is ended with Cancel (the
  // dialog closed) before the sheet ends, and the page's handler, back
  // from it, finds the book lost.
  int RunBox(const std::string& text, std::uint32_t style, std::uint16_t* dontShow);
  INT_PTR RunChild(zafDialog& dialog);

 private:
  enum class Modal { kNone, kBox, kChild };
  LRESULT OnActivateApp(WPARAM active, LPARAM);
  LRESULT OnRefresh(WPARAM, LPARAM);
  // The book is lost: the page's box or dialog first, then the sheet.
  void EndLost();

  zimSornellSession* m_session;
  std::string m_fileName;
  bool m_left = false;
  bool m_lost = false;
  bool m_raised = false;
  // What a page shows at the moment; its window is the active one.
  Modal m_modal = Modal::kNone;
  // The dialog a page runs, while it runs.
  zafDialog* m_child = nullptr;
  std::string m_formSet;
  std::string m_returnFile;
};
