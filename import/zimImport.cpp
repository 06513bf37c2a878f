/*
 * Lets the user import a TXF file into a return and remove imported data again, and tells them how
 * it went. ImportTxf wraps ImportTxfFile, which chooses and opens the file, has the import
 * service's job read it and reports the outcome from the job's status and error list. The results
 * window reads its lines from that job through a plain pointer, so the job has to outlive the
 * window. Both commands meet in the main form set's conversion record: a successful import sets
 * its TXF flag, and a removal clears the flags.
 */
#include "import/zimImport.h"

#include <memory>

#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "import/zimSornellTarget.h"
#include "interview/ztrEntities.h"
#include "import/zimTransfer.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/import/zimTransferRecords.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "shell/framework/status.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdFileDialog.h"

namespace {

constexpr std::uint32_t kOffersImport = 0x80;  // definition flag of 12502 and 12503
// The print run of the results list.
constexpr std::uint16_t kResultsPrintTemplate = 8005;
constexpr std::uint16_t kResultsPrintFrames = 8000;
constexpr int kResultsPrintOption = 6;

// Adds MB_TASKMODAL to the caller's style and answers the id of the button pressed, so callers
// compare the result with IDYES or IDOK.
int Tell(const std::string& text, std::uint32_t style, std::uint16_t captionId = kNoStringId) {
  zafMessageBox box(text, style | MB_TASKMODAL, captionId);
  return box.DoModal();
}

// Not owned: nothing here deletes it, so whoever installs a question must keep it alive until it
// is replaced or set back to null.
zimRemovalQuestion* g_removalQuestion = nullptr;

}  // namespace

zimRemovalQuestion* zimSetRemovalQuestion(zimRemovalQuestion* question) {
  zimRemovalQuestion* previous = g_removalQuestion;
  g_removalQuestion = question;
  return previous;
}

zimRemovalQuestion* zimGetRemovalQuestion() { return g_removalQuestion; }

bool zimConfirmRemoval(std::uint16_t textId, std::uint32_t style) {
  // An installed question decides alone; the style counts only for the message box below.
  if (g_removalQuestion != nullptr) return g_removalQuestion->Confirm(textId);
  const int answer = Tell(zafLoadText(textId), style);
  // The style may carry OK or Yes buttons, so either id agrees. Any other answer leaves the data
  // in place.
  return answer == IDOK || answer == IDYES;
}

zimImportMessage zimMessageForImportStatus(zbsStatus status) {
  switch (status) {
    case 0:
    // A declined import is no error, so it is as silent as a successful one.
    case zbs::kCancelled: return {zimImportMessage::kNone, 0};
    case 10400:
    case 10401:
    case 120: return {zimImportMessage::kNotTxf, zimImport::kIdsNotTxf};
    case 117: return {zimImportMessage::kMissingFile, zimImport::kIdsMissingFile};
    // Any other status doubles as the id of its own text: zbs::kNoMemory, which is 3, gives string
    // 3.
    default: return {zimImportMessage::kStatusText, static_cast<std::uint16_t>(status)};
  }
}

std::string zimDirectoryOfExePath(const std::string& path) {
  std::string directory = path;
  while (directory.size() > 1) {
    // The character is read before it is dropped, which is why a backslash goes and a colon stays.
    // "D:\PM.EXE" shrinks to "D:\", loses the backslash and stops at "D:".
    const char last = directory.back();
    if (last == ':') break;
    directory.pop_back();
    if (last == '\\') break;
  }
  return directory;
}

// --- the results window ---------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimImportResultsDialog, zafDialog)
AFX_ON_COMMAND(zimImportResultsDialog::kPrint, OnPrint)
AFX_END_MESSAGE_MAP()

zimImportResultsDialog::zimImportResultsDialog(const zcvTxfImportJob* import)
    : zafDialog(kTemplate), m_import(import), m_list(kZwdNoContextMenu, false, afxGetMainWnd(), true) {}

// The template's list control only lends its place and font to the real list, which is created
// over it while the placeholder is hidden.
bool zimImportResultsDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  HWND placeholder = ::GetDlgItem(m_hWnd, kList);
  RECT rect{};
  if (placeholder != nullptr) {
    ::GetWindowRect(placeholder, &rect);
    // GetWindowRect answers screen coordinates, while a child window is placed in its parent's
    // client coordinates, so both corners are converted.
    POINT a{rect.left, rect.top};
    POINT b{rect.right, rect.bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    rect = RECT{a.x, a.y, b.x, b.y};
    ::ShowWindow(placeholder, SW_HIDE);
  }
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_WANTKEYBOARDINPUT |
                      LBS_HASSTRINGS | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY;
  if (m_list.CreateEx(0, "LISTBOX", "", style, rect, m_hWnd, 0)) {
    // The font is set before Fill, so it is already in place when the entries are added.
    if (placeholder != nullptr)
      ::SendMessage(m_list.GetSafeHwnd(), WM_SETFONT, ::SendMessage(placeholder, WM_GETFONT, 0, 0), 0);
    (void)Fill();  // what the list refused is left out
  }
  return true;
}

zbsStatus zimImportResultsDialog::Fill() {
  const std::size_t count = m_import != nullptr ? m_import->GetErrorCount() : 0;
  const std::size_t unlisted = m_import != nullptr ? m_import->GetUnlistedErrorCount() : 0;
  // The count of all errors goes into the heading text, bounded.
  std::string heading = zafLoadText(kIdsCount);
  // The number covers listed and unlisted errors together: 500 listed and 20 beyond the bound show
  // 520. A text without "%d" is shown unchanged.
  if (const std::size_t at = heading.find("%d"); at != std::string::npos)
    heading.replace(at, 2, std::to_string(count + unlisted));
  ::SetDlgItemText(m_hWnd, kCount, heading.c_str());
  HWND list = m_list.GetSafeHwnd();
  ::SendMessage(list, WM_SETREDRAW, 0, 0);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  zbsStatus status = 0;
  // The first refused entry ends the loop, but control still reaches the end of the method, where
  // redrawing is switched on again.
  for (std::size_t i = 0; i < count && status == 0; ++i) {
    const std::string text = m_import->GetErrorText(i);
    if (m_list.AddItem(text.c_str(), 0) < 0) status = zbs::kNoMemory;
  }
  // Added only when every listed error went in, so this line never follows a gap.
  if (unlisted != 0 && status == 0) {
    std::string more = zafLoadText(kIdsUnlisted);
    if (const std::size_t at = more.find("%d"); at != std::string::npos) more.replace(at, 2, std::to_string(unlisted));
    if (m_list.AddItem(more.c_str(), 0) < 0) status = zbs::kNoMemory;
  }
  ::SendMessage(list, WM_SETREDRAW, 1, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  return status;
}

void zimImportResultsDialog::OnPrint() {
  zwdListPrintJob job(&m_list, kIdsHeading, kResultsPrintTemplate, kResultsPrintFrames, kResultsPrintOption);
  char title[256] = {};
  ::GetWindowText(m_hWnd, title, sizeof title);
  if (job.Print(title, this) != 0) {
    ::MessageBeep(MB_ICONEXCLAMATION);  // not printed
    return;
  }
  if (job.GetPrintedFile().empty()) return;  // another printer than the PDF files'
  const std::string& file = job.GetPrintedFile();
  // The order of the tests matters: the viewer is started only after Yes, and the second message
  // appears only when that start fails.
  if (Tell(zimFormatText(kIdsPrintedTo, file), MB_YESNO | MB_ICONINFORMATION) == IDYES &&
      !wsOpenPrintedFile(file.c_str()))
    (void)Tell(zimFormatText(kIdsNoViewer, file), MB_OK | MB_ICONEXCLAMATION);
}

// --- the target ---------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimImport, zafNamedTarget)
AFX_ON_COMMAND(zimImport::kCmdImportTxf, OnImportTxf)
AFX_ON_COMMAND(zimImport::kCmdRemoveImported, OnRemoveImported)
AFX_ON_UPDATE_COMMAND_UI(zimImport::kCmdImportTxf, OnUpdateImport)
AFX_ON_UPDATE_COMMAND_UI(zimImport::kCmdRemoveImported, OnUpdateImport)
AFX_END_MESSAGE_MAP()

zimImport::zimImport(ztfDocument* document) : zafNamedTarget("zimImport"), m_document(document) {}

void zimImport::OnImportTxf() { (void)ImportTxf(0, false); }

void zimImport::OnRemoveImported() { RemoveImportedData(); }

// Serves both commands. A document without a main form set leaves the definition null, which
// disables them just as a missing service or an unset flag does.
void zimImport::OnUpdateImport(afxCmdUI* ui) {
  ztfFormSetBase* main = zimMainFormSet(m_document);
  zfdFormDefSet* definition = main != nullptr ? main->GetFormDefinition() : nullptr;
  ui->Enable(zcvGetImportService() != nullptr && definition != nullptr &&
             (definition->GetFlags() & kOffersImport) != 0);
}

zbsStatus zimImport::ImportTxf(int source, bool quiet) {
  if (source == 0) m_word = 0;
  // Cleared before each run, because ImportTxfFile sets it only when it has errors to list.
  m_errorsListed = false;
  const zbsStatus status = ImportTxfFile(source);
  // An import can answer 0 and still have listed errors; the results window was then the message.
  if (!quiet && source != 1 && status == 0 && !m_errorsListed)
    Tell(zafLoadText(kIdsCompleted), MB_OK | MB_ICONINFORMATION);
  return status;
}

bool zimImport::ChooseTxfFile(std::string* path) {
  zwdFileDialog dialog(true, kIdsFilter, kIdsDefaultExtension, kIdsTitle, OFN_FILEMUSTEXIST);
  // The finance program's path in the ini file only suggests where the dialog starts.
  // "C:\PM\PM.EXE" becomes "C:/PM/"; without an entry no folder is passed.
  zafIniSetting exePath(zafLoadText(kIdsIniFile).c_str(), zafLoadText(kIdsIniSection).c_str(),
                        zafLoadText(kIdsIniKey).c_str());
  std::string initial;
  if (exePath.GetLength() != 0) {
    std::string directory = zimDirectoryOfExePath(exePath.GetText());
    // The finance program writes DOS paths: its folder is looked for as
    // written, with "/" for "\".
    for (char& ch : directory)
      if (ch == '\\') ch = '/';
    if (!directory.empty()) initial = directory + "/";
  }
  if (dialog.DoModal(true, initial.empty() ? nullptr : initial.c_str()) != IDOK) return false;
  *path = dialog.GetChosenPath();
  return true;
}

zbsStatus zimImport::ImportTxfFile(int) {
  zcvImportService* service = zcvGetImportService();
  if (service == nullptr) return zaf::kNotBuilt;
  ztfFormSetBase* main = zimMainFormSet(m_document);
  zbsStatus status = 0;
  zimConversionSource* record = main != nullptr ? zimConversionSource::Get(&status, main) : nullptr;
  // Only Yes goes on with a second import; declining ends before a file is chosen. Without a
  // record the question is skipped.
  if (record != nullptr && record->IsDone(zimConversionSource::kTxfImported) &&
      Tell(zafLoadText(kIdsDuplicate), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return zbs::kCancelled;
  if (main == nullptr) return zim::kNoReturn;
  std::string path;
  if (!ChooseTxfFile(&path)) return zbs::kCancelled;
  zbsFile file(&status, path.c_str());
  if (status == 0) status = file.Open(zbsFile::kRead, true);
  if (status != 0) return status;

  std::unique_ptr<zwdAnimatedDialog> progress = zimShowImportingWindow();
  status = 0;
  std::unique_ptr<zcvTxfImportJob> import = service->ImportTxf(&status, main, &file);
  // A missing job with status 0 is turned into a failure, so that it cannot pass for a finished
  // import.
  if (import != nullptr && status == 0) status = import->Run();
  else if (status == 0) status = zbs::kNoMemory;
  // The progress window goes before any message or the results window comes up.
  if (progress != nullptr && progress->GetSafeHwnd() != nullptr) progress->DestroyWindow();
  progress.reset();

  const zimImportMessage message = zimMessageForImportStatus(status);
  if (message.kind == zimImportMessage::kNotTxf) {
    // A byte that cannot be text is told with its line.
    const std::size_t line = import != nullptr ? import->GetBadLine() : 0;
    std::string text = zafLoadText(line != 0 ? kIdsNotTxfLine : kIdsNotTxf);
    if (const std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(line));
    Tell(text, MB_OK | MB_ICONEXCLAMATION);
  } else if (message.kind == zimImportMessage::kMissingFile) {
    // The file name goes into the text without a fixed buffer.
    std::string text = zafLoadText(kIdsMissingFile);
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    Tell(text, MB_OK | MB_ICONEXCLAMATION, kIdsErrorCaption);
  }
  // Independent of the status: errors gathered before a failed run stopped are listed too.
  if (import != nullptr && import->GetErrorCount() != 0) {
    m_errorsListed = true;
    std::unique_ptr<zimImportResultsDialog> results = zbs::New<zimImportResultsDialog>(&status, import.get());
    if (results != nullptr)
      (void)results->RunModal();
    else
      Tell(zafLoadText(kIdsNoMemory), MB_OK | MB_ICONEXCLAMATION);
  }
  (void)file.Close();  // read only: nothing to lose
  import.reset();
  // This flag makes the next import ask about a duplicate. An import that listed errors but
  // answered 0 sets it as well.
  if (status == 0) {
    if (record != nullptr) record->SetDone(zimConversionSource::kTxfImported);
  } else if (message.kind == zimImportMessage::kStatusText) {
    // The other kinds were told above. A status without a product text, or with an empty one,
    // shows nothing here.
    zbsString text;
    if (ztfLoadProductString(message.textId, text) == 0 && text.GetLength() != 0)
      Tell(text.GetText(), MB_OK | MB_ICONSTOP, kIdsErrorCaption);
  }
  return status;
}

void zimShowReturnAfterRemoval(ztfDocument* document) {
  // Any form window still open is enough to leave the view alone.
  if (document == nullptr || !document->GetFormWindows().empty()) return;
  // In the interview its screens show the return.
  if (GetInterviewModeValue(document) != 0) return;
  if (ztfFormBase* main = document->GetMainForm(); main != nullptr)
    (void)document->ShowForm(main, 0, 0);  // a form that cannot show leaves the frame as it is
}

// Items go first, then the calculation they started is waited for, and only then the forms, which
// are left alone if the status is no longer 0.
void zimImport::RemoveImportedData() {
  if (m_document == nullptr) return;
  zcvImportService* service = zcvGetImportService();
  ztfFormSetBase* main = zimMainFormSet(m_document);
  if (service == nullptr || main == nullptr) return;
  if (!zimConfirmRemoval(kIdsRemoveQuestion, MB_OKCANCEL)) return;
  zbsStatus status = service->RemoveImportedItems(main);
  // The calculation the removal started is drained behind the removal's
  // own status window, shown whatever the amount of work.
  CalcBusyWait(&status, 0, kIdsRemoving, kBusyWaitMinimumMs);
  if (status == 0) status = service->RemoveImportedForms(main);
  // A status of its own, so that fetching the record neither depends on the removal's result nor
  // changes it.
  zbsStatus made = 0;
  if (zimConversionSource* record = zimConversionSource::Get(&made, main)) record->ClearAll();
  (void)status;  // what was removed stays removed; the flags say nothing is imported now
  // Comes last, because only now is it known whether any form window is left.
  zimShowReturnAfterRemoval(m_document);
}
