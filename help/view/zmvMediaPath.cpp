/*
 * Keeps the folder chosen in this run in one process-wide string that goes before the
 * application's.
 */
#include "help/view/zmvMediaPath.h"

#include "shell/app/ztfApp.h"

namespace {

std::string& MediaPathOverride() {
  // Never deleted, so it stays valid during static destruction.
  static auto* path = new std::string();
  return *path;
}

}  // namespace

void zmvSetMediaPathOverride(const std::string& path) { MediaPathOverride() = path; }

std::string zmvMediaPathOverride() { return MediaPathOverride(); }

std::string zmvMediaPathInUse() {
  if (!MediaPathOverride().empty()) return MediaPathOverride();
  auto* app = dynamic_cast<ztpApp*>(GetTaxApp());
  return app ? app->GetMediaPath() : std::string();
}
