/*
 * Checks the readable label made from a field key and the reading of form file names. Table-driven
 * tests build a new object for each row, so no result carries over between rows. Two further tests
 * reuse an object that already holds a value and check that the old one is gone.
 */
#include <gtest/gtest.h>

#include "formlib/fieldkey.h"
#include "formlib/zfdFormFileName.h"

TEST(FormatFieldKey, LineKeysAndWordKeys) {
  struct Case {
    const char* key;
    bool capitals;
    const char* label;
  } cases[] = {
      {"L12A", false, "Line 12a"}, {"L12A", true, "Line 12A"}, {"WAGES", false, "Wages"},
      {"WAGES", true, "WAGES"},    {"L7", false, "Line 7"},    {"A B", false, "Ab"},
      {"L", false, "Line "},       {"", false, ""},
  };
  for (const Case& c : cases) {
    zbsString label;
    EXPECT_EQ(FormatFieldKey(zbsId8(c.key), label, c.capitals), zbs::kOk);
    EXPECT_STREQ(label.GetText(), c.label) << c.key;
  }
}

TEST(FormatFieldKey, ReplacesTheStringsText) {
  zbsStatus status = zbs::kOk;
  zbsString label(&status, "left over");
  (void)FormatFieldKey(zbsId8("TOTAL"), label, false);
  EXPECT_STREQ(label.GetText(), "Total");
}

TEST(ParseFormFileName, NamesAndFaults) {
  struct Case {
    const char* text;
    zbsStatus status;
    std::uint16_t l, c;
    std::int32_t levels[4];
  } cases[] = {
      {"CWFP00LC123.x", 0, 1, 1, {1, 2, 3, 2}},
      {"CWFP01LC1234.x", 0, 1, 1, {1, 2, 3, 4}},
      {"CWFP00XY312.ALC", 0, 0, 0, {3, 1, 2, 2}},
      {"CWFP02LC123.x", 10235, 1, 1, {1, 2, 2, 2}},
      {"CWFP00LC123", 10235, 1, 1, {1, 2, 2, 2}},    // eleven characters: no point
      {"CWFP01LC123.", 10235, 1, 1, {1, 2, 3, 2}},   // layout 1 needs a fourth level
      {"CWFP01LC1234", 10235, 1, 1, {1, 2, 3, 2}},   // too short for a fourth level and its point
      {"XWFP00LC123.x", 10235, 1, 1, {1, 2, 2, 2}},
      {"CWFP10LC123.x", 10235, 1, 1, {1, 2, 2, 2}},
      {"", 10235, 1, 1, {1, 2, 2, 2}},
  };
  // A failed parse keeps what it had read: CWFP01LC123. ends with 10235 but already has level 3 as
  // 3, where the default is 2.
  for (const Case& c : cases) {
    zfdFormFileName info;
    zbsStatus status = 0;
    ParseFormFileName(&status, c.text, &info);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(info.GetLFlag(), c.l) << c.text;
    EXPECT_EQ(info.GetCFlag(), c.c) << c.text;
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(info.GetLevel(n), c.levels[n - 1]) << c.text << " level " << n;
  }
}

TEST(ParseFormFileName, ReparsingStartsFromTheDefaults) {
  zfdFormFileName info;
  zbsStatus status = 0;
  ParseFormFileName(&status, "CWFP01XX4444.x", &info);
  ASSERT_EQ(status, 0);
  // The first name set level 4 to 4 and both flags to 0, so leftovers would show below.
  ParseFormFileName(&status, "nonsense", &info);
  EXPECT_EQ(status, zfd::kBadFormFileName);
  EXPECT_EQ(info.GetLevel(4), 2);
  EXPECT_EQ(info.GetLFlag(), 1);
  // Levels count from 1 to 4; a number outside that range reads as 0.
  EXPECT_EQ(info.GetLevel(0), 0);
  EXPECT_EQ(info.GetLevel(5), 0);
}
