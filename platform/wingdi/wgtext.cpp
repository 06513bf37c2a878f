// Fonts and text: LOGFONT objects, the face substitution table, the
// fixed-metrics backend, measuring and drawing text, and DrawText.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>

#include "platform/wingdi/wgimpl.h"

namespace {

std::shared_ptr<wgFontBackend> g_backend;
int g_generation = 0;

// Realised faces by LOGFONT, kept across font objects: windows and devices
// make their fonts anew for every paint (and text squeezed into its box
// tries one height after another), and realising a face (matching the
// family, loading and hinting its glyphs) costs far more than drawing with
// it. The most recently used faces are kept, enough for the fonts of a page
// at a high zoom; a face still selected into a font object lives on with it
// when the cache lets it go. The cache is emptied when the backend or the
// set of added faces changes.
class FaceCache {
 public:
  static constexpr std::size_t kCapacity = 256;

  std::shared_ptr<wgFontFace> Find(const LOGFONT& lf) {
    auto it = m_index.find(Key(lf));
    if (it == m_index.end()) return nullptr;
    m_order.splice(m_order.begin(), m_order, it->second);
    return it->second->face;
  }
  void Add(const LOGFONT& lf, std::shared_ptr<wgFontFace> face) {
    if (m_order.size() >= kCapacity) {
      m_index.erase(m_order.back().key);
      m_order.pop_back();
    }
    m_order.push_front(Entry{Key(lf), std::move(face)});
    m_index[m_order.front().key] = m_order.begin();
  }
  void Clear() {
    m_index.clear();
    m_order.clear();
  }

 private:
  // Every field of the LOGFONT, the face name up to its end.
  static std::string Key(const LOGFONT& lf) {
    const LONG numbers[] = {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight};
    const BYTE bytes[] = {lf.lfItalic,        lf.lfUnderline,    lf.lfStrikeOut, lf.lfCharSet,
                          lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily};
    std::string key(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    key.append(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    return key;
  }
  struct Entry {
    std::string key;
    std::shared_ptr<wgFontFace> face;
  };
  std::list<Entry> m_order;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

FaceCache& Faces() {
  static auto* cache = new FaceCache();  // lives to the end of the run
  return *cache;
}

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// ---- The fixed-metrics backend ----------------------------------------------

class FixedFace : public wgFontFace {
 public:
  explicit FixedFace(const LOGFONT& lf) {
    int height = std::clamp<LONG>(lf.lfHeight, -wgMaxFontPixels, wgMaxFontPixels);
    int em = height < 0 ? -height : height > 0 ? std::max(1, height * 4 / 5) : 12;
    m_tm.tmInternalLeading = em / 4;
    m_tm.tmHeight = em + em / 4;
    m_tm.tmAscent = m_tm.tmHeight * 4 / 5;
    m_tm.tmDescent = m_tm.tmHeight - m_tm.tmAscent;
    m_tm.tmExternalLeading = em / 8;
    m_tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    m_advance = (lf.lfWidth > 0 ? std::min<LONG>(lf.lfWidth, wgMaxFontPixels) : (em + 1) / 2) + (m_tm.tmWeight > 550 ? 1 : 0);
    m_tm.tmAveCharWidth = m_advance;
    m_tm.tmMaxCharWidth = m_advance;
    m_tm.tmItalic = lf.lfItalic;
    m_tm.tmUnderlined = lf.lfUnderline;
    m_tm.tmStruckOut = lf.lfStrikeOut;
    m_tm.tmPitchAndFamily = lf.lfPitchAndFamily;
    m_tm.tmCharSet = lf.lfCharSet;
    m_face = lf.lfFaceName;
  }
  const TEXTMETRIC& Metrics() const override { return m_tm; }
  int Advance(char32_t ch) const override { return ch < 0x20 ? 0 : m_advance; }
  std::string FaceName() const override { return m_face; }
  void Draw(const wgGlyphTarget& t, int x, int y, std::u32string_view text, const int* advances,
            std::uint32_t colour) const override {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] > 0x20) {
        RECT box{x, y + m_tm.tmInternalLeading, x + std::max(1, Advance(text[i]) - 1), y + m_tm.tmAscent};
        for (int c = 0; c < t.clipCount; ++c) {
          RECT r;
          if (!IntersectRect(&r, &box, &t.clips[c])) continue;
          for (int py = r.top; py < r.bottom; ++py)
            std::fill(t.pixels + static_cast<std::size_t>(py) * t.stride + r.left,
                      t.pixels + static_cast<std::size_t>(py) * t.stride + r.right, 0xFF000000u | colour);
        }
      }
      x += advances[i];
    }
  }

 private:
  TEXTMETRIC m_tm;
  int m_advance = 1;
  std::string m_face;
};

class FixedBackend : public wgFontBackend {
 public:
  std::unique_ptr<wgFontFace> Realise(const LOGFONT& lf) override { return std::make_unique<FixedFace>(lf); }
};

wgFontObj* Font(HFONT h) { return static_cast<wgFontObj*>(wgi::Obj(h, wgKind::Font)); }

}  // namespace

void wgSetFontBackend(std::shared_ptr<wgFontBackend> backend) {
  g_backend = std::move(backend);
  ++g_generation;
  Faces().Clear();
}

std::shared_ptr<wgFontBackend> wgGetFontBackend() {
  if (!g_backend) g_backend = wgQtFontBackend();
  return g_backend;
}

std::shared_ptr<wgFontBackend> wgFixedFontBackend() { return std::make_shared<FixedBackend>(); }

namespace {
std::vector<std::string>& AddedFaces() {
  static auto* faces = new std::vector<std::string>();
  return *faces;
}
}  // namespace

// An added family can change which face a name is realised with.
void wgRegisterFace(const std::string& family) {
  AddedFaces().push_back(family);
  Faces().Clear();
}

void wgUnregisterFace(const std::string& family) {
  auto& faces = AddedFaces();
  for (auto it = faces.begin(); it != faces.end(); ++it)
    if (*it == family) {
      faces.erase(it);
      Faces().Clear();
      return;
    }
}

bool wgKnownFace(const char* face, std::string* substitute) {
  static const struct {
    const char* name;
    const char* face;
  } kTable[] = {
      {"MS Sans Serif", "Liberation Sans"}, {"Arial", "Liberation Sans"},
      {"Helvetica", "Liberation Sans"},     {"Helv", "Liberation Sans"},
      {"System", "Liberation Sans"},        {"MS Shell Dlg", "Liberation Sans"},
      {"Tahoma", "Liberation Sans"},        {"Small Fonts", "DejaVu Sans"},
      {"Parvane", "Liberation Sans"},       {"Arial Narrow", "Liberation Sans Narrow"},
      {"Parvane Condensed", "Liberation Sans Narrow"},
      {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
      {"MS Serif", "Liberation Serif"},     {"Tms Rmn", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},   {"Courier", "Liberation Mono"},
      {"Fixedsys", "Liberation Mono"},      {"Terminal", "Liberation Mono"},
      {"Parvane Mono", "Liberation Mono"},  {"Parvane Pi", "DejaVu Sans"},
      {"Symbol", "DejaVu Sans"},            {"Wingdings", "DejaVu Sans"},
      {"OCR-A", "DejaVu Sans Mono"},        {"Liberation Sans", "Liberation Sans"},
      {"Liberation Sans Narrow", "Liberation Sans Narrow"},
      {"Liberation Serif", "Liberation Serif"}, {"Liberation Mono", "Liberation Mono"},
      {"DejaVu Sans", "DejaVu Sans"},       {"DejaVu Serif", "DejaVu Serif"},
      {"DejaVu Sans Mono", "DejaVu Sans Mono"},
  };
  // A face added at run time is drawn with itself, even where the table
  // names a stand-in for it (the forms fonts the program installs).
  for (const std::string& added : AddedFaces())
    if (EqualNoCase(face, added.c_str())) {
      if (substitute) *substitute = added;
      return true;
    }
  for (const auto& e : kTable)
    if (EqualNoCase(face, e.name)) {
      if (substitute) *substitute = e.face;
      return true;
    }
  return false;
}

std::string wgSubstituteFace(const LOGFONT& lf) {
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  std::string known;
  if (wgKnownFace(face, &known)) return known;
  if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
    return "Liberation Mono";
  if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return "Liberation Serif";
  return "Liberation Sans";
}

namespace {
// The character at text[i] and its length in bytes; a byte that does not
// start a whole UTF-8 sequence is a Latin-1 character of its own.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t* length) {
  auto b = static_cast<unsigned char>(text[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  bool ok = len > 0 && i + static_cast<std::size_t>(len) <= text.size();
  for (int k = 1; ok && k < len; ++k) {
    auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((n & 0xC0) != 0x80) ok = false;
    c = c << 6 | (n & 0x3F);
  }
  *length = ok ? static_cast<std::size_t>(len) : 1;
  return ok ? c : b;
}
}  // namespace

std::u32string wgDecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0, len = 0; i < text.size(); i += len) out.push_back(DecodeAt(text, i, &len));
  return out;
}

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return nullptr;
  auto* f = new wgFontObj;
  f->lf = *font;
  f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  wgi::RegisterObject(f);
  return f;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

namespace wgi {
const wgFontFace* Face(const HDC__* dc) {
  wgFontObj* f = dc ? Font(dc->s.font) : nullptr;
  if (!f) return nullptr;
  if (!f->face || f->generation != g_generation) {
    f->face = Faces().Find(f->lf);
    if (!f->face) {
      f->face = wgGetFontBackend()->Realise(f->lf);
      if (f->face) Faces().Add(f->lf, f->face);
    }
    f->generation = g_generation;
  }
  return f->face.get();
}
}  // namespace wgi

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  const wgFontFace* face = wgi::Face(wgi::Dc(dc));
  if (!face || !metrics) return 0;
  *metrics = face->Metrics();
  // The font is digitized for the device's resolution, as on a printer.
  const int x = GetDeviceCaps(dc, LOGPIXELSX);
  const int y = GetDeviceCaps(dc, LOGPIXELSY);
  if (x > 0) metrics->tmDigitizedAspectX = x;
  if (y > 0) metrics->tmDigitizedAspectY = y;
  return 1;
}

int GetTextFace(HDC dc, int size, char* out) {
  const wgFontFace* face = wgi::Face(wgi::Dc(dc));
  if (!face) return 0;
  std::string name = face->FaceName();
  if (!out) return static_cast<int>(name.size()) + 1;
  if (size <= 0) return 0;
  std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

namespace {

std::u32string Decode(const char* text, int count) {
  if (!text) return {};
  std::size_t n = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  return wgDecodeUtf8(std::string_view(text, n));
}

// Decodes a text into local when it is short ASCII (most captions and
// rows), else into heap; answers the characters.
template <std::size_t N>
std::u32string_view DecodeShort(const char* text, int count, char32_t (&local)[N], std::u32string* heap) {
  if (!text) return {};
  const std::size_t n = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  if (n <= N) {
    std::size_t i = 0;
    for (; i < n && static_cast<unsigned char>(text[i]) < 0x80; ++i) local[i] = static_cast<char32_t>(text[i]);
    if (i == n) return std::u32string_view(local, n);
  }
  *heap = wgDecodeUtf8(std::string_view(text, n));
  return *heap;
}

int Width(const wgFontFace* face, std::u32string_view text) {
  int w = 0;
  for (char32_t c : text) w += face->Advance(c);
  return w;
}

// Draws a run of text with its cell's top-left at device (x, y), limited to
// the clip (and to limit when given); fills the cells when opaque.
void DrawRun(HDC__* d, const wgFontFace* face, int x, int y, std::u32string_view text,
             const int* dx, const RECT* limit, bool opaque, int underlineIndex = -1,
             bool textOnlyUnderline = false) {
  wgBitmapObj* dest = wgi::RawSurface(d);
  if (!dest || !face) return;
  std::vector<int> advances(text.size());
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    advances[i] = dx ? dx[i] : face->Advance(text[i]);
    width += advances[i];
  }
  const TEXTMETRIC& tm = face->Metrics();
  RECT cell{x, y, x + width, y + tm.tmHeight};
  RECT bounds = cell;
  bounds.left -= tm.tmMaxCharWidth;  // glyphs may overhang their cell a little
  bounds.right += tm.tmMaxCharWidth;
  if (limit && !IntersectRect(&bounds, &bounds, limit)) return;
  std::vector<RECT> pieces = wgi::ClipPieces(d, dest, bounds);
  if (pieces.empty()) return;
  wgi::MakeRows(dest, pieces, false);
  if (opaque && !textOnlyUnderline) {
    RECT fill = cell;
    if (!limit || IntersectRect(&fill, &fill, limit)) wgi::FillSolid(d, fill, wgi::Resolve(d, d->s.back));
  }
  std::uint32_t colour = wgi::Resolve(d, d->s.text) & 0xFFFFFF;
  if (dest->mono) colour = wgi::ToMono(colour) & 0xFFFFFF;
  if (!textOnlyUnderline) {
    wgGlyphTarget t{dest->px.data(), dest->width, dest->height, dest->width, pieces.data(),
                    static_cast<int>(pieces.size()), dest->mono};
    face->Draw(t, x, y, text, advances.data(), colour);
    if (wgi::Recording(d)) {
      wgDrawStep step;
      const wgFontObj* f = Font(d->s.font);
      step.kind = f && f->lf.lfEscapement != 0 ? wgDrawStep::Kind::Picture : wgDrawStep::Kind::Text;
      step.rect = cell;
      step.colour = colour;
      step.x = x;
      step.baseline = y + tm.tmAscent;
      step.text = std::u32string(text);
      step.advances = advances;
      if (f) step.font = f->lf;
      step.face = face->FaceName();
      step.em = std::max<int>(1, tm.tmHeight - tm.tmInternalLeading);
      if (limit) {
        // The text's own clip rectangle within the DC's clip.
        std::vector<RECT> within;
        for (const RECT& p : d->s.clip ? d->s.clip->rects : std::vector<RECT>{*limit}) {
          RECT i;
          if (IntersectRect(&i, &p, limit)) within.push_back(i);
        }
        step.clipped = true;
        step.clip = std::move(within);
        if (d->device) d->device->record(step);
      } else {
        wgi::Record(d, std::move(step));
      }
    }
  }
  int thick = std::max(1, tm.tmHeight / 20);
  auto line = [&](int left, int right, int top) {
    RECT r{left, top, right, top + thick};
    if (limit && !IntersectRect(&r, &r, limit)) return;
    for (const RECT& p : pieces) {
      RECT i;
      if (IntersectRect(&i, &r, &p)) wgi::FillSolid(d, i, colour);
    }
  };
  auto* font = Font(d->s.font);
  if (font && font->lf.lfUnderline) line(x, x + width, y + tm.tmAscent + 1);
  if (font && font->lf.lfStrikeOut) line(x, x + width, y + tm.tmAscent - tm.tmAscent / 3);
  if (underlineIndex >= 0 && static_cast<std::size_t>(underlineIndex) < text.size()) {
    int ux = x;
    for (int i = 0; i < underlineIndex; ++i) ux += advances[static_cast<std::size_t>(i)];
    line(ux, ux + advances[static_cast<std::size_t>(underlineIndex)], y + tm.tmAscent + 1);
  }
}

// The next tab stop after position pos (relative to origin).
int NextTab(int pos, int tabCount, const int* tabs, int defaultWidth) {
  if (tabCount <= 1) {
    int interval = tabCount == 1 && tabs && tabs[0] != 0 ? std::abs(tabs[0]) : defaultWidth;
    if (interval <= 0) return pos;
    return (pos / interval + 1) * interval;
  }
  for (int i = 0; i < tabCount; ++i)
    if (std::abs(tabs[i]) > pos) return std::abs(tabs[i]);
  return pos;  // past the last stop a tab moves nothing
}

// Measures (and, with draw, draws) tabbed text from x; answers the width.
int TabbedRun(HDC__* d, const wgFontFace* face, int x, int y, std::u32string_view text, int tabCount,
              const int* tabs, int origin, bool draw) {
  int defaultWidth = 8 * face->Metrics().tmAveCharWidth;
  int pos = x;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != U'\t') continue;
    std::u32string_view seg = text.substr(start, i - start);
    if (draw) DrawRun(d, face, pos, y, seg, nullptr, nullptr, d->s.bkMode == OPAQUE);
    pos += Width(face, seg);
    if (i < text.size()) {
      int next = origin + NextTab(pos - origin, tabCount, tabs, defaultWidth);
      if (draw && d->s.bkMode == OPAQUE && next > pos)
        wgi::FillSolid(d, RECT{pos, y, next, y + face->Metrics().tmHeight}, wgi::Resolve(d, d->s.back));
      pos = next;
    }
    start = i + 1;
  }
  return pos - x;
}

}  // namespace

namespace {
// Advances of a text under the DC's justification.
std::vector<int> JustifiedAdvances(const HDC__* d, const wgFontFace* face, std::u32string_view s) {
  std::vector<int> adv(s.size());
  int breakIndex = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    adv[i] = face->Advance(s[i]);
    if (s[i] == U' ' && d->s.justifyBreaks > 0 && breakIndex < d->s.justifyBreaks) {
      // The first |extra % breaks| breaks take one pixel more (less when
      // the text is drawn narrower).
      const int rest = d->s.justifyExtra % d->s.justifyBreaks;
      adv[i] += d->s.justifyExtra / d->s.justifyBreaks + (breakIndex < std::abs(rest) ? (rest < 0 ? -1 : 1) : 0);
      ++breakIndex;
    }
  }
  return adv;
}
}  // namespace

BOOL SetTextJustification(HDC dc, int extra, int breaks) {
  HDC__* d = wgi::Dc(dc);
  if (!d) return 0;
  d->s.justifyExtra = breaks > 0 ? extra : 0;
  d->s.justifyBreaks = breaks > 0 ? breaks : 0;
  return 1;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  HDC__* d = wgi::Dc(dc);
  const wgFontFace* face = wgi::Face(d);
  if (!face || !size || count < 0 || (!text && count > 0)) return 0;
  std::u32string s = Decode(text, count);
  int width = 0;
  for (int a : JustifiedAdvances(d, face, s)) width += a;
  *size = SIZE{width, face->Metrics().tmHeight};
  return 1;
}

BOOL GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  HDC__* d = wgi::Dc(dc);
  const wgFontFace* face = wgi::Face(d);
  if (!face || count < 0 || (!text && count > 0)) return 0;
  const std::string_view bytes(text ? text : "", static_cast<std::size_t>(count));
  std::u32string s;
  std::vector<std::size_t> ends;  // each character's end, in bytes
  s.reserve(bytes.size());
  ends.reserve(bytes.size());
  for (std::size_t i = 0, len = 0; i < bytes.size(); i += len) {
    s.push_back(DecodeAt(bytes, i, &len));
    ends.push_back(i + len);
  }
  const std::vector<int> advances = JustifiedAdvances(d, face, s);
  int width = 0;
  int fitted = 0;
  bool fitting = true;
  std::size_t byte = 0;
  for (std::size_t k = 0; k < s.size(); ++k) {
    width += advances[k];
    if (fitting && width <= maxExtent)
      fitted = static_cast<int>(ends[k]);
    else
      fitting = false;
    for (; dx && byte < ends[k]; ++byte) dx[byte] = width;
  }
  if (fit) *fit = fitted;
  if (size) *size = SIZE{width, face->Metrics().tmHeight};
  return 1;
}

BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size) {
  return GetTextExtentPoint32(dc, text, count, size);
}

BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths) {
  const wgFontFace* face = wgi::Face(wgi::Dc(dc));
  if (!face || !widths || last < first) return 0;
  for (UINT c = first; c <= last; ++c) widths[c - first] = face->Advance(c);
  return 1;
}

DWORD GetTabbedTextExtent(HDC dc, const char* text, int count, int tabCount, const int* tabs) {
  HDC__* d = wgi::Dc(dc);
  const wgFontFace* face = wgi::Face(d);
  if (!face || count < 0 || (!text && count > 0)) return 0;
  int w = TabbedRun(d, face, 0, 0, Decode(text, count), tabCount, tabs, 0, false);
  return static_cast<DWORD>(face->Metrics().tmHeight) << 16 | (static_cast<DWORD>(w) & 0xFFFF);
}

LONG TabbedTextOut(HDC dc, int x, int y, const char* text, int count, int tabCount, const int* tabs,
                   int tabOrigin) {
  HDC__* d = wgi::Dc(dc);
  const wgFontFace* face = wgi::Face(d);
  if (!face || count < 0 || (!text && count > 0)) return 0;
  POINT p = wgi::ToDevice(d, x, y);
  int origin = wgi::ToDevice(d, tabOrigin, 0).x;
  int w = TabbedRun(d, face, p.x, p.y, Decode(text, count), tabCount, tabs, origin, true);
  return static_cast<LONG>(static_cast<DWORD>(face->Metrics().tmHeight) << 16 | (static_cast<DWORD>(w) & 0xFFFF));
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rc, const char* text, int count,
                const int* dx) {
  HDC__* d = wgi::Dc(dc);
  const wgFontFace* face = wgi::Face(d);
  if (!face || count < 0 || (!text && count > 0)) return 0;
  RECT limit{};
  bool hasLimit = false;
  if (rc) {
    POINT a = wgi::ToDevice(d, rc->left, rc->top), b = wgi::ToDevice(d, rc->right, rc->bottom);
    limit = RECT{a.x, a.y, b.x, b.y};
    if (options & ETO_OPAQUE) wgi::FillSolid(d, limit, wgi::Resolve(d, d->s.back));
    hasLimit = (options & ETO_CLIPPED) != 0;
  }
  std::u32string s = Decode(text, count);
  if (dx && s.size() != static_cast<std::size_t>(count)) dx = nullptr;  // advances are per byte
  std::vector<int> justified;
  if (!dx && d->s.justifyBreaks > 0) {
    justified = JustifiedAdvances(d, face, s);
    dx = justified.data();
  }
  const TEXTMETRIC& tm = face->Metrics();
  int width = 0;
  for (std::size_t i = 0; i < s.size(); ++i) width += dx ? dx[i] : face->Advance(s[i]);
  bool update = (d->s.align & TA_UPDATECP) != 0;
  if (update) {
    x = d->s.current.x;
    y = d->s.current.y;
  }
  POINT p = wgi::ToDevice(d, x, y);
  UINT h = d->s.align & TA_CENTER;
  if (h == TA_RIGHT) p.x -= width;
  else if (h == TA_CENTER) p.x -= width / 2;
  UINT v = d->s.align & TA_BASELINE;
  if (v == TA_BASELINE) p.y -= tm.tmAscent;
  else if (v == TA_BOTTOM) p.y -= tm.tmHeight;
  DrawRun(d, face, p.x, p.y, s, dx, hasLimit ? &limit : nullptr, d->s.bkMode == OPAQUE && !(options & ETO_OPAQUE));
  if (update) d->s.current.x += h == TA_RIGHT ? -width : width;
  return 1;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  return ExtTextOut(dc, x, y, 0, nullptr, text, count, nullptr);
}

// ---- DrawText -----------------------------------------------------------------

namespace {

struct Line {
  std::u32string_view text;  // into the decoded text or a prefix-free copy
  int underline = -1;        // index of the prefixed character
  int width = 0;
};

struct Layout {
  const wgFontFace* face;
  UINT format;
  int tabWidth;
  // The face's advances measured so far (negative: not yet), when it
  // keeps them: most characters are read there without a call.
  const int* known;

  Layout(const wgFontFace* f, UINT fmt, int tabs) : face(f), format(fmt), tabWidth(tabs), known(f->KnownAdvances()) {}

  int Advance(char32_t c) const {
    if (known && c < 256 && known[c] >= 0) return known[c];
    return face->Advance(c);
  }

  // Width of text from x0 (relative to the line start), with tabs expanded
  // when asked.
  int Measure(std::u32string_view text) const {
    int pos = 0;
    for (char32_t c : text) pos = Step(pos, c);
    return pos;
  }
  // The width after one more character, from the width before it.
  int Step(int pos, char32_t c) const {
    if (c == U'\t' && (format & DT_EXPANDTABS)) return tabWidth > 0 ? (pos / tabWidth + 1) * tabWidth : pos;
    return pos + Advance(c);
  }
};

// Takes the prefix marks out of a text: "&x" underlines x, "&&" is "&".
std::u32string StripPrefixes(std::u32string_view in, int* underline) {
  std::u32string out;
  *underline = -1;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == U'&') {
      if (i + 1 < in.size() && in[i + 1] == U'&') {
        out.push_back(U'&');
        ++i;
        continue;
      }
      if (i + 1 < in.size()) *underline = static_cast<int>(out.size());
      continue;
    }
    out.push_back(in[i]);
  }
  return out;
}

// Splits a decoded text into the lines DrawText shows, handing each to emit
// in order: paragraphs at line ends (a single line drops them), then lines
// at word breaks when asked. A line views the text or, when the paragraph
// had prefix marks, its copy without them, which lives until the next
// paragraph.
template <class Emit>
void SplitLines(std::u32string_view all, const Layout& lay, int boxWidth, Emit&& emit) {
  const UINT format = lay.format;
  const bool single = (format & DT_SINGLELINE) != 0;
  std::u32string joined;    // a single line without its line ends
  std::u32string stripped;  // the current paragraph without its prefix marks
  auto paragraph = [&](std::u32string_view para) {
    Line whole;
    if ((format & DT_NOPREFIX) || para.find(U'&') == std::u32string_view::npos) {
      whole.text = para;
    } else {
      stripped = StripPrefixes(para, &whole.underline);
      whole.text = stripped;
    }
    if (single || !(format & DT_WORDBREAK)) {
      whole.width = lay.Measure(whole.text);
      emit(whole);
      return;
    }
    // Word wrap: break after the last blank that fits; a word wider than
    // the box is broken between characters. A blank after a word may hang
    // past the box, as it vanishes at the break: a line as wide as the box
    // keeps its last word, so text wrapped at the width that measuring it
    // answered wraps the same way again.
    std::size_t start = 0;
    const std::u32string_view t = whole.text;
    if (t.empty()) emit(Line{});
    while (start < t.size()) {
      std::size_t end = start;
      std::size_t lastBreak = std::u32string::npos;
      // The width of t[start..end] runs along with end: linear in the line.
      // The line's own width is read off it: up to the last break, or up
      // to the character that did not fit.
      int width = 0, before = 0, atBreak = 0;
      while (end < t.size()) {
        before = width;
        width = lay.Step(width, t[end]);
        if (width > boxWidth && t[end] != U' ') break;
        if (t[end] == U' ' || t[end] == U'\t') {
          lastBreak = end;
          atBreak = before;
        }
        ++end;
      }
      std::size_t next;
      int lineWidth = width;
      if (end >= t.size()) {
        next = end;
      } else if (lastBreak != std::u32string::npos && lastBreak >= start) {
        end = lastBreak;
        next = lastBreak + 1;
        lineWidth = atBreak;
      } else {
        if (end == start)
          end = start + 1;  // at least one character per line
        else
          lineWidth = before;
        next = end;
      }
      std::size_t trimmed = end;
      // Blanks at the end take their plain advance each (no tab follows).
      while (trimmed > start && t[trimmed - 1] == U' ') {
        --trimmed;
        lineWidth -= lay.Advance(U' ');
      }
      Line l;
      l.text = t.substr(start, trimmed - start);
      if (whole.underline >= static_cast<int>(start) && whole.underline < static_cast<int>(trimmed))
        l.underline = whole.underline - static_cast<int>(start);
      l.width = lineWidth;
      emit(l);
      while (next < t.size() && t[next] == U' ') ++next;  // blanks at a break vanish
      start = next;
    }
  };
  if (single) {
    if (all.find_first_of(U"\r\n") == std::u32string_view::npos) {
      paragraph(all);
    } else {
      for (char32_t c : all)
        if (c != U'\r' && c != U'\n') joined.push_back(c);
      paragraph(joined);
    }
    return;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == U'\r' || all[i] == U'\n') {
      paragraph(all.substr(start, i - start));
      if (all[i] == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
      start = i + 1;
    }
  }
  paragraph(all.substr(std::min(start, all.size())));
}

}  // namespace

int DrawText(HDC dc, const char* text, int count, RECT* rc, UINT format) {
  HDC__* d = wgi::Dc(dc);
  const wgFontFace* face = wgi::Face(d);
  if (!face || !rc || (!text && count != 0)) return 0;
  int tabChars = 8;
  if (format & DT_TABSTOP) {
    tabChars = static_cast<int>((format >> 8) & 0xFF);
    format &= ~0xFF00u;
  }
  const TEXTMETRIC& tm = face->Metrics();
  const Layout lay(face, format, tabChars * tm.tmAveCharWidth);
  char32_t local[256];
  std::u32string heap;
  const std::u32string_view all = DecodeShort(text, count, local, &heap);
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int boxWidth = rc->right - rc->left;
  const bool single = (format & DT_SINGLELINE) != 0;

  if (format & DT_CALCRECT) {
    int lines = 0, maxWidth = 0;
    SplitLines(all, lay, boxWidth, [&](const Line& l) {
      ++lines;
      maxWidth = std::max(maxWidth, l.width);
    });
    const int height = lines * lineHeight;
    rc->right = rc->left + maxWidth;
    rc->bottom = rc->top + height;
    return height;
  }

  int y = rc->top;
  if (single && (format & DT_VCENTER)) y = rc->top + (rc->bottom - rc->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = rc->bottom - lineHeight;
  POINT a = wgi::ToDevice(d, rc->left, rc->top), b = wgi::ToDevice(d, rc->right, rc->bottom);
  RECT limit{a.x, a.y, b.x, b.y};
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : &limit;
  bool opaque = d->s.bkMode == OPAQUE;
  bool onlyPrefix = (format & DT_PREFIXONLY) != 0;
  bool hidePrefix = (format & DT_HIDEPREFIX) != 0;
  int lines = 0;
  SplitLines(all, lay, boxWidth, [&](const Line& l) {
    ++lines;
    int x = rc->left;
    if (format & DT_CENTER) x = rc->left + (boxWidth - l.width) / 2;
    else if (format & DT_RIGHT) x = rc->right - l.width;
    POINT p = wgi::ToDevice(d, x, y);
    // Draw the segments between tabs at their expanded positions.
    int pos = 0;
    std::size_t segStart = 0;
    for (std::size_t i = 0; i <= l.text.size(); ++i) {
      if (i < l.text.size() && !(l.text[i] == U'\t' && (format & DT_EXPANDTABS))) continue;
      std::u32string_view seg = l.text.substr(segStart, i - segStart);
      int ul = hidePrefix ? -1 : l.underline - static_cast<int>(segStart);
      if (ul >= static_cast<int>(seg.size())) ul = -1;
      DrawRun(d, face, p.x + pos, p.y, seg, nullptr, clip, opaque, ul, onlyPrefix);
      pos += Width(face, seg);
      if (i < l.text.size()) pos = lay.tabWidth > 0 ? (pos / lay.tabWidth + 1) * lay.tabWidth : pos;
      segStart = i + 1;
    }
    y += lineHeight;
  });
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - rc->top;
  return lines * lineHeight;
}
