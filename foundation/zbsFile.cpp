#include "foundation/zbsFile.h"
#include "foundation/keptcopy.h"
#include "foundation/alloc.h"
#include "foundation/opendir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/doserror.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsString.h"

namespace {

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::uint32_t ClampSize(off_t size) {
  if (size < 0) return 0;
  if (static_cast<std::uint64_t>(size) > UINT32_MAX) return UINT32_MAX;
  return static_cast<std::uint32_t>(size);
}

}  // namespace

zbsFile::zbsFile(zbsStatus* status, const char* path) {
  if (status != nullptr && *status != 0) return;
  zbsPath p(status, path);
  if (status == nullptr || *status == 0) {
    const zbsStatus set = SetPath(p);
    if (set != 0 && status != nullptr) *status = set;
  }
}

zbsFile::zbsFile(zbsStatus* status, const zbsString& path) : zbsFile(status, path.GetText()) {}

zbsFile::zbsFile(zbsStatus* status, const zbsPath& path) {
  if (status != nullptr && *status != 0) return;
  const zbsStatus set = SetPath(path);
  if (set != 0 && status != nullptr) *status = set;
}

zbsFile::~zbsFile() {
  if (m_file != nullptr) (void)Close();  // nobody is left to tell
}

int zbsFile::Compare(const zbsObject* other) const {
  const auto* f = dynamic_cast<const zbsFile*>(other);
  if (f == nullptr) return 1;
  zbsStatus st = 0;
  zbsString dir(&st, m_directory.c_str());
  int c = dir.CompareNoCase(f->m_directory.c_str());
  if (c != 0) return c;
  zbsString name(&st, m_fileName.c_str());
  return name.CompareNoCase(f->m_fileName.c_str());
}

zbsStatus zbsFile::SetPath(const zbsPath& path) {
  return zbs::Try([&] {
    m_directory = std::string(path.GetDrive()) + path.GetDirectory();
    m_fileName = std::string(path.GetName()) + path.GetExtension();
  });
}

std::string zbsFile::GetFullPathText() const {
  if (m_directory.empty() || m_directory.back() == '/' || m_directory.back() == ':')
    return m_directory + m_fileName;
  return m_directory + "/" + m_fileName;
}

zbsStatus zbsFile::GetFullPath(zbsString& out) const { return out.SetText(GetFullPathText().c_str()); }

int zbsFile::Exists() const { return IsFile(ResolvePathCase(GetFullPathText())) ? 1 : 0; }

zbsStatus zbsFile::Open(std::uint16_t code, bool binary) {
  return zbs::TryStatus([&]() -> zbsStatus {
    if (m_file != nullptr) return zbs::kAlreadyOpen;
    std::string path = ResolvePathCase(GetFullPathText());
    if ((code == kRead || code == kUpdate || code == kAppend) && !IsFile(path)) return zbs::kFileNotFound;
    if (code == kCreateNew) return OpenNew(path, binary);
    std::string mode;
    int flags = 0;
    switch (code) {
      case kUpdateCreate: mode = "w+"; flags = O_RDWR | O_CREAT | O_TRUNC; break;
      case kUpdate: mode = "r+"; flags = O_RDWR; break;
      case kCreate: mode = "w"; flags = O_WRONLY | O_CREAT | O_TRUNC; break;
      case kRewrite: mode = "w"; flags = O_WRONLY | O_CREAT; break;
      case kAppend: mode = "a+"; flags = O_RDWR | O_CREAT | O_APPEND; break;
      default: mode = "r"; flags = O_RDONLY; break;
    }
    if (binary) mode += 'b';
    // Only a regular file is opened (and, to be written only, a character
    // device such as /dev/null). The descriptor is opened without waiting,
    // so that a pipe at the path is refused instead of blocking the program
    // until someone writes to it; a file to be cut is cut only once it is
    // known to be a regular one.
    const int fd = open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return zbs::kOpenRefused;
    struct stat info;
    const bool usable = fstat(fd, &info) == 0 &&
                        (S_ISREG(info.st_mode) || ((code == kCreate || code == kRewrite) && S_ISCHR(info.st_mode)));
    if (!usable || fcntl(fd, F_SETFL, flags & O_APPEND) != 0 ||
        ((flags & O_TRUNC) != 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)) {
      close(fd);
      return zbs::kOpenRefused;
    }
    std::FILE* f = fdopen(fd, mode.c_str());
    if (f == nullptr) {
      close(fd);
      return zbs::kNoMemory;
    }
    m_file = f;
    m_lastOp = LastOp::kNone;
    m_openCode = code;
    m_binary = binary;
    return 0;
  });
}

zbsStatus zbsFile::OpenNew(const std::string& path, bool binary) {
  errno = 0;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // A new file is missing only when its folder is.
    if (errno == ENOENT) return zbs::kPathNotFound;
    return errno == EEXIST ? zbs::kFileExists : MapLastDosError(zbs::kOpenRefused);
  }
  std::FILE* f = fdopen(fd, binary ? "wb" : "w");
  if (f == nullptr) {
    close(fd);
    (void)unlink(path.c_str());
    return zbs::kNoMemory;
  }
  m_file = f;
  m_lastOp = LastOp::kNone;
  m_openCode = kCreateNew;
  m_binary = binary;
  return 0;
}

zbsStatus zbsFile::CreateUnique(const char* directory, const char* prefix, const char* suffix) {
  return zbs::TryStatus([&]() -> zbsStatus {
    if (m_file != nullptr) return zbs::kAlreadyOpen;
    std::string dir = directory != nullptr ? directory : "";
    std::string tail = suffix != nullptr ? suffix : "";
    std::string name = std::string(prefix != nullptr ? prefix : "") + "XXXXXX" + tail;
    if (name.find('/') != std::string::npos) return zbs::kBadArgument;
    if (!dir.empty()) dir = ResolvePathCase(dir);
    std::string path = dir.empty() ? name : dir.back() == '/' ? dir + name : dir + "/" + name;
    errno = 0;
    int fd = mkostemps(path.data(), static_cast<int>(tail.size()), O_CLOEXEC);
    if (fd < 0) return MapLastDosError(zbs::kOpenRefused);
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
      zbsStatus st = MapLastDosError(zbs::kOpenRefused);
      close(fd);
      unlink(path.c_str());
      return st;
    }
    try {
      std::size_t slash = path.rfind('/');
      m_directory = slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
      m_fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    } catch (...) {
      // The file made is not left behind when its name cannot be kept.
      std::fclose(f);
      unlink(path.c_str());
      throw;
    }
    m_file = f;
    m_lastOp = LastOp::kNone;
    m_openCode = kUpdateCreate;
    m_binary = true;
    return 0;
  });
}

int zbsFile::GetHandle() const { return m_file != nullptr ? fileno(m_file) : -1; }

zbsStatus zbsFile::Close() {
  if (m_file == nullptr) return 0;
  errno = 0;
  zbsStatus cut = 0;
  struct stat info;
  if (m_openCode == kRewrite && fstat(fileno(m_file), &info) == 0 && S_ISREG(info.st_mode))
    cut = Truncate() == 0 ? 0 : zbs::kWriteFailed;  // the old bytes past the end go
  int rc = std::fclose(m_file);
  m_file = nullptr;
  if (rc != 0) return MapLastDosError(zbs::kCloseFailed);
  return cut;
}

void zbsFile::Switch(LastOp next) {
  // The run-time needs a seek between writing and reading on one handle.
  if (m_lastOp != LastOp::kNone && m_lastOp != next) std::fseek(m_file, 0, SEEK_CUR);
  m_lastOp = next;
}

std::size_t zbsFile::ReadRaw(void* buffer, std::size_t length) {
  Switch(LastOp::kRead);
  auto* out = static_cast<char*>(buffer);
  std::size_t total = 0;
  while (total < length) {
    std::size_t n = std::fread(out + total, 1, length - total, m_file);
    if (n == 0) break;
    if (!m_binary) {
      // Text mode: each CR LF pair reads as LF. A CR at the end of what was
      // read looks at the next byte.
      std::size_t w = total;
      for (std::size_t r = total; r < total + n; ++r) {
        char c = out[r];
        if (c == '\r') {
          if (r + 1 < total + n) {
            if (out[r + 1] == '\n') continue;
          } else {
            int next = std::fgetc(m_file);
            if (next == '\n')
              c = '\n';
            else if (next != EOF)
              std::ungetc(next, m_file);
          }
        }
        out[w++] = c;
      }
      n = w - total;
    }
    total += n;
  }
  return total;
}

std::uint16_t zbsFile::Read(void* buffer, std::uint16_t length) {
  if (m_file == nullptr || buffer == nullptr) return 0;
  return static_cast<std::uint16_t>(ReadRaw(buffer, length));
}

zbsStatus zbsFile::ReadExact(void* buffer, std::uint32_t length, std::uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (m_file == nullptr) return zbs::kReadFailed;
  errno = 0;
  std::size_t n = ReadRaw(buffer, length);
  if (count != nullptr) *count = static_cast<std::uint32_t>(n);
  if (n == length) return 0;
  if (std::ferror(m_file)) {
    std::clearerr(m_file);
    return MapLastDosError(zbs::kReadFailed);
  }
  return zbs::kEndOfFile;
}

zbsStatus zbsFile::Write(const void* data, std::uint32_t length) {
  if (m_file == nullptr) return zbs::kWriteFailed;
  if (length == 0) return 0;
  Switch(LastOp::kWrite);
  errno = 0;
  std::size_t n = std::fwrite(data, 1, length, m_file);
  if (n == length) return 0;
  std::clearerr(m_file);
  return MapLastDosError(zbs::kWriteFailed);
}

zbsStatus zbsFile::CopyFrom(zbsFile& source, std::uint32_t length, std::uint32_t* copied) {
  *copied = 0;
  if (m_file == nullptr || source.m_file == nullptr) return zbs::kWriteFailed;
  if (length == 0) return 0;
  // Both handles' buffers are settled first: the copy works on the files'
  // positions as the handles see them, then puts the handles there.
  errno = 0;
  if (std::fflush(m_file) != 0) return MapLastDosError(zbs::kWriteFailed);
  off_t from = ftello(source.m_file);
  off_t to = ftello(m_file);
  if (from < 0 || to < 0) return zbs::kNotSupported;
  std::uint32_t done = 0;
  zbsStatus status = 0;
  while (done < length) {
    errno = 0;
    const ssize_t n = copy_file_range(fileno(source.m_file), &from, fileno(m_file), &to, length - done, 0);
    if (n > 0) {
      done += static_cast<std::uint32_t>(n);
    } else if (n == 0) {
      status = zbs::kEndOfFile;
      break;
    } else if (errno != EINTR) {
      // Files the system will not copy between (other file systems, pipes,
      // an appending handle) are copied by the caller as long as nothing
      // was copied yet.
      const bool refused = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                           errno == EBADF || errno == ETXTBSY;
      status = refused && done == 0 ? zbs::kNotSupported : MapLastDosError(zbs::kWriteFailed);
      break;
    }
  }
  *copied = done;
  // The handles move to where the copy left the files.
  if (std::fseek(source.m_file, from, SEEK_SET) != 0 || std::fseek(m_file, to, SEEK_SET) != 0) {
    if (status == 0) status = MapLastDosError(zbs::kWriteFailed);
  }
  source.m_lastOp = LastOp::kNone;
  m_lastOp = LastOp::kNone;
  return status;
}

zbsStatus zbsFile::Flush() {
  if (m_file == nullptr) return 0;
  errno = 0;
  return std::fflush(m_file) == 0 ? 0 : MapLastDosError(zbs::kFlushFailed);
}

zbsStatus zbsFile::SyncToDisk() {
  zbsStatus st = Flush();
  if (st != 0 || m_file == nullptr) return st;
  errno = 0;
  return fsync(fileno(m_file)) == 0 ? 0 : MapLastDosError(zbs::kFlushFailed);
}

zbsStatus zbsFile::Seek(std::int32_t offset, int origin) {
  if (m_file == nullptr) return zbs::kSeekFailed;
  int whence = origin == kFromCurrent ? SEEK_CUR : origin == kFromEnd ? SEEK_END : SEEK_SET;
  errno = 0;
  if (std::fseek(m_file, offset, whence) != 0) return MapLastDosError(zbs::kSeekFailed);
  m_lastOp = LastOp::kNone;
  return 0;
}

std::int32_t zbsFile::Tell() {
  if (m_file == nullptr) return 0;
  long pos = std::ftell(m_file);
  if (pos < 0) return 0;
  return pos > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(pos);
}

std::uint32_t zbsFile::GetSize() {
  struct stat info;
  if (m_file != nullptr) {
    if (m_lastOp == LastOp::kWrite) std::fflush(m_file);
    return fstat(fileno(m_file), &info) == 0 ? ClampSize(info.st_size) : 0;
  }
  return stat(ResolvePathCase(GetFullPathText()).c_str(), &info) == 0 ? ClampSize(info.st_size) : 0;
}

zbsStatus zbsFile::Truncate() {
  if (m_file == nullptr) return zbs::kNotSupported;
  errno = 0;
  if (std::fflush(m_file) != 0) return MapLastDosError(zbs::kNotSupported);
  long pos = std::ftell(m_file);
  if (pos < 0 || ftruncate(fileno(m_file), pos) != 0) return MapLastDosError(zbs::kNotSupported);
  return 0;
}

zbsStatus zbsFile::GetEntry(zbsDirEntry& entry) const {
  struct stat info;
  errno = 0;
  if (stat(ResolvePathCase(GetFullPathText()).c_str(), &info) != 0)
    return MapLastDosError(zbs::kNotSupported);
  entry = zbsDirEntry(m_fileName, false, info.st_mtime, ClampSize(info.st_size));
  return 0;
}

zbsStatus RenameFile(const char* oldPath, const char* newPath) {
  if (oldPath == nullptr || newPath == nullptr) return zbs::kRenameFailed;
  errno = 0;
  return zbs::TryStatus([&]() -> zbsStatus {
    std::string from = ResolvePathCase(oldPath);
    std::string to = ResolvePathCase(newPath);
    if (std::rename(from.c_str(), to.c_str()) != 0) return MapLastDosError(zbs::kRenameFailed);
    return 0;
  });
}

zbsStatus RemoveFile(const char* path) {
  if (path == nullptr) return zbs::kRemoveFailed;
  errno = 0;
  return zbs::TryStatus([&]() -> zbsStatus {
    if (unlink(ResolvePathCase(path).c_str()) != 0) return MapLastDosError(zbs::kRemoveFailed);
    return 0;
  });
}

zbsStatus CreateDirectoryPath(const char* path, unsigned mode) {
  zbsStatus st = 0;
  zbsPath p(&st, path);
  if (st == 0) st = p.MakeAbsolute();
  if (st == 0) st = p.MakeDirectory();
  if (st != 0) return st;
  errno = 0;
  if (mkdir(ResolvePathCase(p.GetText()).c_str(), static_cast<mode_t>(mode)) != 0)
    return MapLastDosError(zbs::kNotSupported);
  return 0;
}

zbsStatus SyncDirectory(const char* path) {
  errno = 0;
  int fd = open(path != nullptr && *path != '\0' ? path : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return MapLastDosError(zbs::kFlushFailed);
  int rc = fsync(fd);
  close(fd);
  return rc == 0 ? 0 : MapLastDosError(zbs::kFlushFailed);
}

namespace {

// Splits a path into its directory ("" for none, "/" for the root) and name.
void SplitPath(const std::string& full, std::string* directory, std::string* name) {
  const std::size_t slash = full.rfind('/');
  *directory = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : full.substr(0, slash);
  *name = slash == std::string::npos ? full : full.substr(slash + 1);
}

// The file a path names through any symbolic links, at most 40 deep; the
// path itself when it is no link.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    if (target[0] != '/') {
      std::string directory;
      std::string name;
      SplitPath(path, &directory, &name);
      if (!directory.empty()) target = (directory == "/" ? "/" : directory + "/") + target;
    }
    path = target;
  }
  return path;
}

// Whether a directory entry is a temporary file of a replacement of `name`:
// "." + name + "." + six characters + ".tmp".
bool IsReplacementOf(const std::string& entry, const std::string& name) {
  const std::string head = "." + name + ".";
  return entry.size() == head.size() + 6 + 4 && entry.compare(0, head.size(), head) == 0 &&
         entry.compare(entry.size() - 4, 4, ".tmp") == 0;
}

// Removes the temporary files that earlier replacements of `name` left when
// they were stopped. A replacement holds a lock on its temporary file while
// it writes, so one still under way is left alone.
void RemoveStaleReplacements(const std::string& directory, const std::string& name) {
  zbsRemoveStaleTemporaries(directory.c_str(), [&](const char* entry) { return IsReplacementOf(entry, name); });
}

// Gives the file the owner and group of the file it replaces, where the
// system lets the saver do so (only a saver with the right may give a file
// away, or keep a group he is not in: without it the new file is simply
// his); the mode is set again, since a change of owner clears the set-id
// bits.
void KeepOwner(int fd, const struct stat& replaced, mode_t mode) {
  struct stat made;
  if (fstat(fd, &made) != 0 || (made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid)) return;
  if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
  (void)fchmod(fd, mode);
}

// Read and write for the owner, read for everyone else, less what the
// process's umask takes away (read from the kernel's status of the process,
// since asking umask() for it changes it for every thread a moment).
mode_t SharedFileMode() {
  mode_t mask = S_IWGRP | S_IWOTH;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return (S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH) & ~mask;
}

// Writes `size` bytes to a new temporary file "PREFIX??????.tmp" in the
// directory, held locked while it is written (stale-temporary removal
// leaves it alone), with `mode` and, where the system allows, the owner of
// the file it is to replace; forced to the disk. *temporary (room reserved
// by the caller) is its path once it is made, else stays empty.
zbsStatus WriteTemporary(zbsFile* file, const std::string& directory, const std::string& prefix, mode_t mode,
                         const struct stat* replaced, const void* data, std::size_t size, std::string* temporary) {
  zbsStatus status = file->CreateUnique(directory.c_str(), prefix.c_str(), ".tmp");
  if (status != zbs::kOk) return status;
  temporary->assign(file->GetDirectory());
  if (!temporary->empty() && temporary->back() != '/') temporary->push_back('/');
  temporary->append(file->GetFileName());
  const int fd = file->GetHandle();
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || fchmod(fd, mode) != 0) status = MapLastDosError(zbs::kOpenRefused);
  if (status == zbs::kOk && replaced != nullptr) KeepOwner(fd, *replaced, mode);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t done = 0; status == zbs::kOk && done < size;) {
    const std::size_t piece = size - done > 0x40000000 ? 0x40000000 : size - done;
    status = file->Write(bytes + done, static_cast<std::uint32_t>(piece));
    done += piece;
  }
  if (status == zbs::kOk) status = file->SyncToDisk();
  return status;
}

}  // namespace

zbsStatus zbsReplaceFile(const char* path, const void* data, std::size_t size, bool shared) {
  std::string full;
  std::string directory;
  std::string name;
  std::string prefix;
  std::string temporary;
  struct stat info;
  mode_t mode = shared ? SharedFileMode() : S_IRUSR | S_IWUSR;
  bool existing = false;
  // Every text the replacement needs is made before the temporary file, so
  // that running out of memory never leaves one behind.
  zbsStatus status = zbs::TryStatus([&]() -> zbsStatus {
    full = path != nullptr ? path : "";
    if (full.empty()) return zbs::kEmptyPath;
    // A symbolic link stays: the file it names is the one replaced.
    full = FollowLinks(ResolvePathCase(full));
    SplitPath(full, &directory, &name);
    // A path that ends in a separator names a folder, not a file.
    if (name.empty()) return stat(full.c_str(), &info) == 0 ? zbs::kAccessDenied : zbs::kPathNotFound;

    // An existing file keeps its permissions, and its owner and group where
    // the system lets the saver give them; one that may not be written is
    // refused rather than replaced.
    if (stat(full.c_str(), &info) == 0) {
      existing = true;
      if (S_ISDIR(info.st_mode)) return zbs::kAccessDenied;
      // A file without write permission is read-only for its owner's saves
      // too, even where the system would let the superuser write it.
      if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return zbs::kAccessDenied;
      errno = 0;
      if (access(full.c_str(), W_OK) != 0) return errno == EROFS ? zbs::kWriteProtected : zbs::kAccessDenied;
      mode = info.st_mode & 07777;
    }
    RemoveStaleReplacements(directory, name);
    prefix = "." + name + ".";
    // Room for the temporary file's full name, filled in without allocating.
    temporary.reserve(directory.size() + prefix.size() + 16);
    return zbs::kOk;
  });
  if (status != zbs::kOk) return status;

  zbsFile file;
  status = WriteTemporary(&file, directory, prefix, mode, existing ? &info : nullptr, data, size, &temporary);
  if (temporary.empty()) return status;  // none was made
  if (status == zbs::kOk) status = RenameFile(temporary.c_str(), full.c_str());
  const zbsStatus closed = file.Close();
  if (status == zbs::kOk) status = closed;
  if (status != zbs::kOk) {
    (void)RemoveFile(temporary.c_str());  // the first failure is the one reported
    return status;
  }
  return SyncDirectory(directory.empty() ? "." : directory.c_str());
}

namespace {

// The whole of the regular file at `path` (through links); kFileNotFound
// when there is none.
zbsStatus ReadWholeFile(const char* path, std::vector<std::uint8_t>* bytes) {
  return zbs::TryStatus([&]() -> zbsStatus {
    const std::string full = FollowLinks(ResolvePathCase(path));
    struct stat info;
    if (stat(full.c_str(), &info) != 0) return errno == ENOENT ? zbs::kFileNotFound : MapLastDosError(zbs::kOpenRefused);
    if (!S_ISREG(info.st_mode)) return zbs::kAccessDenied;
    std::FILE* file = std::fopen(full.c_str(), "rb");
    if (file == nullptr) return MapLastDosError(zbs::kOpenRefused);
    std::uint8_t block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes->insert(bytes->end(), block, block + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? zbs::kReadFailed : zbs::kOk;
  });
}

// Gives a complete temporary file the name `path` only when no entry has
// that name (a dangling link included): kFileExists when one has.
zbsStatus NameIfFree(const char* temporary, const char* path) {
  errno = 0;
  if (renameat2(AT_FDCWD, temporary, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return zbs::kOk;
  if (errno == EEXIST) return zbs::kFileExists;
  if (errno != EINVAL && errno != ENOSYS) return MapLastDosError(zbs::kRenameFailed);
  // A file system without the flag: a second name made for the file fails
  // the same way on a name taken.
  errno = 0;
  if (link(temporary, path) != 0) return errno == EEXIST ? zbs::kFileExists : MapLastDosError(zbs::kRenameFailed);
  (void)unlink(temporary);
  return zbs::kOk;
}

}  // namespace

zbsStatus zbsKeepCopy(const char* path, const char* copyPath) {
  if (path == nullptr || *path == '\0' || copyPath == nullptr || *copyPath == '\0') return zbs::kEmptyPath;
  std::vector<std::uint8_t> bytes;
  const zbsStatus status = ReadWholeFile(path, &bytes);
  if (status == zbs::kFileNotFound) return zbs::kOk;
  if (status != zbs::kOk) return status;
  return zbsReplaceFile(copyPath, bytes.data(), bytes.size());
}

zbsStatus zbsKeepCopyUnderFreeName(const char* path, const char* suffix, std::string* kept) {
  if (kept != nullptr) kept->clear();
  if (path == nullptr || *path == '\0' || suffix == nullptr) return zbs::kEmptyPath;
  std::vector<std::uint8_t> bytes;
  zbsStatus status = ReadWholeFile(path, &bytes);
  if (status == zbs::kFileNotFound) return zbs::kOk;
  if (status != zbs::kOk) return status;
  std::string base;
  std::string directory;
  std::string name;
  std::string prefix;
  std::string temporary;
  std::string candidate;
  // Every text is made before the temporary file, so that running out of
  // memory never leaves one behind.
  status = zbs::TryStatus([&]() -> zbsStatus {
    base = ResolvePathCase(path);
    SplitPath(base + suffix, &directory, &name);
    RemoveStaleReplacements(directory, name);
    prefix = "." + name + ".";
    temporary.reserve(directory.size() + prefix.size() + 16);
    candidate.reserve(base.size() + std::strlen(suffix) + 8);
    return zbs::kOk;
  });
  if (status != zbs::kOk) return status;
  // The copy is the user's alone, as a new saved file is.
  zbsFile file;
  status = WriteTemporary(&file, directory, prefix, S_IRUSR | S_IWUSR, nullptr, bytes.data(), bytes.size(), &temporary);
  if (temporary.empty()) return status;  // none was made
  // NAME.bak, else NAME.1.bak, NAME.2.bak and on: a name taken, also by a
  // file made meanwhile, is never replaced.
  status = status != zbs::kOk ? status : zbs::kFileExists;
  for (int n = 0; status == zbs::kFileExists && n < kMaxKeptCopies; ++n) {
    candidate.assign(base);
    if (n > 0) candidate.append(".").append(std::to_string(n));
    candidate.append(suffix);
    status = NameIfFree(temporary.c_str(), candidate.c_str());
  }
  const zbsStatus closed = file.Close();
  if (status == zbs::kOk) status = closed;
  if (status != zbs::kOk) {
    (void)RemoveFile(temporary.c_str());  // the first failure is the one reported
    return status;
  }
  if (kept != nullptr) kept->swap(candidate);
  return SyncDirectory(directory.empty() ? "." : directory.c_str());
}

zbsStatus zbsReplaceWithFile(const char* temporary, const char* path) {
  if (temporary == nullptr || *temporary == '\0' || path == nullptr || *path == '\0') return zbs::kEmptyPath;
  return zbs::TryStatus([&]() -> zbsStatus {
    // A symbolic link stays: the file it names is the one replaced.
    const std::string full = FollowLinks(ResolvePathCase(path));
    std::string directory;
    std::string name;
    SplitPath(full, &directory, &name);
    struct stat info;
    if (name.empty()) return stat(full.c_str(), &info) == 0 ? zbs::kAccessDenied : zbs::kPathNotFound;
    errno = 0;
    if (stat(full.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) return zbs::kAccessDenied;
      // A file without write permission is read-only for its owner's saves
      // too, even where the system would let the superuser write it.
      if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return zbs::kAccessDenied;
      if (access(full.c_str(), W_OK) != 0) return errno == EROFS ? zbs::kWriteProtected : zbs::kAccessDenied;
      if (chmod(temporary, info.st_mode & 07777) != 0) return MapLastDosError(zbs::kAccessDenied);
      // The owner and group stay the replaced file's where the system allows.
      const int fd = open(temporary, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd >= 0) {
        KeepOwner(fd, info, info.st_mode & 07777);
        close(fd);
      }
    } else if (errno != ENOENT) {
      return MapLastDosError(zbs::kPathNotFound);
    } else if (stat(directory.empty() ? "." : directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return zbs::kPathNotFound;
    }
    zbsStatus status = RenameFile(temporary, full.c_str());
    if (status != 0) return status;
    return SyncDirectory(directory.empty() ? "." : directory.c_str());
  });
}

void zbsRemoveStaleTemporaries(const char* directory, const std::function<bool(const char*)>& isTemporary) {
  const std::string folder = directory != nullptr ? directory : "";
  std::vector<std::string> stale;
  if (zbs::Try([&] {
        const zbs::OpenDir dir(folder.empty() ? "." : folder.c_str());
        if (!dir) return;
        while (const dirent* entry = dir.Next()) {
          if (isTemporary(entry->d_name)) stale.emplace_back(entry->d_name);
        }
      }) != 0) {
    return;
  }
  for (const std::string& entry : stale) {
    std::string path;
    if (zbs::Try([&] { path = folder.empty() ? entry : (folder.back() == '/' ? folder : folder + "/") + entry; }) != 0)
      return;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
    }
    close(fd);
  }
}

bool zbsLockWhileWriting(const zbsFile& file) {
  const int fd = file.GetHandle();
  return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
}

std::string zbsSavedFilePath(const char* path) {
  std::string full;
  if (path == nullptr || zbs::Try([&] { full = FollowLinks(ResolvePathCase(path)); }) != 0) return path ? path : "";
  return full;
}
