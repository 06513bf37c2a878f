#include "shell/uninstall/zunUninstall.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "foundation/alloc.h"

namespace fs = std::filesystem;

namespace {

// The path with "." and ".." worked out and symbolic links of its folders
// followed (the last part is left as it is: a link installed as a file is
// removed as one).
fs::path Resolved(const fs::path& path) {
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
  return error ? fs::path() : folder / path.filename();
}

bool Inside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p)
    if (p == path.end() || *p != *r) return false;
  return p != path.end();
}

}  // namespace

zbsStatus zunReadManifest(const std::string& path, zunManifest* manifest) {
  std::ifstream in(path);
  if (!in) return zbs::kFileNotFound;
  return zbs::TryStatus([&]() -> zbsStatus {
    manifest->root.clear();
    manifest->files.clear();
    std::string line;
    if (!std::getline(in, line) || line.empty() || line.front() != '/') return zbs::kCorrupt;
    manifest->root = line;
    while (std::getline(in, line))
      if (!line.empty()) manifest->files.push_back(line);
    return zbs::kOk;
  });
}

zbsStatus zunUninstall(const std::string& programFolder, zunOutcome* outcome) {
  *outcome = zunOutcome{};
  const fs::path manifestPath = fs::path(programFolder) / kZunManifestName;
  zunManifest manifest;
  if (const zbsStatus read = zunReadManifest(manifestPath.string(), &manifest); read != zbs::kOk) return read;
  std::error_code error;
  const fs::path root = fs::weakly_canonical(manifest.root, error);
  const fs::path program = fs::weakly_canonical(programFolder, error);
  if (error || root.empty() || (program != root && !Inside(program, root))) return zbs::kBadArgument;

  zbsStatus status = zbs::kOk;
  const fs::path listed = Resolved(manifestPath);
  std::set<fs::path> folders;
  const zbsStatus walked = zbs::Try([&] {
    for (const std::string& line : manifest.files) {
      const fs::path file = Resolved(fs::path(line).lexically_normal());
      if (file == listed) continue;  // the manifest goes last
      if (file.empty() || !fs::path(line).is_absolute() || !Inside(file, root)) {
        ++outcome->refused;
        continue;
      }
      const fs::file_status kind = fs::symlink_status(file, error);
      if (!fs::exists(kind)) {
        ++outcome->missing;
      } else if (!fs::is_regular_file(kind) && !fs::is_symlink(kind)) {
        ++outcome->refused;  // a folder or a device is never an installed file
        continue;
      } else if (fs::remove(file, error) && !error) {
        ++outcome->removed;
      } else {
        status = zbs::kRemoveFailed;
        continue;
      }
      for (fs::path folder = file.parent_path(); Inside(folder, root); folder = folder.parent_path())
        folders.insert(folder);
    }
    if (!fs::remove(manifestPath, error) || error) status = zbs::kRemoveFailed;
    folders.insert(program);
    // Deepest first, so that a folder's emptied sub-folders are gone when
    // its own turn comes; one that still holds something stays.
    std::vector<fs::path> order(folders.begin(), folders.end());
    std::sort(order.begin(), order.end(),
              [](const fs::path& a, const fs::path& b) { return std::distance(a.begin(), a.end()) >
                                                                 std::distance(b.begin(), b.end()); });
    for (const fs::path& folder : order)
      if (Inside(folder, root) && fs::is_empty(folder, error) && !error && fs::remove(folder, error) && !error)
        ++outcome->folders;
  });
  return walked != zbs::kOk ? walked : status;
}
