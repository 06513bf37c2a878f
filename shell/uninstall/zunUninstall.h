// The uninstaller's work: removing an installation of Calvarin file by file.
//
// An installation lists what it put on the disk in its manifest,
// uninstall.manifest in the program folder: the first line is the
// installation's root folder (the install prefix), every further line the
// full path of one installed file. Only those files are removed, and only
// when they lie inside the root: a file the user put in the installation
// (a return saved there) stays, and so does everything outside it. Folders
// under the root that held installed files go when they are left empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"

inline constexpr const char* kZunManifestName = "uninstall.manifest";

struct zunManifest {
  std::string root;
  std::vector<std::string> files;
};

struct zunOutcome {
  std::uint32_t removed = 0;  // files removed
  std::uint32_t refused = 0;  // lines naming nothing inside the root
  std::uint32_t missing = 0;  // files already gone
  std::uint32_t folders = 0;  // empty folders removed
};

// Reads the manifest: zbs::kFileNotFound without one, zbs::kCorrupt when it
// names no root or a root that is not a full path.
ZBS_NODISCARD zbsStatus zunReadManifest(const std::string& path, zunManifest* manifest);

// Removes the installation whose program folder is programFolder, by its
// manifest (which goes last): zbs::kBadArgument when the program folder
// does not lie inside the manifest's root, zbs::kRemoveFailed when a file
// could not be removed (the others are removed all the same), else the
// manifest's reading status.
ZBS_NODISCARD zbsStatus zunUninstall(const std::string& programFolder, zunOutcome* outcome);
