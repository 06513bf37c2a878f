/*
 * Runs a dialog around one embedded form view and takes care that it is torn down once. CreateView
 * in the header leads to CreateFormView, which builds the view, gives it its own magnify command
 * and sets the dialog's title. Close, Cancel and Escape all end in DestroyWindow.
 */
#include "formviews/zweTaxSummaryDialog.h"

#include <memory>

#include "formviews/zfmMagnify.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweFormView.h"
#include "foundation/alloc.h"
#include "platform/winctl/winctl.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafResString.h"

AFX_BEGIN_MESSAGE_MAP(zweTaxSummaryDialog, zweFormDialog)
AFX_ON_COMMAND(zweTaxSummaryDialog::kClose, OnCloseCommand)
AFX_ON_COMMAND(IDCANCEL, OnCloseCommand)
AFX_ON_COMMAND(zweTaxSummaryDialog::kHelp, OnHelp)
AFX_ON_MESSAGE(kZweMsgEscape, OnEscape)
AFX_END_MESSAGE_MAP()

zweTaxSummaryDialog::zweTaxSummaryDialog(ztfDocument* owner, ztfForm* form, std::uint16_t templateId)
    : zweFormDialog(owner, form, templateId) {}

bool zweTaxSummaryDialog::OnInitDialog() { return zweFormDialog::OnInitDialog(); }

void zweTaxSummaryDialog::OnHelp() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic(kHelpTopic);  // 0: no topic shown, nothing to do
}

zweFormView* zweTaxSummaryDialog::CreateFormView(const RECT& rect) {
  if (m_form == nullptr) return nullptr;
  zwePageViewSettings page;
  page.horizontalScroll = false;
  page.verticalScroll = true;
  zweFormViewSettings settings;
  settings.contextMenu = kContextMenu;
  // The unique_ptr frees the view if its window cannot be made; it is released only after
  // CreateAsChild succeeds.
  std::unique_ptr<zweFormView> view = zbs::New<zweFormView>(nullptr, m_document, m_form, page, settings);
  if (view == nullptr) return nullptr;
  if (!view->CreateAsChild(this, nullptr, WS_CHILD | WS_TABSTOP, rect, kViewId, nullptr)) return nullptr;
  // The window owns its view from here.
  zweFormView* made = view.release();
  // Its own magnification: "Magnify All Forms" leaves it as it is.
  zbsStatus status = 0;
  (void)made->GetTargets().AddTarget(zbs::New<zfmCmdMagnifyForm>(&status, made).release());  // without it no zoom
  zbsStatus loaded = 0;
  zafResString title(&loaded, kTitle);
  // A title that cannot be loaded leaves the window's text as it was; the view is returned all the
  // same.
  if (loaded == 0) ::SetWindowText(m_hWnd, title.GetText());
  return made;
}

bool zweTaxSummaryDialog::DestroyWindow() {
  if (m_destroyed != 0) return false;
  // Set before the base call, so that a call arriving while the window is being destroyed finds
  // the flag and returns false.
  m_destroyed = 1;
  return zweFormDialog::DestroyWindow();
}
