// Fonts and text: the fixed-metrics font's numbers, measuring, TextOut,
// ExtTextOut, tabbed text and DrawText's formats, then a few renderings of
// the bundled faces through Qt compared with golden images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wgimpl.h"
#include "platform/wingdi/wingdi.h"

namespace {

// A white canvas with a font selected: the fixed-metrics font of em 16
// (cell 20, ascent 16, internal leading 4, external leading 2, advance 8)
// unless a backend is given.
class TextCanvas {
 public:
  TextCanvas(int w, int h, const char* face = "Arial", int height = -16, int weight = 0) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    oldBitmap = SelectObject(dc, bitmap);
    RECT rc{0, 0, w, h};
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, face);
    oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  ~TextCanvas() {
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  bool Ink(int x, int y) const { return wgGetBitmapPixel(bitmap, x, y) != RGB(255, 255, 255); }
  // The first inked column of a row, -1 for none.
  int FirstInk(int y) const {
    for (int x = 0; x < 400; ++x)
      if (wgGetBitmapPixel(bitmap, x, y) == CLR_INVALID) return -1;
      else if (Ink(x, y)) return x;
    return -1;
  }
  HDC dc;
  HBITMAP bitmap;
  HFONT font;
  HGDIOBJ oldBitmap, oldFont;
};

class FixedFontTest : public ::testing::Test {
 protected:
  void SetUp() override { wgSetFontBackend(wgFixedFontBackend()); }
  void TearDown() override { wgSetFontBackend(nullptr); }
};

}  // namespace

TEST_F(FixedFontTest, MetricsAndExtents) {
  const struct {
    int height, weight;
    LONG cell, ascent, internal, external, advance;
  } cases[] = {
      {-16, 0, 20, 16, 4, 2, 8},    // negative: the em height
      {20, 0, 20, 16, 4, 2, 8},     // positive: the cell height
      {-16, 699, 20, 16, 4, 2, 9},  // bold is one pixel wider
      {0, 0, 15, 12, 3, 1, 6},      // the default size
  };
  for (const auto& c : cases) {
    TextCanvas t(10, 10, "Arial", c.height, c.weight);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(t.dc, &tm));
    EXPECT_EQ(tm.tmHeight, c.cell) << c.height;
    EXPECT_EQ(tm.tmAscent, c.ascent) << c.height;
    EXPECT_EQ(tm.tmDescent, c.cell - c.ascent) << c.height;
    EXPECT_EQ(tm.tmInternalLeading, c.internal) << c.height;
    EXPECT_EQ(tm.tmExternalLeading, c.external) << c.height;
    EXPECT_EQ(tm.tmAveCharWidth, c.advance) << c.height;
  }
  TextCanvas t(10, 10);
  SIZE size;
  ASSERT_TRUE(GetTextExtentPoint32(t.dc, "Hello", 5, &size));
  EXPECT_EQ(size.cx, 40);
  EXPECT_EQ(size.cy, 20);
  ASSERT_TRUE(GetTextExtentPoint(t.dc, "Hello", 2, &size));
  EXPECT_EQ(size.cx, 16);
  ASSERT_TRUE(GetTextExtentPoint(t.dc, "\xC3\xA9t\xC3\xA9", 5, &size)) << "UTF-8: three characters";
  EXPECT_EQ(size.cx, 24);
  int widths[3];
  ASSERT_TRUE(GetCharWidth(t.dc, 'a', 'c', widths));
  EXPECT_EQ(widths[2], 8);
}

TEST_F(FixedFontTest, ExtentExPointFitsWholeCharactersOnly) {
  TextCanvas t(10, 10);
  // "aé b" in bytes: a, C3 A9, blank, b; each character 8 wide.
  const char* text = "a\xC3\xA9 b";
  const struct {
    int max, fit;
  } cases[] = {{-1, 0}, {0, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 3}, {23, 3}, {24, 4}, {32, 5}, {99, 5}};
  for (const auto& c : cases) {
    int fit = -1;
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPoint(t.dc, text, 5, c.max, &fit, nullptr, &size));
    EXPECT_EQ(fit, c.fit) << "within " << c.max << ": never between C3 and A9";
    EXPECT_EQ(size.cx, 32);
  }
  int dx[5] = {};
  ASSERT_TRUE(GetTextExtentExPoint(t.dc, text, 5, 0, nullptr, dx, nullptr));
  EXPECT_EQ(std::vector<int>(dx, dx + 5), (std::vector<int>{8, 16, 16, 24, 32})) << "a character's bytes share its end";
  // A lone lead byte is a character of its own, as when drawn.
  int fit = 0;
  ASSERT_TRUE(GetTextExtentExPoint(t.dc, "a\xC3", 2, 16, &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 2);
  // Under justification the blanks' extra pixels count.
  ASSERT_TRUE(SetTextJustification(t.dc, 7, 2));
  ASSERT_TRUE(GetTextExtentExPoint(t.dc, "a b c", 5, 27, &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 2) << "the first blank ends at 8 + 8 + 4";
  ASSERT_TRUE(GetTextExtentExPoint(t.dc, "a b c", 5, 28, &fit, nullptr, nullptr));
  EXPECT_EQ(fit, 3);
  EXPECT_FALSE(GetTextExtentExPoint(t.dc, nullptr, 3, 10, &fit, nullptr, nullptr));
}

TEST_F(FixedFontTest, TabbedTextUsesGivenStopsOrEightAverageWidths) {
  TextCanvas t(200, 30);
  const int one[] = {20};
  const int two[] = {10, 30};
  const struct {
    const char* text;
    int count;
    const int* tabs;
    int width;
  } cases[] = {
      {"a\tb", 0, nullptr, 72},  // default stops every 64 pixels
      {"a\tb", 1, one, 28},      // one value: an interval
      {"a\tb\tc", 2, two, 38},   // several: positions
      {"a\tb\tc\td", 2, two, 46},  // past the last stop a tab moves nothing
  };
  for (const auto& c : cases) {
    DWORD e = GetTabbedTextExtent(t.dc, c.text, static_cast<int>(std::strlen(c.text)), c.count, c.tabs);
    EXPECT_EQ(static_cast<int>(e & 0xFFFF), c.width) << c.text;
    EXPECT_EQ(static_cast<int>(e >> 16), 20) << c.text;
  }
  LONG r = TabbedTextOut(t.dc, 5, 0, "a\tb", 3, 1, one, 5);
  EXPECT_EQ(r & 0xFFFF, 28);
  EXPECT_TRUE(t.Ink(5 + 20, 4)) << "b drawn at the tab stop from the origin";
  EXPECT_FALSE(t.Ink(5 + 19, 4));
}

TEST_F(FixedFontTest, TextOutAlignsAndExtTextOutFillsAndClips) {
  TextCanvas t(100, 40);
  SetTextAlign(t.dc, TA_RIGHT | TA_BASELINE);
  TextOut(t.dc, 50, 20, "ab", 2);
  // Cell from x 34 to 50, top at 20 - ascent = 4; glyph rows 8..19.
  EXPECT_EQ(t.FirstInk(8), 34);
  EXPECT_FALSE(t.Ink(34, 7));
  EXPECT_TRUE(t.Ink(34, 19));
  EXPECT_FALSE(t.Ink(34, 20));

  TextCanvas e(100, 40);
  SetBkColor(e.dc, RGB(0, 0, 255));
  RECT rc{10, 0, 20, 20};
  ExtTextOut(e.dc, 10, 0, ETO_OPAQUE | ETO_CLIPPED, &rc, "abc", 3, nullptr);
  EXPECT_EQ(wgGetBitmapPixel(e.bitmap, 19, 0), RGB(0, 0, 255)) << "the rectangle is filled";
  EXPECT_EQ(wgGetBitmapPixel(e.bitmap, 10, 4), RGB(0, 0, 0));
  EXPECT_EQ(wgGetBitmapPixel(e.bitmap, 17, 4), RGB(0, 0, 255)) << "the gap between a and b";
  EXPECT_EQ(wgGetBitmapPixel(e.bitmap, 19, 4), RGB(0, 0, 0));
  EXPECT_EQ(wgGetBitmapPixel(e.bitmap, 20, 4), RGB(255, 255, 255)) << "b clipped to the rectangle";
  const int dx[] = {20, 20};
  ExtTextOut(e.dc, 0, 20, 0, nullptr, "ab", 2, dx);
  EXPECT_EQ(e.FirstInk(24), 0);
  EXPECT_TRUE(e.Ink(20, 24));
  EXPECT_FALSE(e.Ink(8, 24));
}

TEST_F(FixedFontTest, DrawTextCalcRectForEachFormat) {
  TextCanvas t(10, 10);
  const struct {
    const char* text;
    int boxWidth;
    UINT format;
    int width, height;
  } cases[] = {
      {"Hello", 0, DT_SINGLELINE, 40, 20},
      {"ab cd ef", 40, DT_WORDBREAK, 40, 40},   // "ab cd" / "ef"
      {"ab cd ef gh", 40, DT_WORDBREAK, 40, 40},  // "ab cd" / "ef gh": the blank after "cd" may hang
      {"ab cd  ef", 40, DT_WORDBREAK, 40, 40},  // "ab cd" / "ef"
      {"ab cd ef", 39, DT_WORDBREAK, 16, 60},   // "ab" / "cd" / "ef"
      {"abcdefgh", 24, DT_WORDBREAK, 24, 60},   // a long word breaks between characters
      {"ab   cd", 16, DT_WORDBREAK, 16, 40},    // blanks at a break vanish
      {"ab\ncd\r\nef", 0, 0, 16, 60},
      {"ab\ncd\r\nef", 0, DT_SINGLELINE, 48, 20},
      {"ab\ncd", 0, DT_EXTERNALLEADING, 16, 44},
      {"a\tb", 0, DT_EXPANDTABS, 72, 20},
      {"a\tb", 0, 0, 16, 20},                   // a tab is not expanded
      {"&File", 0, 0, 32, 20},
      {"&File", 0, DT_NOPREFIX, 40, 20},
      {"A&&B", 0, 0, 24, 20},
      {"", 0, DT_SINGLELINE, 0, 20},
  };
  for (const auto& c : cases) {
    RECT rc{5, 7, 5 + c.boxWidth, 7};
    int h = DrawText(t.dc, c.text, -1, &rc, c.format | DT_CALCRECT);
    EXPECT_EQ(h, c.height) << c.text << " " << c.format;
    EXPECT_EQ(rc.left, 5);
    EXPECT_EQ(rc.right - rc.left, c.width) << c.text << " " << c.format;
    EXPECT_EQ(rc.bottom - rc.top, c.height) << c.text << " " << c.format;
  }
  EXPECT_EQ(t.FirstInk(5), -1) << "DT_CALCRECT draws nothing";
}

TEST_F(FixedFontTest, DrawTextPlacesLinesByAlignment) {
  const struct {
    UINT format;
    int x, top;  // where the first glyph box starts
  } cases[] = {
      {DT_LEFT, 0, 4},
      {DT_CENTER, 12, 4},
      {DT_RIGHT, 24, 4},
      {DT_SINGLELINE | DT_VCENTER, 0, 14},
      {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 24, 24},
  };
  for (const auto& c : cases) {
    TextCanvas t(40, 40);
    RECT rc{0, 0, 40, 40};
    DrawText(t.dc, "ab", -1, &rc, c.format);
    EXPECT_EQ(t.FirstInk(c.top), c.x) << c.format;
    EXPECT_EQ(t.FirstInk(c.top - 1), -1) << c.format;
  }
  // Tab width in characters in the high byte with DT_TABSTOP.
  TextCanvas t(200, 20);
  RECT rc{0, 0, 200, 20};
  DrawText(t.dc, "a\tb", -1, &rc, DT_EXPANDTABS | DT_TABSTOP | (3 << 8));
  EXPECT_TRUE(t.Ink(24, 4));
  EXPECT_FALSE(t.Ink(23, 4));
}

TEST_F(FixedFontTest, DrawTextUnderlinesPrefixesAndClipsToItsRectangle) {
  TextCanvas t(60, 40);
  RECT rc{0, 0, 60, 20};
  DrawText(t.dc, "a&bc", -1, &rc, DT_SINGLELINE);
  // The underline of b: row ascent + 1, under the second cell only.
  EXPECT_TRUE(t.Ink(8, 17));
  EXPECT_TRUE(t.Ink(15, 17));
  EXPECT_FALSE(t.Ink(7, 17));
  EXPECT_FALSE(t.Ink(16, 17));

  TextCanvas h(60, 40);
  DrawText(h.dc, "a&bc", -1, &rc, DT_SINGLELINE | DT_HIDEPREFIX);
  EXPECT_FALSE(h.Ink(8, 17));
  EXPECT_TRUE(h.Ink(8, 4));

  TextCanvas clip(60, 40);
  RECT narrow{0, 0, 12, 20};
  DrawText(clip.dc, "abc", -1, &narrow, DT_SINGLELINE);
  EXPECT_TRUE(clip.Ink(11, 4));
  EXPECT_FALSE(clip.Ink(12, 4));
  DrawText(clip.dc, "abc", -1, &narrow, DT_SINGLELINE | DT_NOCLIP | DT_VCENTER);
  EXPECT_TRUE(clip.Ink(16, 4));

  // Opaque mode fills each line's cells with the back colour.
  TextCanvas o(60, 40);
  SetBkMode(o.dc, OPAQUE);
  SetBkColor(o.dc, RGB(0, 255, 0));
  DrawText(o.dc, "ab", -1, &rc, DT_SINGLELINE);
  EXPECT_EQ(wgGetBitmapPixel(o.bitmap, 15, 0), RGB(0, 255, 0));
  EXPECT_EQ(wgGetBitmapPixel(o.bitmap, 16, 0), RGB(255, 255, 255));
}

TEST_F(FixedFontTest, TextOnAMonochromeBitmapIsBlackOrWhite) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(30, 20, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(dc, mono);
  PatBlt(dc, 0, 0, 30, 20, WHITENESS);
  SetTextColor(dc, RGB(40, 40, 40));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 0, 0, "x", 1);
  EXPECT_EQ(wgGetBitmapPixel(mono, 0, 5), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteObject(mono);
  DeleteDC(dc);
}

// ---- Through Qt ------------------------------------------------------------

namespace {

class QtFontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override { wgSetFontBackend(wgQtFontBackend()); }
  void TearDown() override { wgSetFontBackend(nullptr); }
};

void ExpectGolden(HBITMAP bm, const std::string& name) {
  testsupport::ExpectGolden(bm, std::string(CALVARIN_TEST_DATA) + "/gdi/" + name + ".pgm");
}

}  // namespace

TEST_F(QtFontTest, FacesMapToBundledFontsWithWindowsStyleHeights) {
  const struct {
    const char* face;
    const char* real;
  } faces[] = {
      {"MS Sans Serif", "Liberation Sans"}, {"arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"}, {"Parvane Mono", "Liberation Mono"},
      {"system", "Liberation Sans"},
  };
  for (const auto& f : faces) {
    TextCanvas t(10, 10, f.face, -16);
    char name[LF_FACESIZE];
    ASSERT_GT(GetTextFace(t.dc, sizeof name, name), 0);
    EXPECT_STREQ(name, f.real);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(t.dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16) << f.face << ": a negative height is the em height";
  }
  TextCanvas cell(10, 10, "Arial", 20);
  TEXTMETRIC tm;
  GetTextMetrics(cell.dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 20, 1) << "a positive height is the cell height";

  TextCanvas normal(10, 10, "Arial", -16, 399);
  TextCanvas bold(10, 10, "Arial", -16, 699);
  SIZE a, b;
  GetTextExtentPoint32(normal.dc, "Withholding", 11, &a);
  GetTextExtentPoint32(bold.dc, "Withholding", 11, &b);
  EXPECT_GT(b.cx, a.cx) << "699 is bold";
  EXPECT_GT(a.cx, 60);
}

TEST_F(QtFontTest, RenderingsMatchTheirGoldenImages) {
  {
    TextCanvas t(120, 20, "Arial", -13);
    TextOut(t.dc, 2, 2, "Form 1040 (1998)", 16);
    ExpectGolden(t.bitmap, "arial13");
  }
  {
    TextCanvas t(90, 40, "Times New Roman", -12, 699);
    RECT rc{0, 0, 90, 40};
    DrawText(t.dc, "Adjusted &gross income", -1, &rc, DT_WORDBREAK | DT_CENTER);
    ExpectGolden(t.bitmap, "times12bold_wrap");
  }
}

// A box sized from DT_CALCRECT draws its text at the width measured: the
// text wraps there into the same lines, so nothing is cut at its right or
// bottom edge.
TEST_F(QtFontTest, TextWrapsTheSameAtTheWidthItsMeasureAnswered) {
  const std::string text =
      "Your return will now be saved and sent to the filing center. Make sure you are connected to the "
      "Internet, then choose OK.";
  for (const char* face : {"MS Sans Serif", "Times New Roman"})
    for (int wrapAt : {591, 420, 300, 170}) {
      SCOPED_TRACE(testing::Message() << face << " at " << wrapAt);
      TextCanvas t(10, 10, face, -11);
      RECT measured{0, 0, wrapAt, 0};
      int height = DrawText(t.dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      ASSERT_LE(measured.right, wrapAt);
      RECT again{0, 0, measured.right, 0};
      EXPECT_EQ(DrawText(t.dc, text.c_str(), -1, &again, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX), height);
      EXPECT_EQ(again.right, measured.right);
    }
}

// The Qt faces blend each glyph's coverage themselves: the pixels are
// those Qt's painter gives (black on white exactly, other colours to two
// levels' rounding), for faces, weights, colours and backgrounds
// (a striped one too), text cut by a clip of two pieces, and a character
// the face lacks (drawn by the painter in a fallback face).
TEST_F(QtFontTest, GlyphsBlendedByTheFaceMatchQtsPainter) {
  const struct {
    const char* face;
    int height;
    int weight;
    bool italic;
  } fonts[] = {{"Arial", -13, 400, false}, {"Times New Roman", -12, 700, false}, {"Courier New", -15, 400, true},
               {"Arial", -31, 400, false}};
  const COLORREF colours[] = {RGB(0, 0, 0), RGB(48, 96, 160), RGB(255, 255, 255)};
  const COLORREF backgrounds[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(0, 0, 128)};
  const char* text = "Wages, salaries, tips (Form W-2) 1,250.00 \xC3\xA9t\xC3\xA9 \xE6\xBC\xA2";
  auto draw = [&](const auto& f, COLORREF colour, COLORREF background, bool painter, bool clipped) {
    TextCanvas t(420, 48, f.face, f.height, f.weight);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all{0, 0, 420, 48};
    FillRect(t.dc, &all, brush);
    DeleteObject(brush);
    RECT stripe{0, 20, 420, 23};
    FillRect(t.dc, &stripe, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    if (f.italic) {
      LOGFONT lf{};
      GetObject(t.font, sizeof lf, &lf);
      lf.lfItalic = 1;
      HFONT italic = CreateFontIndirect(&lf);
      SelectObject(t.dc, italic);
      DeleteObject(t.font);
      t.font = italic;
    }
    if (clipped) {
      HRGN clip = CreateRectRgn(13, 0, 101, 30);
      HRGN second = CreateRectRgn(150, 9, 300, 48);
      CombineRgn(clip, clip, second, RGN_OR);
      SelectClipRgn(t.dc, clip);
      DeleteObject(second);
      DeleteObject(clip);
    }
    SetTextColor(t.dc, colour);
    wgi::SetPainterGlyphs(painter);
    TextOut(t.dc, 3, 4, text, static_cast<int>(std::strlen(text)));
    wgi::SetPainterGlyphs(false);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 420; ++x) pixels.push_back(wgGetBitmapPixel(t.bitmap, x, y));
    return pixels;
  };
  for (const auto& f : fonts) {
    for (COLORREF colour : colours) {
      for (COLORREF background : backgrounds) {
        if (background == colour) continue;
        for (bool clipped : {false, true}) {
          const std::vector<COLORREF> ours = draw(f, colour, background, false, clipped);
          const std::vector<COLORREF> qt = draw(f, colour, background, true, clipped);
          std::size_t inked = 0;
          for (COLORREF p : ours) inked += p != background && p != RGB(128, 128, 128) ? 1 : 0;
          EXPECT_GT(inked, 100u) << f.face;
          // Qt's vector blending rounds a blend of other colours than black
          // on white a level apart now and then (two where glyphs meet).
          const int tolerance = colour == RGB(0, 0, 0) && background == RGB(255, 255, 255) ? 0 : 2;
          for (std::size_t i = 0; i < ours.size(); ++i) {
            for (int shift : {0, 8, 16}) {
              const int a = static_cast<int>((ours[i] >> shift) & 0xFF);
              const int b = static_cast<int>((qt[i] >> shift) & 0xFF);
              ASSERT_LE(std::abs(a - b), tolerance)
                  << f.face << " " << f.height << " colour " << std::hex << colour << " on " << background
                  << (clipped ? " clipped" : "") << std::dec << " at " << i % 420 << "," << i / 420;
            }
          }
        }
      }
    }
  }
}

TEST_F(FixedFontTest, JustificationSpreadsExtraPixelsOverTheBlanks) {
  TextCanvas t(200, 20);
  ASSERT_TRUE(SetTextJustification(t.dc, 7, 2));
  SIZE size;
  GetTextExtentPoint32(t.dc, "a b c", 5, &size);
  EXPECT_EQ(size.cx, 40 + 7);
  TextOut(t.dc, 0, 0, "a b c", 5);
  EXPECT_TRUE(t.Ink(16 + 4, 4)) << "the first blank takes 4 of the 7 pixels";
  EXPECT_FALSE(t.Ink(16 + 3, 4));
  EXPECT_TRUE(t.Ink(32 + 7, 4));
  SetTextJustification(t.dc, 0, 0);
  GetTextExtentPoint32(t.dc, "a b c", 5, &size);
  EXPECT_EQ(size.cx, 40);
}

// ---- Realised faces are shared -----------------------------------------------

namespace {

// The fixed-metrics backend, counting the faces it realises.
class CountingBackend : public wgFontBackend {
 public:
  std::unique_ptr<wgFontFace> Realise(const LOGFONT& font) override {
    ++realised;
    return m_fixed->Realise(font);
  }
  int realised = 0;

 private:
  std::shared_ptr<wgFontBackend> m_fixed = wgFixedFontBackend();
};

class FaceCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { wgSetFontBackend(backend); }
  void TearDown() override { wgSetFontBackend(nullptr); }
  // Realises the font in a canvas of its own (a font object made anew, as
  // a paint does) and returns its text metrics' height.
  static LONG Use(const char* face, int height, int weight = 0) {
    TextCanvas t(4, 4, face, height, weight);
    TEXTMETRIC tm;
    EXPECT_TRUE(GetTextMetrics(t.dc, &tm));
    return tm.tmHeight;
  }
  std::shared_ptr<CountingBackend> backend = std::make_shared<CountingBackend>();
};

}  // namespace

TEST_F(FaceCacheTest, FontObjectsOfOneLogfontShareTheirFace) {
  EXPECT_EQ(Use("Arial", -16), 20);
  EXPECT_EQ(Use("Arial", -16), 20);
  EXPECT_EQ(backend->realised, 1) << "the second font object finds the first one's face";
  const struct {
    const char* face;
    int height;
    int weight;
  } others[] = {{"Arial", -17, 0}, {"Arial", -16, 700}, {"Times New Roman", -16, 0}, {"Arial", 16, 0}};
  for (const auto& o : others) {
    int before = backend->realised;
    Use(o.face, o.height, o.weight);
    EXPECT_EQ(backend->realised, before + 1) << o.face << " " << o.height << " " << o.weight;
  }
  // An added family can change the face a name stands for.
  int before = backend->realised;
  wgRegisterFace("Calvarin Test Family");
  Use("Arial", -16);
  wgUnregisterFace("Calvarin Test Family");
  Use("Arial", -16);
  EXPECT_EQ(backend->realised, before + 2);
  // So can another backend.
  auto next = std::make_shared<CountingBackend>();
  wgSetFontBackend(next);
  Use("Arial", -16);
  EXPECT_EQ(next->realised, 1);
}

TEST_F(FaceCacheTest, AFaceLetGoByTheCacheLivesOnWithItsFont) {
  TextCanvas held(4, 4, "Arial", -10);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(held.dc, &tm));
  // Far more fonts than a page uses push the first one out of the cache.
  for (int height = 11; height < 1000; ++height) Use("Arial", -height);
  const int before = backend->realised;
  ASSERT_TRUE(GetTextMetrics(held.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 12) << "the selected font keeps its face";
  SIZE size;
  EXPECT_TRUE(GetTextExtentPoint32(held.dc, "ab", 2, &size));
  EXPECT_EQ(size.cx, 10);
  EXPECT_EQ(backend->realised, before);
  Use("Arial", -10);
  EXPECT_EQ(backend->realised, before + 1) << "a new font object of the evicted LOGFONT realises it again";
}
