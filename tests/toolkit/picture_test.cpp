/*
 * Checks eight-bit pictures and device bitmaps: loading and refusing BMP data, clipping and tile
 * arithmetic, copying, blending, text and frames on colour indices, drawing through a device
 * context with a key colour, and palette messages. A typical test takes a small BMP or a blank
 * DIB, runs one operation and compares the pixels read back with values worked out by hand; tiling
 * is compared with a plain version of itself. The palette and the colour index table belong to the
 * application and are reached through zwdApp. Some tests replace or clear them midway, so the
 * order of steps inside those tests matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/afx/afxWinApp.h"
#include "platform/wintest/wintest.h"
#include "tests/support/tempdir.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/status.h"
#include "toolkit/zwdPaletteHandlers.h"
#include "toolkit/zwdPicture.h"

namespace {

using toolkittest::CubeIndex;

// A 3 x 2 BMP of four colours, written out by hand: file header, info
// header, colour table (blue, green, red, 0: black, red, green, blue) and
// the rows bottom-up, padded to four bytes. Top row 0 1 2, bottom row 3 2 1.
const std::vector<std::uint8_t> kBmp8 = {
    0x42, 0x4D, 0x4E, 0, 0, 0, 0, 0, 0, 0, 0x46, 0, 0, 0,                     // "BM", size 78, bits at 70
    40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0,  // 3 x 2, 8 bits
    0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,                           // 4 colours used
    0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0,                     // the colour table
    3, 2, 1, 0, 0, 1, 2, 0};                                                  // bottom row first

class PictureTest : public toolkittest::ToolkitTest {
 protected:
  // Each call writes a new file, pic1.bmp, pic2.bmp and so on, so one test can load several
  // pictures without overwriting. The stream is a temporary that closes at the end of its
  // statement, so the bytes are on disk before the path is returned.
  std::string Write(const std::vector<std::uint8_t>& bytes) {
    std::string path = dir.path() + "/pic" + std::to_string(++files) + ".bmp";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Works on a copy, so kBmp8 stays whole for the other cases. The offset counts from the start of
  // the file, with the info header beginning at 14.
  static std::vector<std::uint8_t> Patched(std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> b = kBmp8;
    b[at] = value;
    return b;
  }
  // The DIB's indices row by row, top first.
  static std::vector<int> Pixels(const zwdDIBitmap& dib) {
    // Going through PixelAt leaves out the padding at the end of the rows: a picture three wide
    // gives three values a row, not four.
    std::vector<int> out;
    for (int y = 0; y < dib.GetHeight(); ++y)
      for (int x = 0; x < dib.GetWidth(); ++x) out.push_back(*dib.PixelAt(x, y));
    return out;
  }
  testsupport::TempDir dir;
  int files = 0;
};

TEST_F(PictureTest, RectangleHelpersClipAndCountTiles) {
  // Nothing is stretched: the source size limits the destination. In the third case 10..50 shrinks
  // to 10..30, the clip leaves columns 15..18 and rows 12..30, and the source moves by the same 5
  // columns and 2 rows to 9..12 and 6..24. In the fourth case the full destination would reach the
  // clip at 40, but the 20 source pixels end at 30, so nothing is drawn and both results are
  // empty.
  struct Case {
    RECT dest, source, clip;
    bool drawn;
    RECT outDest, outSource;
  } cases[] = {
      {{10, 10, 50, 50}, {0, 0, 20, 20}, {0, 0, 100, 100}, true, {10, 10, 30, 30}, {0, 0, 20, 20}},
      // Left of 0: drawing starts at 0 and the source moves along.
      {{-5, -2, 15, 18}, {0, 0, 20, 20}, {0, 0, 100, 100}, true, {0, 0, 15, 18}, {5, 2, 20, 20}},
      {{10, 10, 50, 50}, {4, 4, 24, 24}, {15, 12, 18, 100}, true, {15, 12, 18, 30}, {9, 6, 12, 24}},
      {{10, 10, 50, 50}, {0, 0, 20, 20}, {40, 40, 60, 60}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {{-30, 0, -10, 10}, {0, 0, 20, 20}, {0, 0, 100, 100}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    RECT d, s;
    ASSERT_EQ(ClipDrawRects(&d, &s, c.dest, c.source, c.clip), c.drawn) << c.dest.left;
    EXPECT_TRUE(EqualRect(&d, &c.outDest)) << d.left << "," << d.top << "," << d.right << "," << d.bottom;
    EXPECT_TRUE(EqualRect(&s, &c.outSource)) << s.left << "," << s.top << "," << s.right << "," << s.bottom;
  }
  int c0, r0, c1, r1;
  RECT visible;
  ASSERT_TRUE(TileRange(&c0, &r0, &c1, &r1, &visible, RECT{0, 0, 100, 50}, RECT{0, 0, 16, 16}, RECT{20, 0, 60, 40},
                        POINT{4, -8}));
  // The ranges include their last tile. The visible columns 20 to 59 lie 16 to 55 from the origin
  // at 4, which is tiles 1 to 3; the rows 0 to 39 lie 8 to 47 from the origin at -8, which is
  // tiles 0 to 2.
  EXPECT_EQ(c0, 1);
  EXPECT_EQ(c1, 3);
  EXPECT_EQ(r0, 0);
  EXPECT_EQ(r1, 2);
  // Tiles that start left of the origin keep the pattern anchored there.
  ASSERT_TRUE(TileRange(&c0, &r0, &c1, &r1, &visible, RECT{0, 0, 10, 10}, RECT{0, 0, 16, 16}, RECT{0, 0, 10, 10},
                        POINT{5, 5}));
  // Pixel 0 lies 5 before the origin, and -5 / 16 has to round down to -1. Rounding towards zero
  // would give tile 0 and leave the first five columns and rows bare.
  EXPECT_EQ(c0, -1);
  EXPECT_EQ(r0, -1);
  // A clip that misses the area gives no range at all.
  EXPECT_FALSE(TileRange(&c0, &r0, &c1, &r1, &visible, RECT{0, 0, 10, 10}, RECT{0, 0, 16, 16}, RECT{20, 20, 30, 30},
                         POINT{0, 0}));
}

TEST_F(PictureTest, LoadsOnlyWholeEightBitPictures) {
  // Three bytes short, so the second stored row, the top one of the picture, is incomplete.
  std::vector<std::uint8_t> truncated(kBmp8.begin(), kBmp8.end() - 3);
  // The patched bytes are header fields: the header size at 14, the width from 18, the height from
  // 22, the bit count at 28 and the start of the pixel bits at 10. A height of 200 needs 800 bytes
  // where 8 follow the colour table; 0x40 at 19 makes the width 0x4003, or 16387; 0xF0 puts the
  // bits at 240 in a file of 78 bytes.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    zbsStatus status;
  } cases[] = {
      {"8-bit", kBmp8, 0},
      {"24-bit", Patched(28, 24), zwd::kBadImage},
      {"4-bit", Patched(28, 4), zwd::kBadImage},
      {"core header", Patched(14, 12), zwd::kBadImage},
      {"not a BMP", Patched(0, 'X'), zwd::kBadImage},
      {"truncated", truncated, zwd::kBadImage},
      {"taller than its bytes", Patched(22, 200), zwd::kBadImage},
      {"wider than its bytes", Patched(19, 0x40), zwd::kBadImage},
      {"bits past the end", Patched(10, 0xF0), zwd::kBadImage},
  };
  for (const Case& c : cases) {
    // A constructor cannot return a status, so it reports through this pointer, and the DIB's
    // pixels are read only when the status is 0.
    zbsStatus status = 0;
    zwdDIBitmap dib(&status, Write(c.bytes), zwdDIBitmap::kRgbColours, nullptr);
    EXPECT_EQ(status, c.status) << c.what;
    if (status == 0) {
      EXPECT_EQ(Pixels(dib), (std::vector<int>{0, 1, 2, 3, 2, 1})) << c.what;
      EXPECT_EQ(dib.GetColorCount(), 4);
    }
  }
  // A file that is not there gives the same status as a damaged one.
  zbsStatus missing = 0;
  zwdDIBitmap none(&missing, dir.path() + "/none.bmp", zwdDIBitmap::kRgbColours, nullptr);
  EXPECT_EQ(missing, zwd::kBadImage);

  // The same picture as a resource, and its 4-bit twin.
  ASSERT_NE(Module(), nullptr);
  // Unlike a missing file, a missing resource has a status of its own, apart from the one for a
  // picture in the wrong format.
  struct Res {
    std::uint16_t id;
    zbsStatus status;
  } resources[] = {{100, 0}, {101, zwd::kBadImage}, {999, zbs::kRecordNotFound}};
  for (const Res& r : resources) {
    zbsStatus status = 0;
    zwdDIBitmap dib(&status, r.id, zwdDIBitmap::kPaletteIndices, Module(), nullptr);
    EXPECT_EQ(status, r.status) << r.id;
    if (status == 0) {
      EXPECT_EQ(Pixels(dib), (std::vector<int>{0, 1, 2, 3, 2, 1}));
    }
  }
}

TEST_F(PictureTest, PixelAtStaysInsideThePicture) {
  zbsStatus status = 0;
  zwdDIBitmap dib(&status, Write(kBmp8), zwdDIBitmap::kRgbColours, nullptr);
  ASSERT_EQ(status, 0);
  // Width and height are themselves outside: in a picture of 3 x 2 the last valid pixel is (2, 1).
  // One point lies past both edges at once.
  POINT outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}};
  for (POINT p : outside) EXPECT_EQ(dib.PixelAt(p.x, p.y), nullptr) << p.x << "," << p.y;
  ASSERT_NE(dib.PixelAt(2, 1), nullptr);
  // Row 1 is the bottom row, 3 2 1, although it comes first in the file.
  EXPECT_EQ(*dib.PixelAt(2, 1), 1);
}

TEST_F(PictureTest, PalettesComeFromColourTables) {
  ASSERT_NE(Module(), nullptr);
  ASSERT_EQ(zwdApp::LoadPalette(100, Module()), 0);
  zwdPalette* palette = zwdApp::GetPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->GetEntryCount(), 4);
  // The top byte 0x02 marks a palette-relative colour, the form PALETTERGB gives. Entry 1 is
  // stored as blue 0, green 0, red 255, hence red.
  EXPECT_EQ(palette->GetEntryColor(1), 0x02000000u | RGB(255, 0, 0));
  // A load that fails leaves the palette in place: the blank DIB made further down still has four
  // colours.
  EXPECT_EQ(zwdApp::LoadPalette(101, Module()), zwd::kBadImage);
  zbsStatus status = 0;
  zwdPalette empty(&status, {});
  EXPECT_EQ(status, zwd::kBadImage);

  // A blank DIB takes the palette's colours; without any palette it fails.
  auto blank = Blank(5, 3);
  EXPECT_EQ(blank->GetColorCount(), 4);
  // Rows are padded to four bytes, so five pixels take 8.
  EXPECT_EQ(blank->Stride(), 8);
  zwdApp::SetPalette(nullptr);
  status = 0;
  zwdDIBitmap none(&status, 5, 3, nullptr);
  EXPECT_EQ(status, zwd::kBadImage);
}

TEST_F(PictureTest, BlitFromSkipsTheKeyColour) {
  auto source = Blank(4, 1);
  const int red = CubeIndex(255, 0, 0), blue = CubeIndex(0, 0, 255), green = CubeIndex(0, 255, 0);
  int row[4] = {red, blue, red, green};
  for (int x = 0; x < 4; ++x) *source->PixelAt(x, 0) = static_cast<std::uint8_t>(row[x]);
  // The four source pixels land on columns 1 to 4 of a target filled with 7, so a 7 in the
  // expected row marks a pixel that was not written. Columns 0 and 5 lie outside the destination
  // and keep theirs. In the last case the key names green by its index, so column 4 is left alone.
  struct Case {
    bool transparent;
    COLORREF key;
    std::vector<int> expected;
  } cases[] = {
      {false, 0, {7, red, blue, red, green, 7}},
      {true, RGB(255, 0, 0), {7, 7, blue, 7, green, 7}},
      // An RGB key matches the pixels of its nearest index.
      {true, RGB(240, 10, 20), {7, 7, blue, 7, green, 7}},
      {true, PALETTEINDEX(static_cast<WORD>(green)), {7, red, blue, red, 7, 7}},
  };
  for (const Case& c : cases) {
    // A new target for each case, so that pixels left out do not show the copy of the case before.
    auto target = Blank(6, 1);
    target->FillRect(RECT{0, 0, 6, 1}, PALETTEINDEX(7));
    target->BlitFrom(*source, RECT{1, 0, 5, 1}, RECT{0, 0, 4, 1}, RECT{0, 0, 6, 1}, c.transparent, c.key);
    EXPECT_EQ(Pixels(*target), c.expected) << c.key;
  }
}

TEST_F(PictureTest, BlendWeightsRunFromTargetToSource) {
  auto source = Blank(2, 1);
  source->FillRect(RECT{0, 0, 2, 1}, RGB(255, 0, 0));
  *source->PixelAt(1, 0) = static_cast<std::uint8_t>(CubeIndex(0, 255, 0));
  const int blue = CubeIndex(0, 0, 255);
  // Fills a fresh target on each call, so one weight does not build on another. The key is green,
  // the colour of the source's second pixel, and matters only when transparent is true.
  auto blend = [&](int weight, bool transparent) {
    auto target = Blank(2, 1);
    target->FillRect(RECT{0, 0, 2, 1}, RGB(0, 0, 255));
    target->Blend(*source, RECT{0, 0, 2, 1}, RECT{0, 0, 2, 1}, RECT{0, 0, 2, 1}, transparent, RGB(0, 255, 0), weight);
    return Pixels(*target);
  };
  // The weight is the source's share out of 32: 0 leaves the target as it was and 32 gives the
  // source.
  EXPECT_EQ(blend(0, false), (std::vector<int>{blue, blue}));
  EXPECT_EQ(blend(32, false), (std::vector<int>{CubeIndex(255, 0, 0), CubeIndex(0, 255, 0)}));
  // At full weight the green pixel equals the key, so blue stays there.
  EXPECT_EQ(blend(32, true), (std::vector<int>{CubeIndex(255, 0, 0), blue}));
  // At 16 the mix of red and blue has to differ from both ends; the exact index is left open.
  std::vector<int> half = blend(16, false);
  EXPECT_NE(half[0], blue);
  EXPECT_NE(half[0], CubeIndex(255, 0, 0));
  // Without the application's table nothing is blended.
  zwdApp::SetColorIndexTable({});
  // Filling still works without that table, so the result is the plain blue target even at full
  // weight.
  EXPECT_EQ(blend(32, false), (std::vector<int>{blue, blue}));
}

TEST_F(PictureTest, MonochromeTextPaintsItsBlackPixels) {
  // Row 0: eight black then eight white; row 1: alternating, white first.
  const std::uint8_t mono[] = {0x00, 0xFF, 0xAA, 0x55};
  // One bit a pixel, the highest bit leftmost, and a 0 bit is black. 0xAA is 10101010, so its odd
  // columns are black; 0x55 is 01010101, so in the second half the even ones are.
  HBITMAP bits = CreateBitmap(16, 2, 1, 1, mono);
  const int red = CubeIndex(255, 0, 0);
  // With a shift of 3 the picture no longer starts at a multiple of eight, so a bit's place in its
  // byte and the target column differ.
  for (int shift : {0, 3}) {
    auto target = Blank(20, 2);
    target->FillRect(RECT{0, 0, 20, 2}, PALETTEINDEX(5));
    // The white pixels are not painted: index 5 has to show through them.
    target->PaintMono(bits, RECT{shift, 0, shift + 16, 2}, RECT{0, 0, 16, 2}, RECT{0, 0, 20, 2}, RGB(255, 0, 0));
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(*target->PixelAt(shift + x, 0), x < 8 ? red : 5) << shift << " " << x;
      bool black = (x < 8) ? (x % 2 == 1) : (x % 2 == 0);
      EXPECT_EQ(*target->PixelAt(shift + x, 1), black ? red : 5) << shift << " " << x;
    }
    // When shifted, the columns left of the destination must stay untouched.
    if (shift) {
      EXPECT_EQ(*target->PixelAt(0, 0), 5);
    }
  }
  DeleteObject(bits);

  // Double size: one black sub-pixel of four gives the lightest shade,
  // four the colour itself.
  const std::uint8_t twice[] = {0x4F, 0x00, 0xCF, 0x00};
  // Four pixels wide, so only the upper half of the first byte in each row counts: 0x4F gives 0100
  // and 0xCF gives 1100. The second byte pads the row to 16 bits.
  HBITMAP big = CreateBitmap(4, 2, 1, 1, twice);
  std::array<std::uint8_t, 4> shades{};
  ComputeShades(&shades, RGB(0, 0, 0), RGB(255, 255, 255), zwdApp::GetPaletteHandle());
  auto target = Blank(3, 1);
  target->FillRect(RECT{0, 0, 3, 1}, PALETTEINDEX(5));
  // The source rectangle counts finished pixels, not the doubled ones. The left block of 2 x 2 is
  // 01 over 11, one black of four, which gives shades[3]; the right block is black throughout and
  // gives shades[0]. The third target pixel lies outside and stays 5.
  target->PaintMono2x(big, RECT{0, 0, 2, 1}, RECT{0, 0, 2, 1}, RECT{0, 0, 3, 1}, shades);
  EXPECT_EQ(Pixels(*target), (std::vector<int>{shades[3], shades[0], 5}));
  DeleteObject(big);

  // The shades run from the colour to the background.
  EXPECT_EQ(shades[0], 0);
  // The shades between black and white are greys, so comparing the red part is enough to put them
  // in order.
  auto grey = [](int index) { return toolkittest::CubeColours()[static_cast<std::size_t>(index)].rgbRed; };
  EXPECT_LT(grey(shades[0]), grey(shades[1]));
  EXPECT_LT(grey(shades[1]), grey(shades[2]));
  EXPECT_LT(grey(shades[2]), grey(shades[3]));
  std::array<std::uint8_t, 4> byIndex{};
  // Index 0 is the same black, so a colour given by index has to lead to the same shades as one
  // given by its RGB value.
  ComputeShades(&byIndex, PALETTEINDEX(0), RGB(255, 255, 255), zwdApp::GetPaletteHandle());
  EXPECT_EQ(byIndex, shades);
}

TEST_F(PictureTest, FillsAndDottedFrames) {
  auto dib = Blank(8, 4);
  // The rectangle is cut to columns 0 to 2 and rows 1 to 3. Its right edge is exclusive, so (3, 1)
  // keeps the 0 of the blank picture, as does row 0 above it.
  dib->FillRect(RECT{-2, 1, 3, 9}, PALETTEINDEX(9));
  EXPECT_EQ(*dib->PixelAt(0, 3), 9);
  EXPECT_EQ(*dib->PixelAt(2, 1), 9);
  EXPECT_EQ(*dib->PixelAt(3, 1), 0);
  EXPECT_EQ(*dib->PixelAt(0, 0), 0);
  auto frame = Blank(8, 4);
  // Along the top and bottom the even columns are set, down the sides the even rows. So (7, 0) is
  // set by the right edge although its column is odd, (0, 3) by the bottom edge although its row
  // is odd, and (7, 3) by neither.
  frame->DottedFrame(RECT{0, 0, 8, 4}, PALETTEINDEX(1), false);
  // The side edges start their own dots at the top corner.
  EXPECT_EQ(Pixels(*frame), (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 1,  //
                                              0, 0, 0, 0, 0, 0, 0, 0,  //
                                              1, 0, 0, 0, 0, 0, 0, 1,  //
                                              1, 0, 1, 0, 1, 0, 1, 0}));
  auto wide = Blank(8, 1);
  // With the last argument true, dots and gaps are two pixels long: 1 1 0 0 1 1 0 0. The right
  // edge then starts its own dot at column 7 and turns the last 0 into 1.
  wide->DottedFrame(RECT{0, 0, 8, 1}, PALETTEINDEX(1), true);
  EXPECT_EQ(Pixels(*wide), (std::vector<int>{1, 1, 0, 0, 1, 1, 0, 1}));
}

TEST_F(PictureTest, TileRowCopiesMatchPlainTiling) {
  auto source = Blank(7, 5);
  // The fixed seed gives the same picture in every run. The values run from 1 to 200, so no source
  // pixel can be mistaken for the fill of 250.
  std::mt19937 random(7);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) *source->PixelAt(x, y) = static_cast<std::uint8_t>(random() % 200 + 1);
  // The cases vary what could upset copying rows already drawn: a first tile or row cut by the
  // clip, a tile that is part of the source, an origin outside the area, an area larger than the
  // target, and a key colour.
  struct Case {
    const char* what;
    RECT tile, area, clip;
    POINT origin;
    bool transparent;
  } cases[] = {
      {"whole rows", {0, 0, 7, 5}, {0, 0, 64, 40}, {0, 0, 64, 40}, {0, 0}, false},
      {"whole rows below a cut first row", {0, 0, 7, 5}, {0, 0, 64, 40}, {0, 3, 64, 37}, {0, 0}, false},
      {"row copies", {0, 0, 7, 5}, {5, 2, 50, 33}, {0, 0, 64, 40}, {5, 2}, false},
      {"part of the source", {1, 1, 6, 4}, {0, 0, 64, 40}, {0, 0, 64, 40}, {0, 0}, false},
      {"clip cuts the first tile", {0, 0, 7, 5}, {5, 2, 50, 33}, {8, 0, 64, 40}, {5, 2}, false},
      {"origin before the area", {0, 0, 7, 5}, {0, 0, 64, 40}, {0, 0, 64, 40}, {-3, -2}, false},
      {"area past the picture", {0, 0, 7, 5}, {0, 0, 90, 60}, {0, 0, 90, 60}, {0, 0}, false},
      {"transparent", {0, 0, 7, 5}, {0, 0, 64, 40}, {0, 0, 64, 40}, {0, 0}, true},
  };
  for (const Case& c : cases) {
    // Both targets start with the same fill, so the comparison also shows a pixel written outside
    // the area or the clip.
    auto fast = Blank(64, 40), plain = Blank(64, 40);
    fast->FillRect(RECT{0, 0, 64, 40}, PALETTEINDEX(250));
    plain->FillRect(RECT{0, 0, 64, 40}, PALETTEINDEX(250));
    // The key is taken from the source itself, so the transparent case has at least one pixel to
    // skip.
    COLORREF key = PALETTEINDEX(*source->PixelAt(2, 2));
    fast->Tile(*source, c.tile, c.area, c.clip, c.origin, c.transparent, key);
    plain->TilePlain(*source, c.tile, c.area, c.clip, c.origin, c.transparent, key);
    EXPECT_EQ(Pixels(*fast), Pixels(*plain)) << c.what;
    // The pattern is anchored at the origin.
    int x = std::max<int>(c.clip.left, c.area.left) + 1, y = std::max<int>(c.clip.top, c.area.top) + 1;
    // Works out which source pixel belongs at (x, y). With the origin (5, 2) and the clip from 8,
    // x is 9 and y is 3, so 9 - 5 = 4 and 3 - 2 = 1 select source pixel (4, 1). Adding the tile
    // size before the second remainder keeps the result from going negative left of or above the
    // origin.
    int tw = c.tile.right - c.tile.left, th = c.tile.bottom - c.tile.top;
    int sx = c.tile.left + ((x - c.origin.x) % tw + tw) % tw, sy = c.tile.top + ((y - c.origin.y) % th + th) % th;
    // In the transparent case the sampled pixel may be the key and show the fill instead, so it is
    // not compared.
    if (!c.transparent) {
      EXPECT_EQ(*plain->PixelAt(x, y), *source->PixelAt(sx, sy)) << c.what;
    }
  }
}

TEST_F(PictureTest, DibsDrawThroughTheirColourTables) {
  toolkittest::Surface surface(4, 2);
  afxDC& dc = surface.dc;
  // The same indices are drawn twice, first through the file's own colour table and then as
  // entries of the application's palette.
  for (int kind : {zwdDIBitmap::kRgbColours, zwdDIBitmap::kPaletteIndices}) {
    zbsStatus status = 0;
    zwdDIBitmap dib(&status, Write(kBmp8), kind, nullptr);
    ASSERT_EQ(status, 0);
    RECT all{0, 0, 4, 2};
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    // From x = -1: the picture's second column lands on column 0.
    ASSERT_EQ(dib.Draw(&dc, RECT{-1, 0, 3, 2}, RECT{0, 0, 3, 2}, all, POINT{0, 0}, false, 0), 0);
    if (kind == zwdDIBitmap::kRgbColours) {
      // The top row 0 1 2 loses its first pixel at x = -1, so red and green land on columns 0 and
      // 1. The picture then ends, and column 2 stays white although the destination reaches to 3.
      EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
      EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
      EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 255, 0));
      EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 255, 255));
    } else {
      // The indices are the application's palette entries (0, 0, 51k).
      EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 51));
      EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 51));
    }
  }
  zbsStatus status = 0;
  zwdDIBitmap dib(&status, Write(kBmp8), zwdDIBitmap::kRgbColours, nullptr);
  ASSERT_EQ(dib.MakeDeviceBitmap(dc), 0);
  EXPECT_EQ(wgGetBitmapPixel(dib.GetHandle(), 2, 0), RGB(0, 255, 0));
  // MakeDeviceBitmap puts its result behind the DIB's own handle, while MakeBitmap returns a
  // separate picture. Pixel (0, 1) is index 3, blue.
  auto plain = dib.MakeBitmap(dc);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(wgGetBitmapPixel(plain->GetHandle(), 0, 1), RGB(0, 0, 255));
}

TEST_F(PictureTest, TransparentDrawingKeepsTheTargetUnderTheKey) {
  // Target, picture and key colour of one pixel each, and what shows.
  struct Case {
    COLORREF target, picture, key;
    bool transparent;
    COLORREF shown;
  } cases[] = {
      {RGB(255, 255, 255), RGB(255, 0, 0), RGB(255, 0, 0), true, RGB(255, 255, 255)},
      {RGB(255, 255, 255), RGB(0, 0, 255), RGB(255, 0, 0), true, RGB(0, 0, 255)},
      {RGB(0, 255, 0), RGB(0, 0, 0), RGB(255, 0, 0), true, RGB(0, 0, 0)},
      {RGB(0, 255, 0), RGB(255, 0, 0), RGB(250, 8, 8), true, RGB(0, 255, 0)},  // nearest entry
      {RGB(0, 255, 0), RGB(255, 0, 0), PALETTEINDEX(static_cast<WORD>(CubeIndex(255, 0, 0))), true, RGB(0, 255, 0)},
      {RGB(0, 255, 0), RGB(51, 102, 153), RGB(51, 102, 153), true, RGB(0, 255, 0)},
      {RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 0, 0), false, RGB(255, 0, 0)},
  };
  for (const Case& c : cases) {
    // The picture: the case's colour between two pixels of another colour.
    std::uint32_t px[3] = {0x00102030, ((c.picture >> 16) & 0xFF) | (c.picture & 0xFF00) | ((c.picture & 0xFF) << 16),
                           0x00102030};
    // The pixels have red in the third byte and a COLORREF has it in the lowest, so the case's
    // colour was swapped on the way in. Without that, red and blue would change places and the
    // keys would not match.
    zwdPicture picture(CreateBitmap(3, 1, 1, 32, px));
    toolkittest::Surface surface(5, 1);
    afxDC& dc = surface.dc;
    RECT all{0, 0, 5, 1};
    dc.FillSolidRect(&all, c.target);
    // The picture covers columns 1 to 3, so its middle pixel lands on column 2, while column 0
    // shows whether the target outside stays as it was.
    ASSERT_EQ(picture.DrawAt(&dc, 1, 0, c.transparent, c.key), 0);
    EXPECT_EQ(GetPixel(dc, 2, 0), c.shown) << std::hex << c.picture << " " << c.key;
    EXPECT_EQ(GetPixel(dc, 0, 0), c.target);
    if (c.transparent) {
      // A hit is a pixel that differs from the key. In these cases the picture's colour is never
      // the target's, so a changed target pixel means the same thing.
      EXPECT_EQ(picture.HitTest(POINT{1, 0}, c.key), c.shown != c.target);
      EXPECT_TRUE(picture.HitTest(POINT{0, 0}, c.key));
      // Column 3 is one past the picture's width and counts as a miss.
      EXPECT_FALSE(picture.HitTest(POINT{3, 0}, c.key));
      // Drawing with transparency has already made the mask, so this call has to come after DrawAt
      // to be refused.
      EXPECT_EQ(picture.CreateMask(&dc, c.key), zwd::kBadImage);  // one mask only
    }
  }
  // A picture without a bitmap reports a status when drawn, even on a valid DC.
  zwdPicture empty;
  afxDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  EXPECT_EQ(empty.DrawAt(&dc, 0, 0, false, 0), zwd::kBadImage);
}

TEST_F(PictureTest, BitmapTilesFollowTheOrigin) {
  // A 2 x 1 picture of black and white tiled over 7 pixels from x = -1.
  std::uint32_t px[2] = {0x000000, 0xFFFFFF};
  zwdPicture picture(CreateBitmap(2, 1, 1, 32, px));
  toolkittest::Surface surface(8, 1);
  afxDC& dc = surface.dc;
  RECT all{0, 0, 8, 1};
  dc.FillSolidRect(&all, RGB(255, 0, 0));
  std::vector<RECT> excluded{RECT{4, 0, 5, 1}};
  // Column 0 is one pixel past the origin at -1, so the row starts with the second source pixel,
  // white, and alternates from there. Column 4 would be white but is excluded, and column 7 lies
  // past the area, so both keep the red.
  ASSERT_EQ(picture.Tile(&dc, RECT{0, 0, 7, 1}, RECT{0, 0, 2, 1}, all, POINT{-1, 0}, false, &excluded, 0), 0);
  std::vector<COLORREF> row;
  for (int x = 0; x < 8; ++x) row.push_back(GetPixel(dc, x, 0));
  const COLORREF W = RGB(255, 255, 255), B = 0, R = RGB(255, 0, 0);
  EXPECT_EQ(row, (std::vector<COLORREF>{W, B, W, B, R, B, W, R}));
  // The excluded rectangle is drawable again afterwards.
  dc.FillSolidRect(&all, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 4, 0), RGB(1, 2, 3));
}

TEST_F(PictureTest, PaletteMessagesRealiseAndRedraw) {
  afxWinApp app;
  afxWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 80}, nullptr, 0));
  afxWnd child;
  ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, main.GetSafeHwnd(), 3));
  // The palette handlers get the child's handle, yet the main window repaints as well, so the
  // application has to know it first.
  app.m_pMainWnd = &main;
  Pump();
  EXPECT_TRUE(zwdApp::OnQueryNewPalette(child.GetSafeHwnd()));
  // Empties the queue before the trace begins, so that paints left from creating the windows and
  // from the new palette are not counted.
  Pump();
  wtMessageTrace trace;
  trace.Name(main.GetSafeHwnd(), "main");
  trace.Name(child.GetSafeHwnd(), "child");
  // Another window's change: realised here, nothing redrawn.
  zwdApp::OnPaletteChanged(child.GetSafeHwnd(), main.GetSafeHwnd());
  EXPECT_TRUE(trace.Lines({WM_PAINT}).empty());
  // Its own change: the main window and its children repaint at once.
  zwdApp::OnPaletteChanged(child.GetSafeHwnd(), child.GetSafeHwnd());
  EXPECT_EQ(trace.Lines({WM_PAINT}), (std::vector<std::string>{"main WM_PAINT", "child WM_PAINT"}));
  // The same answers as the framework's windows reach them.
  zafPaletteHandlers& handlers = zwdApp::GetPaletteHandlers();
  EXPECT_TRUE(handlers.OnQueryNewPalette(child.GetSafeHwnd()));
  EXPECT_TRUE(handlers.SelectAndRealizePalette(child.GetSafeHwnd(), false));
  // Drops the lines of the first change; otherwise the main window and the child would be listed
  // twice.
  trace.Clear();
  handlers.OnPaletteChanged(child.GetSafeHwnd(), child.GetSafeHwnd());
  EXPECT_EQ(trace.Lines({WM_PAINT}), (std::vector<std::string>{"main WM_PAINT", "child WM_PAINT"}));
  // Without a palette there is nothing to realise, and both ways in have to answer false.
  zwdApp::SetPalette(nullptr);
  EXPECT_FALSE(zwdApp::OnQueryNewPalette(child.GetSafeHwnd()));
  EXPECT_FALSE(handlers.SelectAndRealizePalette(child.GetSafeHwnd(), true));
  // Both windows are locals of this test, so the application's pointer is cleared before they are
  // destroyed. The child goes first because destroying the main window would take it along.
  app.m_pMainWnd = nullptr;
  child.DestroyWindow();
  main.DestroyWindow();
}

}  // namespace
