/*
 * Checks font descriptions and the cache that shares fonts between equal descriptions. The cache
 * counts the users of each font, moves a font to a limited list of released ones when the last
 * user lets go, and takes it back from there without making it again. Measuring holds one font
 * selected between calls. The tests pass in their own maker, so they can count how many fonts are
 * really made or let the making fail.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/wintest/wtFixture.h"
#include "toolkit/zwdFont.h"

namespace {

class FontCacheTest : public wtWindowTest {
 protected:
  // The maker refers back to the fixture to raise its counter, so a cache built with it must not
  // outlive the test.
  zwdFontMaker Counting() {
    return [this](const zwdLogFont& d) {
      ++made;
      return d.CreateFont();
    };
  }
  static zwdLogFont Face(const char* face, int height = 12, bool bold = false) {
    zwdLogFont f;
    f.Set(face, height, bold);
    return f;
  }
  int made = 0;
};

TEST_F(FontCacheTest, DescriptionsDefaultsAndEquality) {
  zwdLogFont plain;
  EXPECT_EQ(plain.lfHeight, 10);
  // The plain weight is 399, and bold makes it 699.
  EXPECT_EQ(plain.lfWeight, 399);
  EXPECT_EQ(Face("Arial", 14, true).lfWeight, 699);
  EXPECT_TRUE(Face("Arial").Equals(Face("Arial")));
  EXPECT_FALSE(Face("Arial").Equals(Face("arial")));
  EXPECT_FALSE(Face("Arial").Equals(Face("Arial", 12, true)));
  zwdLogFont italic = Face("Arial");
  italic.lfItalic = 1;
  EXPECT_FALSE(italic.Equals(Face("Arial")));
  // Bytes after a face name's terminator do not count.
  zwdLogFont junk = Face("Arial");
  junk.lfFaceName[20] = 'x';
  EXPECT_TRUE(junk.Equals(Face("Arial")));
  // Names longer than the field are cut to 31 characters.
  EXPECT_EQ(std::string(Face("A very long face name that does not fit").lfFaceName).size(), 31u);
  zwdLogFont back;
  HFONT font = Face("Arial", 16, true).Acquire();
  ASSERT_TRUE(GetLogFont(font, &back));
  EXPECT_EQ(back.lfHeight, 16);
  EXPECT_EQ(back.lfWeight, 699);
  // A different object from the one that acquired the font: the description's contents identify
  // it, not the object.
  Face("Arial", 16, true).Release();
}

TEST_F(FontCacheTest, ReleasedFontsAreKeptAndTakenBack) {
  zwdFontCache cache(10, Counting());
  zwdLogFont arial = Face("Arial");
  HFONT first = cache.Acquire(arial);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.Acquire(arial), first);
  // Release returns the number of users left: two acquisitions give 1 and then 0, and only the
  // second call moves the font to the released list.
  EXPECT_EQ(cache.Release(arial), 1);
  EXPECT_EQ(cache.ActiveCount(), 1u);
  EXPECT_EQ(cache.Release(arial), 0);
  EXPECT_EQ(cache.ActiveCount(), 0u);
  EXPECT_EQ(cache.ReleasedCount(), 1u);
  // The same handle comes back from the released list, so the maker has still run only once.
  EXPECT_EQ(cache.Acquire(arial), first);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(cache.ReleasedCount(), 0u);
  // Releasing what is not held changes nothing.
  EXPECT_EQ(cache.Release(Face("Courier New")), 0);
  EXPECT_EQ(cache.ActiveCount(), 1u);
  // Face names that differ in case are two fonts.
  EXPECT_NE(cache.Acquire(Face("ARIAL")), nullptr);
  EXPECT_EQ(cache.ActiveCount(), 2u);
  EXPECT_EQ(made, 2);
}

TEST_F(FontCacheTest, TheEleventhReleaseDropsTheOldest) {
  zwdFontCache cache(10, Counting());
  for (int h = 10; h <= 20; ++h) ASSERT_NE(cache.Acquire(Face("Arial", h)), nullptr);
  // Released in the order 10 to 20, so height 10 is the oldest when the eleventh release exceeds
  // the limit of ten.
  for (int h = 10; h <= 20; ++h) cache.Release(Face("Arial", h));
  EXPECT_EQ(cache.ReleasedCount(), 10u);
  EXPECT_EQ(made, 11);
  cache.Acquire(Face("Arial", 20));  // still kept
  EXPECT_EQ(made, 11);
  // This font has to be made again, which raises the count to 12.
  cache.Acquire(Face("Arial", 10));  // the first released went
  EXPECT_EQ(made, 12);
}

TEST_F(FontCacheTest, MeasuringSelectsOnceAndIgnoresTabStops) {
  zwdFontCache cache(10, Counting());
  zwdLogFont arial = Face("Arial", 14);
  SIZE size{};
  // A null text measures nothing and returns 0.
  EXPECT_EQ(cache.Measure(arial, nullptr, &size), 0);
  ASSERT_EQ(cache.Measure(arial, "Wages", &size), 1);
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(size.cy, 0);
  SIZE again{};
  ASSERT_EQ(cache.Measure(arial, "Wages", &again), 1);
  EXPECT_EQ(again.cx, size.cx);
  EXPECT_EQ(made, 1);
  // Measuring twice leaves one active font, as the second call uses the one already selected.
  EXPECT_EQ(cache.ActiveCount(), 1u);

  const UINT format = DT_EXPANDTABS | DT_SINGLELINE;
  int plainWidth = 500;
  int plainHeight = cache.MeasureFormatted(arial, "a\tb", &plainWidth, format);
  // The width goes in as the limit and comes out as the result, so each call starts from a fresh
  // 500.
  int tabWidth = 500;
  // With DT_TABSTOP the format's second byte gives the tab width. The equal results show that the
  // cache does not let it count.
  int tabHeight = cache.MeasureFormatted(arial, "a\tb", &tabWidth, format | DT_TABSTOP | 0x2000);
  EXPECT_GT(plainHeight, 0);
  EXPECT_EQ(tabHeight, plainHeight);
  EXPECT_EQ(tabWidth, plainWidth);
  // Switching description releases the one selected before.
  ASSERT_EQ(cache.Measure(Face("Courier New", 14), "x", &size), 1);
  EXPECT_EQ(cache.ActiveCount(), 1u);
  EXPECT_EQ(cache.ReleasedCount(), 1u);
}

TEST_F(FontCacheTest, AFontThatCannotBeMadeMeasuresNothing) {
  zwdFontCache cache(10, [](const zwdLogFont&) { return std::unique_ptr<afxFont>(); });
  SIZE size{};
  EXPECT_EQ(cache.Acquire(Face("Arial")), nullptr);
  // Releasing a font that was never made is harmless, and the count of 0 below shows that the
  // failure left no entry behind.
  cache.Release(Face("Arial"));
  EXPECT_EQ(cache.Measure(Face("Arial"), "x", &size), 0);
  int width = 100;
  EXPECT_EQ(cache.MeasureFormatted(Face("Arial"), "x", &width, 0), 0);
  EXPECT_EQ(cache.ActiveCount(), 0u);
}

}  // namespace
