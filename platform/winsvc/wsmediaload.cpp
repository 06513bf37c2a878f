// Loading the media library (see wsqtmedia.h): from the program's own
// folder, or the folder a test named (wsSetMediaLibraryDirectory); never
// from anywhere else.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/wingdi/wgqtapp.h"
#include "platform/winsvc/wsimpl.h"
#include "platform/winsvc/wsmediadir.h"
#include "platform/winsvc/wsqtmedia.h"

namespace {

ws::MediaLibrary* g_library = nullptr;
bool g_tried = false;

std::string& MediaDirectory() {
  static auto* directory = new std::string();
  return *directory;
}

bool IsFile(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsSocket(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

ws::MediaLibrary* Open(const std::string& path) {
  if (!IsFile(path)) return nullptr;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  using Entry = ws::MediaLibrary* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, ws::kMediaLibraryEntry));
  ws::MediaLibrary* library = entry ? entry() : nullptr;
  // A library that answers nothing is let go; one that answered stays
  // loaded for the run.
  if (!library) dlclose(handle);
  return library;
}

}  // namespace

namespace ws {

MediaLibrary* LoadMediaLibrary() {
  if (g_tried) return g_library;
  if (!wgEnsureQtApplication()) return nullptr;
  g_tried = true;
  const std::string& directory = MediaDirectory().empty() ? ProgramDirectory() : MediaDirectory();
  if (!directory.empty()) g_library = Open(directory + "/" + kMediaLibraryFile);
  return g_library;
}

MediaLibrary* LoadedMediaLibrary() { return g_library; }

// The places a PulseAudio client (Qt's sound output) finds its server by
// default: a server named in the environment, the user's socket or the
// system-wide one (a server started on demand has its socket there too).
bool SoundServerReachable() {
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime && *runtime)
    if (IsSocket(std::string(runtime) + "/native")) return true;
  std::string userRuntime;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
    userRuntime = xdg;
  else
    userRuntime = "/run/user/" + std::to_string(getuid());
  return IsSocket(userRuntime + "/pulse/native") || IsSocket("/run/pulse/native") ||
         IsSocket("/var/run/pulse/native");
}

}  // namespace ws

void wsSetMediaLibraryDirectory(const std::string& directory) { MediaDirectory() = directory; }
