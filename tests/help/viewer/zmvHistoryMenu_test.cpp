// The names of the places shown as the help window's Go menu lists them.
#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsString.h"
#include "help/viewer/zmvLibraryViewer.h"

namespace {

TEST(HistoryMenuText, CutsAt65CharactersOnACharacterBoundary) {
  const std::string eighty(80, 'x');
  // 64 ASCII characters and then two-byte ones: the 65th is whole.
  const std::string accented = std::string(64, 'a') + "\xC3\xA9\xC3\xA9";
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"  Tax Help - Wages", "Tax Help - Wages"},
      {eighty, std::string(65, 'x')},
      {accented, std::string(64, 'a') + "\xC3\xA9"},
      {"Q&A", "Q&&A"},
      {"", ""},
  };
  for (const Case& c : cases) {
    zbsStatus st = 0;
    zbsString name(&st, c.name.c_str());
    ASSERT_EQ(st, 0);
    EXPECT_EQ(zmvHistoryMenuText(name), c.shown) << c.name;
  }
}

}  // namespace

// The colour of the help window's content panel is written as
// "red,green,blue"; anything else leaves the colour given untouched.
TEST(PanelColour, ReadsThreeDecimalNumbersAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool read;
    COLORREF colour;
  } cases[] = {
      {"75,75,72", true, RGB(75, 75, 72)},
      {"0,0,0", true, RGB(0, 0, 0)},
      {"255,255,255", true, RGB(255, 255, 255)},
      {"256,0,0", false, 0},
      {"75,75", false, 0},
      {"75,75,72,1", false, 0},
      {"75, 75, 72", false, 0},
      {"-1,0,0", false, 0},
      {"0075,0,0", false, 0},
      {"", false, 0},
      {"a,b,c", false, 0},
  };
  for (const Case& c : cases) {
    COLORREF colour = RGB(1, 2, 3);
    EXPECT_EQ(zmvParseColour(c.text, &colour), c.read) << c.text;
    EXPECT_EQ(colour, c.read ? c.colour : RGB(1, 2, 3)) << c.text;
  }
}
