/*
 * Checks how a resource key finds a bitmap and its token table, and how the cache behind the keys
 * keeps what was loaded. A key first completes its missing parts from the current resource module,
 * then asks the cache for an entry, from which images, sizes, cells and colours are answered.
 * Entries carry a use count, and those no longer in use wait in a bounded list from which they can
 * be taken back. The last test covers the bounds-checked readers of raw resource bytes. The
 * current resource handle is shared state, so the fixture sets it before each test and puts it
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/afx/afxWinApp.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/status.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdShared.h"

namespace {

bool Is(const RECT& a, RECT b) { return EqualRect(&a, &b) != 0; }

class ResourceCacheTest : public toolkittest::ToolkitTest {
 protected:
  // Keys built without a module take the current resource handle, so it has to point at the test
  // module before a test body makes one. The former handle is kept for TearDown.
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_NE(Module(), nullptr);
    m_previous = afxGetResourceHandle();
    afxSetResourceHandle(Module());
  }
  void TearDown() override {
    afxSetResourceHandle(m_previous);
    ToolkitTest::TearDown();
  }
  zafResourceKey Strip(std::uint32_t table = 0) { return zafResourceKey(25805, Module(), table, nullptr); }
  HINSTANCE m_previous = nullptr;
};

TEST_F(ResourceCacheTest, KeysCompleteTheirParts) {
  // The address of a member serves as a second handle that differs from the test module. The keys
  // here just carry and compare it, and nothing is loaded through it.
  HINSTANCE other = reinterpret_cast<HINSTANCE>(&m_previous);
  zafResourceKey alone(7);
  EXPECT_EQ(alone.bitmapModule, Module());
  EXPECT_EQ(alone.tableId, 7u);
  EXPECT_EQ(alone.tableModule, Module());
  zafResourceKey full(7, other, 9, nullptr);
  EXPECT_EQ(full.tableModule, other);
  EXPECT_EQ(full.tableId, 9u);
  // Equality works on the completed parts: spelling out table 7 and its module gives the same key
  // as the bitmap id 7 alone, while table 8 makes a different one.
  EXPECT_EQ(zafResourceKey(7, nullptr, 7, Module()), alone);
  EXPECT_FALSE(zafResourceKey(7, nullptr, 8, nullptr) == alone);
  alone.Clear();
  EXPECT_EQ(alone.bitmapId, 0u);
  EXPECT_EQ(alone.bitmapModule, nullptr);
}

TEST_F(ResourceCacheTest, EntriesAreCountedAndTenUnusedOnesKept) {
  zafResourceCache cache(10);
  zafResourceKey a(1, Module(), 0, nullptr);
  zafCachedResource* entry = cache.FindOrLoad(a);
  // FindOrLoad does not count its caller. Whoever keeps the entry raises m_refs by hand and gives
  // it back with Release, so two raises here need two releases.
  ++entry->m_refs;
  EXPECT_EQ(cache.FindOrLoad(a), entry);
  ++entry->m_refs;
  cache.Release(a);
  EXPECT_EQ(cache.InUseCount(), 1u);
  cache.Release(a);
  // A surplus release must not take the count below 0. A negative count would let a later user
  // raise it to 0 and hold an entry that still counts as unused.
  cache.Release(a);  // once more than taken
  EXPECT_EQ(cache.InUseCount(), 0u);
  ASSERT_NE(cache.FindUnused(a), nullptr);
  EXPECT_EQ(cache.FindUnused(a)->m_refs, 0);
  // Taken back from the unused list, the same entry.
  EXPECT_EQ(cache.FindOrLoad(a), entry);
  EXPECT_EQ(cache.UnusedCount(), 0u);
  // Key 1 goes back to the unused list ahead of the others, which makes it the oldest. Ids 2 to 11
  // then add ten more, and with room for 10 the eleventh arrival drops key 1 while key 2 stays.
  ++entry->m_refs;
  cache.Release(a);

  for (std::uint32_t id = 2; id <= 11; ++id) {
    zafResourceKey k(id, Module(), 0, nullptr);
    ++cache.FindOrLoad(k)->m_refs;
    cache.Release(k);
  }
  // The eleventh released key pushed out the first one.
  EXPECT_EQ(cache.UnusedCount(), 10u);
  EXPECT_EQ(cache.FindUnused(a), nullptr);
  EXPECT_NE(cache.FindUnused(zafResourceKey(2, Module(), 0, nullptr)), nullptr);
}

TEST_F(ResourceCacheTest, TokenTablesCutTheImage) {
  zafResourceKey strip = Strip();
  EXPECT_EQ(strip.CountTableEntries(5628), 10);
  EXPECT_EQ(strip.CountTableEntries(5637), 10);
  RECT r;
  // Positions count from 1 and the cells are 10 pixels wide, so position 3 starts at x = (3 - 1) *
  // 10 = 20 and position 10 at 90. Position 11 lies past the ten entries and is refused.
  ASSERT_TRUE(strip.FindTableEntry(5629, &r, 3));
  EXPECT_TRUE(Is(r, {20, 10, 30, 20}));
  ASSERT_TRUE(strip.FindTableEntry(5637, &r, 10));
  EXPECT_TRUE(Is(r, {90, 20, 100, 30}));
  EXPECT_FALSE(strip.FindTableEntry(5637, &r, 11));
  ASSERT_TRUE(strip.FindTableEntry(5638, &r));
  EXPECT_TRUE(Is(r, {6, 0, 98, 24}));
  ASSERT_TRUE(strip.FindTableEntry(5640, &r));
  EXPECT_TRUE(Is(r, {5, 0, 95, 24}));
  COLORREF colour = 0;
  ASSERT_TRUE(strip.FindTableColor(5608, &colour));
  // The high byte 0x02 marks a palette-relative colour, as PALETTERGB does. The rest is magenta,
  // so comparing with a plain RGB value would fail.
  EXPECT_EQ(colour, 0x02FF00FFu);
  EXPECT_FALSE(strip.FindTableColor(5609, &colour));

  struct Case {
    std::uint32_t table;
    bool valid;
  } cases[] = {
      {25806, true},   // a short last row
      {25807, false},  // a short middle row
      {25808, false},  // a row break at the top level
      {25809, false},  // the end of rectangles among the cells
      {25810, false},  // 100 cells
      {25811, false},  // cut off inside a text
      {25812, true},   // "1;2:3-4"
      {25813, false},  // "1 2 x"
      {29999, false},  // no table at all
  };
  // A malformed table must yield no entries at all, not the part read before the fault. Adding the
  // counts of two tokens lets one check serve tables that use either of them.
  for (const Case& c : cases) {
    zafResourceKey key = Strip(c.table);
    EXPECT_EQ(key.CountTableEntries(1) + key.CountTableEntries(7) > 0, c.valid) << c.table;
  }
  ASSERT_TRUE(Strip(25806).FindTableEntry(5, &r));
  // The strip is 100 by 30 pixels. Cells of 33 by 15 fit three columns and two rows, 100 / 3 being
  // rounded down, and this is the second cell of the second row.
  EXPECT_TRUE(Is(r, {33, 15, 66, 30}));
  ASSERT_TRUE(Strip(25812).FindTableEntry(7, &r));
  EXPECT_TRUE(Is(r, {1, 2, 3, 4}));
  // A key nobody holds answers and leaves its entry unused.
  EXPECT_NE(zafGetResourceCache().FindUnused(Strip(25806)), nullptr);
}

TEST_F(ResourceCacheTest, ImagesAreLoadedOnceInBothForms) {
  zafResourceKey strip(25805);  // the bitmap's module and table from the current module
  zwdDIBitmap* dib = strip.GetBitmap();
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(strip.GetBitmap(), dib);
  EXPECT_EQ(*dib->PixelAt(15, 25), 21);
  EXPECT_EQ(dib->GetKind(), zwdDIBitmap::kPaletteIndices);
  zwdPicture* screen = strip.GetScreenBitmap();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(wgGetBitmapPixel(screen->GetHandle(), 0, 0), RGB(255, 0, 255));
  int w = 0, h = 0;
  ASSERT_TRUE(strip.GetSize(&w, &h));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 30);
  // Pixel (0, 0) was just shown to be magenta, so passing that colour as the transparent one makes
  // the point a miss, while its neighbour at (1, 0) is a hit.
  EXPECT_FALSE(strip.HitTest(POINT{0, 0}, RGB(255, 0, 255)));
  EXPECT_TRUE(strip.HitTest(POINT{1, 0}, RGB(255, 0, 255)));
  // GetBitmap was called twice and GetScreenBitmap once, which three releases match. Releasing
  // more often than needed does no harm, as the counting test shows.
  for (int i = 0; i < 3; ++i) strip.Release();
  EXPECT_NE(zafGetResourceCache().FindUnused(strip), nullptr);
  EXPECT_FALSE(zafResourceKey(31999).GetSize(&w, &h));
}

TEST_F(ResourceCacheTest, ReadersStopAtTheResourcesEnd) {
  // "Aé€" and a terminator, then a word and a cut double word.
  const std::vector<std::uint8_t> bytes = {0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x00, 0x00, 0x34, 0x12, 0x78, 0x56, 0x34};
  std::string text;
  // Three UTF-16 units and the terminator take 8 bytes, so reading goes on at 8. As UTF-8 the same
  // text is 1 + 2 + 3 = 6 bytes long.
  std::size_t at = ReadResourceText(bytes, 0, &text);
  EXPECT_EQ(at, 8u);
  EXPECT_EQ(text, "A\xC3\xA9\xE2\x82\xAC");
  std::uint16_t word = 0;
  EXPECT_EQ(ReadResourceWord(bytes, at, &word), 10u);
  EXPECT_EQ(word, 0x1234);
  std::uint32_t dword = 0;
  // A double word at 10 would need bytes 10 to 13, but the 13 bytes end at index 12. At 8 all four
  // are there, and 34 12 78 56 read low byte first gives 0x56781234.
  EXPECT_EQ(ReadResourceDword(bytes, 10, &dword), kNoPosition);
  EXPECT_EQ(ReadResourceDword(bytes, 8, &dword), 12u);
  EXPECT_EQ(dword, 0x56781234u);
  // A text without its terminator.
  EXPECT_EQ(ReadResourceText(std::span<const std::uint8_t>(bytes).first(6), 0, &text), kNoPosition);
  zbsString held;
  EXPECT_EQ(ReadResourceText(bytes, 0, &held), 8u);
  EXPECT_EQ(held.GetLength(), 6u);

  zbsStatus status = 0;
  zafResourceWordList tools(&status, 30000, Module());
  ASSERT_EQ(status, 0);
  EXPECT_EQ(tools.GetWords(), (std::vector<std::uint32_t>{10002, 10005, 24000, 11300, 10019, 21022, 0, 0, 11219}));
  for (std::uint32_t id : {30001u, 30099u}) {
    // Reset for each list, so that an error left by the previous round cannot pass for this one's.
    status = 0;
    zafResourceWordList list(&status, id, Module());
    EXPECT_EQ(status, zwd::kBadImage) << id;
    EXPECT_EQ(list.GetCount(), 0u);
  }
  zafResourceData missing(false, 30099, zbsResType::kRcData, Module());
  EXPECT_FALSE(missing.Lock().has_value());
  zafResourceData found(false, 30000, zbsResType::kRcData, Module());
  ASSERT_TRUE(found.Lock().has_value());
  EXPECT_EQ(found.Lock()->size(), 20u);
}

}  // namespace
