/*
 * Loads bitmap resources and their token tables on demand and shares them through one
 * reference-counted cache. A query on a key reaches its entry through FindOrLoad, and the entry
 * makes its palette bitmap, screen bitmap or table when first asked, then keeps it. Handing out an
 * image raises the entry's count until Release comes with an equal key; size, table and hit
 * queries hold the entry only for the call. At count 0 an entry moves to a bounded list, from
 * which it can return with its images intact. The tables are decoded by readers that pass a
 * position along, which the word list also uses.
 */
#include "toolkit/zafResourceCache.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrimages.h"
#include "toolkit/status.h"
#include "toolkit/zwdShared.h"

namespace {

constexpr std::uint16_t kCells = 5601, kRects = 5602, kColours = 5603;
constexpr std::uint16_t kEndCells = 5604, kEndRects = 5605, kEndColours = 5606;
constexpr std::uint16_t kRowBreak = 5607, kEndTable = 0xFFFF;
constexpr int kMaxCells = 100;

// Reserved words can never be cell, rectangle or colour codes. A section that lacks its end word
// therefore fails at the next section word instead of swallowing it as a code.
bool IsToken(std::uint16_t w) { return (w >= kCells && w <= kRowBreak) || w == kEndTable; }

// The integers of a text separated by any of ", :-;"; false for anything
// else in it or a count other than wanted.
bool ParseNumbers(const std::string& text, std::size_t wanted, LONG* out) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // strchr also matches the terminating zero of its set, so a NUL inside the text has to be
    // excluded by hand. Separators may lead, trail or repeat, and '-' is one of them: "-5" reads
    // as 5, never as a negative number.
    if (std::strchr(", :-;", c) && c != '\0') {
      ++i;
      continue;
    }
    if (c < '0' || c > '9') return false;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      if (value > 0x7FFFFFFF) return false;
      ++i;
    }
    // Checked before the store, because out has room for only the wanted count.
    if (count == wanted) return false;
    out[count++] = static_cast<LONG>(value);
  }
  return count == wanted;
}

bool ColourCapable() { return zwdGetDrawOptions().IsColorCapable(); }

}  // namespace

// ---- Readers ------------------------------------------------------------------

std::size_t ReadResourceWord(std::span<const std::uint8_t> data, std::size_t at, std::uint16_t* out) {
  // The size comparison comes before the subtraction, which would wrap for a position past the
  // end. A kNoPosition coming in goes straight out, so reads can be chained and the result tested
  // once.
  if (at == kNoPosition || at > data.size() || data.size() - at < 2) return kNoPosition;
  *out = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
  return at + 2;
}

std::size_t ReadResourceDword(std::span<const std::uint8_t> data, std::size_t at, std::uint32_t* out) {
  std::uint16_t low = 0, high = 0;
  // The inner call reads the low word and its position feeds the outer one: the words 0x5678,
  // 0x1234 give 0x12345678. If either read fails, the outer call reports it and out stays
  // untouched.
  at = ReadResourceWord(data, ReadResourceWord(data, at, &low), &high);
  if (at == kNoPosition) return kNoPosition;
  *out = low | static_cast<std::uint32_t>(high) << 16;
  return at;
}

std::size_t ReadResourceText(std::span<const std::uint8_t> data, std::size_t at, std::string* out) {
  out->clear();
  for (;;) {
    std::uint16_t unit = 0;
    at = ReadResourceWord(data, at, &unit);
    if (at == kNoPosition) return kNoPosition;  // no terminator before the end
    if (unit == 0) return at;
    std::uint32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint16_t low = 0;
      // The following unit is only peeked at; the position moves past it only if it completes the
      // pair. The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600. After a lone high
      // surrogate the next unit is read again on its own, so it is not lost and a 0 there still
      // ends the text.
      std::size_t next = ReadResourceWord(data, at, &low);
      if (next != kNoPosition && low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((unit - 0xD800u) << 10) + (low - 0xDC00u);
        at = next;
      } else {
        cp = 0xFFFD;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // A low surrogate with no high one before it becomes the replacement character, so the
      // output stays valid UTF-8.
      cp = 0xFFFD;
    }
    // The code point is split into six-bit groups behind a lead byte that gives the length;
    // U+00E9, for example, becomes C3 A9.
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | cp >> 6));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | cp >> 12));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | cp >> 18));
      out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

std::size_t ReadResourceText(std::span<const std::uint8_t> data, std::size_t at, zbsString* out) {
  std::string text;
  // Decoding goes into a local string first, so a text cut short leaves out unchanged. A failure
  // of SetText is also reported as kNoPosition, so callers cannot tell the two apart.
  at = ReadResourceText(data, at, &text);
  if (at == kNoPosition) return kNoPosition;
  if (out->SetText(text.c_str(), static_cast<std::uint32_t>(text.size())) != 0) return kNoPosition;
  return at;
}

// ---- Token tables ---------------------------------------------------------------

std::optional<zafResourceTable> ParseResourceTable(std::span<const std::uint8_t> data,
                                                   std::optional<SIZE> imageSize) {
  zafResourceTable table;
  std::size_t at = 0;
  bool cellsSeen = false;
  for (;;) {
    std::uint16_t token = 0;
    if ((at = ReadResourceWord(data, at, &token)) == kNoPosition) return std::nullopt;
    if (token == kEndTable) return table;
    if (token == kCells) {
      // One cells section at most, and only with a known image size, since its rectangles are
      // fractions of the image. Rectangle and colour sections may repeat and need no size.
      if (cellsSeen || !imageSize) return std::nullopt;
      cellsSeen = true;
      std::vector<std::uint16_t> codes;
      // Cells per row, beginning with one empty row. A row break opens the next count, so a break
      // just before the end word leaves a last row of 0, which the check after the loop rejects.
      std::vector<int> rows{0};
      for (;;) {
        std::uint16_t w = 0;
        if ((at = ReadResourceWord(data, at, &w)) == kNoPosition) return std::nullopt;
        if (w == kEndCells) break;
        if (w == kRowBreak) {
          if (rows.back() == 0) return std::nullopt;  // two breaks in a row, or a break first
          rows.push_back(0);
          continue;
        }
        if (IsToken(w)) return std::nullopt;
        codes.push_back(w);
        ++rows.back();
        if (rows.size() > 1 && rows.back() > rows.front()) return std::nullopt;
        // Tested after the push, so the hundredth code fails the table and 99 cells is the most it
        // can hold.
        if (static_cast<int>(codes.size()) >= kMaxCells) return std::nullopt;
      }
      // Every row but the last as long as the first; the last not empty.
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r] == 0 || (r + 1 < rows.size() && rows[r] != rows.front())) return std::nullopt;
      int cols = rows.front(), nrows = static_cast<int>(rows.size());
      // The row checks have ruled out empty rows, so neither divisor is 0. Division drops the
      // remainder: a 100 by 40 image with rows of 3 and 2 cells gets cells of 33 by 20, and the
      // fifth cell is {33, 20, 66, 40}. The last pixel column then belongs to no cell.
      int cw = imageSize->cx / cols, ch = imageSize->cy / nrows;
      std::size_t i = 0;
      for (int r = 1; r <= nrows; ++r)
        for (int c = 1; c <= rows[static_cast<std::size_t>(r - 1)]; ++c)
          table.rects.push_back({RECT{cw * (c - 1), ch * (r - 1), cw * c, ch * r}, codes[i++]});
      continue;
    }
    if (token == kRects || token == kColours) {
      bool rects = token == kRects;
      // Both sections share one layout of code and text pairs; only the end word and the number of
      // values differ. The other section's end word is a token and makes the table invalid.
      std::uint16_t end = rects ? kEndRects : kEndColours;
      for (;;) {
        std::uint16_t code = 0;
        if ((at = ReadResourceWord(data, at, &code)) == kNoPosition) return std::nullopt;
        if (code == end) break;
        if (IsToken(code)) return std::nullopt;
        std::string text;
        if ((at = ReadResourceText(data, at, &text)) == kNoPosition) return std::nullopt;
        LONG n[4];
        if (rects) {
          // Four numbers with single separators take at least seven characters, as in "1,2,3,4";
          // the three of a colour take five.
          if (text.size() <= 6 || !ParseNumbers(text, 4, n)) return std::nullopt;
          table.rects.push_back({RECT{n[0], n[1], n[2], n[3]}, code});
        } else {
          if (text.size() <= 4 || !ParseNumbers(text, 3, n)) return std::nullopt;
          // The high byte 2 marks a PALETTERGB value, which GDI matches to the nearest entry of
          // the logical palette. The text lists red, green, blue, so "255,128,0" gives 0x020080FF.
          // Only the low byte of each number counts: 300 becomes 44.
          COLORREF colour = 0x02000000u | (static_cast<COLORREF>(n[2]) & 0xFF) << 16 |
                            (static_cast<COLORREF>(n[1]) & 0xFF) << 8 | (static_cast<COLORREF>(n[0]) & 0xFF);
          table.colours.push_back({colour, code});
        }
      }
      continue;
    }
    return std::nullopt;  // nothing else may stand at the top level
  }
}

// ---- Keys ---------------------------------------------------------------------------

zafResourceKey::zafResourceKey(std::uint32_t bitmapId_, HINSTANCE bitmapModule_, std::uint32_t tableId_,
                               HINSTANCE tableModule_)
    : bitmapId(bitmapId_), bitmapModule(bitmapModule_), tableId(tableId_), tableModule(tableModule_) {
  // The order matters: the table module copies the bitmap module after that has been resolved.
  // Filling in the defaults here also makes a short key equal to the same key written out in full,
  // so both find one cache entry.
  if (!bitmapModule) bitmapModule = afxGetResourceHandle();
  if (!tableId) tableId = bitmapId;
  if (!tableModule) tableModule = bitmapModule;
}

namespace {
// Holds an entry for the length of one query.
class Held {
 public:
  // The count is raised for as long as this object lives, and the destructor gives it back by key.
  // An entry made just for a query thus lands on the unused list, where the next query finds its
  // image and table ready. Copying is disabled because a copy would release twice.
  explicit Held(const zafResourceKey& key) : m_key(key), m_entry(zafGetResourceCache().FindOrLoad(key)) {
    if (m_entry) ++m_entry->m_refs;
  }
  ~Held() {
    if (m_entry) zafGetResourceCache().Release(m_key);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  zafCachedResource* operator->() const { return m_entry; }
  explicit operator bool() const { return m_entry != nullptr; }

 private:
  zafResourceKey m_key;
  zafCachedResource* m_entry;
};
}  // namespace

zwdDIBitmap* zafResourceKey::GetBitmap() const {
  zafCachedResource* entry = zafGetResourceCache().FindOrLoad(*this);
  if (!entry) return nullptr;
  // Counted by hand rather than through Held, because the entry has to stay in use after the
  // return. The entry owns the image, so the pointer is good only until the matching Release.
  ++entry->m_refs;
  return entry->GetBitmap();
}

zwdPicture* zafResourceKey::GetScreenBitmap() const {
  zafCachedResource* entry = zafGetResourceCache().FindOrLoad(*this);
  if (!entry) return nullptr;
  ++entry->m_refs;
  return entry->GetScreenBitmap();
}

void zafResourceKey::Release() const { zafGetResourceCache().Release(*this); }

bool zafResourceKey::GetSize(int* width, int* height) const {
  Held entry(*this);
  return entry && entry->GetSize(width, height);
}

bool zafResourceKey::FindTableEntry(std::uint16_t code, RECT* rect, int n) const {
  Held entry(*this);
  const zafResourceTable* table = entry ? entry->GetTable() : nullptr;
  if (!table) return false;
  // n counts down on matching codes only, so n = 2 finds the second rectangle with this code, in
  // table order. The output is written only on success.
  for (const auto& r : table->rects)
    if (r.code == code && --n == 0) {
      *rect = r.rect;
      return true;
    }
  return false;
}

// The result is the highest n for which FindTableEntry succeeds with this code.
int zafResourceKey::CountTableEntries(std::uint16_t code) const {
  Held entry(*this);
  const zafResourceTable* table = entry ? entry->GetTable() : nullptr;
  if (!table) return 0;
  return static_cast<int>(std::count_if(table->rects.begin(), table->rects.end(),
                                        [code](const zafResourceTable::Rect& r) { return r.code == code; }));
}

bool zafResourceKey::FindTableColor(std::uint16_t code, COLORREF* colour, int n) const {
  Held entry(*this);
  const zafResourceTable* table = entry ? entry->GetTable() : nullptr;
  if (!table) return false;
  for (const auto& c : table->colours)
    if (c.code == code && --n == 0) {
      *colour = c.colour;
      return true;
    }
  return false;
}

bool zafResourceKey::HitTest(POINT point, COLORREF key) const {
  Held entry(*this);
  return entry && entry->HitTest(point, key);
}

// ---- Entries --------------------------------------------------------------------

zwdDIBitmap* zafCachedResource::GetBitmap() {
  if (!m_bitmap) {
    zbsStatus status = 0;
    m_bitmap = MakePaletteBitmap(&status);
    // A maker may return an object along with an error status; dropping it keeps a half-made image
    // from being handed out and lets the next call try again.
    if (status) m_bitmap.reset();
  }
  return m_bitmap.get();
}

zwdPicture* zafCachedResource::GetScreenBitmap() {
  if (!m_screen) {
    zbsStatus status = 0;
    m_screen = MakeScreenBitmap(&status);
    if (status) m_screen.reset();
  }
  return m_screen.get();
}

std::unique_ptr<zwdDIBitmap> zafCachedResource::MakePaletteBitmap(zbsStatus* status) {
  auto dib = std::make_unique<zwdDIBitmap>(status, static_cast<std::uint16_t>(m_key.bitmapId),
                                           zwdDIBitmap::kRgbColours, m_key.bitmapModule, nullptr);
  if (*status) return nullptr;
  dib->ConvertToPalette(zwdApp::GetPaletteHandle());
  return dib;
}

std::unique_ptr<zwdPicture> zafCachedResource::MakeScreenBitmap(zbsStatus* status) {
  return ColourCapable() ? MakeDIBitmap(status) : MakePlainBitmap(status);
}

std::unique_ptr<zwdPicture> zafCachedResource::MakePlainBitmap(zbsStatus* status) {
  auto bitmap = std::make_unique<zwdPicture>(status, static_cast<std::uint16_t>(m_key.bitmapId), m_key.bitmapModule);
  if (*status) return nullptr;
  return bitmap;
}

std::unique_ptr<zwdPicture> zafCachedResource::MakeDIBitmap(zbsStatus* status) {
  std::span<const std::uint8_t> data;
  wrPackedDib dib;
  if (wrLoadResource(m_key.bitmapModule, zbsResType::kBitmap, static_cast<std::uint16_t>(m_key.bitmapId), &data) != 0 ||
      wrReadPackedDib(data, &dib) != 0) {
    *status = zbs::kRecordNotFound;
    return nullptr;
  }
  auto info = std::make_unique<BITMAPINFO>();
  info->bmiHeader = dib.header;
  std::copy(dib.colours.begin(), dib.colours.end(), info->bmiColors);
  HDC screen = GetDC(nullptr);
  // Without a screen DC a memory DC stands in. The two are disposed of differently below:
  // ReleaseDC for a DC from GetDC, DeleteDC for a created one.
  HDC dc = screen ? screen : CreateCompatibleDC(nullptr);
  HBITMAP made = nullptr;
  {
    // The inner block ends the selector while dc still exists, before it is released or deleted.
    zwdPaletteSelector selector(dc, nullptr);
    made = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, dib.bits.data(), info.get(), DIB_RGB_COLORS);
  }
  if (screen) ReleaseDC(nullptr, screen);
  else DeleteDC(dc);
  if (!made) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  return std::make_unique<zwdPicture>(made);
}

bool zafCachedResource::GetSize(int* width, int* height) {
  // An image already made answers first, so asking for the size does not load a second form of the
  // same bitmap. Otherwise the form HitTest uses on this display is loaded and kept.
  zwdPicture* image = m_bitmap ? static_cast<zwdPicture*>(m_bitmap.get())
                     : m_screen ? m_screen.get()
                     : ColourCapable() ? static_cast<zwdPicture*>(GetBitmap())
                                       : GetScreenBitmap();
  if (!image) return false;
  *width = image->GetWidth();
  *height = image->GetHeight();
  return true;
}

const zafResourceTable* zafCachedResource::GetTable() {
  if (m_table) return &*m_table;
  if (m_tableState == 0) return nullptr;
  std::span<const std::uint8_t> data;
  if (wrLoadResource(m_key.tableModule, zbsResType::kRcData, static_cast<std::uint16_t>(m_key.tableId), &data) != 0) {
    // Remembers that the resource is absent, so later calls do not look for it again.
    m_tableState = 0;
    return nullptr;
  }
  m_tableState = 1;
  int w = 0, h = 0;
  std::optional<SIZE> size;
  // This may load the bitmap. If that fails, the table is still parsed, and only one with a cells
  // section is invalid for want of a size.
  if (GetSize(&w, &h)) size = SIZE{w, h};
  m_table = ParseResourceTable(data, size);
  return m_table ? &*m_table : nullptr;
}

bool zafCachedResource::HitTest(POINT point, COLORREF key) {
  if (ColourCapable()) {
    zwdDIBitmap* dib = GetBitmap();
    return dib && dib->HitTest(point, key);
  }
  zwdPicture* screen = GetScreenBitmap();
  if (!screen) return false;
  if (!screen->GetMaskHandle()) {
    afxDC dc;
    // without its mask the image is drawn opaque
    if (dc.CreateCompatibleDC(nullptr)) (void)screen->CreateMask(&dc, key);
  }
  return screen->HitTest(point, key);
}

// ---- The cache -------------------------------------------------------------------

zafCachedResource* zafResourceCache::FindOrLoad(const zafResourceKey& key) {
  // Entries are held by pointer, so the raw pointer returned survives growth of the list. The
  // count is not raised here; the caller has to do that, or the first Release retires the entry.
  for (auto& e : m_inUse)
    if (e->GetKey() == key) return e.get();
  std::unique_ptr<zafCachedResource> entry;
  for (auto it = m_unused.begin(); it != m_unused.end(); ++it)
    if ((*it)->GetKey() == key) {
      entry = std::move(*it);
      m_unused.erase(it);
      break;
    }
  if (!entry) entry = std::make_unique<zafCachedResource>(key);
  m_inUse.push_back(std::move(entry));
  return m_inUse.back().get();
}

void zafResourceCache::Release(const zafResourceKey& key) {
  auto it = std::find_if(m_inUse.begin(), m_inUse.end(), [&](const auto& e) { return e->GetKey() == key; });
  if (it == m_inUse.end()) return;
  if ((*it)->m_refs > 0) --(*it)->m_refs;
  if ((*it)->m_refs > 0) return;
  // Ownership is taken out before the erase, so the entry outlives its slot. With a limit of 0 it
  // is destroyed on return; otherwise it joins the back of the unused list, whose front is the
  // oldest and goes first when the list is full.
  std::unique_ptr<zafCachedResource> entry = std::move(*it);
  m_inUse.erase(it);
  if (m_limit == 0) return;
  if (m_unused.size() >= m_limit) m_unused.erase(m_unused.begin());
  m_unused.push_back(std::move(entry));
}

const zafCachedResource* zafResourceCache::FindUnused(const zafResourceKey& key) const {
  for (const auto& e : m_unused)
    if (e->GetKey() == key) return e.get();
  return nullptr;
}

zafResourceCache& zafGetResourceCache() {
  static zafResourceCache cache(10);
  return cache;
}

// ---- Resource data ----------------------------------------------------------------

zafResourceData::zafResourceData(bool noLoad, std::uint32_t id, const zbsResName& type, HINSTANCE module) {
  if (!noLoad) (void)Load(id, type, module);  // a missing resource shows as Lock answering none
}

zbsStatus zafResourceData::Load(std::uint32_t id, const zbsResName& type, HINSTANCE module) {
  // Cleared first, so a failed reload leaves Lock answering none instead of the bytes of an
  // earlier load.
  m_loaded = false;
  m_locked = false;
  zbsStatus status = wrLoadResource(module, type, static_cast<std::uint16_t>(id), &m_data);
  m_loaded = status == 0;
  return status;
}

std::optional<std::span<const std::uint8_t>> zafResourceData::Lock() {
  if (!m_loaded) return std::nullopt;
  m_locked = true;
  return m_data;
}

zafResourceWordList::zafResourceWordList(zbsStatus* status, std::uint32_t id, HINSTANCE module) {
  // A status that already holds an error is left as it is and the list stays empty.
  if (*status) return;
  zafResourceData data(false, id, zbsResType::kRcData, module);
  auto bytes = data.Lock();
  if (!bytes) {
    *status = zwd::kBadImage;
    return;
  }
  std::size_t at = 0;
  for (;;) {
    std::uint16_t w = 0;
    if ((at = ReadResourceWord(*bytes, at, &w)) == kNoPosition) {
      // A list without its end word comes out empty rather than partly filled.
      m_words.clear();
      *status = zwd::kBadImage;  // no end word before the resource ends
      return;
    }
    if (w == 0xFFFF) return;
    m_words.push_back(w);
  }
}
