// Where the program is and where per-user files go.
//
// The per-user directories follow the XDG base-directory convention: a
// variable is used only when it holds an absolute path, else the directory
// under $HOME; each answer is empty when neither can be had.
#pragma once

#include <string>

#include "foundation/status.h"

class zbsPath;

// The executable's full path set into the path; kFileNotFound when it cannot be read.
ZBS_NODISCARD zbsStatus GetModulePath(zbsPath* path);

// $XDG_CONFIG_HOME/calvarin, else ~/.config/calvarin: the program INI and
// prior-year INI files.
std::string zbsUserConfigDirectory();
// $XDG_CACHE_HOME/calvarin, else ~/.cache/calvarin: caches that cannot be
// written beside the program or in a library folder.
std::string zbsUserCacheDirectory();
// $XDG_DATA_HOME/calvarin, else ~/.local/share/calvarin: files that hold
// taxpayer data outside a return.
std::string zbsUserDataDirectory();
// The user's documents folder, where returns are proposed to go: the
// XDG_DOCUMENTS_DIR of user-dirs.dirs (in $XDG_CONFIG_HOME or ~/.config),
// else ~/Documents, else $HOME; only a directory that exists, else empty.
std::string zbsUserDocumentsDirectory();

// True when the directory exists and this process may create files in it.
bool zbsIsDirectoryWritable(const std::string& directory);
// Creates the directory and any missing parents; the levels it creates are
// private to the owner (mode 0700). 0 when it exists afterwards, else 4.
ZBS_NODISCARD zbsStatus zbsCreatePrivateDirectory(const std::string& directory);
