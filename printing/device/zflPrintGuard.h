// What every printing path of the program shares: the process-wide
// print-cancel flag (set by the printing status dialog's Cancel button,
// cleared when a document starts), the abort procedure that keeps windows
// responsive while the spooler works, and the printing guard: while a print
// runs, messages pumped by the abort procedure may bring commands, and the
// guard lets the document and print commands refuse them.
#pragma once

#include <cstdint>

#include "platform/wincore/wintypes.h"

bool zflIsPrintCancelled();
void zflSetPrintCancelled(bool cancelled);

// While the cancel flag is clear and a message waits, pumps one; false when
// the pump met the end of the application or the flag is set.
BOOL PrintAbortProc(HDC dc, int error);

// Held by a print while it runs; IsPrinting answers true meanwhile, so that
// closing the document and new print commands are refused.
class zflPrintingGuard {
 public:
  zflPrintingGuard();
  ~zflPrintingGuard();
  zflPrintingGuard(const zflPrintingGuard&) = delete;
  zflPrintingGuard& operator=(const zflPrintingGuard&) = delete;
  static bool IsPrinting();
};
