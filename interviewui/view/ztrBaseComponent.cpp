/*
 * Gives the answers of a component with no screen of its own: showing one hands back the id asked
 * for with a failure status, and the area queries pass on the view's areas, or an empty rectangle
 * when there is no view.
 */
#include "interviewui/view/ztrBaseComponent.h"

#include "interview/zinItemSet.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/view/ztrView.h"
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

void ztrBaseComponent::GetDialogAreaRect(RECT* rect) {
  *rect = m_view != nullptr ? m_view->GetDialogArea() : RECT{};
}

bool ztrBaseComponent::CanGoBack() {
  ztrHistoryList* history = m_view != nullptr && m_view->GetSite() != nullptr ? m_view->GetSite()->GetHistory() : nullptr;
  // One entry is not enough: a count of 1 answers false, 2 answers true.
  return history != nullptr && history->GetCount() > 1;
}

std::unique_ptr<ztrBaseComponent::ItemList> ztrBaseComponent::GetNextTopicItems(int* flag) {
  if (flag != nullptr) *flag = 0;
  return nullptr;
}
