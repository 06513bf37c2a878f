// The screen colours and the font sets, read from the navigation resource
// library.
#include <gtest/gtest.h>

#include <cstring>

#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "tests/interviewui/interviewui_fixture.h"

namespace {

using interviewtest::InterviewTest;

// Checks the colours, ramps and fonts obtained through the navigation resource library. Each test
// calls Open with a display depth first, then hands the library's module to a fresh colour or font
// object and compares what that object holds. The module comes from `resources`, so the library
// stays open until TearDown.
class ScreenLookTest : public InterviewTest {
 protected:
  // The library with the palette of the display's depth.
  void Open(int depth) {
    // The depth must be set before Create, because the palette the library brings depends on it.
    SetDepth(depth);
    zbsStatus status = 0;
    resources = ztrScreenResources::Create(&status);
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    // Released before the base teardown runs; left to the member's destructor, the library would
    // outlive it.
    resources.reset();
    InterviewTest::TearDown();
  }
  std::unique_ptr<ztrScreenResources> resources;
};

TEST_F(ScreenLookTest, SlotsComeFromTheLibrarysColourStrings) {
  Open(32);
  ztrScreenColors colors;
  colors.Load(resources->GetModule());
  // Strings 176 "0, 0, 0", 177 "255, 255, 255", 165 "0, 0, 0", 167
  // "236, 233, 216", 203 "22, 51, 127", 160 "64, 64, 64".
  EXPECT_EQ(colors.GetColor(1), PALETTERGB(0, 0, 0));
  EXPECT_EQ(colors.GetColor(2), PALETTERGB(255, 255, 255));
  EXPECT_EQ(colors.GetColor(3), PALETTERGB(0, 0, 0));
  EXPECT_EQ(colors.GetColor(6), PALETTERGB(236, 233, 216));
  EXPECT_EQ(colors.GetColor(15), PALETTERGB(22, 51, 127));
  EXPECT_EQ(colors.GetColor(16), PALETTERGB(0, 0, 0));
  // The top byte tells the kinds of COLORREF apart: 1 marks a palette index, 2 a PALETTERGB value.
  EXPECT_EQ(colors.GetColor(17) >> 24, 1u);  // a palette index
  EXPECT_EQ(colors.GetColor(18), PALETTERGB(64, 64, 64));
  EXPECT_EQ(colors.GetColor(0), 0u);

  // The ramps' structure: equal tables are equal, white is white, and the
  // blend ramps start at their first colour.
  HPALETTE palette = zwdApp::GetPaletteHandle();
  // Ramps hold one-byte palette indices, not colours, so each expected colour is turned into its
  // index in the same palette before comparing.
  auto index = [&](COLORREF c) { return static_cast<std::uint8_t>(ColorIndex(palette, c)); };
  EXPECT_EQ(colors.GetRamp(4), colors.GetRamp(5));
  EXPECT_EQ(colors.GetRamp(8), colors.GetRamp(10));
  std::uint8_t white = index(RGB(255, 255, 255));
  EXPECT_EQ(colors.GetRamp(9), (ztrScreenColors::Ramp{white, white, white, white}));
  EXPECT_EQ(colors.GetRamp(11)[0], white);
  EXPECT_EQ(colors.GetRamp(1)[0], index(colors.GetColor(6)));
  EXPECT_EQ(colors.GetRamp(1)[3], index(RGB(0, 0, 0)));
  // Each pair is a ramp and the slot its blend starts from; both blend towards slot 6.
  for (auto [ramp, from] : {std::pair{6, 13}, std::pair{7, 15}}) {
    SCOPED_TRACE(ramp);
    auto blend = ztrScreenColors::BlendColors(colors.GetColor(from), colors.GetColor(6), palette);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(colors.GetRamp(ramp)[i], index(blend[i]));
  }
}

TEST_F(ScreenLookTest, ABlendFromWhiteTowardsBlackAsksForWeightedTopBits) {
  Open(32);
  // 255 >> 3 is 31, and the three later steps are 5, 3 and 1 times that: 155, 93 and 31. The first
  // step keeps the full 255. Plain RGB colours need no palette, hence the null.
  auto colors = ztrScreenColors::BlendColors(RGB(255, 255, 255), RGB(0, 0, 0), nullptr);
  EXPECT_EQ(colors[0], RGB(255, 255, 255));
  EXPECT_EQ(colors[1], RGB(155, 155, 155));
  EXPECT_EQ(colors[2], RGB(93, 93, 93));
  EXPECT_EQ(colors[3], RGB(31, 31, 31));
  // A palette-index colour stands for its entry.
  HPALETTE palette = zwdApp::GetPaletteHandle();
  int whiteIndex = ColorIndex(palette, RGB(255, 255, 255));
  // Here the palette is passed, since an index has no colour without one.
  EXPECT_EQ(ztrScreenColors::BlendColors(PALETTEINDEX(whiteIndex), RGB(0, 0, 0), palette), colors);
}

// A depth of 4 bits gives 16 colours. Slots 3 and 6 then follow the system, while slot 1 keeps the
// black it has at depth 32.
TEST_F(ScreenLookTest, A16ColourDisplayTakesTheSystemButtonColours) {
  Open(4);
  ztrScreenColors colors;
  colors.Load(resources->GetModule());
  EXPECT_EQ(colors.GetColor(3), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(colors.GetColor(6), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(colors.GetColor(1), PALETTERGB(0, 0, 0));

  // Without a palette nothing is read.
  zwdApp::SetPalette(nullptr);
  // A new object is needed: `colors` still holds its loaded values, and slot 2 would be white
  // there.
  ztrScreenColors none;
  none.Load(resources->GetModule());
  EXPECT_EQ(none.GetColor(2), 0u);
}

TEST_F(ScreenLookTest, FontSetDescribesItsFourteenFontsAndMakesTwo) {
  Open(32);
  ztrScreenFontSet fonts;
  ASSERT_EQ(fonts.Load(resources->GetModule()), 0);
  struct Expected {
    const char* face;
    LONG height;
    LONG weight;
    BYTE underline;
  } expected[ztrScreenFontSet::kFonts] = {
      {"Arial", 15, 799, 0}, {"Arial", 15, 699, 1}, {"Arial", 19, 0, 1},   {"Arial", 15, 0, 1},
      {"Arial", 16, 699, 0}, {"Arial", 19, 0, 0},   {"Arial", 29, 699, 0}, {"Arial", 14, 699, 0},
      {"Arial", 15, 399, 0}, {"Arial", 15, 699, 0}, {"Arial", 15, 399, 1}, {"Arial", 15, 699, 1},
      {"Arial", 17, 699, 0}, {"Arial", 14, 699, 0}};
  // The table's order is the font number, so a row moved or inserted shifts every later
  // comparison.
  for (int i = 0; i < ztrScreenFontSet::kFonts; ++i) {
    SCOPED_TRACE(i);
    const zwdLogFont& font = fonts.GetLogFont(i);
    EXPECT_STREQ(font.lfFaceName, expected[i].face);
    EXPECT_EQ(font.lfHeight, expected[i].height);
    EXPECT_EQ(font.lfWeight, expected[i].weight);
    EXPECT_EQ(font.lfUnderline, expected[i].underline);
  }
  EXPECT_NE(fonts.GetFontA(), nullptr);
  EXPECT_NE(fonts.GetFontB(), nullptr);

  // These fonts are built from the size flag alone, and their weight is exactly FW_BOLD (700), not
  // the 699 found in the set.
  for (auto [large, height] : {std::pair{true, 43}, std::pair{false, 20}}) {
    ztrScreenFont font(large);
    EXPECT_EQ(font.GetLogFont().lfHeight, height);
    EXPECT_EQ(font.GetLogFont().lfWeight, FW_BOLD);
    EXPECT_STREQ(font.GetLogFont().lfFaceName, "Arial");
    EXPECT_EQ(font.GetColor(), RGB(255, 255, 255));
  }
}

}  // namespace
