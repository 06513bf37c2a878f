// The colours of one interview view: eighteen colour slots read from the
// navigation resource library's strings ("r, g, b") and eleven ramps of
// four palette indices. A blend ramp from colour A towards colour B starts
// with A and mixes the two channel by channel on their top five bits, in
// weights 5:3, 3:5 and 1:7, the weighted sum being the new channel (white
// towards black gives 255, then 155, 93 and 31).
#pragma once

#include <array>
#include <cstdint>

#include "platform/wincore/wintypes.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"

class ztrScreenColors {
 public:
  static constexpr int kSlots = 18;
  static constexpr int kRamps = 11;
  using Ramp = std::array<std::uint8_t, 4>;

  // Fills the slots and ramps from the module's strings; nothing without an
  // application palette. A string that is missing or malformed leaves its
  // slot as it was (black at first).
  void Load(HINSTANCE module);

  // Slot 1-18; 0 for another number.
  COLORREF GetColor(int slot) const { return slot >= 1 && slot <= kSlots ? m_colors[slot - 1] : 0; }
  // Ramp 1-11; all 0 for another number.
  Ramp GetRamp(int ramp) const { return ramp >= 1 && ramp <= kRamps ? m_ramps[ramp - 1] : Ramp{}; }
  // The four colours of the blend ramp from a towards b (palette-index
  // colours taken as their entries on the palette), before matching.
  static std::array<COLORREF, 4> BlendColors(COLORREF a, COLORREF b, HPALETTE palette);

 private:
  std::array<COLORREF, kSlots> m_colors{};
  std::array<Ramp, kRamps> m_ramps{};
};
