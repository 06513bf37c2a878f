// The product's side of the interview's form pane: the form beside the
// questions is a product form view with the form pane's field command
// targets (itemizing, selecting a field, the next error, Delvix, dynamic
// links, the copies of multi-copy forms), of the active tax document.
#pragma once

#include "interviewui/view/ztrFormPane.h"

class ztpFormPaneServices : public ztrFormPaneServices {
 public:
  zafDocument* GetDocument() override;
  // A status from adding the targets deletes the view (null with it).
  zweView* CreateView(zbsStatus* status, zafDocument* document, ztfForm* form) override;
};
