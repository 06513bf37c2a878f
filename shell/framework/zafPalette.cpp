/*
 * Keeps one program-wide pointer to the palette handlers and turns the two palette messages into
 * calls on it. On false, *result is untouched and the caller must handle the message itself.
 */
#include "shell/framework/zafPalette.h"

namespace {
zafPaletteHandlers* g_handlers = nullptr;
}  // namespace

void zafSetPaletteHandlers(zafPaletteHandlers* handlers) { g_handlers = handlers; }

zafPaletteHandlers* zafGetPaletteHandlers() { return g_handlers; }

bool zafOnPaletteMessage(HWND window, UINT message, WPARAM wParam, LRESULT* result) {
  if (g_handlers == nullptr) return false;
  if (message == WM_QUERYNEWPALETTE) {
    *result = g_handlers->OnQueryNewPalette(window) ? TRUE : FALSE;
    return true;
  }
  if (message == WM_PALETTECHANGED) {
    g_handlers->OnPaletteChanged(window, reinterpret_cast<HWND>(wParam));
    *result = 0;
    return true;
  }
  return false;
}
