#include "printing/device/zflPrintGuard.h"

#include "platform/wincore/wincore.h"

namespace {
bool g_cancelled = false;
int g_printing = 0;
}  // namespace

bool zflIsPrintCancelled() { return g_cancelled; }
void zflSetPrintCancelled(bool cancelled) { g_cancelled = cancelled; }

BOOL PrintAbortProc(HDC, int) {
  MSG msg;
  if (!g_cancelled && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The application ends: leave the quit for the main loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return FALSE;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return g_cancelled ? FALSE : TRUE;
}

zflPrintingGuard::zflPrintingGuard() { ++g_printing; }
zflPrintingGuard::~zflPrintingGuard() { --g_printing; }
bool zflPrintingGuard::IsPrinting() { return g_printing != 0; }
