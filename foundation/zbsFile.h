// zbsFile: a run-time file opened by an open code, with status results.
//
// The file keeps its directory and file name apart. Opening looks the name up
// without regard to case (an existing "CTFCACHE" is found as "ctfcache"), so
// fixed and built names find their files whatever case they were written in.
// Text-mode files are written as they are (LF line ends) and read with each
// CR LF pair turned into LF.
//
// Errors map errno through the DOS error table (doserror.h); every operation
// has its own default status for errors without a mapping.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "foundation/doserror.h"
#include "foundation/status.h"
#include "foundation/zbsDirEntry.h"
#include "foundation/zbsObject.h"

class zbsPath;
class zbsString;

class zbsFile : public zbsObject {
 public:
  // Open codes: the run-time mode, and whether the file must already exist.
  static constexpr std::uint16_t kUpdateCreate = 0;  // "w+"
  static constexpr std::uint16_t kRead = 1;          // "r", must exist
  static constexpr std::uint16_t kUpdate = 2;        // "r+", must exist
  static constexpr std::uint16_t kCreate = 3;        // "w"
  static constexpr std::uint16_t kAppend = 4;        // "a+", must exist
  // "w", but only as a new file: an existing one (or a link in its place)
  // is refused with kFileExists and left alone; other refusals map their
  // error (a missing directory kPathNotFound). The new file is readable and
  // writable by its owner only.
  static constexpr std::uint16_t kCreateNew = 5;
  // "w" for a file written from its start to its end: an existing file's
  // bytes are written over where they lie and the file is cut where the
  // handle stands when it is closed, instead of being emptied at the open
  // (emptying a file that was just written waits for the system to store
  // it first).
  static constexpr std::uint16_t kRewrite = 6;
  // Any other code opens "r" without the existence check.

  // Seek origins.
  static constexpr int kFromStart = 0;
  static constexpr int kFromCurrent = 1;
  static constexpr int kFromEnd = 2;

  zbsFile() = default;
  zbsFile(zbsStatus* status, const char* path);
  zbsFile(zbsStatus* status, const zbsString& path);
  zbsFile(zbsStatus* status, const zbsPath& path);
  // Closes the file when it is still open (errors are lost: owners that care
  // call Close first).
  ~zbsFile() override;
  zbsFile(const zbsFile&) = delete;
  zbsFile& operator=(const zbsFile&) = delete;

  // Orders by directory, then file name, without regard to case; a null
  // other file orders before this one.
  int Compare(const zbsObject* other) const override;

  // Takes directory and file name from the path (the file is not reopened).
  ZBS_NODISCARD zbsStatus SetPath(const zbsPath& path);
  const char* GetDirectory() const { return m_directory.c_str(); }
  const char* GetFileName() const { return m_fileName.c_str(); }
  // Directory + '/' (unless the directory is empty or ends with '/') + name.
  std::string GetFullPathText() const;
  ZBS_NODISCARD zbsStatus GetFullPath(zbsString& out) const;
  // 1 when the file exists (without regard to case).
  int Exists() const;

  ZBS_NODISCARD zbsStatus Open(std::uint16_t code, bool binary);
  // Creates and opens (binary, for reading and writing) a new file with a
  // unique name prefix + six characters + suffix in `directory` (empty: the
  // working directory), readable and writable by the owner only; the file's
  // path becomes that name. For writing a replacement beside the file it
  // replaces: write, SyncToDisk, Close, RenameFile over the old one, then
  // SyncDirectory. kAlreadyOpen when already open; a refused creation maps its error
  // (default 113).
  ZBS_NODISCARD zbsStatus CreateUnique(const char* directory, const char* prefix, const char* suffix);
  bool IsOpen() const { return m_file != nullptr; }
  // The system's descriptor of the open file, -1 when closed.
  int GetHandle() const;
  std::uint16_t GetOpenCode() const { return m_openCode; }
  // The handle is dropped even when closing fails.
  ZBS_NODISCARD zbsStatus Close();

  // Reads up to `length` bytes; the count read (short only at the end of the
  // file or on an error).
  std::uint16_t Read(void* buffer, std::uint16_t length);
  // Reads exactly `length` bytes: 146 with the count when the file ends
  // first; a read error gives its mapped status (default kReadFailed).
  ZBS_NODISCARD zbsStatus ReadExact(void* buffer, std::uint32_t length, std::uint32_t* count);
  // Writes all bytes; a short write gives its mapped status (default 107).
  ZBS_NODISCARD zbsStatus Write(const void* data, std::uint32_t length);
  // Copies `length` bytes from the source's position to this file's
  // position inside the system, without passing them through memory (both
  // positions move on by the count copied, *copied). kEndOfFile when the
  // source ends first; kNotSupported, with nothing copied, where the system
  // cannot copy between these two files (the caller copies through a
  // buffer); another failure gives its mapped status (default 107).
  ZBS_NODISCARD zbsStatus CopyFrom(zbsFile& source, std::uint32_t length, std::uint32_t* copied);
  ZBS_NODISCARD zbsStatus Flush();
  // Flush, then force the data to the disk (for atomic replacement).
  ZBS_NODISCARD zbsStatus SyncToDisk();
  ZBS_NODISCARD zbsStatus Seek(std::int32_t offset, int origin);
  // The position; 0 when closed.
  std::int32_t Tell();
  // The size of the open file (position kept) or, closed, of the file on
  // disk; 0 when it cannot be had.
  std::uint32_t GetSize();
  // Cuts the file at the current position.
  ZBS_NODISCARD zbsStatus Truncate();
  // Examines the file: name and extension, time, size; directory flag 0.
  ZBS_NODISCARD zbsStatus GetEntry(zbsDirEntry& entry) const;

 private:
  enum class LastOp : std::uint8_t { kNone, kRead, kWrite };
  void Switch(LastOp next);
  ZBS_NODISCARD zbsStatus OpenNew(const std::string& path, bool binary);
  std::size_t ReadRaw(void* buffer, std::size_t length);

  std::FILE* m_file = nullptr;
  std::string m_fileName;   // name + extension
  std::string m_directory;  // drive + directory
  LastOp m_lastOp = LastOp::kNone;
  std::uint16_t m_openCode = 0;
  bool m_binary = false;
};

// Renames (or moves) a file; an existing target is replaced atomically.
// Default status 137.
ZBS_NODISCARD zbsStatus RenameFile(const char* oldPath, const char* newPath);
// Removes a file; default status 138.
ZBS_NODISCARD zbsStatus RemoveFile(const char* path);
// Makes the path absolute, treats all of it as a directory and creates that
// last level (not missing levels above it); default status 4.
ZBS_NODISCARD zbsStatus CreateDirectoryPath(const char* path, unsigned mode = 0777);
// Forces a directory's entries to the disk, after a rename into it.
ZBS_NODISCARD zbsStatus SyncDirectory(const char* path);
// Replaces the file at `path` (or creates it) with the given bytes atomically:
// they go to a new file beside it, which is forced to the disk and renamed
// over the old one, then the directory is forced to the disk. A reader sees
// the old file or the new one, never part of either; on failure the old file
// is left as it was and the temporary file is removed. A new file is
// readable and writable by its owner only (with `shared`, readable by
// everyone as the umask allows: a file every user of the program reads); a
// replaced one keeps its permission bits. A symbolic link is followed: the
// file it names is replaced and the link stays. A file that may not be
// written is refused (124, or 127 on a read-only file system). Temporary
// files that stopped replacements of the same file left behind are removed
// first.
ZBS_NODISCARD zbsStatus zbsReplaceFile(const char* path, const void* data, std::size_t size, bool shared = false);
// Keeps a copy of the file at `path` as `copyPath`, replacing it atomically
// as zbsReplaceFile does (a copy already there is replaced and keeps its
// permission bits). 0 and nothing made when there is no file at `path`; a
// file that cannot be read gives its status and leaves any old copy as it
// was.
ZBS_NODISCARD zbsStatus zbsKeepCopy(const char* path, const char* copyPath);
// Puts a complete file, written and forced to the disk by the caller, in
// place of the file at `path` in the same directory: the rename replaces
// the old file atomically, then the directory is forced to the disk. An
// existing file keeps its permission bits, and one that may not be written
// is refused (124, or 127 on a read-only file system) before anything is
// renamed; a folder at the path is refused with 124. On failure both files
// are left as they were: the caller removes the temporary one.
ZBS_NODISCARD zbsStatus zbsReplaceWithFile(const char* temporary, const char* path);
// Removes the files of `directory` that `isTemporary` names (by their plain
// names) and that a stopped writer left behind: only regular files of this
// user that no one holds locked (see zbsLockWhileWriting); links are not
// followed. Nothing is reported: what cannot be removed stays.
void zbsRemoveStaleTemporaries(const char* directory, const std::function<bool(const char*)>& isTemporary);
// Marks an open temporary file as being written, for as long as it stays
// open, so that zbsRemoveStaleTemporaries of another saver leaves it alone;
// false when the lock cannot be had.
bool zbsLockWhileWriting(const zbsFile& file);
// The file a save of `path` replaces: symbolic links followed (the link
// stays and the file it names is replaced), the path's case resolved as
// the file layer does. A temporary file for the save belongs in this
// file's directory, which may lie on another file system than the link's.
std::string zbsSavedFilePath(const char* path);
