// The dialogs of the import from the finance programs around the import
// itself: the summary of what will be imported ("Sornell", template
// 24217), the data file of the personal program ("Sornell File", 24207)
// and the business program's dates and basis ("Ledgrove Sornell Setup",
// 24215); the choice of a GnuCash book; the import pass's errors as the
// error log's list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsDate.h"
#include "import/engine/zimImportRecord.h"
#include "import/zcvImportService.h"
#include "import/zimTreeList.h"
#include "shell/framework/zafDialog.h"

class zimSornellSession;
class zimSornellSheet;
struct zimImportCategory;
struct zimImportClass;

// The open-file dialog on GnuCash books (*.gnucash), in the folder of the
// initial book, else the user's documents folder; false when cancelled.
bool zimBrowseForBook(const std::string& initial, std::string* path);

// Cents as the summary shows them: a leading blank or "-", thousands
// separated, two decimals (7 gives " 0.07", -1234567 "-12,345.67"); NaN and
// infinity show 0.00.
std::string zimFormatAmount(double cents);

// A date as "mm/dd/yyyy"; empty for no date.
std::string zimDateText(const zbsDate& date);

// A path as the dialogs show it: "~" for the home folder at its start.
std::string zimDisplayPath(const std::string& path);

// The text with each "&" doubled, shown as it is by a static control.
std::string zimDoubleAmpersands(const std::string& text);

// Parses a "mm/dd/yyyy" text (two-digit years expanded); false for a text
// that is not one valid calendar date.
bool zimParseSetupDate(const std::string& text, zbsDate* date);

// The import pass's errors as the error log (template 12412) lists them.
class zimPassErrors : public zcvTxfImportJob {
 public:
  explicit zimPassErrors(const zimImportErrorList& errors) : m_errors(errors) {}
  zbsStatus Run() override { return 0; }
  std::size_t GetErrorCount() const override;
  std::size_t GetUnlistedErrorCount() const override;
  std::string GetErrorText(std::size_t index) const override;

 private:
  const zimImportErrorList& m_errors;
};

class zimDataFileDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 24207;
  static constexpr int kText = 1026;
  static constexpr int kBrowse = 1025;
  static constexpr std::uint16_t kIdsText = 24309;

  zimDataFileDialog(const std::string& path, afxWnd* parent = nullptr);
  bool OnInitDialog() override;
  const std::string& GetPath() const { return m_path; }

 private:
  void ShowPath();
  void OnBrowse();

  std::string m_path;
};

// The linking steps explained before the personal program's data is read;
// "Don't show these instructions before Sornell." writes [Sornell]
// NoInstructions=1 into the program INI.
class zimInstructionsDialog : public zafDialog {
 public:
  static constexpr std::uint16_t kTemplate = 24208;
  static constexpr int kDontShow = 1027;
  static constexpr std::uint16_t kIdsSection = 24328;
  static constexpr std::uint16_t kIdsKey = 24329;

  explicit zimInstructionsDialog(afxWnd* parent = nullptr) : zafDialog(kTemplate, parent) {}
  void OnOK() override;
  // The program INI's [Sornell] NoInstructions is "1".
  static bool IsSuppressed();
};

class zimLedgroveSetupDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 24215;
  static constexpr int kBegin = 1110;
  static constexpr int kEnd = 1111;
  static constexpr int kCash = 1112;
  static constexpr int kAccrual = 1113;
  static constexpr int kFile = 1115;
  static constexpr int kChangeFile = 1046;
  static constexpr std::uint16_t kIdsCurrentFile = 24409;
  static constexpr std::uint16_t kIdsBadDates = 24434;

  zimLedgroveSetupDialog(const std::string& path, const zbsDate& begin, const zbsDate& end, std::int32_t basis,
                         afxWnd* parent = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;
  const zbsDate& GetBegin() const { return m_begin; }
  const zbsDate& GetEnd() const { return m_end; }
  std::int32_t GetBasis() const { return m_basis; }
  const std::string& GetPath() const { return m_path; }

 private:
  void OnChangeFile();

  std::string m_path;
  zbsDate m_begin;
  zbsDate m_end;
  std::int32_t m_basis;
};

class zimImportSummaryDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 24217;
  static constexpr int kList = 1050;
  static constexpr int kFileName = 24437;
  static constexpr int kImport = 1052;
  static constexpr int kCancelButton = 1053;
  static constexpr int kChangeLinks = 1054;
  static constexpr int kChangeLinksResult = 10;
  static constexpr int kHelp = 1055;
  static constexpr const char* kHelpTopic = "Scr8652";
  static constexpr UINT kEmptyMessage = 1116;
  static constexpr std::uint16_t kIdsNoCategory = 24355;
  static constexpr std::uint16_t kIdsSecuritiesSold = 24456;  // "Sales of securities"
  static constexpr std::uint16_t kIdsPellmarkEmpty = 24440;
  static constexpr std::uint16_t kIdsLedgroveEmpty = 24446;

  // The list's id as the tree list knows it: not the All list, so that a
  // business program's top-level rows show their names only.
  static constexpr int kListControlId = 1001;

  zimImportSummaryDialog(zimSornellSession* session, const std::string& fileName, std::int32_t productKind,
                         afxWnd* parent = nullptr);
  ~zimImportSummaryDialog() override;
  bool OnInitDialog() override;
  // The rows of the linked data, fully expanded: each linked category (a
  // business account with linked accounts under it), its linked classes and
  // their items, as the tree list composes them.
  int GetRowCount() const;

 private:
  void Fill();
  zimComposedRow Compose(const zimTreeNode& node) const;
  void ExpandAll(std::uint32_t kind);
  void OnImport();
  void OnCancelButton();
  void OnChangeLinks();
  void OnHelp();
  LRESULT OnEmpty(WPARAM wParam, LPARAM lParam);

  zimSornellSession* m_session;
  std::string m_fileName;
  std::int32_t m_productKind;
  HFONT m_font = nullptr;
  zimTreeListBox m_list{nullptr};
  zimColumnHeader m_header{nullptr};
};

// The Recategorize and Reclassify dialogs of the link sheet: a row of the
// list ("Use an Existing ...", 1019) or a new name ("Create a New ...",
// 1020, at most 15 characters). The focus entering the name or the list
// checks its button, a click on a button moves the focus to its control,
// and a double click in the list is the dialog's OK button. A sheet whose
// book was lost cancels the dialog at OK; a refused input keeps it open
// with its message (warning icon) and the focus in the name.
class zimChooseOrCreateDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kExisting = 1019;
  static constexpr int kCreate = 1020;
  static constexpr int kHelp = 1084;
  static constexpr std::int32_t kNewMode = 0;
  static constexpr std::int32_t kExistingMode = 1;
  static constexpr std::size_t kMaxName = 15;
  static constexpr std::uint16_t kIdsTooLong = 24422;

  bool OnInitDialog() override;
  // kNewMode with a new name, kExistingMode with a row's number.
  std::int32_t GetMode() const { return m_mode; }
  const std::string& GetNewName() const { return m_newName; }

 protected:
  zimChooseOrCreateDialog(std::uint16_t templateId, int list, int name, int ok, const char* helpTopic,
                          const zimSornellSheet* sheet, afxWnd* parent);
  void AddRow(const std::string& text, std::uint16_t number);
  // The selected row's number; false without a selection.
  bool GetSelected(std::uint16_t* number) const;
  bool IsCreating() const;
  std::string GetName() const;
  // Tells the text and puts the focus in that control (the name's when 0).
  void Refuse(std::uint16_t textId, int focus = 0);
  // At OK: a sheet whose book was lost cancels the dialog (true).
  bool EndsWithLostBook();
  // Whether the name keeps within its 15 characters; else it is refused.
  bool NameFits();
  void Accept(std::int32_t mode);

 private:
  void OnNameFocus();
  void OnListFocus();
  void OnExistingClicked();
  void OnCreateClicked();
  void OnListDoubleClick();
  void OnHelp();

  int m_list;
  int m_name;
  int m_ok;
  const char* m_helpTopic;
  const zimSornellSheet* m_sheet;
  std::int32_t m_mode = kExistingMode;
  std::string m_newName;
};

// "Recategorize Pellmark Transactions" (template 24206): the category the
// selected transactions move to, among the categories of the line (for an
// unlink, line 0: those linked to none), or a new one. A new name must not
// be empty, equal (in letter case too) to a listed category's, nor hold
// one of ": [ ] / | ^".
class zimRecategorizeDialog : public zimChooseOrCreateDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 24206;
  static constexpr int kName = 1022;
  static constexpr int kList = 1023;
  static constexpr int kRecategorize = 1024;
  static constexpr const char* kHelpTopic = "Scr8660";
  static constexpr std::uint16_t kIdsNoName = 24349;
  static constexpr std::uint16_t kIdsDuplicate = 24445;
  static constexpr std::uint16_t kIdsBadCharacters = 24449;

  zimRecategorizeDialog(const std::vector<zimImportCategory>& categories, std::uint16_t line,
                        const zimSornellSheet* sheet, afxWnd* parent = nullptr);
  bool OnInitDialog() override;
  std::uint16_t GetCategoryId() const { return m_chosen; }

 private:
  void OnRecategorize();

  const std::vector<zimImportCategory>& m_categories;
  std::uint16_t m_line;
  std::uint16_t m_chosen = 0;
};

// "Reclassify Pellmark Transactions" (template 24205): the class, which
// names the copy of a form of several copies the transactions belong to,
// among the session's classes ("name, Copy n" for the personal program),
// or a new one with its copy number (1 to 15). A new name must not be
// empty nor a class's already.
class zimReclassifyDialog : public zimChooseOrCreateDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 24205;
  static constexpr int kName = 1017;
  static constexpr int kList = 1018;
  static constexpr int kReclassify = 1021;
  static constexpr int kCopy = 1047;
  static constexpr const char* kHelpTopic = "Scr8656";
  static constexpr std::uint16_t kIdsNoName = 24350;
  static constexpr std::uint16_t kIdsExists = 24415;
  static constexpr std::uint16_t kIdsBadCopy = 24426;
  static constexpr UINT kMaxCopy = 15;

  zimReclassifyDialog(const std::vector<zimImportClass>& classes, bool personal, const zimSornellSheet* sheet,
                      afxWnd* parent = nullptr);
  bool OnInitDialog() override;
  std::uint16_t GetClassId() const { return m_chosen; }
  int GetCopyNumber() const { return m_copy; }

 private:
  void OnReclassify();

  const std::vector<zimImportClass>& m_classes;
  bool m_personal;
  std::uint16_t m_chosen = 0;
  int m_copy = 1;
};
