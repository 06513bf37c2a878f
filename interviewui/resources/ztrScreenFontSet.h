// The fonts of one interview view: fourteen font descriptions, two of them
// made as fonts (A, the layout font, from description 0; B, the topic
// area's font, from description 4), read with the navigation resource
// library's face and height strings. Weights stand as stored: 799, 699,
// 399, or 0 for the default.
#pragma once

#include <array>
#include <memory>

#include "foundation/status.h"
#include "platform/afx/afxGdi.h"
#include "platform/winres/winres.h"
#include "toolkit/zwdFont.h"

class ztrScreenFontSet {
 public:
  static constexpr int kFonts = 14;

  // Fills the descriptions with the module's strings and makes fonts A and
  // B: 149 when either cannot be made.
  ZBS_NODISCARD zbsStatus Load(HINSTANCE module);

  // Description 0-13 (description 0 for another number).
  const zwdLogFont& GetLogFont(int index) const {
    return m_logFonts[index >= 0 && index < kFonts ? static_cast<std::size_t>(index) : 0];
  }
  afxFont* GetFontA() const { return m_fontA.get(); }
  afxFont* GetFontB() const { return m_fontB.get(); }

 private:
  std::array<zwdLogFont, kFonts> m_logFonts;
  std::unique_ptr<afxFont> m_fontA;
  std::unique_ptr<afxFont> m_fontB;
};

// The large captions' font: bold "Arial" of the ANSI character set, 43
// high when large, else 20, drawn in white.
class ztrScreenFont {
 public:
  explicit ztrScreenFont(bool large);

  bool IsLarge() const { return m_large; }
  COLORREF GetColor() const { return m_color; }
  const zwdLogFont& GetLogFont() const { return m_logFont; }
  // Null when the system refused the font.
  afxFont* GetFont() const { return m_font.get(); }

 private:
  bool m_large;
  COLORREF m_color = RGB(255, 255, 255);
  zwdLogFont m_logFont;
  std::unique_ptr<afxFont> m_font;
};
