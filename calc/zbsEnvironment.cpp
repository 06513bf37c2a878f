/*
 * Sets up and tears down everything a calculation session needs: product strings, folder search,
 * engine, form data cache and calculation queue. A product configuration has to be set before
 * opening. Opening then finds the folders, builds the engine, hangs the cache and queue on the
 * engine's form library, and prepares the library's index and linked files. If any step fails,
 * opening closes again whatever was built. Later calls announce form sets as they open and close,
 * and run the queue. The most recently constructed environment is reachable through a file-wide
 * pointer.
 */
#include "calc/zbsEnvironment.h"

#include <filesystem>
#include <new>
#include <utility>
#include <vector>

#include "calc/status.h"
#include "calc/zCalcFormDataCache.h"
#include "calc/zCalcFormSetIndexStream.h"
#include "calc/zCalcQueue.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdLinkFileBuilder.h"
#include "foundation/alloc.h"
#include "foundation/userdirs.h"
#include "foundation/zbsDirectory.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsString.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/base/ztfErrorCounter.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"

namespace {

zbsEnvironment* s_environment = nullptr;

// Deletes a list of paths made here.
void DeletePathList(zbsPtrArray* list) {
  // A null list is accepted because OpenSteps passes one whenever the folder list belongs to
  // someone else.
  if (list == nullptr) return;
  list->DeleteAll();
  delete list;
}

// A path given for a directory is taken wholly as one.
ZBS_NODISCARD zbsStatus AsDirectory(zbsPath* path) {
  // A text such as /opt/forms parses with "forms" as a file name. If that is an existing
  // directory, the name becomes part of the directory, so later steps that drop the name keep it.
  // A path that doesn't exist or is a file stays as given.
  bool exists = false;
  bool isDirectory = false;
  if (path->HasName() && path->CheckExists(&exists, &isDirectory) == 0 && isDirectory) return path->MakeDirectory();
  return zbs::kOk;
}

}  // namespace

zbsEnvironment::zbsEnvironment() : m_userCacheDirectory(zbsUserCacheDirectory()) {
  (void)GetModulePath(&m_executable);  // an unknown program path leaves the other folders to search
  // The default refresher captures this object and is called from OpenSteps once the form data is
  // loaded. An empty refresher skips the step.
  m_indexRefresher = [this](const zbsPath& programDirectory, zfdFormLibrary* library) {
    return RefreshIndexFiles(programDirectory, library);
  };
  // A later environment replaces an earlier one here, which is why the destructor compares before
  // clearing.
  s_environment = this;
  // The return model shows texts of the product module (field-state texts).
  m_previousProductStrings = ztfSetProductStrings(&m_productModule);
}

zbsEnvironment::~zbsEnvironment() {
  // The queue goes first because it was built on the engine and listens to it. The entry table
  // goes last because the engine holds a plain pointer to it.
  m_queue.reset();
  m_engine.reset();
  m_dataCache.reset();
  m_entryTable.reset();
  if (s_environment == this) s_environment = nullptr;
  // The earlier strings are put back only while this object's module is still the installed one,
  // so a module installed since then stays in place.
  if (ztfGetProductStrings() == &m_productModule) (void)ztfSetProductStrings(m_previousProductStrings);
}

zbsEnvironment* zbsEnvironment::GetEnvironment() { return s_environment; }

// Takes ownership. This has to happen before Open, which answers kBadArgument without a
// configuration, and again after a Close that dropped it.
void zbsEnvironment::SetProductConfig(std::unique_ptr<ztpProductConfig> config) { m_config = std::move(config); }

void zbsEnvironment::SetEntryTable(std::unique_ptr<ztfErrorCounter> table) {
  // The engine is detached first, since the assignment below destroys the table it points to. The
  // new table, which may be null, is attached afterwards.
  if (m_engine) m_engine->SetErrorCounter(nullptr);
  m_entryTable = std::move(table);
  if (m_engine) m_engine->SetErrorCounter(m_entryTable.get());
}

zbsStatus zbsEnvironment::ExecutableDirectory(zbsPath* path) const {
  zbsStatus status = path->CopyFrom(m_executable);
  if (status == 0) status = path->SetParts(m_executable.GetDrive(), m_executable.GetDirectory(), nullptr, nullptr);
  return status;
}

// The path given to Open wins, then the configuration's folder, then the executable's. The
// configuration's answer is not read as a status: zero means it has no folder and selects the
// executable.
zbsStatus zbsEnvironment::GetProgramDirectory(zbsPath* path) const {
  zbsStatus status = 0;
  if (m_hasProgramPath) {
    status = path->CopyFrom(m_programPath);
  } else if (!m_config || m_config->GetProgramDirectory(path) == 0) {
    status = path->CopyFrom(m_executable);
  }
  if (status != 0) return status;
  // Copies are taken because SetParts rewrites the very path these parts are read from. Dropping
  // name and extension turns /opt/app/prog into /opt/app/.
  const std::string drive = path->GetDrive();
  const std::string directory = path->GetDirectory();
  return path->SetParts(drive.c_str(), directory.c_str(), nullptr, nullptr);
}

// Folders come from the first source available: the scan file beside the executable, the
// configuration, the caller's default list, or the executable's own folder. When *created is true
// the caller must delete the list and its paths, even if a failure is returned; otherwise the list
// is borrowed.
zbsStatus zbsEnvironment::ReadScanDirs(bool* created, zbsPtrArray** list, const zbsPtrArray* defaultList) const {
  *created = false;
  *list = nullptr;
  zbsStatus status = 0;
  zbsPath file(&status, m_executable.GetDrive(), m_executable.GetDirectory(), kScanDirsName, kScanDirsExtension);
  if (status != 0) return status;
  zbsStatus opened = 0;
  zbsInFileStream in(&opened, file, zbsStream::kText | zbsStream::kInput);

  // Any failure to open the file, not just its absence, leads to the other sources.
  if (opened != 0) {
    if (m_config && !m_config->GetFolders().IsEmpty()) {
      *list = &m_config->GetFolders();
      return zbs::kOk;
    }
    // The const is cast away only to fit the out parameter. With *created false the caller neither
    // frees nor changes the list.
    if (defaultList != nullptr) {
      *list = const_cast<zbsPtrArray*>(defaultList);
      return zbs::kOk;
    }
    auto* made = zbs::New<zbsPtrArray>(nullptr, true, 1, 1).release();
    auto* here = zbs::New<zbsPath>(nullptr).release();
    // Either allocation may have failed alone, so both are deleted; deleting null does nothing.
    if (made == nullptr || here == nullptr) {
      delete made;
      delete here;
      return zbs::kNoMemory;
    }
    status = ExecutableDirectory(here);
    if (status == 0) status = made->Add(here);
    if (status != 0) {
      // The path never got into the list here, so DeletePathList would not free it.
      delete here;
      DeletePathList(made);
      return status;
    }
    *created = true;
    *list = made;
    return zbs::kOk;
  }

  auto* made = zbs::New<zbsPtrArray>(nullptr, true, 2, 2).release();
  if (made == nullptr) return zbs::kNoMemory;
  *created = true;
  *list = made;
  zbsStatus result = 0;
  char line[kScanDirsLineChars + 1];
  for (;;) {
    // An empty line, or the end, ends the list.
    if (in.ReadLine(line, sizeof line) == 0) break;
    zbsStatus lineStatus = 0;
    zbsDirectory directory(&lineStatus, line);
    if (lineStatus != 0) {
      result = lineStatus;  // not a directory text: the list ends here
      break;
    }
    // A missing folder is still added and reading goes on, but the result stays kFolderMissing.
    // OpenSteps treats that as a failure, so one missing folder stops the opening.
    if (!directory.Exists()) result = zcalc::kFolderMissing;
    auto* path = zbs::New<zbsPath>(&lineStatus, &lineStatus, line).release();
    if (path == nullptr) return zbs::kNoMemory;
    if (lineStatus == 0) lineStatus = path->MakeDirectory();
    if (lineStatus == 0) lineStatus = made->Add(path);
    if (lineStatus != 0) {
      // Only the path outside the list is freed here. The list is already in *list with *created
      // set, so the caller frees it.
      delete path;
      return lineStatus;
    }
    // Checked after the line has been added, so a last line that ends the stream still counts.
    if (in.GetStatus() != 0) break;
  }
  return result;
}

// An empty string counts as missing, so on success the text is never empty. On failure the
// caller's text is left untouched.
zbsStatus zbsEnvironment::LoadString(std::uint16_t id, std::string* text) const {
  std::unique_ptr<zbsString> loaded(m_productModule.LoadString(id));
  if (!loaded || loaded->GetLength() == 0) return zcalc::kProductStringMissing;
  *text = loaded->GetText();
  return zbs::kOk;
}

// Resolves the name against the configuration's program folder, or the executable's when there is
// none; the path given to Open plays no part. With data/calc.bin under /opt/app the result is
// /opt/app/data/calc.bin. If that folder can't be written and the user cache is /home/u/cache, it
// becomes /home/u/cache/calc.bin: only the file name survives.
zbsStatus zbsEnvironment::CalcCachePath(const std::string& relative, std::string* path) const {
  zbsPath base;
  zbsStatus status = 0;
  if (!m_config || m_config->GetProgramDirectory(&base) == 0) status = ExecutableDirectory(&base);
  if (status == 0) status = base.Resolve(relative.c_str());
  if (status != 0) return status;
  *path = base.GetText();
  const std::string directory = std::filesystem::path(*path).parent_path().string();
  if (!zbsIsDirectoryWritable(directory) && !m_userCacheDirectory.empty()) {
    // The program's directory is read-only: the file goes to the user's cache.
    status = zbsCreatePrivateDirectory(m_userCacheDirectory);
    if (status != 0) return status;
    *path = (std::filesystem::path(m_userCacheDirectory) / std::filesystem::path(*path).filename()).string();
  }
  return zbs::kOk;
}

zbsStatus zbsEnvironment::GetIndexDirectory(const zbsPath& programDirectory, zbsPath* directory) const {
  zbsStatus status = directory->CopyFrom(programDirectory);
  if (status != 0) return status;
  if (!zbsIsDirectoryWritable(directory->GetText()) && !m_userCacheDirectory.empty()) {
    // The program's directory is read-only: the index files go to the user's cache.
    status = zbsCreatePrivateDirectory(m_userCacheDirectory);
    // The trailing slash makes the last part read as a directory and not as a file name.
    if (status == 0) status = directory->SetPath((m_userCacheDirectory + "/").c_str());
  }
  return status;
}

zbsStatus zbsEnvironment::RefreshIndexFiles(const zbsPath& programDirectory, zfdFormLibrary* library) const {
  zbsPath directory;
  zbsStatus status = GetIndexDirectory(programDirectory, &directory);
  if (status != 0) return status;
  return ztfDataObjectStore::RefreshIndexFiles(&status, directory, library);
}

// A non-zero answer does not always mean failure. kProgramIniMissing and kConfigWarning from the
// configuration's check are returned after a complete opening, with everything left in place.
// After any other non-zero status the engine, cache and queue are gone.
zbsStatus zbsEnvironment::Open(const zbsPtrArray* defaultFolders, std::uint16_t buildFlag, const zbsPath* programPath,
                               zbsEnvironmentListener* listener) {
  zbsStatus status = 0;
  if (programPath != nullptr) {
    status = m_programPath.CopyFrom(*programPath);
    if (status == 0) status = AsDirectory(&m_programPath);
    m_hasProgramPath = status == 0;
  }
  zbsStatus warning = 0;
  if (status == 0) status = OpenSteps(defaultFolders, buildFlag, listener, &warning);
  if (status != 0) {
    // Clearing the flag makes Close skip the configuration, so it and the entry table survive a
    // failed opening and Open can be tried again.
    if (m_config) m_config->SetInitialised(false);
    (void)Close();  // already failing: the opening status is the answer
    return status;
  }
  return warning;
}

zbsStatus zbsEnvironment::OpenSteps(const zbsPtrArray* defaultFolders, std::uint16_t buildFlag,
                                    zbsEnvironmentListener* listener, zbsStatus* warning) {
  if (!m_config) return zbs::kBadArgument;

  // The product resource module: in the program path, else beside the
  // executable.
  zbsPath moduleDirectory;
  zbsStatus status = m_hasProgramPath ? moduleDirectory.CopyFrom(m_programPath) : ExecutableDirectory(&moduleDirectory);
  if (status == 0) status = m_productModule.Open(&moduleDirectory);
  if (status != 0) return status;

  // The configuration's check: warnings go on and are answered at the end.
  status = m_config->Check();
  if (status == zcalc::kProgramIniMissing || status == zcalc::kConfigWarning) {
    *warning = status;
    status = 0;
  }
  if (status != 0) return status;

  std::string pattern;
  status = LoadString(kFilePatternString, &pattern);
  if (status != 0) return status;

  bool created = false;
  zbsPtrArray* folders = nullptr;
  status = ReadScanDirs(&created, &folders, defaultFolders);
  // The engine keeps its own copy of the folder list.
  std::unique_ptr<zbsPtrArray, void (*)(zbsPtrArray*)> ownedFolders(created ? folders : nullptr, DeletePathList);
  if (status != 0) return status;

  ztfEngineConfig engineConfig;
  engineConfig.filePattern = pattern;
  for (std::uint16_t i = 0; i < folders->GetCount(); ++i) {
    const auto* folder = static_cast<const zbsPath*>(static_cast<const zbsObject*>(folders->GetAt(i)));
    if (folder != nullptr) engineConfig.folders.push_back(folder->GetText());
  }
  engineConfig.buildFlag = buildFlag;
  engineConfig.userCacheDirectory = m_userCacheDirectory;

  // The shared-data file: the configuration's, else the product's default
  // beside the executable.
  if (!m_config->GetSharedDataPath().IsEmpty()) {
    engineConfig.sharedDataPath = m_config->GetSharedDataPath().GetText();
  } else {
    std::string relative;
    status = LoadString(kSharedDataString, &relative);
    zbsPath shared;
    if (status == 0) status = ExecutableDirectory(&shared);
    if (status == 0) status = shared.Resolve(relative.c_str());
    if (status != 0) return status;
    engineConfig.sharedDataPath = shared.GetText();
  }

  zbsPath programDirectory;
  status = GetProgramDirectory(&programDirectory);
  if (status != 0) return status;
  engineConfig.programPath = programDirectory.GetText();

  m_engine = zbs::New<ztfEngine>(&status, &status, engineConfig);
  // A null object with a clear status is reported as out of memory, while a code already set is
  // kept. The cache and queue below follow the same pattern.
  if (!m_engine && status == 0) status = zbs::kNoMemory;
  if (status != 0) return status;
  // Attaches a table that was set before the engine existed.
  m_engine->SetErrorCounter(m_entryTable.get());
  zfdFormLibrary* library = m_engine->GetFormLibrary();

  std::string relative;
  std::string cachePath;
  status = LoadString(kCalcCacheString, &relative);
  if (status == 0) status = CalcCachePath(relative, &cachePath);
  if (status != 0) return status;
  m_dataCache = zbs::New<zCalcFormDataCache>(&status, &status, cachePath, library);
  if (!m_dataCache && status == 0) status = zbs::kNoMemory;
  if (status != 0) return status;
  m_queue = zbs::New<zCalcQueue>(&status, &status, m_engine.get());
  if (!m_queue && status == 0) status = zbs::kNoMemory;
  // Changes of the return reach the queue through its listener.
  if (status == 0) status = m_queue->Listen(m_engine.get());
  if (status != 0) return status;

  // The library made ready for calculation; the first failure ends it.
  status = m_dataCache->LoadFormSet(library, library->GetFormFileSum());
  if (status == 0 && m_indexRefresher) status = m_indexRefresher(programDirectory, library);
  // The form-set index stream, written once per library.
  std::string indexName;
  if (status == 0) status = LoadString(zcalc::kIndexStreamNameString, &indexName);
  if (status == 0) status = CalcCachePath(indexName, &m_indexStreamPath);
  if (status == 0) status = zCalcFormSetIndexStream(m_indexStreamPath).Write(library->GetFormFileSum(), library);
  if (status == 0) {
    zfdInstallLinkFileBuilder();
    status = library->PrepareLinkedFormFiles();
  }
  // Reached only when every step succeeded. The folder list may be freed when this method returns,
  // so a listener that needs it later must copy it.
  if (status == 0 && listener != nullptr) listener->OnLibraryReady(status, *folders, library);
  return status;
}

// Can be called after a partial opening, since resetting an empty pointer does nothing. An
// initialised configuration is closed and dropped even if its closing fails, and that failure is
// the answer.
zbsStatus zbsEnvironment::Close() {
  m_queue.reset();
  m_engine.reset();
  m_dataCache.reset();
  zbsStatus closed = 0;
  bool configClosed = false;
  if (m_config && m_config->IsInitialised()) {
    closed = m_config->Close();
    m_config.reset();
    configClosed = true;
  }
  m_callbacks = zbsEngineCallbacks();
  // The entry table is dropped only after the configuration closed without error; otherwise it
  // stays for the next opening.
  if (configClosed && closed == 0) m_entryTable.reset();
  (void)ztfDataObjectStore::ReleaseIndexReader();  // the environment closes either way; the reader is dropped
  return closed;
}

// The maker is optional: without one the call succeeds and does nothing.
zbsStatus zbsEnvironment::EnsureErrorList(ztfFormSetBase* formSet) {
  if (formSet == nullptr) return zbs::kNullItem;
  return m_errorListMaker ? m_errorListMaker(formSet) : zbs::kOk;
}

// The data cache is acquired for the form set's definition, to be released again in FormSetClosed.
// A failed acquire skips the error list, yet the entry table still gets the form set as current,
// and the first failure is returned.
zbsStatus zbsEnvironment::FormSetOpened(ztfFormSetBase* formSet) {
  if (formSet == nullptr) return zbs::kNullItem;
  zbsStatus status = 0;
  if (m_dataCache && formSet->GetFormDefinition() != nullptr) status = m_dataCache->Acquire(formSet->GetFormDefinition());
  if (status == 0) status = EnsureErrorList(formSet);
  if (m_entryTable) m_entryTable->SetCurrentFormSet(formSet);
  return status;
}

void zbsEnvironment::FormSetClosed(ztfFormSetBase* formSet) {
  if (m_dataCache && formSet != nullptr && formSet->GetFormDefinition() != nullptr) {
    m_dataCache->Release(formSet->GetFormDefinition());
  }
  if (m_entryTable) m_entryTable->SetCurrentFormSet(nullptr);
}

// Does nothing when the status is already set. Before opening or after closing there is no queue,
// so the answer is null with a clear status; null alone is therefore no sign of an error.
ztfFormBase* zbsEnvironment::Calculate(zbsStatus* status, std::uint16_t runAll, std::uint16_t noInterrupt) {
  if (*status != 0 || !m_queue) return nullptr;
  ztfFormBase* form = nullptr;
  *status = m_queue->Calculate(&form, runAll, noInterrupt);
  return form;
}
