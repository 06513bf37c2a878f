/*
 * Answers screen requests with kNotBuilt and passes on the view's screen and heading areas, as
 * empty rectangles while there is no view.
 */
#include "interviewui/ztrBaseComponent.h"

#include "interviewui/ztrView.h"
#include "shell/framework/status.h"

std::uint16_t ztrBaseComponent::ShowScreen(zbsStatus* status, std::uint16_t id) {
  *status = zaf::kNotBuilt;
  return id;
}

void ztrBaseComponent::GetScreenRect(RECT* rect) {
  *rect = m_view != nullptr ? m_view->GetScreenArea() : RECT{};
}

void ztrBaseComponent::GetHeadingRect(RECT* rect) {
  *rect = m_view != nullptr ? m_view->GetHeadingArea() : RECT{};
}
