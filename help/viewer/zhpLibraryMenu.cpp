#include "help/viewer/zhpLibraryMenu.h"

#include <memory>

#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "help/viewer/zmvLibraryViewer.h"
#include "shell/framework/zafMessages.h"
#include "toolkit/zwdFrame.h"

void zhpLibraryMenu::CreateHelpWindow(HWND) {
  if (zhpGetHelpWindow() != nullptr || m_document == nullptr) return;
  zbsStatus status = 0;
  std::unique_ptr<zmvLibraryViewer> viewer = zbs::New<zmvLibraryViewer>(&status, m_document);
  if (viewer == nullptr) return;
  const zafFrameRequest request{viewer.get(), kZafFramePopup, afxFrameWnd::rectDefault};
  if (zwdPlaceRequestedFrame(&request, nullptr, nullptr) != 0) return;  // no window: the caller reports 25422
  // The frame owns the viewer now; the document lists it with its windows.
  zmvLibraryViewer* shown = viewer.release();
  if (m_document->AddWindowObject(shown) != 0) shown->DestroyWindow();
}
