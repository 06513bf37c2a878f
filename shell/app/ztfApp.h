// The return level of the application object (idle block, idle
// calculation, field-kind labels, the About command) and the product level
// (program INI, engine environment, media path, version details).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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
                                 std::uint32_t flags2, bool editable, bool drill, bool product) const = 0;
};

// What the help panel's "zhpMenu" target of a return document offers: shows
// the topic of a name (a screen name, say); answers nonzero when shown.
class ztfHelpTopics {
 public:
  virtual ~ztfHelpTopics() = default;
  virtual int ShowTopic(const char* name) = 0;
};

class ztfApp : public zafApp {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kNoFieldLabel = 10568;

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

  // The framework's idle work, then one calculation step while work is
  // pending and idle work is not blocked (see ztfIdleCalc.h).
  bool OnIdle(long count) override;

  // --- the levels' own slots
  virtual zafDocument* CreateNewDocument(zbsStatus* status, const char* name, void* context) = 0;
  virtual zafDocument* OpenDocument(zbsStatus* status, const char* path, void* stream) = 0;
  ZBS_NODISCARD virtual zbsStatus OpenEnvironment(int buildCache) = 0;
  ZBS_NODISCARD virtual zbsStatus OpenStartupFiles(const char* name) = 0;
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

 protected:
  std::uint16_t m_idleBlock = 1;
  std::unique_ptr<ztfFieldKindMapper> m_labelMapper;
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

  // The start-up sequence opens the environment and the start-up files;
  // neither is built in this level yet.
  ZBS_NODISCARD zbsStatus OpenEnvironment(int) override { return zaf::kNotBuilt; }
  ZBS_NODISCARD zbsStatus OpenStartupFiles(const char*) override { return zaf::kNotBuilt; }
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
  std::unique_ptr<afxToolBar> m_toolBar;
};

// [Preferences] IconButtons ("1" unless the INI says otherwise), read when
// the application starts.
std::uint16_t ztpIconButtons();
