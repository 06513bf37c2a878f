/*
 * Styles and context point at each other: the context's constructor binds it to the styles and
 * builds fonts from them, and the styles then draw by walking the bound context's runs. A walk is
 * Start, NextPiece until it answers false, then End, which lead to BeginRuns, NextRun and EndRuns
 * over one search object. The styles must outlive the context, whose destructor still reads them.
 */
#include "interviewui/resources/ztrPaneText.h"

#include <string>

#include "foundation/alloc.h"
#include "toolkit/status.h"
#include "toolkit/zwdTextView.h"

// ---- The style set --------------------------------------------------------------------------

ztrPaneTextStyles::ztrPaneTextStyles(const ztrScreenColors* colours, const LOGFONT& base, std::uint32_t alternate)
    : m_colours(colours), m_alternate(alternate) {
  SetBaseFont(base);
}

ztrPaneTextStyles::~ztrPaneTextStyles() = default;

// Refilling all five first drops earlier changes, but attributes of the base font carry over: an
// underlined base leaves every style underlined.
void ztrPaneTextStyles::SetBaseFont(const LOGFONT& font) {
  m_fonts.fill(font);
  m_fonts[kBoldItalic].lfWeight = FW_BOLD;
  m_fonts[kBoldItalic].lfItalic = 1;
  m_fonts[kBold].lfWeight = FW_BOLD;
  m_fonts[kLink].lfUnderline = 1;
  m_fonts[kItalic].lfItalic = 1;
}

int ztrPaneTextStyles::GetFontHeight() const {
  int height = m_fonts[kPlain].lfHeight;
  // Doubling keeps the sign of lfHeight, so -12 becomes -24.
  return IsEnabled() ? 2 * height : height;
}

// Bold and italic win over the link test, so a bold link gets kBold and loses the underline that
// kLink would add.
int ztrPaneTextStyles::GetStyleIndex(const ztfTextRun& run) {
  if (run.IsStyle1()) return run.IsStyle2() ? kBoldItalic : kBold;
  if (run.IsStyle2()) return kItalic;
  return run.GetLink() ? kLink : kPlain;
}

bool ztrPaneTextStyles::Start(zwdTextStyle& style, const RECT& rect) {
  if (!m_context) return false;
  style.MarkChanged();
  style.Enable(true);
  return m_context->BeginRuns(rect);
}

bool ztrPaneTextStyles::NextPiece(zwdTextStyle& style, RECT* rect) {
  // Without a context there is nothing to hand out (a walk that answered
  // "more" here would never end).
  if (!m_context) return false;
  ztfTextRun* run = m_context->NextRun();
  if (!run) return false;
  zwdLogFont font;
  static_cast<LOGFONT&>(font) = m_fonts[static_cast<std::size_t>(GetStyleIndex(*run))];
  style.SetFont(font);
  style.SetText(run->GetText() ? std::string(run->GetChars(), run->GetLength()) : std::string());
  style.SetFormat(style.GetFormat() & ~static_cast<UINT>(DT_WORDBREAK));
  // The link is tested apart from the font style, so a bold link still gets the link colour, even
  // in a pane with an alternate value.
  int slot = run->GetLink() ? kLinkSlot : m_alternate ? kAlternateSlot : kNormalSlot;
  COLORREF colour = m_colours ? m_colours->GetColor(slot) : 0;
  style.SetColors(colour, style.GetBackColor());
  rect->left = run->GetX();
  // Only the top moves by the gap: a run at y 10 with height 16 gets a rectangle from 12 to 26.
  rect->top = run->GetY() + kLineGap;
  rect->right = run->GetX() + run->GetWidth();
  rect->bottom = run->GetY() + run->GetHeight();
  return true;
}

void ztrPaneTextStyles::End() {
  if (m_context) m_context->EndRuns();
}

// ---- The text context -----------------------------------------------------------------------

ztrPaneTextContext::ztrPaneTextContext(zbsStatus* status, ztrPaneTextStyles* styles)
    : zwdScreenTextContext(status, zwdTextView::kFaceString), m_styles(styles) {
  // Binding comes before the status check, so the styles know this context even when its base
  // failed to construct.
  m_styles->Bind(this);
  if (*status) return;
  HDC dc = GetDC();
  CreateFonts(status, dc);
  if (dc) ReleaseDC(dc);
}

ztrPaneTextContext::~ztrPaneTextContext() {
  // A context made later on the same styles has replaced this binding, and clearing it then would
  // stop that one's drawing.
  if (m_styles->GetContext() == this) m_styles->Bind(nullptr);
}

void ztrPaneTextContext::CreateFonts(zbsStatus* status, HDC dc) {
  if (!dc || *status) return;
  DeleteFonts();
  int height = GetFontHeight();
  // The same number picks the style and the font kind, so both enumerations must keep the same
  // order.
  for (int kind = 0; kind < kFontKinds; ++kind) {
    LOGFONT description = m_styles->GetLogFont(kind);
    description.lfHeight = height;
    // The loop goes on after a failure, and a later success does not clear the status.
    if (!MakeFont(static_cast<FontKind>(kind), description)) *status = zwd::kFontNotMade;
  }
}

void ztrPaneTextContext::MeasureRun(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent,
                                    std::int32_t* height) {
  zwdScreenTextContext::MeasureRun(run, width, ascent, height);
  *height += m_styles->GetLineGap();
}

bool ztrPaneTextContext::BeginRuns(const RECT& rect) {
  if (GetRunCount() == 0) return false;
  // The search object carries the walk's position between NextRun calls, so each walk needs a
  // fresh one.
  m_search = zbs::New<ztfRunSearch>(nullptr);
  if (!m_search) return false;
  m_rect = rect;
  return true;
}

ztfTextRun* ztrPaneTextContext::NextRun() {
  if (!m_search) return nullptr;
  return FindRunInRect(m_search.get(), m_rect.top, m_rect.bottom, m_rect.left, m_rect.right);
}

// Once the search is gone, NextRun answers null until BeginRuns is called again.
void ztrPaneTextContext::EndRuns() { m_search.reset(); }

// ---- The plain context ----------------------------------------------------------------------

ztrPlainPaneTextContext::ztrPlainPaneTextContext(zbsStatus* status, ztrPaneTextStyles* styles)
    : ztrPaneTextContext(status, styles) {
  // While the base constructor runs, its virtual call reaches the base CreateFonts, so the fonts
  // must be made again here to get the plain faces.
  if (*status) return;
  HDC dc = GetDC();
  CreateFonts(status, dc);
  if (dc) ReleaseDC(dc);
}

void ztrPlainPaneTextContext::CreateFonts(zbsStatus* status, HDC dc) {
  if (!dc || *status) return;
  DeleteFonts();
  LOGFONT description = m_styles->GetLogFont(ztrPaneTextStyles::kPlain);
  description.lfHeight = GetFontHeight();
  // Every run in the plain face, but only links underlined: the pane's base
  // font may be an underlined one (the FAQ area's), and prose beside a
  // question underlined throughout read as one long link.
  for (int kind = 0; kind < kFontKinds; ++kind) {
    description.lfUnderline = kind == kUnderlined ? 1 : 0;
    if (!MakeFont(static_cast<FontKind>(kind), description)) *status = zwd::kFontNotMade;
  }
}

void ztrPlainPaneTextContext::MeasureRun(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent,
                                         std::int32_t* height) {
  // Calling the grandparent skips the line gap: a measured height of 16 becomes 15 here, against
  // 18 in the parent context.
  zwdScreenTextContext::MeasureRun(run, width, ascent, height);
  *height -= 1;
}

COLORREF ztrPlainPaneTextContext::GetRunColor(const ztfTextRun& run) const {
  if (!run.GetLink()) return 0;
  // Links are compared by address, so the marked pointer must be the very object the run holds.
  // COLORREF keeps blue above green above red, which makes 0x02FF0000 pure blue.
  return run.GetLink() == m_marked ? 0x02FF0000 : 0x027B5539;
}

void ztrPlainPaneTextContext::DrawRun(HDC dc, const ztfTextRun& run) {
  if (!run.GetLink()) {
    zwdScreenTextContext::DrawRun(dc, run);
    return;
  }
  COLORREF previous = SetTextColor(dc, GetRunColor(run));
  zwdScreenTextContext::DrawRun(dc, run);
  // Runs without a link draw in whatever colour the DC has, so leaving the link colour set would
  // tint the text that follows.
  SetTextColor(dc, previous);
}

// Reads the same flag as the styles' GetFontHeight, so font size and layout scale double together.
int ztrPaneTextContext::GetScale() const { return m_styles->IsEnabled() ? 2 : 1; }
