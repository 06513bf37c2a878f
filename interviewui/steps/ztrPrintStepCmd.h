// The File && Print step's screens. ztrPrintStepCmd is the base of every
// screen of the step and of the filing steps' command objects: it prints
// the return for filing, in the 1040ZI format or for the records through
// the document's forms print job, leaves the filing steps, and says which
// screen follows and whether Continue may be pressed.
//
// ztrStatePrintBaseCmd lists the federal return and the first three state
// returns as check boxes (the federal return with a "1040ZI format" box
// below it when the return can be printed that way) and prints the checked
// ones, each made current in turn, after the usual questions
// (ConfirmPrint). The printing itself is a ztrStatePrintRun, which belongs
// to the document while it runs: making a state return current resumes the
// interview at that return's screen, which replaces the screen the print
// was started from, and the print goes on without it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/view/ztrNavItem.h"
#include "shell/framework/zafNamedTarget.h"

class zflFormsPrintJob;
class zflTaxDocumentPrintTarget;
class ztfDocument;
class ztfFormSetBase;
class ztrStatePrintRun;

namespace ztr {
// Commands of the File && Print step's screens.
inline constexpr std::uint16_t kCmdMarkStepDone = 21365;
inline constexpr std::uint16_t kCmdPrintForFiling = 21367;
inline constexpr std::uint16_t kCmdPrint1040ZI = 21368;
inline constexpr std::uint16_t kCmdPrintForRecords = 21370;
inline constexpr std::uint16_t kCmdPrintFilingCopy = 21371;
inline constexpr std::uint16_t kCmdLeaveFilingStep = 21374;
inline constexpr std::uint16_t kCmdPrintFilingCopyDone = 21378;
inline constexpr std::uint16_t kCmdLeftFilingStep = 21094;
inline constexpr std::uint16_t kCmdFileElectronically = 21363;
inline constexpr std::uint16_t kCmdFilingStatus = 21385;
inline constexpr std::uint16_t kCmdPrintStateForRecords = 21438;
inline constexpr std::uint16_t kCmdPrintStateForFiling = 21439;
inline constexpr std::uint16_t kCmdBusinessForms = 10512;
// The check boxes of the state-print screens: the first return's, the
// 1040ZI choice's, and the ids the later returns' boxes take in turn.
inline constexpr std::uint16_t kFirstReturnBox = 21441;
inline constexpr std::uint16_t k1040ZIBox = 21442;
inline constexpr std::uint16_t kLaterReturnBox = 21443;
// The step's topic on the view's topic tab bar.
inline constexpr std::uint16_t kFilePrintTopic = 10805;
// Texts of the program's resources.
inline constexpr std::uint16_t kIdsStatesFromForms = 12179;
}  // namespace ztr

class ztrPrintStepCmd : public ztrScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Finds the active document's forms print job (none when absent).
  ztrPrintStepCmd(ztrScreenHost* owner, std::uint16_t screen);

  zflFormsPrintJob* GetPrintJob() const { return m_job; }
  std::uint16_t GetNextTarget() override;
  bool IsContinueEnabled() override;
  // Records the screen to resume the step at (10523 when filed, else
  // 10544), marks the screen's topic; with both flags shows the return
  // target 94 for the return's filing status text, else records 21094
  // (whose next screen is the return target 99).
  virtual void LeaveFilingStep(bool filed, bool show);

  // The questions before a return is printed: 1 to go on, 0 not. Only the
  // filing kinds (0 and 1) ask; others go on.
  int ConfirmPrint(std::uint32_t kind, ztfFormSetBase* formSet);
  // A question: its text, its message box style and up to three buttons
  // (string ids, 0xFFFF for none); the answer.
  using Question = std::function<int(const std::string& text, std::uint32_t style, std::uint16_t button1,
                                     std::uint16_t button2, std::uint16_t button3)>;
  // ConfirmPrint with the questions asked through `ask`.
  static int ConfirmPrintWith(std::uint32_t kind, ztfFormSetBase* formSet, const Question& ask);

 protected:
  void OnPrintForFiling();
  void OnPrint1040ZI();
  void OnPrintFilingCopy();
  void OnPrintForRecords();
  void OnLeaveFilingStep();
  void OnMarkStepDone();
  // Runs the print through the job under the wait cursor; when it printed,
  // marks the topic, records the command and (unless for the records)
  // remembers the return's name among the visited ones.
  void RunPrint(void (zflFormsPrintJob::*print)(zbsStatus*, std::uint16_t*), std::uint16_t recorded,
                bool visited);
  // Shows a question box; its answer.
  virtual int Ask(const std::string& text, std::uint32_t style, std::uint16_t button1 = 0xFFFF,
                  std::uint16_t button2 = 0xFFFF, std::uint16_t button3 = 0xFFFF);

  zflFormsPrintJob* m_job = nullptr;
};

// 10501-10503: the step's first screen.
class ztrPrintStartScreenCmd : public ztrPrintStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrPrintStepCmd::ztrPrintStepCmd;
  // Greys "File electronically" when the return cannot be filed.
  void OnShown() override;
  std::uint16_t GetNextTarget() override;
  void GoBack() override;
};

// 10511: the step's resume screen.
class ztrPrintResumeScreenCmd : public ztrPrintStepCmd {
 public:
  using ztrPrintStepCmd::ztrPrintStepCmd;
  std::uint16_t GetNextTarget() override;
};

// 10525: the filing choice.
class ztrFilingChoiceScreenCmd : public ztrPrintStepCmd {
 public:
  using ztrPrintStepCmd::ztrPrintStepCmd;
};

class ztrStatePrintBaseCmd : public ztrPrintStepCmd {
 public:
  // One print choice: its check box, its return, its control id (0 ends
  // the table) and whether it is the 1040ZI choice of the return before.
  struct Choice {
    HWND box = nullptr;
    ztfFormSetBase* formSet = nullptr;
    std::uint16_t id = 0;
    std::uint16_t is1040ZI = 0;
  };
  // Five choices at most; the sixth slot stays the terminator.
  static constexpr std::size_t kChoiceSlots = 6;

  using ztrPrintStepCmd::ztrPrintStepCmd;
  ~ztrStatePrintBaseCmd() override;
  const std::array<Choice, kChoiceSlots>& GetChoices() const { return m_choices; }
  // The message naming the states printed from the forms, when more than
  // three states were found (empty otherwise).
  const std::string& GetStatesMessage() const { return m_statesMessage; }

  // The layout, then the returns' check boxes (top 160 when filing, else
  // 180) and, past three states, the message naming the others.
  ZBS_NODISCARD virtual zbsStatus BuildStateChoices(bool filing);
  // Prints the checked returns for filing or, with filing off, their
  // recommended forms for the records; the last print status. The checked
  // returns are taken as they are now and printed by a ztrStatePrintRun of
  // the document: making a return current lets the interview resume on the
  // next modal loop (a question, the calculation wait, the print), which
  // shows another screen and deletes this one, and the print goes on with
  // the next return. While a print of the document runs, nothing more is
  // printed (0).
  ZBS_NODISCARD zbsStatus PrintStateReturns(bool filing);

 protected:
  // A check box of the record's place, text and id, checked or not.
  HWND AddCheckBox(const zwdLayoutRecord& record, bool checked);
  // Whether the 1040ZI print library takes the return and its main form
  // is marked for it.
  virtual bool IsMarkedFor1040ZI(ztfFormSetBase* formSet);
  // The run that prints the returns (tests give their own).
  virtual std::unique_ptr<ztrStatePrintRun> CreatePrintRun(ztfDocument* document, bool filing);
  // Marks topic 10501, records the command and prints.
  void PrintChecked(std::uint16_t command, bool filing);

  std::array<Choice, kChoiceSlots> m_choices{};
  std::string m_statesMessage;
};

// The print of the returns chosen on a state-print screen, one after the
// other (for filing, or their recommended forms for the records). While it
// runs it is a named target of its document, which owns it; the screen it
// was started from is only told what to record (the business forms'
// screen, the 1040ZI refusal) while that screen still shows.
class ztrStatePrintRun : public zafNamedTarget {
 public:
  static constexpr const char* kName = "ztrStatePrintRun";
  // One return to print; with as1040ZI it is printed in the 1040ZI format
  // after the eligibility check.
  struct Entry {
    ztfFormSetBase* formSet = nullptr;
    bool as1040ZI = false;
  };

  ztrStatePrintRun(ztfDocument* document, zflFormsPrintJob* job, bool filing);
  ~ztrStatePrintRun() override;

  ztfDocument* GetDocument() const { return m_document; }
  bool IsFiling() const { return m_filing; }
  ztrStatePrintBaseCmd* GetScreen() const { return m_screen; }
  // The screen goes: nothing more is recorded on it.
  void ForgetScreen(const ztrStatePrintBaseCmd* screen) {
    if (m_screen == screen) m_screen = nullptr;
  }

  // Adds the run to its document's targets, prints the entries in order and
  // takes it out again (deleting it): the last print status. The screen
  // may go while a return prints. A document that goes meanwhile (it
  // deletes the run) ends the print.
  ZBS_NODISCARD static zbsStatus Start(std::unique_ptr<ztrStatePrintRun> run, std::vector<Entry> entries,
                                       ztrStatePrintBaseCmd* screen);
  // The document's running print, or null.
  static ztrStatePrintRun* Find(ztfDocument* document);

 protected:
  // A question box; its answer.
  virtual int Ask(const std::string& text, std::uint32_t style, std::uint16_t button1, std::uint16_t button2,
                  std::uint16_t button3);
  // The 1040ZI check of the return: false after telling the user it may
  // not be printed so.
  virtual bool Check1040ZI(ztfFormSetBase* formSet);
  // Prints the form set in the kind (and, for a federal or state return
  // with state returns of its own, those) through the document's print job.
  ZBS_NODISCARD virtual zbsStatus PrintFormSet(ztfFormSetBase* formSet, std::uint32_t kind);
  // The pending calculations are finished first.
  virtual void WaitForCalculations(zbsStatus* status);

 private:
  zbsStatus Print(const std::vector<Entry>& entries, const bool& alive);
  void Record(std::int32_t command);

  ztfDocument* m_document;
  zflFormsPrintJob* m_job;
  bool m_filing;
  ztrStatePrintBaseCmd* m_screen = nullptr;
  // The flag of the print under way, cleared when the run goes meanwhile.
  bool* m_alive = nullptr;
};

// 10544: the returns to print for mailing.
class ztrStatePrintScreenCmd : public ztrStatePrintBaseCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStatePrintBaseCmd::ztrStatePrintBaseCmd;
  ZBS_NODISCARD zbsStatus LoadLayout() override { return BuildStateChoices(true); }
  std::uint16_t GetNextTarget() override;

 protected:
  void OnPrint() { PrintChecked(ztr::kCmdPrintStateForFiling, true); }
  // Checking the 1040ZI box checks the first return's box too.
  void On1040ZI();
};

// 10545: the returns to print for the records.
class ztrStateFormsPrintScreenCmd : public ztrStatePrintBaseCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStatePrintBaseCmd::ztrStatePrintBaseCmd;
  ZBS_NODISCARD zbsStatus LoadLayout() override { return BuildStateChoices(false); }
  std::uint16_t GetNextTarget() override;

 protected:
  void OnPrint() { PrintChecked(ztr::kCmdPrintStateForRecords, false); }
};

// The document of the screens: the active tax document.
ztfDocument* ztrPrintStepDocument();
// The document's forms print job ("zflFormsPrintJob"), or null.
zflFormsPrintJob* ztrFindPrintJob(ztfDocument* document);
// Prints the document's state returns through the print target, each made
// current by the document's return navigation; then the target's form set
// is restore. The first failing step's status.
ZBS_NODISCARD zbsStatus ztrPrintStateReturnsOf(zflTaxDocumentPrintTarget* target, ztfFormSetBase* restore,
                                               ztfDocument* document);
