/*
 * Keeps one pointer to the installed services for the whole program; installing hands back the old
 * pointer for later restoring.
 */
#include "interviewui/resources/ztrFilingServices.h"

namespace {
ztrFilingServices* g_services = nullptr;
}  // namespace

ztrFilingServices* ztrSetFilingServices(ztrFilingServices* services) {
  ztrFilingServices* previous = g_services;
  g_services = services;
  return previous;
}

ztrFilingServices* ztrGetFilingServices() { return g_services; }
