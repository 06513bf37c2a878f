/*
 * Runs the print commands of a tax return, from the menu command to the message about the outcome.
 * A command fills m_options with the form set, kind and default printer. RunPrint then checks that
 * the return qualifies, waits for calculations, asks the user where needed and prints through
 * PrintWithPrinterSettings, PrintOnDevice and PrintToDevice. PrintToDevice either collects forms
 * and gives them to the forms print request or has the 1040ZI library draw the return. The device
 * creates an abort handler for the length of a document, which keeps the main window disabled and
 * a status window up. The printer handles in m_options belong to the job and are freed after a
 * print, so a new print must fetch them again before it starts.
 */
#include "printing/jobs/zflFormsPrintJob.h"

#include <cmath>
#include <cstring>

#include "calc/zCalcQueue.h"
#include "calc/zflFormsPrintRequest.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweFormDialog.h"
#include "foundation/alloc.h"
#include "foundation/zbsPtrArray.h"
#include "interview/zouPrintOutlineAccess.h"
#include "interview/ztrEntities.h"
#include "platform/afx/afxWinApp.h"
#include "printing/device/zflFormsPrintRun.h"
#include "printing/device/zflPrintGuard.h"
#include "printing/device/zflPrintSession.h"
#include "printing/device/zflPrinterDC.h"
#include "printing/jobs/status.h"
#include "printing/jobs/zfl1040ZIPrintDll.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "printing/jobs/zrnStatePrintList.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/zafFileIO.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafDialog.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// Told when no program could show the PDF file the forms went to.
constexpr std::uint16_t kNoPdfViewerText = 12185;

// The kind of the entries of forms the tax authority had not finalized.
// The form kind of supporting details.
constexpr std::uint16_t kSupportingDetailsKind = 8;

// Null when the application has no main window, so callers that post, update or disable test it
// first.
HWND MainWindow() {
  afxWnd* main = afxGetMainWnd();
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

// Fills in the first "%s" and no other: "Saved %s" with "a.pdf" gives "Saved a.pdf". A text
// without the marker comes back unchanged, and a "%s" inside the value is not expanded again.
std::string Replace(std::string text, const std::string& value) {
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// The three button texts matter with the ZMB_CUSTOM3 style. The callers read the answers as
// IDCUSTOM1 for the first button up to IDCUSTOM1 + 2 for the third.
int Ask(const std::string& text, std::uint32_t style, std::uint16_t caption = kNoStringId,
        std::uint16_t b1 = kNoStringId, std::uint16_t b2 = kNoStringId, std::uint16_t b3 = kNoStringId) {
  zafMessageBox box(text, style, caption, nullptr, kNoStringId, 0, 0, b1, b2, b3);
  return box.DoModal();
}

// A print command that reaches a job while another print runs is refused
// (zfl::kPrintBusy as the job's last status) and the user is told to wait
// for the print that runs.
bool RefusedWhilePrinting(zbsStatus* last) {
  if (!zflPrintingGuard::IsPrinting()) return false;
  *last = zfl::kPrintBusy;
  (void)Ask(zafLoadText(kIdsPrintRunning), MB_OK | MB_ICONEXCLAMATION);  // only an OK to press
  return true;
}

// The print document's name: the return's file name; an unsaved return
// takes the name its Save As would propose (the taxpayer's).
std::string DocumentName(ztfDocument* document) {
  std::string name = document->GetFileName();
  if (name.empty())
    if (auto* files = dynamic_cast<zafFileIOBase*>(document->GetFileIO())) name = files->GetDefaultFileName(document);
  // Still empty when the document has no file name and its file object is not a zafFileIOBase.
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------
std::unique_ptr<zflPrinterDevice> zflPrintFactory::CreateOutputDevice(zbsStatus* status) {
  *status = 0;
  // The device receives this factory because its StartDoc asks the factory for the abort handler.
  return zbs::New<zflDocumentPrinterDevice>(status, this);
}

std::unique_ptr<zflPrintAbortHandler> zflPrintFactory::CreateAbortHandler(zbsStatus* status) {
  *status = 0;
  return zbs::New<zflPrintAbortHandler>(status, this);
}

// ---------------------------------------------------------------------------
namespace {
// Borrowed from the abort handler that owns the window. Begin sets it and the handler's destructor
// clears it, so it must not be deleted through this pointer.
zflPrintStatusWindow* g_statusDialog = nullptr;
}

zflPrintAbortHandler::zflPrintAbortHandler(zflPrintFactory* factory) : m_factory(factory) {}

// Undoes Begin. The main window is enabled before the status window is destroyed, because Windows
// can only hand activation to an enabled window. IsWindow covers a main window that was destroyed
// during the print.
zflPrintAbortHandler::~zflPrintAbortHandler() {
  if (m_disabled != nullptr && ::IsWindow(m_disabled)) ::EnableWindow(m_disabled, TRUE);
  if (m_dialog != nullptr) {
    // Cleared only while it still points to this handler's window; another handler may have put
    // its own window there since.
    if (g_statusDialog == m_dialog.get()) g_statusDialog = nullptr;
    m_dialog.reset();
  }
}

zflPrintStatusWindow* zflPrintAbortHandler::GetStatusDialog() { return g_statusDialog; }

// Steps taken here are undone by the destructor, not by the failing return. A caller that gets an
// error must therefore release the handler, or the main window stays disabled.
zbsStatus zflPrintAbortHandler::Begin(zflPrinterDevice* device) {
  // A window that is already disabled is left alone and not remembered, so the destructor does not
  // enable a window that someone else disabled.
  if (HWND main = MainWindow(); main != nullptr && ::IsWindowEnabled(main)) {
    ::EnableWindow(main, FALSE);
    m_disabled = main;
  }
  // A cancel left over from an earlier print would otherwise end this one at once.
  zflSetPrintCancelled(false);
  // GDI wants the abort procedure set before the document starts, which is why StartDoc calls
  // Begin ahead of the base class.
  if (device != nullptr && device->GetDC() != nullptr) (void)SetAbortProc(device->GetDC(), PrintAbortProc);
  zbsStatus status = 0;
  m_dialog = m_factory != nullptr ? m_factory->CreateStatusDialog(&status) : nullptr;
  // Without a factory the status is still 0 here, so kNoStatusDialog stands in and the failure is
  // not taken for success.
  if (m_dialog == nullptr) return status != 0 ? status : zbsStatus{zfl::kNoStatusDialog};
  g_statusDialog = m_dialog.get();
  m_dialog->Show();
  return 0;
}

// ---------------------------------------------------------------------------
zflDocumentPrinterDevice::zflDocumentPrinterDevice(zflPrintFactory* factory) : m_factory(factory) {}

zflDocumentPrinterDevice::~zflDocumentPrinterDevice() = default;

// The handler comes first and the document second. A failure in either releases the handler again,
// which enables the main window and takes the status window down.
zbsStatus zflDocumentPrinterDevice::StartDoc(const char* documentName, std::int32_t ignored) {
  zbsStatus status = 0;
  m_handler = m_factory != nullptr ? m_factory->CreateAbortHandler(&status) : nullptr;
  if (m_handler == nullptr) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  if ((status = m_handler->Begin(this)) != 0) {
    m_handler.reset();
    return status;
  }
  status = zflPrinterDevice::StartDoc(documentName, ignored);
  if (status != 0) m_handler.reset();
  return status;
}

// The handler goes after the base call, so the abort procedure and the status window last until
// the document is closed. It goes on failure too, since the main window must not stay disabled.
zbsStatus zflDocumentPrinterDevice::EndDoc() {
  const zbsStatus status = zflPrinterDevice::EndDoc();
  m_handler.reset();
  return status;
}

// Same order as EndDoc: the document is aborted first, then the main window comes back.
zbsStatus zflDocumentPrinterDevice::AbortDoc() {
  const zbsStatus status = zflPrinterDevice::AbortDoc();
  m_handler.reset();
  return status;
}

int zflDocumentPrinterDevice::UserCancelled() {
  (void)PrintAbortProc(GetDC(), 0);
  // The abort procedure was called just before, so a cancel recorded by that call already counts
  // in this answer.
  return zflIsPrintCancelled() ? 1 : 0;
}

// Sets the mode that FitFieldText reads. In leader text mode it may squeeze the text but takes no
// characters away. The earlier mode is put back whatever the status, so one drawing's mode does
// not leak into the next.
zbsStatus zflDocumentPrinterDevice::DrawLeaderText(const zfdRect& box, const zflTextRun* runs, int count,
                                                   std::uint16_t alignment, std::uint16_t leaderKind,
                                                   unsigned colour, bool fullBox) {
  const Mode before = m_mode;
  m_mode = Mode::kLeaderText;
  const zbsStatus status = zflPrinterDevice::DrawLeaderText(box, runs, count, alignment, leaderKind, colour, fullBox);
  m_mode = before;
  return status;
}

zbsStatus zflDocumentPrinterDevice::DrawField(const zfdRect& rect, const zfdFieldDrawing& field) {
  const Mode before = m_mode;
  // Value types 7 and 22 count as text and may lose characters at the end. Other values keep them
  // all, since a shortened amount would read as a different number.
  m_mode = field.valueType == 7 || field.valueType == 22 ? Mode::kTextValue : Mode::kOtherValue;
  const zbsStatus status = zflPrinterDevice::DrawField(rect, field);
  m_mode = before;
  return status;
}

// Tries two ways to bring a run into the room: a larger squeeze first, then, for text values,
// fewer characters. The run, width, breaks and squeeze are changed in place, so the caller sees
// the fitted result. A run without a known style returns kOk with only spread set.
zbsStatus zflDocumentPrinterDevice::FitFieldText(std::int32_t room, zflTextRun* run, std::int32_t* width,
                                                 std::int32_t* breaks, std::int32_t* squeeze, int justify,
                                                 bool* spread) {
  *spread = justify != 0;
  const zflFontStyle* style = GetFontStyle(run->style);
  if (style == nullptr) return zbs::kOk;
  // A smaller font first: the fitting size below the style's height, when
  // the style is taller than that and was not made smaller already. (A
  // squeeze of a style narrower than 40 percent narrows it instead.)
  const std::int32_t nominal = ScaleLength(style->points);
  // An example with a nominal size of 120, a margin of 80 and a made size of 120: the reduction is
  // 40, so a squeeze of 10 passes the test (110 > 40) and is raised to 120 - 40 = 80. A squeeze of
  // 90 leaves 30, fails the test and stays as it is.
  const std::int32_t margin = ScaleLength(kFittingSize);
  const std::int32_t made = static_cast<std::int32_t>(std::trunc(style->points * GetUnitX()));
  if (nominal > margin && style->widthPercent >= 40 && made - *squeeze > nominal - margin) {
    *squeeze = made - (nominal - margin);
    const zbsStatus measured = MeasureTextRuns(room, run, 1, width, breaks, nullptr, squeeze, 0, justify, spread);
    if (measured != zbs::kOk) return measured;
  }
  // Then a text loses characters at its end until it fits; an amount keeps
  // every digit.
  while (m_mode == Mode::kTextValue && *width > room && run->length > 0) {
    // Only the length shrinks; the characters stay where they are. The run is measured again each
    // time because the width depends on what is left. The loop ends at length 0 at the latest, so
    // a room too narrow for one character gives an empty run.
    --run->length;
    const zbsStatus measured = MeasureTextRuns(room, run, 1, width, breaks, nullptr, squeeze, 0, justify, spread);
    if (measured != zbs::kOk) return measured;
  }
  // A squeezed run is spread even when the caller asked for no justification.
  if (*squeeze > 0) *spread = true;
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zflFormsPrintJob, zafNamedTarget)
AFX_ON_COMMAND(kZflCmdPrintForms, OnPrintForms)
AFX_ON_UPDATE_COMMAND_UI(kZflCmdPrintForms, OnUpdatePrintForms)
AFX_ON_COMMAND(kZflCmdPrintCurrent, OnPrint)
AFX_ON_UPDATE_COMMAND_UI(kZflCmdPrintCurrent, OnUpdatePrint)
AFX_ON_COMMAND(kZflCmdPrintSetup, OnPrintSetup)
AFX_ON_COMMAND(kZflCmdPrintTestPage, OnPrintTestPage)
AFX_END_MESSAGE_MAP()

zflFormsPrintJob::zflFormsPrintJob(std::unique_ptr<zflPrintFactory> factory)
    : zafNamedTarget(kName), m_factory(std::move(factory)) {}

// Covers handles that a command left behind.
zflFormsPrintJob::~zflFormsPrintJob() { FreePrinterSettings(); }

// The handles are set to null after they are freed, so the print paths, ResetPrinterSettings and
// the destructor can each call this without freeing anything twice.
void zflFormsPrintJob::FreePrinterSettings() {
  GlobalFree(m_options.devMode);
  GlobalFree(m_options.devNames);
  m_options.devMode = nullptr;
  m_options.devNames = nullptr;
}

// Leaves the status untouched when there is no queue or nothing is pending, so the caller must set
// it to 0 beforehand.
void zflFormsPrintJob::WaitForCalculations(zbsStatus* status, std::uint16_t threshold) {
  ztfApp* app = GetTaxApp();
  if (app == nullptr || app->GetCalcQueue() == nullptr || app->GetCalcQueue()->CountPending(nullptr) == 0) return;
  CalcBusyWait(status, threshold, kIdsCompletingCalculations, kBusyWaitMinimumMs);
}

// With keep, only the printer and the blank forms switch are renewed. Without it the form set and
// current form are cleared too, so callers must set those after this call, not before.
void zflFormsPrintJob::ResetPrinterSettings(bool keep) {
  FreePrinterSettings();
  PRINTDLG pd;
  // Returns the default printer without showing a dialog. On success both handles become this
  // job's to free; on failure they stay null from the call above.
  pd.Flags = PD_RETURNDEFAULT;
  if (PrintDlg(&pd)) {
    m_options.devMode = pd.hDevMode;
    m_options.devNames = pd.hDevNames;
  }
  m_options.blankForms = 0;
  if (!keep) {
    m_options.formSet = nullptr;
    m_options.currentForm = nullptr;
  }
}

// --- commands ----------------------------------------------------------------
void zflFormsPrintJob::OnUpdatePrintForms(afxCmdUI* ui) {
  // The same test of IsPrinting that RefusedWhilePrinting makes, so the menu is greyed in the
  // state in which the command would be refused.
  ui->Enable(GetDocument() != nullptr && !zflPrintingGuard::IsPrinting());
}

void zflFormsPrintJob::OnUpdatePrint(afxCmdUI* ui) {
  ztfDocument* document = GetDocument();
  ztfFormBase* active = nullptr;
  if (document != nullptr && document->GetTaxReturn() != nullptr) {
    ztfFormSetMember* member = nullptr;
    document->GetTaxReturn()->GetActivePosition(nullptr, &member, nullptr, nullptr);
    // The active member of the form set need not be a form. The cast then gives null and the
    // command stays disabled.
    active = dynamic_cast<ztfFormBase*>(member);
  }
  ui->Enable(active != nullptr && !zflPrintingGuard::IsPrinting());
}

void zflFormsPrintJob::OnPrintForms() {
  if (RefusedWhilePrinting(&m_lastStatus)) return;
  ztfDocument* document = GetDocument();
  if (document == nullptr) return;
  // Must come before the form set is assigned, because a reset without keep clears it.
  ResetPrinterSettings(false);
  m_documentName = DocumentName(document);
  m_options.formSet = document->GetFormSet();
  zbsStatus status = 0;
  std::uint16_t done = 0;
  // The two results are dropped here: RunPrint shows the message itself and keeps the status in
  // m_lastStatus.
  RunPrint(&status, &done, document, true);
}

// Prints the active form straight away, without the print dialog, the eligibility check or the
// questions of ConfirmPrint. If the active member is not a form, the current form is null, the
// collected list is empty and the user is told there is nothing to print.
void zflFormsPrintJob::OnPrint() {
  if (RefusedWhilePrinting(&m_lastStatus)) return;
  ztfDocument* document = GetDocument();
  if (document == nullptr) return;
  ztfFormSetMember* member = nullptr;
  if (document->GetTaxReturn() != nullptr)
    document->GetTaxReturn()->GetActivePosition(nullptr, &member, nullptr, nullptr);
  ztfFormBase* active = dynamic_cast<ztfFormBase*>(member);
  ResetPrinterSettings(false);
  m_options.currentForm = active;
  m_documentName = DocumentName(document);
  m_options.formSet = document->GetFormSet();
  m_options.kind = zflPrintKind::kCurrentForm;
  zbsStatus status = 0;
  WaitForCalculations(&status, kBusyWaitThreshold);
  // OfferPrintedFile stays silent unless this is set. The user gave this command directly, so the
  // offer is wanted.
  m_prompted = true;
  if (status == 0) status = PrintWithPrinterSettings();
  // Saved before the report, which sets the local status back to 0.
  m_lastStatus = status;
  OfferPrintedFile();
  ReportPrintStatus(&status);
  FreePrinterSettings();
}

// Opens the properties of the default printer; the setup dialog is used only when no default
// printer name was found.
void zflFormsPrintJob::OnPrintSetup() {
  PRINTDLG defaults;
  defaults.Flags = PD_RETURNDEFAULT;
  std::string device;
  if (PrintDlg(&defaults)) {
    if (const auto* bytes = static_cast<const char*>(GlobalLock(defaults.hDevNames))) {
      DEVNAMES names;
      // The DEVNAMES block is a header followed by strings, and wDeviceOffset counts from the
      // start of the block. The name is copied into a std::string before the unlock, since the
      // memory is freed further down.
      std::memcpy(&names, bytes, sizeof names);
      device = bytes + names.wDeviceOffset;
      GlobalUnlock(defaults.hDevNames);
    }
  }
  GlobalFree(defaults.hDevMode);
  GlobalFree(defaults.hDevNames);
  if (!device.empty()) {
    HANDLE_PRINTER printer = nullptr;
    if (OpenPrinter(device.c_str(), &printer, nullptr)) {
      (void)PrinterProperties(MainWindow(), printer);
      ClosePrinter(printer);
    }
    return;
  }
  // No printer installed: the setup dialog says so. There is no printers
  // control panel to start; the printer's properties dialog stands for it
  // once a printer exists.
  PRINTDLG setup;
  setup.hwndOwner = MainWindow();
  setup.Flags = PD_PRINTSETUP;
  if (PrintDlg(&setup)) {
    // The handles are not kept. Callers that need the new choice fetch the default printer again
    // with ResetPrinterSettings(true).
    GlobalFree(setup.hDevMode);
    GlobalFree(setup.hDevNames);
  }
}

// Keeps the form set and current form, since a test page has nothing to do with them. Without a
// printer the setup is offered once; if there is still none, the command ends without a message.
void zflFormsPrintJob::OnPrintTestPage() {
  if (RefusedWhilePrinting(&m_lastStatus)) return;
  ResetPrinterSettings(true);
  if (!HasPrinterSettings()) {
    OnPrintSetup();
    ResetPrinterSettings(true);
    if (!HasPrinterSettings()) return;
  }
  m_documentName = zafLoadText(zflJobText::kTestPageName);
  zbsStatus status = 0;
  std::unique_ptr<zflPrinterDevice> device = m_factory->CreateOutputDevice(&status);
  if (device != nullptr) {
    // Marks a print as running until the end of this block, so that another print command is
    // refused meanwhile. This path does not go through the forms print run, which holds its own
    // guard.
    zflPrintingGuard guard;
    auto print = [&](zflPrinterDevice* on) -> zbsStatus {
      zbsStatus st = on->StartDoc(m_documentName.c_str());
      if (st != 0) return st;
      on->PrintTestPage();
      return on->EndDoc();
    };
    if (device->GetDC() != nullptr) {
      status = print(device.get());
    } else {
      // A device without its own context borrows this one. It is taken back before the block ends
      // because the device outlives it and would otherwise keep a pointer to a destroyed object.
      zflPrinterDC dc;
      if (!dc.CreateFromDevNames(1, m_options.devNames, m_options.devMode)) {
        status = zfl::kPrinterError;
      } else {
        device->UsePrinterDC(&dc);
        status = print(device.get());
        device->UsePrinterDC(nullptr);
      }
    }
  }
  m_lastStatus = status;
  ReportPrintStatus(&status);
  FreePrinterSettings();
}

// --- printing the return ------------------------------------------------------
void zflFormsPrintJob::PrintAs(zbsStatus* status, std::uint16_t* done, std::uint32_t kind) {
  // Without a document this returns before RunPrint has set status and done to 0, so callers
  // should start with both at 0.
  ztfDocument* document = GetDocument();
  if (document == nullptr) return;
  ResetPrinterSettings(false);
  m_documentName = DocumentName(document);
  m_options.formSet = document->GetFormSet();
  m_options.kind = kind;
  RunPrint(status, done, document, false);
}

void zflFormsPrintJob::PrintReturnForRecords(zbsStatus* status, std::uint16_t* done) {
  PrintAs(status, done, zflPrintKind::kRecords);
}

void zflFormsPrintJob::PrintReturnForFiling(zbsStatus* status, std::uint16_t* done) {
  PrintAs(status, done, zflPrintKind::kFiling);
}

void zflFormsPrintJob::Print1040ZI(zbsStatus* status, std::uint16_t* done) {
  PrintAs(status, done, zflPrintKind::kFiling1040ZI);
}

void zflFormsPrintJob::PrintFormList(zbsStatus* status, std::uint16_t* done, const std::vector<ztfFormBase*>& forms,
                                     std::uint32_t kind) {
  if (GetDocument() == nullptr) return;
  // Stored before PrintAs and used only with kGivenForms: for other kinds PrintToDevice clears the
  // list and collects its own forms.
  m_forms = forms;
  PrintAs(status, done, kind);
}

// Runs one print from start to report. With prompt the user chooses in the dialog and hears when
// the return does not qualify; without it the stored kind is used and a return that does not
// qualify ends quietly. Done becomes 1 only after a print that succeeded, so status 0 with done 0
// means that nothing was printed or that the failure was already reported.
void zflFormsPrintJob::RunPrint(zbsStatus* status, std::uint16_t* done, ztfDocument* document, bool prompt) {
  *status = 0;
  *done = 0;
  m_lastStatus = 0;
  m_lastFile.clear();
  m_prompted = prompt;
  if (RefusedWhilePrinting(&m_lastStatus)) {
    *status = m_lastStatus;
    return;
  }
  if (document != nullptr && document->GetTaxReturn() != nullptr) {
    ztfFormSetMember* member = nullptr;
    document->GetTaxReturn()->GetActivePosition(nullptr, &member, nullptr, nullptr);
    // Null when the active member is not a form.
    m_options.currentForm = dynamic_cast<ztfFormBase*>(member);
  }
  m_options.currentFormIndex = -1;
  std::unique_ptr<zflPrintCheckJob> checker;
  bool printing = true;
  if (prompt) {
    // Any answer but 1 means no print, including the 0 that RunPrintDialog gives when it could not
    // create the dialog.
    if (RunPrintDialog() != 1) {
      printing = false;
    } else if (!CheckEligibility(&checker)) {
      (void)Ask(zafLoadText(zflJobText::kNotEligible), MB_OK | MB_ICONEXCLAMATION);
      printing = false;
    }
  } else {
    if (!HasPrinterSettings()) {
      OnPrintSetup();
      // Reads the default printer again after the setup, keeping the form set and kind that
      // PrintAs has stored.
      ResetPrinterSettings(true);
    }
    if (!HasPrinterSettings()) return;
    if (!CheckEligibility(&checker)) printing = false;
  }
  bool waitCursor = false;
  if (printing) {
    BeginWaitCursor();
    waitCursor = true;
    WaitForCalculations(status, kBusyWaitThreshold);
    // A wait that failed or a question answered with no skips the print and leaves done at 0.
    if (*status == 0 && ConfirmPrint()) {
      *status = PrintWithPrinterSettings();
      if (*status == 0) *done = 1;
    }
  }
  // Kept before ReportPrintStatus sets the caller's status to 0. After a reported failure
  // GetLastPrintStatus is where the real outcome can be read, and PrintStateReturns relies on
  // that.
  m_lastStatus = *status;
  if (*done == 1) OfferPrintedFile();
  ReportPrintStatus(status);
  FreePrinterSettings();
  if (m_options.formSet != nullptr) {
    zbsStatus walk = 0;
    // Takes the selection mark off the forms of the set, also after a cancel or a failure, so that
    // this choice does not carry over into the next print.
    ztfFormIterator forms(&walk, m_options.formSet, 1, 0, 0, 0, ztfFormIterator::Conditions{});
    if (walk == 0)
      for (ztfFormBase* form = forms.First(); form != nullptr; form = forms.Next())
        form->ClearFlagBits(kPrintSelectionMark);
  }
  // The checker is held until the print and its report are over.
  checker.reset();
  if (waitCursor) EndWaitCursor();
}

INT_PTR zflFormsPrintJob::RunPrintDialog() {
  std::uint16_t templateId = SelectPrintDialogTemplate(m_options.formSet);
  // The paper dialog is used when the library cannot print this form set, so a 1040ZI kind left
  // from an earlier print is turned into a paper filing.
  if (templateId == kZflPaperPrintDialog && m_options.kind == zflPrintKind::kFiling1040ZI) m_options.kind = zflPrintKind::kFiling;
  zbsStatus status = 0;
  std::unique_ptr<zafDialog> dialog = m_factory->CreatePrintDialog(&status, templateId, this);
  if (dialog == nullptr) {
    m_lastStatus = status != 0 ? status : zbsStatus{zbs::kNoMemory};
    ReportPrintStatus(&status);
    return 0;
  }
  return dialog->RunModal();
}

// Later tests override earlier ones: the paper dialog is the start, an available library changes
// it, and the definition's flags have the last word. The library is loaded just for this question
// and released on return.
std::uint16_t zflFormsPrintJob::SelectPrintDialogTemplate(ztfFormSetBase* formSet) {
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  if (definition == nullptr) return kZflOtherPrintDialog;
  std::uint16_t templateId = kZflPaperPrintDialog;
  zbsStatus status = 0;
  zfl1040ZIPrintDll library(&status, formSet, 0, true);
  if (status == 0 && library.IsAvailable(formSet->GetName())) templateId = kZflPaperOr1040ZIPrintDialog;
  const std::int32_t flags = definition->GetFlags();
  // Needs bit 0x10000 set and bit 1 clear: flags 0x10000 select the all forms dialog, while
  // 0x10001 keeps the template chosen above.
  if ((flags & 0x10000) != 0 && (flags & 1) == 0) templateId = kZflAllFormsPrintDialog;
  return templateId;
}

// Answers whether the print may go on, and leaves the checker's own status in m_eligibilityStatus.
// The checker is handed to the caller, who decides how long it lives. The active form set of the
// return is preferred to the one in the options.
bool zflFormsPrintJob::CheckEligibility(std::unique_ptr<zflPrintCheckJob>* checker) {
  m_eligibilityStatus = 0;
  ztfDocument* document = GetDocument();
  ztfFormSetBase* subject = m_options.formSet;
  if (document != nullptr && document->GetTaxReturn() != nullptr &&
      document->GetTaxReturn()->GetActiveFormSet() != nullptr)
    subject = document->GetTaxReturn()->GetActiveFormSet();
  zbsStatus status = 0;
  switch (m_options.kind) {
    case zflPrintKind::kFiling1040ZI: {
      auto library = zbs::New<zfl1040ZIPrintDll>(&status, &status, subject, 0, true);
      if (library == nullptr || status != 0) return true;  // the print reports it
      const bool eligible = library->CheckEligibility(document);
      m_eligibilityStatus = library->GetStatus();
      *checker = std::move(library);
      return eligible;
    }
    case zflPrintKind::kFiling: {
      auto hardCopy = zbs::New<zflHardCopyChecker>(&status, subject, false);
      // With no checker the print is let through rather than refused, since false would tell the
      // user that the return does not qualify.
      if (hardCopy == nullptr) return true;
      const bool eligible = hardCopy->CheckEligibility();
      m_eligibilityStatus = hardCopy->GetStatus();
      *checker = std::move(hardCopy);
      return eligible;
    }
    case zflPrintKind::kRecords: {
      auto hardCopy = zbs::New<zflHardCopyChecker>(&status, subject, true);
      if (hardCopy == nullptr) return true;
      zbsStatus cleared = 0;
      // A print for the records is never refused. The checker only prepares the return, and the
      // status of that step does not affect the answer.
      hardCopy->PrepareForRecords(&cleared);
      *checker = std::move(hardCopy);
      return true;
    }
    default:
      return true;
  }
}

// Only filing prints and given forms are questioned. If the entry table holds entries for the form
// set, the user is asked about those; otherwise the e-file reply is looked up. True means print.
bool zflFormsPrintJob::ConfirmPrint() {
  if (m_options.kind != zflPrintKind::kFiling && m_options.kind != zflPrintKind::kGivenForms) return true;
  ztfApp* app = GetTaxApp();
  ztpEntryTable* table = app != nullptr ? app->GetEntryTable() : nullptr;
  ztfDocument* document = GetDocument();
  if (table != nullptr && m_options.formSet != nullptr && table->CountWithin(m_options.formSet) != 0) {
    zbsString name;
    if (zfdFormDefSet* definition = ztfFormSet::DefinitionOf(m_options.formSet)) definition->GetMessageName(name);
    const std::string text = Replace(zafLoadText(zflJobText::kErrorsInReturn), name.GetText());
    if (Ask(text, MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL, zflJobText::kConfirmCaption) != IDOK) return false;
    if (document == nullptr || m_options.formSet == nullptr) return false;
    (void)table->SetFilter(m_options.formSet);
    // Asked only after the first question was answered with OK, so a return with such entries gets
    // two boxes in a row.
    if (table->HasKindWithin(m_options.formSet, ztpEntryTable::kNotFinalizedKind)) {
      const std::string text = zafLoadText(zflJobText::kNotFinalized1) + zafLoadText(zflJobText::kNotFinalized2) +
                               zafLoadText(zflJobText::kUpdatePhone);
      // The answers follow the button order: IDCUSTOM1 is the update check, IDCUSTOM1 + 1 is
      // cancel and IDCUSTOM1 + 2 continues the print.
      const int answer = Ask(text, ZMB_CUSTOM3 | MB_ICONEXCLAMATION, kNoStringId,
                             zflJobText::kCheckUpdate, zflJobText::kCancel, zflJobText::kContinuePrinting);
      if (answer == IDCUSTOM1) {
        // Posted, not sent, so the command is handled from the message queue and not inside this
        // call. The false answer below ends the print.
        if (HWND main = MainWindow()) PostMessage(main, WM_COMMAND, kZflCmdCheckUpdate, 0);
        return false;
      }
      return answer == IDCUSTOM1 + 2;
    }
    return true;
  }
  std::int32_t state = 0;
  if (ztrEntityServices* services = ztrGetEntityServices();
      services != nullptr && document != nullptr && m_options.formSet != nullptr) {
    zbsStatus found = 0;
    state = services->FindEFileReply(&found, document->GetTaxReturn(), m_options.formSet->GetName());
    // A failed lookup counts as no reply, and the print goes on without a question.
    if (found != 0) state = 0;
  }
  if (state == ztr::kFilingUnconfirmed) {
    const std::string text = zafLoadText(zflJobText::kTransmission1) + zafLoadText(zflJobText::kTransmission2);
    // The order differs from the box above: here the first button continues and the third checks
    // the status.
    const int answer = Ask(text, ZMB_CUSTOM3 | MB_ICONEXCLAMATION, kNoStringId, zflJobText::kContinue,
                           zflJobText::kCancel, zflJobText::kCheckStatus);
    if (answer == IDCUSTOM1 + 2) {
      if (HWND main = MainWindow()) PostMessage(main, WM_COMMAND, kZflCmdCheckFilingStatus, 0);
      return false;
    }
    // Cancel and closing the box both count as no.
    return answer == IDCUSTOM1;
  }
  return true;
}

// Prints on the device's own context if it has one. Otherwise a context is made from the stored
// printer handles and lent to the device for this call, so ResetPrinterSettings must have run
// before. Only that second path looks for a PDF file.
zbsStatus zflFormsPrintJob::PrintOnDevice(zflPrinterDevice* device, std::int32_t value) {
  if (device->GetDC() != nullptr) return PrintToDevice(device, value);
  zflPrinterDC dc;
  if (!dc.CreateFromDevNames(1, m_options.devNames, m_options.devMode)) return zfl::kPrinterError;
  device->UsePrinterDC(&dc);
  const zbsStatus status = PrintToDevice(device, value);
  device->UsePrinterDC(nullptr);
  if (status == 0) {
    zbsString driver;
    // The file name is asked for through the context, so this has to happen before dc goes out of
    // scope.
    if (dc.GetDriverName(&driver) == 0 && std::strcmp(driver.GetText(), wsPdfDriverName) == 0)
      m_lastFile = wsLastPrintedFile(dc.GetSafeHdc());
    if (!m_lastFile.empty()) {
      // Keeps at most 16 names: the seventeenth pushes out the oldest.
      if (m_printedFiles.size() >= 16) m_printedFiles.erase(m_printedFiles.begin());  // nobody took them
      (void)zbs::Try([&] { m_printedFiles.push_back(m_lastFile); });  // a name not kept is not offered
    }
  }
  return status;
}

zbsStatus zflFormsPrintJob::PrintWithPrinterSettings() {
  zbsStatus status = 0;
  std::unique_ptr<zflPrinterDevice> device = m_factory->CreateOutputDevice(&status);
  if (device == nullptr) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  return PrintOnDevice(device.get(), 0);  // the forms print run holds the printing guard
}

// Collects the forms for the kind, then prints them, or hands the return to the 1040ZI library.
// The device must already have a context. A status from collecting ends the call before anything
// is drawn.
zbsStatus zflFormsPrintJob::PrintToDevice(zflPrinterDevice* device, std::int32_t value) {
  ztfDocument* document = GetDocument();
  if (m_options.formSet == nullptr && document != nullptr) m_options.formSet = document->GetFormSet();
  if (m_options.formSet == nullptr) return zbs::kNotSupported;
  if (HWND main = MainWindow()) ::UpdateWindow(main);
  // Given forms were put in the list by the caller and must survive; for the other kinds forms
  // left from an earlier print would be printed again.
  if (m_options.kind != zflPrintKind::kGivenForms) m_forms.clear();
  zbsStatus status = 0;
  switch (m_options.kind) {
    case zflPrintKind::kFiling: CollectFilingForms(&status); break;
    case zflPrintKind::kRecords:
    case zflPrintKind::kAllForms: CollectReturnForms(&status); break;
    case zflPrintKind::kReserved: CollectNoForms(&status); break;
    case zflPrintKind::kSelected: CollectSelectedForms(&status); break;
    case zflPrintKind::kCurrentForm: CollectCurrentForm(); break;
    // Given forms are already in the list, and the 1040ZI library reads the whole return, so
    // neither collects anything.
    default: break;
  }
  if (status != 0) return status;
  if (device->GetDC() == nullptr) return zfl::kPrinterError;
  if (m_options.kind == zflPrintKind::kFiling1040ZI) {
    ztfFormSetBase* active = document != nullptr && document->GetTaxReturn() != nullptr &&
                                     document->GetTaxReturn()->GetActiveFormSet() != nullptr
                                 ? document->GetTaxReturn()->GetActiveFormSet()
                                 : m_options.formSet;
    auto library = zbs::New<zfl1040ZIPrintDll>(&status, &status, active, value, true);
    if (library == nullptr) return zbs::kNoMemory;
    // The export must be written before PrintOn, because the library reads the return from that
    // file.
    if (status == 0) status = library->WriteReturnToTempFile(document, &m_documentName);
    if (status == 0) status = library->PrintOn(device, &m_libraryMessage);
    return status;  // the library goes, and its temporary file with it
  }
  if (m_forms.empty()) return zfl::jobs::kNothingToPrint;
  zbsObArray list;
  for (ztfFormBase* form : m_forms)
    if ((status = list.Append(form)) != 0) break;
  if (status == 0) {
    zflPrintValues values;
    // The job's switches under the names the print run uses for them.
    values.earlySteps = m_options.printForms;
    values.lateSteps = m_options.extras;
    values.orderFlag = m_options.frontToBack;
    values.copyCount = static_cast<std::int16_t>(m_options.copies);
    values.title = m_documentName;
    values.documentValue = 0;
    values.printer1 = m_options.skipEmptyPages;
    values.printer2 = m_options.skipEmptyAreas;
    zflPrintTarget target(device);
    zflFormsPrintRequest request(&list);
    // The last argument is the reverse of the switch: 0 for blank forms, 1 for filled ones.
    status = request.Print(&target, values, m_options.blankForms != 0 ? 0 : 1);
    // A failure after the user cancelled is turned into kPrintCancelled, for which
    // ReportPrintStatus shows no message. A print that succeeded stays a success even when a
    // cancel came late.
    if (device->UserCancelled() != 0 && status != 0) status = zfl::kPrintCancelled;
  }
  while (list.GetCount() != 0) (void)list.RemoveLast();  // the forms are the return's
  return status;
}

// --- collection -----------------------------------------------------------------
void zflFormsPrintJob::AppendPass(zbsStatus* status, std::uint32_t category) {
  zouPrintOutlineAccess access;
  std::vector<ztfFormBase*> list;
  // the pass's status is stored into *status
  (void)access.RunPass(status, m_options.formSet, &list, category, m_options.supportingDetails != 0);
  if (*status == 0) m_forms.insert(m_forms.end(), list.begin(), list.end());
}

void zflFormsPrintJob::CollectFilingForms(zbsStatus* status) { AppendPass(status, kZflFilingCategory); }

void zflFormsPrintJob::CollectReturnForms(zbsStatus* status) {
  std::uint32_t category = kZflAllCategory;
  if (m_options.kind != zflPrintKind::kAllForms) {
    // With all three switches at 0 the result is the filing category. Recommended at 1 gives the
    // recommended category, and recommended at 0 with extras or supporting details at 1 gives all.
    // The all forms kind skips the switches.
    category = m_options.recommended != 0 ? kZflRecommendedCategory : kZflAllCategory;
    if (m_options.recommended == 0 && m_options.supportingDetails == 0 && m_options.extras == 0) category = kZflFilingCategory;
  }
  AppendPass(status, category);
}

// The empty list makes PrintToDevice answer kNothingToPrint.
void zflFormsPrintJob::CollectNoForms(zbsStatus*) {}

// Takes the forms with the selection mark in the iterator's order. RunPrint removes the marks
// after the print, so they must be set again for another one.
void zflFormsPrintJob::CollectSelectedForms(zbsStatus* status) {
  if (*status != 0) return;
  ztfDocument* document = GetDocument();
  ztfFormSetBase* set = document != nullptr ? document->GetFormSet() : m_options.formSet;
  if (set == nullptr) return;
  ztfFormIterator forms(status, set, 1, 0, 0, 0, ztfFormIterator::Conditions{});
  if (*status != 0) return;
  for (ztfFormBase* form = forms.First(); form != nullptr; form = forms.Next())
    if ((form->GetFlags() & kPrintSelectionMark) != 0) m_forms.push_back(form);
  m_options.extras = 1;
}

void zflFormsPrintJob::CollectCurrentForm() {
  // Without a current form the list stays empty, which PrintToDevice answers with kNothingToPrint.
  if (m_options.currentForm != nullptr) m_forms.push_back(m_options.currentForm);
  m_options.extras = 1;
}

// --- the outcome ------------------------------------------------------------------
void zflFormsPrintJob::ReportPrintStatus(zbsStatus* status) {
  std::uint16_t text = 0;
  std::string message;
  switch (*status) {
    case 0:
    case zfl::kPrintCancelled:
    case zfl::jobs::kLibraryStopped: break;
    case zbs::kNoMemory: text = zflJobText::kPreparingError; break;
    case zfl::jobs::kPrinterNeedsService: text = zflJobText::kNeedsService; break;
    case zfl::jobs::kNothingToPrint: text = zflJobText::kNothingToPrint; break;
    case zfl::jobs::kLibraryMessage: message = m_libraryMessage.GetText(); break;
    default: text = zflJobText::kAttemptError; break;
  }
  if (text != 0) message = zafLoadText(text);
  // The library's message is shown even when it is empty, so that a failed library print does not
  // end in silence.
  if (!message.empty() || *status == zfl::jobs::kLibraryMessage)
    (void)Ask(message, MB_OK | MB_ICONEXCLAMATION);
  *status = 0;
}

// Only for prints the user started with a prompt and that left a file name. A yes that cannot open
// the file leads to a second box that names the file, so the user can find it.
void zflFormsPrintJob::OfferPrintedFile() {
  if (!m_prompted || m_lastFile.empty()) return;
  const std::string text = Replace(zafLoadText(zflJobText::kPdfWritten), m_lastFile);
  if (Ask(text, MB_YESNO | MB_ICONINFORMATION) == IDYES && !wsOpenPrintedFile(m_lastFile.c_str()))
    (void)Ask(Replace(zafLoadText(kNoPdfViewerText), m_lastFile), MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------------------
zflTaxDocumentPrintTarget::zflTaxDocumentPrintTarget(std::unique_ptr<zflPrintFactory> factory, ztfDocument* document)
    : zflFormsPrintJob(std::move(factory)), m_document(document) {}

// Also takes an unmarked supporting details form when its parent is marked and supporting details
// are switched on. Only the direct parent is looked at, so a details form under an unmarked form
// stays out even if a form higher up is marked.
void zflTaxDocumentPrintTarget::CollectSelectedForms(zbsStatus* status) {
  if (*status != 0) return;
  ztfFormSetBase* set = m_document != nullptr ? m_document->GetFormSet() : GetFormSet();
  if (set == nullptr) return;
  ztfFormIterator forms(status, set, 1, 0, 0, 0, ztfFormIterator::Conditions{});
  if (*status != 0) return;
  for (ztfFormBase* form = forms.First(); form != nullptr; form = forms.Next()) {
    if ((form->GetFlags() & kPrintSelectionMark) != 0) {
      FormList().push_back(form);
    } else if (GetSupportingDetails() != 0 && form->GetKind() == kSupportingDetailsKind &&
               form->GetParent() != nullptr && (form->GetParent()->GetFlags() & kPrintSelectionMark) != 0) {
      FormList().push_back(form);
    }
  }
  SetPrintExtras(1);
}

// Prints the state returns one after another and stops at the first failure. States without a form
// set in the document are passed over, as are all of them when no switch function is given. Once
// the loop has run, the form set is put back to restore, also after a failure.
zbsStatus zflTaxDocumentPrintTarget::PrintStateReturns(ztfFormSetBase* restore, ztfDocument* document,
                                                       zrnStatePrintList& list, const ReturnSwitch& goToReturn) {
  if (document == nullptr || document->GetTaxReturn() == nullptr) return zbs::kBadArgument;
  std::vector<std::string> states;
  zbsStatus status = list.CollectStateReturns(&states);
  for (const std::string& state : states) {
    if (status != 0) break;
    zbsStatus found = 0;
    if (!goToReturn || !document->HasFormSet(&found, state.c_str())) continue;
    // Switches to the state's return before its forms are collected. A null form set ends the loop
    // even when the status is 0.
    ztfFormSetBase* formSet = goToReturn(&status, state);
    if (status != 0 || formSet == nullptr) break;
    // The switch may have left calculations pending, so they are waited for before the forms are
    // chosen.
    if (ztfApp* app = GetTaxApp();
        app != nullptr && app->GetCalcQueue() != nullptr && app->GetCalcQueue()->CountPending(nullptr) != 0)
      CalcBusyWait(&status, kBusyWaitNever, kIdsCompletingCalculations, kBusyWaitMinimumMs);
    if (status != 0) break;
    std::vector<ztfFormBase*> forms;
    status = list.CollectFormsToPrint(state, formSet, zouPrintOutlineAccess::kPrintKind, &forms);
    // A state with nothing to print is skipped, so the user sees no message for it.
    if (status == 0 && !forms.empty()) {
      std::uint16_t done = 0;
      PrintFormList(&status, &done, forms, zflPrintKind::kGivenForms);
      // PrintFormList hands back status 0 after it has reported a failure, so the real one is
      // fetched here and stops the loop. If the user declined the print, the last status is 0 too
      // and the next state follows.
      if (status == 0 && done == 0 && GetLastPrintStatus() != 0) status = GetLastPrintStatus();
    }
  }
  SetFormSet(restore);
  return status;
}

// Prints one form set without dialog, eligibility check or questions, and shows no message of its
// own: the caller gets the status and has to report it.
zbsStatus zflTaxDocumentPrintTarget::PrintFormSet(ztfFormSetBase* formSet, std::uint32_t kind) {
  // Named after the return, as File > Print names it.
  if (m_document != nullptr) SetDocumentName(DocumentName(m_document));
  SetFormSet(formSet);
  // Keep is true because a full reset would clear the form set stored just above.
  ResetPrinterSettings(true);
  SetKind(kind);
  if (kind == zflPrintKind::kRecords) {
    // These values make CollectReturnForms choose the recommended category: supporting details 0,
    // extras 0, recommended 1.
    SetSupportingDetails(0);
    SetPrintExtras(0);
    SetRecommended(1);
  }
  zbsStatus status = 0;
  std::unique_ptr<zflPrinterDevice> device = GetFactory()->CreateOutputDevice(&status);
  if (device == nullptr) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  status = PrintOnDevice(device.get(), 0);
  // Frees the printer handles whatever the status, after PrintOnDevice has finished with them.
  FreePrinterSettings();
  return status;
}
