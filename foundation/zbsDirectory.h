// zbsDirectory: a directory and the sorted listing of its last scan.
//
// The path names the directory as a whole (any name and extension are folded
// into the directory part). Scan lists the entries that match a pattern,
// either only the subdirectories or only the plain files, sorted directories
// first, then by name and extension without regard to case. Patterns use
// '*' and '?' and match without regard to case; "*.*" (or an empty pattern)
// lists everything.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsDirEntry.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPath.h"

class zbsPtrArray;
class zbsPtrArrayIter;
class zbsString;

class zbsDirectory : public zbsObject {
 public:
  // The current working directory (all parts empty, status untouched, when
  // it cannot be read).
  explicit zbsDirectory(zbsStatus* status);
  // The named directory; a relative text is resolved against the working
  // directory.
  zbsDirectory(zbsStatus* status, const char* path);
  // The path made absolute.
  zbsDirectory(zbsStatus* status, const zbsPath& path);
  // Copies the path, not the entries.
  zbsDirectory(const zbsDirectory& other);
  zbsDirectory& operator=(const zbsDirectory&) = delete;
  ~zbsDirectory() override;

  // Point at another directory; the entry list is dropped.
  ZBS_NODISCARD zbsStatus SetPath(const zbsPath& path);
  ZBS_NODISCARD zbsStatus SetPath(const char* path);
  ZBS_NODISCARD zbsStatus GoToParent() { return m_path.GoToParent(); }
  // 1 when the directory exists.
  int Exists() const;

  const zbsPath& GetPath() const { return m_path; }
  const char* GetDrive() const { return m_path.GetDrive(); }
  const char* GetDirPart() const { return m_path.GetDirectory(); }
  std::string GetFullPathText() const { return m_path.GetText(); }
  ZBS_NODISCARD zbsStatus GetFullPath(zbsString& out) const { return m_path.GetFullPath(out); }

  // Lists the entries matching `pattern` (null or empty: every entry): the
  // subdirectories when `directories` is set, else the plain files. On a
  // failure the list is discarded and the status returned.
  ZBS_NODISCARD zbsStatus Scan(const char* pattern, bool directories);
  // Entries of the last scan; 0 before the first.
  std::uint16_t GetCount() const;
  const zbsDirEntry* GetEntry(int index) const;
  // Walks the entry list; kFileNotFound before a scan.
  ZBS_NODISCARD zbsStatus AttachIterator(zbsPtrArrayIter& iterator) const;

 private:
  ZBS_NODISCARD zbsStatus Locate(const zbsPath& path);
  void DropEntries();

  zbsPath m_path;
  std::unique_ptr<zbsPtrArray> m_entries;  // owns its zbsDirEntry items
};

// True when `name` matches the wildcard pattern ('*' any run, '?' any one
// character) without regard to case; "*.*" matches every name.
bool MatchFilePattern(const char* pattern, const char* name);
