// Raster operations, monochrome/colour conversion, palettes, DIBs, regions,
// clipping, pens and object lifetimes of the drawing layer.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/wingdi/wgimpl.h"
#include "platform/wingdi/wgqtapp.h"
#include "platform/wingdi/wingdi.h"

namespace {

// A memory DC with its own bitmap, filled with a colour.
struct Canvas {
  // The order matters: the bitmap has to be in the DC before Fill can draw on it. A monochrome
  // canvas is one bit deep, others 32. The default white fill is what later checks mean by an
  // untouched pixel.
  Canvas(int w, int h, bool mono = false, COLORREF fill = RGB(255, 255, 255)) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
    Fill(fill);
    width = w;
    height = h;
  }
  // The DC gets its first bitmap back before anything is deleted, because DeleteObject refuses a
  // bitmap that is still selected and the object would stay alive.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The rectangle is far larger than any canvas here and relies on the surface to cut it off. The
  // fill goes through the DC, so a clip region set on the DC limits it, which the region test
  // uses.
  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT rc{0, 0, 10000, 10000};
    FillRect(dc, &rc, b);
    DeleteObject(b);
  }
  // Reads the bitmap and not the DC, so the coordinates are device pixels whatever the viewport
  // origin or clip region. Outside the bitmap the result is CLR_INVALID.
  COLORREF At(int x, int y) const { return wgGetBitmapPixel(bitmap, x, y); }
  HDC dc;
  HBITMAP bitmap;
  // The bitmap the DC held when it was created, kept so that the destructor can put it back.
  HGDIOBJ old;
  int width = 0, height = 0;
};

// Equal channels let one byte stand for the whole pixel when a raster operation is checked.
COLORREF Grey(int v) { return RGB(v, v, v); }

}  // namespace

// A store is made row by row as steps draw on it: whatever the steps, it
// shows what a store made whole before the first step shows. The steps run
// on random rectangles (some partly outside the store or the source), under
// clip regions of one or two rectangles, with sources made in part or not
// at all, within one store, stretched and mirrored; each runs on a pair of
// stores, one made whole beforehand, and the pairs are compared pixel by
// pixel. A step on a tall store makes only the rows it touches.
TEST(WingdiRasterTest, StoresMadeRowByRowMatchStoresMadeWhole) {
  // The fixed seed gives the same sequence on each run, so a failing round can be run again.
  std::mt19937 random(2026);
  // Both ends are included, so pick(0, 255) covers a whole colour channel.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto colour = [&] { return RGB(pick(0, 255), pick(0, 255), pick(0, 255)); };
  // Asking for the pixels makes every row of the store. The lambda returns nothing because
  // ASSERT_NE needs a void function, and a failure leaves the lambda but not the test.
  auto makeWhole = [](const Canvas& c) {
    int w = 0, h = 0;
    ASSERT_NE(wgBitmapPixels(c.bitmap, &w, &h, nullptr), nullptr);
  };
  // Returns an AssertionResult so that the failure message names the first differing pixel,
  // searching row by row from the top.
  auto same = [](const Canvas& a, const Canvas& b) {
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if (a.At(x, y) != b.At(x, y)) return testing::AssertionFailure() << "differ at " << x << "," << y;
    return testing::AssertionSuccess();
  };
  // The order must match the names below, which are indexed by step. kSourceFill has to stay last,
  // since it is the upper bound of the random choice.
  enum Step { kFill, kInvert, kPattern, kCopy, kCopyXor, kStretch, kMirror, kWithin, kLine, kText, kSourceFill };
  const char* names[] = {"fill", "invert", "pattern", "copy", "copy-xor", "stretch", "mirror", "within", "line", "text", "source-fill"};
  for (int round = 0; round < 60; ++round) {
    const COLORREF ground = colour(), sourceGround = colour();
    // Both canvases of a pair get the same fill. What sets them apart is makeWhole, which runs on
    // the second of each pair before any step.
    Canvas lazy(64, 40, false, ground), whole(64, 40, false, ground);
    Canvas lazySource(48, 24, false, sourceGround), wholeSource(48, 24, false, sourceGround);
    makeWhole(whole);
    makeWhole(wholeSource);
    // One round in three draws through two separate rectangles, columns 0 to 29 and 40 to 59, so a
    // step can touch a row in two pieces with a gap between. The clip goes on the targets and not
    // on the sources.
    if (round % 3 == 1) {
      for (Canvas* c : {&lazy, &whole}) {
        HRGN clip = CreateRectRgn(0, 4, 30, 20);
        HRGN other = CreateRectRgn(40, 10, 60, 36);
        CombineRgn(clip, clip, other, RGN_OR);
        SelectClipRgn(c->dc, clip);
        // The region handles go at once, while the steps below still draw through the clip, so the
        // DC must not depend on them.
        DeleteObject(clip);
        DeleteObject(other);
      }
    }
    std::string steps;
    for (int s = 0; s < 6; ++s) {
      const Step step = static_cast<Step>(pick(0, kSourceFill));
      // The ranges push rectangles over each edge of the 64 by 40 store: x can start at -8, and 60
      // with a width of 40 ends at 100.
      const int x = pick(-8, 60), y = pick(-8, 36), w = pick(1, 40), h = pick(1, 20);
      // The source is 48 by 24, so a copy can begin before its first pixel or run beyond its last.
      const int sx = pick(-6, 40), sy = pick(-6, 20);
      const COLORREF c = colour();
      steps += std::string(names[step]) + " ";
      // All random values are drawn before this loop. Drawing one inside it would give the two
      // stores different steps and make the comparison meaningless.
      for (int pass = 0; pass < 2; ++pass) {
        Canvas& d = pass ? whole : lazy;
        Canvas& src = pass ? wholeSource : lazySource;
        HBRUSH brush = CreateSolidBrush(c);
        HGDIOBJ oldBrush = SelectObject(d.dc, brush);
        RECT rc{x, y, x + w, y + h};
        switch (step) {
          case kFill: FillRect(d.dc, &rc, brush); break;
          case kInvert: PatBlt(d.dc, x, y, w, h, DSTINVERT); break;
          case kPattern: PatBlt(d.dc, x, y, w, h, PATCOPY); break;
          case kCopy: BitBlt(d.dc, x, y, w, h, src.dc, sx, sy, SRCCOPY); break;
          case kCopyXor: BitBlt(d.dc, x, y, w, h, src.dc, sx, sy, SRCINVERT); break;
          // Width and height scale by different factors. A target of 40 by 10 reads 21 by 20
          // source pixels, widening across and shrinking down.
          case kStretch: StretchBlt(d.dc, x, y, w, h, src.dc, sx, sy, w / 2 + 1, h * 2, SRCCOPY); break;
          // The negative target height turns the picture upside down and places it above y, so it
          // often reaches past the top of the store.
          case kMirror: StretchBlt(d.dc, x, y, w, -h, src.dc, sx, sy, w, h, SRCCOPY); break;
          // Source and target are one store and may overlap, so rows that are read may also be
          // rows the same step has to make.
          case kWithin: BitBlt(d.dc, x, y, w, h, d.dc, sx, sy, SRCCOPY); break;
          // The line uses the DC's default pen, so the brush selected above has no part in it.
          case kLine:
            MoveToEx(d.dc, x, y, nullptr);
            LineTo(d.dc, x + w, y + h);
            break;
          case kText:
            // The mode follows the step number, which is the same in both passes. An opaque text
            // also fills its background with the step's colour.
            SetBkMode(d.dc, s % 2 ? OPAQUE : TRANSPARENT);
            SetBkColor(d.dc, c);
            TextOut(d.dc, x, y, "Row 7", 5);
            break;
          // Draws on the source, so that later copies in the round read from a store with some
          // rows made and others not. It is also the step that gives the source comparison below
          // something to find.
          case kSourceFill: FillRect(src.dc, &rc, brush); break;
        }
        // The brush has to leave the DC first, or DeleteObject would refuse it and each step would
        // leave a brush behind.
        SelectObject(d.dc, oldBrush);
        DeleteObject(brush);
      }
    }
    // Compared after all six steps, so the message lists the whole sequence that led to the
    // difference.
    EXPECT_TRUE(same(lazy, whole)) << "round " << round << ": " << steps;
    EXPECT_TRUE(same(lazySource, wholeSource)) << "round " << round << ": " << steps;
  }

  Canvas tall(64, 400, false, RGB(10, 20, 30));
  // Right and bottom are exclusive: the band covers rows 100, 101 and 102 and columns 5 to 19.
  RECT band{5, 100, 20, 103};
  HBRUSH brush = CreateSolidBrush(RGB(200, 0, 0));
  FillRect(tall.dc, &band, brush);
  DeleteObject(brush);
  // Goes behind the handle to the bitmap object, because the count of unmade rows cannot be seen
  // through the drawing calls.
  auto* stored = static_cast<wgBitmapObj*>(wgi::Obj(tall.bitmap, wgKind::Bitmap));
  ASSERT_NE(stored, nullptr);
  // 400 rows less the three in the band. The count is checked before any pixel is read, so that no
  // read can affect it.
  EXPECT_EQ(stored->unmade, 397);
  // Row 101 has been made, and left of the band it must still show the fill colour. Row 300 below
  // was never drawn on and must show the same colour.
  EXPECT_EQ(tall.At(0, 101), RGB(10, 20, 30));
  EXPECT_EQ(tall.At(5, 101), RGB(200, 0, 0));
  EXPECT_EQ(tall.At(0, 300), RGB(10, 20, 30));
}

// With pattern 0xF0, source 0xCC and destination 0xAA in every channel, each
// raster operation's result is its own truth-table byte.
TEST(WingdiRasterTest, EveryRasterOperationFollowsItsTruthTable) {
  // The eight bit positions of 0xF0, 0xCC and 0xAA run through all eight combinations of pattern,
  // source and destination. SRCPAINT is 0xCC | 0xAA = 0xEE, and PATINVERT is 0xF0 ^ 0xAA = 0x5A.
  // The last entries are given as numbers, and their expected byte is the third byte of the code.
  const struct {
    DWORD rop;
    int expected;
  } cases[] = {
      {SRCCOPY, 0xCC},    {SRCPAINT, 0xEE},    {SRCAND, 0x88},   {SRCINVERT, 0x66},
      {SRCERASE, 0x44},   {NOTSRCCOPY, 0x33},  {NOTSRCERASE, 0x11}, {MERGECOPY, 0xC0},
      {MERGEPAINT, 0xBB}, {PATCOPY, 0xF0},     {PATPAINT, 0xFB}, {PATINVERT, 0x5A},
      {DSTINVERT, 0x55},  {BLACKNESS, 0x00},   {WHITENESS, 0xFF}, {0x00B8074A, 0xB8},
      {0x00E20746, 0xE2}, {0x00A000C9, 0xA0},  {0x00960000, 0x96},
  };
  Canvas src(4, 2, false, Grey(0xCC));
  for (const auto& c : cases) {
    // A fresh target for each operation, since the result depends on the destination still being
    // 0xAA.
    Canvas dst(4, 2, false, Grey(0xAA));
    HBRUSH brush = CreateSolidBrush(Grey(0xF0));
    HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
    // The copy covers columns 1 and 2, leaving columns 0 and 3 to show that nothing spills over on
    // either side.
    ASSERT_TRUE(BitBlt(dst.dc, 1, 0, 2, 2, src.dc, 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(dst.At(1, 1), Grey(c.expected)) << std::hex << c.rop;
    EXPECT_EQ(dst.At(0, 0), Grey(0xAA)) << "outside the rectangle";
    EXPECT_EQ(dst.At(3, 0), Grey(0xAA)) << "outside the rectangle";
    SelectObject(dst.dc, oldBrush);
    DeleteObject(brush);
  }
}

// The whole-row blits give what the pixel-by-pixel path gives, for every
// raster operation, source and destination format and kind of brush, on
// random pixels, with a destination partly outside the source and clipped
// by the surface.
TEST(WingdiRasterTest, RowBlitsMatchThePixelByPixelPathOnRandomSurfaces) {
  std::mt19937 random(1998);
  // The two low bits choose the kind of pixel: a quarter white, a quarter black and the rest
  // random colours. The mask clears the top byte, which would otherwise mark the value as a
  // palette colour. On a monochrome canvas SetPixel turns each colour into black or white.
  auto scatter = [&](Canvas& c) {
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t v = random();
        SetPixel(c.dc, x, y, (v & 3) == 0 ? RGB(255, 255, 255) : (v & 3) == 1 ? RGB(0, 0, 0) : (v & 0xFFFFFF));
      }
  };
  auto pixels = [](const Canvas& c) {
    std::vector<COLORREF> all;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) all.push_back(c.At(x, y));
    return all;
  };
  // A tile of 5 by 3 does not divide the 29 by 13 target, so the pattern is cut off at the right
  // and bottom edges.
  Canvas tile(5, 3, false);
  scatter(tile);
  Canvas monoTile(8, 8, true);
  scatter(monoTile);
  HBRUSH brushes[] = {CreateSolidBrush(RGB(30, 90, 200)), CreatePatternBrush(tile.bitmap),
                      CreatePatternBrush(monoTile.bitmap)};
  for (const bool monoSource : {false, true}) {
    Canvas src(23, 11, monoSource);
    scatter(src);
    // When a colour source goes to a monochrome target, pixels of this colour become white. Taking
    // it from one of the source's own pixels makes sure that at least one matches.
    SetBkColor(src.dc, src.At(3, 4));
    for (const bool monoTarget : {false, true}) {
      Canvas start(29, 13, monoTarget);
      // One random picture is copied onto each target below, so both paths start from the same
      // destination pixels.
      scatter(start);
      for (HBRUSH brush : brushes) {
        for (int code = 0; code < 256; ++code) {
          std::vector<COLORREF> results[2];
          for (const bool pixelByPixel : {false, true}) {
            Canvas dst(29, 13, monoTarget);
            BitBlt(dst.dc, 0, 0, 29, 13, start.dc, 0, 0, SRCCOPY);
            HGDIOBJ old = SelectObject(dst.dc, brush);
            // A monochrome source or pattern takes these two colours on a colour target. They
            // differ from each other so that swapping them would show.
            SetTextColor(dst.dc, RGB(200, 10, 10));
            SetBkColor(dst.dc, RGB(10, 200, 10));
            // Moves the pattern's start off the corner, so that both paths have to apply the brush
            // origin in the same way.
            SetBrushOrgEx(dst.dc, 2, 1, nullptr);
            // Just the truth-table byte is set, with the low word zero, so the drawing has to go
            // by that byte for all 256 codes.
            const DWORD rop = static_cast<DWORD>(code) << 16;
            // The switch applies beyond this DC, so it is put back to false right after the two
            // drawings. Left on, it would send later blits down the pixel path too.
            wgi::SetPixelByPixelBlits(pixelByPixel);
            // The rectangle would end at column 33 and row 14, past the 29 by 13 target. It also
            // asks for source pixels past the 23 by 11 source.
            BitBlt(dst.dc, 3, 2, 30, 12, src.dc, 1, 0, rop);
            // Starts two columns left of the target. Codes that need a source are refused by
            // PatBlt, and both paths must then leave the same picture.
            PatBlt(dst.dc, -2, 5, 9, 4, rop);
            wgi::SetPixelByPixelBlits(false);
            SelectObject(dst.dc, old);
            results[pixelByPixel ? 1 : 0] = pixels(dst);
          }
          ASSERT_EQ(results[0], results[1]) << "rop " << code << " mono source " << monoSource << " mono target "
                                            << monoTarget;
        }
      }
    }
  }
  // Possible because each target handed its brush back after drawing. A brush still selected would
  // not be deleted.
  for (HBRUSH brush : brushes) DeleteObject(brush);
}

// Every raster operation on runs of random words, with a pattern run and
// with one pattern colour, with a source and without: each bit of a result
// is the truth table's entry for that bit of pattern, source and
// destination, and the alpha byte is set.
TEST(WingdiRasterTest, RowOperationsFollowTheTruthTableInEveryBit) {
  std::mt19937 random(71);
  // 37 is not a multiple of 2, 4 or 8, so a loop that takes words in groups would have some left
  // over at the end.
  constexpr int kRun = 37;
  std::vector<std::uint32_t> p(kRun), s(kRun), d(kRun);
  // Looks up each bit by itself: pattern counts 4, source 2 and destination 1. For code 0xCC with
  // pattern 0, source 1 and destination 0 the index is 2, and bit 2 of 0xCC is set, so the result
  // bit is 1. The loop stops at bit 24 because the alpha byte starts out full.
  auto reference = [](int code, std::uint32_t pv, std::uint32_t sv, std::uint32_t dv) {
    std::uint32_t r = 0xFF000000u;
    for (int bit = 0; bit < 24; ++bit) {
      const int index = static_cast<int>(((pv >> bit) & 1) * 4 + ((sv >> bit) & 1) * 2 + ((dv >> bit) & 1));
      r |= static_cast<std::uint32_t>((code >> index) & 1) << bit;
    }
    return r;
  };
  for (int code = 0; code < 256; ++code) {
    for (const bool patternRun : {false, true}) {
      for (const bool withSource : {false, true}) {
        // All words are random in all 32 bits, so the inputs' top bytes hold values that must not
        // show in the result's alpha.
        for (auto* v : {&p, &s, &d})
          for (auto& w : *v) w = random();
        const std::uint32_t colour = random();
        // RasterRow writes over the destination it reads, so it works on a copy and d stays as the
        // input for the reference.
        std::vector<std::uint32_t> out = d;
        // A null pattern means that the single colour is used for the whole run. For a null source
        // the reference below counts the source bits as zero.
        wgi::RasterRow(static_cast<std::uint8_t>(code), out.data(), withSource ? s.data() : nullptr,
                       patternRun ? p.data() : nullptr, colour, kRun);
        for (int i = 0; i < kRun; ++i) {
          const std::uint32_t expected =
              reference(code, patternRun ? p[i] : colour, withSource ? s[i] : 0, d[i]);
          // Colour and alpha are checked apart, so a failure shows which of the two went wrong.
          ASSERT_EQ(out[i] & 0xFFFFFFu, expected & 0xFFFFFFu)
              << "code " << code << " pixel " << i << " pattern run " << patternRun << " source " << withSource;
          ASSERT_EQ(out[i] >> 24, 0xFFu) << "code " << code;
        }
      }
    }
  }
}

TEST(WingdiRasterTest, MonochromeAndColourConvertByTextAndBackColours) {
  // Monochrome 0/1 pixels become the destination's text and back colours.
  Canvas mono(2, 1, true);
  SetPixel(mono.dc, 0, 0, RGB(0, 0, 0));
  SetPixel(mono.dc, 1, 0, RGB(255, 255, 255));
  Canvas colour(2, 1);
  // The colours are set on the target's DC, which is the one that counts when a monochrome source
  // is drawn in colour.
  SetTextColor(colour.dc, RGB(200, 0, 0));
  SetBkColor(colour.dc, RGB(0, 0, 200));
  BitBlt(colour.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(colour.At(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(colour.At(1, 0), RGB(0, 0, 200));

  // Colour pixels equal to the source's back colour become white, all others black.
  Canvas pic(3, 1);
  SetPixel(pic.dc, 0, 0, RGB(1, 2, 3));
  SetPixel(pic.dc, 1, 0, RGB(9, 9, 9));
  SetPixel(pic.dc, 2, 0, RGB(255, 255, 255));
  // In this direction the source's DC decides. The test is for equality and not brightness, so the
  // dark pixel 1,2,3 becomes white and the white pixel becomes black.
  SetBkColor(pic.dc, RGB(1, 2, 3));
  Canvas mask(3, 1, true);
  BitBlt(mask.dc, 0, 0, 3, 1, pic.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(mask.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(mask.At(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(mask.At(2, 0), RGB(0, 0, 0)) << "white is not the back colour here";

  // Colours drawn onto a monochrome bitmap become black or white by brightness.
  Canvas m(2, 1, true);
  // SetPixel returns the colour that was stored and not the one asked for. Pure blue counts as
  // dark although one of its channels is full.
  EXPECT_EQ(SetPixel(m.dc, 0, 0, RGB(250, 250, 100)), RGB(255, 255, 255));
  EXPECT_EQ(SetPixel(m.dc, 1, 0, RGB(0, 0, 255)), RGB(0, 0, 0));
}

// The brush is made before the DC gets its colours, so it must take them at the time of painting.
// Row 0 is 0xAA, whose first bit is set, and row 1 is 0x55, whose first bit is clear, giving a
// chequered result.
TEST(WingdiRasterTest, MonochromePatternBrushTakesTheColourDCsTextAndBack) {
  const std::uint8_t rows[] = {0xAA, 0, 0x55, 0};  // two rows, word-aligned
  HBITMAP pat = CreateBitmap(8, 2, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(pat);
  Canvas c(4, 2);
  SetTextColor(c.dc, RGB(255, 0, 0));
  SetBkColor(c.dc, RGB(0, 255, 0));
  RECT rc{0, 0, 4, 2};
  FillRect(c.dc, &rc, brush);
  EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));  // bit set: white: back colour
  EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(1, 1), RGB(0, 255, 0));
  DeleteObject(brush);
  DeleteObject(pat);
}

// The three-pass transparent draw: a mask made with the key colour as back
// colour, then SRCINVERT, SRCAND of the mask, SRCINVERT.
TEST(WingdiRasterTest, TransparentBlitThroughAMaskKeepsTheTargetUnderTheKeyColour) {
  const COLORREF key = RGB(255, 0, 255);
  Canvas pic(3, 1, false, key);
  SetPixel(pic.dc, 1, 0, RGB(10, 20, 30));
  Canvas mask(3, 1, true);
  // Must come before the mask is drawn: the key colour as back colour is what makes key pixels
  // white in the mask and the others black.
  SetBkColor(pic.dc, key);
  BitBlt(mask.dc, 0, 0, 3, 1, pic.dc, 0, 0, SRCCOPY);

  Canvas target(3, 1, false, RGB(90, 90, 90));
  // With these colours the white mask pixels act as all ones in SRCAND and the black ones as all
  // zeros. Other colours would tint the result.
  SetBkColor(target.dc, RGB(255, 255, 255));
  SetTextColor(target.dc, RGB(0, 0, 0));
  // Under the key colour the target is inverted by the key, kept by the white mask, and inverted
  // back to 90,90,90. Under the picture's pixel the black mask clears the target to zero, so the
  // last pass leaves 10,20,30 by itself.
  BitBlt(target.dc, 0, 0, 3, 1, pic.dc, 0, 0, SRCINVERT);
  BitBlt(target.dc, 0, 0, 3, 1, mask.dc, 0, 0, SRCAND);
  BitBlt(target.dc, 0, 0, 3, 1, pic.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(target.At(0, 0), RGB(90, 90, 90));
  EXPECT_EQ(target.At(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(target.At(2, 0), RGB(90, 90, 90));
}

// Painting a monochrome picture in a colour: PATINVERT, SRCAND, PATINVERT
// with back colour white and text colour black.
TEST(WingdiRasterTest, MonochromePictureInAColourThroughPatternInvert) {
  Canvas mono(2, 1, true);
  SetPixel(mono.dc, 0, 0, RGB(0, 0, 0));
  SetPixel(mono.dc, 1, 0, RGB(255, 255, 255));
  Canvas t(2, 1, false, RGB(7, 7, 7));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(t.dc, brush);
  // The PALETTERGB form carries a flag in its top byte, yet has to act here as plain white and
  // black.
  SetBkColor(t.dc, PALETTERGB(255, 255, 255));
  SetTextColor(t.dc, PALETTERGB(0, 0, 0));
  // The blue brush turns 7,7,7 into 7,7,248. Where the picture is black, SRCAND clears that to 0
  // and the second PATINVERT gives 0,0,255. Where it is white the value is kept, and the second
  // PATINVERT brings back 7,7,7.
  PatBlt(t.dc, 0, 0, 2, 1, PATINVERT);
  BitBlt(t.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCAND);
  PatBlt(t.dc, 0, 0, 2, 1, PATINVERT);
  EXPECT_EQ(t.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(t.At(1, 0), RGB(7, 7, 7));
  SelectObject(t.dc, old);
  DeleteObject(brush);
}

TEST(WingdiRasterTest, PatBltRefusesSourceOperationsAndInvertRectInverts) {
  Canvas c(2, 2, false, RGB(0, 255, 16));
  // SRCCOPY needs a source, which PatBlt does not have, so the call fails and the canvas keeps its
  // colour.
  EXPECT_FALSE(PatBlt(c.dc, 0, 0, 2, 2, SRCCOPY));
  RECT rc{0, 0, 1, 1};
  EXPECT_TRUE(InvertRect(c.dc, &rc));
  // Each channel is taken from 255: 0, 255, 16 becomes 255, 0, 239. The one-pixel rectangle leaves
  // the opposite corner alone.
  EXPECT_EQ(c.At(0, 0), RGB(255, 0, 239));
  EXPECT_EQ(c.At(1, 1), RGB(0, 255, 16));
  // A null brush paints nothing.
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  // Painting with the null brush counts as success even though no pixel changes.
  EXPECT_TRUE(PatBlt(c.dc, 0, 0, 2, 2, PATCOPY));
  EXPECT_EQ(c.At(1, 1), RGB(0, 255, 16));
}

TEST(WingdiRasterTest, StretchBltScalesByNearestPixelAndMirrors) {
  Canvas src(2, 1);
  SetPixel(src.dc, 0, 0, RGB(1, 1, 1));
  SetPixel(src.dc, 1, 0, RGB(2, 2, 2));
  Canvas dst(4, 2);
  // Each source pixel covers two target columns: columns 0 and 1 come from source 0, columns 2 and
  // 3 from source 1. No blending takes place.
  StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(1, 1, 1));
  EXPECT_EQ(dst.At(1, 1), RGB(1, 1, 1));
  EXPECT_EQ(dst.At(2, 0), RGB(2, 2, 2));
  EXPECT_EQ(dst.At(3, 1), RGB(2, 2, 2));
  // A negative source width reads leftwards from the start column, which is itself included:
  // column 1 first, then column 0.
  StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 1, 0, -2, 1, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(2, 2, 2));
  EXPECT_EQ(dst.At(1, 0), RGB(1, 1, 1));
}

// The copy moves three pixels one column right over themselves: 0, 10, 20, 30 becomes 0, 0, 10,
// 20. A plain left-to-right loop would read pixels it had just written and spread the first 0 over
// the whole row.
TEST(WingdiRasterTest, BlitWithinOneBitmapCopiesFromTheOriginalPixels) {
  Canvas c(4, 1);
  for (int x = 0; x < 4; ++x) SetPixel(c.dc, x, 0, Grey(x * 10));
  BitBlt(c.dc, 1, 0, 3, 1, c.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(1, 0), Grey(0));
  EXPECT_EQ(c.At(2, 0), Grey(10));
  EXPECT_EQ(c.At(3, 0), Grey(20));
}

// A bitmap or window store whose pixels are not made yet (new, or filled
// whole with one colour) draws, and is drawn from, exactly as one whose
// pixels are: each operation runs once from an untouched source onto an
// untouched target and once with both made, and the pictures agree.
TEST(WingdiRasterTest, StoresNotDrawnOnYetDrawAsTheirColour) {
  const struct {
    const char* what;
    bool fillSource;  // the source filled whole first (else new and black)
    int w, h;         // the copy's size on the target (negative: mirrored)
    DWORD rop;
  } cases[] = {
      {"copy", true, 3, 2, SRCCOPY},          {"new black source", false, 3, 2, SRCCOPY},
      {"stretched", true, 6, 4, SRCCOPY},     {"mirrored", true, -3, 2, SRCCOPY},
      {"inverting", true, 3, 2, SRCINVERT},   {"not source", true, 3, 2, NOTSRCCOPY},
      {"past its edge", true, 5, 3, SRCCOPY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<COLORREF> pictures[2];
    // The first pass leaves the stores as they are and the second makes their pixels before
    // drawing. The rest of the body is the same for both.
    for (int made = 0; made < 2; ++made) {
      HDC src = CreateCompatibleDC(nullptr);
      HBITMAP sb = CreateBitmap(3, 2, 1, 32, nullptr);
      HGDIOBJ sOld = SelectObject(src, sb);
      // Reaches past the 3 by 2 bitmap on all sides, so the whole source is filled with one
      // colour.
      if (c.fillSource) PatBlt(src, -5, -5, 50, 50, WHITENESS);
      Canvas dst(8, 5, false, Grey(0x40));
      if (made) {
        // Reading the pixels makes them.
        ASSERT_NE(wgBitmapPixels(sb, nullptr, nullptr, nullptr), nullptr);
        ASSERT_NE(wgBitmapPixels(dst.bitmap, nullptr, nullptr, nullptr), nullptr);
      }
      // Red covers rows 1 and 2, columns 1 to 6, before the copy. The copy therefore meets rows
      // already drawn on, and the taller ones go on into rows that still hold the ground colour.
      RECT part{1, 1, 7, 3};
      HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
      FillRect(dst.dc, &part, red);
      DeleteObject(red);
      StretchBlt(dst.dc, c.w < 0 ? 4 : 1, 1, c.w, c.h, src, 0, 0, c.w < 0 ? -3 : 3, 2, c.rop);
      for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x) pictures[made].push_back(dst.At(x, y));
      SelectObject(src, sOld);
      DeleteDC(src);
      DeleteObject(sb);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
  }
  // A window store in the window colour copies onto itself, and its pixels
  // can be taken whole, leaving it black.
  HWND fake = reinterpret_cast<HWND>(0x2000);
  // The handle belongs to no real window and serves just as the key under which the store is kept.
  ASSERT_TRUE(wgSetWindowSurface(fake, 4, 3));
  HDC dc = wgGetDC(fake);
  // Source and target overlap, but all pixels have one colour, so the far corner must still show
  // the window colour.
  BitBlt(dc, 1, 1, 3, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(wgGetBitmapPixel(wgGetWindowSurface(fake), 3, 2), GetSysColor(COLOR_WINDOW));
  wgPixels taken;
  int w = 0, h = 0;
  // Hands over the pixels together with their size, 4 by 3, so twelve words are expected.
  ASSERT_TRUE(wgTakeBitmapPixels(wgGetWindowSurface(fake), &taken, &w, &h));
  EXPECT_EQ(w * h, 12);
  ASSERT_EQ(taken.size(), 12u);
  // A stored word has red in bits 16 to 23 and blue in the lowest byte, the reverse of a COLORREF.
  // The expected value is therefore put together channel by channel.
  EXPECT_EQ(taken[11] & 0xFFFFFFu, (GetRValue(GetSysColor(COLOR_WINDOW)) << 16u) |
                                        (GetGValue(GetSysColor(COLOR_WINDOW)) << 8u) | GetBValue(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(wgGetBitmapPixel(wgGetWindowSurface(fake), 0, 0), RGB(0, 0, 0));
  wgReleaseDC(fake, dc);
  // A size of zero removes the store, so nothing stays behind under this handle for later tests.
  wgSetWindowSurface(fake, 0, 0);
}

TEST(WingdiRasterTest, PalettesFindNearestEntriesAndResolvePaletteIndexes) {
  // LOGPALETTE already has room for one entry, so three more make the four that palNumEntries
  // announces.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  PALETTEENTRY e[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};
  std::memcpy(lp->palPalEntry, e, sizeof e);
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  const struct {
    COLORREF colour;
    UINT index;
  } cases[] = {
      {RGB(0, 0, 0), 0}, {RGB(250, 10, 0), 1}, {RGB(255, 0, 0), 1},  // first of two equal entries
      {RGB(0, 0, 200), 2}, {PALETTERGB(0, 0, 200), 2}, {PALETTEINDEX(3), 3}, {PALETTEINDEX(9), 0},
  };
  // An explicit index is returned as it stands if it exists, so 3 stays 3 although entry 1 has the
  // same colour. Index 9 is past the four entries and falls back to 0.
  for (const auto& c : cases) EXPECT_EQ(GetNearestPaletteIndex(pal, c.colour), c.index) << std::hex << c.colour;
  WORD count = 0;
  // For a palette GetObject gives the number of entries as a WORD, hence the result of two bytes.
  EXPECT_EQ(GetObject(pal, sizeof count, &count), 2);
  EXPECT_EQ(count, 4);

  Canvas canvas(1, 1);
  HPALETTE old = SelectPalette(canvas.dc, pal, 0);
  EXPECT_EQ(RealizePalette(canvas.dc), 4u);
  // The index is looked up in the palette selected into the DC, where entry 2 is blue.
  SetPixel(canvas.dc, 0, 0, PALETTEINDEX(2));
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255));
  // The palette must leave the DC before it can be deleted.
  SelectPalette(canvas.dc, old, 0);
  EXPECT_TRUE(DeleteObject(pal));

  // The same block with another version number is refused, which shows that the version is checked
  // and not just the entries.
  lp->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(lp), nullptr);
}

namespace {
// An 8-bit bottom-up DIB of 3x2 with a 3-colour table.
struct Dib8 {
  BITMAPINFO info;
  // Each row has three index bytes and one byte of padding, since DIB rows are filled up to a
  // multiple of four bytes.
  std::uint8_t bits[8] = {0, 1, 2, 0,   // bottom row
                          2, 2, 1, 0};  // top row
  // An RGBQUAD lists blue first, so the 255 in third place gives red and the one in first place
  // blue.
  Dib8() {
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biClrUsed = 3;
    info.bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    info.bmiColors[1] = RGBQUAD{0, 0, 255, 0};  // red
    info.bmiColors[2] = RGBQUAD{255, 0, 0, 0};  // blue
  }
};
}  // namespace

TEST(WingdiRasterTest, StretchDIBitsDrawsBottomUpRowsWithRgbOrPaletteColours) {
  Dib8 dib;
  Canvas c(3, 2);
  // Returns the number of rows drawn. The top row holds indices 2, 2, 1, so it starts blue and
  // ends red.
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, dib.bits, &dib.info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(c.At(2, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(1, 1), RGB(255, 0, 0));
  // Source y counts from the bottom: the bottom row alone.
  Canvas one(3, 1);
  StretchDIBits(one.dc, 0, 0, 3, 1, 0, 0, 3, 1, dib.bits, &dib.info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(one.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(one.At(2, 0), RGB(0, 0, 255));

  // DIB_PAL_COLORS: the table holds indices into the DC's palette (the
  // default palette: 13 is red, 16 blue).
  Dib8 pal;
  // In this mode the table is an array of 16-bit indices in the place of the RGBQUADs. Entries 1
  // and 2 are the reverse of the RGB table, so the same bits come out with red and blue exchanged.
  auto* idx = reinterpret_cast<std::uint16_t*>(pal.info.bmiColors);
  idx[0] = 0;
  idx[1] = 16;
  idx[2] = 13;
  Canvas p(3, 2);
  StretchDIBits(p.dc, 0, 0, 3, 2, 0, 0, 3, 2, pal.bits, &pal.info, DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(p.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(p.At(2, 0), RGB(0, 0, 255));

  // Unsupported headers draw nothing.
  Dib8 bad;
  // Value 1 means run-length coding. The call returns 0 rows.
  bad.info.bmiHeader.biCompression = 1;
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, bad.bits, &bad.info, DIB_RGB_COLORS, SRCCOPY), 0);
}

// Each depth decodes to its colours (an index past the colour table takes
// its first colour; 24- and 32-bit pixels are blue, green, red), bottom-up
// and top-down.
TEST(WingdiRasterTest, DibsOfEveryDepthDecodeToTheirColours) {
  const RGBQUAD table[3] = {{1, 2, 3, 0}, {10, 20, 30, 0}, {100, 110, 120, 0}};
  struct Case {
    int bits;
    int width;
    int height;
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> pixels;
  };
  // 0xA0 starts with the bits 101 and so gives entries 1, 0, 1. The nibbles of 0x15 0x20 are 1, 5,
  // 2, and 5 is past the three-colour table. Entry 1 is blue 10, green 20, red 30, which as a word
  // is 0x1E140A. In the 32-bit case the fourth byte, 0x44, is dropped.
  const Case cases[] = {
      {1, 3, 1, {0xA0, 0, 0, 0}, {0x1E140A, 0x030201, 0x1E140A}},
      {4, 3, 1, {0x15, 0x20, 0, 0}, {0x1E140A, 0x030201, 0x786E64}},
      {8, 2, 2, {2, 7, 0, 0, 1, 0, 0, 0}, {0x1E140A, 0x030201, 0x786E64, 0x030201}},  // bottom row first
      {8, 2, -2, {2, 7, 0, 0, 1, 0, 0, 0}, {0x786E64, 0x030201, 0x1E140A, 0x030201}},
      {24, 1, 1, {0x11, 0x22, 0x33, 0}, {0x332211}},
      {32, 1, 1, {0x11, 0x22, 0x33, 0x44}, {0x332211}},
  };
  for (const Case& c : cases) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = c.width;
    h.biHeight = c.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(c.bits);
    std::vector<std::uint32_t> out(c.pixels.size());
    ASSERT_TRUE(wgDibToPixels(h, table, 3, c.data.data(), c.data.size(), out.data())) << c.bits;
    EXPECT_EQ(out, c.pixels) << c.bits << " bits, height " << c.height;
  }
}

// A copy of part of a DIB (bands, stretched, mirrored, partly outside it)
// draws what the same copy from the whole DIB made a bitmap draws.
TEST(WingdiRasterTest, StretchDIBitsOfPartOfADibMatchesTheWholeDib) {
  std::mt19937 random(98);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // A header followed directly by four colours has the layout of a BITMAPINFO, which allows the
  // cast below.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[4];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = 7;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biClrUsed = 4;
  info.colours[0] = RGBQUAD{0, 0, 0, 0};
  info.colours[1] = RGBQUAD{0, 0, 255, 0};
  info.colours[2] = RGBQUAD{0, 255, 0, 0};
  info.colours[3] = RGBQUAD{255, 0, 0, 0};
  // Seven index bytes are padded to eight in each of the nine rows. The values stay from 0 to 3,
  // inside the colour table.
  std::uint8_t bits[8 * 9];
  for (std::uint8_t& b : bits) b = static_cast<std::uint8_t>(pick(0, 3));
  // A negative height marks the same bits as stored from the top row down, so both row orders are
  // compared.
  for (int height : {9, -9}) {
    info.header.biHeight = height;
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
    HBITMAP whole = CreateDIBitmap(nullptr, &info.header, CBM_INIT, bits, bmi, DIB_RGB_COLORS);
    ASSERT_NE(whole, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(source, whole);
    for (int round = 0; round < 40; ++round) {
      // Sizes may be zero or negative on both sides and starts may lie outside the DIB, so
      // mirrored, empty and partly missing sources all occur.
      const int sx = pick(-2, 6), sy = pick(-2, 8), sw = pick(-4, 7), sh = pick(-5, 9);
      const int dw = pick(-8, 12), dh = pick(-8, 12);
      Canvas part(12, 12, false, RGB(9, 9, 9)), reference(12, 12, false, RGB(9, 9, 9));
      StretchDIBits(part.dc, 6, 6, dw, dh, sx, sy, sw, sh, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
      // StretchDIBits counts the rows of a bottom-up DIB from the bottom, StretchBlt from the top.
      // With sy 2 and sh 3, rows 2 to 4 from the bottom are rows 4 to 6 from the top, and 9 - 2 -
      // 3 = 4. A top-down DIB needs no change.
      const int top = height > 0 ? 9 - sy - sh : sy;
      StretchBlt(reference.dc, 6, 6, dw, dh, source, sx, top, sw, sh, SRCCOPY);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
          ASSERT_EQ(part.At(x, y), reference.At(x, y))
              << "height " << height << " source " << sx << "," << sy << " " << sw << "x" << sh << " to " << dw << "x" << dh
              << " at " << x << "," << y;
    }
    SelectObject(source, oldSource);
    DeleteDC(source);
    DeleteObject(whole);
  }
}

TEST(WingdiRasterTest, CreateDIBitmapAndBitmapBitsInTheirLayouts) {
  Dib8 dib;
  HDC screen = wgGetDC(nullptr);
  HBITMAP bm = CreateDIBitmap(screen, &dib.info.bmiHeader, CBM_INIT, dib.bits, &dib.info, DIB_RGB_COLORS);
  ASSERT_NE(bm, nullptr);
  BITMAP info;
  EXPECT_EQ(GetObject(bm, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  // The DIB has 8 bits per pixel but the bitmap has 32: the indices are turned into colours when
  // it is made.
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(wgGetBitmapPixel(bm, 0, 0), RGB(0, 0, 255));
  DeleteObject(bm);
  wgReleaseDC(nullptr, screen);

  // Monochrome rows are 16-bit aligned, most significant bit first, 1 white.
  const std::uint8_t rows[] = {0x80, 0x00, 0x01, 0x00};
  HBITMAP mono = CreateBitmap(9, 2, 1, 1, rows);
  EXPECT_EQ(wgGetBitmapPixel(mono, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(wgGetBitmapPixel(mono, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(wgGetBitmapPixel(mono, 7, 1), RGB(255, 255, 255));
  std::uint8_t back[4] = {};
  // Returns the number of bytes copied, in the same row layout that CreateBitmap took, so the two
  // arrays must be equal.
  EXPECT_EQ(GetBitmapBits(mono, sizeof back, back), 4);
  EXPECT_EQ(std::memcmp(back, rows, 4), 0);
  // Column 9 is the first one past the width, although the row's padding bits reach further.
  EXPECT_EQ(wgGetBitmapPixel(mono, 9, 0), CLR_INVALID);
  DeleteObject(mono);
}

TEST(WingdiRasterTest, RegionsCombineAndClipDrawing) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  // CombineRgn writes into an existing region, so an empty one is made first and used again for
  // each case.
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  // Each case has a point inside and one outside the result. For RGN_OR the outside point 14,0
  // lies within the bounding box, in the corner that neither square covers, so a test against the
  // box alone would fail.
  const struct {
    int mode;
    int type;
    RECT box;
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {5, 5}, {4, 4}},
      {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {14, 14}, {14, 0}},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {0, 9}, {7, 7}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {7, 7}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.type) << c.mode;
    RECT box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box, c.box) << c.mode;
    EXPECT_TRUE(PtInRegion(r, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(r, c.out.x, c.out.y)) << c.mode;
  }
  EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);

  Canvas c(20, 20);
  SelectClipRgn(c.dc, a);
  // Cuts a hole of two by two pixels at 2,2. The region is no longer one rectangle, but its
  // bounding box stays the same.
  ExcludeClipRect(c.dc, 2, 2, 4, 4);
  RECT clip;
  EXPECT_EQ(GetClipBox(c.dc, &clip), COMPLEXREGION);
  EXPECT_EQ(clip, (RECT{0, 0, 10, 10}));
  c.Fill(RGB(0, 0, 0));
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.At(3, 3), RGB(255, 255, 255));
  EXPECT_EQ(c.At(12, 12), RGB(255, 255, 255));
  // The clip region stays in device pixels when the origin moves.
  SetViewportOrgEx(c.dc, 10, 10, nullptr);
  // With the origin at 10,10 this reaches device pixel 2,2, which lies in the hole, and the next
  // call reaches 12,12, outside the region. Neither may draw.
  SetPixel(c.dc, -8, -8, RGB(9, 9, 9));
  SetPixel(c.dc, 2, 2, RGB(9, 9, 9));
  EXPECT_EQ(c.At(2, 2), RGB(255, 255, 255));
  EXPECT_EQ(c.At(12, 12), RGB(255, 255, 255));
  // A null region takes the clip away, and the same SetPixel now lands on device pixel 12,12.
  SelectClipRgn(c.dc, nullptr);
  SetPixel(c.dc, 2, 2, RGB(9, 9, 9));
  EXPECT_EQ(c.At(12, 12), RGB(9, 9, 9));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(r);
}

TEST(WingdiRasterTest, PensDrawLinesStylesAndFrames) {
  Canvas c(12, 6);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 4, 0);
  EXPECT_EQ(c.At(3, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.At(4, 0), RGB(255, 255, 255)) << "the end point is not drawn";

  HPEN dot = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, dot);
  // In transparent mode the gaps of a dotted line leave the target as it is.
  SetBkMode(c.dc, TRANSPARENT);
  MoveToEx(c.dc, 0, 1, nullptr);
  LineTo(c.dc, 12, 1);
  EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(3, 1), RGB(255, 255, 255));
  EXPECT_EQ(c.At(6, 1), RGB(255, 0, 0));
  SelectObject(c.dc, old);
  DeleteObject(dot);

  // R2_NOT ignores the pen's colour and inverts the target, so the black pixels of the first line
  // turn white.
  SetROP2(c.dc, R2_NOT);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 2, 0);
  EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
  SetROP2(c.dc, R2_COPYPEN);

  // An inside-frame pen of width 2 frames the rectangle from within; the
  // brush fills the rest.
  Canvas r(8, 8);
  HPEN frame = CreatePen(PS_INSIDEFRAME, 2, RGB(0, 0, 255));
  HBRUSH fill = CreateSolidBrush(RGB(0, 255, 0));
  SelectObject(r.dc, frame);
  SelectObject(r.dc, fill);
  // Right and bottom are exclusive, so the shape covers pixels 1 to 6. The frame takes 1, 2, 5 and
  // 6, and the brush gets 3 and 4.
  Rectangle(r.dc, 1, 1, 7, 7);
  EXPECT_EQ(r.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(r.At(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(r.At(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(r.At(3, 3), RGB(0, 255, 0));
  EXPECT_EQ(r.At(6, 6), RGB(0, 0, 255));
  EXPECT_EQ(r.At(7, 7), RGB(255, 255, 255));
  EXPECT_FALSE(DeleteObject(frame)) << "selected objects are not deleted";
  // Selecting stock objects releases the pen and brush, after which the same DeleteObject call
  // succeeds.
  SelectObject(r.dc, GetStockObject(BLACK_PEN));
  SelectObject(r.dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(frame));
  EXPECT_TRUE(DeleteObject(fill));
}

TEST(WingdiRasterTest, HandlesAreValidatedAndObjectsDoNotLeak) {
  // The count is compared with its value at the start and not with zero, because other objects may
  // already be alive.
  int before = wgLiveObjectCount();
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(GetObjectType(b), OBJ_BRUSH);
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b)) << "a deleted handle is refused";
  EXPECT_EQ(GetObjectType(b), 0u);
  HDC dc = CreateCompatibleDC(nullptr);
  // A compatible bitmap takes its format from the bitmap in the DC, which for a new memory DC has
  // one bit per pixel.
  HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
  BITMAP info;
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1) << "a memory DC starts with a monochrome bitmap";
  HGDIOBJ old = SelectObject(dc, bm);
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, bm), nullptr) << "a bitmap is in one DC at a time";
  EXPECT_FALSE(DeleteObject(bm));
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteDC(other));
  // A deleted DC's handle is refused just like that of a deleted object.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(wgLiveObjectCount(), before);
}

TEST(WingdiRasterTest, SaveAndRestoreBringBackTheDCState) {
  Canvas c(2, 2);
  int level = SaveDC(c.dc);
  SetTextColor(c.dc, RGB(1, 1, 1));
  SetViewportOrgEx(c.dc, 5, 5, nullptr);
  // The rectangle is in logical coordinates, so with the origin at 5,5 it misses the 2 by 2 bitmap
  // and nothing could be drawn. The restore has to bring back the full clip box.
  IntersectClipRect(c.dc, 0, 0, 1, 1);
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
  POINT org;
  GetViewportOrgEx(c.dc, &org);
  EXPECT_EQ(org.x, 0);
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 2, 2}));
  // Restoring used up the saved level, so there is nothing left to go back to.
  EXPECT_FALSE(RestoreDC(c.dc, 1));
}

TEST(WingdiRasterTest, WindowSurfacesBackWindowDCs) {
  HWND fake = reinterpret_cast<HWND>(0x1000);
  // Without a store the window has no DC.
  EXPECT_EQ(wgGetDC(fake), nullptr);
  ASSERT_TRUE(wgSetWindowSurface(fake, 5, 4));
  HDC dc = wgGetDC(fake);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 5);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  // The DC that is already open must report the new depth at once. The depth is shared beyond this
  // DC, so it is set back to 32 before the test goes on.
  wgSetScreenColourDepth(8);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);
  wgSetScreenColourDepth(32);
  EXPECT_FALSE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(wgGetBitmapPixel(wgGetWindowSurface(fake), 0, 0), GetSysColor(COLOR_WINDOW));
  RECT rc{0, 0, 5, 4};
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(wgGetBitmapPixel(wgGetWindowSurface(fake), 4, 3), GetSysColor(COLOR_BTNFACE));
  // A system colour number plus one may stand in for a brush handle. The one added keeps colour
  // number 0 apart from a null handle.
  FillRect(dc, &rc, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_HIGHLIGHT + 1)));
  EXPECT_EQ(wgGetBitmapPixel(wgGetWindowSurface(fake), 0, 0), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(wgReleaseDC(fake, dc), 1);
  // A paint DC draws only inside the update rectangle.
  RECT update{1, 1, 3, 2};
  HDC paint = wgGetPaintDC(fake, &update);
  // The fill asks for the whole window, but the update rectangle lets through pixels 1 and 2 of
  // row 1. The pixels beside and below keep the highlight colour.
  FillRect(paint, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(wgGetBitmapPixel(wgGetWindowSurface(fake), 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(wgGetBitmapPixel(wgGetWindowSurface(fake), 3, 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(wgGetBitmapPixel(wgGetWindowSurface(fake), 1, 2), GetSysColor(COLOR_HIGHLIGHT));
  wgReleaseDC(fake, paint);
  wgSetWindowSurface(fake, 0, 0);
  EXPECT_EQ(wgGetWindowSurface(fake), nullptr);
}

TEST(WingdiRasterTest, IconsDrawThroughTheirMasks) {
  const std::uint32_t image[4] = {0xFF0000, 0x000000, 0xFFFFFF, 0x0000FF};
  // A mask value of 1 keeps the target, which is then combined with the image by exclusive or.
  // Black leaves it as it was, and white inverts it: 10, 20, 30 becomes 245, 235, 225.
  const std::uint8_t mask[4] = {0, 1, 1, 0};  // opaque, transparent, inverting, opaque
  HICON icon = wgCreateIcon(2, 2, image, mask, POINT{1, 1}, false);
  ASSERT_NE(icon, nullptr);
  Canvas c(2, 2, false, RGB(10, 20, 30));
  EXPECT_TRUE(DrawIcon(c.dc, 0, 0, icon));
  EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(c.At(0, 1), RGB(245, 235, 225));
  EXPECT_EQ(c.At(1, 1), RGB(0, 0, 255));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIcon(c.dc, 0, 0, icon));
}

TEST(WingdiRasterTest, GetDIBitsReadsRowsBottomUpAndShapesFillInside) {
  Canvas c(3, 2);
  SetPixel(c.dc, 0, 0, RGB(1, 2, 3));
  SetPixel(c.dc, 2, 1, RGB(7, 8, 9));
  BITMAPINFO info;
  // A bit count of zero with no buffer asks for the format alone. The call fills in the header,
  // which the second call then uses to read the pixels.
  info.bmiHeader.biBitCount = 0;
  ASSERT_TRUE(GetDIBits(c.dc, c.bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS));
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
  // Three pixels of four bytes in two rows.
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
  std::uint8_t bits[24];
  ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, bits, &info, DIB_RGB_COLORS), 2);
  // Byte 8 starts the third pixel of the bottom row, and byte 12 the first pixel of the top row.
  EXPECT_EQ(bits[8], 9) << "the bottom row comes first, blue first";
  EXPECT_EQ(bits[12], 3);
  EXPECT_EQ(bits[14], 1);
  // The DIB read back draws the same picture.
  Canvas copy(3, 2);
  StretchDIBits(copy.dc, 0, 0, 3, 2, 0, 0, 3, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(copy.At(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(copy.At(2, 1), RGB(7, 8, 9));

  Canvas shapes(20, 10);
  SelectObject(shapes.dc, GetStockObject(BLACK_BRUSH));
  // Without a pen there is no outline, so the checked pixels come from the fill alone.
  SelectObject(shapes.dc, GetStockObject(NULL_PEN));
  Ellipse(shapes.dc, 0, 0, 10, 10);
  EXPECT_EQ(shapes.At(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(shapes.At(0, 0), RGB(255, 255, 255));
  // The slanted side runs from 20,0 to 10,10, where x and y add up to 20. Pixel 11,1 lies inside
  // it and 19,8 beyond it.
  const POINT triangle[3] = {{10, 0}, {20, 0}, {10, 10}};
  Polygon(shapes.dc, triangle, 3);
  EXPECT_EQ(shapes.At(11, 1), RGB(0, 0, 0));
  EXPECT_EQ(shapes.At(19, 8), RGB(255, 255, 255));
}

#if CALVARIN_WINCORE_HAS_DRAWING_TYPES
// The window core's paint cycle draws on the windows' back stores: the class
// background erases, BeginPaint's DC paints.
TEST(WingdiWindowTest, WindowCoreDCsDrawOnTheBackStores) {
  // Has to come before the window is created, so that the window core's DCs draw on stores from
  // the start.
  wgInstallWindowDCs();
  bool painted = false;
  WNDCLASS wc;
  wc.lpszClassName = "GdiPainted";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  // The procedure writes to a local variable by reference, so the window must be gone before the
  // test returns. Other messages go to DefWindowProc, which leaves the erasing to the class brush.
  wc.lpfnWndProc = [&painted](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc{0, 0, 5, 5};
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(h, &ps);
    painted = true;
    return 0;
  };
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND w = CreateWindowEx(0, "GdiPainted", "x", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // TRUE asks for the background to be erased as well. UpdateWindow then has the paint message
  // handled at once, with no message loop.
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  EXPECT_TRUE(painted);
  HBITMAP store = wgGetWindowSurface(w);
  ASSERT_NE(store, nullptr);
  // The procedure paints the first five rows and columns black. Pixel 10,10 lies outside them and
  // shows the erased background.
  EXPECT_EQ(wgGetBitmapPixel(store, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(wgGetBitmapPixel(store, 10, 10), GetSysColor(COLOR_BTNFACE));
  wgSetWindowSurface(w, 0, 0);
  DestroyWindow(w);
  // Clears the window core's state so that this class and window do not carry over into the next
  // test.
  ResetWindowSystem();
}

#endif

// A window's stores go when it is destroyed, its children's with them: the
// objects live before it are the objects left, and a DC of the window that
// was not given back draws nothing afterwards.
TEST(WingdiWindowTest, DestroyedWindowsLeaveNoStores) {
  wgInstallWindowDCs();
  // Counted after the DCs are installed, so anything set up by that step is not taken for a leak.
  const int before = wgLiveObjectCount();
  WNDCLASS wc;
  wc.lpszClassName = "GdiStored";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND top = CreateWindowEx(0, "GdiStored", "top", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HWND child = CreateWindowEx(0, "GdiStored", "child", WS_CHILD | WS_VISIBLE, 5, 5, 20, 10, top, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  UpdateWindow(top);
  // A DC for the whole window, frame included, brings the frame store into play. Its presence is
  // checked before the window is destroyed and its absence afterwards.
  HDC whole = GetWindowDC(top);
  ASSERT_NE(whole, nullptr);
  ReleaseDC(top, whole);
  // Held across the destruction on purpose, to see what drawing through it does once the store is
  // gone.
  HDC kept = GetDC(child);
  ASSERT_NE(kept, nullptr);
  RECT rc{0, 0, 4, 4};
  // The same call must succeed here and return 0 after the destruction, which shows that the lost
  // store makes the difference.
  EXPECT_NE(FillRect(kept, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  ASSERT_NE(wgGetWindowSurface(top), nullptr);
  ASSERT_NE(wgGetWindowSurface(child), nullptr);
  ASSERT_NE(wgGetFrameSurface(top), nullptr);

  // Just the parent is destroyed by name. The child and its store have to go with it.
  DestroyWindow(top);
  EXPECT_EQ(wgGetWindowSurface(top), nullptr);
  EXPECT_EQ(wgGetWindowSurface(child), nullptr);
  EXPECT_EQ(wgGetFrameSurface(top), nullptr);
  EXPECT_EQ(FillRect(kept, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  // Given back before the count, so that the kept DC itself cannot be among the objects still
  // alive.
  ReleaseDC(child, kept);
  EXPECT_EQ(wgLiveObjectCount(), before);
  ResetWindowSystem();
}

