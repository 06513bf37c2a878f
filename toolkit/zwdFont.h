// Font descriptions by value and the one font cache. Layout code keeps
// descriptions, not handles; the cache turns a description into a shared
// font with a reference count, keeps up to ten fonts nobody holds for reuse,
// and measures text on a memory DC of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"

// Laid out exactly as LOGFONT. Bold is weight 699, normal 399.
struct zwdLogFont : LOGFONT {
  static constexpr LONG kNormal = 399;
  static constexpr LONG kBold = 699;

  zwdLogFont() { Init(); }
  void Init();
  // Init, then the face (when given, at most 31 characters), the height,
  // and weight 699 when bold.
  void Set(const char* face, int height, bool bold);
  // The same with the face name from the string table; false (the defaults
  // kept for the face) when the string is missing.
  bool SetFromResource(std::uint16_t faceId, int height, bool bold);
  // Equal face names (case counts) and every field before them byte for byte.
  bool Equals(const zwdLogFont& other) const;
  bool operator==(const zwdLogFont& other) const { return Equals(other); }
  // A new font from all fields; null when the system refuses.
  std::unique_ptr<afxFont> CreateFont() const;

  // The cache's members for this description.
  HFONT Acquire() const;
  std::uint16_t Release() const;
  int MeasureText(const char* text, SIZE* size) const;
  int MeasureTextFormatted(const char* text, int* width, UINT format) const;
};
static_assert(sizeof(zwdLogFont) == sizeof(LOGFONT));

// The description of an existing font (false for none).
bool GetLogFont(HFONT font, zwdLogFont* out);

// Makes the font of a description; the cache's tests count through it.
using zwdFontMaker = std::function<std::unique_ptr<afxFont>(const zwdLogFont&)>;

// One cache entry, or a window's private font.
class zwdFontHolder {
 public:
  explicit zwdFontHolder(const zwdLogFont& description, zwdFontMaker maker = nullptr)
      : m_description(description), m_maker(std::move(maker)) {}
  // The font, made on first use; a failed attempt is repeated next time.
  afxFont* GetFont();

  zwdLogFont m_description;
  std::unique_ptr<afxFont> m_font;
  std::int32_t m_refs = 0;

 private:
  zwdFontMaker m_maker;
};

class zwdFontCache {
 public:
  explicit zwdFontCache(std::size_t limit = 10, zwdFontMaker maker = nullptr)
      : m_limit(limit), m_maker(std::move(maker)) {}
  ~zwdFontCache();
  zwdFontCache(const zwdFontCache&) = delete;
  zwdFontCache& operator=(const zwdFontCache&) = delete;

  // The font of the description with one reference more; null when it
  // cannot be made.
  HFONT Acquire(const zwdLogFont& description);
  // One reference less; at none the font joins the released list (the
  // oldest released one goes when it holds the limit). The answer is the
  // count left.
  std::uint16_t Release(const zwdLogFont& description);
  // 1 with the text's extent, 0 without text or font.
  int Measure(const zwdLogFont& description, const char* text, SIZE* size);
  // DrawText with DT_CALCRECT in a rectangle of the given width (tab stops
  // ignored); the width becomes the result's, the answer is its height.
  int MeasureFormatted(const zwdLogFont& description, const char* text, int* width, UINT format);
  afxDC* GetMemoryDC();

  std::size_t ActiveCount() const { return m_active.size(); }
  std::size_t ReleasedCount() const { return m_released.size(); }

 private:
  bool Select(const zwdLogFont& description);

  enum class DcState { kNotTried, kFailed, kMade };
  std::size_t m_limit;
  zwdFontMaker m_maker;
  std::vector<std::unique_ptr<zwdFontHolder>> m_active;
  std::vector<std::unique_ptr<zwdFontHolder>> m_released;  // oldest first
  afxDC m_dc;
  DcState m_dcState = DcState::kNotTried;
  zwdLogFont m_selected;
  zwdFontHolder* m_selectedEntry = nullptr;
  HGDIOBJ m_firstFont = nullptr;
};

// The program's one cache (limit 10).
zwdFontCache& zwdGetFontCache();
