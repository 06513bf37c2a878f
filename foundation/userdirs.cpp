#include "foundation/userdirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/zbsPath.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "calvarin";

std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::string UserDirectory(const char* variable, const char* underHome) {
  std::string base = AbsoluteVariable(variable);
  if (base.empty()) {
    const std::string home = AbsoluteVariable("HOME");
    if (home.empty()) return {};
    base = (fs::path(home) / underHome).string();
  }
  return (fs::path(base) / kAppFolder).lexically_normal().string();
}

}  // namespace

zbsStatus GetModulePath(zbsPath* path) {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return zbs::kFileNotFound;
  return path->SetPath(exe.c_str());
}

std::string zbsUserConfigDirectory() { return UserDirectory("XDG_CONFIG_HOME", ".config"); }
std::string zbsUserCacheDirectory() { return UserDirectory("XDG_CACHE_HOME", ".cache"); }
std::string zbsUserDataDirectory() { return UserDirectory("XDG_DATA_HOME", ".local/share"); }

bool zbsIsDirectoryWritable(const std::string& directory) {
  std::error_code error;
  if (directory.empty() || !fs::is_directory(directory, error)) return false;
  return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

zbsStatus zbsCreatePrivateDirectory(const std::string& directory) {
  if (directory.empty()) return zbs::kNotSupported;
  std::error_code error;
  if (fs::is_directory(directory, error)) return zbs::kOk;
  const fs::path target = fs::path(directory).lexically_normal();
  fs::path built;
  for (const fs::path& part : target) {
    built /= part;
    if (part.empty() || fs::is_directory(built, error)) continue;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return zbs::kNotSupported;
  }
  return fs::is_directory(directory, error) ? zbs::kOk : zbs::kNotSupported;
}
