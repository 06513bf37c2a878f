// Pagination of plain texts for the printer: paragraph ends (CR/LF, LF
// alone, form feed), breaking at blanks and inside a word too long for a
// line, tabs, and lines at the foot of a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/alloc.h"
#include "toolkit/zwdTextPages.h"

namespace {

// Ten characters of ten units a line, tabs every eight characters, three
// lines a page.
zwdTextMeasure TenByThree() {
  zwdTextMeasure m;
  for (int& w : m.widths) w = 10;
  m.tabWidth = 80;
  m.lineHeight = 10;
  m.left = 5;
  m.right = 105;
  m.top = 20;
  m.bottom = 50;
  return m;
}

struct Case {
  const char* what;
  std::string text;
  std::vector<zwdTextPage> pages;
};

TEST(TextPages, ParagraphsLinesAndPages) {
  const Case cases[] = {
      {"empty", "", {}},
      {"one line", "Hello", {{"Hello"}}},
      {"a form feed ends the page", "Hello\fWorld", {{"Hello"}, {"World"}}},
      {"a form feed after CR/LF is an empty paragraph", "Hello\r\n\fWorld\r\n", {{"Hello", ""}, {"World"}}},
      {"a word longer than a line", "abcdefghijklmnopqrstuvwxyz", {{"abcdefghij", "klmnopqrst", "uvwxyz"}}},
      {"breaks at the last blank", "aaa bbb ccc ddd", {{"aaa bbb", "ccc ddd"}}},
      {"a blank at the break", "aaaaa bbbb cc", {{"aaaaa bbbb", "cc"}}},
      {"the blanks up to the break stay, those after go", "aaaaaaaa     bb", {{"aaaaaaaa  ", "bb"}}},
      {"CR/LF keeps blank lines", "one\r\n\r\ntwo", {{"one", "", "two"}}},
      {"LF alone drops them", "one\n\ntwo", {{"one", "two"}}},
      {"CR alone ends a paragraph", "one\rtwo", {{"one", "two"}}},
      {"a full page", "a\r\nb\r\nc\r\nd", {{"a", "b", "c"}, {"d"}}},
      {"an empty line at the foot is not carried", "a\r\nb\r\n\r\nc\r\nd", {{"a", "b"}, {"c", "d"}}},
      {"a paragraph goes on on the next page", "x\r\nyy\r\n0123456789abcdefghij", {{"x", "yy", "0123456789"}, {"abcdefghij"}}},
      {"tabs go to the next stop", "ab\tcdefgh", {{"ab", "cdefgh"}}},
      {"a tab that fits", "\tab", {{"\tab"}}},
      {"two form feeds", "a\f\fb", {{"a"}, {""}, {"b"}}},
  };
  const zwdTextMeasure measure = TenByThree();
  for (const Case& c : cases) {
    std::vector<zwdTextPage> pages{{"left over"}};
    ASSERT_EQ(zwdPaginateText(c.text.data(), c.text.size(), measure, &pages), 0) << c.what;
    EXPECT_EQ(pages, c.pages) << c.what;
  }
}

TEST(TextPages, CharactersThatFitCountTabsAndWidths) {
  zwdTextMeasure m = TenByThree();
  m.widths[static_cast<unsigned char>('W')] = 30;
  EXPECT_EQ(zwdCharsThatFit("WWWW", 4, m, 100), 3u);
  EXPECT_EQ(zwdCharsThatFit("a\tb", 3, m, 90), 3u);  // the tab lands on 80
  EXPECT_EQ(zwdCharsThatFit("a\tb", 3, m, 89), 2u);
  EXPECT_EQ(zwdCharsThatFit("abc", 3, m, 5), 0u);
  // A character wider than the line still makes progress, alone.
  m.widths[static_cast<unsigned char>('M')] = 500;
  std::vector<zwdTextPage> pages;
  ASSERT_EQ(zwdPaginateText("MM", 2, m, &pages), 0);
  EXPECT_EQ(pages, (std::vector<zwdTextPage>{{"M", "M"}}));
}

TEST(TextPages, RunningOutOfMemoryKeepsThePagesBuilt) {
  const std::string text = "a\fb\fc";
  std::vector<zwdTextPage> pages;
  // Each line and page is one allocation step: the fourth is page 2's end.
  zbs::FailNthAllocation(4);
  EXPECT_EQ(zwdPaginateText(text.data(), text.size(), TenByThree(), &pages), zbs::kNoMemory);
  zbs::FailNthAllocation(0);
  EXPECT_EQ(pages, (std::vector<zwdTextPage>{{"a"}}));
}

}  // namespace
