// zbsEnvironment: the calculation back end as the application opens and
// closes it.
//
// It holds the product resource module and the product configuration, finds
// the program directory and the folders to scan for form files, and when it
// opens creates the forms engine with its form library, the calculation data
// cache and the pending-calculation queue. The application holds exactly
// one; while it lives it is the process-wide environment.
//
// The environment stands above the forms engine and the calculation queue,
// so it lives with the calculation engine rather than in the foundation,
// which may not depend on either.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "calc/status.h"
#include "calc/ztpProductConfig.h"
#include "calc/ztpProductModule.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsResourceModule.h"

class zCalcFormDataCache;
class zCalcQueue;
class zfdFormLibrary;
class ztfEngine;
class ztfErrorCounter;
class ztfFormBase;
class ztfFormSetBase;

// The application's services that the core library may call.
struct zbsEngineCallbacks {
  // Shows a diagnostic message (status, text, unused, level, default answer)
  // and answers the user's choice.
  std::uint16_t (*message)(zbsStatus* status, const char* text, const char* unused, std::uint16_t level,
                           std::uint16_t defaultAnswer) = nullptr;
  void (*beep)() = nullptr;
  // Non-zero when the user is waiting for input to be handled.
  std::uint16_t (*inputPending)() = nullptr;
};

// Told once the form library is ready for calculation.
class zbsEnvironmentListener {
 public:
  virtual ~zbsEnvironmentListener() = default;
  virtual void OnLibraryReady(zbsStatus status, const zbsPtrArray& folders, zfdFormLibrary* library) = 0;
};

class zbsEnvironment : public zbsObject {
 public:
  // Strings of the product resource module.
  static constexpr std::uint16_t kFilePatternString = 1050;  // extension pattern of library files
  static constexpr std::uint16_t kSharedDataString = 1734;   // shared-data file, relative to the program
  static constexpr std::uint16_t kCalcCacheString = 2150;    // calculation data file, relative to the program
  // The form-set index stream (zCalcFormSetIndexStream), once the environment opened.
  const std::string& GetIndexStreamPath() const { return m_indexStreamPath; }
  // The list of folders to scan, beside the executable.
  static constexpr const char* kScanDirsName = "SCANDIRS";
  static constexpr const char* kScanDirsExtension = ".TXT";
  // Longest line of the list that is kept, in characters.
  static constexpr std::uint32_t kScanDirsLineChars = 253;

  // Checks and refreshes the form-set index files in the program directory.
  using IndexRefresher = std::function<zbsStatus(const zbsPath& programDirectory, zfdFormLibrary* library)>;
  // Gives a form set its error list when it has none; answers the status.
  using ErrorListMaker = std::function<zbsStatus(ztfFormSetBase* formSet)>;

  // Becomes the process-wide environment.
  zbsEnvironment();
  // Deletes the entry table and what Open made.
  ~zbsEnvironment() override;
  zbsEnvironment(const zbsEnvironment&) = delete;
  zbsEnvironment& operator=(const zbsEnvironment&) = delete;

  // The environment while it lives, else null.
  static zbsEnvironment* GetEnvironment();

  // Keeps the configuration (deleting the one held).
  void SetProductConfig(std::unique_ptr<ztpProductConfig> config);
  void SetCallbacks(const zbsEngineCallbacks& callbacks) { m_callbacks = callbacks; }
  const zbsEngineCallbacks& GetCallbacks() const { return m_callbacks; }
  // Keeps the entry table (deleting the one held); an open engine gets it as
  // its error counter.
  void SetEntryTable(std::unique_ptr<ztfErrorCounter> table);
  // Installed at construction: RefreshIndexFiles.
  void SetIndexRefresher(IndexRefresher refresher) { m_indexRefresher = std::move(refresher); }
  // Checks and rebuilds the form-set index files in the program directory
  // (in the user's cache directory when the program's is read-only).
  ZBS_NODISCARD zbsStatus RefreshIndexFiles(const zbsPath& programDirectory, zfdFormLibrary* library) const;
  // The directory the index files are kept in: the program directory, or
  // the user's cache directory (made when missing) when the program's is
  // read-only.
  ZBS_NODISCARD zbsStatus GetIndexDirectory(const zbsPath& programDirectory, zbsPath* directory) const;
  void SetErrorListMaker(ErrorListMaker maker) { m_errorListMaker = std::move(maker); }

  // Where this environment takes the executable to be (default: the running
  // program): the product module, the folder list and relative paths are
  // found beside it.
  ZBS_NODISCARD zbsStatus SetExecutablePath(const zbsPath& path) { return m_executable.CopyFrom(path); }
  const zbsPath& GetExecutablePath() const { return m_executable; }
  // Where caches go that cannot be written beside the program or in a library
  // folder (default: the user's cache directory).
  void SetUserCacheDirectory(const std::string& directory) { m_userCacheDirectory = directory; }
  const std::string& GetUserCacheDirectory() const { return m_userCacheDirectory; }

  // Opens the back end (see the steps in the source). Returns 0, or the
  // configuration's warning (1004, 1008) when everything opened; on failure
  // the configuration is marked not initialised, Close runs and the status is
  // returned.
  ZBS_NODISCARD zbsStatus Open(const zbsPtrArray* defaultFolders, std::uint16_t buildFlag, const zbsPath* programPath,
                               zbsEnvironmentListener* listener);
  // Deletes the queue, the engine and the data cache; closes and deletes an
  // initialised configuration and, when that close succeeded, the entry
  // table; clears the callbacks and releases the block-index reader. Answers
  // the configuration's close status.
  ZBS_NODISCARD zbsStatus Close();

  ztpProductConfig* GetProductConfig() const { return m_config.get(); }
  ztfErrorCounter* GetEntryTable() const { return m_entryTable.get(); }
  ztfEngine* GetReturnModel() const { return m_engine.get(); }
  zCalcQueue* GetCalcQueue() const { return m_queue.get(); }
  zCalcFormDataCache* GetFormDataCache() const { return m_dataCache.get(); }
  ztpProductModule& GetProductModule() { return m_productModule; }
  zbsResourceModule& GetSecondModule() { return m_secondModule; }

  // The explicit program path when one was set, else the directory the
  // configuration names, else the executable's; name and extension cleared.
  ZBS_NODISCARD zbsStatus GetProgramDirectory(zbsPath* path) const;
  // The folders to scan for form files: from "SCANDIRS.TXT" beside the
  // executable, read up to an empty line (each line a directory; 1010 when
  // one is missing, which stays listed); without that file the
  // configuration's folders, else the default list, else the executable's
  // directory. *created tells that *list is new and the caller's to delete
  // (items included).
  ZBS_NODISCARD zbsStatus ReadScanDirs(bool* created, zbsPtrArray** list, const zbsPtrArray* defaultList) const;

  // A form set's windows opened: its definition is held in the data cache,
  // it gets its error list and the entry table makes it current.
  ZBS_NODISCARD zbsStatus FormSetOpened(ztfFormSetBase* formSet);
  // The windows closed: the definition is released and no form set is
  // current.
  void FormSetClosed(ztfFormSetBase* formSet);
  ZBS_NODISCARD zbsStatus EnsureErrorList(ztfFormSetBase* formSet);

  // One calculation step of the queue (none open: nothing); the form just
  // completed, or null.
  ztfFormBase* Calculate(zbsStatus* status, std::uint16_t runAll, std::uint16_t noInterrupt);

 private:
  ZBS_NODISCARD zbsStatus OpenSteps(const zbsPtrArray* defaultFolders, std::uint16_t buildFlag,
                                    zbsEnvironmentListener* listener, zbsStatus* warning);
  ZBS_NODISCARD zbsStatus LoadString(std::uint16_t id, std::string* text) const;
  ZBS_NODISCARD zbsStatus ExecutableDirectory(zbsPath* path) const;
  // The calculation data file: in the program's directory when it can be
  // written there, else in the user cache directory.
  ZBS_NODISCARD zbsStatus CalcCachePath(const std::string& relative, std::string* path) const;

  std::unique_ptr<zCalcFormDataCache> m_dataCache;
  std::string m_indexStreamPath;  // the form-set index stream, once opened
  ztpProductModule m_productModule;
  std::unique_ptr<ztpProductConfig> m_config;
  zbsEngineCallbacks m_callbacks;
  std::unique_ptr<ztfErrorCounter> m_entryTable;
  std::unique_ptr<ztfEngine> m_engine;
  std::unique_ptr<zCalcQueue> m_queue;
  zbsResourceModule m_secondModule;
  zbsPath m_programPath;
  bool m_hasProgramPath = false;

  zbsPath m_executable;
  std::string m_userCacheDirectory;
  IndexRefresher m_indexRefresher;
  ErrorListMaker m_errorListMaker;
  const zbsResourceModule* m_previousProductStrings = nullptr;
};
