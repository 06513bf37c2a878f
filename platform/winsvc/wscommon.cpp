// What the services share: the last error, the shown flag, names matched in
// directories and the program's directory.
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/winsvc/wsimpl.h"

namespace {
// Holds the process-wide state and the file lookups that the services lean on. The last error and
// the shown flag are plain globals, so one value serves all threads. wsResetServices clears the
// services in turn and then the error, but leaves the shown flag as it was.
DWORD g_lastError = 0;
bool g_shown = false;
}  // namespace

DWORD GetLastError() { return g_lastError; }
void SetLastError(DWORD error) { g_lastError = error; }

bool wsIsShown() { return g_shown; }
void wsSetShown(bool shown) { g_shown = shown; }

void wsResetServices() {
  ws::ResetClipboard();
  ws::ResetDrops();
  ws::ResetRegistry();
  ws::ResetLibraries();
  ws::ResetPrinting();
  ws::ResetGlobalMemory();
  ws::ResetExec();
  ws::ResetDialogs();
  g_lastError = 0;
}

namespace ws {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string FindInDirectory(const std::string& directory, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* entry = readdir(dir)) {
    std::string entryName = entry->d_name;
    if (entryName == name) {
      found = entryName;
      break;
    }
    // A match in another case is only a fallback. The scan goes on, so for "a.txt" an entry
    // "A.TXT" gives way to a later "a.txt".
    if (found.empty() && SameName(entryName, name)) found = entryName;
  }
  closedir(dir);
  return found;
}

std::string ProgramDirectory() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  // readlink adds no terminator, hence the byte held back in the size above.
  exe[n] = '\0';
  std::string path(exe);
  std::size_t slash = path.rfind('/');
  // "/opt/x/app" gives "/opt/x", while "/app" keeps its slash and gives "/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace ws
