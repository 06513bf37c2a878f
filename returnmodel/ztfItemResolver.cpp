#include "returnmodel/ztfItemResolver.h"

#include "foundation/zbsString.h"

zbsStatus ztfItemResolver::GetFieldText(const ztfReferenceItem&, ztfFormSetBase*, zbsString& out) {
  out.Empty();
  return 0;
}

zbsStatus ztfItemResolver::GetFieldFlags(const ztfReferenceItem&, ztfFormSetBase*, bool* found,
                                         std::uint16_t* flags) {
  *found = false;
  *flags = 0;
  return 0;
}

zbsStatus ztfItemResolver::ExpandLines(ztfLineTableItem&, ztfForm*, ztfFormSetBase*) { return 0; }

zbsStatus ztfItemResolver::LoadString(std::uint16_t, zbsString& out) {
  out.Empty();
  return 0;
}

zbsStatus ztfItemResolver::GetFormPath(ztfForm*, zbsString& out) {
  out.Empty();
  return 0;
}

ztfForm* ztfItemResolver::FindForm(zbsStatus*, ztfFormSetBase*, const zbsString&) { return nullptr; }

namespace {
ztfItemResolver* g_installed = nullptr;
}  // namespace

ztfItemResolver& ztfGetItemResolver() {
  static ztfItemResolver standard;
  return g_installed ? *g_installed : standard;
}

ztfItemResolver* ztfSetItemResolver(ztfItemResolver* resolver) {
  ztfItemResolver* previous = g_installed;
  g_installed = resolver;
  return previous;
}
