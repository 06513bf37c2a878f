/*
 * Connects the question screens to the view reached through the owning component, and holds the
 * screen dialog and the current edit field. Pane, fonts and colours are looked up through the view
 * on each call, so nothing is cached and a missing owner or view gives null.
 */
#include "interviewui/ztrQAHandler.h"

#include "foundation/alloc.h"
#include "interviewui/ztrBaseComponent.h"
#include "interviewui/ztrDialogPane.h"
#include "interviewui/ztrScreenDialog.h"
#include "interviewui/ztrView.h"
#include "shell/framework/status.h"

ztrQAHandler::ztrQAHandler(ztrBaseComponent* owner) : zafNamedTarget(kName), m_owner(owner) {}

ztrQAHandler::~ztrQAHandler() = default;

ztrView* ztrQAHandler::GetView() const { return m_owner != nullptr ? m_owner->GetView() : nullptr; }

ztrDialogPane* ztrQAHandler::GetDialogPane() const {
  ztrView* view = GetView();
  return view != nullptr ? view->GetDialogPane() : nullptr;
}

const ztrScreenFontSet* ztrQAHandler::GetFontSet() const {
  ztrView* view = GetView();
  return view != nullptr ? view->GetFontSet() : nullptr;
}

const ztrScreenColors* ztrQAHandler::GetColors() const {
  ztrView* view = GetView();
  return view != nullptr ? view->GetColors() : nullptr;
}

// Insets the screen area by the margin on all four sides, so a width of 400 with a margin of 10
// leaves 380. Without an owner or view the rectangle is empty.
RECT ztrQAHandler::GetDialogRect() const {
  RECT rect{};
  ztrView* view = GetView();
  if (m_owner == nullptr || view == nullptr) return rect;
  m_owner->GetScreenRect(&rect);
  SIZE margin = view->GetDialogMargin();
  rect.left += margin.cx;
  rect.right -= margin.cx;
  rect.top += margin.cy;
  rect.bottom -= margin.cy;
  // From view coordinates to the pane's.
  if (ztrDialogPane* pane = GetDialogPane(); pane != nullptr && pane->GetSafeHwnd() != nullptr) {
    // Only the top left corner is converted through the screen; the rectangle is then shifted by
    // the difference, which keeps its size. A left edge of 10 that converts to 4 moves both sides
    // by -6.
    POINT corner{rect.left, rect.top};
    view->ClientToScreen(&corner);
    pane->ScreenToClient(&corner);
    OffsetRect(&rect, corner.x - rect.left, corner.y - rect.top);
  }
  return rect;
}

void ztrQAHandler::SetCurrentField(zbsStatus*, const ztfFieldReference*, std::uint16_t, std::uint16_t) {}

// Entry and window are stored as a pair and replaced together; neither is owned here.
void ztrQAHandler::SetEditField(const void* entry, afxWnd* window) {
  m_editEntry = entry;
  m_editWindow = window;
}

zbsStatus ztrQAHandler::ShowFormBeside() { return zaf::kNotBuilt; }

// The dialog is created on first use and then shared by later calls. If creation yields null, the
// caller gets null and the next call tries again.
ztrScreenDialog* ztrQAHandler::GetScreenDialog() {
  if (!m_dialog) m_dialog = zbs::New<ztrScreenDialog>(nullptr, this);
  return m_dialog.get();
}
