/*
 * Each helper first uses the view it is given and, without one, turns to something
 * application-wide: the status flags for a finished step, the command base for navigation, the
 * active return for the document.
 */
#include "interviewui/steps/ztrStepScreens.h"

#include <string>

#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/view/ztrNavItem.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/view/ztrView.h"

void ztrMarkStepTopicDone(ztrView* view, std::uint16_t topic) {
  if (ztrStepTabControl* tabs = view != nullptr ? view->GetTabControl() : nullptr) {
    tabs->OnScreenShown(topic, true);
    return;
  }
  // Tab 0 means that the topic completes no step, and then no status flag is touched.
  const int tab = ztrStepTabControl::TabOfCompletionScreen(topic);
  if (tab != 0) (void)SetInterviewStatusFlag(static_cast<std::uint32_t>(tab), true);  // set again next time
}

void ztrShowStepScreen(ztrNavItem* item, std::uint16_t screen, const char* name) {
  if (ztrView* view = item != nullptr ? item->GetView() : nullptr) {
    view->PostGotoPrompt(screen, name != nullptr ? std::string(name) : std::string());
    return;
  }
  if (ztrCmdBase* base = GetCmdBaseTarget()) (void)base->GoToScreen(screen, name, 1);  // failures are reported on the way
}

ztfDocument* ztrScreenTaxDocument(const ztrView* view) {
  zafDocument* owner = view != nullptr ? view->GetOwnerDocument() : nullptr;
  // Both tests must pass: a document that reports itself as a tax document but fails the cast also
  // leads to the active return.
  if (owner != nullptr && owner->IsTaxDocument())
    if (auto* document = dynamic_cast<ztfDocument*>(owner)) return document;
  return ztrActiveTaxDocument();
}
