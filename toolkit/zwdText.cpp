/*
 * Draws a text item through one of two painters: one writes the text straight to the context, the
 * other renders it into an image that it keeps for later draws. The item picks its painter when it
 * first draws and drops it when its size, or more than the text of its style, changes. With a text
 * source it draws in pieces, calling Start, then NextPiece until there are no more, then End. The
 * source and the painters work on the item's one style, whose changed mark is cleared after a
 * draw.
 */
#include "toolkit/zwdText.h"

#include "foundation/alloc.h"
#include "toolkit/zwdRect.h"
#include "toolkit/zwdShared.h"

using namespace zwdRect;

namespace {

// The style's format with tab stops at its tab width when the text has a tab.
UINT TabbedFormat(const zwdTextStyle& style) {
  // DT_TABSTOP reads the tab width from bits 8 to 15 of the format: a width of 4 adds 0x400, and
  // the mask keeps larger values out of the other flags.
  UINT format = style.GetFormat();
  if (style.GetTabWidth() && style.GetText().find('\t') != std::string::npos)
    format |= DT_EXPANDTABS | DT_TABSTOP | (static_cast<UINT>(style.GetTabWidth() & 0xFF) << 8);
  return format;
}

// An effect's offset, 1 when none was given.
int EffectOffset(std::uint16_t offset) { return offset == zwdTextStyle::kNoOffset ? 1 : offset; }

}  // namespace

// ---- Painters -------------------------------------------------------------------------------------

void zwdTextPainter::Draw(zwdDrawContext& context, const RECT& rect) {
  zwdTextStyle& style = m_item->GetStyleOrDefault();
  RECT r = m_item->ToContextCoords(context, rect);
  const zwdLogFont& font = style.GetFont();
  // A successful Acquire is paired with a Release after the drawing; without a handle nothing is
  // drawn.
  HFONT handle = font.Acquire();
  if (!handle) return;
  context.DrawText(r, style.GetText(), handle, TabbedFormat(style), style.GetTextColor(), style.GetBackColor(),
                   style.GetBackMode() == 1 ? TRANSPARENT : OPAQUE);
  font.Release();
}

void zwdTextImagePainter::Draw(zwdDrawContext& context, const RECT& rect) {
  zwdTextStyle& style = m_item->GetStyleOrDefault();
  RECT r = m_item->ToContextCoords(context, rect);
  SIZE size{Width(r), Height(r)};
  bool twice = style.GetScale() != 1 && IsDIBContext(context);
  // Renders again only when the size, text or doubling differs; position and colours are set on
  // the kept image below. The font is not compared, so a change of font relies on DrawStyled
  // dropping the painter.
  if (!m_image || size.cx != m_size.cx || size.cy != m_size.cy || style.GetText() != m_text || twice != m_double) {
    // Dropped before the attempt, so a failure cannot leave an image of the old text, and the next
    // draw tries again.
    m_image.reset();
    const zwdLogFont& font = style.GetFont();
    HFONT handle = font.Acquire();
    if (!handle) return;
    std::uint16_t flags = 0;
    if (twice) flags |= zwdFontBitmap::kDouble;
    if (style.HasMnemonics()) flags |= zwdFontBitmap::kMnemonics;
    if (style.HasShadow()) flags |= zwdFontBitmap::kShadow;
    if (style.HasHighlight()) flags |= zwdFontBitmap::kHighlight;
    COLORREF back = style.IsAntiAliased() ? style.GetAntiAliasBackColor() : style.GetBackColor();
    zbsStatus status = 0;
    // The rendering is at the scale of the font: the rectangle in device
    // units, doubled inside the image when the font is.
    auto image = zbs::New<zwdTextImage>(&status, &status, style.GetText(), r, handle, TabbedFormat(style), flags, back,
                                        style.GetTabWidth());
    font.Release();
    if (!image || status) return;
    m_image = std::move(image);
    ++m_renders;
    m_size = size;
    m_text = style.GetText();
    m_double = twice;
  }
  COLORREF back = style.IsAntiAliased() ? style.GetAntiAliasBackColor() : style.GetBackColor();
  (void)m_image->SetColors(style.GetTextColor(), back, false);
  if (style.HasShadow()) {
    // A top byte of 1 marks a COLORREF as a palette index; only then do the style's own shades go
    // along.
    bool given = style.GetShadowColor() >> 24 == 1;
    m_image->SetShadow(style.GetShadowColor(), given ? style.GetShadowShades().data() : nullptr,
                       EffectOffset(style.GetShadowOffset()), false);
  }
  if (style.HasHighlight()) {
    bool given = style.GetHighlightColor() >> 24 == 1;
    m_image->SetHighlight(style.GetHighlightColor(), given ? style.GetHighlightShades().data() : nullptr,
                          EffectOffset(style.GetHighlightOffset()), false);
  }
  if (style.IsAntiAliased() && style.GetTextColor() >> 24 == 1) m_image->SetShades(style.GetAntiAliasShades().data(), false);
  m_image->MoveTo(r.left, r.top, false);
  // Opaque text gets its background before the image, since a later fill would cover the letters.
  if (style.GetBackMode() != 1) context.FillSolid(r, style.GetBackColor(), nullptr);
  context.DrawImageObject(r, m_image.get());
}

// ---- The item -------------------------------------------------------------------------------------

zwdText::zwdText() {
  m_type = kText;
  Own(zbs::New<zwdTextStyle>(nullptr));
}

zwdText::zwdText(const RECT& rect, const std::string& text, const zwdLogFont& font) {
  m_type = kText;
  zwdDraw::SetRect(rect);
  Own(zbs::New<zwdTextStyle>(nullptr, text, font));
}

// Own is not called for this style, so it stays the caller's and has to outlive the item.
zwdText::zwdText(const RECT& rect, zwdTextStyle* style) : m_style(style) {
  m_type = kText;
  zwdDraw::SetRect(rect);
}

zwdText::zwdText(const RECT& rect, zwdTextSource* source) : m_source(source) {
  m_type = kText;
  zwdDraw::SetRect(rect);
  Own(zbs::New<zwdTextStyle>(nullptr));
  // The allocation can come back empty; the item then has no style and Draw does nothing.
  if (m_style) {
    m_style->SetBackMode(TRANSPARENT);
    m_style->MarkChanged();
  }
}

zwdText::~zwdText() {
  // The painter reaches the style through the item, so it goes first.
  m_painter.reset();
  if (m_ownsStyle) delete m_style;
}

void zwdText::Own(std::unique_ptr<zwdTextStyle> style) {
  // Frees no earlier style, so it suits only an item that has none yet.
  m_style = style.release();
  m_ownsStyle = m_style != nullptr;
}

void zwdText::SetRect(const RECT& rect) {
  if (Same(rect, m_rect)) return;
  // A mere move keeps the painter and its image, which is just placed anew at the next draw.
  bool resized = Width(rect) != Width(m_rect) || Height(rect) != Height(m_rect);
  zwdDraw::SetRect(rect);
  if (resized) m_painter.reset();
}

bool zwdText::IsTransparent() const {
  bool transparent = GetStyleOrDefault().GetBackMode() == TRANSPARENT;
  // Asking also brings the item's own transparency flag up to date with the style, hence the cast
  // in a const method.
  const_cast<zwdText*>(this)->SetTransparent(transparent);
  return transparent;
}

void zwdText::Draw(zwdDrawContext& context) {
  if (!m_style) return;
  if (!m_source) {
    DrawStyled(context, m_rect);
    return;
  }
  // The source works in coordinates that start at 0; the item's corner is added as each piece is
  // drawn.
  RECT rect{0, 0, Width(m_rect), Height(m_rect)};
  COLORREF back = 0;
  bool twice = m_source->GetBackColor(&back) && IsDIBContext(context);
  if (twice) {
    m_style->SetColors(m_style->GetTextColor(), back);
    // The source lays out at double size here, so an item of 100 by 20 is offered as 200 by 40.
    rect.right *= 2;
    rect.bottom *= 2;
  } else {
    m_source->SetEnabled(false);
  }
  if (m_source->Start(*m_style, rect)) {
    RECT piece{};
    while (m_source->NextPiece(*m_style, &piece)) {
      if (twice) {
        int w = Width(piece), h = Height(piece);
        piece.left /= 2;
        piece.top /= 2;
        // Back to the item's scale, with odd sizes rounded up so that the last column or row is
        // kept: 21 wide becomes 10 + 1 = 11.
        piece.right = piece.left + w / 2 + (w % 2);
        piece.bottom = piece.top + h / 2 + (h % 2);
      }
      DrawStyled(context, Offset(piece, m_rect.left, m_rect.top));
    }
  }
  // Runs even when Start returned false.
  m_source->End();
}

void zwdText::DrawStyled(zwdDrawContext& context, const RECT& rect) {
  // The choice of painter depends on the style's effects, so such a change calls for a new one. A
  // change of text alone keeps it, as the image painter compares the text itself.
  if (m_painter && m_style && m_style->IsChanged() && !m_style->IsTextOnly()) m_painter.reset();
  zwdTextPainter* painter = CreatePainter(context);
  if (!painter) return;
  painter->Draw(context, rect);
  if (m_style) m_style->ClearChanged();
}

zwdTextPainter* zwdText::CreatePainter(zwdDrawContext& context) {
  // An existing painter is returned whatever the context, so the first choice holds until a resize
  // or a style change drops it.
  if (m_painter) return m_painter.get();
  if (!m_style) return nullptr;
  if ((m_style->IsAntiAliased() && IsDIBContext(context)) || m_style->HasShadow() || m_style->HasHighlight() ||
      context.IsOffscreen())
    m_painter = zbs::New<zwdTextImagePainter>(nullptr, this);
  else
    m_painter = zbs::New<zwdTextPainter>(nullptr, this);
  return m_painter.get();
}

bool zwdText::FitToStyle(SIZE* size) {
  zwdTextStyle& style = GetStyleOrDefault();
  style.PrepareForItem(this);
  if (!style.Measure(size)) return false;
  if (style.HasShadow()) {
    size->cx += style.GetShadowOffset();
    size->cy += style.GetShadowOffset();
  }
  if (style.HasHighlight()) {
    size->cx += style.GetHighlightOffset();
    size->cy += style.GetHighlightOffset();
  }
  // False means either that measuring failed or that the size already fits; true means that the
  // rect has changed.
  if (size->cx == Width(m_rect) && size->cy == Height(m_rect)) return false;
  SetRect(RECT{m_rect.left, m_rect.top, m_rect.left + size->cx, m_rect.top + size->cy});
  return true;
}

bool zwdText::UpdateLayout() {
  // Saved before FitToStyle changes the rect. Both areas are invalidated, or a text that shrinks
  // would leave its old edge on screen.
  RECT old = m_rect;
  SIZE size{};
  if (!FitToStyle(&size)) return false;
  InvalidateArea(old);
  InvalidateArea(m_rect);
  MarkDirty(true);
  return true;
}

// ---- Text sources ---------------------------------------------------------------------------------

void zwdTextSource::Setup(const zwdDraw* item, COLORREF back) {
  m_enabled = zwdGetDrawOptions().IsOffscreenDIB() && item && item->IsBuffered();
  m_back = back;
}

bool zwdTextSource::GetBackColor(COLORREF* colour) const {
  // When disabled, *colour is left untouched, so callers must look at the result first.
  if (m_enabled) *colour = m_back;
  return m_enabled;
}

bool zwdTextSource::Measure(zwdTextStyle& style, SIZE* size) {
  // Doubles only a style still at scale 1, so measuring repeatedly does not enlarge it again.
  if (m_enabled && style.GetScale() == 1) style.DoubleForAntiAlias();
  return style.MeasureText(size, style.GetText());
}
