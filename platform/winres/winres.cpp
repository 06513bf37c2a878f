/*
 * Keeps the process-wide list of open resource modules and reads strings and raw resource bytes
 * out of them. A handle is the module's own address, and functions that read through one first
 * look it up in the list. For the resource functions a null handle stands for the current module,
 * which Pick fills in before that check. FindResource gives an entry and LoadResourceBytes its
 * bytes; wrLoadResource does both in one call.
 */
#include "platform/winres/winres.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/zbsResFile.h"

struct wrModule {
  zbsResFile resources;
  std::string path;
};

namespace {

std::vector<wrModule*>& OpenModules() {
  // The vector is never deleted, so it can still be used while static objects are destroyed at
  // exit.
  static auto* modules = new std::vector<wrModule*>;
  return *modules;
}

HINSTANCE g_current = nullptr;

bool IsOpen(HINSTANCE module) {
  const auto& all = OpenModules();
  // Compares addresses only; a handle that is not in the list is refused without reading through
  // it.
  return module && std::find(all.begin(), all.end(), module) != all.end();
}

HINSTANCE Pick(HINSTANCE module) { return module ? module : g_current; }

std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameNoCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts keep bytes above 0x7F from reaching tolower as negative numbers.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

HINSTANCE LoadResourceModule(const char* path) {
  if (!path) return nullptr;
  auto module = std::make_unique<wrModule>();
  if (module->resources.ReadFile(path) != 0) return nullptr;
  module->path = path;
  // The unique_ptr gives up the module only after push_back has succeeded, so an exception there
  // still frees it.
  OpenModules().push_back(module.get());
  return module.release();
}

void FreeResourceModule(HINSTANCE module) {
  auto& all = OpenModules();
  auto it = std::find(all.begin(), all.end(), module);
  // Null and handles already freed end here. Freeing a module also ends the life of the entries
  // and bytes handed out from it.
  if (it == all.end()) return;
  all.erase(it);
  if (g_current == module) g_current = nullptr;
  delete module;
}

const zbsResFile* GetModuleResources(HINSTANCE module) { return IsOpen(module) ? &module->resources : nullptr; }

std::string GetModulePath(HINSTANCE module) { return IsOpen(module) ? module->path : std::string(); }

std::vector<HINSTANCE> wrOpenModules() { return OpenModules(); }

HINSTANCE GetModuleHandleByName(const char* fileName) {
  if (!fileName) return nullptr;
  for (wrModule* m : OpenModules())
    if (SameNoCase(FileNameOf(m->path), fileName)) return m;
  return nullptr;
}

HINSTANCE wrGetCurrentModule() { return g_current; }

HINSTANCE wrSetCurrentModule(HINSTANCE module) {
  HINSTANCE previous = g_current;
  // The handle is stored unchecked; the functions that use it later test it with IsOpen.
  g_current = module;
  return previous;
}

bool LoadResourceText(HINSTANCE module, std::uint32_t id, std::string* text) {
  text->clear();
  module = Pick(module);
  // The range is tested before the cast, which would otherwise turn id 0x10001 into string 1.
  if (!IsOpen(module) || id > 0xFFFF) return false;
  return module->resources.LoadString(static_cast<std::uint16_t>(id), text);
}

int LoadString(HINSTANCE module, std::uint32_t id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string text;
  LoadResourceText(module, id, &text);
  // When the cut lands inside a UTF-8 character, the loop steps back to its first byte: "aé" is 3
  // bytes, and with size 3 n goes from 2 to 1, leaving "a".
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// Mind the order: name comes before type here, but type before name in Find and wrLoadResource.
HRSRC FindResource(HINSTANCE module, const zbsResName& name, const zbsResName& type) {
  module = Pick(module);
  if (!IsOpen(module)) return nullptr;
  return module->resources.Find(type, name);
}

std::uint32_t SizeofResource(HINSTANCE module, HRSRC resource) {
  return !resource || !IsOpen(Pick(module)) ? 0 : static_cast<std::uint32_t>(resource->dataSize);
}

std::span<const std::uint8_t> LoadResourceBytes(HINSTANCE module, HRSRC resource) {
  module = Pick(module);
  if (!resource || !IsOpen(module)) return {};
  // Only an entry of this module's own table names bytes of this module.
  const auto& entries = module->resources.GetEntries();
  if (entries.empty() || resource < entries.data() || resource >= entries.data() + entries.size()) return {};
  return module->resources.GetData(*resource);
}

zbsStatus wrLoadResource(HINSTANCE module, const zbsResName& type, const zbsResName& name,
                         std::span<const std::uint8_t>* data) {
  *data = {};
  HRSRC found = FindResource(module, name, type);
  if (!found) return zbs::kRecordNotFound;
  *data = LoadResourceBytes(module, found);
  return zbs::kOk;
}
