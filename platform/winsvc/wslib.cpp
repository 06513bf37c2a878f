// Code libraries by name: our own shared libraries, found only in the
// program's library directory and loaded by absolute path.
#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "platform/winsvc/wsimpl.h"

struct wsLibrary {
  void* handle = nullptr;
  std::string path;
  int count = 0;
};

namespace {

std::string& LibraryDirectory() {
  static auto* dir = new std::string();
  return *dir;
}

std::unordered_map<wsLibrary*, std::unique_ptr<wsLibrary>>& Libraries() {
  static auto* libs = new std::unordered_map<wsLibrary*, std::unique_ptr<wsLibrary>>();
  return *libs;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return {};
  return buffer;
}

HLIBRARY Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

std::string wsGetLibraryDirectory() {
  return LibraryDirectory().empty() ? ws::ProgramDirectory() : LibraryDirectory();
}

void wsSetLibraryDirectory(const std::string& directory) { LibraryDirectory() = directory; }

namespace {

// The real path of the file a name stands for in the library directory: a
// bare file name matched there without regard to case, or an absolute path
// inside it; empty with the error set otherwise.
std::string FindLibraryFile(const char* name) {
  auto fail = [](DWORD error) {
    SetLastError(error);
    return std::string();
  };
  if (!name || !*name) return fail(ERROR_INVALID_PARAMETER);
  std::string directory = RealPath(wsGetLibraryDirectory());
  if (directory.empty()) return fail(ERROR_PATH_NOT_FOUND);
  std::string given(name);
  std::string fileName;
  if (given.find('/') != std::string::npos) {
    // An absolute path is taken only when it names a file of the directory.
    if (given.front() != '/') return fail(ERROR_ACCESS_DENIED);
    std::size_t slash = given.rfind('/');
    std::string parent = RealPath(slash == 0 ? "/" : given.substr(0, slash));
    if (parent != directory) return fail(ERROR_ACCESS_DENIED);
    fileName = given.substr(slash + 1);
  } else {
    fileName = given;
  }
  std::string found = ws::FindInDirectory(directory, fileName);
  if (found.empty()) return fail(ERROR_MOD_NOT_FOUND);
  std::string path = directory + "/" + found;
  // A link leading out of the directory is refused like a path outside it.
  std::string real = RealPath(path);
  std::size_t realSlash = real.rfind('/');
  if (real.empty() || real.substr(0, realSlash == 0 ? 1 : realSlash) != directory) return fail(ERROR_ACCESS_DENIED);
  struct stat st;
  if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(ERROR_MOD_NOT_FOUND);
  return real;
}

}  // namespace

HLIBRARY LoadLibrary(const char* name) {
  std::string real = FindLibraryFile(name);
  if (real.empty()) return nullptr;
  for (auto& [handle, lib] : Libraries())
    if (lib->path == real) {
      ++lib->count;
      return handle;
    }
  void* handle = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return Fail(ERROR_BAD_EXE_FORMAT);
  auto lib = std::make_unique<wsLibrary>();
  lib->handle = handle;
  lib->path = real;
  lib->count = 1;
  wsLibrary* result = lib.get();
  Libraries().emplace(result, std::move(lib));
  return result;
}

HINSTANCE wsLoadResourceLibrary(const char* name) {
  std::string real = FindLibraryFile(name);
  if (real.empty()) return nullptr;
  HINSTANCE module = LoadResourceModule(real.c_str());
  if (!module) SetLastError(ERROR_BAD_EXE_FORMAT);
  return module;
}

BOOL FreeLibrary(HLIBRARY library) {
  auto it = Libraries().find(library);
  if (it == Libraries().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The last release forgets the handle, but the code stays mapped: entry
  // pointers a caller kept stay valid, and loading the library again finds
  // it loaded.
  if (--it->second->count == 0) Libraries().erase(it);
  return TRUE;
}

FARPROC GetProcAddress(HLIBRARY library, const char* entry) {
  auto it = Libraries().find(library);
  if (it == Libraries().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!entry || !*entry) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(it->second->handle, entry);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

std::string wsLibraryPath(HLIBRARY library) {
  auto it = Libraries().find(library);
  return it == Libraries().end() ? std::string() : it->second->path;
}

void ws::ResetLibraries() {
  // Loaded libraries stay loaded (their code may still be referenced); only
  // the directory goes back to the default.
  LibraryDirectory().clear();
}
