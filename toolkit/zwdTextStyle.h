// How a text is drawn: its text, font, colours, back mode, mnemonic
// markers, anti-aliasing, shadow, highlight, format and tab width. Two
// change flags tell a text item what to rebuild: "changed" after any change
// since the last drawing, "text only" when nothing but the text changed.
//
// Colours are 32-bit colour references: 0x02BBGGRR palette-relative,
// 0x01000000 + index a palette index.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/wingdi/wingdi.h"
#include "toolkit/zwdFont.h"

class zwdDraw;
class zwdDrawContext;

class zwdTextStyle {
 public:
  static constexpr std::uint16_t kNoOffset = 0xFFFF;

  zwdTextStyle() = default;
  // The defaults, then the text and a copy of the font description.
  zwdTextStyle(const std::string& text, const zwdLogFont& font);
  virtual ~zwdTextStyle() = default;
  zwdTextStyle(const zwdTextStyle&) = delete;
  zwdTextStyle& operator=(const zwdTextStyle&) = delete;

  // Every field but the display scratch; then changed, not text only.
  void CopyFrom(const zwdTextStyle& other);

  // Change flags.
  bool IsChanged() const { return m_changed; }
  bool IsTextOnly() const { return m_textOnly; }
  void ClearChanged() { m_changed = m_textOnly = false; }
  void MarkChanged() { m_changed = true, m_textOnly = false; }

  // A pure text change keeps "text only" when the style was unchanged.
  void SetText(const std::string& text);
  const std::string& GetText() const { return m_text; }
  // The text, or with mnemonics the text without its marker ("&&" shows one).
  const std::string& GetDisplayText();

  // A new font description: scale 1, anti-alias extra 0, changed.
  void SetFont(const zwdLogFont& font);
  const zwdLogFont& GetFont() const { return m_font; }
  bool HasFace() const { return m_font.lfFaceName[0] != 0; }
  int GetScale() const { return m_scale; }
  int GetAntiAliasExtra() const { return m_antiAliasExtra; }

  // Colours; nothing when both are unchanged. With anti-aliasing a new text
  // colour recomputes the shades.
  void SetColors(COLORREF text, COLORREF back);
  COLORREF GetTextColor() const { return m_textColour; }
  COLORREF GetBackColor() const { return m_backColour; }
  void SetDisabledColor(COLORREF colour) { m_disabledColour = colour, MarkChanged(); }
  // The text colour becomes the palette index of the ramp's first entry.
  void SetPaletteColor(const std::array<std::uint8_t, 4>& ramp) { SetColors(0x01000000u | ramp[0], m_backColour); }
  COLORREF GetDisabledColor() const { return m_disabledColour; }
  // Disabling shows the disabled colour and keeps the text colour; enabling
  // brings the kept colour back.
  void Enable(bool enable);
  bool IsEnabled() const { return m_enabled; }

  // 1 TRANSPARENT, 2 OPAQUE.
  void SetBackMode(int mode) { m_backMode = mode, MarkChanged(); }
  int GetBackMode() const { return m_backMode; }
  void SetMnemonics(bool on) { m_mnemonics = on, MarkChanged(); }
  bool HasMnemonics() const { return m_mnemonics; }
  void SetFormat(UINT format) { m_format = format, MarkChanged(); }
  UINT GetFormat() const { return m_format; }
  void SetTabWidth(std::uint16_t width) { m_tabWidth = width, MarkChanged(); }
  std::uint16_t GetTabWidth() const { return m_tabWidth; }
  void SetKeepDC(bool keep) { m_keepDC = keep, MarkChanged(); }
  bool GetKeepDC() const { return m_keepDC; }

  // Four shades of the text colour mixed towards the back colour, for 8-bit
  // off-screen images; extra is added to the doubled font height.
  void SetAntiAlias(COLORREF back, int extra);
  // Given shades (text colour first); none given changes nothing.
  void SetAntiAliasShades(const std::uint8_t* shades, int extra);
  bool IsAntiAliased() const { return m_antiAlias; }
  COLORREF GetAntiAliasBackColor() const { return m_antiAliasBack; }
  const std::array<std::uint8_t, 4>& GetAntiAliasShades() const { return m_antiAliasShades; }

  void SetShadow(COLORREF colour, std::uint16_t offset);
  void SetShadowShades(const std::uint8_t* shades, std::uint16_t offset);
  bool HasShadow() const { return m_shadow.on; }
  COLORREF GetShadowColor() const { return m_shadow.colour; }
  std::uint16_t GetShadowOffset() const { return m_shadow.offset; }
  const std::array<std::uint8_t, 4>& GetShadowShades() const { return m_shadow.shades; }
  void SetHighlight(COLORREF colour, std::uint16_t offset);
  void SetHighlightShades(const std::uint8_t* shades, std::uint16_t offset);
  bool HasHighlight() const { return m_highlight.on; }
  COLORREF GetHighlightColor() const { return m_highlight.colour; }
  std::uint16_t GetHighlightOffset() const { return m_highlight.offset; }
  const std::array<std::uint8_t, 4>& GetHighlightShades() const { return m_highlight.shades; }

  // Sizes in the style's font, divided by the scale; false when measuring
  // fails.
  bool MeasureText(SIZE* size, const std::string& text) const;
  bool Measure(SIZE* size);
  // Lays the text out in the width (times the scale) with the format; the
  // width becomes the result's; answers the height.
  int MeasureWrappedText(int* width, const std::string& text) const;
  int MeasureWrapped(int* width);
  // Scale 2 and the font height extra + 2 × height; answers the new height,
  // or 1 when the style is already doubled.
  int DoubleForAntiAlias();
  // Doubles an anti-aliased style that an item draws into an 8-bit
  // off-screen image; else 0.
  int PrepareForItem(const zwdDraw* item);

 private:
  struct Effect {
    bool on = false;
    COLORREF colour;
    std::uint16_t offset = kNoOffset;
    std::array<std::uint8_t, 4> shades;
  };
  static void SetEffect(Effect* effect, COLORREF colour, std::uint16_t offset, COLORREF back);
  static void SetEffectShades(Effect* effect, const std::uint8_t* shades, std::uint16_t offset);
  // The text the font measures: without the marker when it has mnemonics.
  std::string Measured(const std::string& text) const;

  bool m_changed = true;
  bool m_textOnly = false;
  std::string m_text;
  std::string m_display;
  zwdLogFont m_font;
  int m_scale = 1;
  int m_antiAliasExtra = 0;
  COLORREF m_textColour = 0x02000000;
  COLORREF m_backColour = 0x02FFFFFF;
  COLORREF m_disabledColour = 0x02C0C0C0;
  COLORREF m_savedColour = 0x02000000;
  bool m_enabled = true;
  int m_backMode = 2;
  bool m_mnemonics = false;
  bool m_antiAlias = false;
  COLORREF m_antiAliasBack = 0x02FFFFFF;
  std::array<std::uint8_t, 4> m_antiAliasShades{};
  Effect m_shadow{false, 0x02000000, kNoOffset, {0, 0, 0, 0}};
  Effect m_highlight{false, 0x02FFFFFF, kNoOffset, {255, 255, 255, 255}};
  UINT m_format = 0;
  std::uint16_t m_tabWidth = 3;
  bool m_keepDC = false;
};

// The program's one default style, for text items that have none.
zwdTextStyle& zwdGetDefaultTextStyle();

// A colour-capable display and an 8-bit off-screen context.
bool IsDIBContext(zwdDrawContext& context);
// A colour-capable display and an item drawing through an off-screen DIB.
bool IsDIBItem(const zwdDraw* item);
