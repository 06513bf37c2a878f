// Two small file helpers of the online, update, help and About code: a path
// whose file-name part can be read and replaced as one text, and the
// version of one of our modules as the version list shows it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsPath.h"
#include "platform/wincore/wintypes.h"

class zwdPath : public zbsPath {
 public:
  zwdPath() = default;
  zwdPath(zbsStatus* status, const char* text) : zbsPath(status, text) {}
  zwdPath(const zwdPath& other) = default;
  zwdPath& operator=(const zwdPath& other) = default;

  // The name followed by the extension.
  void GetFileName(std::string* out) const;
  // Replaces name and extension, keeping drive and directory: leading
  // separators are dropped, the extension is the text from the last dot on.
  ZBS_NODISCARD zbsStatus SetFileName(const char* fileName);
};

class zwdVersionInfo {
 public:
  explicit zwdVersionInfo(std::string fileName) : m_fileName(std::move(fileName)) {}

  // The services' version entries; each answers 0 when it fails.
  DWORD GetFileVersionInfoSize(const char* file, DWORD* handle) const;
  BOOL GetFileVersionInfo(const char* file, DWORD handle, DWORD size, void* buffer) const;
  BOOL VerQueryValue(const void* block, const char* subBlock, void** value, UINT* length) const;

  // "<file>: a.b.c.d" from the fixed file information. zbs::kResourceNotOpen
  // (and the text unchanged) when the module has no version to read, so the
  // version list leaves the line out; zbs::kNoMemory without a buffer.
  ZBS_NODISCARD zbsStatus GetVersionText(std::string* out) const;

 private:
  std::string m_fileName;
};
