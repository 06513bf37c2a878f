/*
 * Renders text once, black on white, into a one-bit bitmap and paints it in colour as often as
 * needed, into a DIB or on a DC. zwdFontBitmap holds the memory DC, the font and the bitmap;
 * zwdTextImage fills one in Prepare and then uses it as the picture of a zwdImageStrip, which
 * supplies place, cell and visibility. Colours, shadow and highlight enter only at painting, so
 * changing them needs no new rendering. Shades for the DIB path are computed at the next DrawToDIB
 * while m_stale is set. A strip reports its changes to its listener, if it has one.
 */
#include "toolkit/zwdTextImage.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/status.h"
#include "toolkit/zwdRect.h"

namespace {

// Incremented before use, so the first strip gets 1.
std::uint32_t g_nextImageId = 0;

RECT Moved(const RECT& r, int dx, int dy) { return zwdRect::Offset(r, dx, dy); }

// The bytes of the UTF-8 character that starts at i.
std::size_t CharLength(const std::string& text, std::size_t i) {
  // Judged by the lead byte alone: 0xC3 gives 2, 0xE2 gives 3. The result is cut to what is left,
  // so a sequence broken off at the end of the text does not run past it. The index must lie
  // inside the text.
  auto c = static_cast<unsigned char>(text[i]);
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, text.size() - i);
}

}  // namespace

// ---- zwdImageStrip -----------------------------------------------------------------

zwdImageStrip::zwdImageStrip() : m_id(++g_nextImageId) {}

// Rows and columns are raised to at least 1 because the cell size is divided by them. When the
// status is or becomes set, the strip stays without an image, which the drawing and hit-testing
// methods check for.
zwdImageStrip::zwdImageStrip(zbsStatus* status, std::uint16_t id, bool asDib, int rows, int columns, COLORREF key,
                             HINSTANCE module)
    : m_rows(std::max(1, rows)), m_columns(std::max(1, columns)), m_key(key), m_id(++g_nextImageId) {
  if (*status) return;
  if (asDib) {
    HPALETTE palette = zwdApp::GetPaletteHandle();
    if (!palette) {
      *status = zwd::kBadImage;
      return;
    }
    auto dib = std::make_unique<zwdDIBitmap>(status, id, zwdDIBitmap::kRgbColours, module, nullptr);
    if (*status) return;
    dib->ConvertToPalette(palette);
    // After the conversion the key is matched as a palette index. A top byte of 1 marks a colour
    // that is already an index and is kept.
    if ((m_key >> 24) != 1) m_key = PALETTEINDEX(static_cast<WORD>(ColorIndex(palette, m_key)));
    m_image = std::move(dib);
  } else {
    auto bitmap = std::make_unique<zwdPicture>(status, id, module);
    if (*status) return;
    m_image = std::move(bitmap);
    // While this flag is set, DrawToDIB and ToDeviceBitmap of this class cast the image to
    // zwdDIBitmap, so it has to go for any other kind of picture.
    m_flags &= static_cast<std::uint16_t>(~kIsDib);
  }
  // Whole pixels only: an image 100 wide in 3 columns has cells of 33, and the last pixel column
  // belongs to none.
  m_cellWidth = m_image->GetWidth() / m_columns;
  m_cellHeight = m_image->GetHeight() / m_rows;
}

// A derived object is already destroyed down to the strip when this is sent, so the listener
// should use the pointer for identity at most.
zwdImageStrip::~zwdImageStrip() { Tell(64, GetRect(), nullptr); }

// The codes are single bits. Moving sends 1 or 2, a frame number 4 or 8, and a cell or visibility
// change 16 or 32, the higher one when the caller's flag is set; destruction sends 64. Only a move
// passes the extra rectangle, its new place.
void zwdImageStrip::Tell(int code, const RECT& rect, const RECT* extra) {
  if (m_listener) m_listener->OnImageNotify(this, code, m_id, rect, extra);
}

RECT zwdImageStrip::GetRect() const { return RECT{m_x, m_y, m_x + m_cellWidth, m_y + m_cellHeight}; }

// With cells of 20 by 10, row 1 and column 2 give (40, 10, 60, 20).
RECT zwdImageStrip::CellSource() const {
  return RECT{m_cellWidth * m_column, m_cellHeight * m_row, m_cellWidth * (m_column + 1), m_cellHeight * (m_row + 1)};
}

bool zwdImageStrip::HitTest(POINT point, int row, int column) {
  RECT rect = GetRect();
  if (!m_image || !PtInRect(&rect, point)) return false;
  // 255 stands for the strip's current row or column.
  if (row == 255) row = m_row;
  if (column == 255) column = m_column;
  // From parent to image coordinates: for a strip at (100, 50) with cells of 20 by 10, the point
  // (105, 52) in row 1, column 2 becomes (45, 12).
  POINT inImage{point.x - m_x + column * m_cellWidth, point.y - m_y + row * m_cellHeight};
  return m_image->HitTest(inImage, m_key);
}

void zwdImageStrip::Notify(bool flag) { Tell(flag ? 32 : 16, GetRect(), nullptr); }

void zwdImageStrip::MoveTo(int x, int y, bool flag) {
  // Taken before the change, so the listener learns both the area left and the area now covered.
  // It is told even when the place is the same.
  RECT old = GetRect();
  m_x = x;
  m_y = y;
  RECT now = GetRect();
  Tell(flag ? 2 : 1, old, &now);
}

void zwdImageStrip::SetFrame(std::uint16_t number, bool flag) {
  m_frame = number;
  Tell(flag ? 8 : 4, GetRect(), nullptr);
}

bool zwdImageStrip::SelectCell(int row, int column, bool flag) {
  // False means out of range as well as already selected; in both cases nothing changes and no
  // listener is told.
  if (row < 0 || column < 0 || row >= m_rows || column >= m_columns) return false;
  if (row == m_row && column == m_column) return false;
  m_row = row;
  m_column = column;
  Notify(flag);
  return true;
}

void zwdImageStrip::SetVisible(bool visible, bool redraw) {
  if (visible == IsVisible()) return;
  m_flags = static_cast<std::uint16_t>(visible ? (m_flags | kVisible) : (m_flags & ~kVisible));
  Notify(redraw);
}

void zwdImageStrip::DrawToDIB(zwdDIBitmap* dib, const RECT& clip, bool transparent, int dx, int dy) {
  if (!IsVisible() || !m_image || !(m_flags & kIsDib)) return;
  // Target and clip are shifted by the same distance into the DIB's coordinates; the source cell
  // belongs to the image and is not.
  dib->BlitFrom(static_cast<const zwdDIBitmap&>(*m_image), Moved(GetRect(), dx, dy), CellSource(),
                Moved(clip, dx, dy), transparent, m_key);
}

void zwdImageStrip::DrawToDC(afxDC* dc, const RECT& clip, bool transparent, POINT origin) {
  if (!IsVisible() || !m_image) return;
  // an image not drawn leaves the strip's place as it was
  (void)m_image->Draw(dc, GetRect(), CellSource(), clip, origin, transparent, m_key);
}

zbsStatus zwdImageStrip::ToDeviceBitmap(HDC dc) {
  if (!m_image || !(m_flags & kIsDib)) return 0;
  auto plain = static_cast<zwdDIBitmap&>(*m_image).MakeBitmap(dc);
  if (!plain) return zbs::kNoMemory;
  // The DIB is replaced only once the bitmap exists, so a failure leaves the strip drawable as
  // before. Afterwards this class's DrawToDIB draws nothing, because the flag is cleared.
  m_image = std::move(plain);
  m_flags &= static_cast<std::uint16_t>(~kIsDib);
  return 0;
}

// ---- zwdFontBitmap -------------------------------------------------------------------

zwdFontBitmap::~zwdFontBitmap() { (void)SetFont(nullptr, true); }  // releasing the font cannot fail

// Selects a font into the memory DC, which is made on first use; null releases it. The caller
// keeps ownership of the font and must keep it alive while it is selected, unless kEnlarged is set
// and a scaled copy is used.
zbsStatus zwdFontBitmap::SetFont(HFONT font, bool releaseDC) {
  if (!font) {
    if (m_dc.GetSafeHdc()) {
      // The DC's original objects go back in before the DC and the enlarged font are deleted,
      // since GDI does not properly free objects that are still selected.
      if (m_firstFont) ::SelectObject(m_dc, m_firstFont);
      if (releaseDC) {
        if (m_bitmapSelected && m_firstBitmap) ::SelectObject(m_dc, m_firstBitmap);
        m_bitmapSelected = false;
        m_dc.DeleteDC();
        m_firstBitmap = nullptr;
      }
      m_firstFont = nullptr;
    }
    m_bigFont.reset();
    m_font = nullptr;
    return 0;
  }
  if (!m_dc.GetSafeHdc() && !m_dc.CreateCompatibleDC(nullptr)) return zbs::kRecordNotFound;
  HFONT use = font;
  if (m_flags & kEnlarged) {
    LOGFONT lf;
    if (::GetObject(font, sizeof lf, &lf) == 0) return zbs::kRecordNotFound;
    // Scales by 15/8 and makes the height positive, which GDI reads as cell height: -16 becomes
    // 30. A width of 0 stays 0 and leaves the choice to GDI.
    lf.lfHeight = std::abs(lf.lfHeight) * 15 / 8;
    lf.lfWidth = lf.lfWidth * 15 / 8;
    auto big = std::make_unique<afxFont>();
    if (!big->CreateFontIndirect(&lf)) return zbs::kRecordNotFound;
    m_bigFont = std::move(big);
    use = m_bigFont->GetSafeHandle();
  }
  HGDIOBJ previous = ::SelectObject(m_dc, use);
  // Only the first call sees the DC's own font; later ones would record a font set here.
  if (!m_firstFont) m_firstFont = previous;
  m_font = use;
  return 0;
}

// Builds the text without its mnemonic marks and finds the bar under the marked character. "Save
// && E&xit" becomes "Save & Exit" with the bar under the x, placed by measuring "Save & E". The
// font must already be selected, since the extents come from the memory DC. An ampersand at the
// very end is kept as a character.
void zwdFontBitmap::StripMnemonic(const std::string& text) {
  m_hasStripped = false;
  m_hasUnderline = false;
  std::size_t amp = text.find('&');
  if (amp == std::string::npos || amp + 1 == text.size()) return;
  m_stripped.clear();
  m_hasStripped = true;
  TEXTMETRIC tm{};
  if (m_dc.GetSafeHdc()) GetTextMetrics(m_dc, &tm);
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&' || i + 1 == text.size()) {
      std::size_t n = CharLength(text, i);
      m_stripped.append(text, i, n);
      i += n;
      continue;
    }
    if (text[i + 1] == '&') {
      m_stripped.push_back('&');
      i += 2;
      continue;
    }
    ++i;  // a single ampersand: dropped, the next character underlined
    // Only the first marked character gets a bar; later single ampersands are dropped without one.
    if (!m_hasUnderline && m_dc.GetSafeHdc()) {
      SIZE before{0, 0}, mark{0, 0};
      std::size_t n = CharLength(text, i);
      GetTextExtentPoint32(m_dc, m_stripped.c_str(), static_cast<int>(m_stripped.size()), &before);
      GetTextExtentPoint32(m_dc, text.c_str() + i, static_cast<int>(n), &mark);
      bool twice = (m_flags & kDouble) != 0;
      LONG top = tm.tmAscent + 1;
      // Rounded up to an even row so that the two-pixel bar becomes one whole row when the size is
      // halved: an ascent of 14 gives 15, then 16, and the bar fills rows 16 and 17.
      if (twice && (top & 1)) ++top;
      m_underline = RECT{before.cx, top, before.cx + mark.cx, top + (twice ? 2 : 1)};
      m_hasUnderline = true;
    }
  }
}

UINT zwdFontBitmap::Format(const std::string& text, UINT format, int tabWidth) const {
  if ((m_flags & kMnemonics) && m_hasStripped) format |= DT_NOPREFIX;
  if (tabWidth > 0 && text.find('\t') != std::string::npos) {
    // The tab width rides in the format's second byte, where DrawText reads it.
    format = (format & ~0xFF00u) | DT_EXPANDTABS | DT_TABSTOP | (static_cast<UINT>(tabWidth & 0xFF) << 8);
  }
  return format;
}

bool zwdFontBitmap::Measure(const std::string& text, SIZE* size) {
  const std::string& shown = Shown(text);
  return m_dc.GetSafeHdc() && GetTextExtentPoint32(m_dc, shown.c_str(), static_cast<int>(shown.size()), size);
}

bool zwdFontBitmap::MeasureInRect(const std::string& text, RECT* rect, UINT format, int tabWidth) {
  const std::string& shown = Shown(text);
  return m_dc.GetSafeHdc() &&
         DrawText(m_dc, shown.c_str(), static_cast<int>(shown.size()), rect, Format(text, format, tabWidth) | DT_CALCRECT) != 0;
}

// Makes the bitmap at least this large, margins added: 100 by 16 needs 105 by 19 with margins, or
// 120 by 28 in double size. A bitmap that is large enough is kept, so it never shrinks and can be
// wider than the text in it.
zbsStatus zwdFontBitmap::EnsureSize(int width, int height) {
  if (m_flags & kMargins) {
    width += (m_flags & kDouble) ? 20 : 5;
    height += (m_flags & kDouble) ? 12 : 3;
  }
  if (GetHandle() && GetWidth() >= width && GetHeight() >= height) return 0;
  // The old bitmap has to leave the DC before its handle is replaced.
  if (m_bitmapSelected && m_dc.GetSafeHdc()) ::SelectObject(m_dc, m_firstBitmap);
  m_bitmapSelected = false;
  // Empty text without margins still gets one pixel, and one plane of one bit makes the bitmap
  // monochrome.
  HBITMAP made = CreateBitmap(std::max(1, width), std::max(1, height), 1, 1, nullptr);
  if (!made) return zbs::kNoMemory;
  ReplaceHandle(made);
  return 0;
}

void zwdFontBitmap::SelectBitmap() {
  if (m_bitmapSelected) return;
  HGDIOBJ previous = ::SelectObject(m_dc, GetHandle());
  // Only the DC's original bitmap is remembered; SetFont and EnsureSize put it back.
  if (!m_firstBitmap) m_firstBitmap = previous;
  m_bitmapSelected = true;
}

zbsStatus zwdFontBitmap::RenderAt(const std::string& text, int x, int y, bool clear) {
  if (!m_dc.GetSafeHdc()) return zwd::kBadImage;
  // The size is worked out here only for the first bitmap. A caller with an existing one must call
  // EnsureSize first, as SetText does, or longer text is cut off at its edge.
  if (!GetHandle()) {
    SIZE size{0, 0};
    Measure(text, &size);
    if (zbsStatus status = EnsureSize(x + size.cx, y + size.cy)) return status;
  }
  SelectBitmap();
  if (clear) PatBlt(m_dc, 0, 0, GetWidth(), GetHeight(), WHITENESS);
  ::SetBkColor(m_dc, RGB(255, 255, 255));
  ::SetTextColor(m_dc, RGB(0, 0, 0));
  ::SetBkMode(m_dc, OPAQUE);
  x += MarginX();
  y += MarginY();
  const std::string& shown = Shown(text);
  ::TextOut(m_dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
  if ((m_flags & kMnemonics) && m_hasUnderline) {
    // The bar was measured from the text's origin, so it moves with the margins and position
    // already added.
    RECT bar = Moved(m_underline, x, y);
    PatBlt(m_dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, BLACKNESS);
  }
  return 0;
}

zbsStatus zwdFontBitmap::RenderInRect(const std::string& text, const RECT& rect, UINT format, int tabWidth,
                                      bool clear, bool cap) {
  if (!m_dc.GetSafeHdc()) return zwd::kBadImage;
  RECT area = rect;
  if (!GetHandle()) {
    // A new bitmap holds just the text: the measured size counts, and the rectangle's own position
    // is dropped. With cap set, text measured 300 wide in a rectangle of 200 gets a bitmap for
    // 200.
    RECT measured{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    MeasureInRect(text, &measured, format, tabWidth);
    int w = measured.right - measured.left, h = measured.bottom - measured.top;
    if (cap) {
      w = std::min<int>(w, rect.right - rect.left);
      h = std::min<int>(h, rect.bottom - rect.top);
    }
    if (zbsStatus status = EnsureSize(w, h)) return status;
    area = RECT{0, 0, w, h};
  }
  SelectBitmap();
  if (clear) PatBlt(m_dc, 0, 0, GetWidth(), GetHeight(), WHITENESS);
  ::SetBkColor(m_dc, RGB(255, 255, 255));
  ::SetTextColor(m_dc, RGB(0, 0, 0));
  ::SetBkMode(m_dc, OPAQUE);
  area = Moved(area, MarginX(), MarginY());
  const std::string& shown = Shown(text);
  DrawText(m_dc, shown.c_str(), static_cast<int>(shown.size()), &area, Format(text, format, tabWidth));
  if ((m_flags & kMnemonics) && m_hasUnderline) {
    RECT bar = Moved(m_underline, area.left, area.top);
    PatBlt(m_dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, BLACKNESS);
  }
  return 0;
}

void zwdFontBitmap::PaintMonoToDC(afxDC* dc, COLORREF colour, const RECT& dest, const RECT& source,
                                  const RECT& clip) {
  RECT d, s;
  if (!GetHandle() || !ClipDrawRects(&d, &s, dest, source, clip)) return;
  afxDC temporary;
  HDC memory = m_dc.GetSafeHdc();
  // A bitmap can be selected into one DC at a time, so the memory DC is used while it exists and a
  // temporary one after it was released.
  bool own = memory != nullptr;
  if (!own) {
    if (!temporary.CreateCompatibleDC(dc)) return;
    memory = temporary;
  }
  HGDIOBJ previousBitmap = own && m_bitmapSelected ? nullptr : ::SelectObject(memory, GetHandle());
  afxBrush brush;
  // The mask drops the marker byte of a palette-relative colour: 0x020000FF is painted as plain
  // red.
  if (!brush.CreateSolidBrush(colour & 0xFFFFFF)) return;
  HGDIOBJ oldBrush = dc->SelectObject(static_cast<HGDIOBJ>(brush.GetSafeHandle()));
  // When a one-bit bitmap is copied to a colour DC, its black pixels take the target's text colour
  // and its white ones the background colour. Both must be set for the copy to work as a mask.
  COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
  COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
  int w = d.right - d.left, h = d.bottom - d.top;
  // dest ^ brush, cleared where the text is black, ^ brush again: black
  // pixels take the colour, white ones leave the target as it was.
  dc->PatBlt(d.left, d.top, w, h, PATINVERT);
  afxDC* from = afxDC::FromHandle(memory);
  // With a target of 5 and a brush of 3, the first step gives 6. Under white it stays 6 and the
  // last step returns 5; under black it becomes 0 and ends as 3, the brush.
  dc->BitBlt(d.left, d.top, w, h, from, s.left, s.top, SRCAND);
  dc->PatBlt(d.left, d.top, w, h, PATINVERT);
  dc->SetBkColor(oldBk);
  dc->SetTextColor(oldText);
  dc->SelectObject(oldBrush);
  if (previousBitmap) ::SelectObject(memory, previousBitmap);
}

// ---- zwdTextImage ---------------------------------------------------------------------

zwdTextImage::zwdTextImage(zbsStatus* status, const std::string& text, const RECT& rect, HFONT font, UINT format,
                           std::uint16_t flags, COLORREF back, int tabWidth)
    : m_back(back) {
  if (*status) return;
  *status = Prepare(text, font, rect, format, flags, tabWidth, false);
}

zbsStatus zwdTextImage::Prepare(const std::string& text, HFONT font, const RECT& rect, UINT format,
                                std::uint16_t flags, int tabWidth, bool fit) {
  // m_font points into m_image, so both are cleared together; if a later step fails, the image is
  // empty and draws nothing.
  m_image.reset();
  m_font = nullptr;
  auto bitmap = std::make_unique<zwdFontBitmap>(flags);
  if (zbsStatus status = bitmap->SetFont(font)) return status;
  bool twice = (flags & zwdFontBitmap::kDouble) != 0;
  // Double size renders into twice the rectangle, 100 by 20 into 200 by 40; the cell size below is
  // halved again, so the strip keeps ordinary units.
  RECT target{0, 0, (rect.right - rect.left) * (twice ? 2 : 1), (rect.bottom - rect.top) * (twice ? 2 : 1)};
  if (flags & zwdFontBitmap::kMnemonics) bitmap->StripMnemonic(text);
  if (zbsStatus status = bitmap->RenderInRect(text, target, format, tabWidth, true, fit)) return status;
  // Without the kept DC, a later SetText is refused with kBadImage.
  if (!m_keepDC) (void)bitmap->SetFont(nullptr, true);  // as above
  m_x = rect.left;
  m_y = rect.top;
  m_cellWidth = bitmap->GetWidth() / (twice ? 2 : 1);
  m_columns = 1;
  // Row 1 exists only with margins; selecting it makes DrawToDIB add the dotted frame.
  m_rows = (flags & zwdFontBitmap::kMargins) ? 2 : 1;
  m_cellHeight = bitmap->GetHeight() / (twice ? 2 : 1);
  m_row = m_column = 0;
  m_key = RGB(255, 255, 255);
  m_flags |= kIsDib;
  // Taken before the move, which empties the local pointer. m_image owns the bitmap.
  m_font = bitmap.get();
  m_image = std::move(bitmap);
  return 0;
}

// Renders new text into the same bitmap with the font still selected. Mnemonics are stripped first
// because measuring and drawing use the stripped text. The listener is not told, so the caller has
// to see to the redraw.
zbsStatus zwdTextImage::SetText(const std::string& text, POINT position) {
  if (!m_font || !m_font->GetDC()) return zwd::kBadImage;
  bool twice = (m_font->GetFlags() & zwdFontBitmap::kDouble) != 0;
  if (m_font->GetFlags() & zwdFontBitmap::kMnemonics) m_font->StripMnemonic(text);
  SIZE size{0, 0};
  m_font->Measure(text, &size);
  if (zbsStatus status = m_font->EnsureSize(size.cx, size.cy)) return status;
  if (zbsStatus status = m_font->RenderAt(text, 0, 0, true)) return status;
  m_x = position.x;
  m_y = position.y;
  // Follows the bitmap and not the text: after a longer text the cell keeps its larger size.
  m_cellWidth = m_font->GetWidth() / (twice ? 2 : 1);
  m_cellHeight = m_font->GetHeight() / (twice ? 2 : 1);
  return 0;
}

// Turns a palette index into a palette-relative RGB value, which does not depend on the order of
// one palette: an index whose entry is pure red becomes 0x020000FF. Other colours, and an index
// that cannot be looked up, come back unchanged.
COLORREF zwdTextImage::Relative(COLORREF colour) const {
  if ((colour >> 24) != 1) return colour;
  PALETTEENTRY e;
  HPALETTE palette = GetPalette() ? GetPalette() : zwdApp::GetPaletteHandle();
  if (!palette || GetPaletteEntries(palette, colour & 0xFFFF, 1, &e) != 1) return colour;
  return 0x02000000u | RGB(e.peRed, e.peGreen, e.peBlue);
}

bool zwdTextImage::SetColors(COLORREF text, COLORREF back, bool redraw) {
  text = Relative(text);
  back = Relative(back);
  // Compared after the conversion, so an index and the relative colour it stands for count as
  // equal.
  if (text == m_text && back == m_back) return false;
  m_text = text;
  m_back = back;
  m_stale = true;
  m_textShades[0] = static_cast<std::uint8_t>(ColorIndex(zwdApp::GetPaletteHandle(), text));
  Notify(redraw);
  return true;
}

void zwdTextImage::SetEffect(Effect* effect, COLORREF colour, const std::uint8_t* shades, int offset,
                             bool redraw) {
  // Shades handed in count as a change without being compared.
  bool changed = colour != effect->colour || offset != effect->offset || shades;
  effect->colour = colour;
  effect->offset = offset;
  effect->given = shades != nullptr;
  if (shades) std::copy_n(shades, 4, effect->shades.begin());
  else effect->shades[0] = static_cast<std::uint8_t>(ColorIndex(zwdApp::GetPaletteHandle(), colour));
  // This also makes the text's shades stale, so shades meant to last must be passed to SetShades
  // after the effects are set.
  m_stale = true;
  if (changed) Notify(redraw);
}

void zwdTextImage::SetShadow(COLORREF colour, const std::uint8_t* shades, int offset, bool redraw) {
  SetEffect(&m_shadow, colour, shades, offset, redraw);
}

void zwdTextImage::SetHighlight(COLORREF colour, const std::uint8_t* shades, int offset, bool redraw) {
  SetEffect(&m_highlight, colour, shades, offset, redraw);
}

// Takes four shades as they are. Clearing m_stale keeps DrawToDIB from computing over them until a
// colour or an effect is set again.
void zwdTextImage::SetShades(const std::uint8_t* shades, bool redraw) {
  std::copy_n(shades, 4, m_textShades.begin());
  m_stale = false;
  Notify(redraw);
}

void zwdTextImage::PaintToDIB(zwdDIBitmap* dib, const RECT& rect, const RECT& clip,
                              const std::array<std::uint8_t, 4>& shades, bool doubleSize, bool focus) {
  RECT source = CellSource();
  if (focus) dib->DottedFrame(rect, PALETTEINDEX(shades[0]), doubleSize);
  // Double size blends with all four shades; the plain path needs only the first.
  if (doubleSize) dib->PaintMono2x(m_font->GetHandle(), rect, source, clip, shades);
  else dib->PaintMono(m_font->GetHandle(), rect, source, clip, PALETTEINDEX(shades[0]));
}

void zwdTextImage::DrawToDIB(zwdDIBitmap* dib, const RECT& clip, bool /*transparent*/, int dx, int dy) {
  if (!m_font || !m_font->GetHandle() || !IsVisible()) return;
  std::uint16_t flags = m_font->GetFlags();
  bool twice = (flags & zwdFontBitmap::kDouble) != 0;
  bool focus = m_row == 1 && (flags & zwdFontBitmap::kMargins);
  RECT rect = Moved(GetRect(), dx, dy);
  RECT cut = Moved(clip, dx, dy);
  // Mixed here and not in the setters, so several colour changes between two paints cost one
  // computation.
  if (m_stale) {
    HPALETTE palette = zwdApp::GetPaletteHandle();
    ComputeShades(&m_textShades, m_text, m_back, palette);
    // Shadow and highlight shades not given are mixed over the back colour too.
    for (Effect* effect : {&m_shadow, &m_highlight})
      if (!effect->given) ComputeShades(&effect->shades, effect->colour, m_back, palette);
    m_stale = false;
  }
  if (flags & zwdFontBitmap::kShadow) {
    RECT extended = cut;
    // The shadow lies to the right and below, so its clip grows with it: a right edge of 100 and
    // an offset of 2 give 102.
    extended.right += m_shadow.offset;
    extended.bottom += m_shadow.offset;
    PaintToDIB(dib, Moved(rect, m_shadow.offset, m_shadow.offset), extended, m_shadow.shades, twice, focus);
  }
  if (flags & zwdFontBitmap::kHighlight)
    PaintToDIB(dib, Moved(rect, -m_highlight.offset, -m_highlight.offset), cut, m_highlight.shades, twice, focus);
  // Painted last so that the text covers its shadow and highlight where they overlap.
  PaintToDIB(dib, rect, cut, m_textShades, twice, focus);
}

void zwdTextImage::DrawToDC(afxDC* dc, const RECT& clip, bool /*transparent*/, POINT origin) {
  if (!m_font || !m_font->GetHandle() || !IsVisible()) return;
  std::uint16_t flags = m_font->GetFlags();
  POINT old{0, 0};
  // Moves the DC's origin so that the strip's own coordinates can be used for target and clip; the
  // old origin is set back at the end.
  OffsetViewportOrgEx(*dc, origin.x, origin.y, &old);
  RECT rect = GetRect();
  RECT source = CellSource();
  if (flags & zwdFontBitmap::kDouble) {
    // A double-size rendering shows its top-left quarter at full size on a DC.
    source = RECT{source.left * 2, source.top * 2, source.left * 2 + m_cellWidth, source.top * 2 + m_cellHeight};
  }
  if (flags & zwdFontBitmap::kHighlight)
    m_font->PaintMonoToDC(dc, m_highlight.colour, Moved(rect, -m_highlight.offset, -m_highlight.offset), source, clip);
  if (flags & zwdFontBitmap::kShadow)
    m_font->PaintMonoToDC(dc, m_shadow.colour, Moved(rect, m_shadow.offset, m_shadow.offset), source, clip);
  m_font->PaintMonoToDC(dc, m_text, rect, source, clip);
  SetViewportOrgEx(*dc, old.x, old.y, nullptr);
}
