// The names of the places shown as the help window's Go menu lists them.
#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsString.h"
#include "help/zmvLibraryViewer.h"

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
