/*
 * Implements run-time class records linked to their bases by pointer, and a registry that finds
 * them by name. Static afxClassInit objects, one per implemented class, fill the registry during
 * start-up; IsKindOf then climbs the base pointers and CreateObject calls the factory of the
 * record found.
 */
#include "platform/afx/afxObject.h"

#include <cstring>
#include <new>
#include <vector>

namespace {
// A function-local static is built on first use, so records can register from static initialisers
// of other source files in whatever order these run.
std::vector<const afxRuntimeClass*>& Registry() {
  static std::vector<const afxRuntimeClass*> registry;
  return registry;
}
}  // namespace

const afxRuntimeClass afxObject::classafxObject = {"afxObject", static_cast<int>(sizeof(afxObject)), nullptr,
                                                   nullptr};
static const afxClassInit afxClassInit_afxObject(&afxObject::classafxObject);

afxClassInit::afxClassInit(const afxRuntimeClass* record) { Registry().push_back(record); }

afxObject* afxRuntimeClass::CreateObject() const {
  if (!m_pfnCreateObject) return nullptr;
  try {
    return m_pfnCreateObject();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool afxRuntimeClass::IsDerivedFrom(const afxRuntimeClass* base) const {
  // Compares record addresses, starting with the class itself: afxMemoryException matches itself,
  // then afxException, then afxObject, whose null base ends the walk.
  for (const afxRuntimeClass* r = this; r; r = r->m_pBaseClass)
    if (r == base) return true;
  return false;
}

const afxRuntimeClass* afxRuntimeClass::FromName(const char* className) {
  if (!className) return nullptr;
  for (const afxRuntimeClass* r : Registry())
    if (std::strcmp(r->m_lpszClassName, className) == 0) return r;
  return nullptr;
}

afxObject* afxRuntimeClass::CreateObject(const char* className) {
  const afxRuntimeClass* r = FromName(className);
  return r ? r->CreateObject() : nullptr;
}

const afxRuntimeClass* afxObject::GetRuntimeClass() const { return &afxObject::classafxObject; }

bool afxObject::IsKindOf(const afxRuntimeClass* record) const {
  return record && GetRuntimeClass()->IsDerivedFrom(record);
}

AFX_IMPLEMENT_DYNAMIC(afxException, afxObject)
AFX_IMPLEMENT_DYNAMIC(afxMemoryException, afxException)
AFX_IMPLEMENT_DYNAMIC(afxResourceException, afxException)

void afxThrowMemoryException() { throw afxMemoryException(); }
void afxThrowResourceException() { throw afxResourceException(); }
