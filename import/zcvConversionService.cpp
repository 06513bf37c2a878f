/*
 * Keeps the conversion service in use as a plain pointer, null until one is installed and not
 * deleted here.
 */
#include "import/zcvConversionService.h"

namespace {
zcvConversionService* g_conversionService = nullptr;
}  // namespace

zcvConversionService* zcvGetConversionService() { return g_conversionService; }

zcvConversionService* zcvSetConversionService(zcvConversionService* service) {
  zcvConversionService* previous = g_conversionService;
  g_conversionService = service;
  return previous;
}
