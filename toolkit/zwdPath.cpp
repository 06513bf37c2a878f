/*
 * Joins and replaces the file name part of a path, and reads a file's version as text through thin
 * wrappers of the system's version calls.
 */
#include "toolkit/zwdPath.h"

#include <memory>
#include <new>

#include "foundation/alloc.h"
#include "platform/winsvc/winsvc.h"

void zwdPath::GetFileName(std::string* out) const {
  *out = std::string(GetName()) + GetExtension();
}

zbsStatus zwdPath::SetFileName(const char* fileName) {
  std::string text = fileName ? fileName : "";
  std::size_t first = text.find_first_not_of("\\/");
  // Leading slashes are dropped so that the name cannot start with a separator; text of slashes
  // alone becomes empty.
  text.erase(0, first == std::string::npos ? text.size() : first);
  std::string name, extension;
  SplitFileName(text, &name, &extension);
  std::string drive = GetDrive(), directory = GetDirectory();
  return SetParts(drive.c_str(), directory.c_str(), name.c_str(), extension.c_str());
}

DWORD zwdVersionInfo::GetFileVersionInfoSize(const char* file, DWORD* handle) const {
  return ::GetFileVersionInfoSize(file, handle);
}

BOOL zwdVersionInfo::GetFileVersionInfo(const char* file, DWORD handle, DWORD size, void* buffer) const {
  return ::GetFileVersionInfo(file, handle, size, buffer);
}

BOOL zwdVersionInfo::VerQueryValue(const void* block, const char* subBlock, void** value, UINT* length) const {
  return ::VerQueryValue(block, subBlock, value, length);
}

zbsStatus zwdVersionInfo::GetVersionText(std::string* out) const {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSize(m_fileName.c_str(), &handle);
  // A size of 0 means the file has no version data or cannot be read.
  if (size == 0) return zbs::kResourceNotOpen;
  std::unique_ptr<char[]> buffer = zbs::NewArray<char>(nullptr, size + 1);
  if (!buffer) return zbs::kNoMemory;
  void* value = nullptr;
  UINT length = 0;
  // The root query makes value point inside buffer, so buffer has to live until the text is made.
  if (!GetFileVersionInfo(m_fileName.c_str(), handle, size, buffer.get()) ||
      !VerQueryValue(buffer.get(), "\\", &value, &length) || !value || length < sizeof(VS_FIXEDFILEINFO))
    return zbs::kResourceNotOpen;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  *out = m_fileName + ": " + std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionMS)) + "." + std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionLS));
  return 0;
}
