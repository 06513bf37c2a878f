// Image objects that draw themselves into a DC or an 8-bit DIB: pictures cut
// into a grid of cells (a button's states, animation frames), and texts
// rendered once, black on white, into a monochrome bitmap whose black pixels
// are painted in the wanted colour at paint time, with an optional shadow
// and highlight. At double size the rendering gives four-shade text on DIBs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"
#include "toolkit/zwdPicture.h"

class zwdImageStrip;

// Told of an image's changes: MoveTo 1 (2 with its flag; extra is the new
// rectangle), SetFrame 4 (8), Notify 16 (32), destruction 64.
class zwdImageListener {
 public:
  virtual ~zwdImageListener() = default;
  virtual void OnImageNotify(zwdImageStrip* image, int code, std::uint32_t id, const RECT& rect,
                             const RECT* extra) = 0;
};

class zwdImageStrip {
 public:
  static constexpr std::uint16_t kIsDib = 1;
  static constexpr std::uint16_t kVisible = 2;

  zwdImageStrip();
  // Loads the picture: as a DIB on the application's palette (10250
  // without one; the key becomes a palette index), else a plain bitmap.
  zwdImageStrip(zbsStatus* status, std::uint16_t id, bool asDib, int rows, int columns, COLORREF key,
                HINSTANCE module);
  virtual ~zwdImageStrip();
  zwdImageStrip(const zwdImageStrip&) = delete;
  zwdImageStrip& operator=(const zwdImageStrip&) = delete;

  virtual RECT GetRect() const;
  virtual HPALETTE GetPalette() const { return m_image ? m_image->GetDrawPalette() : nullptr; }
  // row or column 255: the current one.
  virtual bool HitTest(POINT point, int row = 255, int column = 255);
  virtual void Notify(bool flag);
  virtual void MoveTo(int x, int y, bool flag);
  virtual void SetFrame(std::uint16_t number, bool flag);
  virtual bool SelectCell(int row, int column, bool flag);
  virtual void SetVisible(bool visible, bool redraw);
  virtual void DrawToDIB(zwdDIBitmap* dib, const RECT& clip, bool transparent, int dx, int dy);
  virtual void DrawToDC(afxDC* dc, const RECT& clip, bool transparent, POINT origin);
  // A DIB picture becomes a device bitmap (3 when that fails).
  ZBS_NODISCARD zbsStatus ToDeviceBitmap(HDC dc);

  void SetListener(zwdImageListener* listener) { m_listener = listener; }
  bool IsVisible() const { return (m_flags & kVisible) != 0; }
  std::uint32_t GetId() const { return m_id; }
  zwdPicture* GetImage() const { return m_image.get(); }
  int GetRow() const { return m_row; }
  int GetColumn() const { return m_column; }
  int GetCellWidth() const { return m_cellWidth; }
  int GetCellHeight() const { return m_cellHeight; }
  COLORREF GetKey() const { return m_key; }

 protected:
  void Tell(int code, const RECT& rect, const RECT* extra);
  RECT CellSource() const;

  std::uint16_t m_flags = kIsDib | kVisible;
  std::unique_ptr<zwdPicture> m_image;
  int m_x = 0, m_y = 0;
  std::uint16_t m_frame = 0;
  int m_rows = 1, m_columns = 1;
  int m_row = 0, m_column = 0;
  int m_cellHeight = 0, m_cellWidth = 0;
  COLORREF m_key = RGB(255, 255, 255);
  zwdImageListener* m_listener = nullptr;
  std::uint32_t m_id;
};

// A text rendered black on white into a monochrome bitmap.
class zwdFontBitmap : public zwdPicture {
 public:
  static constexpr std::uint16_t kDouble = 1;
  static constexpr std::uint16_t kEnlarged = 2;    // the font grown by 15/8
  static constexpr std::uint16_t kMnemonics = 4;   // & marks the underlined letter
  static constexpr std::uint16_t kMargins = 8;     // margins and a focused second row
  static constexpr std::uint16_t kShadow = 0x10;
  static constexpr std::uint16_t kHighlight = 0x20;

  explicit zwdFontBitmap(std::uint16_t flags) : m_flags(flags) {}
  ~zwdFontBitmap() override;

  // Selects the font into the own memory DC (made on first use; 149 when
  // it or an enlarged font cannot be made). Null lets the font go and,
  // with releaseDC, the DC too.
  ZBS_NODISCARD zbsStatus SetFont(HFONT font, bool releaseDC = false);
  // The text without its mnemonic ampersands when it has any; the bar
  // under the marked letter.
  void StripMnemonic(const std::string& text);
  bool Measure(const std::string& text, SIZE* size);
  bool MeasureInRect(const std::string& text, RECT* rect, UINT format, int tabWidth);
  ZBS_NODISCARD zbsStatus EnsureSize(int width, int height);
  ZBS_NODISCARD zbsStatus RenderAt(const std::string& text, int x, int y, bool clear);
  ZBS_NODISCARD zbsStatus RenderInRect(const std::string& text, const RECT& rect, UINT format, int tabWidth,
                                       bool clear, bool cap);
  // Black pixels of the bitmap take the colour; white ones leave the target.
  void PaintMonoToDC(afxDC* dc, COLORREF colour, const RECT& dest, const RECT& source, const RECT& clip);

  std::uint16_t GetFlags() const { return m_flags; }
  const std::string* Stripped() const { return m_hasStripped ? &m_stripped : nullptr; }
  bool HasUnderline() const { return m_hasUnderline; }
  const RECT& Underline() const { return m_underline; }
  HDC GetDC() const { return m_dc.GetSafeHdc(); }

 private:
  const std::string& Shown(const std::string& text) const {
    return (m_flags & kMnemonics) && m_hasStripped ? m_stripped : text;
  }
  int MarginX() const { return (m_flags & kMargins) ? ((m_flags & kDouble) ? 10 : 5) : 0; }
  int MarginY() const { return (m_flags & kMargins) ? ((m_flags & kDouble) ? 6 : 3) : 0; }
  UINT Format(const std::string& text, UINT format, int tabWidth) const;
  void SelectBitmap();

  std::uint16_t m_flags;
  afxDC m_dc;
  HFONT m_font = nullptr;
  std::unique_ptr<afxFont> m_bigFont;
  HGDIOBJ m_firstFont = nullptr;
  HGDIOBJ m_firstBitmap = nullptr;
  bool m_bitmapSelected = false;
  std::string m_stripped;
  bool m_hasStripped = false;
  RECT m_underline{};
  bool m_hasUnderline = false;
};

class zwdTextImage : public zwdImageStrip {
 public:
  zwdTextImage(zbsStatus* status, const std::string& text, const RECT& rect, HFONT font, UINT format,
               std::uint16_t flags, COLORREF back = RGB(255, 255, 255), int tabWidth = 0);
  // Renders the text anew; on failure the image has no bitmap.
  ZBS_NODISCARD zbsStatus Prepare(const std::string& text, HFONT font, const RECT& rect, UINT format,
                                  std::uint16_t flags, int tabWidth, bool fit);
  // Renders another text at (0, 0) of the kept bitmap and DC (the keep-DC
  // flag); 10250 when there is nothing to render with.
  ZBS_NODISCARD zbsStatus SetText(const std::string& text, POINT position);
  // False when both colours are unchanged.
  bool SetColors(COLORREF text, COLORREF back, bool redraw);
  void SetShadow(COLORREF colour, const std::uint8_t* shades, int offset, bool redraw);
  void SetHighlight(COLORREF colour, const std::uint8_t* shades, int offset, bool redraw);
  void SetShades(const std::uint8_t* shades, bool redraw);
  void SetKeepDC(bool keep) { m_keepDC = keep; }

  void DrawToDIB(zwdDIBitmap* dib, const RECT& clip, bool transparent, int dx, int dy) override;
  void DrawToDC(afxDC* dc, const RECT& clip, bool transparent, POINT origin) override;

  zwdFontBitmap* GetFontBitmap() const { return m_font; }
  COLORREF GetTextColor() const { return m_text; }
  const std::array<std::uint8_t, 4>& TextShades() const { return m_textShades; }

 private:
  COLORREF Relative(COLORREF colour) const;
  void PaintToDIB(zwdDIBitmap* dib, const RECT& rect, const RECT& clip, const std::array<std::uint8_t, 4>& shades,
                  bool doubleSize, bool focus);

  zwdFontBitmap* m_font = nullptr;  // the strip's image
  COLORREF m_text = 0;
  // A shadow or highlight: its colour, shades (given or mixed) and offset.
  struct Effect {
    COLORREF colour;
    std::array<std::uint8_t, 4> shades{};
    int offset = 1;
    bool given = false;
  };
  void SetEffect(Effect* effect, COLORREF colour, const std::uint8_t* shades, int offset, bool redraw);

  Effect m_shadow{RGB(0xC0, 0xC0, 0xC0)};
  Effect m_highlight{RGB(255, 255, 255)};
  COLORREF m_back;
  bool m_stale = true;
  std::array<std::uint8_t, 4> m_textShades{};
  bool m_keepDC = false;
};
