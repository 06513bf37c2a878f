/*
 * Keeps the one current screen resource set and the keys by which its pictures are found. A set is
 * registered at the end of a successful Init, so Get does not hand out one whose keys are still
 * empty. The pointer behind Get does not own the set; whoever holds the result of Create does.
 */
#include "interviewui/resources/ztrScreenResources.h"

#include "foundation/alloc.h"
#include "interviewui/resources/resids.h"
#include "platform/afx/afxWinApp.h"

namespace {
ztrScreenResources*& Current() {
  static ztrScreenResources* current = nullptr;
  return current;
}
}  // namespace

ztrScreenResources::~ztrScreenResources() {
  // An older set destroyed after a newer one took over must leave the newer one registered.
  if (Current() == this) Current() = nullptr;
}

zbsStatus ztrScreenResources::Init() {
  zbsStatus status = ztrResourceLibrary::Init();
  if (status) return status;
  SetupKeys();
  Current() = this;
  return 0;
}

void ztrScreenResources::SetupKeys() {
  // GetModule() is null until the base's Init has run, so the keys are built after it.
  HINSTANCE library = GetModule();
  HINSTANCE own = afxGetResourceHandle();
  m_background = zafResourceKey(ZTR_IDB_BACKGROUND, library, ZTR_IDT_BACKGROUND, library);
  m_viewerBackground = m_background;
  m_tile = zafResourceKey(ZTR_IDB_TILE, library, ZTR_IDR_EMPTY_TABLE, own);
  m_caption = zafResourceKey(ZTR_IDB_CAPTION, library, ZTR_IDT_CAPTION, library);
  m_list = zafResourceKey(ZTR_IDB_LIST, library, ZTR_IDT_LIST, library);
  m_viewerList = m_list;
}

std::unique_ptr<ztrScreenResources> ztrScreenResources::Create(zbsStatus* status) {
  if (*status) return nullptr;
  auto set = zbs::New<ztrScreenResources>(status);
  if (!set) return nullptr;
  if ((*status = set->Init())) return nullptr;
  return set;
}

ztrScreenResources* ztrScreenResources::Get() { return Current(); }

HINSTANCE ztrNavigationLibrary() {
  const ztrScreenResources* resources = ztrScreenResources::Get();
  return resources != nullptr ? resources->GetModule() : nullptr;
}
