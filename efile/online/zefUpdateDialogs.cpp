/*
 * Runs the one-click update dialog and the details dialogs that show and print what the updates
 * contain. On opening, the dialog posts a check command to itself. RunCheck then loads the
 * installed components into the shared catalog, lets the online session fill in the offers, and
 * enables Update and Details if something is left to offer. OnUpdate downloads through the session
 * kept from the check, so a check has to come first. Progress returns through a static callback
 * that finds the dialog by a global pointer. IDOK ends the dialog after a complete download;
 * nothing is installed here.
 */
#include "efile/online/zefUpdateDialogs.h"

#include <algorithm>
#include <cctype>

#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefUpdateCatalog.h"
#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winini/profile.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zwdTextPrintJob.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdStatus.h"
#include "toolkit/zwdTextPageView.h"

namespace {

constexpr const char* kHelpTopic = "Scr8663";
constexpr int kPrintMargin = 100;
// A negative LOGFONT height asks for the height of the characters themselves, without the internal
// leading of the cell.
constexpr LONG kPrintFontHeight = -14;
// The print run's status dialog, its frame bitmap and frame count.
constexpr std::uint32_t kPrintDialog = 10005;
constexpr std::uint32_t kPrintAnimation = 8000;
constexpr std::uint32_t kPrintFrames = 6;
// How long the pointer rests on Update or Details before its tip shows.
constexpr std::uint16_t kTipDelay = 500;

// The transfer callback is a static function without a context argument, so this pointer is how it
// reaches the dialog. OnUpdate sets it just around DownloadUpdates; at other times records pass
// through without touching a dialog.
zefOneClickUpdateDialog* g_current = nullptr;

// The one "%s" of a format replaced by the value (the rest stays as it is).
std::string Fill(const std::string& format, const std::string& value) {
  const std::size_t at = format.find("%s");
  // Only the first "%s" is filled, and the value is not searched again, so a "%s" inside it stays
  // as text. A format without one comes back unchanged and the value is dropped.
  return at == std::string::npos ? format : format.substr(0, at) + value + format.substr(at + 2);
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // signed char gives for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void EnableItem(HWND dialog, int id, bool enable) {
  if (HWND item = ::GetDlgItem(dialog, id)) ::EnableWindow(item, enable ? TRUE : FALSE);
}

// The low four bits of a button's style hold its type. Those alone are exchanged and the other
// style bits kept; TRUE redraws the button at once. A missing button is ignored.
void SetDefaultButton(HWND dialog, int id, bool isDefault) {
  HWND button = ::GetDlgItem(dialog, id);
  if (button == nullptr) return;
  const LONG_PTR style = ::GetWindowLongPtr(button, GWL_STYLE);
  const LONG_PTR kind = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  ::SendMessage(button, BM_SETSTYLE, static_cast<WPARAM>((style & ~static_cast<LONG_PTR>(0xF)) | kind), TRUE);
}

}  // namespace

// Works in whole numbers from the average rate since the start. With 3,000,000 bytes in total and
// 1,000,000 done after 10,000 ms, the rate is 100 bytes per ms, 2,000,000 bytes remain, so 20,000
// ms or "20 sec". The copied size reads 976.5 KB: 976 whole KB and 576 bytes over, 576 * 100 /
// 1024 = 56, and 56 / 10 = 5 tenths.
std::string zefUpdateUi::FormatTimeLeft(std::uint64_t total, std::uint64_t done, std::uint64_t elapsedMs) {
  // At least 1 ms, since the first record of a file arrives with an elapsed time of 0 and would
  // divide by zero.
  const std::uint64_t elapsed = std::max<std::uint64_t>(elapsedMs, 1);
  const std::uint64_t rate = done / elapsed;  // bytes per millisecond
  // A rate below one byte per ms rounds to 0 and must not be divided by; the time left then reads
  // 0 sec. The test total > done keeps the unsigned subtraction from wrapping.
  const std::uint64_t remaining = rate != 0 && total > done ? (total - done) / rate : 0;
  const std::uint64_t seconds = remaining / 1000;
  const std::uint64_t hours = seconds / 3600;
  // Hours and minutes are left out when 0, the seconds never: 3725 seconds read "1 hr 2 min 5
  // sec", 3600 read "1 hr 0 sec".
  const std::uint64_t minutes = (seconds / 60) % 60;
  std::string time;
  if (hours > 0) time += std::to_string(hours) + " hr ";
  if (minutes > 0) time += std::to_string(minutes) + " min ";
  time += std::to_string(seconds % 60) + " sec";
  const std::uint64_t tenths = ((done % 1024) * 100 / 1024) / 10;
  return "Estimated time left: " + time + " (" + std::to_string(done / 1024) + "." + std::to_string(tenths) +
         " KB copied)";
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zefOneClickUpdateDialog, zafDialog)
AFX_ON_COMMAND(zefUpdateUi::kUpdate, OnUpdate)
AFX_ON_COMMAND(zefUpdateUi::kDetails, OnDetails)
AFX_ON_COMMAND(zefUpdateUi::kHelp, OnHelp)
AFX_ON_COMMAND(zefUpdateUi::kCmdCheck, OnCheck)
AFX_ON_WM_ACTIVATE()
AFX_END_MESSAGE_MAP()

zefOneClickUpdateDialog::zefOneClickUpdateDialog(std::uint16_t templateId, zefUpdateCatalog* catalog,
                                                 std::uint32_t productCode, afxWnd* parent)
    : zafDialog(templateId, parent), m_catalog(catalog), m_productCode(productCode) {}

// The global pointer goes first, so that a callback arriving while the session is torn down no
// longer finds this dialog. Another dialog's pointer is left alone.
zefOneClickUpdateDialog::~zefOneClickUpdateDialog() {
  if (g_current == this) g_current = nullptr;
  m_session.reset();
  if (m_bar != nullptr && m_bar->GetSafeHwnd() != nullptr) m_bar->DestroyWindow();
}

zefOneClickUpdateDialog* zefOneClickUpdateDialog::GetCurrent() { return g_current; }

// Update and Details stay disabled until OfferUpdates. The check is posted, not called, so that
// initialisation finishes before the network work starts.
bool zefOneClickUpdateDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  SetStatusText(GetText(0));
  EnableItem(m_hWnd, zefUpdateUi::kUpdate, false);
  EnableItem(m_hWnd, zefUpdateUi::kDetails, false);
  // Tips for Update and Details, kept by the dialog's flyover.
  const int buttons[] = {zefUpdateUi::kUpdate, zefUpdateUi::kDetails};
  // The index also picks the tip in GetTipTextId, so the order of buttons must agree with it: 0 is
  // Update, 1 is Details.
  for (int i = 0; i < 2; ++i) {
    if (HWND button = ::GetDlgItem(m_hWnd, buttons[i]))
      (void)AddFlyoverTool(button, GetTipTextId(i), nullptr, kZwdAnyTool, kZwdTipWrap, nullptr, kTipDelay, nullptr,
                           nullptr);  // a dialog without tips works all the same
  }
  CenterWindowOnParent(m_hWnd, 0, 0);
  ::PostMessage(m_hWnd, WM_COMMAND, zefUpdateUi::kCmdCheck, 0);
  return true;
}

// Cancel is disabled first so that it is not pressed twice. A check or download that then returns
// kCancelled leaves quietly and sets no further status text, because the dialog is already ending.
void zefOneClickUpdateDialog::OnCancel() {
  EnableItem(m_hWnd, IDCANCEL, false);
  zefOnlineSession::RequestInternetCancel();
  EndDialog(IDCANCEL);
}

// Failure shows in two ways: no object, with the reason copied to *status, or an object whose
// constructor was handed status and left it nonzero. A caller must test both, as RunCheck does.
std::unique_ptr<zefOnlineSession> zefOneClickUpdateDialog::CreateSession(std::uint16_t* status) {
  zbsStatus made = 0;
  auto session = zbs::New<zefOnlineSession>(&made, true, false, 0, status, 1, 1);
  if (session == nullptr) *status = made;
  return session;
}

std::unique_ptr<zafDialog> zefOneClickUpdateDialog::CreateDetailsDialog(std::uint16_t templateId,
                                                                        zefUpdateCatalog* catalog) {
  zbsStatus status = 0;
  return zbs::New<zefUpdateDetailsDialog>(&status, templateId, catalog, this);
}

// The kinds as used here: 0 on opening, 1 for a problem, 3 when nothing is offered, 4 when updates
// are offered, 5 when the download starts, 6 when it fails. Kind 2 is no message but the list of
// INI names given to LoadInstalled. A kind out of range gives an empty string.
std::string zefOneClickUpdateDialog::GetText(int kind) const {
  if (kind < 0 || static_cast<std::size_t>(kind) >= std::size(zefUpdateUi::kTextIds)) return std::string();
  return zafLoadText(zefUpdateUi::kTextIds[kind]);
}

std::uint16_t zefOneClickUpdateDialog::GetTipTextId(int button) const {
  return button == 0 ? zefUpdateUi::kIdsUpdateTip : button == 1 ? zefUpdateUi::kIdsDetailsTip : 0;
}

std::string zefOneClickUpdateDialog::GetStatusText() const {
  char buffer[1024] = {};
  ::GetDlgItemText(m_hWnd, zefUpdateUi::kText, buffer, sizeof buffer);
  return buffer;
}

void zefOneClickUpdateDialog::SetStatusText(const std::string& text) {
  ::SetDlgItemText(m_hWnd, zefUpdateUi::kText, text.c_str());
}

bool zefOneClickUpdateDialog::CheckForUpdates() { return RunCheck(zefOnlineSession::InternetTransferDone); }

// Returns true only when at least one update is offered. The update flags are set from IsCurrent
// after the installed components are merged in and before DropUnneeded thins the list, so keep
// these three steps in order.
bool zefOneClickUpdateDialog::RunCheck(ICStatusCallback callback) {
  const std::string problem = GetText(1);
  if (m_catalog == nullptr || m_catalog->LoadInstalled(GetText(2)) != 0 || m_catalog->GetInstalled().empty()) {
    SetStatusText(problem);
    return false;
  }
  // The session is kept for OnUpdate and for later checks. One that reports an error is dropped,
  // so the next check makes a new one.
  if (m_session == nullptr) {
    std::uint16_t status = 0;
    m_session = CreateSession(&status);
    if (m_session == nullptr || status != 0) {
      m_session.reset();
      SetStatusText(problem);
      return false;
    }
  }
  const int result = m_session->CheckForUpdates(m_catalog, m_productCode, callback);
  if (result == zefOnlineSession::kCancelled) return false;
  if (result != zefOnlineSession::kDone) {
    SetStatusText(problem);
    return false;
  }
  if (m_catalog->MergeInstalled() != 0) return false;
  for (zefUpdateComponent& component : m_catalog->GetUpdates()) component.update = !component.IsCurrent();
  m_catalog->DropUnneeded();
  if (m_catalog->GetUpdates().empty()) {
    SetStatusText(GetText(3));
    return false;
  }
  OfferUpdates();
  return true;
}

// The default style is taken from Cancel before Update gets it, so that two buttons never show it
// together; with the focus on Update as well, Enter starts the download.
void zefOneClickUpdateDialog::OfferUpdates() {
  SetStatusText(GetText(4));
  EnableItem(m_hWnd, zefUpdateUi::kUpdate, true);
  EnableItem(m_hWnd, zefUpdateUi::kDetails, true);
  SetDefaultButton(m_hWnd, IDCANCEL, false);
  SetDefaultButton(m_hWnd, zefUpdateUi::kUpdate, true);
  if (HWND update = ::GetDlgItem(m_hWnd, zefUpdateUi::kUpdate)) ::SetFocus(update);
}

// Called before and after a download. m_newFile makes the very first record count as a new file,
// and a start tick of 0 means the clock has not started.
void zefOneClickUpdateDialog::ResetProgress() {
  m_startTick = 0;
  m_fileIndex = 0;
  m_lastDone = 0;
  m_lastPercent = 0;
  m_newFile = true;
}

void zefOneClickUpdateDialog::OnActivate(UINT state, HWND other, BOOL minimized) {
  if (state == WA_INACTIVE) (void)HideFlyoverTip(m_hWnd);  // answers only whether the dialog has tips
  zafDialog::OnActivate(state, other, minimized);
}

void zefOneClickUpdateDialog::OnUpdate() {
  (void)HideFlyoverTip(m_hWnd);  // answers only whether the dialog has tips
  SetStatusText(GetText(5));
  // Disabled before the transfer so that a second click cannot start another download over this
  // one.
  EnableItem(m_hWnd, zefUpdateUi::kUpdate, false);
  if (m_session == nullptr || m_catalog == nullptr) {
    SetStatusText(GetText(1));
    return;
  }
  g_current = this;
  ResetProgress();
  CreateProgressBar();
  // The callback needs g_current and fresh progress counters, so both are set before this call,
  // and the pointer is cleared as soon as it returns. The catalog is saved before the result is
  // looked at, which covers cancelled and failed runs too.
  const int result = m_session->DownloadUpdates(m_catalog, m_productCode, OneClickTransferCallback);
  g_current = nullptr;
  ResetProgress();
  (void)m_catalog->Save();  // what was downloaded is remembered when it can be; the next check finds the rest
  if (result == zefOnlineSession::kCancelled) return;  // the dialog is ending
  if (result != zefOnlineSession::kDone) {
    SetStatusText(GetText(6));
    return;
  }
  const std::string debug = zefUpdate::ReadProgramSetting("OnLine", "UpdateDebug", "");
  // Only the exact value "1" brings up the question. No ends the dialog with IDCANCEL, so the
  // caller does not see the IDOK that Finish gives.
  if (debug.size() == 1 && debug[0] == '1') {
    zafMessageBox box("Download complete, Do you want to apply update(s) NOW?", MB_YESNO);
    box.SetCaption("DEBUG");
    if (box.DoModal(this) == IDNO) {
      EndDialog(IDCANCEL);
      return;
    }
  }
  Finish();
}

// The bar is created here if the download did not manage it. UpdateWindow paints the new text
// right away, since the dialog is about to end and would otherwise close before showing it.
void zefOneClickUpdateDialog::Finish() {
  CreateProgressBar();
  SetProgress(100);
  SetStatusText(zafLoadTextOr(zefUpdateUi::kIdsInstalling, "Installing the updates ..."));
  if (m_hWnd != nullptr) ::UpdateWindow(m_hWnd);
  EndDialog(IDOK);
}

void zefOneClickUpdateDialog::OnDetails() {
  std::unique_ptr<zafDialog> details = CreateDetailsDialog(zefUpdateUi::kDetailsTemplate, m_catalog);
  if (details == nullptr) {
    zafMessageBox box(GetText(1), MB_OK);
    (void)box.DoModal();  // a notice: its answer means nothing
    return;
  }
  (void)details->DoModal();  // the details only inform
}

void zefOneClickUpdateDialog::OnHelp() {
  if (auto* app = dynamic_cast<ztfApp*>(GetAppObject())) (void)app->ShowHelpTopic(kHelpTopic);  // 0: no help yet
}

// The index counts transfers from 0, so the label names the right file as long as transfers follow
// the order of the catalog. An index past the end changes nothing.
void zefOneClickUpdateDialog::ShowFileProgress(std::size_t index) {
  if (m_catalog == nullptr || index >= m_catalog->GetUpdates().size()) return;
  const zefUpdateComponent& update = m_catalog->GetUpdates()[index];
  std::string label = Fill(zafLoadTextOr(zefUpdateUi::kIdsFileOf, "%s: File %ld of %ld"), update.GetTransferFileName());
  // Each round replaces the first "%ld" still left, so the file number goes in before the count:
  // index 0 of 3 updates gives "File 1 of 3".
  for (const std::size_t number : {index + 1, m_catalog->GetUpdates().size()}) {
    const std::size_t at = label.find("%ld");
    if (at != std::string::npos) label.replace(at, 3, std::to_string(number));
  }
  ::SetDlgItemText(m_hWnd, zefUpdateUi::kFileLabel, label.c_str());
  SetStatusText(Fill(zafLoadTextOr(zefUpdateUi::kIdsDownloading, "Downloading %s..."), update.displayName));
}

// May be called repeatedly; an existing bar is kept. The bar fills the client area of a
// placeholder control. If it cannot be created, m_bar stays null, SetProgress does nothing, and
// the download goes on without a bar.
void zefOneClickUpdateDialog::CreateProgressBar() {
  if (m_bar != nullptr) return;
  HWND frame = ::GetDlgItem(m_hWnd, zefUpdateUi::kProgressBar);
  RECT rect{};
  if (frame == nullptr || !::GetClientRect(frame, &rect)) return;
  zbsStatus status = 0;
  m_bar = zbs::New<zwdProgressWindow>(&status);
  if (m_bar != nullptr && !m_bar->Create(frame, rect, zefUpdateUi::kProgressBar, nullptr)) m_bar.reset();
}

void zefOneClickUpdateDialog::SetProgress(int percent) {
  if (m_bar == nullptr) return;
  m_bar->SetPos(percent);
  m_bar->UpdateWindow();
}

// Turns one transfer record into the file label, the bar and the time text. While the total is 0
// the file is still named, but there is no percentage or estimate.
void zefOneClickUpdateDialog::OnTransferProgress(const ICTransferStatus& record) {
  const std::uint64_t total = record.receiveTotal;
  const std::uint64_t done = record.received;
  // The first record of a transfer, or one that starts over from fewer
  // bytes: the next file.
  if (m_newFile || done < m_lastDone) {
    m_newFile = false;
    // The clock restarts with each file, so the estimate covers the current file and not the whole
    // set.
    m_startTick = 0;
    ShowFileProgress(m_fileIndex);
    ++m_fileIndex;
    m_lastDone = 0;
  }
  if (total == 0) return;
  const bool moved = done != m_lastDone;
  m_lastDone = done;
  // Capped so that more bytes than announced still give 100. For example, 250,000 of 1,000,000
  // gives 25. The bar is repainted only when this whole number changes, which also takes it back
  // down when the next file begins.
  const std::uint64_t percent = std::min<std::uint64_t>(done, total) * 100 / total;
  if (percent != m_lastPercent) {
    SetProgress(static_cast<int>(percent));
    m_lastPercent = percent;
  }
  const std::uint32_t now = GetTickCount();
  // 0 is reserved for a clock not yet started, so a tick count of 0 is stored as 1.
  if (m_startTick == 0) m_startTick = now != 0 ? now : 1;
  const std::string text = zefUpdateUi::FormatTimeLeft(total, done, now - m_startTick);
  // The text is rewritten only when the byte count changed, so repeated records do not make it
  // flicker.
  if (moved) {
    ::SetDlgItemText(m_hWnd, zefUpdateUi::kStatusText, text.c_str());
    if (HWND line = ::GetDlgItem(m_hWnd, zefUpdateUi::kStatusText)) ::UpdateWindow(line);
  }
}

// Kind 0 carries progress and kind 1 marks the end of a transfer. Every call is passed on to
// InternetTransferDone and its answer returned, so the session sees what it would see without the
// dialog.
std::uint16_t zefOneClickUpdateDialog::OneClickTransferCallback(std::int32_t kind, ICTransferStatus* record) {
  if (kind == 0 && record != nullptr && record->phase == IC_PHASE_DOWNLOADING && g_current != nullptr)
    g_current->OnTransferProgress(*record);
  if (kind == 1 && g_current != nullptr) {
    // A transfer quick enough to give no progress record still names its
    // file once; the next record starts the next file.
    if (g_current->m_newFile) g_current->ShowFileProgress(g_current->m_fileIndex++);
    // The byte count alone cannot show every change of file: after a file of 2,000 bytes, a next
    // one whose first record says 8,000 has not gone backwards.
    g_current->m_newFile = true;
  }
  return zefOnlineSession::InternetTransferDone(kind, record);
}

// ---------------------------------------------------------------------------
bool zefUpdateDetailsDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  CenterWindowOnParent(m_hWnd, 0, 0);
  // The text is kept in m_text because the printable dialog prints from it later.
  m_text = m_catalog != nullptr ? BuildText(*m_catalog) : std::string();
  ::SetDlgItemText(m_hWnd, zefUpdateUi::kText, m_text.c_str());
  return true;
}

// Writes a program folder heading whenever the INI name differs from that of the update before, so
// updates of one product share a heading only when they stand together. Names are compared after
// ".INI" is added, so "abc" and "abc.INI" count as the same, but the comparison is case-sensitive.
std::string zefUpdateDetailsDialog::BuildText(const zefUpdateCatalog& catalog) {
  std::string text;
  std::string previous;
  for (const zefUpdateComponent& update : catalog.GetUpdates()) {
    const std::string ini = update.ini.find('.') == std::string::npos ? update.ini + ".INI" : update.ini;
    if (ini != previous) {
      char folder[zefUpdate::kMaxValue + 1] = {};
      GetPrivateProfileString("UninstallInfo", "ProgramFolder", "", folder, sizeof folder,
                              ResolveProfilePath(ini.c_str()).c_str());
      text += std::string("**** ") + folder + " ****\r\n\r\n";
      previous = ini;
    }
    text += Upper(update.description) + "\r\n" + update.details + "\r\n\r\n";
  }
  return text;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zefPrintableUpdateDetailsDialog, zefUpdateDetailsDialog)
AFX_ON_COMMAND(zefUpdateUi::kPrint, OnPrint)
AFX_END_MESSAGE_MAP()

zefPrintableUpdateDetailsDialog::~zefPrintableUpdateDetailsDialog() {
  if (m_printFont != nullptr) DeleteObject(m_printFont);
}

// Makes a copy of the dialog's font at the print height; the copy belongs to this object, and the
// destructor deletes it. If the text control or the font's description cannot be had, m_printFont
// stays null and OnPrint does nothing.
bool zefPrintableUpdateDetailsDialog::OnInitDialog() {
  zefUpdateDetailsDialog::OnInitDialog();
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  LOGFONT description{};
  if (::GetDlgItem(m_hWnd, zefUpdateUi::kText) != nullptr && font != nullptr &&
      GetObject(font, sizeof description, &description) == static_cast<int>(sizeof description)) {
    description.lfHeight = kPrintFontHeight;
    m_printFont = CreateFontIndirect(&description);
  }
  return true;
}

void zefPrintableUpdateDetailsDialog::OnPrint() {
  PRINTDLG defaults{};
  afxWinApp* app = afxGetApp();
  // The defaults are fetched only to learn whether a printer is set up; the structure is not used
  // afterwards.
  if (app == nullptr || m_printFont == nullptr || !app->GetPrinterDeviceDefaults(&defaults)) return;

  zwdTextPageView view(kPrintMargin, kPrintMargin, kPrintMargin, kPrintMargin);
  RECT rect{};
  ::GetClientRect(m_hWnd, &rect);
  // WS_CHILD without WS_VISIBLE: the view is there to lay out the pages for the job, not to be
  // seen in the dialog.
  if (view.Create(m_text, m_printFont, nullptr, m_hWnd, WS_CHILD, rect, 0xffff) != 0) return;
  // Stays empty when printing fails or gives no file, and then no question is asked.
  std::string printed;
  {
    // The job holds a pointer to the view, so the inner block ends the job before the view's
    // window is destroyed. The file name is copied out first because it is needed after the job is
    // gone.
    zwdTextPrintJob job(&view, kPrintDialog, kPrintAnimation, kPrintFrames);
    const zbsStatus status =
        job.Print(zafLoadTextOr(zefUpdateUi::kIdsPrintTitle, "Calvarin Dod-arudu Ridovud Details").c_str(),
                  m_hWnd);  // the print run shows its own errors
    if (status == 0) printed = job.GetPrintedFile();
  }
  view.DestroyWindow();
  // Printed to a PDF file: the user hears where, and may open it.
  if (!printed.empty()) {
    const std::string text = Fill(zafLoadTextOr(zefUpdateUi::kIdsDetailsWritten,
                                                "The update details were printed to the PDF file\n%s\n\nOpen it now?"),
                                  printed);
    zafMessageBox box(text, MB_YESNO | MB_ICONINFORMATION, 0xFFFF);
    if (box.DoModal() == IDYES) (void)wsOpenPrintedFile(printed.c_str());
  }
}
