/*
 * Turns the library's colour strings into colours and palette indices for drawing. Load fills the
 * slots first and the ramps afterwards, because some ramps are built from slots 6, 13 and 15. The
 * application palette must already be loaded: every ramp colour is matched against it, and without
 * one Load returns before touching anything.
 */
#include "interviewui/resources/ztrScreenColors.h"

#include "toolkit/zwdDraw.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"

namespace {

// The strings of slots 1-18; 0 for a slot that is not read from a string.
constexpr std::uint16_t kSlotStrings[ztrScreenColors::kSlots] = {176, 177, 165, 178, 179, 167, 206, 207, 208,
                                                                  209, 210, 211, 175, 173, 203, 0, 0, 160};
constexpr std::uint16_t kRampString = 171;  // the second colour of ramp 1

}  // namespace

std::array<COLORREF, 4> ztrScreenColors::BlendColors(COLORREF a, COLORREF b, HPALETTE palette) {
  COLORREF from = PlainColour(palette, a), to = PlainColour(palette, b);
  std::array<COLORREF, 4> colors{from, 0, 0, 0};
  const int weights[3] = {5, 3, 1};
  for (int i = 0; i < 3; ++i) {
    auto mix = [&](int shift) {
      // Dropping three bits leaves 0 to 31, and the weights add up to 8, so a mixed channel is at
      // most 248 and fits its byte. A channel going from 200 to 100 has f = 25 and t = 12, which
      // gives 161, 135 and 109.
      int f = ((from >> shift) & 0xFF) >> 3, t = ((to >> shift) & 0xFF) >> 3;
      return f * weights[i] + t * (8 - weights[i]);
    };
    colors[static_cast<std::size_t>(i) + 1] = RGB(mix(0), mix(8), mix(16));
  }
  return colors;
}

void ztrScreenColors::Load(HINSTANCE module) {
  HPALETTE palette = zwdApp::GetPaletteHandle();
  if (!palette) return;
  // ParseColorTextById takes no module, so the guard has to cover the whole function: the ramp
  // string is read after the slot loop.
  zwdResourceModuleGuard guard(module);
  bool manyColors = zwdValues().colorClass >= 3;
  for (int slot = 1; slot <= kSlots; ++slot) {
    COLORREF& color = m_colors[static_cast<std::size_t>(slot) - 1];
    // Below colour class 3, slots 3 and 6 follow the system's button colours and their strings are
    // not read.
    if (slot == 3 && !manyColors) {
      color = GetSysColor(COLOR_BTNTEXT);
    } else if (slot == 6 && !manyColors) {
      color = GetSysColor(COLOR_BTNFACE);
    } else if (slot == 16) {
      color = PALETTERGB(0, 0, 0);
    } else if (slot == 17) {
      color = PALETTEINDEX(ColorIndex(palette, RGB(214, 206, 198)));
    } else {
      (void)ParseColorTextById(kSlotStrings[slot - 1], &color);  // a bad string leaves the slot
    }
  }
  // A colour goes through PlainColour before matching, so one given as a palette index is matched
  // by its entry.
  auto index = [&](COLORREF c) { return static_cast<std::uint8_t>(ColorIndex(palette, PlainColour(palette, c))); };
  auto fixed = [&](COLORREF a, COLORREF b, COLORREF c, COLORREF d) { return Ramp{index(a), index(b), index(c), index(d)}; };
  auto blend = [&](COLORREF a, COLORREF b) {
    std::array<COLORREF, 4> colors = BlendColors(a, b, palette);
    return Ramp{index(colors[0]), index(colors[1]), index(colors[2]), index(colors[3])};
  };
  COLORREF second = 0;
  (void)ParseColorTextById(kRampString, &second);  // black when the string is bad
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  const Ramp steel = fixed(RGB(22, 51, 127), RGB(115, 123, 140), RGB(156, 156, 156), RGB(214, 206, 181));
  const Ramp blue = fixed(RGB(0, 0, 255), RGB(0, 0, 255), RGB(123, 148, 206), RGB(165, 181, 222));
  // The position here is the ramp number less one: ramps 4 and 5 are both blue, 8 and 10 both
  // steel.
  m_ramps = {fixed(GetColor(6), second, RGB(255, 252, 242), black),
             fixed(black, black, RGB(110, 109, 97), RGB(153, 153, 135)),
             fixed(RGB(57, 85, 123), RGB(88, 107, 140), RGB(123, 140, 181), RGB(196, 196, 196)),
             blue,
             blue,
             blend(GetColor(13), GetColor(6)),
             blend(GetColor(15), GetColor(6)),
             steel,
             fixed(white, white, white, white),
             steel,
             fixed(white, white, RGB(175, 175, 208), RGB(111, 143, 176))};
}
