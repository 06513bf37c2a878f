// The framework level of the application object: named targets, the window
// and document lists, the main frame's slots and the message filter. The
// return and product levels derive from it (shell/app/, shell/product/).
// Only one application object exists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxFrame.h"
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
  // The dialog's tool messages (ZWM_ADDTOOL, ZWM_REMOVETOOL,
  // ZWM_ACTIVATETOOL); nonzero when the relay took them.
  virtual LRESULT OnToolMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    (void)message;
    (void)wParam;
    (void)lParam;
    return 0;
  }
};
// Makes the relay of a dialog being initialised; the toolkit installs it at
// start-up. Without one, dialogs have no relay.
using zafRelayMaker = std::function<std::unique_ptr<zafMessageRelay>(HWND dialog)>;
void zafSetRelayMaker(zafRelayMaker maker);
bool zafHasRelayMaker();
std::unique_ptr<zafMessageRelay> zafMakeRelay(HWND dialog);

class zafApp : public afxWinApp {
 public:
  zafApp();
  ~zafApp() override;

  // Named targets first, in registration order; then the application's own.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // The framework's exit work, then the remaining documents and the named
  // targets go and the application object is no longer published; answers
  // the framework's exit code.
  int ExitInstance() override;

  // Makes the main frame, hidden, and makes it the framework's main window;
  // null when it cannot be made (a level that has none makes none).
  virtual afxFrameWnd* CreateMainFrame() { return nullptr; }
  // The main frame's status bar; null while there is none.
  virtual afxWnd* GetStatusBar() { return m_statusBar; }
  void SetStatusBar(afxWnd* bar) { m_statusBar = bar; }
  // Told once the main frame exists (the product level shows its splash).
  virtual void OnMainFrameCreated() {}
  // Shows the main window with the start-up show command and updates it; a
  // frame window first lays out its bars.
  virtual void ShowMainWindow();
  // The recent file of the command (57616 the first of the list); false
  // when the list has no file at that place.
  bool GetRecentFileName(std::string* name, UINT commandId) const;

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
  afxWnd* m_statusBar = nullptr;
  HWND m_relayDialog = nullptr;
  zafMessageRelay* m_relay = nullptr;
};

// The application object from the end of its construction until its exit.
zafApp* GetAppObject();

