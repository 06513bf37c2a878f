// The product configuration that the application makes at start-up and gives
// to the engine environment, which owns it from then on.
//
// This base holds what the environment reads: whether the configuration was
// loaded (initialised), the folders to scan for form files, the shared-data
// path and the program directory it may name. The application's subclass
// loads and saves the program INI behind Check and Close.
#pragma once

#include <cstdint>

#include "calc/status.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsPtrArray.h"

class ztpProductConfig : public zbsObject {
 public:
  ztpProductConfig();
  // Deletes the folder paths.
  ~ztpProductConfig() override;
  ztpProductConfig(const ztpProductConfig&) = delete;
  ztpProductConfig& operator=(const ztpProductConfig&) = delete;

  // 0, a warning (1004, 1008) or an error that stops the environment opening.
  virtual zbsStatus Check() { return zbs::kOk; }
  // 1 and the directory when the configuration names the program directory,
  // else 0 with the path untouched.
  virtual int GetProgramDirectory(zbsPath* path) const;
  // Closes the configuration, saving it.
  virtual zbsStatus Close() { return zbs::kOk; }

  bool IsInitialised() const { return m_initialised; }
  void SetInitialised(bool initialised) { m_initialised = initialised; }

  // The folders to scan for form files: zbsPath items, owned; may be empty.
  zbsPtrArray& GetFolders() { return m_folders; }
  // Appends a folder (a copy of the path, taken as a directory).
  zbsStatus AddFolder(const zbsPath& folder);
  // The shared-data file; empty when none is configured.
  zbsPath& GetSharedDataPath() { return m_sharedDataPath; }
  // Names the program directory (taken as a directory).
  zbsStatus SetProgramDirectory(const zbsPath& directory);

 private:
  bool m_initialised = false;
  zbsPtrArray m_folders;
  zbsPath m_sharedDataPath;
  zbsPath m_programDirectory;
  bool m_hasProgramDirectory = false;
};
