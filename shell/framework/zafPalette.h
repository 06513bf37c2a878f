// The application's palette as the framework's windows reach it. The
// palette and its answers to the palette messages live in the toolkit,
// above this level; start-up installs them here (one place, with the
// other hooks), and until then the framework's windows leave the palette
// messages to the default handling.
#pragma once

#include "platform/wincore/wintypes.h"

class zafPaletteHandlers {
 public:
  virtual ~zafPaletteHandlers() = default;
  // WM_QUERYNEWPALETTE: realises the application's palette for the window;
  // true when it did.
  virtual bool OnQueryNewPalette(HWND window) = 0;
  // WM_PALETTECHANGED as frames and sheets answer it: caused by the window
  // itself, the main window and its children are redrawn at once; caused by
  // another window, the palette is realised for this one.
  virtual void OnPaletteChanged(HWND window, HWND changer) = 0;
  // Realises the application's palette in a DC of the window (null: the
  // main window); with redraw, a palette that changed colours redraws the
  // window and the main window. True when a palette was realised.
  virtual bool SelectAndRealizePalette(HWND window, bool redraw) = 0;
};

// Not owned; null removes the handlers.
void zafSetPaletteHandlers(zafPaletteHandlers* handlers);
zafPaletteHandlers* zafGetPaletteHandlers();

// The shared answer of a frame or sheet to a palette message: true when the
// message is one of the two and *result holds the answer (WM_QUERYNEWPALETTE:
// TRUE when the palette was realised; WM_PALETTECHANGED: 0). Without
// handlers the messages are not taken.
bool zafOnPaletteMessage(HWND window, UINT message, WPARAM wParam, LRESULT* result);
