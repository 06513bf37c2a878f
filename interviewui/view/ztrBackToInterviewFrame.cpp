/*
 * Gives a form window's frame a button bar for closing the form or returning to the interview.
 * OnCreate builds the bar, adds it to the command chain and registers the frame with the
 * application; OnDestroy takes the frame and the bar out again. In between, size messages stretch
 * the bar and retitle messages renew its caption. The way back to the interview is a command
 * posted to the main window.
 */
#include "interviewui/view/ztrBackToInterviewFrame.h"

#include <new>

#include "formviews/ztfDocument.h"
#include "formviews/zweFormView.h"
#include "foundation/alloc.h"
#include "interview/ztrEntities.h"
#include "interviewui/view/ztrButtonBar.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdView.h"

namespace {

// The return of the frame's view offers the interview (its federal form
// set's definition carries flag bit 0).
bool ReturnOffersInterview(zwdView* view) {
  // The cast gives null for a missing owner or another kind of document, and both count as not
  // offering the interview.
  auto* document = view != nullptr ? dynamic_cast<ztfDocument*>(view->GetOwnerDocument()) : nullptr;
  return document != nullptr && IsInterviewActive(document->GetFederalDefinition());
}

}  // namespace

AFX_IMPLEMENT_DYNAMIC(ztrBackToInterviewFrame, zweFormChildFrame)

AFX_BEGIN_MESSAGE_MAP(ztrBackToInterviewFrame, zweFormChildFrame)
AFX_ON_WM_CREATE()
AFX_ON_WM_DESTROY()
AFX_ON_WM_SIZE()
AFX_ON_COMMAND(ztrBackToInterviewFrame::kCmdClose, OnCloseForm)
AFX_ON_COMMAND(ztrBackToInterviewFrame::kCmdBackToInterview, OnBackToInterview)
AFX_ON_MESSAGE(kZweMsgRetitle, OnRetitle)
AFX_END_MESSAGE_MAP()

ztrBackToInterviewFrame::ztrBackToInterviewFrame(zwdView* view) : zweFormChildFrame(view) {}

ztrBackToInterviewFrame::~ztrBackToInterviewFrame() = default;

int ztrBackToInterviewFrame::OnCreate(CREATESTRUCT* cs) {
  const int result = zwdMDIChildFrame::OnCreate(cs);
  if (result != 0) return result;
  auto* bar = zbs::New<ztrButtonBar>(nullptr).release();
  if (bar != nullptr && !bar->Create(this, ztrButtonBar::kBarId)) {
    // A bar without a window must be freed here; one that has a window goes with it. Either way
    // the frame still opens, only without a bar.
    if (bar->GetSafeHwnd() == nullptr) delete bar;
    bar = nullptr;
  }
  if (bar != nullptr) {
    m_bar = bar;
    m_bar->SetBarStyle(CBRS_ALIGN_TOP);
    (void)m_bar->SetBarSize(zwdFixedSizeBar::kStretch, ztrButtonBar::kHeight);  // the frame lays it out at once
    HINSTANCE library = ztrNavigationLibrary();
    (void)m_bar->AddButton({kCmdClose, zafResourceKey(kCloseImages, library, kCloseTable, library), kCloseTip});
    // This is decided once, at creation: the button is not added or removed if the return changes
    // later.
    if (ReturnOffersInterview(GetHostedView()))
      (void)m_bar->AddButton({kCmdBackToInterview, zafResourceKey(kBackImages, library, kBackTable, library), kBackTip});
    m_bar->ShowWindow(SW_SHOW);
    (void)GetChain().AddTarget(m_bar);  // without it the bar's commands reach the frame all the same
    RECT client;
    GetClientRect(&client);
    OnSize(SIZE_RESTORED, client.right, client.bottom);
    UpdateCaption();
  }
  // Success is 0. The result is kept so that OnDestroy unregisters only a frame that was
  // registered.
  if (zafApp* app = GetAppObject()) m_registered = app->RegisterWindow(this) == 0;
  return 0;
}

void ztrBackToInterviewFrame::OnDestroy() {
  if (zafApp* app = GetAppObject(); app != nullptr && m_registered) app->UnregisterWindow(this);
  m_registered = false;
  // The bar leaves the chain and the pointer is cleared before the base class handles the message;
  // OnSize and UpdateCaption test the pointer and then leave the bar alone.
  if (m_bar != nullptr) GetChain().RemoveTarget(m_bar);
  m_bar = nullptr;
  zwdMDIChildFrame::OnDestroy();
}

void ztrBackToInterviewFrame::OnSize(UINT kind, int cx, int cy) {
  if (m_bar != nullptr && m_bar->GetSafeHwnd() != nullptr)
    ::MoveWindow(m_bar->m_hWnd, 0, 0, cx, ztrButtonBar::kHeight, TRUE);
  zwdMDIChildFrame::OnSize(kind, cx, cy);
}

void ztrBackToInterviewFrame::UpdateCaption() {
  zwdView* view = GetHostedView();
  // OnRetitle calls this without checks of its own, so a frame whose bar could not be created is
  // caught here.
  if (view == nullptr || m_bar == nullptr) return;
  zbsString title;
  (void)m_bar->SetCaption(view->GetTitle(title).GetText(), true);
}

// A frame with no sibling before or after it in the Z order is the last one. With two forms open,
// one of the two calls finds the other form, and only the close runs.
void ztrBackToInterviewFrame::OnCloseForm() {
  // The last form window asks for the interview before it goes, so the
  // user is not left with an empty window.
  if (::GetWindow(m_hWnd, GW_HWNDPREV) == nullptr && ::GetWindow(m_hWnd, GW_HWNDNEXT) == nullptr)
    (void)PostCommandToMainWnd(ztr::kCmdGoBackToInterview);
  OnCloseCommand();
}

void ztrBackToInterviewFrame::OnBackToInterview() { (void)PostCommandToMainWnd(ztr::kCmdGoBackToInterview); }

LRESULT ztrBackToInterviewFrame::OnRetitle(WPARAM, LPARAM) {
  UpdateCaption();
  return Default();
}
