// Resource modules: compiled .res files opened by path and named by a module
// handle, and the string tables in them.
#pragma once

#include <cstdint>
#include <string>

class zbsResFile;
struct wrModule;
using HINSTANCE = wrModule*;

// Opens a .res file as a module; null when it cannot be read or parsed.
HINSTANCE LoadResourceModule(const char* path);
// Releases a module from LoadResourceModule.
void FreeResourceModule(HINSTANCE module);
// The module's resources; null for a null or unknown handle.
const zbsResFile* GetModuleResources(HINSTANCE module);
// The path the module was opened from ("" for none).
std::string GetModulePath(HINSTANCE module);

// Copies the text of string id into buffer, cut to size - 1 bytes (never in
// the middle of a UTF-8 character); answers its length, 0 when the module
// has no such string.
int LoadString(HINSTANCE module, std::uint32_t id, char* buffer, int size);
// The whole text of string id; false when the module has no such string.
bool LoadResourceText(HINSTANCE module, std::uint32_t id, std::string* text);
