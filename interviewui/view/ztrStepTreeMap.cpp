/*
 * Looks up a form set's interview or planning tree in the step bar's step tree, giving null for
 * other items or on failure.
 */
#include "interviewui/view/ztrStepTreeMap.h"

#include "interviewui/view/ztrStepBar.h"

zinInterviewTree* ztrStepTreeMap::FindItemTree(ztfFormSetBase* formSet, std::uint16_t screen, std::uint16_t item) {
  auto* bar = dynamic_cast<ztrStepBar*>(m_base);
  if (bar == nullptr || formSet == nullptr || (item != ztrStepTree::kInterviewKind && item != ztrStepTree::kPlanningKind))
    return nullptr;
  // The planning tree has one fixed topic, so the caller's screen is ignored.
  if (item == ztrStepTree::kPlanningKind) screen = 10701;
  zbsStatus status = 0;
  ztrStepTree* tree = bar->GetStepTree(&status);
  zinInterviewTree* found = tree != nullptr ? tree->GetInterviewTree(&status, screen, item, formSet) : nullptr;
  return status == 0 ? found : nullptr;
}
