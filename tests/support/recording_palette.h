// Palette handlers that record what the windows ask of them; installed for
// their lifetime in place of the application's.
#pragma once

#include <string>
#include <vector>

#include "shell/framework/zafPalette.h"

namespace testsupport {

class RecordingPalette : public zafPaletteHandlers {
 public:
  RecordingPalette() { zafSetPaletteHandlers(this); }
  ~RecordingPalette() override { zafSetPaletteHandlers(nullptr); }
  RecordingPalette(const RecordingPalette&) = delete;
  RecordingPalette& operator=(const RecordingPalette&) = delete;
  bool OnQueryNewPalette(HWND window) override {
    calls.push_back({"query", window, nullptr});
    return realises;
  }
  void OnPaletteChanged(HWND window, HWND changer) override { calls.push_back({"changed", window, changer}); }
  bool SelectAndRealizePalette(HWND window, bool redraw) override {
    calls.push_back({redraw ? "realise and redraw" : "realise", window, nullptr});
    return realises;
  }
  struct Call {
    std::string what;
    HWND window;
    HWND changer;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  bool realises = true;
};

}  // namespace testsupport
