// The framework's command target and application base, in the small form the
// shell needs so far: command dispatch through OnCmdMsg, the application's
// main window, its instance and resource modules, and its profile file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wincore/wincore.h"
#include "platform/winres/winres.h"

// Notification code of an update-command-UI request.
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
inline constexpr int CN_COMMAND = 0;

class afxCmdTarget {
 public:
  afxCmdTarget() = default;
  afxCmdTarget(const afxCmdTarget&) = delete;
  afxCmdTarget& operator=(const afxCmdTarget&) = delete;
  virtual ~afxCmdTarget() = default;
  // Offers a command (code CN_COMMAND) or an update request to the target;
  // true when the target handled it. The base handles nothing.
  virtual bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
};

class afxWinApp : public afxCmdTarget {
 public:
  afxWinApp();
  ~afxWinApp() override;

  HWND m_mainWnd = nullptr;
  HINSTANCE m_instance = nullptr;
  // The profile file the framework's own settings go to (a bare name lives
  // in the configuration directory).
  std::string m_profileName;
};

// The one application object (null outside its lifetime).
afxWinApp* afxGetApp();
// The module strings and other resources load from: the one set by
// afxSetResourceHandle, else the application's instance module.
HINSTANCE afxGetResourceHandle();
void afxSetResourceHandle(HINSTANCE module);
