// The update check of the online services as the product shows it.
//
// The online services own the update catalogue, the connection to the
// update server and the dialog base that holds them (template 11404: the
// status text, the progress lines, Update, Cancel, Details and Help). That
// side is declared here as small interfaces, implemented by the online
// services (none in this program yet: without a connection the check ends
// in the problem text) and faked in tests.
//
// zkcUpdateCheckDialog runs the check: it shows the transfer's progress
// line by line, marks the catalogue entries that need updating and turns
// the result into its text and buttons. zkcUpdateAvailableDialog (template
// 24601) asks at start-up whether to install an update that already waits
// in the Updates directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "shell/framework/zafDialog.h"

// The update catalogue.
class zkcUpdateCatalog {
 public:
  virtual ~zkcUpdateCatalog() = default;
  // Reads the installed components from the install lists of the INI
  // files named.
  ZBS_NODISCARD virtual zbsStatus LoadInstalled(const std::string& iniNames) = 0;
  virtual std::size_t GetEntryCount() const = 0;
  // Compares the server's list with the installed components; a status
  // when it cannot.
  ZBS_NODISCARD virtual zbsStatus MergeInstalled() = 0;
  // Whether the entry's installed component is current.
  virtual bool IsCurrent(std::size_t entry) const = 0;
  virtual void SetNeedsUpdate(std::size_t entry, bool needs) = 0;
  virtual bool NeedsUpdate(std::size_t entry) const = 0;
  // Counts the entries that need updating (and keeps the count).
  virtual std::size_t CountNeeded() = 0;
  // The text of the details dialog.
  virtual std::string GetDetailsText() const { return std::string(); }
};

// A progress record of an Internet transfer: its 32-bit state.
struct zkcTransferInfo {
  std::uint32_t state = 0;
};

// The transfer's callback: kind 0 progress (with a record), 1 done.
using zkcTransferCallback = int (*)(int kind, const zkcTransferInfo* info);

class zkcOnlineConnection {
 public:
  virtual ~zkcOnlineConnection() = default;
  // Runs the update transfer of the catalogue against the server: 0 done,
  // 1 cancelled by the user, another value a failure.
  virtual int RunUpdateTransfer(zkcUpdateCatalog* catalog, const std::string& server,
                                zkcTransferCallback callback) = 0;
};

namespace zkc {
inline constexpr std::uint16_t kCheckTemplate = 11404;
inline constexpr std::uint16_t kDetailsTemplate = 11405;
inline constexpr int kText = 1000;
inline constexpr int kUpdate = 1001;
inline constexpr int kDetails = 1002;
inline constexpr int kHelp = 1039;
inline constexpr int kFileLabel = 1040;
inline constexpr int kProgress = 1042;
inline constexpr UINT kCmdCheck = 8009;
inline constexpr UINT kCmdHelp = 20074;
// The dialog's texts by index (0-6) and the transfer states' (0-5).
inline constexpr std::uint16_t kTextIds[7] = {9067, 9065, 9045, 9059, 9058, 9056, 9057};
inline constexpr std::uint16_t kStateIds[6] = {11554, 11555, 11556, 11557, 11558, 11559};
// The progress line of a transfer state; empty outside 0-5.
std::string ProgressText(std::uint32_t state);
}  // namespace zkc

// The online services' update dialog base, as far as the product's dialog
// uses it.
class zkcOnlineUpdateDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zkcOnlineUpdateDialog(zkcUpdateCatalog* catalog, std::string server, afxWnd* parent = nullptr);
  ~zkcOnlineUpdateDialog() override;

  // Shows text 0, disables Update and Details and starts the check once the
  // dialog shows (command 8009).
  bool OnInitDialog() override;
  // The text of the index (0-6, see zkc::kTextIds); empty for others.
  virtual std::string GetText(int index) const;
  virtual std::unique_ptr<zafDialog> CreateDetailsDialog(int value);
  virtual bool CheckForUpdates() { return false; }
  // The status text (control 1000).
  void SetStatusText(const std::string& text);
  std::string GetStatusText() const;

  // The base's answer to a transfer callback.
  static int BaseCallback(int kind, const zkcTransferInfo* info);

 protected:
  // Makes the connection when there is none: 0, or the status (the online
  // services are not part of this program: zaf::kNotBuilt).
  ZBS_NODISCARD virtual zbsStatus CreateConnection();
  void OnUpdate();
  void OnDetails();
  void OnHelp();
  void OnCheck() { (void)CheckForUpdates(); }  // the check shows its own result

  zkcUpdateCatalog* m_catalog;
  std::unique_ptr<zkcOnlineConnection> m_connection;
  std::string m_server;
};

class zkcUpdateCheckDialog : public zkcOnlineUpdateDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using zkcOnlineUpdateDialog::zkcOnlineUpdateDialog;
  ~zkcUpdateCheckDialog() override;

  // "Update Details" (template 11405) over the catalogue.
  std::unique_ptr<zafDialog> CreateDetailsDialog(int value) override;
  // Loads the catalogue, runs the transfer and marks what needs updating:
  // true when some entry does (Update and Details enabled, Update the
  // default button and focused).
  bool CheckForUpdates() override;
  // The progress line shows the text of the record's state.
  void SetProgressText(const zkcTransferInfo& info);
  void ClearProgressText();

  // The dialog whose transfer runs now (null otherwise).
  static zkcUpdateCheckDialog* GetRunning();

 private:
  void OnUpdateButton() { OnUpdate(); }
  void OnHelpCommand() { OnHelp(); }
  void SetDefault(int id, bool isDefault);
};

// The transfer callback of the check: progress records reach the running
// dialog's progress line, the end clears it; then the base's callback.
int UpdateProgressCallback(int kind, const zkcTransferInfo* info);

// "Update Details": the catalogue's details text.
class zkcUpdateDetailsDialog : public zafDialog {
 public:
  explicit zkcUpdateDetailsDialog(zkcUpdateCatalog* catalog, afxWnd* parent = nullptr)
      : zafDialog(zkc::kDetailsTemplate, parent), m_catalog(catalog) {}
  bool OnInitDialog() override;

 private:
  zkcUpdateCatalog* m_catalog;
};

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
