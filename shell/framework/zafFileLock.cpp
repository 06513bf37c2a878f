#include "shell/framework/zafFileLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The longest file name a folder takes.
constexpr std::size_t kMaxNameLength = 255;

// The lock file's text: the holder's process id, host and user, a line each.
std::string HolderText() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string user;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) user = entry->pw_name;
  return std::to_string(static_cast<long>(getpid())) + "\n" + host + "\n" + user + "\n";
}

// "process 1234 of user on host" from a lock file's text; "another program"
// when it says nothing readable.
std::string DescribeHolder(const std::string& text) {
  std::string lines[3];
  std::size_t at = 0;
  for (std::string& line : lines) {
    if (at >= text.size()) break;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    line = text.substr(at, std::min<std::size_t>(end - at, 64));
    at = end + 1;
  }
  for (std::string& line : lines)
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  if (lines[0].empty() || lines[0].find_first_not_of("0123456789") != std::string::npos) return "another program";
  std::string holder = "process " + lines[0];
  if (!lines[2].empty()) holder += " of " + lines[2];
  if (!lines[1].empty()) holder += " on " + lines[1];
  return holder;
}

std::string ReadSmall(int fd) {
  char buffer[256];
  const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

zafFileStamp zafFileStamp::Of(const std::string& path) {
  zafFileStamp stamp;
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
  stamp.path = path;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return stamp;
}

// ".~lock.NAME#"; for a NAME too long for that, its start and a hash of the
// whole name (".~lock.START~1234abcd#", the longest name a folder takes).
std::string zafFileLock::LockPathOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string head = ".~lock.";
  if (head.size() + name.size() + 1 <= kMaxNameLength) return folder + head + name + "#";
  // A name too long for the lock's: its start and a hash of the whole name
  // (FNV-1a), the same in every program that opens the return.
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char tail[16];
  std::snprintf(tail, sizeof tail, "~%08x#", static_cast<unsigned>(hash));
  const std::size_t keep = kMaxNameLength - head.size() - std::strlen(tail);
  return folder + head + name.substr(0, keep) + tail;
}

zafFileLock::Result zafFileLock::Acquire(const std::string& path) {
  Release();
  m_holder.clear();
  if (path.empty() || path.back() == '/') return Result::kUnavailable;
  // Kept by its whole path: the current folder may change while the lock
  // is held, and the lock file must still go with it.
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(LockPathOf(path), error);
  const std::string lockPath = error ? LockPathOf(path) : whole.string();
  // A holder that removes its lock file between our open and our flock
  // leaves us a file nobody else finds: then we start again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Never truncated on opening: what is there is checked first.
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0 && errno == EACCES) {
      // Another user's lock file: it is only asked whether it is held.
      fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0) return Result::kUnavailable;
    }
    if (fd < 0) return Result::kUnavailable;
    // Only a regular file of this user with no other name is the lock: a
    // second name (a hard link to a return) or another user's file is never
    // written. Another user's lock that is held still says who holds it.
    struct stat opened {};
    const bool single = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1;
    if (!single || opened.st_uid != geteuid()) {
      const bool held = single && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      if (held) m_holder = DescribeHolder(ReadSmall(fd));
      close(fd);
      return held ? Result::kHeldElsewhere : Result::kUnavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) m_holder = DescribeHolder(ReadSmall(fd));
      close(fd);
      return error == EWOULDBLOCK ? Result::kHeldElsewhere : Result::kUnavailable;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) != 0 || lstat(lockPath.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
      close(fd);
      continue;
    }
    if (held.st_nlink != 1) {  // a second name made meanwhile
      close(fd);
      return Result::kUnavailable;
    }
    // Ours now, whoever wrote it before (a holder that is gone).
    const std::string text = HolderText();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
      // The flock alone still keeps others out; the text only names us.
    }
    m_fd = fd;
    m_path = path;
    m_lockPath = lockPath;
    return Result::kHeld;
  }
  return Result::kUnavailable;
}

void zafFileLock::Release() {
  if (m_fd < 0) return;
  // Removed while the flock is still ours: nobody else can hold it now.
  (void)unlink(m_lockPath.c_str());
  close(m_fd);
  m_fd = -1;
  m_path.clear();
  m_lockPath.clear();
}

void zafFileLock::TakeFrom(zafFileLock& other) {
  if (&other == this) return;
  Release();
  m_fd = other.m_fd;
  m_path = std::move(other.m_path);
  m_lockPath = std::move(other.m_lockPath);
  other.m_fd = -1;
  other.m_path.clear();
  other.m_lockPath.clear();
}
