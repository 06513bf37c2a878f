// The read-only registry: keys and string values from one profile-style
// file (sections are key paths, lines are values).
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/winsvc/wsimpl.h"

// An open key is nothing but its full path. The object's address serves as the HKEY the caller
// holds, and Keys() owns the object.
struct wsKey {
  std::string path;  // "HKEY_LOCAL_MACHINE\Software\Maker"
};

namespace {

std::string& RegistryFile() {
  static auto* file = new std::string();
  return *file;
}

// Worked out again at each read, so a new path from wsSetRegistryFile takes effect at once, also
// for keys already open.
std::string FilePath() { return RegistryFile().empty() ? ResolveProfilePath("registry.ini") : RegistryFile(); }

// Indexed by the handle itself, so an HKEY from a caller can be looked up without being
// dereferenced.
std::unordered_map<wsKey*, std::unique_ptr<wsKey>>& Keys() {
  static auto* keys = new std::unordered_map<wsKey*, std::unique_ptr<wsKey>>();
  return *keys;
}

// A zero-separated list (every section, or every key of one) as names.
std::vector<std::string> ReadList(const char* section) {
  std::vector<char> buffer(4096);
  for (;;) {
    std::uint32_t n = GetPrivateProfileString(section, nullptr, "", buffer.data(),
                                              static_cast<std::uint32_t>(buffer.size()), FilePath().c_str());
    // A list that fills the buffer to within two bytes may have been cut, so it is read again into
    // twice the room: 4094 bytes in a buffer of 4096 lead to a retry with 8192. At 16 MB the
    // growth ends and the list is taken as it is.
    if (n + 2 < buffer.size() || buffer.size() >= (1u << 24)) {
      std::vector<std::string> names;
      for (std::size_t i = 0; i < n && buffer[i];) {
        std::string name(&buffer[i]);
        i += name.size() + 1;
        names.push_back(name);
      }
      return names;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The path a handle stands for; false for a handle that is not an open key.
bool PathOf(HKEY key, std::string* path) {
  static const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                       "HKEY_USERS"};
  auto value = reinterpret_cast<std::uintptr_t>(key);
  // The predefined roots are fixed numbers, not pointers, and need no opening: 0x80000002 gives
  // index 2, HKEY_LOCAL_MACHINE.
  if (value >= 0x80000000u && value <= 0x80000003u) {
    *path = kRoots[value - 0x80000000u];
    return true;
  }
  auto it = Keys().find(key);
  if (it == Keys().end()) return false;
  *path = it->second->path;
  return true;
}

// True when a section names the key or a key below it.
bool KeyExists(const std::string& path) {
  for (const std::string& section : ReadList(nullptr)) {
    if (ws::SameName(section, path)) return true;
    // A parent needs no section of its own: [HKEY_USERS\A\B] makes HKEY_USERS\A exist. Asking for
    // the backslash right after the path keeps HKEY_USERS\A from matching HKEY_USERS\AB.
    if (section.size() > path.size() && section[path.size()] == '\\' &&
        ws::SameName(section.substr(0, path.size()), path))
      return true;
  }
  return false;
}

}  // namespace

void wsSetRegistryFile(const std::string& path) { RegistryFile() = path; }

long RegOpenKeyEx(HKEY key, const char* subKey, DWORD /*options*/, DWORD /*access*/, HKEY* result) {
  if (!result) return static_cast<long>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  std::string path;
  if (!PathOf(key, &path)) return static_cast<long>(ERROR_INVALID_HANDLE);
  // A null or empty subkey opens the same key again under a new handle, which has to be closed
  // separately.
  if (subKey && *subKey) {
    std::string sub(subKey);
    while (!sub.empty() && sub.front() == '\\') sub.erase(0, 1);
    while (!sub.empty() && sub.back() == '\\') sub.pop_back();
    // Backslashes at either end are forgiven, but a name made only of them, or a doubled one
    // inside, finds nothing.
    if (sub.empty() || sub.find("\\\\") != std::string::npos) return static_cast<long>(ERROR_FILE_NOT_FOUND);
    path += "\\" + sub;
  }
  if (!KeyExists(path)) return static_cast<long>(ERROR_FILE_NOT_FOUND);
  auto opened = std::make_unique<wsKey>();
  opened->path = path;
  // Taken before the move, which leaves `opened` null.
  wsKey* handle = opened.get();
  Keys().emplace(handle, std::move(opened));
  *result = handle;
  return static_cast<long>(ERROR_SUCCESS);
}

long RegOpenKey(HKEY key, const char* subKey, HKEY* result) { return RegOpenKeyEx(key, subKey, 0, KEY_READ, result); }

long RegCloseKey(HKEY key) {
  std::string path;
  if (!PathOf(key, &path)) return static_cast<long>(ERROR_INVALID_HANDLE);
  // A predefined root passes PathOf but is not in the map, so closing one erases nothing and still
  // succeeds.
  Keys().erase(key);
  return static_cast<long>(ERROR_SUCCESS);
}

long RegQueryValueEx(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* size) {
  std::string path;
  if (!PathOf(key, &path)) return static_cast<long>(ERROR_INVALID_HANDLE);
  // A null or empty name asks for the key's default value, kept in the file under "@".
  std::string name = valueName && *valueName ? valueName : "@";
  bool found = false;
  for (const std::string& section : ReadList(nullptr)) {
    if (!ws::SameName(section, path)) continue;
    for (const std::string& entry : ReadList(section.c_str()))
      if (ws::SameName(entry, name)) found = true;
    if (!found) continue;
    std::vector<char> buffer(4096);
    std::uint32_t n = GetPrivateProfileString(section.c_str(), name.c_str(), "", buffer.data(),
                                              static_cast<std::uint32_t>(buffer.size()), FilePath().c_str());
    std::string value(buffer.data(), n);
    if (type) *type = REG_SZ;
    // Sizes count the closing zero: "abc" needs 4.
    DWORD needed = static_cast<DWORD>(value.size() + 1);
    // With neither buffer nor size the call only tells whether the value exists, and its type.
    if (!size) return data ? static_cast<long>(ERROR_INVALID_PARAMETER) : static_cast<long>(ERROR_SUCCESS);
    if (!data) {
      *size = needed;
      return static_cast<long>(ERROR_SUCCESS);
    }
    // Nothing is copied in part: the caller gets the size to come back with.
    if (*size < needed) {
      *size = needed;
      return static_cast<long>(ERROR_MORE_DATA);
    }
    std::memcpy(data, value.c_str(), needed);
    *size = needed;
    return static_cast<long>(ERROR_SUCCESS);
  }
  return static_cast<long>(ERROR_FILE_NOT_FOUND);
}

long RegEnumKey(HKEY key, DWORD index, char* name, DWORD size) {
  std::string path;
  if (!PathOf(key, &path)) return static_cast<long>(ERROR_INVALID_HANDLE);
  std::vector<std::string> children;
  for (const std::string& section : ReadList(nullptr)) {
    // Children are derived from the section paths: below HKEY_USERS\A, the section
    // HKEY_USERS\A\B\C yields B even when B has no section. The size test keeps out the key
    // itself.
    if (section.size() <= path.size() + 1 || section[path.size()] != '\\' ||
        !ws::SameName(section.substr(0, path.size()), path))
      continue;
    std::string child = section.substr(path.size() + 1);
    child = child.substr(0, child.find('\\'));
    bool seen = false;
    // Several sections can lie under one child, which must take up one index only; the first
    // spelling met is kept.
    for (const std::string& c : children) seen = seen || ws::SameName(c, child);
    if (!seen && !child.empty()) children.push_back(child);
  }
  if (index >= children.size()) return static_cast<long>(ERROR_NO_MORE_ITEMS);
  const std::string& child = children[index];
  if (!name || size < child.size() + 1) return static_cast<long>(ERROR_MORE_DATA);
  std::memcpy(name, child.c_str(), child.size() + 1);
  return static_cast<long>(ERROR_SUCCESS);
}

// Clearing the map destroys the keys, so handles still held become invalid; the predefined roots
// go on working.
void ws::ResetRegistry() {
  RegistryFile().clear();
  Keys().clear();
}
