#include "printing/device/zflPrintGuard.h"

#include "platform/wincore/wincore.h"
#include "toolkit/zwdAnimatedDialog.h"

namespace {
int g_printing = 0;
}  // namespace

// The flag is the toolkit's print-abort flag, which the printing status
// dialog's Cancel sets.
bool zflIsPrintCancelled() { return zwdIsPrintAborted(); }
void zflSetPrintCancelled(bool cancelled) { zwdSetPrintAborted(cancelled); }

BOOL PrintAbortProc(HDC, int) {
  MSG msg;
  if (!zwdIsPrintAborted() && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The application ends: leave the quit for the main loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return FALSE;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return zwdIsPrintAborted() ? FALSE : TRUE;
}

zflPrintingGuard::zflPrintingGuard() { ++g_printing; }
zflPrintingGuard::~zflPrintingGuard() { --g_printing; }
bool zflPrintingGuard::IsPrinting() { return g_printing != 0; }
