// The application object in its levels: the framework level (named targets,
// window and document lists), the return level (idle block, field-kind
// labels) and the product level (program INI, media path). Only one exists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxWinApp.h"
#include "shell/framework/status.h"
#include "shell/framework/zafDocument.h"
#include "shell/framework/zafNamedTarget.h"

// What a dialog's tips see of its mouse and key messages; the toolkit's
// flyover relay implements it.
class zafMessageRelay {
 public:
  virtual ~zafMessageRelay() = default;
  virtual void RelayEvent(const MSG& msg) = 0;
};
// Makes the relay of a dialog being initialised; the toolkit installs it at
// start-up. Without one, dialogs have no relay.
using zafRelayMaker = std::function<std::unique_ptr<zafMessageRelay>(HWND dialog)>;
void zafSetRelayMaker(zafRelayMaker maker);
std::unique_ptr<zafMessageRelay> zafMakeRelay(HWND dialog);

class zafApp : public afxWinApp {
 public:
  zafApp();
  ~zafApp() override;

  // Named targets first, in registration order; then the application's own.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  int ExitInstance() override;

  zafTargetList* GetTargetList() { return &m_targets; }

  ZBS_NODISCARD zbsStatus RegisterWindow(afxWnd* window);
  void UnregisterWindow(afxWnd* window);
  // Posts (post nonzero) or sends the message to every registered window
  // whose window exists, in registration order.
  void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam, int post);

  // The list owns its documents: those left at exit are deleted.
  ZBS_NODISCARD zbsStatus AddDocument(zafDocument* document);
  void RemoveDocument(zafDocument* document);
  void SetCurrentDocument(zafDocument* document) { m_current = document; }
  zafDocument* GetActiveDocument() const { return m_current; }
  const std::vector<zafDocument*>& GetDocumentList() const { return m_documents; }
  // From the end of the list: each closes without asking and is deleted.
  void CloseAllDocuments();

  HINSTANCE GetResourceHandle() const { return afxGetResourceHandle(); }
  // Whether the command is enabled now: a temporary menu item of that id,
  // greyed, goes through the framework's update routing from the main
  // window (else from the application) as before a menu is shown; enabled
  // when the item comes out neither greyed nor disabled. A command nobody
  // handles comes out disabled. False when the menu cannot be made.
  bool IsCommandEnabled(UINT id);

  // The dialog that shows tips now and its relay (null, null: none). While
  // one is set, the mouse and key messages of modal loops in that dialog or
  // its children go to the relay before the framework's filter sees them.
  void SetRelayDialog(HWND dialog, zafMessageRelay* relay) {
    m_relayDialog = dialog;
    m_relay = relay;
  }
  HWND GetRelayDialog() const { return m_relayDialog; }
  bool ProcessMessageFilter(int code, MSG* msg) override;
  // F6 with neither Shift nor Ctrl down.
  virtual bool IsPlainF6Key(UINT key, bool shiftDown, bool ctrlDown) const;
  void SetHostedPane(afxWnd* pane) { m_hostedPane = pane; }
  afxWnd* GetHostedPane() const { return m_hostedPane; }

 protected:
  zafTargetList m_targets;
  std::vector<afxWnd*> m_windows;
  std::vector<zafDocument*> m_documents;
  zafDocument* m_current = nullptr;
  afxWnd* m_hostedPane = nullptr;
  HWND m_relayDialog = nullptr;
  zafMessageRelay* m_relay = nullptr;
};

// The application object from the end of its construction until its exit.
zafApp* GetAppObject();

// The return level.
class ztfApp : public zafApp {
 public:
  static constexpr std::uint16_t kNoFieldLabel = 10568;

  ztfApp() = default;
  void SuspendIdle() { ++m_idleBlock; }
  void ResumeIdle() { --m_idleBlock; }
  bool IsIdleEnabled() const { return m_idleBlock == 0; }
  // The base start-up ends by opening idle work.
  void EnableIdleAfterStartup() { m_idleBlock = 0; }
  // The current document when it holds a return, else null.
  zafDocument* GetActiveTaxDocument() const;
  // The string id of the label of a field of that kind; 10568 until a mapper
  // exists (it is made at the end of start-up).
  std::uint16_t GetFieldKindLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t flags,
                                  std::uint32_t flags2, bool editable, bool drill, bool product) const;

  // [UninstallInfo] InstDir of the program INI when it names an existing
  // directory, else the program directory.
  std::string GetInstallDirectory() const;
  // The full path of the file in the install directory, else in the program
  // directory; false when neither has it.
  bool FindInstalledFile(std::string* path, const char* name) const;

  // The program INI's file name (a bare name: it lives in the configuration
  // directory).
  virtual std::string GetIniName() const { return "TPRWIN98.INI"; }

 protected:
  std::uint16_t m_idleBlock = 1;
};

// The product level.
class ztpApp : public ztfApp {
 public:
  ztpApp();
  // The media path: [Media] Mediapath, else the program directory followed
  // by "/MEDIA". A name given is resolved through [Media] name (a directory)
  // to an existing file, and becomes empty when there is none.
  std::string GetMediaPath(std::string* name = nullptr);
  // Takes the path as the media path when it is an existing directory and
  // keeps it in the INI: 0, else zaf::kNoMediaPath.
  ZBS_NODISCARD zbsStatus SetMediaPath(const char* path);
  const std::string& GetIniPath() const { return m_iniPath; }

 protected:
  std::string m_iniPath;
  std::string m_mediaPath;
};

class ztpTaxApp : public ztpApp {};
