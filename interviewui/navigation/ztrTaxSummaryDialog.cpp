/*
 * Builds the vertically scrolling view of the dialog's form as a child window, adds the magnify
 * and field-source command targets once that window exists, and maps the interview-opening message
 * to the view's handler.
 */
#include "interviewui/navigation/ztrTaxSummaryDialog.h"

#include <memory>

#include "formviews/zfmFormCommands.h"
#include "formviews/zfmMagnify.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafResString.h"

namespace {

zwePageViewSettings SummaryPage() {
  zwePageViewSettings page;
  page.horizontalScroll = false;
  page.verticalScroll = true;
  return page;
}

zweFormViewSettings SummaryView() {
  zweFormViewSettings settings;
  settings.contextMenu = zweTaxSummaryDialog::kContextMenu;
  return settings;
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(ztrSummaryFormView, zweFormView)
AFX_ON_MESSAGE(ztr::kMsgInterviewOpening, OnInterviewOpening)
AFX_END_MESSAGE_MAP()

ztrSummaryFormView::ztrSummaryFormView(zafDocument* owner, ztfForm* form)
    : zweFormView(owner, form, SummaryPage(), SummaryView()) {}

zweFormView* ztrTaxSummaryDialog::CreateFormView(const RECT& rect) {
  if (m_form == nullptr) return nullptr;
  std::unique_ptr<ztrSummaryFormView> view = zbs::New<ztrSummaryFormView>(nullptr, m_document, m_form);
  if (view == nullptr) return nullptr;
  // Until the child window exists the smart pointer owns the view, so a failed creation deletes it
  // on return.
  if (!view->CreateAsChild(this, nullptr, WS_CHILD | WS_TABSTOP, rect, kViewId, nullptr)) return nullptr;
  // The window owns its view from here.
  ztrSummaryFormView* made = view.release();
  zbsStatus status = 0;
  // Without them the summary has no zoom or drill; it still shows.
  (void)made->GetTargets().AddTarget(zbs::New<zfmCmdMagnifyForm>(&status, made).release());
  // Cleared so that a failure left by the first target is not handed to the second one's
  // constructor.
  status = 0;
  (void)made->GetTargets().AddTarget(zbs::New<ztfFieldDelvixTarget>(&status, made).release());
  zbsStatus loaded = 0;
  zafResString title(&loaded, kTitle);
  // When the title string cannot be loaded the window keeps the caption it has.
  if (loaded == 0) ::SetWindowText(m_hWnd, title.GetText());
  return made;
}
