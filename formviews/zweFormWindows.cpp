/*
 * Builds, frames and raises the windows that show a form of a return's document. A new form view
 * is put in an MDI child frame of the main window, entered in the document's window list and only
 * then activated, so the document can already close it when it appears. Raising works on an
 * existing window and can also move to a field.
 */
#include "formviews/zweFormWindows.h"

#include "formviews/ztfDocument.h"
#include "formviews/zweFormView.h"
#include "formviews/zwePageView.h"
#include "foundation/alloc.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfForm.h"

namespace {

class FormWindowMaker : public ztfFormWindowMaker {
 public:
  afxView* MakeFormWindow(ztfDocument* document, ztfForm* form, bool horizontalScroll) override {
    if (document == nullptr || form == nullptr || MainFrame() == nullptr) return nullptr;
    zwePageViewSettings settings;
    settings.horizontalScroll = horizontalScroll;
    return FrameFormWindow(document, zbs::New<zweFormView>(nullptr, document, form, settings).release());
  }

  // Takes ownership of the view passed in: when an argument, the main window or the frame is
  // missing it is deleted here, so the caller must not use it after a null return. Once the view
  // is hosted, a failure destroys the frame instead.
  afxView* FrameFormWindow(ztfDocument* document, afxView* made) override {
    auto* view = dynamic_cast<zweView*>(made);
    afxMDIFrameWnd* mdi = MainFrame();
    if (view == nullptr || document == nullptr || mdi == nullptr) {
      delete made;
      return nullptr;
    }
    afxFrameWnd* host = view->CreateFrame(kZafFrameMDIChild);
    auto* frame = dynamic_cast<zwdMDIChildFrame*>(host);
    if (!frame ||
        !frame->CreateFrameWindow(mdi, nullptr, WS_CHILD | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, nullptr)) {
      delete host;
      delete view;
      return nullptr;
    }
    view->SetHostWindow(frame);
    // Listed with the document's windows, whose close destroys the view's
    // frame before the return goes; a form window that cannot be listed is
    // not kept.
    if (document->AddWindowObject(view) != 0) {
      (void)frame->DestroyWindow();  // the window's own close: nothing to report beyond the refused listing
      return nullptr;
    }
    frame->ActivateFrame(SW_SHOW);
    return view;
  }

  // Returns null, raising nothing, unless the window is a live view of this very form. Field 0
  // asks for no field and leaves the current one.
  afxView* RaiseFormWindow(afxView* window, ztfForm* form, std::uint16_t field, std::uint16_t row) override {
    auto* view = dynamic_cast<zweFormView*>(window);
    if (!view || view->GetForm() != form || !view->GetSafeHwnd()) return nullptr;
    if (auto* frame = dynamic_cast<zweFormChildFrame*>(afxWnd::FromHandlePermanent(::GetParent(view->m_hWnd))))
      frame->ActivateFrame(SW_SHOW);
    if (field != 0) (void)view->SelectFieldAt(field, row, true, false);  // a field that cannot be edited is left
    return view;
  }

 private:
  static afxMDIFrameWnd* MainFrame() {
    afxWnd* main = afxGetApp() ? afxGetApp()->m_pMainWnd : nullptr;
    return dynamic_cast<afxMDIFrameWnd*>(main);
  }
};

}  // namespace

ztfFormWindowMaker& zweGetFormWindowMaker() {
  static FormWindowMaker maker;
  return maker;
}
