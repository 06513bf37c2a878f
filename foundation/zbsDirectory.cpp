/*
 * Resolves a directory path and fills a list with those of its entries that fit a wildcard pattern
 * and the wanted kind. Paths given by the caller pass through Locate, which stores one only after
 * it resolves; Scan then reads the directory, keeps matching entries in an array that owns them,
 * and sorts it. A null m_entries means there is no listing, and the accessors test for that.
 * SetPath and Scan destroy earlier entries, so pointers from GetEntry must not be kept across
 * either.
 */
#include "foundation/zbsDirectory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include "foundation/alloc.h"
#include "foundation/opendir.h"
#include "foundation/doserror.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"

namespace {

bool Match(const char* p, const char* n) {
  for (; *p != '\0'; ++p, ++n) {
    if (*p == '*') {
      while (p[1] == '*') ++p;
      if (p[1] == '\0') return true;
      // A star tries each remaining start in the name by recursion: for "a*c" and "abcc", the rest
      // "c" fails at "bcc" and "cc" and matches at the last "c".
      for (const char* rest = n; *rest != '\0'; ++rest)
        if (Match(p + 1, rest)) return true;
      return Match(p + 1, n + std::strlen(n));
    }
    if (*n == '\0') return false;
    if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*n)))
      return false;
  }
  return *n == '\0';
}

}  // namespace

bool MatchFilePattern(const char* pattern, const char* name) {
  // Match would demand a dot for "*.*", so this case lets names such as "README" through.
  if (pattern == nullptr || *pattern == '\0' || std::strcmp(pattern, "*.*") == 0) return true;
  return Match(pattern, name);
}

zbsDirectory::zbsDirectory(zbsStatus* status) {
  if (status != nullptr && *status != 0) return;
  zbsPath here;
  if (here.MakeAbsolute() == 0 && here.MakeDirectory() == 0) m_path = here;
}

zbsDirectory::zbsDirectory(zbsStatus* status, const char* path) {
  if (status != nullptr && *status != 0) return;
  zbsStatus st = SetPath(path);
  if (st != 0 && status != nullptr) *status = st;
}

zbsDirectory::zbsDirectory(zbsStatus* status, const zbsPath& path) {
  if (status != nullptr && *status != 0) return;
  zbsStatus st = SetPath(path);
  if (st != 0 && status != nullptr) *status = st;
}

zbsDirectory::zbsDirectory(const zbsDirectory& other) : zbsObject(other), m_path(other.m_path) {}

zbsDirectory::~zbsDirectory() { DropEntries(); }

void zbsDirectory::DropEntries() {
  if (m_entries) {
    m_entries->DeleteAll();
    m_entries.reset();
  }
}

zbsStatus zbsDirectory::Locate(const zbsPath& path) {
  // Works on a copy, so a failed step leaves m_path as it was.
  zbsPath p(path);
  zbsStatus st = p.MakeAbsolute();
  if (st == 0) st = p.MakeDirectory();
  if (st == 0) m_path = p;
  return st;
}

zbsStatus zbsDirectory::SetPath(const zbsPath& path) {
  DropEntries();
  return Locate(path);
}

zbsStatus zbsDirectory::SetPath(const char* path) {
  DropEntries();
  zbsStatus st = 0;
  zbsPath p(&st, path);
  if (st != 0) return st;
  return Locate(p);
}

int zbsDirectory::Exists() const {
  bool exists = false;
  bool isDirectory = false;
  return m_path.CheckExists(&exists, &isDirectory) == 0 && exists && isDirectory ? 1 : 0;
}

std::uint16_t zbsDirectory::GetCount() const { return m_entries ? m_entries->GetCount() : 0; }

const zbsDirEntry* zbsDirectory::GetEntry(int index) const {
  if (!m_entries) return nullptr;
  // Scan stored the pointer as zbsObject, so the cast goes back through that type first.
  return static_cast<const zbsDirEntry*>(static_cast<zbsObject*>(m_entries->GetAt(index)));
}

zbsStatus zbsDirectory::AttachIterator(zbsPtrArrayIter& iterator) const {
  if (!m_entries) return zbs::kFileNotFound;
  iterator.Attach(m_entries.get());
  return 0;
}

zbsStatus zbsDirectory::Scan(const char* pattern, bool directories) {
  zbsStatus st = Locate(m_path);
  if (st != 0) {
    DropEntries();
    return st;
  }
  if (m_entries) {
    m_entries->DeleteAll();
  } else {
    zbsStatus made = zbs::kOk;
    m_entries = zbs::New<zbsPtrArray>(&made, true, 10, 10);
    if (!m_entries) return made;
  }

  // The pattern may carry directory components of its own.
  zbsPath search(m_path);
  st = search.Resolve(pattern != nullptr && *pattern != '\0' ? pattern : "*.*");
  if (st != 0) {
    DropEntries();
    return st;
  }
  // Taken before the next call clears name and extension from search, which then names the
  // directory to read.
  std::string match = std::string(search.GetName()) + search.GetExtension();
  (void)search.SetParts(search.GetDrive(), search.GetDirectory(), nullptr, nullptr);  // cannot fail
  std::string dirText = ResolvePathCase(search.GetText());

  errno = 0;
  const zbs::OpenDir dir(dirText.c_str());
  if (!dir) {
    DropEntries();
    return MapLastDosError(zbs::kFileNotFound);
  }
  while (const dirent* e = dir.Next()) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!MatchFilePattern(match.c_str(), e->d_name)) continue;
    // The root already ends in a slash, so joining it plainly would give "//name".
    std::string full = dirText == "/" ? "/" + std::string(e->d_name) : dirText + "/" + e->d_name;
    struct stat info;
    errno = 0;
    // stat follows links, so a link to a directory is listed as a directory.
    if (stat(full.c_str(), &info) != 0) {
      if (errno == ENOENT) continue;  // a dangling link, or removed meanwhile
      st = MapLastDosError(zbs::kFileNotFound);
      break;
    }
    bool isDirectory = S_ISDIR(info.st_mode);
    if (directories ? !isDirectory : !S_ISREG(info.st_mode)) continue;
    // Larger files are held at the 32-bit limit: 5 GiB is recorded as 4294967295 bytes.
    std::uint32_t size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(info.st_size);
    auto entry = zbs::New<zbsDirEntry>(&st, e->d_name, isDirectory, info.st_mtime, size);
    if (!entry) break;
    // Until Add succeeds, entry still owns the object, so a break here frees it.
    st = m_entries->Add(static_cast<zbsObject*>(entry.get()));
    if (st != 0) break;
    entry.release();  // the array owns it now
  }
  if (st == 0) st = m_entries->Sort();
  // A listing cut short by a reported error is dropped whole, not left partial.
  if (st != 0) DropEntries();
  return st;
}
