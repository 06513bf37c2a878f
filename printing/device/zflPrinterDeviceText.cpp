// The printer output device's fonts and texts: form fonts by style with
// their squeeze steps, measuring runs, texts with justification and dot
// leaders, field texts with their mark colours, buttons and the attachment
// icon.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formlib/zfdSortedEntry.h"
#include "printing/device/status.h"
#include "printing/device/zflPrinterDC.h"
#include "printing/device/zflPrinterDevice.h"

namespace {

int CountBreaks(const char* text, int length) {
  return static_cast<int>(std::count(text, text + length, ' '));
}

bool MissingRuns(const zflTextRun* runs, int count) {
  if (!runs || count <= 0) return true;
  for (int i = 0; i < count; ++i)
    if (!runs[i].text && runs[i].length > 0) return true;
  return false;
}

// Where a measured line starts, and the width its breaks share: a line
// that had to break (or is justified) with spaces in it is spread over the
// box; otherwise it is placed by its alignment.
void PlaceLine(std::int32_t left, std::int32_t right, std::int32_t width, std::int32_t breaks, bool broke,
               std::uint16_t alignment, std::int32_t* x, std::int32_t* extra) {
  if (breaks > 0 && (broke || zfdAlignOf(alignment) == zfdTextAlign::kJustify)) {
    *extra = (right - left) - width;
  } else if (zfdAlignOf(alignment) == zfdTextAlign::kRight) {
    *x = right - width;
  } else if (zfdAlignOf(alignment) == zfdTextAlign::kCentre) {
    *x = left + (right - left - width) / 2;
  }
}

}  // namespace

bool zflPrinterDevice::GetFormFontLogFont(std::uint16_t style, LOGFONT* font) const {
  const zflFontStyle* s = m_fonts.Style(style);
  if (!s || !font) return false;
  LOGFONT lf;
  lf.lfHeight = -static_cast<LONG>(std::trunc(s->points * GetUnitX()));
  lf.lfWidth = 0;
  lf.lfEscapement = 0;
  lf.lfOrientation = 0;
  lf.lfWeight = s->weight;
  lf.lfItalic = s->italic;
  lf.lfUnderline = 0;
  lf.lfStrikeOut = 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = 7;     // TrueType fonts only
  lf.lfClipPrecision = 0x20;  // TrueType clipping always
  lf.lfQuality = 0;
  lf.lfPitchAndFamily = 0;
  std::strncpy(lf.lfFaceName, m_fonts.faces[s->face], LF_FACESIZE - 1);
  *font = lf;
  return true;
}

HFONT zflPrinterDevice::MakeFont(std::uint16_t style) const {
  LOGFONT lf;
  return GetFormFontLogFont(style, &lf) ? CreateFontIndirect(&lf) : nullptr;
}

void zflPrinterDevice::ReleaseFont() {
  if (m_font) {
    if (m_dc) SelectObject(m_dc, m_replacedFont);
    DeleteObject(m_font);
  }
  m_font = nullptr;
  m_replacedFont = nullptr;
  m_logFont.lfHeight = -1;
}

zbsStatus zflPrinterDevice::SelectFontForStyle(std::uint16_t style, std::int32_t squeeze, std::int32_t* height,
                                               int italicMode) {
  if (!m_dc) return zfl::kPrinterError;
  const zflFontStyle* s = m_fonts.Style(style);
  if (!s) return zfl::kPrinterError;
  std::int32_t h = -static_cast<std::int32_t>(std::trunc(s->points * GetUnitX()));
  int width = s->widthPercent;
  if (squeeze > 0) {
    if (width >= 40) {
      h += squeeze;
    } else {
      width -= squeeze % 40;
      h += squeeze / 40;
    }
  }
  const int italic = italicMode == 0 ? s->italic : italicMode == 1 ? 1 : 0;
  if (m_printerDC && m_printerDC->GetSetting(zflPrinterDC::kCond) && width == 100) width = 99;
  if (height) *height = h;
  if (m_font && style == m_style && h == m_logFont.lfHeight && italic == m_italic && width == m_widthPercent)
    return zbs::kOk;
  LOGFONT lf;
  (void)GetFormFontLogFont(style, &lf);
  lf.lfHeight = h;
  lf.lfItalic = static_cast<BYTE>(italic);
  HFONT font = h != 0 ? CreateFontIndirect(&lf) : nullptr;
  if (font && width != 100) {
    // An explicit width: the percentage of the font's average character width.
    HGDIOBJ old = SelectObject(m_dc, font);
    TEXTMETRIC tm;
    bool measured = GetTextMetrics(m_dc, &tm);
    SelectObject(m_dc, old);
    DeleteObject(font);
    font = nullptr;
    if (measured) {
      lf.lfWidth = std::max<LONG>(1, tm.tmAveCharWidth * width / 100);
      font = CreateFontIndirect(&lf);
    }
  }
  if (!font) {
    m_logFont.lfHeight = -1;
    return zfl::kPrinterError;
  }
  HGDIOBJ replaced = SelectObject(m_dc, font);
  if (m_font) {
    DeleteObject(m_font);  // the font it replaced was the one selected before it
  } else {
    m_replacedFont = replaced;
  }
  m_font = font;
  m_logFont = lf;
  m_style = style;
  m_italic = italic;
  m_widthPercent = static_cast<std::uint8_t>(width);
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::MeasureTextRuns(std::int32_t boxWidth, const zflTextRun* runs, int count,
                                            std::int32_t* width, std::int32_t* breaks, std::int32_t* breakWidth,
                                            std::int32_t* squeeze, int squeezeAllowed, int justify, bool* spread) {
  if (!width || !squeeze || !spread || MissingRuns(runs, count)) return zbs::kBadArgument;
  if (!m_dc) return zfl::kPrinterError;
  bool countBreaks = justify || breaks || breakWidth;
  std::int32_t total = 0, breakCount = 0, breakPixels = 0;
  auto measure = [&](std::int32_t at) -> zbsStatus {
    total = breakCount = breakPixels = 0;
    SetTextJustification(m_dc, 0, 0);
    for (int i = 0; i < count; ++i) {
      zbsStatus status = SelectFontForStyle(runs[i].style, at, nullptr, m_measureItalic);
      if (status != zbs::kOk) return status;
      SIZE size{};
      if (runs[i].length > 0 && !GetTextExtentPoint32(m_dc, runs[i].text, runs[i].length, &size))
        return zfl::kPrinterError;
      total += size.cx;
      if (countBreaks) {
        int n = CountBreaks(runs[i].text, runs[i].length);
        SIZE space{};
        if (n > 0 && GetTextExtentPoint32(m_dc, " ", 1, &space)) breakPixels += n * space.cx;
        breakCount += n;
      }
    }
    return zbs::kOk;
  };
  zbsStatus status = measure(*squeeze);
  if (status != zbs::kOk) return status;
  bool spreads = false;
  const std::int32_t room = boxWidth - m_thickLine;
  const bool shortText = count == 1 && runs[0].length <= 3 && m_printerDC;
  if (squeezeAllowed && total > room && !shortText) {
    if (!countBreaks) {
      countBreaks = true;
      if ((status = measure(*squeeze)) != zbs::kOk) return status;
    }
    // Every run is drawn one squeeze smaller, so the smallest font of the
    // runs bounds it: a squeeze that leaves that font no height would make
    // no font at all (at 72 dots an inch a 6-point run is 6 pixels high).
    std::int32_t base = count > 0 ? std::numeric_limits<std::int32_t>::min() : 0;
    for (int i = 0; i < count; ++i) {
      const zflFontStyle* style = m_fonts.Style(runs[i].style);
      base = std::max(base, style ? -static_cast<std::int32_t>(std::trunc(style->points * GetUnitX())) : 0);
    }
    while (total > room) {
      if (total - room < breakPixels / 2) {
        spreads = true;  // the caller narrows the breaks
        break;
      }
      const std::int32_t height = base + *squeeze + 1;
      if (height >= 0) {
        // No smaller font is left: the text stays as it was.
        *squeeze = 0;
        if ((status = measure(0)) != zbs::kOk) return status;
        break;
      }
      ++*squeeze;
      if ((status = measure(*squeeze)) != zbs::kOk) return status;
    }
  }
  *spread = spreads || *squeeze > 0 || justify;
  *width = total;
  if (breaks) *breaks = breakCount;
  if (breakWidth) *breakWidth = breakPixels;
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::DrawRuns(std::int32_t x, std::int32_t baseline, const zflTextRun* runs, int count,
                                     std::int32_t squeeze, std::int32_t extra, std::int32_t breaks, int italicMode,
                                     std::int32_t* end) {
  std::int32_t given = 0, seen = 0;
  for (int i = 0; i < count; ++i) {
    zbsStatus status = SelectFontForStyle(runs[i].style, squeeze, nullptr, italicMode);
    if (status != zbs::kOk) return status;
    // Each run takes its share of the extra space by its breaks.
    const int n = CountBreaks(runs[i].text, runs[i].length);
    std::int32_t share = 0;
    if (breaks > 0 && n > 0) {
      seen += n;
      share = extra * seen / breaks - given;
      given += share;
    }
    SetTextJustification(m_dc, share, n);
    if (runs[i].length > 0 && !TextOut(m_dc, x, baseline, runs[i].text, runs[i].length)) return zfl::kPrinterError;
    SIZE size{};
    if (runs[i].length > 0) (void)GetTextExtentPoint32(m_dc, runs[i].text, runs[i].length, &size);
    x += size.cx;
  }
  SetTextJustification(m_dc, 0, 0);
  *end = x;
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::DrawLeaderText(const zfdRect& box, const zflTextRun* runs, int count,
                                           std::uint16_t alignment, std::uint16_t leaderKind, unsigned colour,
                                           bool fullBox) {
  if (MissingRuns(runs, count)) return zbs::kBadArgument;
  if (!m_dc) return zfl::kPrinterError;
  if (!m_textAllowed) return zbs::kOk;
  std::int32_t left = box.left, right = box.right, baseline = box.bottom;
  if (!fullBox) {
    left += m_thickLine;
    baseline -= m_thickLine;
  }
  SetTextAlign(m_dc, TA_BASELINE);
  SetTextColor(m_dc, zflColour(colour));
  if (leaderKind == 2 && m_checkFont) {
    HGDIOBJ old = SelectObject(m_dc, m_checkFont);
    SIZE glyph{};
    (void)GetTextExtentPoint32(m_dc, "G", 1, &glyph);
    (void)TextOut(m_dc, right - glyph.cx, baseline, "G", 1);
    SelectObject(m_dc, old);
    right -= glyph.cx;
  }
  std::int32_t width = 0, breaks = 0, squeeze = 0;
  m_measureItalic = 0;
  bool spread = false;
  const zbsStatus measured = MeasureTextRuns(right - left, runs, count, &width, &breaks, nullptr, &squeeze, 1,
                                             zfdAlignOf(alignment) == zfdTextAlign::kJustify, &spread);
  if (measured != zbs::kOk) return measured;
  std::int32_t x = left, extra = 0;
  PlaceLine(left, right, width, breaks, spread, alignment, &x, &extra);
  std::int32_t end = x;
  zbsStatus status = DrawRuns(x, baseline, runs, count, squeeze, extra, breaks, 0, &end);
  if (status != zbs::kOk) return status;
  if ((leaderKind == 1 || leaderKind == 2) && m_leaderUnit >= 1 && m_leaderFont) {
    const std::int32_t from = end + m_thickLine;
    const std::int32_t pairs = std::min<std::int32_t>(455, std::max<std::int32_t>(0, right - from) / m_leaderUnit);
    if (pairs > 0) {
      std::string dots;
      for (std::int32_t i = 0; i < pairs; ++i) dots += ". ";
      HGDIOBJ old = SelectObject(m_dc, m_leaderFont);
      (void)TextOut(m_dc, right - pairs * m_leaderUnit, baseline, dots.c_str(), static_cast<int>(dots.size()));
      SelectObject(m_dc, old);
    }
  }
  if (end - x > right - left) return zfd::kTextTooWide;
  return spread && (squeeze > 0 || extra < 0) ? zfd::kTextFitted : zbs::kOk;
}

COLORREF zflPrinterDevice::GetMarkColour(std::uint16_t flags, std::uint16_t more) {
  if (!m_colourMode) return RGB(0, 0, 0);
  if ((more & 0x80) || (flags & 0x8)) return RGB(255, 0, 0);
  if (flags & 0x6A0) return RGB(0, 128, 0);
  if (flags & 0x4) return RGB(0, 128, 128);
  if (flags & 0x10) return RGB(128, 0, 128);
  if (!(flags & 0x2) || (flags & 0x1000)) return RGB(0, 0, 255);
  return RGB(0, 0, 0);
}

namespace {

// Clips a DC's drawing to a rectangle for as long as it lives; the DC's own
// clip region comes back after.
class InsideClip {
 public:
  InsideClip(HDC dc, const zfdRect& inside) : m_dc(dc), m_saved(CreateRectRgn(0, 0, 0, 0)) {
    if (!m_saved) return;  // without a region to keep the old clip in, nothing is clipped
    m_had = GetClipRgn(dc, m_saved) == 1;
    IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
  }
  ~InsideClip() {
    if (!m_saved) return;
    SelectClipRgn(m_dc, m_had ? m_saved : nullptr);
    DeleteObject(m_saved);
  }
  InsideClip(const InsideClip&) = delete;
  InsideClip& operator=(const InsideClip&) = delete;

 private:
  HDC m_dc;
  HRGN m_saved;
  bool m_had = false;
};

}  // namespace

zbsStatus zflPrinterDevice::DrawJustifiedText(const zfdRect& box, int boxFlag, std::uint16_t style,
                                              std::uint16_t fieldKind, std::uint16_t fieldFlags,
                                              std::uint16_t moreFlags, std::uint16_t alignment, const char* text,
                                              int squeezeAllowed) {
  if (!m_dc) return zfl::kPrinterError;
  if (fieldKind == 23) return DrawButton(box.left, box.top, box.Width(), box.Height(), 0);
  // The inside of the box: the layout's box around a field's place has thin
  // edges inside the place, half a line in from it (as the page mapper
  // draws a box); they stay when a value is drawn again. The value's ink is
  // kept inside too (a comma's tail reaches below the baseline onto the
  // bottom edge), so that erasing the inside takes all of an old value.
  const std::int32_t thinX = GetLineWidth(1, 0), thinY = GetLineWidth(1, 1);
  const zfdRect inside{box.left + std::max<std::int32_t>(m_thickLine, thinX / 2 + thinX), box.top + thinY / 2 + thinY,
                       box.right - thinX / 2 - thinX, box.bottom - thinY / 2 - thinY};
  if (!m_keepBoxInteriors && inside.Width() > 0 && inside.Height() > 0) {
    if (const zbsStatus erased = EraseRect(inside.left, inside.top, inside.Width(), inside.Height())) return erased;
  }
  if (boxFlag) DrawBoxEdges(box);
  if (!m_textAllowed || !text) return zbs::kOk;
  InsideClip clip(m_dc, inside);
  const std::int32_t left = box.left + m_thickLine, right = box.right - m_thickLine - m_thickLine / 2;
  zflTextRun run{style, static_cast<std::uint16_t>(std::strlen(text)), text};
  const int italicMode = (moreFlags & 0x10) ? 1 : 0;
  std::int32_t width = 0, breaks = 0, squeeze = 0;
  const int justify = zfdAlignOf(alignment) == zfdTextAlign::kJustify ? 1 : 0;
  const bool fits = FitsFieldTexts();
  m_measureItalic = italicMode;
  bool spread = false;
  zbsStatus measured = MeasureTextRuns(right - left, &run, 1, &width, &breaks, nullptr, &squeeze,
                                       fits ? 0 : squeezeAllowed, justify, &spread);
  if (fits && measured == zbs::kOk && width > right - left)
    measured = FitFieldText(right - left, &run, &width, &breaks, &squeeze, justify, &spread);
  m_measureItalic = 0;
  if (measured != zbs::kOk) return measured;
  std::int32_t x = left, extra = 0;
  PlaceLine(left, right, width, breaks, spread, alignment, &x, &extra);
  SetTextAlign(m_dc, TA_BASELINE);
  SetTextColor(m_dc, GetMarkColour(fieldFlags, moreFlags));
  const std::int32_t baseline = box.bottom - m_thickLine - (boxFlag ? m_thinLine : 0);
  std::int32_t end = x;
  zbsStatus status = DrawRuns(x, baseline, &run, 1, squeeze, extra, breaks, italicMode, &end);
  if (status != zbs::kOk) return status;
  if (end - x > right - left) return zfd::kTextTooWide;
  return spread && (squeeze > 0 || extra < 0) ? zfd::kTextFitted : zbs::kOk;
}

zbsStatus zflPrinterDevice::FitFieldText(std::int32_t, zflTextRun*, std::int32_t*, std::int32_t*, std::int32_t*,
                                         int justify, bool* spread) {
  *spread = justify != 0;  // nothing is fitted: the text stays as measured
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::DrawText(const zfdRect& rect, const zfdTextDrawing& text) {
  if (text.Check() != zbs::kOk) return zbs::kBadArgument;
  // The parts of a caption are drawn one after the other on one line: a
  // blank goes between two parts that do not bring one of their own, so
  // that "First name" and "Last name" do not run together.
  static const char kBlank[] = " ";
  std::vector<zflTextRun> runs;
  runs.reserve(text.lineCount * 2u);
  for (std::uint16_t i = 0; i < text.lineCount; ++i) {
    const zflTextRun run{text.fonts[i].GetValue(), text.lengths[i], text.texts[i]};
    if (!runs.empty() && run.length > 0) {
      const zflTextRun& before = runs.back();
      const bool spaced = (before.length > 0 && before.text[before.length - 1] == ' ') || run.text[0] == ' ';
      if (before.length > 0 && !spaced) runs.push_back(zflTextRun{run.style, 1, kBlank});
    }
    runs.push_back(run);
  }
  return DrawLeaderText(rect, runs.data(), static_cast<int>(runs.size()), text.alignment, text.leader ? 1 : 0, 0);
}

void zflPrinterDevice::DrawBoxEdges(const zfdRect& box) {
  const std::int32_t t = std::max<std::int32_t>(1, m_thinLine);
  for (const zfdRect& e : {zfdRect{box.left, box.top, box.right, box.top + t},
                           zfdRect{box.left, box.bottom - t, box.right, box.bottom},
                           zfdRect{box.left, box.top, box.left + t, box.bottom},
                           zfdRect{box.right - t, box.top, box.right, box.bottom}}) {
    if (m_textAllowed && m_patternRects) {
      // an edge not painted leaves the box open; the page goes on
      (void)PaintRect(e.left, e.top, e.Width(), e.Height(), 0);
    } else if (m_graphicsAllowed) {
      (void)PatBlt(m_dc, e.left, e.top, e.Width(), e.Height(), BLACKNESS);
    }
  }
}

zbsStatus zflPrinterDevice::DrawCheckBoxes(const zfdRect& rect, const zfdFieldDrawing& field) {
  if (!m_dc) return zfl::kPrinterError;
  const std::int32_t t = std::max<std::int32_t>(1, m_thinLine);
  for (std::uint16_t n = 1; n <= field.boxes; ++n) {
    const zfdRect box = zfdBoxRect(rect, field.boxes, n);
    if (box.Width() <= 2 * t || box.Height() <= 2 * t) continue;
    if (!m_keepBoxInteriors) {
      if (const zbsStatus erased = EraseRect(box.left + t, box.top + t, box.Width() - 2 * t, box.Height() - 2 * t))
        return erased;
    }
    DrawBoxEdges(box);
    if (n != field.checked || !m_textAllowed) continue;
    // The mark: an upright bold "X" about two thirds as high as the box
    // (a capital is some 72 hundredths of its font's em), in the middle of
    // it.
    const zflFontStyle* style = GetFontStyle(kCheckMarkFontStyle);
    if (style == nullptr) continue;
    const std::int32_t full = static_cast<std::int32_t>(std::trunc(style->points * GetUnitX()));
    const std::int32_t em = std::max<std::int32_t>(1, (box.Height() - 2 * t) * 11 / 10);
    zbsStatus status = SelectFontForStyle(kCheckMarkFontStyle, std::max<std::int32_t>(0, full - em), nullptr, 2);
    if (status != zbs::kOk) return status;
    SIZE size{};
    if (!GetTextExtentPoint32(m_dc, "X", 1, &size)) return zfl::kPrinterError;
    const std::int32_t body = std::min(full, em) * 72 / 100;
    SetTextAlign(m_dc, TA_BASELINE);
    SetTextColor(m_dc, GetMarkColour(field.fieldFlags, field.cellFlags));
    SetTextJustification(m_dc, 0, 0);
    const std::int32_t x = box.left + (box.Width() - size.cx + 1) / 2;
    const std::int32_t baseline = box.top + (box.Height() + body) / 2;
    if (!TextOut(m_dc, x, baseline, "X", 1)) return zfl::kPrinterError;
  }
  return zbs::kOk;
}

zbsStatus zflPrinterDevice::DrawField(const zfdRect& rect, const zfdFieldDrawing& field) {
  if (field.boxes != 0) return DrawCheckBoxes(rect, field);
  // The place's kind code is the value's alignment (by the value type, an
  // amount goes to the right of its box, a check mark to the middle); the
  // value cell's flags are the more flags (an error mark red, an estimate
  // in italics).
  const std::uint16_t style = field.value ? field.value->GetValue() : 0;
  return DrawJustifiedText(rect, 0, style, field.fieldKind, field.fieldFlags, field.cellFlags, field.kindCode,
                           field.text, 1);
}

zbsStatus zflPrinterDevice::DrawButton(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                       std::uint16_t style) {
  if (!m_dc) return zfl::kPrinterError;
  if (!m_graphicsAllowed) return zbs::kOk;
  auto fill = [&](std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h, int sysColour) {
    if (w <= 0 || h <= 0) return;
    RECT r{l, t, l + w, t + h};
    HBRUSH brush = CreateSolidBrush(GetSysColor(sysColour));
    FillRect(m_dc, &r, brush);
    DeleteObject(brush);
  };
  const std::int32_t t = std::max<std::int32_t>(1, m_thinLine);
  std::int32_t l = x, top = y, w = width, h = height;
  if (style & 0x10) {
    const std::int32_t k = std::max<std::int32_t>(1, m_thickLine);
    fill(l, top, w, h, COLOR_BTNTEXT);
    l += k, top += k, w -= 2 * k, h -= 2 * k;
  }
  const bool pressed = (style & 0x0F) == 1;
  fill(l, top, w, h, COLOR_BTNFACE);
  const int lightEdge = pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
  const int darkEdge = pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
  fill(l, top, w, t, lightEdge);
  fill(l, top, t, h, lightEdge);
  fill(l, top + h - t, w, t, darkEdge);
  fill(l + w - t, top, t, h, darkEdge);
  return DrawAttachmentIcon(l, top, l + w, top + h);
}

zbsStatus zflPrinterDevice::DrawAttachmentIcon(std::int32_t x, std::int32_t y, std::int32_t right,
                                               std::int32_t bottom) {
  if (!m_dc) return zfl::kPrinterError;
  const std::int32_t t = std::max<std::int32_t>(1, m_thinLine);
  x += 2 * t, y += 2 * t, right -= 2 * t, bottom -= 2 * t;
  const std::int32_t height = bottom - y;
  if (height <= 0 || right <= x) return zbs::kOk;
  const std::int32_t width = std::min<std::int32_t>(right - x, height * 4 / 5);
  const std::int32_t left = x + (right - x - width) / 2;
  (void)PatBlt(m_dc, left, y, width, height, WHITENESS);
  (void)PatBlt(m_dc, left, y, width, t, BLACKNESS);
  (void)PatBlt(m_dc, left, bottom - t, width, t, BLACKNESS);
  (void)PatBlt(m_dc, left, y, t, height, BLACKNESS);
  (void)PatBlt(m_dc, left + width - t, y, t, height, BLACKNESS);
  const std::int32_t step = std::max<std::int32_t>(2 * t, height / 4);
  for (std::int32_t at = y + step; at < bottom - t; at += step) (void)PatBlt(m_dc, left, at, width, t, BLACKNESS);
  const std::int32_t corner = height / 4;
  (void)PatBlt(m_dc, left + width - corner, y, corner, corner, BLACKNESS);
  return zbs::kOk;
}
