/*
 * Keeps the import service in use as a plain pointer, null until installed and not deleted here.
 */
#include "import/zcvImportService.h"

namespace {
zcvImportService* g_importService = nullptr;
}  // namespace

zcvImportService* zcvGetImportService() { return g_importService; }

zcvImportService* zcvSetImportService(zcvImportService* service) {
  zcvImportService* previous = g_importService;
  g_importService = service;
  return previous;
}
