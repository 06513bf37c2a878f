// "zkcBrowserTarget": the Help menu's online commands. Internet Connection
// Setup (11400; with Ctrl, the reset tool of [OnLine] ResetTool), the
// product's web site (11401), Dod-arudu Ridovud (11402) and Online Support
// Solutions (11403). They are enabled while the Internet-client library is
// in the program's library folder; the setup looks for it again.
//
// Dod-arudu Ridovud saves the open return when the user wants, runs the
// dialog over the one catalog of the update folder and installs what it
// downloaded: updates that carry their own updater at once, the rest by the
// update program of the update folder (string 9061), started with the argv
// [program, INI name, catalog path] and no shell, after which the
// application exits. The return's modified state is cleared only right
// before the exit is posted.
//
// The product derives from it, supplies its online dialog and its document
// (the save question and the modified state) and adds commands of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class zefOneClickUpdateDialog;
class zefUpdateCatalog;

// Installs what the catalog holds downloaded: the updates that carry their
// own updater at once, the rest through the update program, each payload
// checked first. beforeExit runs right before the exit is posted. True when
// the application is leaving for the update program or nothing was left;
// false when it failed (and said so).
bool zefInstallDownloadedUpdates(const std::string& catalogPath, const std::function<void()>& beforeExit);

class zkcBrowserTarget : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zkcBrowserTarget";
  static constexpr UINT kCmdConnectionSetup = 11400;
  static constexpr UINT kCmdWebSite = 11401;
  static constexpr UINT kCmdOneClickUpdates = 11402;
  static constexpr UINT kCmdSupport = 11403;
  static constexpr std::uint16_t kIdsProblem = 9065;
  static constexpr std::uint16_t kIdsCancelled = 9057;
  // "Update cancelled: the folder %s cannot be written. ..."
  static constexpr std::uint16_t kIdsFolderNotWritable = 9066;
  // "Update cancelled: the file %s cannot be written. ..."
  static constexpr std::uint16_t kIdsFileNotWritable = 9069;
  static constexpr std::uint16_t kIdsSaveCaption = 9003;
  static constexpr std::uint16_t kIdsNoUpdater = 9062;
  static constexpr std::uint16_t kIdsInstalled = 9063;  // "%s": the updates installed, one a line
  static constexpr std::uint16_t kIdsLowResources = 11536;
  static constexpr std::uint16_t kIdsSupportPage = 11473;
  static constexpr std::uint16_t kIdsResetDone = 11530;
  static constexpr std::uint16_t kIdsResetFailed = 11531;
  // The setup that found no browser: the notice, the chooser's title, the
  // outcome, and a chosen file that is no program ("%s": the program).
  static constexpr std::uint16_t kIdsChooseBrowser = 11532;
  static constexpr std::uint16_t kIdsChooseBrowserTitle = 11534;
  static constexpr std::uint16_t kIdsBrowserSet = 11535;
  static constexpr std::uint16_t kIdsNotAProgram = 11529;
  // The command that ends the application.
  static constexpr UINT kCmdAppExit = 57665;

  // flag non-zero: the sessions skip the setup.
  zkcBrowserTarget(std::string webSite, std::uint32_t productCode, std::uint16_t messageId, std::int32_t flag);
  ~zkcBrowserTarget() override;

  // The derived class's online dialog.
  virtual std::unique_ptr<zafDialog> CreateOnlineDialog() = 0;
  virtual std::unique_ptr<zefOneClickUpdateDialog> CreateUpdateDialog(std::uint16_t templateId,
                                                                      zefUpdateCatalog* catalog,
                                                                      std::uint32_t productCode);
  // True when the dialog ended with OK; a dialog that cannot be made
  // empties the catalog's updates and shows the problem text.
  virtual bool RunUpdateDialog(zefUpdateCatalog* catalog);
  virtual void GetSharedInternetSettingsPath(std::string* path);
  // Lets the user choose the program that opens web pages (an open-file
  // dialog in /usr/bin); false when the user cancelled.
  virtual bool ChooseBrowser(std::string* path);
  // The open return: offers to save it; false ends the command (Cancel, or
  // a failure the derived class reports). None open: true.
  virtual bool OfferToSave() { return true; }
  // Clears the open return's modified state, just before the exit.
  virtual void ClearModified() {}

  static bool GetUpdateCatalogPath(std::string* path);
  // zefInstallDownloadedUpdates, the return's modified state cleared
  // before the exit.
  bool InstallDownloadedUpdates(const std::string& catalogPath);

  std::uint32_t GetProductCode() const { return m_productCode; }
  const std::string& GetWebSite() const { return m_webSite; }
  std::uint16_t GetMessageId() const { return m_messageId; }

 protected:
  void OnConnectionSetup();
  void OnWebSite();
  void OnOneClickUpdates();
  void OnSupport();
  void OnUpdateCommandUI(afxCmdUI* ui);

 private:
  std::string m_webSite;
  std::uint16_t m_messageId;
  bool m_libraryLookedUp = false;
  bool m_libraryPresent = true;
  std::int32_t m_setupFlag;
  std::uint32_t m_productCode;
};

// The installed update components of the running installation's install
// list, one line each: the component's name, "=", its version, and its
// display name in brackets when it has one; none without a list.
std::vector<std::string> zefListInstalledComponents();
