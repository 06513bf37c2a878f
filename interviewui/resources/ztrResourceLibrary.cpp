/*
 * Opens the navigation library and loads the palette and the colour cube out of it. Init chains
 * three steps that each return a status, 0 being success, and the first nonzero one ends the
 * chain. The library has to come first: the other two steps read through GetModule() and give
 * ztr::kUnavailable while m_library is null.
 */
#include "interviewui/resources/ztrResourceLibrary.h"

#include "foundation/alloc.h"
#include "interviewui/resources/resids.h"
#include "interviewui/resources/status.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdSlider.h"

ztrResourceLibrary::~ztrResourceLibrary() {
  // Cached pictures are keyed by module handle: none of the library's may
  // outlive it.
  if (m_library) zafGetResourceCache().DropUnused();
}

zbsStatus ztrResourceLibrary::Init() {
  zbsStatus status = LoadLibrary();
  if (status == 0) status = LoadPalette();
  if (status == 0) status = LoadSharedPattern();
  return status;
}

zbsStatus ztrResourceLibrary::LoadLibrary() {
  zbsStatus status = 0;
  zafResString name(&status, static_cast<std::uint16_t>(ZTR_IDS_LIBRARY_NAME));
  if (status) return status;
  // Option 1: the library holds resources only.
  auto library = zbs::New<zafDllModule>(&status, std::string(name.GetText(), name.GetLength()), 1u);
  if (status) return status;
  if (!library->GetModule()) return ztr::kUnavailable;
  // Stored after the module handle has been checked, so a failed load leaves m_library as it was.
  m_library = std::move(library);
  return 0;
}

zbsStatus ztrResourceLibrary::LoadPalette() {
  if (!m_library) return ztr::kUnavailable;
  std::uint16_t id = zwdValues().colorClass >= 3 ? ZTR_IDB_PALETTE256 : ZTR_IDB_PALETTE16;
  return zwdApp::LoadPalette(id, GetModule());
}

zbsStatus ztrResourceLibrary::LoadSharedPattern() {
  if (!m_library) return ztr::kUnavailable;
  zbsStatus status = 0;
  zwdColorIndexTable cube(&status, GetModule(), ZTR_IDB_COLORCUBE);
  if (status) return status;
  // Reached with status 0, so a cube that failed to load is not handed on.
  cube.Install();
  return 0;
}
