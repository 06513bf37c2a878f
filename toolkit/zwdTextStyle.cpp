/*
 * Keeps the settings a text is drawn with and measures the text by them. Setters record what
 * changed in two flags, which a text item reads to decide what to rebuild. For anti-aliasing the
 * font can be doubled once; the scale then remembers this, and the measuring methods divide by it
 * so that callers still get sizes in normal units. Colours, shades and effects are bound to each
 * other, so their order of setting matters.
 */
#include "toolkit/zwdTextStyle.h"

#include <cstring>

#include "shell/framework/zafResString.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdDrawContext.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"

zwdTextStyle::zwdTextStyle(const std::string& text, const zwdLogFont& font) : m_text(text), m_font(font) {}

// Copy assignment is deleted, so a member added to the class must be added here by hand. The
// source's change flags are not taken over.
void zwdTextStyle::CopyFrom(const zwdTextStyle& other) {
  std::string display = std::move(m_display);
  m_text = other.m_text;
  m_font = other.m_font;
  m_scale = other.m_scale;
  m_antiAliasExtra = other.m_antiAliasExtra;
  m_textColour = other.m_textColour;
  m_backColour = other.m_backColour;
  m_disabledColour = other.m_disabledColour;
  m_savedColour = other.m_savedColour;
  m_enabled = other.m_enabled;
  m_backMode = other.m_backMode;
  m_mnemonics = other.m_mnemonics;
  m_antiAlias = other.m_antiAlias;
  m_antiAliasBack = other.m_antiAliasBack;
  m_antiAliasShades = other.m_antiAliasShades;
  m_shadow = other.m_shadow;
  m_highlight = other.m_highlight;
  m_format = other.m_format;
  m_tabWidth = other.m_tabWidth;
  m_keepDC = other.m_keepDC;
  m_display = std::move(display);
  MarkChanged();
}

// The test must come before the flag is set. After SetFont a new text leaves "text only" false;
// after another SetText it stays true.
void zwdTextStyle::SetText(const std::string& text) {
  if (!m_changed) m_textOnly = true;
  m_changed = true;
  m_text = text;
}

const std::string& zwdTextStyle::GetDisplayText() {
  if (!m_mnemonics) return m_text;
  // Kept in a member because a reference is returned; the next call with mnemonics overwrites it.
  m_display = StripAmpersands(m_text);
  return m_display;
}

// The new description has its normal height, so the scale must return to 1, or DoubleForAntiAlias
// would refuse to double it.
void zwdTextStyle::SetFont(const zwdLogFont& font) {
  m_font = font;
  m_antiAliasExtra = 0;
  m_scale = 1;
  MarkChanged();
}

void zwdTextStyle::SetColors(COLORREF text, COLORREF back) {
  if (text == m_textColour && back == m_backColour) return;
  bool textChanged = text != m_textColour;
  m_textColour = text;
  m_backColour = back;
  MarkChanged();
  // The flag is cleared first because SetAntiAlias may return early when it is on, and its test
  // does not look at the text colour.
  if (m_antiAlias && textChanged) {
    // Recompute the shades over the same back colour.
    m_antiAlias = false;
    SetAntiAlias(m_antiAliasBack, 0);
  }
}

// The colour is saved only on the change from enabled to disabled; a repeated disable would
// otherwise save the disabled colour over it.
void zwdTextStyle::Enable(bool enable) {
  if (m_enabled && !enable) {
    m_savedColour = m_textColour;
    SetColors(m_disabledColour, m_backColour);
  } else if (!m_enabled && enable) {
    SetColors(m_savedColour, m_backColour);
  }
  m_enabled = enable;
}

void zwdTextStyle::SetAntiAlias(COLORREF back, int extra) {
  if (m_antiAlias && back == m_antiAliasBack && extra == m_antiAliasExtra) return;
  m_antiAliasBack = back;
  m_antiAliasExtra = extra;
  m_antiAlias = true;
  ComputeShades(&m_antiAliasShades, m_textColour, back, zwdApp::GetPaletteHandle());
  MarkChanged();
}

void zwdTextStyle::SetAntiAliasShades(const std::uint8_t* shades, int extra) {
  if (!shades || (m_antiAlias && extra == m_antiAliasExtra && shades[0] == m_antiAliasShades[0])) return;
  m_antiAliasExtra = extra;
  m_antiAlias = true;
  std::memcpy(m_antiAliasShades.data(), shades, 4);
  // Set directly, since SetColors would compute new shades over the given ones. A first shade of 7
  // gives 0x01000007.
  m_textColour = PALETTEINDEX(shades[0]);
  MarkChanged();
}

// Leaves the change flags to the callers. The shades are mixed for the back colour passed now, and
// SetColors does not redo them, so colours go first.
void zwdTextStyle::SetEffect(Effect* effect, COLORREF colour, std::uint16_t offset, COLORREF back) {
  effect->on = true;
  effect->colour = colour;
  effect->offset = offset;
  ComputeShades(&effect->shades, colour, back, zwdApp::GetPaletteHandle());
}

void zwdTextStyle::SetEffectShades(Effect* effect, const std::uint8_t* shades, std::uint16_t offset) {
  effect->on = true;
  effect->offset = offset;
  std::memcpy(effect->shades.data(), shades, 4);
  effect->colour = PALETTEINDEX(shades[0]);
}

void zwdTextStyle::SetShadow(COLORREF colour, std::uint16_t offset) {
  SetEffect(&m_shadow, colour, offset, m_backColour);
  MarkChanged();
}

void zwdTextStyle::SetHighlight(COLORREF colour, std::uint16_t offset) {
  SetEffect(&m_highlight, colour, offset, m_backColour);
  MarkChanged();
}

void zwdTextStyle::SetShadowShades(const std::uint8_t* shades, std::uint16_t offset) {
  if (!shades) return;
  SetEffectShades(&m_shadow, shades, offset);
  MarkChanged();
}

void zwdTextStyle::SetHighlightShades(const std::uint8_t* shades, std::uint16_t offset) {
  if (!shades) return;
  SetEffectShades(&m_highlight, shades, offset);
  MarkChanged();
}

std::string zwdTextStyle::Measured(const std::string& text) const {
  return m_mnemonics ? StripAmpersands(text) : text;
}

bool zwdTextStyle::MeasureText(SIZE* size, const std::string& text) const {
  if (!m_font.MeasureText(Measured(text).c_str(), size)) return false;
  if (m_scale != 1) {
    size->cx /= m_scale;
    size->cy /= m_scale;
  }
  return true;
}

bool zwdTextStyle::Measure(SIZE* size) { return MeasureText(size, m_text); }

// A doubled font needs a doubled width to break at about the same words: at scale 2 a width of 200
// is laid out in 400, and a height of 60 returns as 30.
int zwdTextStyle::MeasureWrappedText(int* width, const std::string& text) const {
  *width *= m_scale;
  int height = m_font.MeasureTextFormatted(Measured(text).c_str(), width, m_format);
  if (m_scale != 1 && height > 0) {
    height /= m_scale;
    *width /= m_scale;
  }
  return height;
}

int zwdTextStyle::MeasureWrapped(int* width) { return MeasureWrappedText(width, m_text); }

// The scale test keeps a second call from doubling again. A height of -12 with an extra of -1
// becomes -25.
int zwdTextStyle::DoubleForAntiAlias() {
  if (m_scale != 1) return 1;
  m_scale = 2;
  m_font.lfHeight = m_antiAliasExtra + 2 * m_font.lfHeight;
  return m_font.lfHeight;
}

int zwdTextStyle::PrepareForItem(const zwdDraw* item) {
  if (m_antiAlias && IsDIBItem(item)) return DoubleForAntiAlias();
  return 0;
}

// Made at the first call and shared, so a change made through the reference reaches every user of
// it.
zwdTextStyle& zwdGetDefaultTextStyle() {
  static zwdTextStyle style;
  return style;
}

bool IsDIBContext(zwdDrawContext& context) {
  return zwdGetDrawOptions().IsOffscreenDIB() && context.IsOffscreen() &&
         dynamic_cast<zwdDIBDrawContext*>(&context) != nullptr;
}

bool IsDIBItem(const zwdDraw* item) {
  return item && zwdGetDrawOptions().IsOffscreenDIB() && item->IsBuffered();
}
