// The keyword list's search and insertion, a keyword pair's binary form, and
// the text form of data keys.
#include "returnmodel/ztfKeywordList.h"

#include <gtest/gtest.h>

#include <string>

#include "returnmodel/ztfDataKey.h"
#include "textstream.h"

namespace {

using memstream::Bytes;

// Built from the length, so zero bytes inside the text survive; the pointer is not touched when
// the length is 0.
std::string Str(const zbsString& s) { return s.GetLength() ? std::string(s.GetText(), s.GetLength()) : ""; }

TEST(ztfKeywordList, FindsIgnoringCaseAndInsertsInOrder) {
  ztfKeywordList list;
  for (const char* keyword : {"wages", "Alimony", "dividends", "Zebra"}) {
    // Preset to the opposite of the expected answer, so Find has to write it.
    bool found = true;
    // For a missing keyword Find returns the place where it belongs, and inserting there keeps the
    // list sorted. The places here are 0 for wages, 0 for Alimony, 1 for dividends and 3 for
    // Zebra.
    const std::uint16_t at = list.Find(keyword, &found);
    EXPECT_FALSE(found);
    zbsStatus st = 0;
    ASSERT_EQ(list.InsertAt(at, new ztfKeywordEntry(&st, keyword, "")), 0);
  }
  std::string order;
  for (std::uint16_t i = 0; i < list.GetCount(); ++i) order += Str(list.GetAt(i)->GetKeyword()) + " ";
  EXPECT_EQ(order, "Alimony dividends wages Zebra ");

  // Both bounds are included, and a high bound past the end, such as 99, is accepted. A miss gives
  // the insertion place within the range: "wages" searched in 0 to 1 gives 2, one past the high
  // bound.
  struct Case {
    const char* keyword;
    int low, high;
    bool found;
    std::uint16_t at;
  } cases[] = {
      {"WAGES", 0, 3, true, 2},     {"alimony", 0, 3, true, 0},  {"interest", 0, 3, false, 2},
      {"zz", 0, 3, false, 4},       {"a", 0, 3, false, 0},       {"wages", 0, 1, false, 2},  // outside the range
      {"Dividends", 1, 99, true, 1},
  };
  for (const Case& c : cases) {
    bool found = !c.found;
    EXPECT_EQ(list.Find(c.keyword, c.low, c.high, &found), c.at) << c.keyword;
    EXPECT_EQ(found, c.found) << c.keyword;
  }
  zbsStatus st = 0;
  // The list has four entries, so 9 lies beyond the last place where one can be inserted.
  EXPECT_EQ(list.InsertAt(9, new ztfKeywordEntry(&st, "late", "")), zbs::kRange);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(ztfKeywordList, PairBinaryForm) {
  zbsStatus st = 0;
  const ztfKeywordPair pair(&st, "IRA", "Individual");
  memstream::Out out;
  ASSERT_EQ(pair.Write(&out), 0);
  EXPECT_EQ(out.Data(), (Bytes{0, 3, 'I', 'R', 'A', 0, 10, 'I', 'n', 'd', 'i', 'v', 'i', 'd', 'u', 'a', 'l'}));
  ztfKeywordPair back;
  memstream::In in(out.Data());
  ASSERT_EQ(back.Read(&in), 0);
  EXPECT_EQ(Str(back.GetKeyword()), "IRA");
  EXPECT_EQ(Str(back.GetText()), "Individual");
  // The second length promises 10 characters but only one follows.
  memstream::In cut(Bytes{0, 3, 'I', 'R', 'A', 0, 10, 'I'});
  EXPECT_EQ(back.Read(&cut), zbs::kReadFailed);
}

TEST(ztfDataKey, TextForm) {
  zbsStatus st = 0;
  // The length 4 counts the line break and the zero byte, so neither may be treated as the end of
  // the key.
  const ztfDataKey key(&st, 4, "a\nb\0");
  ASSERT_EQ(st, 0);
  textstream::Out out;
  key.WriteText(&st, &out);
  ASSERT_EQ(st, 0);
  // Six bytes are expected: the digit, its line break and the four bytes of the key. The explicit
  // size keeps the final zero in the string.
  EXPECT_EQ(out.Text(), std::string("4\na\nb\0", 6));

  ztfDataKey back;
  textstream::In in(out.Text());
  back.ReadText(&st, &in);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(back.Compare(&key), 0);
  // A length of 0 leaves a key as it was; a key cut short is a short read.
  textstream::In none("0\n");
  back.ReadText(&st, &none);
  EXPECT_EQ(back.GetLength(), 4u);
  textstream::In cut("5\nab");
  back.ReadText(&st, &cut);
  EXPECT_EQ(st, zbs::kReadFailed);
  // The short read found 2 of 5 bytes and must not disturb the key that was there.
  EXPECT_EQ(back.GetLength(), 4u);
}

}  // namespace
