#include "help/zmvViewerKit.h"

#include "help/zmvTitle.h"

void* zmvViewerKit::CreateNothing(zbsStatus* status) {
  *status = zbs::kOk;
  return nullptr;
}

std::unique_ptr<zmvTitle> zmvViewerKit::CreateTitle(zbsStatus* status, const char* fileName) {
  *status = zbs::kOk;
  auto title = std::make_unique<zmvTitle>(status, fileName);
  // A title that could not open is deleted here: nothing half made remains.
  if (*status != zbs::kOk) title.reset();
  return title;
}
