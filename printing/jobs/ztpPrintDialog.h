// The product's printing dialog (templates 12003-12006): the forms-to-print
// list of its "&Choose..." button leaves out the supporting-details forms.
#pragma once

#include "printing/jobs/zflPrintDialog.h"

class ztpPrintDialog : public zflPrintDialog {
 public:
  using zflPrintDialog::zflPrintDialog;

 protected:
  // Runs the list (template 12001) without supporting-details forms, after
  // the pending calculations, then gives the focus back to this dialog.
  void OnChoose() override;
};
