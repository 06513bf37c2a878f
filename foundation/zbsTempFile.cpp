/*
 * Ties a file on disk to an object through its path, where an empty m_path means nothing is held.
 * Create, Adopt, move assignment and the destructor unlink the held file through Remove. The moves
 * and Release hand a file on by clearing m_path without unlinking.
 */
#include "foundation/zbsTempFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

std::string GetTempDir() {
  const char* dir = std::getenv("TMPDIR");
  std::string out = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

zbsTempFile::~zbsTempFile() { Remove(); }

// A moved-from string has unspecified contents; clearing it keeps the source's destructor from
// unlinking this file.
zbsTempFile::zbsTempFile(zbsTempFile&& other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }

zbsTempFile& zbsTempFile::operator=(zbsTempFile&& other) noexcept {
  if (this != &other) {
    Remove();
    m_path = std::move(other.m_path);
    other.m_path.clear();
  }
  return *this;
}

zbsStatus zbsTempFile::Create(const std::string& prefix, const std::string& dir) {
  Remove();
  // The file held before is already gone when a prefix is refused.
  if (prefix.find('/') != std::string::npos) return zbs::kBadArgument;
  std::string name = (dir.empty() ? GetTempDir() : dir) + "/" + prefix + "XXXXXX";
  // mkstemp writes the chosen name over the six X's, so it needs a writable, terminated copy.
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  // mkstemp opens with O_EXCL and mode 0600 whatever the umask lets through.
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) {
    switch (errno) {
      case EACCES:
      case EPERM:
      case EROFS: return zbs::kAccessDenied;
      case ENOENT:
      case ENOTDIR: return zbs::kPathNotFound;
      default: return zbs::kOpenRefused;
    }
  }
  (void)::fchmod(fd, S_IRUSR | S_IWUSR);  // mkstemp made it 0600 already
  (void)::close(fd);                      // nothing was written
  m_path = buffer.data();
  return zbs::kOk;
}

void zbsTempFile::Adopt(const std::string& path) {
  // Without this return, Remove would delete the very file being adopted.
  if (path == m_path) return;
  Remove();
  m_path = path;
}

void zbsTempFile::Remove() {
  if (m_path.empty()) return;
  (void)::unlink(m_path.c_str());  // a file already gone is as good
  m_path.clear();
}

std::string zbsTempFile::Release() {
  std::string path = std::move(m_path);
  m_path.clear();
  return path;
}
