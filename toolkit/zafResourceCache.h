// The process-wide cache of the bitmaps the program's windows draw. A
// four-part key names a bitmap resource and an RCDATA token table beside it;
// the cache loads each bitmap once in the form the display needs and keeps
// up to ten unused images for reuse. The token table cuts the bitmap into
// coded cells and names rectangles and colours.
//
// Token tables are 16-bit little-endian words: 5601 cells, 5602
// rectangles, 5603 colours, closed by 5604, 5605, 5606; 5607 breaks a row of
// cells; 0xFFFF ends the table. A text is one word per character ended by a
// 0 word. Every read is bounded by the resource's size: a truncated table is
// invalid.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "platform/winres/winres.h"
#include "toolkit/zwdPicture.h"

// {bitmap id, bitmap module, table id, table module}. A module of null
// becomes the current resource module, a table id of 0 the bitmap id, a
// table module of null the bitmap module.
struct zafResourceKey {
  zafResourceKey() = default;
  explicit zafResourceKey(std::uint32_t bitmapId) : zafResourceKey(bitmapId, nullptr, 0, nullptr) {}
  zafResourceKey(std::uint32_t bitmapId, HINSTANCE bitmapModule, std::uint32_t tableId, HINSTANCE tableModule);
  void Clear() { *this = zafResourceKey(); }
  bool operator==(const zafResourceKey& other) const = default;

  // One reference more (the caller releases); null when there is no image.
  zwdDIBitmap* GetBitmap() const;
  zwdPicture* GetScreenBitmap() const;
  void Release() const;
  // These hold the entry only for the call.
  bool GetSize(int* width, int* height) const;
  bool FindTableEntry(std::uint16_t code, RECT* rect, int n = 1) const;
  int CountTableEntries(std::uint16_t code) const;
  bool FindTableColor(std::uint16_t code, COLORREF* colour, int n = 1) const;
  bool HitTest(POINT point, COLORREF key) const;

  std::uint32_t bitmapId = 0;
  HINSTANCE bitmapModule = nullptr;
  std::uint32_t tableId = 0;
  HINSTANCE tableModule = nullptr;
};

struct zafResourceTable {
  struct Rect {
    RECT rect;
    std::uint16_t code;
  };
  struct Color {
    COLORREF colour;
    std::uint16_t code;
  };
  std::vector<Rect> rects;
  std::vector<Color> colours;
};

// Parses a token table; an image size is needed for a cells section (none:
// the section is invalid). Null for an invalid table.
std::optional<zafResourceTable> ParseResourceTable(std::span<const std::uint8_t> data,
                                                   std::optional<SIZE> imageSize);

class zafCachedResource {
 public:
  explicit zafCachedResource(const zafResourceKey& key) : m_key(key) {}
  virtual ~zafCachedResource() = default;
  zafCachedResource(const zafCachedResource&) = delete;
  zafCachedResource& operator=(const zafCachedResource&) = delete;

  // The image on the application palette, made once.
  zwdDIBitmap* GetBitmap();
  // The image as the display wants it, made once.
  zwdPicture* GetScreenBitmap();
  virtual std::unique_ptr<zwdDIBitmap> MakePaletteBitmap(zbsStatus* status);
  virtual std::unique_ptr<zwdPicture> MakeScreenBitmap(zbsStatus* status);
  virtual std::unique_ptr<zwdPicture> MakePlainBitmap(zbsStatus* status);
  virtual std::unique_ptr<zwdPicture> MakeDIBitmap(zbsStatus* status);

  bool GetSize(int* width, int* height);
  // The parsed table, read on first need; null when the key has none or it
  // is invalid (an invalid one is read again next time).
  const zafResourceTable* GetTable();
  bool HitTest(POINT point, COLORREF key);

  const zafResourceKey& GetKey() const { return m_key; }
  std::int32_t m_refs = 0;
  int m_tableState = -1;  // -1 not looked for, 0 none, 1 found

 private:
  zafResourceKey m_key;
  std::optional<zafResourceTable> m_table;
  std::unique_ptr<zwdDIBitmap> m_bitmap;
  std::unique_ptr<zwdPicture> m_screen;
};

class zafResourceCache {
 public:
  explicit zafResourceCache(std::size_t limit = 10) : m_limit(limit) {}
  // The key's entry: in use, else taken back from the unused list, else
  // new (count 0); it stands in the in-use list afterwards.
  zafCachedResource* FindOrLoad(const zafResourceKey& key);
  // One reference less; at 0 the entry joins the unused list (the oldest
  // goes when it holds the limit).
  void Release(const zafResourceKey& key);
  std::size_t InUseCount() const { return m_inUse.size(); }
  std::size_t UnusedCount() const { return m_unused.size(); }
  const zafCachedResource* FindUnused(const zafResourceKey& key) const;
  // Drops the unused entries (a resource module is about to go).
  void DropUnused() { m_unused.clear(); }

 private:
  std::size_t m_limit;
  std::vector<std::unique_ptr<zafCachedResource>> m_inUse;
  std::vector<std::unique_ptr<zafCachedResource>> m_unused;
};
zafResourceCache& zafGetResourceCache();

// ---- Resource data readers -------------------------------------------------

inline constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);
// Each answers the position after what it read, kNoPosition when the bytes
// end first.
std::size_t ReadResourceWord(std::span<const std::uint8_t> data, std::size_t at, std::uint16_t* out);
std::size_t ReadResourceDword(std::span<const std::uint8_t> data, std::size_t at, std::uint32_t* out);
// 16-bit units up to a 0 unit, stored as UTF-8.
std::size_t ReadResourceText(std::span<const std::uint8_t> data, std::size_t at, std::string* out);
std::size_t ReadResourceText(std::span<const std::uint8_t> data, std::size_t at, zbsString* out);

class zafResourceData {
 public:
  // Loads unless noLoad; a missing resource shows as Lock answering none.
  zafResourceData(bool noLoad, std::uint32_t id, const zbsResName& type, HINSTANCE module);
  // 149 when missing.
  ZBS_NODISCARD zbsStatus Load(std::uint32_t id, const zbsResName& type, HINSTANCE module);
  // The bytes, or none.
  std::optional<std::span<const std::uint8_t>> Lock();
  bool IsLocked() const { return m_locked; }

 private:
  std::span<const std::uint8_t> m_data;
  bool m_loaded = false;
  bool m_locked = false;
};

// An RCDATA list of 16-bit words up to 0xFFFF, each kept as 32 bits.
class zafResourceWordList {
 public:
  // 10250 when the resource is missing or has no end word.
  zafResourceWordList(zbsStatus* status, std::uint32_t id, HINSTANCE module);
  std::size_t GetCount() const { return m_words.size(); }
  std::uint32_t operator[](std::size_t i) const { return m_words[i]; }
  const std::vector<std::uint32_t>& GetWords() const { return m_words; }

 private:
  std::vector<std::uint32_t> m_words;
};
