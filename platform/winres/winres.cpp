#include "platform/winres/winres.h"

#include <cstring>
#include <memory>

#include "foundation/zbsResFile.h"

struct wrModule {
  zbsResFile resources;
  std::string path;
};

HINSTANCE LoadResourceModule(const char* path) {
  if (!path) return nullptr;
  auto module = std::make_unique<wrModule>();
  if (module->resources.ReadFile(path) != 0) return nullptr;
  module->path = path;
  return module.release();
}

void FreeResourceModule(HINSTANCE module) { delete module; }

const zbsResFile* GetModuleResources(HINSTANCE module) { return module ? &module->resources : nullptr; }

std::string GetModulePath(HINSTANCE module) { return module ? module->path : std::string(); }

bool LoadResourceText(HINSTANCE module, std::uint32_t id, std::string* text) {
  text->clear();
  if (!module || id > 0xFFFF) return false;
  return module->resources.LoadString(static_cast<std::uint16_t>(id), text);
}

int LoadString(HINSTANCE module, std::uint32_t id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::string text;
  LoadResourceText(module, id, &text);
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
