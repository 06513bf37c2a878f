#include "import/zcvConversionService.h"

namespace {
zcvConversionService* g_service = nullptr;
}  // namespace

zcvConversionService* zcvGetConversionService() { return g_service; }

zcvConversionService* zcvSetConversionService(zcvConversionService* service) {
  zcvConversionService* previous = g_service;
  g_service = service;
  return previous;
}
