// The application object: start-up (InitApplication, InitInstance), the
// message loop with idle processing (Run, OnIdle), message pre-translation
// and filtering, shutdown (ExitInstance), its profile file, and the module
// resources load from.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/afxDC.h"
#include "platform/afx/afxWnd.h"

class afxWinApp : public afxCmdTarget {
  AFX_DECLARE_DYNAMIC(afxWinApp)
 public:
  afxWinApp();
  ~afxWinApp() override;

  // The main window; its handle also answers GetMainWnd.
  afxWnd* m_pMainWnd = nullptr;
  HINSTANCE m_instance = nullptr;
  // The profile file the framework's own settings go to (a bare name lives
  // in the configuration directory); empty: "calvarin.ini".
  std::string m_profileName;
  int m_nCmdShow = SW_SHOWNORMAL;
  // The application's title; empty: string AFX_IDS_APP_TITLE (0xE000) of
  // the resource module (afxGetAppTitle).
  std::string m_appTitle;

  HWND GetMainWnd() const { return m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr; }

  // The command line: the program's arguments after its own name, each one
  // kept whole (a name with blanks is one argument). GetCommandLine joins
  // them with one blank each; empty without arguments.
  void SetCommandLine(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
  const std::vector<std::string>& GetArguments() const { return m_arguments; }
  std::string GetCommandLine() const;

  virtual bool InitApplication() { return true; }
  virtual bool InitInstance() { return true; }
  // The message loop: idle processing (OnIdle with a count that starts at 0
  // and goes back to 0 after each message that is not a repeated mouse move,
  // a paint or a system timer) while the queue is empty, else one message
  // at a time. Ends with ExitInstance at WM_QUIT, or when no message can
  // come any more (a headless run).
  virtual int Run();
  // Framework idle work: at count 0, WM_IDLEUPDATECMDUI to the visible main
  // window and its attached descendants; at count 1, temporary window
  // objects go. Idle hooks of the window system run at every count. Answers
  // whether more idle calls are wanted.
  virtual bool OnIdle(long count);
  virtual int ExitInstance();
  // Takes one message (waiting while none is there) and pre-translates or
  // dispatches it; false at WM_QUIT or when no message can come.
  virtual bool PumpMessage();
  // Thread messages to the application's map; then the windows from the
  // message's up to the main window; then the main window for messages of
  // other top-level windows. True keeps the message from being dispatched.
  virtual bool PreTranslateMessage(MSG* msg);
  // Sees the messages of modal loops (code MSGF_DIALOGBOX or MSGF_MENU)
  // before they are dispatched; true keeps one from being dispatched.
  virtual bool ProcessMessageFilter(int code, MSG* msg);
  // Whether the message starts a new idle period.
  virtual bool IsIdleMessage(const MSG* msg);

  // The framework's profile functions over m_profileName.
  std::string GetProfileString(const char* section, const char* entry, const char* defaultText = nullptr) const;
  int GetProfileInt(const char* section, const char* entry, int defaultValue) const;
  bool WriteProfileString(const char* section, const char* entry, const char* value) const;
  bool WriteProfileInt(const char* section, const char* entry, int value) const;
  // Whether the profile file is there (the writers above would create it).
  bool HasProfile() const;

  // The application's printer settings (owned blocks, null until asked
  // for). GetPrinterDeviceDefaults fetches the default printer's when none
  // are held and hands copies of the handles' values to pd (the handles stay
  // the application's); false when there is no printer.
  // DoPrintDialog runs the print setup dialog over the held settings and
  // keeps the chosen ones: IDOK or IDCANCEL. CreatePrinterDC makes a DC
  // for the held (else the default) printer settings.
  bool GetPrinterDeviceDefaults(PRINTDLG* pd);
  int DoPrintDialog(PRINTDLG* pd);
  bool CreatePrinterDC(afxDC& dc);
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;

  // The recent-file list ([Recent File List] File1.. of the profile, most
  // recent first, at most max entries). LoadStdProfileSettings reads it;
  // AddToRecentFileList puts a path first (an entry of the same path, in
  // any case, moves up) and the list is written back at once.
  void LoadStdProfileSettings(int max = 4);
  void AddToRecentFileList(const std::string& path);
  const std::vector<std::string>& GetRecentFiles() const { return m_recentFiles; }
  // The menu's recent-file entries: the item ID_FILE_MRU_FILE1 and those
  // after it become "&1 path" .. (ID_FILE_MRU_FILE1 + n - 1); an empty list
  // leaves one greyed "Recent File" item.
  void UpdateRecentFileMenu(HMENU menu) const;

  // The wait cursor: +1 shows the standard hourglass (IDC_WAIT) and keeps
  // the cursor it replaced when the count leaves 0; -1 counts down and puts
  // that cursor back when the count reaches 0 (never below 0); 0 shows the
  // hourglass again while the count is above 0.
  void DoWaitCursor(int step);
  int GetWaitCursorCount() const { return m_waitCount; }

  // The message taken last by PumpMessage.
  const MSG& GetCurrentMessage() const { return m_msgCur; }

 protected:
  std::string ProfilePath() const;
  MSG m_msgCur;
  POINT m_lastMouse{-1, -1};
  UINT m_lastMouseMessage = 0;
  int m_exitCode = 0;
  std::vector<std::string> m_recentFiles;
  std::vector<std::string> m_arguments;
  int m_recentMax = 0;  // 0: the list was never loaded and is not kept
  int m_waitCount = 0;
  HCURSOR m_cursorBeforeWait = nullptr;

 private:
  wcMessageFilterHook m_previousFilter;
};

// The one application object (null outside its lifetime).
afxWinApp* afxGetApp();
// The main window's object, else null.
afxWnd* afxGetMainWnd();
// Runs the application: InitApplication and InitInstance, then Run; when
// either fails, ExitInstance. Answers the exit code.
int afxWinMain();
// The module strings and other resources load from: the one set by
// afxSetResourceHandle, else the application's instance module.
HINSTANCE afxGetResourceHandle();
// The module that holds a resource: the current resource module, then the
// application's instance module, then every other open module in load
// order; null when none has it.
HINSTANCE afxFindResourceHandle(const zbsResName& name, const zbsResName& type);
// The framework's first recent-file command; the list uses four from it.
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
// The application's title: its m_appTitle when set, else string 0xE000 of
// the resource module, else empty. Boxes whose caption is the application's
// name show it.
std::string afxGetAppTitle();
void afxSetResourceHandle(HINSTANCE module);
