/*
 * Checks images rendered from text, and strips that cut a picture into equal cells. The fixture
 * makes one font for the text; the tests build an image, change its colours, cell, text or place,
 * and read the outcome back as DIB palette indices, DC pixels or the codes a listener received.
 * Expected text widths are measured with the same font rather than written as numbers.
 * Constructors report through a status, and a listener has to outlive the image or be taken off
 * first, because destroying an image notifies too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/status.h"
#include "toolkit/zwdTextImage.h"

namespace {

using toolkittest::CubeIndex;

// Keeps the codes in the order they came. moved changes only when a notification brings a second
// rectangle, so later ones without it leave the last move readable.
struct Recorder : zwdImageListener {
  void OnImageNotify(zwdImageStrip*, int code, std::uint32_t, const RECT& rect, const RECT* extra) override {
    codes.push_back(code);
    last = rect;
    if (extra) moved = *extra;
  }
  std::vector<int> codes;
  RECT last{}, moved{};
};

class TextImageTest : public toolkittest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // A negative height asks for 13 pixels of character height without the internal leading; a
    // positive one would mean the whole cell.
    font = CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override {
    DeleteObject(font);
    ToolkitTest::TearDown();
  }
  // Measures in a separate bitmap without flags, so the expected positions do not come from the
  // bitmap under test.
  int Width(const char* text) {
    zwdFontBitmap measure(0);
    EXPECT_EQ(measure.SetFont(font), 0);
    SIZE size{0, 0};
    measure.Measure(text, &size);
    return size.cx;
  }
  // Pixels of a DIB with this index.
  static int Count(const zwdDIBitmap& dib, int index) {
    int n = 0;
    for (int y = 0; y < dib.GetHeight(); ++y)
      for (int x = 0; x < dib.GetWidth(); ++x) n += *dib.PixelAt(x, y) == index;
    return n;
  }
  HFONT font = nullptr;
};

TEST_F(TextImageTest, AmpersandsMarkOneLetter) {
  struct Case {
    const char* text;
    const char* shown;   // null: the text is drawn as it is
    const char* before;  // null: no bar
    const char* marked;
  } cases[] = {
      {"&File", "File", "", "F"},
      {"Save && Exit", "Save & Exit", nullptr, nullptr},
      {"Fish&", nullptr, nullptr, nullptr},
      {"A&&B&Cd", "A&BCd", "A&B", "C"},
      {"&Open &Now", "Open Now", "", "O"},
  };
  // In "A&&B&Cd" the pair becomes one plain ampersand, and the single one vanishes and marks the
  // C, so the bar starts after "A&B" and is as wide as "C". In "&Open &Now" both ampersands vanish
  // but only the O gets a bar. The ampersand ending "Fish&" has no letter to mark, and the text
  // stays as it is.
  for (const Case& c : cases) {
    zwdFontBitmap bitmap(zwdFontBitmap::kMnemonics);
    ASSERT_EQ(bitmap.SetFont(font), 0);
    bitmap.StripMnemonic(c.text);
    if (!c.shown) {
      EXPECT_EQ(bitmap.Stripped(), nullptr) << c.text;
      continue;
    }
    ASSERT_NE(bitmap.Stripped(), nullptr) << c.text;
    EXPECT_EQ(*bitmap.Stripped(), c.shown);
    EXPECT_EQ(bitmap.HasUnderline(), c.before != nullptr) << c.text;
    if (c.before) {
      EXPECT_EQ(bitmap.Underline().left, Width(c.before)) << c.text;
      EXPECT_EQ(bitmap.Underline().right, Width(c.before) + Width(c.marked)) << c.text;
      EXPECT_EQ(bitmap.Underline().bottom - bitmap.Underline().top, 1);
    }
  }
  // The bar is drawn black under the letter.
  zbsStatus status = 0;
  zwdTextImage image(&status, "&File", RECT{0, 0, 80, 20}, font, DT_LEFT | DT_TOP | DT_SINGLELINE,
                     zwdFontBitmap::kMnemonics);
  ASSERT_EQ(status, 0);
  const RECT& bar = image.GetFontBitmap()->Underline();
  EXPECT_EQ(wgGetBitmapPixel(image.GetFontBitmap()->GetHandle(), bar.left, bar.top), RGB(0, 0, 0));
  // The right edge is already the first column past the bar, so this pixel lies clear of it on the
  // white background.
  EXPECT_EQ(wgGetBitmapPixel(image.GetFontBitmap()->GetHandle(), bar.right + 1, bar.top), RGB(255, 255, 255));
}

TEST_F(TextImageTest, MarginsAddAFocusedRow) {
  zbsStatus status = 0;
  const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE;
  zwdTextImage plain(&status, "Next", RECT{10, 5, 70, 25}, font, format, 0);
  zwdTextImage framed(&status, "Next", RECT{10, 5, 70, 25}, font, format, zwdFontBitmap::kMargins);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(framed.GetFontBitmap()->GetWidth(), plain.GetFontBitmap()->GetWidth() + 5);
  EXPECT_EQ(framed.GetFontBitmap()->GetHeight(), plain.GetFontBitmap()->GetHeight() + 3);
  RECT r = plain.GetRect();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  // Without margins there is only row 0, so row 1 is refused. With margins row 1 is the focused
  // one, and selecting it here is what makes the drawing below show the frame.
  EXPECT_FALSE(plain.SelectCell(1, 0, false));
  EXPECT_FALSE(framed.SelectCell(0, 0, false));  // already current
  EXPECT_TRUE(framed.SelectCell(1, 0, false));

  // The focused row puts a dotted frame around the text on DIBs only.
  auto dib = Blank(100, 60);
  dib->FillRect(RECT{0, 0, 100, 60}, RGB(255, 255, 255));
  framed.DrawToDIB(dib.get(), RECT{0, 0, 100, 60}, true, 0, 0);
  RECT cell = framed.GetRect();
  // The frame is dotted, so its corner pixel is black and the next one along the top stays white.
  EXPECT_EQ(*dib->PixelAt(cell.left, cell.top), CubeIndex(0, 0, 0));
  EXPECT_EQ(*dib->PixelAt(cell.left + 1, cell.top), CubeIndex(255, 255, 255));
  EXPECT_GT(Count(*dib, CubeIndex(0, 0, 0)), 20);

  toolkittest::Surface surface(100, 60);
  afxDC& dc = surface.dc;
  RECT all{0, 0, 100, 60};
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  framed.DrawToDC(&dc, all, true, POINT{0, 0});
  EXPECT_EQ(GetPixel(dc, cell.left, cell.top), RGB(255, 255, 255));
}

TEST_F(TextImageTest, NewTextNeedsTheKeptDC) {
  zbsStatus status = 0;
  const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE;
  zwdTextImage image(&status, "Tax", RECT{0, 0, 40, 20}, font, format, 0);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(image.SetText("Refund due", POINT{5, 6}), zwd::kBadImage);  // the DC went after rendering
  // Keeping the DC must be asked for before Prepare renders again, since SetText measures and
  // draws through the DC left by the last rendering.
  image.SetKeepDC(true);
  ASSERT_EQ(image.Prepare("Tax", font, RECT{0, 0, 40, 20}, format, 0, 0, false), 0);
  int narrow = image.GetCellWidth();
  ASSERT_EQ(image.SetText("Refund due", POINT{5, 6}), 0);
  EXPECT_GE(image.GetCellWidth(), Width("Refund due"));
  EXPECT_GT(image.GetCellWidth(), narrow);
  // The point passed with the new text becomes the image's top left corner.
  EXPECT_EQ(image.GetRect().left, 5);
  EXPECT_EQ(image.GetRect().top, 6);
}

TEST_F(TextImageTest, ColoursNotifyOnlyWhenTheyChange) {
  zbsStatus status = 0;
  zwdTextImage image(&status, "Tax", RECT{0, 0, 40, 20}, font, DT_LEFT | DT_SINGLELINE, 0);
  ASSERT_EQ(status, 0);
  Recorder recorder;
  image.SetListener(&recorder);
  EXPECT_TRUE(image.SetColors(RGB(255, 0, 0), RGB(255, 255, 255), true));
  EXPECT_EQ(image.TextShades()[0], CubeIndex(255, 0, 0));
  EXPECT_FALSE(image.SetColors(RGB(255, 0, 0), RGB(255, 255, 255), true));
  // A palette index stands for its entry's colour.
  EXPECT_TRUE(image.SetColors(PALETTEINDEX(static_cast<WORD>(CubeIndex(0, 0, 255))), RGB(255, 255, 255), false));
  // The same blue written in PALETTERGB form resolves to the colour already set through the
  // palette index, so this counts as no change.
  EXPECT_FALSE(image.SetColors(0x02000000u | RGB(0, 0, 255), RGB(255, 255, 255), false));
  // One code for each of the two calls that returned true; the repeated colours sent nothing.
  EXPECT_EQ(recorder.codes, (std::vector<int>{32, 16}));
  // The recorder is declared after the image and so dies first. Without this the image would
  // notify a dead listener from its destructor.
  image.SetListener(nullptr);
}

TEST_F(TextImageTest, TextPaintsWithShadowInDibsAndDCs) {
  zbsStatus status = 0;
  zwdTextImage image(&status, "WWW", RECT{4, 4, 60, 24}, font, DT_LEFT | DT_TOP | DT_SINGLELINE,
                     zwdFontBitmap::kShadow);
  ASSERT_EQ(status, 0);
  (void)image.SetColors(RGB(255, 0, 0), RGB(255, 255, 255), false);
  image.SetShadow(RGB(0, 0, 255), nullptr, 2, false);
  auto dib = Blank(80, 40);
  dib->FillRect(RECT{0, 0, 80, 40}, RGB(255, 255, 255));
  image.DrawToDIB(dib.get(), RECT{0, 0, 80, 40}, true, 0, 0);
  int red = Count(*dib, CubeIndex(255, 0, 0)), blue = Count(*dib, CubeIndex(0, 0, 255));
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 5);

  toolkittest::Surface surface(80, 40);
  afxDC& dc = surface.dc;
  RECT all{0, 0, 80, 40};
  // Green is neither the text, the shadow nor the rendering's white background, so pixels the
  // drawing leaves alone can be counted.
  dc.FillSolidRect(&all, RGB(0, 255, 0));
  image.DrawToDC(&dc, all, true, POINT{0, 0});
  int reds = 0, greens = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      reds += GetPixel(dc, x, y) == RGB(255, 0, 0);
      greens += GetPixel(dc, x, y) == RGB(0, 255, 0);
    }
  EXPECT_GT(reds, 20);
  EXPECT_GT(greens, 2000);  // white pixels of the rendering leave the target

  // Double size paints four shades.
  zwdTextImage twice(&status, "WWW", RECT{4, 4, 60, 24}, font, DT_LEFT | DT_TOP | DT_SINGLELINE,
                     zwdFontBitmap::kDouble);
  ASSERT_EQ(status, 0);
  // With kDouble the text is rendered at twice the width of the cell it is shown in.
  EXPECT_EQ(twice.GetFontBitmap()->GetWidth(), 2 * twice.GetCellWidth());
  auto big = Blank(80, 40);
  big->FillRect(RECT{0, 0, 80, 40}, RGB(255, 255, 255));
  twice.DrawToDIB(big.get(), RECT{0, 0, 80, 40}, true, 0, 0);
  EXPECT_LT(Count(*big, CubeIndex(255, 255, 255)), 80 * 40);
}

TEST_F(TextImageTest, StripsCutPicturesIntoCells) {
  ASSERT_NE(Module(), nullptr);
  zbsStatus status = 0;
  // Three rows of ten columns: the picture is 100 pixels wide, so each cell is 10. Magenta is the
  // colour that shows through.
  auto strip = std::make_unique<zwdImageStrip>(&status, 25805, true, 3, 10, RGB(255, 0, 255), Module());
  ASSERT_EQ(status, 0);
  // The strip keeps its key as a palette index, not as the RGB value passed in.
  EXPECT_EQ(strip->GetKey(), PALETTEINDEX(static_cast<WORD>(CubeIndex(255, 0, 255))));
  EXPECT_EQ(strip->GetCellWidth(), 10);
  EXPECT_EQ(strip->GetCellHeight(), 10);
  Recorder recorder;
  strip->SetListener(&recorder);
  // Cell (0, 0) is already current, and rows run from 0 to 2 and columns from 0 to 9, so these
  // three calls change nothing and notify nobody.
  EXPECT_FALSE(strip->SelectCell(0, 0, false));
  EXPECT_FALSE(strip->SelectCell(3, 0, false));
  EXPECT_FALSE(strip->SelectCell(0, 10, false));
  EXPECT_TRUE(strip->SelectCell(2, 3, true));
  strip->MoveTo(50, 60, false);
  EXPECT_EQ(recorder.moved.left, 50);
  strip->SetFrame(3, true);
  strip->SetVisible(true, false);  // unchanged
  strip->SetVisible(false, false);
  // The magenta pixel of cell (0, 0) shows through; its neighbour does not.
  EXPECT_FALSE(strip->HitTest(POINT{50, 60}, 0, 0));
  // The cell to test is named in the call, so cell (0, 0) answers although (2, 3) is current, and
  // it does so while the strip is hidden.
  EXPECT_TRUE(strip->HitTest(POINT{51, 60}, 0, 0));
  EXPECT_FALSE(strip->HitTest(POINT{49, 60}));

  auto dib = Blank(20, 20);
  strip->SetVisible(true, false);
  // The clip is in the strip's coordinates, moved along with it.
  strip->DrawToDIB(dib.get(), RECT{45, 55, 65, 75}, false, -45, -55);
  EXPECT_EQ(*dib->PixelAt(5, 5), 23);  // cell row 2, column 3
  // Destroyed by hand while the recorder is still alive, so that the closing 64 can be recorded.
  strip.reset();
  // In order: the cell chosen, the move, the frame, hiding, showing again and the destruction. The
  // refused cells and the unchanged visibility leave no code.
  EXPECT_EQ(recorder.codes, (std::vector<int>{32, 1, 8, 16, 16, 64}));

  // With no application palette, a strip that asks for palette colours fails with kBadImage, while
  // one that does not still loads.
  zwdApp::SetPalette(nullptr);
  status = 0;
  zwdImageStrip none(&status, 25805, true, 1, 1, 0, Module());
  EXPECT_EQ(status, zwd::kBadImage);
  // The failed constructor left its error in the status, so it is cleared before the next one.
  status = 0;
  zwdImageStrip plain(&status, 25805, false, 3, 10, 0, Module());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(plain.GetImage()->GetWidth(), 100);
}

}  // namespace
