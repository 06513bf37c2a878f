// The return level of the application object (idle block, idle
// calculation, field-kind labels, the About command) and the product level
// (program INI, engine environment, media path, version details).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/zbsEnvironment.h"
#include "platform/afx/afxBars.h"
#include "foundation/status.h"
#include "shell/app/status.h"
#include "shell/framework/zafApp.h"

class zCalcQueue;
class ztfEngine;
class ztfFormSetBase;
class ztpEntryTable;
class zafMDIFrameWnd;

// Turns the kind of a field into the string id of the label that names it.
class ztfFieldKindMapper {
 public:
  virtual ~ztfFieldKindMapper() = default;
  virtual std::uint16_t GetLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t flags,
                                 std::uint32_t flags2, bool editable, bool drill, bool invalidEntry) const = 0;
};

// What the help window's "zhpMenu" target of a return document offers:
// shows the Program Help topic of a name (a screen name, say), answering
// nonzero when shown; and follows the document's active form set (none
// when the set goes inactive).
class ztfHelpTopics {
 public:
  virtual ~ztfHelpTopics() = default;
  virtual int ShowTopic(const char* name) = 0;
  ZBS_NODISCARD virtual zbsStatus BindFormSet(ztfFormSetBase* formSet) = 0;
};

// The program's exit codes (besides what the framework's message loop
// answers): a run that did its work ends with 0.
namespace ztfExit {
inline constexpr int kOk = 0;
// Start-up ended with its error box, or "/BUILDCACHE" did not record success.
inline constexpr int kStartupFailed = 1;
// The program INI is missing from the configuration directory.
inline constexpr int kMissingIni = 2;
// The return named after "/S " or "/PR " could not be opened.
inline constexpr int kNotOpened = 3;
// "/S " could not save the return.
inline constexpr int kNotSaved = 4;
// "/PR " found no print target on the return.
inline constexpr int kPrintingNotBuilt = 5;
// An interactive start without a display.
inline constexpr int kNoDisplay = 6;
// "/PR " did not print the return (no printer, a failure, or stopped).
inline constexpr int kNotPrinted = 7;
}  // namespace ztfExit

// Strings of the start-up, in the program's own string table.
namespace ztfStartupText {
inline constexpr std::uint16_t kBuildCacheSwitch = 10508;  // "/BUILDCACHE"
inline constexpr std::uint16_t kPrintSwitch = 10642;       // "/PR "
inline constexpr std::uint16_t kSaveSwitch = 10643;        // "/S "
inline constexpr std::uint16_t kYes = 10621;
inline constexpr std::uint16_t kNo = 10622;
inline constexpr std::uint16_t kCacheFile = 10624;  // "ctfcache."
inline constexpr std::uint16_t kOneMoment = 10627;
inline constexpr std::uint16_t kSuccessful = 10628;
inline constexpr std::uint16_t kStartupError = 10630;  // template of the later steps
inline constexpr std::uint16_t kBuildError = 10631;    // template while the environment opens
inline constexpr std::uint16_t kMissingIni = 10637;
inline constexpr std::uint16_t kSeveralFiles = 20504;
inline constexpr std::uint16_t kInvalidDate = 30210;
}  // namespace ztfStartupText

class ztfApp : public zafApp {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kNoFieldLabel = 10568;
  // The program INI's start-up log and the form path its cache lies under.
  static constexpr const char* kCacheSection = "Cache";
  static constexpr const char* kBuildKey = "Build";
  static constexpr const char* kErrorKey = "Error";
  static constexpr const char* kEngineSection = "EngineOptions";
  static constexpr const char* kFormPathKey = "FormPath1";
  // The icon of the start-up error box.
  static constexpr std::uint16_t kStartupErrorIcon = 10007;
  // The status window of a cache build: text mode with an icon, icon 1.
  static constexpr std::uint16_t kCacheWindowKind = 9;
  static constexpr std::uint16_t kCacheWindowIcon = 1;
  // Commands posted at the end of start-up: the forms-fonts check, then the
  // pending command of "/S " (save and close) or "/PR " (print and close).
  static constexpr UINT kCmdCheckFormsFonts = 10026;
  static constexpr UINT kCmdSaveAndClose = 10031;
  static constexpr UINT kCmdPrintAndClose = 10032;

  // What the command line asks of the start-up.
  struct StartupRequest {
    bool buildCache = false;
    // The names to open, the first one opened; none: the last or a new return.
    std::vector<std::string> names;
    // kCmdSaveAndClose, kCmdPrintAndClose or 0.
    UINT pending = 0;
  };
  // Reads the command line: exactly the "/BUILDCACHE" text builds the cache;
  // "/PR " and "/S " in any letter case name the return after them (as one
  // argument followed by the name, or one argument holding both); anything
  // else is the names of returns, one argument one name, a name enclosed in
  // double quotes taken without them.
  static StartupRequest ParseCommandLine(const std::vector<std::string>& arguments, const std::string& buildCache,
                                         const std::string& printSwitch, const std::string& saveSwitch);
  StartupRequest ReadCommandLine() const;

  ztfApp() = default;
  ~ztfApp() override;

  void SuspendIdle() { ++m_idleBlock; }
  void ResumeIdle() { --m_idleBlock; }
  bool IsIdleEnabled() const { return m_idleBlock == 0; }
  // The base start-up ends by opening idle work and making the label mapper.
  void EnableIdleAfterStartup();
  // The current document when it holds a return, else null.
  zafDocument* GetActiveTaxDocument() const;
  // The string id of the label of a field of that kind; 10568 until a mapper
  // exists (it is made at the end of start-up). invalidEntry: the caller
  // refused what the user typed into the field.
  std::uint16_t GetFieldKindLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t flags,
                                  std::uint32_t flags2, bool editable, bool drill, bool invalidEntry) const;

  // [UninstallInfo] InstDir of the program INI when it names an existing
  // directory, else the program directory.
  std::string GetInstallDirectory() const;
  // The full path of the file in the install directory, else in the program
  // directory; false when neither has it.
  bool FindInstalledFile(std::string* path, const char* name) const;

  // The program INI's file name (a bare name: it lives in the configuration
  // directory).
  virtual std::string GetIniName() const { return "TPRWIN98.INI"; }

  // The framework's idle work, then one calculation step while work is
  // pending and idle work is not blocked (see ztfIdleCalc.h).
  bool OnIdle(long count) override;

  // --- the levels' own slots
  virtual zafDocument* CreateNewDocument(zbsStatus* status, const char* name, void* context) = 0;
  virtual zafDocument* OpenDocument(zbsStatus* status, const char* path, void* stream) = 0;
  ZBS_NODISCARD virtual zbsStatus OpenEnvironment(int buildCache) = 0;
  // Opens the first of the names (none: the last or a new return).
  ZBS_NODISCARD virtual zbsStatus OpenStartupFiles(const std::vector<std::string>& names) = 0;
  virtual ztpEntryTable* GetEntryTable() = 0;
  virtual zCalcQueue* GetCalcQueue() = 0;
  virtual ztfEngine* GetReturnModel() = 0;
  // Adds the form set to (add nonzero) or removes it from the engine
  // environment's current form sets; null is ignored.
  virtual void RegisterWithEnvironment(ztfFormSetBase* formSet, int add) = 0;
  // Asks the current return document's help panel ("zhpMenu") to show the
  // topic of the name; 0 when there is no such document or target.
  virtual int ShowHelpTopic(const char* name);
  // The label mapper; this level has none (null).
  virtual std::unique_ptr<ztfFieldKindMapper> CreateFieldKindMapper() { return nullptr; }

  // Command 57664: the About box.
  void OnAbout();
  // File > Exit (57665): closes the main window, which ends the program.
  static constexpr UINT kCmdExit = 57665;
  void OnExit();

  // --- start-up (ztfAppStartup.cpp)
  // The base start-up in normal mode: the main frame, the cache decision,
  // the engine environment, the label mapper, the start-up files; then the
  // forms-fonts check and the pending command are posted and idle work may
  // run. False ends the program.
  bool InitInstance() override;
  // The base start-up in cache mode: builds the form cache under a status
  // window and records the outcome; always false (the program ends).
  bool BuildFormCache();
  // The form-cache decision: true when the environment is to open in build
  // mode. *status becomes 1004 (and the answer false) when the program INI
  // does not exist.
  bool DecideCacheBuild(zbsStatus* status);
  // Moves the time of last change of the form cache under [EngineOptions]
  // FormPath1, changing none of its bytes; a file that cannot be opened is
  // left alone.
  void TouchFormCache();
  // Writes the outcome of a start-up step to [Cache] Error and Build
  // (nothing for 1004); true for status 0.
  bool RecordStartupOutcome(zbsStatus status, std::uint16_t templateId);
  // The string id of a status's outcome text, the template for the statuses
  // the table does not name.
  static std::uint16_t StartupOutcomeTextId(zbsStatus status, std::uint16_t templateId);
  // The box with [Cache] Error (else "Missing Configuration File...").
  void ShowStartupError();
  // Whether the Ctrl key is held down now.
  virtual bool IsCtrlKeyDown() const;
  // The request the base start-up read from the command line.
  const StartupRequest& GetStartupRequest() const { return m_request; }
  // A run that builds the cache, or saves or prints its return and ends,
  // with nobody at the screen.
  bool IsUnattended() const { return m_request.buildCache || m_request.pending != 0; }
  // Keeps the first non-zero exit code of the run (see ztfExit).
  void NoteExitCode(int code) {
    if (m_noteExitCode == 0) m_noteExitCode = code;
  }
  int GetNotedExitCode() const { return m_noteExitCode; }

 protected:
  // A step of the start-up failed: the outcome is recorded with the
  // template and the error box shown; the exit code is noted.
  void FailStartup(zbsStatus status, std::uint16_t templateId);

  std::uint16_t m_idleBlock = 1;
  std::unique_ptr<ztfFieldKindMapper> m_labelMapper;
  StartupRequest m_request;
  int m_noteExitCode = 0;
};

// The return level of the application object; null when the application is
// not one.
ztfApp* GetTaxApp();

class ztpApp : public ztfApp {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  ztpApp();
  ~ztpApp() override;

  // [Preferences] IconButtons and LowMemoryMode of the program INI.
  bool InitApplication() override;
  // zafApp's exit work, then the engine environment closes.
  int ExitInstance() override;

  // The media path: [Media] Mediapath, else the program directory followed
  // by "/MEDIA". A name given is resolved through [Media] name (a directory)
  // to an existing file, and becomes empty when there is none.
  std::string GetMediaPath(std::string* name = nullptr);
  // Takes the path as the media path when it is an existing directory and
  // keeps it in the INI: 0, else zaf::kNoMediaPath.
  ZBS_NODISCARD zbsStatus SetMediaPath(const char* path);
  const std::string& GetIniPath() const { return m_iniPath; }
  std::string GetProgramDirectory() const;
  bool IsLowMemoryMode() const { return m_lowMemory; }

  zbsEnvironment& GetEnvironment() { return m_environment; }

  // Opens the engine environment on the product configuration of the
  // program INI, with the application's callbacks and a new entry table;
  // afterwards the INI path follows the file the configuration read. The
  // status of the first step that failed.
  ZBS_NODISCARD zbsStatus OpenEnvironment(int buildCache) override;
  // Loads the recent-file list; with names, asks box 20504 when there are
  // several and opens the first through "ztfFileIO"; in every other case
  // the last or a new return. Always 0.
  ZBS_NODISCARD zbsStatus OpenStartupFiles(const std::vector<std::string>& names) override;
  // [DOCUMENT] DataSave opened, else a new return (command 10000 to the
  // main window) marked unmodified.
  void OpenLastOrNewReturn();
  // Whether the last OpenStartupFiles opened the name it was given.
  bool OpenedStartupName() const { return m_openedStartupName; }
  ztpEntryTable* GetEntryTable() override;
  zCalcQueue* GetCalcQueue() override { return m_environment.GetCalcQueue(); }
  ztfEngine* GetReturnModel() override { return m_environment.GetReturnModel(); }
  void RegisterWithEnvironment(ztfFormSetBase* formSet, int add) override;

  // Command 10033: the version details.
  void OnVersionDetails();

  // The application's tool bar on the frame: one button per nonzero id of
  // the list (0 a separator), images side by side in the bitmap; the bar
  // joins the frame's chain. kNoMemory, or the bitmap's load status.
  ZBS_NODISCARD zbsStatus CreateToolBar(std::uint16_t bitmapId, zafMDIFrameWnd* frame, const UINT* ids, int count);
  afxToolBar* GetToolBar() const { return m_toolBar.get(); }
  // Deletes the tool bar (its window first).
  void DeleteToolBar();

 protected:
  zbsEnvironment m_environment;
  std::string m_iniPath;
  std::string m_previousProfile;
  std::string m_mediaPath;
  bool m_lowMemory = false;
  bool m_openedStartupName = false;
  std::unique_ptr<afxToolBar> m_toolBar;
};

// [Preferences] IconButtons ("1" unless the INI says otherwise), read when
// the application starts.
std::uint16_t ztpIconButtons();
