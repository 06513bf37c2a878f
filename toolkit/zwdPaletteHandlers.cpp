/*
 * Forwards the framework's palette calls to the application's palette functions through one static
 * object, made at the first call of GetPaletteHandlers and living until the program ends.
 */
#include "toolkit/zwdPaletteHandlers.h"

#include "toolkit/zwdPicture.h"

namespace {

class ApplicationPalette final : public zafPaletteHandlers {
 public:
  bool OnQueryNewPalette(HWND window) override { return zwdApp::OnQueryNewPalette(window); }
  void OnPaletteChanged(HWND window, HWND changer) override { zwdApp::OnPaletteChanged(window, changer); }
  bool SelectAndRealizePalette(HWND window, bool redraw) override {
    return zwdApp::SelectAndRealizePalette(window, redraw) != nullptr;
  }
};

}  // namespace

zafPaletteHandlers& zwdApp::GetPaletteHandlers() {
  static ApplicationPalette handlers;
  return handlers;
}
