/*
 * Resolves per-user folders from environment variables and probes or creates directories. The
 * config, cache and data lookups share one helper, while the documents lookup also reads
 * user-dirs.dirs and returns only a folder that exists. Lookups create nothing, so a caller tests
 * for an empty result and then makes the folder before writing there.
 */
#include "foundation/userdirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/zbsPath.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "calvarin";

std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // An empty value counts as unset too, because its first character is the terminator and not a
  // slash.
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
  // Normalizing removes doubled slashes and dots: a base of "/srv//cfg/" gives
  // "/srv/cfg/calvarin".
  return (fs::path(base) / kAppFolder).lexically_normal().string();
}

// The folder user-dirs.dirs gives a name ('XDG_DOCUMENTS_DIR="$HOME/Documents"'):
// a quoted absolute path or one under $HOME; empty without it.
std::string UserDirsEntry(const std::string& home, const char* name) {
  std::string config = AbsoluteVariable("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  const std::string key = std::string(name) + "=\"";
  for (std::string line; std::getline(in, line);) {
    // The key ends with the opening quote, so the size test keeps a line that stops right there
    // from using that quote as the closing one.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // "$HOME" is five characters: with home "/home/a", "$HOME/Documents" becomes
    // "/home/a/Documents".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // The first matching line decides; if its value is not absolute, later lines are not tried.
    return value.empty() || value[0] != '/' ? std::string() : value;
  }
  return {};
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

std::string zbsUserDocumentsDirectory() {
  const std::string home = AbsoluteVariable("HOME");
  if (home.empty()) return {};
  std::error_code error;
  for (const std::string& folder : {UserDirsEntry(home, "XDG_DOCUMENTS_DIR"), home + "/Documents", home})
    if (!folder.empty() && fs::is_directory(folder, error)) return fs::path(folder).lexically_normal().string();
  return {};
}

bool zbsIsDirectoryWritable(const std::string& directory) {
  std::error_code error;
  if (directory.empty() || !fs::is_directory(directory, error)) return false;
  // Creating an entry in a directory takes search permission as well as write permission.
  return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

zbsStatus zbsCreatePrivateDirectory(const std::string& directory) {
  if (directory.empty()) return zbs::kNotSupported;
  std::error_code error;
  if (fs::is_directory(directory, error)) return zbs::kOk;
  const fs::path target = fs::path(directory).lexically_normal();
  fs::path built;
  // For "/a/b" the loop tests "/", "/a" and "/a/b" in turn; a trailing slash yields an empty last
  // part, which is skipped.
  for (const fs::path& part : target) {
    built /= part;
    if (part.empty() || fs::is_directory(built, error)) continue;
    // EEXIST is tolerated because another process may create the level between the test and mkdir;
    // the final check still requires a directory.
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return zbs::kNotSupported;
  }
  return fs::is_directory(directory, error) ? zbs::kOk : zbs::kNotSupported;
}
