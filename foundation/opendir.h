// An open folder listing that is closed however the scope is left, also
// when a name taken from it cannot be allocated.
#pragma once

#include <dirent.h>

namespace zbs {

class OpenDir {
 public:
  explicit OpenDir(const char* path) : m_dir(opendir(path)) {}
  ~OpenDir() {
    if (m_dir != nullptr) closedir(m_dir);
  }
  OpenDir(const OpenDir&) = delete;
  OpenDir& operator=(const OpenDir&) = delete;

  DIR* get() const { return m_dir; }
  explicit operator bool() const { return m_dir != nullptr; }
  // The next entry, or null at the end.
  const dirent* Next() const { return readdir(m_dir); }

 private:
  DIR* m_dir;
};

}  // namespace zbs
