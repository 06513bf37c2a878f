// Font backends: how a LOGFONT becomes a face with metrics, advances and
// glyphs. The default backend rasterises the program's bundled faces
// (Liberation and DejaVu) through Qt; the fixed-metrics backend gives exact,
// rasteriser-free numbers for tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/wingdi/wingdi.h"

// Where and how glyphs are drawn: a 32-bit pixel buffer (0xAARRGGBB rows of
// stride pixels) and the rectangles (device pixels) that may be touched.
struct wgGlyphTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  const RECT* clips = nullptr;
  int clipCount = 0;
  bool monochrome = false;  // no antialiasing: every touched pixel is the colour
};

// Font heights beyond this many pixels are taken as this many.
inline constexpr int wgMaxFontPixels = 4096;

class wgFontFace {
 public:
  virtual ~wgFontFace() = default;
  virtual const TEXTMETRIC& Metrics() const = 0;
  // The advance of one character in pixels.
  virtual int Advance(char32_t ch) const = 0;
  // The advances of characters below 256 measured so far, negative where
  // not yet (Advance measures them), or null: text layout reads them
  // without a call per character.
  virtual const int* KnownAdvances() const { return nullptr; }
  // The face the font was realised with.
  virtual std::string FaceName() const = 0;
  // Draws text with its cell's top-left corner at (x, y); advances[i] is the
  // pen movement after character i. colour is 0x00RRGGBB.
  virtual void Draw(const wgGlyphTarget& target, int x, int y, std::u32string_view text,
                    const int* advances, std::uint32_t colour) const = 0;
};

class wgFontBackend {
 public:
  virtual ~wgFontBackend() = default;
  // Null when the font cannot be made.
  virtual std::unique_ptr<wgFontFace> Realise(const LOGFONT& font) = 0;
};

// Replaces the backend for fonts realised from now on (null: the default Qt
// backend). Fonts already made are realised again at their next use.
void wgSetFontBackend(std::shared_ptr<wgFontBackend> backend);
std::shared_ptr<wgFontBackend> wgGetFontBackend();

// The fixed-metrics backend. For an em height e (lfHeight < 0: -lfHeight;
// lfHeight > 0: lfHeight * 4 / 5 rounded down, at least 1; 0: 12):
// internal leading e / 4, height e + e / 4, ascent = height * 4 / 5 (rounded
// down), descent the rest, external leading e / 8; every character advances
// (e + 1) / 2 pixels (lfWidth when given), one more when bold (weight > 550),
// a tab or control character 0. A glyph is a solid box from (x, top +
// internal leading) to the advance - 1 and the baseline; spaces draw nothing.
std::shared_ptr<wgFontBackend> wgFixedFontBackend();

// The Qt backend over the bundled faces.
std::shared_ptr<wgFontBackend> wgQtFontBackend();

// The bundled face a LOGFONT's face name maps to (case-insensitive table of
// the faces the program names; unknown faces by pitch and family).
std::string wgSubstituteFace(const LOGFONT& font);
// True when the face name is one added at run time or one the table names
// (no fallback by pitch); substitute (may be null) receives its face. An
// added face wins over the table's stand-in for the same name.
bool wgKnownFace(const char* face, std::string* substitute);
// Families added at run time (font files of the services layer) are asked
// for by their own names (case-insensitive); a family is counted as often
// as it was added.
void wgRegisterFace(const std::string& family);
void wgUnregisterFace(const std::string& family);

// Decodes UTF-8 (bytes that are not UTF-8 are taken as Latin-1 characters).
std::u32string wgDecodeUtf8(std::string_view text);
