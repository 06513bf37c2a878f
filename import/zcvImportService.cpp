#include "import/zcvImportService.h"

namespace {
zcvImportService* g_service = nullptr;
}  // namespace

zcvImportService* zcvGetImportService() { return g_service; }

zcvImportService* zcvSetImportService(zcvImportService* service) {
  zcvImportService* previous = g_service;
  g_service = service;
  return previous;
}
