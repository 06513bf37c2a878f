#include "foundation/bytereader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/alloc.h"
#include "foundation/zbsStreamReader.h"
#include "tests/support/memstream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteReader, WordsInBothOrdersAndTexts) {
  // 0x1234 / 0x12345678 little-endian, then big-endian; -2 as 16 bits; the
  // counted texts "ab" (one-byte length) and "xyz" (two-byte length, in the
  // reader's order); "hi" ended by a zero; "é€" in UTF-16 ended by a zero.
  const Bytes little = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 2,    'a',  'b',  3,    0,    'x',
                        'y',  'z',  'h',  'i',  0,    0xE9, 0x00, 0xAC, 0x20, 0x00, 0x00};
  zbsByteReader r(little);
  std::uint16_t w = 0;
  std::uint32_t l = 0;
  std::int16_t s = 0;
  std::string a, b, c, d;
  ASSERT_TRUE(r.U16(&w) && r.U32(&l) && r.I16(&s));
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(l, 0x12345678u);
  EXPECT_EQ(s, -2);
  ASSERT_TRUE(r.CountedText8(&a) && r.CountedText16(&b) && r.ZeroText(&c) && r.ZeroTextUtf16(&d));
  EXPECT_EQ(a, "ab");
  EXPECT_EQ(b, "xyz");
  EXPECT_EQ(c, "hi");
  EXPECT_EQ(d, "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(r.Left(), 0u);
  EXPECT_EQ(r.GetStatus(), zbs::kOk);

  const Bytes big = {0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0, 2, 'o', 'k', 0x00, 0x41, 0x00, 0x00};
  zbsByteReader be(big, zbsByteOrder::kBig);
  ASSERT_TRUE(be.U16(&w) && be.U32(&l) && be.CountedText16(&a) && be.ZeroTextUtf16(&d));
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(l, 0x12345678u);
  EXPECT_EQ(a, "ok");
  EXPECT_EQ(d, "A");
}

// Every read that would run past the end: nothing delivered, the position
// kept, kReadFailed, and every later read failing too.
TEST(ByteReader, AnOverrunDeliversNothingAndStaysFailed) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool (*read)(zbsByteReader&);
  };
  const Case cases[] = {
      {"word of one byte", {1}, [](zbsByteReader& r) { std::uint16_t v; return r.U16(&v); }},
      {"long of three bytes", {1, 2, 3}, [](zbsByteReader& r) { std::uint32_t v; return r.U32(&v); }},
      {"counted text cut short", {5, 'a', 'b'}, [](zbsByteReader& r) { std::string t; return r.CountedText8(&t); }},
      {"two-byte count cut short", {9}, [](zbsByteReader& r) { std::string t; return r.CountedText16(&t); }},
      {"text without its zero", {'a', 'b'}, [](zbsByteReader& r) { std::string t; return r.ZeroText(&t); }},
      {"UTF-16 without its zero", {'a', 0, 'b'}, [](zbsByteReader& r) { std::string t; return r.ZeroTextUtf16(&t); }},
      {"bytes past the end", {1, 2}, [](zbsByteReader& r) { return !r.Bytes(3).empty(); }},
      {"skip past the end", {1, 2}, [](zbsByteReader& r) { return r.Skip(3); }},
      {"seek past the end", {1, 2}, [](zbsByteReader& r) { return r.Seek(3); }},
  };
  for (const Case& k : cases) {
    zbsByteReader r(k.bytes);
    EXPECT_FALSE(k.read(r)) << k.what;
    EXPECT_EQ(r.Pos(), 0u) << k.what;
    EXPECT_EQ(r.GetStatus(), zbs::kReadFailed) << k.what;
    std::uint8_t byte = 0;
    EXPECT_FALSE(r.U8(&byte)) << k.what;  // the failure stays
  }
  // Reading exactly to the end is no overrun; aligning stops at the end.
  zbsByteReader r(Bytes{1, 2, 3});
  EXPECT_EQ(r.Bytes(3).size(), 3u);
  EXPECT_TRUE(r.Align(4));
  EXPECT_EQ(r.Pos(), 3u);
  EXPECT_EQ(r.GetStatus(), zbs::kOk);
}

TEST(ByteReader, ATextWithoutMemoryAnswersNoMemory) {
  Bytes bytes = {40};
  bytes.resize(41, 'a');  // longer than a text held without memory of its own
  zbsByteReader r(bytes);
  std::string text;
  zbs::FailNthAllocation(1);
  EXPECT_FALSE(r.CountedText8(&text));
  zbs::FailNthAllocation(0);
  EXPECT_EQ(r.GetStatus(), zbs::kNoMemory);
}

// The typed reads of the stream reader answer whether their value came.
TEST(StreamReaderReads, AnswerTheStatusOfTheRead) {
  zbsStatus st = 0;
  testsupport::BinaryIn in(Bytes{0x12, 0x34, 0xAB, 'x', 'y'});
  zbsStreamReader reader(&st, &in);
  ASSERT_EQ(st, 0);
  std::uint16_t word = 0;
  std::uint8_t byte = 0;
  char two[2] = {};
  char more[4] = {};
  EXPECT_EQ(reader.ReadUShort(&word), 0);
  EXPECT_EQ(word, 0x1234);
  EXPECT_EQ(reader.ReadUChar(&byte), 0);
  EXPECT_EQ(byte, 0xAB);
  EXPECT_EQ(reader.ReadBytes(two, 2), 0);  // delivered together with the end: no error
  EXPECT_EQ(std::string(two, 2), "xy");
  EXPECT_EQ(reader.ReadUShort(&word), zbs::kReadFailed);
  EXPECT_EQ(reader.ReadBytes(more, 4), zbs::kReadFailed);

  testsupport::BinaryIn shortIn(Bytes{'a', 'b'});
  zbsStreamReader cut(&st, &shortIn);
  EXPECT_EQ(cut.ReadBytes(more, 4), zbs::kReadFailed);  // a block cut short

  zbsStreamReader none;
  EXPECT_EQ(none.ReadULong(nullptr), zbs::kNoStream);
}

}  // namespace
