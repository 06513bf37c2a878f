// zflFormsPrintJob: the command target that prints a tax return. Every
// return document owns one among its named targets ("zflFormsPrintJob").
// The job decides which forms print and in which order, asks the user what
// to print (through the printing dialog its print factory makes), checks
// that the return may be printed in the chosen form, warns before a return
// is printed for filing, waits for pending calculations, prints through the
// forms print run or the 1040ZI print library, and reports the outcome in
// one message.
//
// The print factory makes the print-time objects of the document: its
// output device, its printing dialogs, the abort handler that keeps the
// program responsive while a document spools, and the printing status
// dialog. The product installs its own factory; tests give theirs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrinterDevice.h"
#include "printing/jobs/zflPrintOptions.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class zafDialog;
class ztfDocument;
class ztfFormBase;
class ztfFormSetBase;
class zflFormsPrintJob;
class zflPrintAbortHandler;
class zflPrintCheckJob;
class zflPrintStatusWindow;
class zrnStatePrintList;

// Commands of the job.
inline constexpr UINT kZflCmdPrintForms = 10005;   // "&Print...\tCtrl+P"
inline constexpr UINT kZflCmdPrintCurrent = 10006;  // "&Print" of the form windows
inline constexpr UINT kZflCmdPrintTestPage = 10030;
inline constexpr UINT kZflCmdPrintSetup = 12000;
// Commands the confirmations post to the main window.
inline constexpr UINT kZflCmdCheckUpdate = 11402;
inline constexpr UINT kZflCmdCheckFilingStatus = 12005;

// Dialog templates of the printing dialogs.
inline constexpr std::uint16_t kZflPaperPrintDialog = 12003;
inline constexpr std::uint16_t kZflPaperOr1040ZIPrintDialog = 12004;
inline constexpr std::uint16_t kZflOtherPrintDialog = 12005;
inline constexpr std::uint16_t kZflOtherOr1040ZIPrintDialog = 12006;
inline constexpr std::uint16_t kZflAllFormsPrintDialog = 12007;
// The printing status dialog of documents ("Printing Form(s)").
inline constexpr std::uint16_t kZflDocumentPrintStatusTemplate = 10005;

// Texts of the job.
namespace zflJobText {
inline constexpr std::uint16_t kAttemptError = 12104;    // "An error occurred while attempting to print."
inline constexpr std::uint16_t kNothingToPrint = 12105;  // "Nothing to print.  Select forms for printing."
inline constexpr std::uint16_t kPreparingError = 12107;  // "... preparing to print the data."
inline constexpr std::uint16_t kErrorsInReturn = 12108;  // "There are errors in %s. Continue printing?"
inline constexpr std::uint16_t kNeedsService = 12114;    // "Printer Error -- Printer needs service"
inline constexpr std::uint16_t kPrinterPanel = 12115;    // "CONTROL.EXE PRINTERS"
inline constexpr std::uint16_t kNotEligible = 12116;
inline constexpr std::uint16_t kNotFinalized1 = 12143;
inline constexpr std::uint16_t kNotFinalized2 = 12144;
inline constexpr std::uint16_t kCheckUpdate = 12145;
inline constexpr std::uint16_t kContinuePrinting = 12146;
inline constexpr std::uint16_t kTransmission1 = 12175;
inline constexpr std::uint16_t kTransmission2 = 12176;
inline constexpr std::uint16_t kContinue = 12177;
inline constexpr std::uint16_t kCheckStatus = 12178;
inline constexpr std::uint16_t kMainFormSet = 12180;     // "S1998US1040PER"
inline constexpr std::uint16_t kCancel = 9011;
inline constexpr std::uint16_t kConfirmCaption = 12181;  // the errors question's caption
inline constexpr std::uint16_t kUpdatePhone = 12182;     // the maker's update telephone number
inline constexpr std::uint16_t kPdfWritten = 12183;      // the forms went to a PDF file: open it?
inline constexpr std::uint16_t kTestPageName = 12184;    // "Print Test Page"
}  // namespace zflJobText

// Categories of the print-order outline.
inline constexpr std::uint32_t kZflFilingCategory = 1;
inline constexpr std::uint32_t kZflAllCategory = 2;
inline constexpr std::uint32_t kZflRecommendedCategory = 4;

class zflPrintFactory {
 public:
  virtual ~zflPrintFactory() = default;
  // Each stores zbs::kNoMemory and answers null when memory runs out.
  // The document's output device: a zflDocumentPrinterDevice over this
  // factory.
  virtual std::unique_ptr<zflPrinterDevice> CreateOutputDevice(zbsStatus* status);
  // The printing dialog of the template over the job's options; it runs
  // modally and answers 1 for Print.
  virtual std::unique_ptr<zafDialog> CreatePrintDialog(zbsStatus* status, std::uint16_t templateId,
                                                       zflFormsPrintJob* job) = 0;
  virtual std::unique_ptr<zflPrintAbortHandler> CreateAbortHandler(zbsStatus* status);
  // The printing status dialog, not yet shown.
  virtual std::unique_ptr<zflPrintStatusWindow> CreateStatusDialog(zbsStatus* status) = 0;
};

// From the start of one spooled document to its end: the main window is
// disabled, the print-cancel flag cleared, the abort procedure installed on
// the printer DC and the printing status dialog shown.
class zflPrintAbortHandler {
 public:
  explicit zflPrintAbortHandler(zflPrintFactory* factory);
  ~zflPrintAbortHandler();
  zflPrintAbortHandler(const zflPrintAbortHandler&) = delete;
  zflPrintAbortHandler& operator=(const zflPrintAbortHandler&) = delete;
  // 0; zfl::kNoStatusDialog when the status dialog cannot be made.
  ZBS_NODISCARD zbsStatus Begin(zflPrinterDevice* device);
  // The status dialog of the document being printed, or null.
  static zflPrintStatusWindow* GetStatusDialog();

 private:
  zflPrintFactory* m_factory;
  HWND m_disabled = nullptr;  // the main window this handler disabled
  std::unique_ptr<zflPrintStatusWindow> m_dialog;
};

// The output device of a document: a printer device whose documents run
// under an abort handler made by the document's factory, and which makes
// field values fit their boxes. A value wider than its box is drawn in a
// smaller font: the fitting size (6 points) below the style's height, when
// the style is taller than that; a text value (value type 7, or 22 a
// reference to another form) that is still too wide loses characters at
// its end. Amounts never lose digits, and leader texts are never fitted.
class zflDocumentPrinterDevice : public zflPrinterDevice {
 public:
  // How the device is drawing: what it fits depends on it.
  enum class Mode : std::uint32_t { kOrdinary = 0, kLeaderText = 1, kTextValue = 2, kOtherValue = 3 };
  // The margin, in form units, by which a fitted value's font is kept
  // below its nominal height.
  static constexpr std::int32_t kFittingSize = 6;

  explicit zflDocumentPrinterDevice(zflPrintFactory* factory);
  ~zflDocumentPrinterDevice() override;
  ZBS_NODISCARD zbsStatus StartDoc(const char* documentName, std::int32_t ignored = 0) override;
  ZBS_NODISCARD zbsStatus EndDoc() override;
  ZBS_NODISCARD zbsStatus AbortDoc() override;
  // Lets waiting messages through, then answers the print-cancel flag.
  int UserCancelled() override;

  ZBS_NODISCARD zbsStatus DrawLeaderText(const zfdRect& box, const zflTextRun* runs, int count,
                                         std::uint16_t alignment, std::uint16_t leaderKind, unsigned colour,
                                         bool fullBox = false) override;
  ZBS_NODISCARD zbsStatus DrawField(const zfdRect& rect, const zfdFieldDrawing& field) override;
  Mode GetMode() const { return m_mode; }

 protected:
  bool FitsFieldTexts() const override { return m_mode == Mode::kTextValue || m_mode == Mode::kOtherValue; }
  ZBS_NODISCARD zbsStatus FitFieldText(std::int32_t room, zflTextRun* run, std::int32_t* width, std::int32_t* breaks,
                                       std::int32_t* squeeze, int justify, bool* spread) override;

 private:
  zflPrintFactory* m_factory;
  std::unique_ptr<zflPrintAbortHandler> m_handler;
  Mode m_mode = Mode::kOrdinary;
};

class zflFormsPrintJob : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zflFormsPrintJob";

  // The job owns its factory.
  explicit zflFormsPrintJob(std::unique_ptr<zflPrintFactory> factory);
  ~zflFormsPrintJob() override;

  // --- commands
  void OnPrintForms();
  void OnUpdatePrintForms(afxCmdUI* ui);
  void OnPrint();
  void OnUpdatePrint(afxCmdUI* ui);
  void OnPrintSetup();
  void OnPrintTestPage();

  // --- operations
  // The printing dialog of the form set, run modally: its result (1 Print).
  virtual INT_PTR RunPrintDialog();
  // The questions before a print for filing; true to print.
  virtual bool ConfirmPrint();
  ZBS_NODISCARD virtual zbsStatus PrintToDevice(zflPrinterDevice* device, std::int32_t value);
  ZBS_NODISCARD virtual zbsStatus PrintWithPrinterSettings();
  virtual void PrintReturnForRecords(zbsStatus* status, std::uint16_t* done);
  virtual void PrintReturnForFiling(zbsStatus* status, std::uint16_t* done);
  virtual void PrintFormList(zbsStatus* status, std::uint16_t* done, const std::vector<ztfFormBase*>& forms,
                             std::uint32_t kind);
  virtual void ResetPrinterSettings(bool keep);
  // Shows at most one message for the status, then clears it.
  virtual void ReportPrintStatus(zbsStatus* status);
  virtual ztfDocument* GetDocument() = 0;
  virtual void CollectFilingForms(zbsStatus* status);
  virtual void CollectReturnForms(zbsStatus* status);
  virtual void CollectNoForms(zbsStatus* status);
  virtual void CollectSelectedForms(zbsStatus* status);
  void Print1040ZI(zbsStatus* status, std::uint16_t* done);
  void RunPrint(zbsStatus* status, std::uint16_t* done, ztfDocument* document, bool prompt);
  bool CheckEligibility(std::unique_ptr<zflPrintCheckJob>* checker);
  void CollectCurrentForm();
  // The printing dialog's template for the job over the form set.
  std::uint16_t SelectPrintDialogTemplate(ztfFormSetBase* formSet);

  // --- the options block the printing dialogs edit in place
  zflPrintOptions* GetOptions() { return &m_options; }
  std::uint16_t GetSupportingDetails() const { return m_options.supportingDetails; }
  void SetSupportingDetails(std::uint16_t on) { m_options.supportingDetails = on; }
  std::uint16_t GetPrintExtras() const { return m_options.extras; }
  void SetPrintExtras(std::uint16_t on) { m_options.extras = on; }
  std::uint32_t GetKind() const { return m_options.kind; }
  void SetKind(std::uint32_t kind) { m_options.kind = kind; }
  std::uint16_t GetPrintOrder() const { return m_options.frontToBack; }  // 1 front to back, 0 back to front
  void SetPrintOrder(std::uint16_t order) { m_options.frontToBack = order; }
  std::uint16_t GetCopies() const { return m_options.copies; }
  void SetCopies(std::uint16_t copies) { m_options.copies = copies; }
  std::uint16_t GetRecommended() const { return m_options.recommended; }
  void SetRecommended(std::uint16_t on) { m_options.recommended = on; }
  ztfFormBase* GetCurrentForm() const { return m_options.currentForm; }
  std::uint16_t GetEligibilityStatus() const { return m_eligibilityStatus; }

  ztfFormSetBase* GetFormSet() const { return m_options.formSet; }
  void SetFormSet(ztfFormSetBase* formSet) { m_options.formSet = formSet; }
  const std::vector<ztfFormBase*>& GetFormList() const { return m_forms; }
  const std::string& GetDocumentName() const { return m_documentName; }
  const zbsString& GetLibraryMessage() const { return m_libraryMessage; }
  zflPrintFactory* GetFactory() const { return m_factory.get(); }
  bool HasPrinterSettings() const { return m_options.devMode != nullptr && m_options.devNames != nullptr; }
  // The status of the last print before it was reported (0 printed); the
  // PDF file the last successful print wrote ("" for another printer).
  zbsStatus GetLastPrintStatus() const { return m_lastStatus; }
  const std::string& GetLastPrintedFile() const { return m_lastFile; }
  // The PDF files the prints since the last call wrote, in order; the list
  // starts empty again.
  std::vector<std::string> TakePrintedFiles() { return std::exchange(m_printedFiles, {}); }

 protected:
  std::vector<ztfFormBase*>& FormList() { return m_forms; }
  // Waits for pending calculations unless the queue is idle.
  static void WaitForCalculations(zbsStatus* status, std::uint16_t threshold);
  void FreePrinterSettings();
  // Prints on the device, through a printer DC made from the job's settings
  // when the device has none (zfl::kPrinterError when that fails).
  ZBS_NODISCARD zbsStatus PrintOnDevice(zflPrinterDevice* device, std::int32_t value);
  // Forgets the last PDF file; after a successful prompted print to the PDF
  // printer, offers to open the file.
  void OfferPrintedFile();
  // The name the print document (and a PDF file) takes.
  void SetDocumentName(std::string name) { m_documentName = std::move(name); }

 private:
  // Prints the document's return as the kind, without prompt.
  void PrintAs(zbsStatus* status, std::uint16_t* done, std::uint32_t kind);
  void AppendPass(zbsStatus* status, std::uint32_t category);

  zflPrintOptions m_options;
  std::vector<ztfFormBase*> m_forms;
  std::string m_documentName;
  std::uint16_t m_eligibilityStatus = 0;
  zbsString m_libraryMessage;
  std::unique_ptr<zflPrintFactory> m_factory;
  zbsStatus m_lastStatus = 0;
  std::string m_lastFile;
  std::vector<std::string> m_printedFiles;
  bool m_prompted = false;
};

// The print target of a return document: the job over that document.
class zflTaxDocumentPrintTarget : public zflFormsPrintJob {
 public:
  zflTaxDocumentPrintTarget(std::unique_ptr<zflPrintFactory> factory, ztfDocument* document);
  ztfDocument* GetDocument() override { return m_document; }
  // The selected forms; with supporting details on, also each
  // supporting-detail form whose parent is selected.
  void CollectSelectedForms(zbsStatus* status) override;
  // Prints the form set as the kind without dialog, check, confirmation,
  // calculation wait or message: the caller reports the status.
  ZBS_NODISCARD zbsStatus PrintFormSet(ztfFormSetBase* formSet, std::uint32_t kind);

  // Makes the named return of the document its current form set; null
  // (with the status set) when it cannot.
  using ReturnSwitch = std::function<ztfFormSetBase*(zbsStatus* status, const std::string& name)>;
  // Prints the return's state returns (the list's CollectStateReturns) one
  // after the other: each is made current through `goToReturn`, the
  // calculations are waited for, and its forms (CollectFormsToPrint) are
  // printed as a list. A state the return does not hold is skipped, and
  // all of them without a switch. Then the job's form set is `restore`.
  // The first failing step's status.
  ZBS_NODISCARD zbsStatus PrintStateReturns(ztfFormSetBase* restore, ztfDocument* document, zrnStatePrintList& list,
                                            const ReturnSwitch& goToReturn);

 private:
  ztfDocument* m_document;
};
