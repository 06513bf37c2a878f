// The filing step's screens after the send screen: the refusal screens
// (10520-10522), the filing-record entries (10527, 10528), the forms to
// mail (10529-10533), the balance-due texts (10534-10536, 10546), the end
// of filing (10537), the list of filed returns (10539), leaving the
// program (10540) and the state-product choice (10542). Each answers its
// next screen by the pending command, the follow-up answer the return
// records (how a balance due is paid: 0 to 3) and whether the state return
// was filed too and its definition is installed.
//
// zcmCreateEFileStep makes the object of a screen by its id; the product's
// filing services hand it to the filing-step host. zcmSaveFiledReturnCopy
// keeps a copy of a filed return in the user's data folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/steps/ztrStepCmd.h"

class ztfDocument;
class ztfFormSetQuery;
class ztrFieldEditWnd;
class zwdBitmap;
class zwdNumberedListBox;

namespace zcm {
// Commands of the filing screens.
inline constexpr std::uint16_t kCmdPrintAndMail = 21373;
inline constexpr std::uint16_t kCmdCheckAgain = 21393;
// The state return's filing-record screen.
inline constexpr std::uint16_t kStateRecordScreen = 10528;
inline constexpr std::uint16_t kCmdStateRecord = 21406;
inline constexpr std::uint16_t kCmdFilingStatus = 21408;
inline constexpr std::uint16_t kCmdRecordPrint = 21418;
inline constexpr std::uint16_t kCmdRecordDone = 21419;
inline constexpr std::uint16_t kCmdPrintMailing = 21397;
inline constexpr std::uint16_t kCmdPrintDone = 21398;
inline constexpr std::uint16_t kCmdMailingPrinted = 21369;
inline constexpr std::uint16_t kCmdMailPrint = 21420;
inline constexpr std::uint16_t kCmdMailDone = 21421;
inline constexpr std::uint16_t kCmdFilingDone = 21422;
inline constexpr std::uint16_t kCmdExit = 21427;
inline constexpr std::uint16_t kCmdExitDone = 21443;
inline constexpr std::uint16_t kCmdOrderState = 21434;
inline constexpr std::uint16_t kCmdSend = 21392;
inline constexpr std::uint16_t kCmdCheckStatus = 21394;
inline constexpr std::uint16_t kCmdPrintStatus = 21395;
inline constexpr std::uint16_t kCmdFederalOnly = 21435;
// Records of the screens filled from the return.
inline constexpr std::uint16_t kStateNote = 21407;
inline constexpr std::uint16_t kDcnEntry = 21396;
inline constexpr std::uint16_t kAckDateEntry = 21416;
inline constexpr std::uint16_t kAmountText = 21401;
inline constexpr std::uint16_t kHeadingText = 21402;
inline constexpr std::uint16_t kClosingText = 21403;
// The balance-due heading among the texts of library block 4155.
inline constexpr std::uint16_t kBalanceDueHeading = 5;
// The end of the filing step.
inline constexpr std::uint16_t kDoneScreen = 10537;
inline constexpr std::uint16_t kDeadlineText = 21440;
inline constexpr std::uint16_t kFiledList = 21415;
// The framework's exit command, posted to the main window.
inline constexpr std::uint16_t kAppExit = 57665;
// The deadline shown when the return holds none.
inline constexpr const char* kDefaultDeadline = "4/15/1999";
// The separator between the filed and the not-filed returns.
inline constexpr const char* kListSeparator = "-------------------------------";
// The folder of the user's data folder that keeps the filed copies.
inline constexpr const char* kFiledFolder = "filed";
// Texts of the product resource module: the filed copy's two suffixes
// (federal, state only); the filed list's labels (filed, ready to file,
// not ready).
inline constexpr std::uint16_t kIdsFiledSuffix = 442;
inline constexpr std::uint16_t kIdsStateFiledSuffix = 443;
// The question before printing forms without a DCN field: its two texts,
// then the captions of its second (stop) and first (print) buttons.
inline constexpr std::uint16_t kIdsNoDcnField = 451;
inline constexpr std::uint16_t kIdsNoDcnFieldQuestion = 452;
inline constexpr std::uint16_t kIdsStopPrinting = 453;
inline constexpr std::uint16_t kIdsPrintAnyway = 454;
// Library blocks: the forms to mail with their copy counts.
inline constexpr std::uint16_t kMailingFormsBlock = 4159;
// The mail page: the pictures of the section numbers 1-4 (301, 303, 305,
// 307 of the program's resources), the text its layout draws above it.
inline constexpr std::uint16_t kFirstNumberBitmap = 301;
inline constexpr const char* kMailLead = "Next you need to complete and mail Form 8453-OL.";
inline constexpr std::uint16_t kIdsFederalLabel = 461;
inline constexpr std::uint16_t kIdsFiled = 529;
inline constexpr std::uint16_t kIdsFiledEarlier = 530;
inline constexpr std::uint16_t kIdsReady = 531;
inline constexpr std::uint16_t kIdsNotReady = 532;
// The state screen's topic in the step outline.
inline constexpr std::uint16_t kIdsStateTopic = 582;

// Whether the state return chosen for filing (the e-file entity's status
// text) was filed and its definition is in the return's form library.
bool IsStateFiledAndInstalled(ztfDocument* document);
// Shows the screen in the named return, which becomes the current return
// (through the interview view's pending navigation); false without a view
// or a name.
bool ShowScreenOfReturn(ztrNavItem* item, std::uint16_t screen, const std::string& name);
// The follow-up answer the return records (0-3); a failure in *status.
int ReadFollowUpAnswer(zbsStatus* status, ztfDocument* document);
// The follow-up rule on a screen: the screen that follows the answer, or 0
// when the base rule decides.
std::uint16_t FollowUpTarget(std::uint16_t screen, int answer, bool stateFiled);
// The filed copy's file name: the return file's name without its
// extension (a '.' among its last four characters, not at its start)
// followed by the suffix.
std::string FiledCopyName(const std::string& fileName, const std::string& suffix);
// Fills the format's one "%s" with the value, at most 255 characters in
// all; any other text of the format is kept as it is.
std::string FillFormat(const std::string& format, const std::string& value);
}  // namespace zcm

// 10520-10522: the return cannot be filed; print it instead or check again.
class zcmEFileIntroStep : public ztrStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStepCmd::ztrStepCmd;

 protected:
  void OnPrintAndMail();
  void OnCheckAgain();
};

// The base of the print and mail screens: the follow-up rule.
class zcmEFileFollowUpStep : public ztrStepCmd {
 public:
  using ztrStepCmd::ztrStepCmd;
  std::uint16_t GetNextTarget() override;
};

// 10529-10531: print the forms to mail.
class zcmEFilePrintStep : public zcmEFileFollowUpStep {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using zcmEFileFollowUpStep::zcmEFileFollowUpStep;
  // The follow-up rule on 10530 only.
  std::uint16_t GetNextTarget() override;
  // Whether the current return's forms have the DCN field (block 4181).
  // False when they have not, and when the form that holds it cannot be
  // made: then `status` gets the failure, so that a caller never takes a
  // failure for the field.
  bool HasDcnField(zbsStatus* status);
  // Marks the return's mailing-forms field (block 4180) and prints the
  // forms of block 4159 that are marked for printing, each as many times
  // as the block says, through the step's print job; asks first when the
  // forms have no DCN field.
  void PrintMailingForms();

 protected:
  void OnDone();
};

// 10532, 10533: what to mail. The page below the lead text is drawn from
// the library: numbered sections whose headings are texts 0-3 of block
// 4155, each followed by what it lists (blocks 4157, 4156: the entries
// whose field has a value) or, for the last, the closing lines of block
// 4250. A section without a heading, or a list without an entry, is left
// out and the next section takes its number.
class zcmEFileMailStep : public zcmEFileFollowUpStep {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using zcmEFileFollowUpStep::zcmEFileFollowUpStep;
  ~zcmEFileMailStep() override;
  // Builds the page (its failures are not the user's to see).
  void OnShown() override;
  // The page's rectangle (the screen's pane below its lead text) and its
  // indent unit (three average characters of the heading font); the
  // numbering starts at 1.
  ZBS_NODISCARD zbsStatus PreparePage();
  // Adds the sections: ztr::kPageFull when an item would end below the
  // page (what fits stays drawn), ztr::kTooManySections past the fourth
  // numbered section, the first other failure.
  ZBS_NODISCARD zbsStatus BuildPage();
  const RECT& GetPage() const { return m_page; }
  int GetIndentUnit() const { return m_indent; }
  // The number the next section takes, and the numbers drawn so far.
  int GetNextNumber() const { return m_section; }
  std::size_t GetNumberCount() const { return m_numbers.size(); }

 protected:
  void OnPrint();
  void OnDone();
  // Section k: its number and heading when the heading is not empty.
  ZBS_NODISCARD zbsStatus AddSection(ztfFormSetQuery& query, std::uint16_t k);
  // The entries of block 4157 (first) or 4156: with listing on their texts
  // are added; *any says whether one has a value.
  ZBS_NODISCARD zbsStatus WalkEntries(ztfFormSetQuery& query, bool first, bool listing, bool* any);
  // Makes the forms of the closing lines (block 4250) the form set lacks.
  ZBS_NODISCARD zbsStatus MakeClosingForms(ztfFormSetBase* formSet);
  ZBS_NODISCARD zbsStatus AddPageText(const std::string& text, bool heading);
  ZBS_NODISCARD zbsStatus AddNumber(int n);

  RECT m_page{};
  int m_indent = 0;
  int m_section = 1;
  std::vector<std::unique_ptr<zwdBitmap>> m_numbers;
};

// 10527, 10528: the filing record's entries.
class zcmEFileFieldStep : public ztrStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // On the state screen, once the state return was filed and its
  // definition is installed, the step outline gains the state screen's
  // topic under the electronic-filing topic (when it has none yet) and
  // moves to it.
  zcmEFileFieldStep(ztrScreenHost* owner, std::uint16_t screen);
  ~zcmEFileFieldStep() override;
  std::uint16_t GetNextTarget() override;
  // Hides the state and status buttons for returns not filed and puts the
  // focus in the DCN box.
  void OnShown() override;
  // The state note is empty while no state return was filed.
  zwdText* AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing) override;
  // Continue toward the state return's record screen opens the state
  // return there.
  void IssueDefaultCommand() override;
  // The DCN and acknowledgement-date boxes edit the fields the return's
  // definition names for them (key pairs 4181 and 4183), on copy 0 of
  // their form, which is added when the return lacks it. A box the
  // definition names no field for is shown greyed.
  bool AddEdit(const zwdLayoutRecord& record) override;
  // The box of the record (null when it is not bound to a field).
  ztrFieldEditWnd* GetFieldEdit(std::uint16_t id) const;

 protected:
  void OnRecordPrint();
  void OnRecordDone();
  // Makes the box of the record over its field: ztr::kNoPart when the
  // definition names no field for it or its form cannot be had.
  ZBS_NODISCARD zbsStatus BindFieldEdit(const zwdLayoutRecord& record);
  // The state screen's topic, named with the product's text.
  ZBS_NODISCARD zbsStatus AddStateTopic();

  std::vector<std::unique_ptr<ztrFieldEditWnd>> m_fields;
};

// 10534-10536: the balance-due texts.
class zcmEFileTextStep : public ztrStepCmd {
 public:
  using ztrStepCmd::ztrStepCmd;
  std::uint16_t GetNextTarget() override;
  // Continue opens the state return at its record screen, or the federal
  // return at the end of the step while the state return shows.
  void IssueDefaultCommand() override;
  // The amount (21401), the balance-due heading (21402, on 10534 and
  // 10536) and the closing lines (21403) come from the return and its
  // definition.
  zwdText* AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing) override;
};

// 10537: filing complete.
class zcmEFileDoneStep : public ztrStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStepCmd::ztrStepCmd;
  std::uint16_t GetNextTarget() override;

 protected:
  void OnDone();
};

// 10539: the returns filed and not filed.
class zcmEFiledListStep : public ztrStepCmd {
 public:
  using ztrStepCmd::ztrStepCmd;
  ~zcmEFiledListStep() override;
  ZBS_NODISCARD zbsStatus LoadLayout() override;
  // List 21415 is a numbered list: each return a numbered row.
  bool AddListBox(const zwdLayoutRecord& record) override;
  // Fills list 21415: the filed returns (by the latest filing, or an
  // earlier one), the separator when both groups have returns, then those
  // not filed.
  ZBS_NODISCARD zbsStatus FillList();
  zwdNumberedListBox* GetList() const { return m_list.get(); }

 private:
  std::unique_ptr<zwdNumberedListBox> m_list;
};

// 10540: leave the program.
class zcmEFileExitStep : public ztrStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStepCmd::ztrStepCmd;
  std::uint16_t GetNextTarget() override;
  // Marks the step done, resumes the interview at 10501 next time and asks
  // the main window to close the program.
  void OnExit();
};

// 10542: no state return can be filed; order one or file the federal
// return alone.
class zcmEFileStateOrderStep : public ztrStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStepCmd::ztrStepCmd;
  // Federal only: the e-file state becomes 1 and the send screen follows.
  std::uint16_t GetNextTarget() override;

 protected:
  void OnOrderState();
  void OnFederalOnly();
};

// 10546: the balance due and its deadline.
class zcmEFileDeadlineStep : public ztrStepCmd {
 public:
  using ztrStepCmd::ztrStepCmd;
  std::uint16_t GetNextTarget() override;
  zwdText* AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing) override;
};

// 10523 and 10525 until the filing transactions are part of the program:
// sending, checking the status and printing it are greyed.
class zcmEFileWaitingStep : public ztrStepCmd {
 public:
  using ztrStepCmd::ztrStepCmd;
  void OnShown() override;
};

// The object of a filing screen, or null for a screen without a class of
// its own (and when memory runs out: *status says so).
ztrNavItem* zcmCreateEFileStep(zbsStatus* status, ztrFilingStepHost* host, std::uint16_t screen);

// Writes a copy of the document's return, just filed with the e-file state
// (2: the state return only), into the "filed" folder of the user's data
// folder (made private to the user): written whole, then put in place,
// readable by the user alone. It holds the whole return with its
// identification numbers, so it never goes beside the program. The first
// failure: the folder, the save.
ZBS_NODISCARD zbsStatus zcmSaveFiledReturnCopy(ztfDocument* document, std::int32_t state);
