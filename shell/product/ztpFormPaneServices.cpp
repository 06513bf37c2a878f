/*
 * Gives the interview's form pane the active tax document and builds the view of a form in it.
 */
#include "shell/product/ztpFormPaneServices.h"

#include <new>

#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "shell/app/ztfApp.h"
#include "shell/product/ztpFormView.h"

zafDocument* ztpFormPaneServices::GetDocument() {
  auto* app = dynamic_cast<ztfApp*>(afxGetApp());
  return app != nullptr ? app->GetActiveTaxDocument() : nullptr;
}

zweView* ztpFormPaneServices::CreateView(zbsStatus* status, zafDocument* document, ztfForm* form) {
  *status = zbs::kOk;
  auto* view = zbs::New<ztpFormView>(status, document, form, zafFormPane::PaneViewSettings()).release();
  if (view == nullptr) return nullptr;
  *status = ztpRegisterFormPaneTargets(dynamic_cast<ztfDocument*>(document), view);
  if (*status != 0) {
    delete view;
    return nullptr;
  }
  return view;
}
