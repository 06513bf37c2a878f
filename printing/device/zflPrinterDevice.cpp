// The printer output device: attaching a DC, documents, pages and bands,
// rules, fills and pictures, and the page mapper's device operations.
#include "printing/device/zflPrinterDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "printing/device/status.h"
#include "printing/device/zflPrinterDC.h"

namespace {

// Entries 0 and 1 must stay black and white: PaintRect paints these two indexes with BLACKNESS and
// WHITENESS without reading the table, and entry 0 also serves each index out of range.
constexpr std::uint8_t kColours[kColourTableSize][3] = {
    {0, 0, 0},       {255, 255, 255}, {76, 76, 76},    {128, 128, 128}, {153, 153, 153}, {192, 192, 192},
    {204, 204, 204}, {229, 229, 229}, {242, 242, 242}, {0, 128, 0},     {0, 255, 0},     {191, 255, 160},
    {255, 214, 41},  {255, 153, 204}, {0, 64, 128},    {159, 192, 225}, {85, 128, 255},  {169, 201, 250},
    {255, 0, 128},   {128, 0, 128},   {255, 191, 255}, {228, 91, 33},   {255, 191, 170}, {0, 128, 128},
    {255, 0, 0},     {253, 197, 159}, {128, 128, 0},   {191, 191, 0},   {130, 65, 0},    {0, 114, 86},
    {0, 128, 0},     {0, 0, 0},       {0, 128, 128},   {128, 0, 128},   {255, 0, 0},     {0, 0, 255},
    {0, 128, 0},     {0, 0, 0}};

// QUERYESCSUPPORT takes the number of another escape as its input and answers above zero when the
// driver implements it, so callers test for > 0.
int QueryEscape(HDC dc, int escape) { return ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, &escape, 0, nullptr); }

}  // namespace

COLORREF zflColour(unsigned index) {
  const std::uint8_t* c = kColours[index < kColourTableSize ? index : 0];
  return RGB(c[0], c[1], c[2]);
}

bool zflIsGrey(COLORREF colour) {
  return GetRValue(colour) == GetGValue(colour) && GetGValue(colour) == GetBValue(colour);
}

// Only the red component is read, so the result describes a colour only when zflIsGrey holds.
// Truncation favours the lighter shade: 192 gives 6300 / 255 = 24, and 242 gives 1300 / 255 = 5.
// Only a red of 0 reaches 100.
int zflShadePercent(COLORREF colour) { return (25500 - 100 * GetRValue(colour)) / 255; }

zflPrinterDevice::zflPrinterDevice(std::uint16_t colourMode) : m_colourMode(colourMode) {
  (void)GetFormFontLogFont(0, &m_logFont);
  m_logFont.lfHeight = -1;  // so that the first selection makes a font
}

// Detaching frees the fonts made for the DC. The DC itself is not deleted here or in AttachDC; it
// stays with whoever attached it.
zflPrinterDevice::~zflPrinterDevice() { AttachDC(nullptr); }

void zflPrinterDevice::UsePrinterDC(zflPrinterDC* printerDC) {
  // Set before AttachDC, which reads the Band and Patt switches through this pointer.
  m_printerDC = printerDC;
  AttachDC(printerDC ? printerDC->GetSafeHdc() : nullptr);
  // AttachDC(nullptr) has already cleared the pointer when the printer DC has no handle; this line
  // keeps the rule that m_printerDC is set only while a DC is attached.
  m_printerDC = printerDC && m_dc ? printerDC : nullptr;
}

void zflPrinterDevice::AttachDC(HDC dc) {
  if (!dc) {
    // The font goes first, while m_dc still names the DC it was selected into.
    ReleaseFont();
    m_dc = nullptr;
    m_printerDC = nullptr;
    m_thinLine = m_thickLine = 0;
    // The handles are set to null after deletion, so detaching twice, as a detach followed by the
    // destructor does, deletes nothing a second time.
    for (HFONT* f : {&m_checkFont, &m_leaderFont}) {
      if (*f) DeleteObject(*f);
      *f = nullptr;
    }
    m_leaderUnit = 0xFFFF;
    m_unitsX = m_unitsY = 1;
    m_warnings[0] = m_warnings[1] = 0;
    return;
  }
  // A second attach first undoes the first one, so the fonts made for the old DC are not leaked.
  // Detaching also clears m_printerDC, which UsePrinterDC has just set for the new DC, hence the
  // saved copy.
  if (m_dc) {
    zflPrinterDC* keep = m_printerDC;
    AttachDC(nullptr);
    m_printerDC = keep;
  }
  // The DC and its units are stored before the page mapper is called, because GetFormResolution
  // fails without m_dc and answers from the units. The lower bound of 1 keeps the units from being
  // zero.
  m_dc = dc;
  m_unitsX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
  m_unitsY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  std::int16_t ox = 0, oy = 0;
  GetOrigin(&ox, &oy);
  (void)SetViewExtent(ox, oy);  // the mapping follows the DC's resolution
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_MERGEPEN);
  const bool printerBands = (GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING) != 0;
  // Without a printer DC object the switch counts as on, and the driver's capability alone
  // decides.
  m_banding = printerBands && (!m_printerDC || m_printerDC->GetSetting(zflPrinterDC::kBand)) ? 1 : 0;
  m_bandEscape = m_banding && QueryEscape(dc, BANDINFO) > 0 ? 1 : 0;
  // Pattern rectangles depend on banding: with Band=0, or on a printer that does not band, they
  // stay off whatever Patt says.
  m_patternRects = m_banding && (!m_printerDC || m_printerDC->GetSetting(zflPrinterDC::kPatt)) &&
                           QueryEscape(dc, DRAWPATTERNRECT) > 0
                       ? 1
                       : 0;
  // From here GetPageSize answers the whole sheet and GetPrintableOffset the unprintable margin.
  // With these flags at 0 they would answer the printable area and an offset of 0.
  m_physicalSize = m_physicalOffsets = 1;
  m_thinLine = GetLineWidth(1, 0);
  m_thickLine = GetLineWidth(3, 0);
  m_textAllowed = m_graphicsAllowed = 1;
  m_checkFont = MakeFont(kCheckGlyphFontStyle);
  m_leaderFont = MakeFont(kLeaderFontStyle);
  // 0 means attached but not measured, as when the font could not be made; 0xFFFF is the value
  // while no DC is attached. Otherwise it is the width of one dot and one space together.
  m_leaderUnit = 0;
  if (m_leaderFont) {
    HGDIOBJ old = SelectObject(dc, m_leaderFont);
    SIZE size;
    if (GetTextExtentPoint32(dc, ". ", 2, &size)) m_leaderUnit = size.cx;
    // The old font goes back so that m_leaderFont is not selected in the DC when AttachDC(nullptr)
    // deletes it.
    SelectObject(dc, old);
  }
}

// ---- documents, pages and bands -----------------------------------------------

zbsStatus zflPrinterDevice::StartDoc(const char* documentName, std::int32_t) {
  if (!m_dc) return zfl::kPrinterError;
  DOCINFO info;
  info.lpszDocName = documentName;
  info.lpszDatatype = "TAX";
  return ::StartDoc(m_dc, &info) > 0 ? zbs::kOk : zfl::kPrinterError;
}

zbsStatus zflPrinterDevice::StartPage() {
  if (!m_dc || ::StartPage(m_dc) <= 0) return zfl::kPrinterError;
  // Arms NextBand: on a printer that does not band, the next call hands out the whole page and
  // clears this again.
  m_pageStarted = 1;
  m_textAllowed = m_graphicsAllowed = 1;
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::EndPage() {
  if (!m_dc) return zfl::kPrinterError;
  ReleaseFont();
  return ::EndPage(m_dc) > 0 ? zbs::kOk : zfl::kPrinterError;
}

zbsStatus zflPrinterDevice::EndDoc() { return m_dc && ::EndDoc(m_dc) > 0 ? zbs::kOk : zfl::kPrinterError; }

zbsStatus zflPrinterDevice::AbortDoc() { return m_dc && ::AbortDoc(m_dc) > 0 ? zbs::kOk : zfl::kPrinterError; }

zbsStatus zflPrinterDevice::NextBand(std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom,
                                     int* done) {
  if (!m_dc) return zfl::kPrinterError;
  // Starts empty, and an empty rectangle is what sets *done. Without banding, the first call after
  // StartPage gives the page with done 0, and the second leaves the rectangle empty and gives done
  // 1.
  RECT band{};
  if (!m_banding) {
    // The page is one band: the whole page once, then nothing.
    if (m_pageStarted) {
      std::int16_t w = 0, h = 0;
      (void)GetPageSize(&w, &h);  // the DC was checked above: the size is there
      band = RECT{0, 0, w, h};
      m_pageStarted = 0;
    }
  } else {
    ReleaseFont();
    // The driver fills in the next band, and an empty rectangle after the last one. On failure the
    // caller's outputs are left untouched.
    if (ExtEscape(m_dc, NEXTBAND, 0, nullptr, sizeof band, &band) <= 0) return zfl::kPrinterError;
    m_textAllowed = m_graphicsAllowed = 1;
  }
  *left = band.left;
  *top = band.top;
  *right = band.right;
  *bottom = band.bottom;
  *done = IsRectEmpty(&band) ? 1 : 0;
  return zbs::kOk;
}

void zflPrinterDevice::SetPortrait(int portrait) {
  // Without a printer DC object the request is dropped silently, since a bare HDC comes with no
  // DEVMODE to change.
  if (m_printerDC) m_printerDC->SetOrientation(portrait);
}

// ---- page queries -------------------------------------------------------------

zbsStatus zflPrinterDevice::GetResolution(std::int32_t* x, std::int32_t* y) {
  if (!m_dc) return zfl::kPrinterError;
  *x = m_unitsX;
  *y = m_unitsY;
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::GetFormResolution(std::uint16_t* x, std::uint16_t* y) {
  if (!m_dc) return zfl::kPrinterError;
  *x = static_cast<std::uint16_t>(m_unitsX);
  *y = static_cast<std::uint16_t>(m_unitsY);
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::GetPageSize(std::int16_t* width, std::int16_t* height) {
  if (!m_dc) return zfl::kPrinterError;
  // Sizes are 16-bit: the largest is 32767 units, about 27 inches at 1200 units per inch.
  if (!m_physicalSize) return GetPrintableSize(width, height);
  *width = static_cast<std::int16_t>(GetDeviceCaps(m_dc, PHYSICALWIDTH));
  *height = static_cast<std::int16_t>(GetDeviceCaps(m_dc, PHYSICALHEIGHT));
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::GetPrintableSize(std::int16_t* width, std::int16_t* height) {
  if (!m_dc) return zfl::kPrinterError;
  *width = static_cast<std::int16_t>(GetDeviceCaps(m_dc, HORZRES));
  *height = static_cast<std::int16_t>(GetDeviceCaps(m_dc, VERTRES));
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::GetPrintableOffset(std::int16_t* x, std::int16_t* y) {
  if (!m_dc) return zfl::kPrinterError;
  *x = m_physicalOffsets ? static_cast<std::int16_t>(GetDeviceCaps(m_dc, PHYSICALOFFSETX)) : 0;
  *y = m_physicalOffsets ? static_cast<std::int16_t>(GetDeviceCaps(m_dc, PHYSICALOFFSETY)) : 0;
  return zbs::kOk;
}

// ---- rules, fills and pictures ------------------------------------------------

zbsStatus zflPrinterDevice::PaintRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                      unsigned colour) {
  // m_dc is not tested in this function, so each caller has to do it first.
  const COLORREF rgb = zflColour(colour);
  // The pattern branch serves greys on printers that offer the escape, and everything while
  // graphics are not allowed. In the latter case a colour that is not grey is shaded by its red
  // component alone.
  if (!m_graphicsAllowed || (m_patternRects && zflIsGrey(rgb))) {
    // Nothing can be painted now, yet the answer is kOk, so callers carry on with the rest of the
    // page.
    if (!m_textAllowed || !m_patternRects) return zbs::kOk;
    const int shade = zflShadePercent(rgb);
    DRAWPATRECT rect;
    rect.ptPosition = POINT{x, y};
    rect.ptSize = POINT{width, height};
    // The escape's styles are 0 for black, 1 for white and 2 for a shade, whose percentage goes in
    // wPattern. A grey of 128 has shade 49 and so goes out as style 2, pattern 49.
    rect.wStyle = shade == 0 ? 1 : shade == 100 ? 0 : 2;
    rect.wPattern = static_cast<WORD>(shade);
    return ExtEscape(m_dc, DRAWPATTERNRECT, sizeof rect, &rect, 0, nullptr) > 0 ? zbs::kOk : zfl::kPrinterError;
  }
  // The same fallback as in zflColour, so that an index out of range is painted black here too.
  const unsigned index = colour < kColourTableSize ? colour : 0;
  if (index == 0 || index == 1)
    return PatBlt(m_dc, x, y, width, height, index == 0 ? BLACKNESS : WHITENESS) ? zbs::kOk : zfl::kPrinterError;
  HBRUSH brush = CreateSolidBrush(rgb);
  HGDIOBJ old = SelectObject(m_dc, brush);
  BOOL ok = PatBlt(m_dc, x, y, width, height, PATCOPY);
  // The brush must leave the DC before it is deleted, as GDI does not delete a selected object
  // properly.
  SelectObject(m_dc, old);
  DeleteObject(brush);
  return ok ? zbs::kOk : zfl::kPrinterError;
}

zbsStatus zflPrinterDevice::DrawRule(std::int32_t x, std::int32_t y, std::int32_t length, std::uint16_t widthCode,
                                     int dashed, unsigned colour, bool vertical) {
  if (!m_dc) return zfl::kPrinterError;
  // The thickness is measured across the rule: in horizontal units for a vertical rule, in
  // vertical units for a horizontal one.
  const std::int32_t thickness = GetLineWidth(widthCode, vertical ? 0 : 1);
  // A rule runs one thickness past its length: length 100 at thickness 3 paints 103 units. Two
  // rules that meet at a corner therefore fill it.
  if (!dashed)
    return vertical ? PaintRect(x, y, thickness, length + thickness, colour)
                    : PaintRect(x, y, length + thickness, thickness, colour);
  // Dashes of the width of code 6, one every width of code 9.
  const std::int32_t dash = GetLineWidth(6, vertical ? 1 : 0), step = std::max<std::int32_t>(1, GetLineWidth(9, vertical ? 1 : 0));
  // The step is at least 1, so the loop ends. With dash 6, step 9 and a total of 21, the dashes
  // start at 0, 9 and 18, and the last is cut to 3 so that it does not run past the end.
  for (std::int32_t at = 0; at < length + thickness; at += step) {
    const std::int32_t piece = std::min(dash, length + thickness - at);
    zbsStatus status = vertical ? PaintRect(x, y + at, thickness, piece, colour) : PaintRect(x + at, y, piece, thickness, colour);
    if (status != zbs::kOk) return status;
  }
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::DrawVerticalRule(std::int32_t x, std::int32_t y, std::int32_t length,
                                             std::uint16_t widthCode, int dashed, unsigned colour) {
  return DrawRule(x, y, length, widthCode, dashed, colour, true);
}

zbsStatus zflPrinterDevice::DrawHorizontalRule(std::int32_t x, std::int32_t y, std::int32_t length,
                                               std::uint16_t widthCode, int dashed, unsigned colour) {
  return DrawRule(x, y, length, widthCode, dashed, colour, false);
}

zbsStatus zflPrinterDevice::FillPatternRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                            unsigned colour) {
  if (!m_dc) return zfl::kPrinterError;
  return PaintRect(x, y, width, height, colour);
}

zbsStatus zflPrinterDevice::EraseRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  if (!m_dc) return zfl::kPrinterError;
  // Unlike PaintRect, this goes straight to PatBlt, whatever m_graphicsAllowed and m_patternRects
  // say.
  return PatBlt(m_dc, x, y, width, height, WHITENESS) ? zbs::kOk : zfl::kPrinterError;
}

zbsStatus zflPrinterDevice::DrawMonoBitmap(std::int32_t x, std::int32_t y, std::int32_t drawWidth,
                                           std::int32_t drawHeight, std::uint16_t width, std::uint16_t height,
                                           const std::uint8_t* rows) {
  if (!m_dc) return zfl::kPrinterError;
  // Tested before the rows, so an empty picture with null rows is no error.
  if (!m_graphicsAllowed || width == 0 || height == 0) return zbs::kOk;
  if (!rows) return zbs::kBadArgument;
  // The layout's words to the drawing layer's rows: 16-bit aligned, the
  // leftmost pixel in the top bit, 1 white.
  const std::size_t words = (width + 15u) / 16u;
  // Rows are padded to whole words: a width of 20 takes 2 words, or 4 bytes. The caller's rows
  // must hold words * 2 * height bytes.
  std::vector<std::uint8_t> bits(words * 2 * height);
  for (std::size_t r = 0; r < height; ++r)
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint8_t* in = rows + (r * words + w) * 2;
      // Example: the bytes 00 80 make the word 8000 hex, with only the leftmost pixel inked.
      // Inverted it is 7FFF, stored as 7F FF: the high byte goes first, and the inked pixel is now
      // a 0 bit.
      std::uint16_t word = static_cast<std::uint16_t>(in[0] | in[1] << 8);
      word = static_cast<std::uint16_t>(~word);
      bits[(r * words + w) * 2] = static_cast<std::uint8_t>(word >> 8);
      bits[(r * words + w) * 2 + 1] = static_cast<std::uint8_t>(word);
    }
  HBITMAP bitmap = CreateBitmap(width, height, 1, 1, bits.data());
  HDC memory = bitmap ? CreateCompatibleDC(m_dc) : nullptr;
  if (!memory) {
    if (bitmap) DeleteObject(bitmap);
    return zfl::kPrinterError;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  // When a monochrome bitmap is copied to a colour DC, 0 bits take the text colour and 1 bits the
  // background colour. These two calls make ink black and the rest white, and the colours stay set
  // on the DC.
  SetTextColor(m_dc, RGB(0, 0, 0));
  SetBkColor(m_dc, RGB(255, 255, 255));
  BOOL ok = drawWidth == width && drawHeight == height
                ? BitBlt(m_dc, x, y, width, height, memory, 0, 0, SRCCOPY)
                : StretchBlt(m_dc, x, y, drawWidth, drawHeight, memory, 0, 0, width, height, SRCCOPY);
  // The bitmap is taken out of the memory DC before either is deleted.
  SelectObject(memory, old);
  ::DeleteDC(memory);
  DeleteObject(bitmap);
  return ok ? zbs::kOk : zfl::kPrinterError;
}

// ---- the page mapper's operations ---------------------------------------------

zbsStatus zflPrinterDevice::DrawLineKind0(const zfdRect& r, std::uint8_t style, std::uint8_t extra) {
  if (!m_dc) return zfl::kPrinterError;
  return (style >> 4) ? DrawRule(r.left, r.top, r.Height() - r.Width(), style & 0x0F, 1, extra, true)
                      : PaintRect(r.left, r.top, r.Width(), r.Height(), extra);
}

zbsStatus zflPrinterDevice::DrawLineKind1(const zfdRect& r, std::uint8_t style, std::uint8_t extra) {
  if (!m_dc) return zfl::kPrinterError;
  // The horizontal counterpart of DrawLineKind0: the rectangle's height is the thickness, so it is
  // taken off the width.
  return (style >> 4) ? DrawRule(r.left, r.top, r.Width() - r.Height(), style & 0x0F, 1, extra, false)
                      : PaintRect(r.left, r.top, r.Width(), r.Height(), extra);
}

zbsStatus zflPrinterDevice::DrawLineKind2(const zfdRect& r, std::uint8_t style, std::uint8_t extra) {
  return DrawLineKind0(r, style, extra);
}

zbsStatus zflPrinterDevice::DrawLineKind3(const zfdRect& r, std::uint8_t style, std::uint8_t extra) {
  return DrawLineKind1(r, style, extra);
}

zbsStatus zflPrinterDevice::DrawBox(const zfdRect& r, std::uint8_t style, std::uint8_t widthCode) {
  if (!m_dc) return zfl::kPrinterError;
  const std::int32_t across = GetLineWidth(widthCode, 0), down = GetLineWidth(widthCode, 1);
  zbsStatus status = zbs::kOk;
  // After the first failure the remaining edges are skipped, and that first status is returned.
  auto edge = [&](bool on, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    if (on && status == zbs::kOk) status = PaintRect(x, y, w, h, 0);
  };
  edge(style & 0x10, r.left, r.top, r.Width(), down);
  edge(style & 0x40, r.left, r.bottom - down, r.Width(), down);
  edge(style & 0x20, r.left, r.top, across, r.Height());
  edge(style & 0x80, r.right - across, r.top, across, r.Height());
  return status;
}

zbsStatus zflPrinterDevice::DrawBitmap(const zfdRect& r, const zfdBitmapDrawing& bitmap) {
  // The rectangle gives the drawn size, so the picture is stretched whenever its own size differs.
  return DrawMonoBitmap(r.left, r.top, r.Width(), r.Height(), bitmap.width, bitmap.height, bitmap.rows);
}
