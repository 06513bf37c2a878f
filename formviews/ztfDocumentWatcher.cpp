#include "formviews/ztfDocumentWatcher.h"

#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafApp.h"

ztfDocumentWatcher::ztfDocumentWatcher(ztfTaxReturn* ret) : m_return(ret) {
  if (m_return != nullptr && m_return->SetIdFlag(ztfEventKind::kFormRemoving, this) == 0) m_registered = 1;
}

ztfDocumentWatcher::~ztfDocumentWatcher() {
  if (m_registered != 0) (void)m_return->ClearIdFlag(ztfEventKind::kFormRemoving, this);  // nothing to do on failure
}

zbsStatus ztfDocumentWatcher::OnEvent(ztfChangeEvent* event) {
  if (event == nullptr || event->GetKind() != ztfEventKind::kFormRemoving) return 0;
  // The event names the form as a node of the return; the windows hold the
  // form itself.
  auto* form = dynamic_cast<ztfFormBase*>(event->GetLocation().form);
  if (form == nullptr) return 0;
  if (zafApp* app = GetAppObject()) app->BroadcastMessage(kMsgFormRemoving, 0, reinterpret_cast<LPARAM>(form), 0);
  return 0;
}
