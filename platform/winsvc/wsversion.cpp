// Version information of our modules: the fixed file information of a
// resource module's version resource, in the Windows calling form.
#include <cstring>

#include "platform/winsvc/wsimpl.h"

namespace {

// The buffer: the fixed information, a word telling whether the resource
// had one, then the resource's bytes.
constexpr std::size_t kFixedSize = sizeof(VS_FIXEDFILEINFO);
// The 8 bytes are two 32-bit words: the flag, then the length of the resource that follows.
constexpr std::size_t kHeader = kFixedSize + 8;

// Sets the last error on each failure, so callers need only return. `raw` is filled only on
// success.
bool ReadVersion(const char* path, std::vector<std::uint8_t>* raw, wrVersionInfo* info) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  HINSTANCE module = LoadResourceModule(path);
  if (!module) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::span<const std::uint8_t> bytes;
  bool ok = wrLoadResource(module, zbsResName(std::uint16_t{16}), zbsResName(std::uint16_t{1}), &bytes) == 0 &&
            wrParseVersionInfo(bytes, info) == 0;
  // The span owns no bytes, so they are copied out before the module is freed.
  if (ok) raw->assign(bytes.begin(), bytes.end());
  FreeResourceModule(module);
  // Set after the module is freed, so that nothing done there can replace it.
  if (!ok) SetLastError(ERROR_BAD_FORMAT);
  return ok;
}

}  // namespace

DWORD GetFileVersionInfoSize(const char* path, DWORD* handle) {
  if (handle) *handle = 0;
  std::vector<std::uint8_t> raw;
  wrVersionInfo info;
  if (!ReadVersion(path, &raw, &info)) return 0;
  // Must agree with the size test in GetFileVersionInfo, which reads the module afresh.
  return static_cast<DWORD>(kHeader + raw.size());
}

BOOL GetFileVersionInfo(const char* path, DWORD /*handle*/, DWORD size, void* buffer) {
  std::vector<std::uint8_t> raw;
  wrVersionInfo info;
  if (!buffer || !ReadVersion(path, &raw, &info)) return FALSE;
  if (size < kHeader + raw.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::memset(out, 0, kHeader);
  std::memcpy(out, &info.fixed, kFixedSize);
  std::uint32_t words[2] = {info.hasFixed ? 1u : 0u, static_cast<std::uint32_t>(raw.size())};
  std::memcpy(out + kFixedSize, words, sizeof words);
  if (!raw.empty()) std::memcpy(out + kHeader, raw.data(), raw.size());
  return TRUE;
}

// Answers only the root block "\". The pointer handed back is the caller's own block, so it lasts
// as long as that buffer, which must have been filled by GetFileVersionInfo: its length cannot be
// checked here.
BOOL VerQueryValue(const void* block, const char* subBlock, void** value, UINT* length) {
  if (!block || !subBlock || !value) return FALSE;
  std::uint32_t hasFixed = 0;
  std::memcpy(&hasFixed, static_cast<const std::uint8_t*>(block) + kFixedSize, sizeof hasFixed);
  if (std::strcmp(subBlock, "\\") != 0 || !hasFixed) return FALSE;
  *value = const_cast<void*>(block);
  if (length) *length = static_cast<UINT>(kFixedSize);
  return TRUE;
}
