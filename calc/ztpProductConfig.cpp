/*
 * Keeps its own copies of the scan folders and the program directory, each turned into directory
 * form when it carries a file name.
 */
#include "calc/ztpProductConfig.h"

#include <new>

#include "foundation/alloc.h"

ztpProductConfig::ztpProductConfig() : m_folders(true, 2, 2) {}

ztpProductConfig::~ztpProductConfig() { m_folders.DeleteAll(); }

int ztpProductConfig::GetProgramDirectory(zbsPath* path) const {
  if (!m_hasProgramDirectory) return 0;
  return path->CopyFrom(m_programDirectory) == 0 ? 1 : 0;
}

zbsStatus ztpProductConfig::AddFolder(const zbsPath& folder) {
  auto* copy = zbs::New<zbsPath>(nullptr, folder).release();
  if (copy == nullptr) return zbs::kNoMemory;
  zbsStatus status = copy->HasName() ? copy->MakeDirectory() : zbs::kOk;
  if (status == 0) status = m_folders.Add(copy);
  // The list takes the copy over only when Add succeeds; after a failure it is still owned here.
  if (status != 0) delete copy;
  return status;
}

zbsStatus ztpProductConfig::SetProgramDirectory(const zbsPath& directory) {
  zbsStatus status = m_programDirectory.CopyFrom(directory);
  if (status == 0 && m_programDirectory.HasName()) status = m_programDirectory.MakeDirectory();
  // Also cleared on failure, so a failed call drops a directory set earlier and
  // GetProgramDirectory then answers 0.
  m_hasProgramDirectory = status == 0;
  return status;
}
