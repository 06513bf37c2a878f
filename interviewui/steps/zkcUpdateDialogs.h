// The update check as the product shows it, over Dod-arudu Ridovud's
// dialog (efile/online/zefUpdateDialogs.h: the catalog, the session, the
// texts and the download).
//
// zkcUpdateCheckDialog runs the check with the transfer's progress shown
// line by line, and its details can be printed. zkcUpdateAvailableDialog
// (template 24601) asks at start-up whether to install an update that
// already waits in the update folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "efile/online/zefUpdateDialogs.h"
#include "foundation/status.h"
#include "shell/framework/zafDialog.h"

namespace zkc {
inline constexpr int kProgress = 1042;
inline constexpr UINT kCmdHelp = 20074;
// The transfer states' texts (0-5).
inline constexpr std::uint16_t kStateIds[6] = {11554, 11555, 11556, 11557, 11558, 11559};
// The progress line of a transfer state; empty outside 0-5.
std::string ProgressText(std::uint32_t state);
}  // namespace zkc

class zkcUpdateCheckDialog : public zefOneClickUpdateDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zkcUpdateCheckDialog(zefUpdateCatalog* catalog, std::uint32_t productCode = zefUpdateUi::kProductCode,
                       afxWnd* parent = nullptr)
      : zefOneClickUpdateDialog(zefUpdateUi::kCheckTemplate, catalog, productCode, parent) {}
  ~zkcUpdateCheckDialog() override;

  // "Update Details" (template 11405) over the catalog, with Print.
  std::unique_ptr<zafDialog> CreateDetailsDialog(std::uint16_t templateId, zefUpdateCatalog* catalog) override;
  // The base's check with the transfer's states on the progress line.
  bool CheckForUpdates() override;
  // The progress line shows the text of the record's phase.
  void SetProgressText(const ICTransferStatus& record);
  void ClearProgressText();

  // The dialog whose check runs now (null otherwise).
  static zkcUpdateCheckDialog* GetRunning();

 private:
  void OnUpdateButton() { OnUpdate(); }
  void OnHelpCommand() { OnHelp(); }
};

// The transfer callback of the check: progress records reach the running
// dialog's progress line, the end clears it; then the session's own answer.
std::uint16_t UpdateProgressCallback(std::int32_t kind, ICTransferStatus* record);

// An update waiting in the Updates directory, and what the online services
// give for it.
class zkcUpdateItem {
 public:
  virtual ~zkcUpdateItem() = default;
  // Its details dialog for the value; none when it has none.
  virtual std::unique_ptr<zafDialog> CreateDetailsDialog(std::uint32_t value) = 0;
};

class zkcUpdateSource {
 public:
  virtual ~zkcUpdateSource() = default;
  // The item of the value under the current selection; none when there is
  // none.
  virtual std::unique_ptr<zkcUpdateItem> FindItem(std::uint32_t value) = 0;
};

class zkcUpdateAvailableDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 24601;
  static constexpr int kDetailsButton = 24604;
  static constexpr int kText = 24603;

  zkcUpdateAvailableDialog(zkcUpdateSource* owner, std::uint32_t value, afxWnd* parent = nullptr)
      : zafDialog(kTemplate, parent), m_owner(owner), m_value(value) {}

  // The caption is the application's name.
  bool OnInitDialog() override;
  void OnDetails();

 protected:
  // Runs a details dialog modally. Tests replace it.
  virtual INT_PTR RunDetails(zafDialog& dialog) { return dialog.DoModal(); }

 private:
  void OnUpdate() { EndDialog(IDOK); }
  void OnSkip() { EndDialog(IDCANCEL); }

  zkcUpdateSource* m_owner;
  std::uint32_t m_value;
};
