// Resource modules: compiled .res files opened by path and named by a module
// handle, found again by file name, the current resource module, the string
// tables and the raw bytes of any resource.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/zbsResFile.h"

class zbsResFile;
struct wrModule;
using HINSTANCE = wrModule*;
using HMODULE = wrModule*;
using HRSRC = const zbsResEntry*;

// Opens a .res file as a module; null when it cannot be read or parsed.
HINSTANCE LoadResourceModule(const char* path);
// Releases a module from LoadResourceModule.
void FreeResourceModule(HINSTANCE module);
// The module's resources; null for a null or unknown handle.
const zbsResFile* GetModuleResources(HINSTANCE module);
// The path the module was opened from ("" for none).
std::string GetModulePath(HINSTANCE module);
// The open module whose file name (the last part of its path) is fileName,
// compared without regard to case ("TPRW98.DLL" finds "tprw98.dll"); null
// when none is open.
HINSTANCE GetModuleHandleByName(const char* fileName);
// Every open module, in the order they were loaded.
std::vector<HINSTANCE> wrOpenModules();

// The module that resource functions given a null module read from; null
// until set. Freeing that module clears it.
HINSTANCE wrGetCurrentModule();
// Makes module current; answers the previous one.
HINSTANCE wrSetCurrentModule(HINSTANCE module);
// Makes a module current for a scope.
class wrModuleScope {
 public:
  explicit wrModuleScope(HINSTANCE module) : m_previous(wrSetCurrentModule(module)) {}
  ~wrModuleScope() { wrSetCurrentModule(m_previous); }
  wrModuleScope(const wrModuleScope&) = delete;
  wrModuleScope& operator=(const wrModuleScope&) = delete;

 private:
  HINSTANCE m_previous;
};

// Copies the text of string id into buffer, cut to size - 1 bytes (never in
// the middle of a UTF-8 character); answers its length, 0 when the module
// has no such string.
int LoadString(HINSTANCE module, std::uint32_t id, char* buffer, int size);
// The whole text of string id; false when the module has no such string.
bool LoadResourceText(HINSTANCE module, std::uint32_t id, std::string* text);

// The resource of a type and name (either an ordinal or a name) in the module
// (null: the current module); null when there is none.
HRSRC FindResource(HINSTANCE module, const zbsResName& name, const zbsResName& type);
// The size of a found resource's bytes (0 for null).
std::uint32_t SizeofResource(HINSTANCE module, HRSRC resource);
// The bytes of a found resource; they live as long as the module.
std::span<const std::uint8_t> LoadResourceBytes(HINSTANCE module, HRSRC resource);
// Finds and loads at once: 149 when the module has no such resource.
ZBS_NODISCARD zbsStatus wrLoadResource(HINSTANCE module, const zbsResName& type, const zbsResName& name,
                         std::span<const std::uint8_t>* data);
