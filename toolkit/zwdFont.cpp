/*
 * Turns font descriptions into shared fonts and measures text with them. Acquire looks for a
 * description among the active holders, then among the released ones, and only then makes a new
 * holder; Release moves a holder with no references left to the released list. Measuring goes
 * through Select, which holds a reference of the cache's own on the font in the memory DC. The
 * measuring and counting methods of zwdLogFont pass on to the program's one cache.
 */
#include "toolkit/zwdFont.h"

#include <algorithm>
#include <cstring>

#include "shell/framework/zafResString.h"

void zwdLogFont::Init() {
  static_cast<LOGFONT&>(*this) = LOGFONT{};
  lfHeight = 10;
  lfWeight = kNormal;
}

void zwdLogFont::Set(const char* face, int height, bool bold) {
  Init();
  if (face) {
    // LF_FACESIZE is 32, so a name of 40 characters keeps its first 31 and the last place stays
    // free for the terminator.
    std::size_t n = std::min<std::size_t>(std::strlen(face), LF_FACESIZE - 1);
    std::memcpy(lfFaceName, face, n);
    lfFaceName[n] = '\0';
  }
  lfHeight = height;
  if (bold) lfWeight = kBold;
}

bool zwdLogFont::SetFromResource(std::uint16_t faceId, int height, bool bold) {
  zbsStatus status = 0;
  zafResString face(&status, faceId);
  bool ok = status == 0;
  Set(ok ? face.GetText() : nullptr, height, bold);
  return ok;
}

bool zwdLogFont::Equals(const zwdLogFont& other) const {
  return std::strncmp(lfFaceName, other.lfFaceName, LF_FACESIZE) == 0 &&
         std::memcmp(this, &other, offsetof(LOGFONT, lfFaceName)) == 0;
}

std::unique_ptr<afxFont> zwdLogFont::CreateFont() const {
  auto font = std::make_unique<afxFont>();
  if (!font->Attach(::CreateFont(lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight, lfItalic,
                                 lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision,
                                 lfQuality, lfPitchAndFamily, lfFaceName)))
    return nullptr;
  return font;
}

HFONT zwdLogFont::Acquire() const { return zwdGetFontCache().Acquire(*this); }
std::uint16_t zwdLogFont::Release() const { return zwdGetFontCache().Release(*this); }
int zwdLogFont::MeasureText(const char* text, SIZE* size) const {
  return zwdGetFontCache().Measure(*this, text, size);
}
int zwdLogFont::MeasureTextFormatted(const char* text, int* width, UINT format) const {
  return zwdGetFontCache().MeasureFormatted(*this, text, width, format);
}

bool GetLogFont(HFONT font, zwdLogFont* out) {
  LOGFONT lf;
  // On failure the caller's description is left as it was.
  if (!font || ::GetObject(font, sizeof lf, &lf) <= 0) return false;
  static_cast<LOGFONT&>(*out) = lf;
  return true;
}

afxFont* zwdFontHolder::GetFont() {
  if (!m_font) m_font = m_maker ? m_maker(m_description) : m_description.CreateFont();
  return m_font.get();
}

namespace {

using Holders = std::vector<std::unique_ptr<zwdFontHolder>>;

Holders::iterator Find(Holders& list, const zwdLogFont& description) {
  return std::find_if(list.begin(), list.end(), [&](const auto& h) { return h->m_description.Equals(description); });
}

}  // namespace

zwdFontCache::~zwdFontCache() {
  // A font cannot be deleted while a DC has it selected, so the DC gets its first font back before
  // the holders go.
  if (m_dc.GetSafeHdc() && m_firstFont) ::SelectObject(m_dc.GetSafeHdc(), m_firstFont);
  if (m_selectedEntry) Release(m_selected);
  m_active.clear();
  m_released.clear();
}

HFONT zwdFontCache::Acquire(const zwdLogFont& description) {
  zwdFontHolder* holder = nullptr;
  auto active = Find(m_active, description);
  if (active != m_active.end()) {
    holder = active->get();
  } else {
    std::unique_ptr<zwdFontHolder> taken;
    auto released = Find(m_released, description);
    if (released != m_released.end()) {
      // The holder moves with its font already made, so reuse costs no new font; its count is 0
      // here and becomes 1 below.
      taken = std::move(*released);
      m_released.erase(released);
    } else {
      taken = std::make_unique<zwdFontHolder>(description, m_maker);
    }
    holder = taken.get();
    m_active.push_back(std::move(taken));
  }
  // The count rises even when the font cannot be made, so a null answer needs a Release as well.
  ++holder->m_refs;
  afxFont* font = holder->GetFont();
  return font ? font->GetSafeHandle() : nullptr;
}

std::uint16_t zwdFontCache::Release(const zwdLogFont& description) {
  auto it = Find(m_active, description);
  if (it == m_active.end()) return 0;
  zwdFontHolder* holder = it->get();
  if (holder->m_refs > 0) --holder->m_refs;
  if (holder->m_refs > 0) return static_cast<std::uint16_t>(holder->m_refs);
  std::unique_ptr<zwdFontHolder> gone = std::move(*it);
  m_active.erase(it);
  if (m_limit == 0) return 0;
  // With a limit of 10 and ten fonts waiting, the one at the front, released longest ago, is
  // deleted before the new one joins the end.
  if (m_released.size() >= m_limit) m_released.erase(m_released.begin());
  m_released.push_back(std::move(gone));
  return 0;
}

afxDC* zwdFontCache::GetMemoryDC() {
  if (m_dcState == DcState::kNotTried)
    m_dcState = m_dc.CreateCompatibleDC(nullptr) ? DcState::kMade : DcState::kFailed;
  return &m_dc;
}

bool zwdFontCache::Select(const zwdLogFont& description) {
  if (m_selectedEntry && m_selected.Equals(description)) return true;
  HFONT font = Acquire(description);
  if (!font) {
    // Gives back the reference Acquire counted. The font selected before stays in the DC with its
    // own reference.
    Release(description);
    return false;
  }
  HGDIOBJ previous = ::SelectObject(GetMemoryDC()->GetSafeHdc(), font);
  if (m_selectedEntry) {
    // The previous description may equal none now; release it after the
    // new one is held so a shared holder is not dropped.
    zwdLogFont old = m_selected;
    Release(old);
  } else {
    m_firstFont = previous;
  }
  m_selected = description;
  auto it = Find(m_active, description);
  // The entry marks that the DC holds a font of the cache; while it is null, the next Select takes
  // the handle it replaces as the DC's first font.
  m_selectedEntry = it != m_active.end() ? it->get() : nullptr;
  return true;
}

int zwdFontCache::Measure(const zwdLogFont& description, const char* text, SIZE* size) {
  if (!text || !Select(description)) return 0;
  SIZE s{};
  ::GetTextExtentPoint(m_dc.GetSafeHdc(), text, static_cast<int>(std::strlen(text)), &s);
  *size = s;
  return 1;
}

int zwdFontCache::MeasureFormatted(const zwdLogFont& description, const char* text, int* width, UINT format) {
  if (!text || !Select(description)) return 0;
  RECT rc{0, 0, *width, 0};
  // DT_CALCRECT makes DrawText only size the rectangle: a text wrapped at a width of 150 whose
  // widest line takes 120 leaves 120 in the width and the height of its lines as the answer.
  format = (format & ~UINT{DT_TABSTOP}) | DT_CALCRECT;
  ::DrawText(m_dc.GetSafeHdc(), text, static_cast<int>(std::strlen(text)), &rc, format);
  *width = rc.right - rc.left;
  return rc.bottom - rc.top;
}

zwdFontCache& zwdGetFontCache() {
  // Lives to the end of the run: its fonts hold faces of the drawing layer,
  // which must not be freed after the font system has ended (a face whose
  // font file was removed during the run is owned by it alone).
  static auto* cache = new zwdFontCache(10);
  return *cache;
}
