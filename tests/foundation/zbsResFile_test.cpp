#include "foundation/zbsResFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/res/test_ids.h"

namespace {

const std::string kTestRes = CALVARIN_BUILD_DIR "/fixtures/res/test.res";

std::string Bytes(std::span<const std::uint8_t> s) { return std::string(s.begin(), s.end()); }

class ResFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(res.ReadFile(kTestRes), 0) << kTestRes; }
  zbsResFile res;
};

TEST_F(ResFileTest, LoadsStringsFromEveryBlock) {
  struct Case {
    std::uint16_t id;
    bool found;
    std::string text;
  };
  const Case cases[] = {
      {IDS_GREETING, true, "Hello %1, again %1!"},
      {IDS_SECOND, true, "Second"},
      {IDS_BLOCK_END, true, "Last of its block"},  // sixteenth string of its block
      {IDS_OTHER_BLOCK, true, "Another block"},
      {IDS_ACCENTED, true, "caf\xC3\xA9 \xE2\x82\xAC"},
      {IDS_MISSING_IN_BLOCK, false, ""},  // block present, string empty
      {2000, false, ""},                  // no block
      {0, false, ""},
  };
  for (const Case& c : cases) {
    std::string text = "stale";
    EXPECT_EQ(res.LoadString(c.id, &text), c.found) << c.id;
    EXPECT_EQ(text, c.text) << c.id;
  }
  std::string text;
  ASSERT_TRUE(res.LoadString(IDS_LONG, &text));
  EXPECT_EQ(text.size(), 300u);
}

TEST_F(ResFileTest, FindsRawResourcesByOrdinalOrName) {
  std::span<const std::uint8_t> data;
  ASSERT_TRUE(res.FindData(zbsResName(zbsResType::kRcData), zbsResName(std::uint16_t{IDR_TABLE}), &data));
  EXPECT_EQ(Bytes(data), std::string("\x01\x02\x03\x04" "ab", 6));
  // Names are found without regard to case.
  ASSERT_TRUE(res.FindData(zbsResName(zbsResType::kRcData), zbsResName("table"), &data));
  EXPECT_EQ(Bytes(data), "xyz");
  ASSERT_TRUE(res.FindData(zbsResName(std::uint16_t{RT_TEST_TYPE}), zbsResName(std::uint16_t{5}), &data));
  EXPECT_EQ(Bytes(data), std::string("\x07\x00\x08\x00", 4));
  EXPECT_FALSE(res.FindData(zbsResName(zbsResType::kRcData), zbsResName(std::uint16_t{2}), &data));
  EXPECT_TRUE(data.empty());
  // An ordinal never matches a name.
  EXPECT_EQ(res.Find(zbsResName("#10"), zbsResName("TABLE")), nullptr);

  std::size_t strings = 0;
  for (const zbsResEntry& e : res.GetEntries()) {
    EXPECT_FALSE(e.type.IsId() && e.type.GetId() == 0);  // the marker entry is not listed
    if (e.type.IsId() && e.type.GetId() == zbsResType::kString) ++strings;
  }
  EXPECT_EQ(strings, 2u);  // block 7 holds ids 96-111, block 33 ids 512-527
}

TEST(ResFile, MissingFileAndMalformedBytes) {
  zbsResFile res;
  EXPECT_EQ(res.ReadFile(CALVARIN_BUILD_DIR "/no/such.res"), zbs::kFileNotFound);

  // A small valid file: the marker entry and one RCDATA entry named 1 holding
  // "abc" (data padded to 4 bytes).
  std::vector<std::uint8_t> good = {
      0, 0, 0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      3, 0, 0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0x30, 0x10, 9, 4, 0, 0, 0, 0, 0, 0, 0, 0,
      'a', 'b', 'c', 0};
  ASSERT_EQ(res.Parse(std::span<const std::uint8_t>(good)), 0);
  ASSERT_EQ(res.GetEntries().size(), 1u);
  EXPECT_EQ(res.GetEntries()[0].language, 0x409);

  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"data size past the end", 32, 9},
      {"header size past the end", 36, 200},
      {"header size too small", 36, 20},
      {"header too small for its trailer", 36, 28},
      {"no marker entry first", 10, 6},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    bytes[c.at] = c.value;
    EXPECT_EQ(res.Parse(std::span<const std::uint8_t>(bytes)), zbs::kCorrupt) << c.what;
    EXPECT_TRUE(res.GetEntries().empty()) << c.what;
  }
  EXPECT_EQ(res.Parse(std::span<const std::uint8_t>()), zbs::kCorrupt);
  auto unterminated = good;  // a type name that runs to the end of its header
  for (std::size_t i = 40; i < 64; ++i) unterminated[i] = 'A';
  EXPECT_EQ(res.Parse(std::span<const std::uint8_t>(unterminated)), zbs::kCorrupt);
  auto trailing = good;  // bytes after the last entry that are not padding
  trailing.insert(trailing.end(), {0, 1, 0});
  EXPECT_EQ(res.Parse(std::span<const std::uint8_t>(trailing)), zbs::kCorrupt);
  // A string block whose counts run past its end gives no string.
  std::vector<std::uint8_t> strings = good;
  strings[40 + 2] = 6;               // type 6: strings
  strings[44 + 2] = 1;               // block 1: ids 0-15
  strings[64] = 9;                   // first count 9 units, only 2 bytes follow
  ASSERT_EQ(res.Parse(std::span<const std::uint8_t>(strings)), 0);
  std::string text;
  EXPECT_FALSE(res.LoadString(0, &text));
  EXPECT_FALSE(res.LoadString(1, &text));
}

}  // namespace
