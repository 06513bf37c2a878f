// Walking a library folder's entries.
//
// The standard directory walk of the C++ library allocates inside noexcept
// code: when a name cannot be allocated the program ends. The walk here
// reads the folder through the system calls and lets allocation failures of
// the caller's handler reach it as kNoMemory; a folder that cannot be read
// answers `unreadable`.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <string>

#include "foundation/alloc.h"
#include "foundation/opendir.h"
#include "foundation/status.h"

namespace zfd {

struct FolderEntry {
  const char* name;      // the entry's name, valid during the call
  bool file;             // a plain file (links followed)
  bool folder;           // a folder (links followed)
  std::time_t modified;  // last write, seconds since 1970
};

template <class F>
ZBS_NODISCARD zbsStatus WalkFolder(const std::string& folder, zbsStatus unreadable, F&& each) {
  const zbs::OpenDir dir(folder.c_str());
  if (!dir) return unreadable;
  const int fd = dirfd(dir.get());
  return zbs::Try([&] {
    while (const dirent* entry = dir.Next()) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      struct stat info {};
      if (fstatat(fd, entry->d_name, &info, 0) != 0) continue;
      each(FolderEntry{entry->d_name, S_ISREG(info.st_mode), S_ISDIR(info.st_mode), info.st_mtime});
    }
  });
}

}  // namespace zfd
