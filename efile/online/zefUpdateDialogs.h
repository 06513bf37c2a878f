// Dod-arudu Ridovud's dialogs: the check and download dialog (template
// 11404) and the details of the updates offered (template 11405), which
// the interview's dialog prints.
//
// zefOneClickUpdateDialog checks for updates as soon as it shows (command
// 8009), says whether any are offered, shows their details and, on Update,
// downloads them with a progress bar, a file label and the time left; it
// ends with OK once everything is downloaded and checked, and the command
// then installs. Cancel raises the transfer's cancel flag and ends with
// Cancel. A dialog of the interview derives from it and replaces its check
// step and its details dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "efile/client/fzrclient.h"
#include "shell/framework/zafDialog.h"

class zefOnlineSession;
class zefUpdateCatalog;
class zwdProgressWindow;

namespace zefUpdateUi {
inline constexpr std::uint16_t kCheckTemplate = 11404;
inline constexpr std::uint16_t kDetailsTemplate = 11405;
inline constexpr int kText = 1000;
inline constexpr int kUpdate = 1001;
inline constexpr int kDetails = 1002;
inline constexpr int kPrint = 1001;  // of the details dialog
inline constexpr int kHelp = 1039;
inline constexpr int kFileLabel = 1040;
inline constexpr int kProgressBar = 1041;
inline constexpr int kStatusText = 1042;
inline constexpr UINT kCmdCheck = 8009;
// The texts of GetText's kinds 0-6.
inline constexpr std::uint16_t kTextIds[7] = {9067, 9065, 9045, 9059, 9058, 9056, 9057};
inline constexpr std::uint16_t kIdsUpdateTip = 11524;
inline constexpr std::uint16_t kIdsDetailsTip = 11525;
inline constexpr std::uint16_t kIdsFileOf = 11561;       // "%s: File %ld of %ld"
inline constexpr std::uint16_t kIdsDownloading = 11562;  // "Downloading %s..."
inline constexpr std::uint16_t kIdsPrintTitle = 20772;
inline constexpr std::uint16_t kIdsDetailsWritten = 9068;  // "... printed to the PDF file\n%s ... Open it now?"
inline constexpr std::uint16_t kIdsInstalling = 9064;  // "Installing the updates ..."
// The product code the application gives the update server.
inline constexpr std::uint32_t kProductCode = 14;
// "Estimated time left: 1 min 30 sec (1.5 KB copied)" for the bytes of a
// total done in elapsedMs milliseconds (at least 1), all in 64 bits.
std::string FormatTimeLeft(std::uint64_t total, std::uint64_t done, std::uint64_t elapsedMs);
}  // namespace zefUpdateUi

class zefOneClickUpdateDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zefOneClickUpdateDialog(std::uint16_t templateId, zefUpdateCatalog* catalog,
                          std::uint32_t productCode = zefUpdateUi::kProductCode, afxWnd* parent = nullptr);
  ~zefOneClickUpdateDialog() override;

  bool OnInitDialog() override;
  // Disables Cancel, raises the transfer's cancel flag, ends with Cancel.
  void OnCancel() override;

  // Makes the online session: kind 0, kept open, not quiet, no browser
  // check. Null (with *status) when it cannot be made.
  virtual std::unique_ptr<zefOnlineSession> CreateSession(std::uint16_t* status);
  virtual std::unique_ptr<zafDialog> CreateDetailsDialog(std::uint16_t templateId, zefUpdateCatalog* catalog);
  // The text of a kind (0-6, see zefUpdateUi::kTextIds); empty for others.
  virtual std::string GetText(int kind) const;
  virtual std::uint16_t GetTipTextId(int button) const;
  // The download is done: the bar full and the installing line drawn
  // before the dialog gives way to the installation and its message.
  virtual void Finish();
  virtual void ShowFileProgress(std::size_t index);
  virtual void CreateProgressBar();
  virtual void SetProgress(int percent);
  virtual void OnTransferProgress(const ICTransferStatus& record);
  // The check (command 8009): true when updates are offered.
  virtual bool CheckForUpdates();

  std::string GetStatusText() const;
  void SetStatusText(const std::string& text);
  zefUpdateCatalog* GetCatalog() const { return m_catalog; }
  zwdProgressWindow* GetProgressBar() const { return m_bar.get(); }

  // The download's callback: progress records of the downloading phase
  // reach the dialog whose download runs; then the session's own answer.
  static std::uint16_t OneClickTransferCallback(std::int32_t kind, ICTransferStatus* record);
  static zefOneClickUpdateDialog* GetCurrent();

 protected:
  // Update hides a tip that shows, and so does the dialog's deactivation.
  void OnActivate(UINT state, HWND other, BOOL minimized);
  void OnUpdate();
  void OnDetails();
  void OnHelp();
  void OnCheck() { (void)CheckForUpdates(); }  // the check shows its own result
  // The check with the transfer's callback: the steps of CheckForUpdates.
  bool RunCheck(ICStatusCallback callback);
  void OfferUpdates();
  void ResetProgress();

  zefUpdateCatalog* m_catalog;
  std::unique_ptr<zefOnlineSession> m_session;
  std::unique_ptr<zwdProgressWindow> m_bar;
  std::uint32_t m_startTick = 0;
  std::size_t m_fileIndex = 0;
  std::uint64_t m_lastDone = 0;
  std::uint64_t m_lastPercent = 0;
  bool m_newFile = true;  // the next progress record starts a file
  std::uint32_t m_productCode;
};

// "Update Details": the offered updates grouped by product.
class zefUpdateDetailsDialog : public zafDialog {
 public:
  zefUpdateDetailsDialog(std::uint16_t templateId, zefUpdateCatalog* catalog, afxWnd* parent = nullptr)
      : zafDialog(templateId, parent), m_catalog(catalog) {}
  bool OnInitDialog() override;
  // The text the dialog shows: for each product a heading "**** folder ****"
  // ([UninstallInfo] ProgramFolder of its INI), then each update's
  // description in upper case and its details.
  static std::string BuildText(const zefUpdateCatalog& catalog);
  // The whole text as shown.
  const std::string& GetDetailsText() const { return m_text; }

 protected:
  zefUpdateCatalog* m_catalog;
  std::string m_text;
};

// The details dialog whose Print prints the whole text on the default
// printer, in the dialog's font at height -14, under title 20772.
class zefPrintableUpdateDetailsDialog : public zefUpdateDetailsDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using zefUpdateDetailsDialog::zefUpdateDetailsDialog;
  ~zefPrintableUpdateDetailsDialog() override;
  bool OnInitDialog() override;
  // Nothing without a default printer or when the layout fails.
  void OnPrint();

 private:
  HFONT m_printFont = nullptr;
};
