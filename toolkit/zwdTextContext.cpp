/*
 * Makes one font for each run style, measures runs and fits them to a width for the rich-text
 * layout, and paints the laid-out runs. Device calls for measuring go through m_dc, which Layout
 * and DrawRuns attach while they work; m_selected remembers the font last selected, so that
 * neighbouring runs of one style cost a single SelectObject. The fonts have to exist before runs
 * are measured: the derived constructors call CreateFonts, and PrepareFonts makes them when the
 * normal one is absent.
 */
#include "toolkit/zwdTextContext.h"

#include <cstring>

#include "shell/framework/zafResString.h"
#include "toolkit/status.h"
#include "toolkit/zwdPicture.h"

zwdTextContext::~zwdTextContext() { DeleteFonts(); }

// The remembered font was selected in the previous DC. If it were kept, SelectRunFont could take
// the new DC as prepared and measure with whatever font that DC holds.
void zwdTextContext::SetCurrentDC(HDC dc) {
  m_dc = dc;
  m_selected = nullptr;
}

// Clears m_selected as well, since GDI may give a later font the same handle value, which
// SelectRunFont would then take as already selected.
void zwdTextContext::DeleteFonts() {
  for (auto& font : m_fonts) font.reset();
  m_selected = nullptr;
}

void zwdTextContext::CreateFonts(zbsStatus* status, HDC dc) {
  // Comes before DeleteFonts, so a refused call leaves the present fonts in place.
  if (!dc || *status) return;
  DeleteFonts();
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  LOGFONT description{};
  // A positive height asks GDI for the cell height, internal leading included; a negative one
  // would mean the character height.
  description.lfHeight = GetFontHeight();
  description.lfCharSet = ANSI_CHARSET;
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = PROOF_QUALITY;
  description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::string face = GetFaceName();
  // The structure starts zeroed and its last byte is never written, so a name that is cut still
  // ends in a null.
  std::strncpy(description.lfFaceName, face.c_str(), sizeof description.lfFaceName - 1);
  struct Made {
    FontKind kind;
    LONG weight;
    bool italic, underline;
  };
  const Made order[] = {{kBold, FW_BOLD, false, false},
                        {kNormal, FW_EXTRALIGHT, false, false},
                        {kUnderlined, FW_EXTRALIGHT, false, true},
                        {kItalic, FW_EXTRALIGHT, true, false},
                        {kBoldItalic, FW_BOLD, true, false}};
  for (const Made& made : order) {
    description.lfWeight = made.weight;
    description.lfItalic = made.italic ? 1 : 0;
    description.lfUnderline = made.underline ? 1 : 0;
    auto font = std::make_unique<afxFont>();
    if (font->CreateFontIndirect(&description))
      m_fonts[made.kind] = std::move(font);
    else
      *status = zwd::kFontNotMade;
  }
}

bool zwdTextContext::MakeFont(FontKind kind, const LOGFONT& description) {
  // The handle is forgotten before its font is deleted; a new font with the same handle value
  // would otherwise never be selected.
  if (m_selected && m_fonts[kind] && m_selected == m_fonts[kind]->GetSafeHandle()) m_selected = nullptr;
  m_fonts[kind].reset();
  auto font = std::make_unique<afxFont>();
  if (!font->CreateFontIndirect(&description)) return false;
  m_fonts[kind] = std::move(font);
  return true;
}

void zwdTextContext::PrepareFonts() {
  // The normal font stands for the whole set: when another kind alone is absent, nothing is made
  // again.
  if (m_fonts[kNormal]) return;
  HDC dc = GetDC();
  zbsStatus status = 0;
  CreateFonts(&status, dc);
  if (dc) ReleaseDC(dc);
}

void zwdTextContext::SelectRunFont(const ztfTextRun& run) {
  // Styles 1 and 2 win over the link, so a bold link gets the bold font without an underline and
  // shows as a link by its colour in DrawRuns.
  FontKind kind;
  if (run.IsStyle1())
    kind = run.IsStyle2() ? kBoldItalic : kBold;
  else
    kind = run.IsStyle2() ? kItalic : run.GetLink() ? kUnderlined : kNormal;
  HFONT font = GetFont(kind);
  if (!font || font == m_selected) return;
  if (m_dc) SelectObject(m_dc, font);
  m_selected = font;
}

bool zwdTextContext::Extent(const char* text, int count, SIZE* size) {
  *size = SIZE{0, 0};
  return m_dc && GetTextExtentPoint32(m_dc, text, count, size);
}

void zwdTextContext::MeasureRun(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent,
                                std::int32_t* height) {
  *width = *ascent = *height = 0;
  SelectRunFont(run);
  SIZE size;
  if (!run.GetText() || !Extent(run.GetChars(), run.GetLength(), &size)) return;
  *width = size.cx;
  *height = size.cy;
  TEXTMETRIC metrics{};
  // Read after SelectRunFont, so the ascent is that of the run's own font.
  GetTextMetrics(m_dc, &metrics);
  *ascent = metrics.tmAscent + metrics.tmExternalLeading;
}

void zwdTextContext::FitChars(const ztfTextRun& run, std::int32_t width, std::uint16_t* count) {
  if (!run.GetText() || run.GetLength() == 0) {
    *count = 0xFFFF;
    return;
  }
  SelectRunFont(run);
  const char* text = run.GetChars();
  int length = run.GetLength();
  SIZE size;
  // The result is not needed: without a DC the extent stays zero, and for any width from zero up
  // the whole run counts as fitting.
  Extent(text, length, &size);
  if (size.cx <= width) {
    *count = static_cast<std::uint16_t>(length);
    return;
  }
  // The longest prefix not wider than the width.
  int low = 0, high = length - 1, middle = 0;
  // A binary search over the last character's index. With five characters 10 wide each and a width
  // of 25, it tries index 2 (30, too wide), 0 (10) and 1 (20), then ends with index 1, a count of
  // 2.
  bool wider = false;
  while (low <= high) {
    middle = (low + high) / 2;
    Extent(text, middle + 1, &size);
    wider = size.cx > width;
    if (wider)
      high = middle - 1;
    else if (size.cx < width)
      low = middle + 1;
    else
      break;
  }
  // When the last probe was too wide, the index before it is the longest that fits; -1 gives a
  // count of 0.
  int index = wider ? middle - 1 : middle;
  *count = static_cast<std::uint16_t>(index + 1);
}

void zwdTextContext::Measure(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent,
                             std::int32_t* height) {
  MeasureRun(run, width, ascent, height);
}

std::uint16_t zwdTextContext::Fit(const ztfTextRun& run, std::int32_t width) {
  std::uint16_t count = 0;
  FitChars(run, width, &count);
  return count == 0xFFFF ? 0 : count;
}

void zwdTextContext::Layout(zbsStatus* status) {
  HDC dc = GetDC();
  if (!dc) return;
  // The base layout measures through Measure and Fit, which need the attached DC.
  SetCurrentDC(dc);
  ztfTextLayout::Layout(status);
  ReleaseDC(dc);
  SetCurrentDC(nullptr);
}

int zwdTextContext::GetLineHeight() {
  HDC dc = GetDC();
  if (!dc) return 0;
  // Without a normal font the DC's current font is measured.
  HGDIOBJ old = GetFont(kNormal) ? SelectObject(dc, GetFont(kNormal)) : nullptr;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  if (old) SelectObject(dc, old);
  ReleaseDC(dc);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

void zwdTextContext::DrawRuns(HDC dc, std::int32_t firstLine, std::int32_t lastLine, std::int32_t firstColumn,
                              std::int32_t lastColumn, COLORREF linkColour) {
  if (!dc) return;
  zwdPaletteSelector palette(dc, zwdApp::GetPaletteHandle());
  std::int32_t count = GetLineCount();
  if (count <= 0) return;
  if (lastLine - firstLine + 1 < count)
    lastLine = std::min(lastLine, count - 1);
  else
    lastLine = firstLine + count - 1;
  // Saved and restored directly, because SetCurrentDC would forget the font that is still selected
  // in the outer DC.
  HDC saved = m_dc;
  HFONT savedFont = m_selected;
  // Selected back at the end, so the caller's DC does not keep a font that this context may
  // delete.
  HGDIOBJ firstFont = GetCurrentObject(dc, OBJ_FONT);
  SetCurrentDC(dc);
  ztfRunSearch search;
  while (ztfTextRun* run = FindRunInRect(&search, firstLine, lastLine, firstColumn, lastColumn)) {
    SelectRunFont(*run);
    if (run->GetLink()) {
      COLORREF previous = SetTextColor(dc, linkColour);
      DrawRun(dc, *run);
      SetTextColor(dc, previous);
    } else {
      DrawRun(dc, *run);
    }
  }
  if (firstFont) SelectObject(dc, firstFont);
  m_dc = saved;
  m_selected = savedFont;
}

POINT zwdTextContext::GetLinePosition(std::int32_t line) const {
  if (line == 0) return POINT{0, 0};
  const ztfTextRun* run = FindRunByKey(line * 1000 + 1, true);
  return run ? POINT{run->GetX(), run->GetY()} : POINT{0, 0};
}

// ---- Screen ---------------------------------------------------------------------------------------

zwdScreenTextContext::zwdScreenTextContext(zbsStatus* status, std::uint16_t faceId) {
  if (*status) return;
  zafResString face;
  if ((*status = face.LoadString(faceId))) return;
  // Must be set before CreateFonts, which asks GetFaceName for it.
  m_face = face.GetText();
  HDC dc = GetDC();
  CreateFonts(status, dc);
  if (dc) ReleaseDC(dc);
}

void zwdScreenTextContext::DrawRun(HDC dc, const ztfTextRun& run) {
  if (!run.GetText()) return;
  TextOut(dc, run.GetX(), run.GetY(), run.GetChars(), run.GetLength());
}

// ---- Any DC ---------------------------------------------------------------------------------------

zwdDCTextContext::zwdDCTextContext(zbsStatus* status, HDC dc) {
  if (*status) return;
  // Handle and resolution come first because CreateFonts reads the face and height through them:
  // 600 dots per inch give 600 * 12 / 72 = 100.
  m_handle = dc;
  m_resolution = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  CreateFonts(status, dc);
}

std::string zwdDCTextContext::GetFaceName() {
  char face[20] = {};
  if (!m_handle || GetTextFace(m_handle, sizeof face, face) <= 0) return std::string();
  return std::string(face, strnlen(face, 19));
}

void zwdDCTextContext::DrawRun(HDC dc, const ztfTextRun& run) {
  // Compares the run's top edge, so a run that merely reaches below the offset is skipped too.
  if (!run.GetText() || run.GetY() < m_top) return;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  TextOut(dc, run.GetX(), run.GetY() - m_top + metrics.tmExternalLeading, run.GetChars(), run.GetLength());
}
