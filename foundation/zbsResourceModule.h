// A resource module: an indexed resource file, or a resource library (a
// compiled .res file, see foundation/zbsResFile.h) when the file is not an
// indexed one. Records are read from the first, strings loaded from the second.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceFile.h"

class zbsResFile;
class zbsString;

class zbsResourceModule : public zbsResourceFile {
 public:
  // Longest text of a string that LoadString gives, in characters.
  static constexpr std::size_t kMaxStringChars = 254;
  // Longest full path that is loaded as a library.
  static constexpr std::size_t kMaxLibraryPath = 512;

  zbsResourceModule();
  // Open (path); a failure is stored in *status.
  zbsResourceModule(zbsStatus* status, const zbsPath& path);
  ~zbsResourceModule() override;

  // Opens the path as an indexed resource file, else (when it is not one:
  // kEndOfFile or kCorrupt) as a library; when that fails too, the resource file's
  // status. Nothing happens when the module is already open on an equal path.
  ZBS_NODISCARD zbsStatus Open(const zbsPath& path);
  // Closes the resource file or frees the library; kResourceNotOpen when neither is open.
  ZBS_NODISCARD zbsStatus Close();

  // kResourceNotOpen when the module is a library or not open.
  ZBS_NODISCARD zbsStatus ReadRecord(zbsMemBlock* block, std::uint16_t id, std::uint16_t subId);
  ZBS_NODISCARD zbsStatus HasRecord(std::uint16_t* found, std::uint16_t id, std::uint16_t subId) const;

  // A new string owned by the caller: the library's string id (empty when the
  // id has none, at most 254 characters), with every "%1" replaced by insert
  // when one is given. Null when the module has no library or memory runs out.
  std::unique_ptr<zbsString> LoadString(std::uint16_t id, const char* insert = nullptr) const;

  bool IsLibrary() const { return m_library != nullptr; }
  // The library's resources (dialogs, menus, bitmaps, tables); null when the
  // module is not a library.
  const zbsResFile* GetLibrary() const { return m_library.get(); }
  const zbsPath& GetPath() const { return m_path; }

 private:
  std::unique_ptr<zbsResFile> m_library;
  zbsPath m_path;
};
