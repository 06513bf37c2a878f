/*
 * Runs the form-choice list, then takes back the focus whatever it returned.
 */
#include "printing/jobs/ztpPrintDialog.h"

void ztpPrintDialog::OnChoose() {
  zflFormChoiceLauncher launcher(m_document, zflPrintDialogIds::kFormChoice);
  (void)launcher.Run(false, this);
  ::SetFocus(m_hWnd);
}
