/*
 * Checks the conversion between dates and their written forms, chosen by a type (4 full date, 5
 * month and day, 6 month and year) and a kind that picks the layout within the type. Parsing and
 * formatting by kind are tested apart and then against each other; after them come recognising a
 * text of unknown layout, rewriting it, and judging what a user typed, including words in place of
 * a date. The default year is shared state that outlives a call, so the fixture puts it back after
 * each test.
 */
#include "formlib/datetext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

class DateText : public testing::Test {
 protected:
  // The default year is global, so a test that changes it would otherwise alter how later ones
  // read a text without a year.
  void TearDown() override { SetDefaultYear(1984); }

  // Builds the expected value and fails the test if the date itself is not valid, so a mistyped
  // case cannot pass as a match.
  static zbsDate Date(int month, int day, int year) {
    zbsStatus status = 0;
    zbsDate d(&status, month, day, year);
    EXPECT_EQ(status, 0);
    return d;
  }
};

TEST_F(DateText, ParseByKind) {
  // Three outcomes appear: 0 for a parsed date, 1 for a text that does not fit the layout, and 6
  // for a type or kind that does not exist. Kinds run from 0 to 15 for type 4, to 6 for type 5 and
  // to 12 for type 6. The date columns count only when the status is 0.
  struct Case {
    int type, kind;
    const char* text;
    zbsStatus status;
    int month, day, year;
  } cases[] = {
      {4, 2, "122598", 0, 12, 25, 1998},
      {4, 2, "12/25/98", 1, 0, 0, 0},  // packed digits expected
      {4, 6, "25.12.1998", 0, 12, 25, 1998},
      {4, 7, "251298", 0, 12, 25, 1998},
      {4, 13, "12251998", 0, 12, 25, 1998},
      {4, 14, "12-25-98", 0, 12, 25, 1998},
      {5, 0, "2/29", 0, 2, 29, 1984},
      {5, 3, "29.2", 0, 2, 29, 1984},
      {6, 1, "1298", 0, 12, 1, 1998},
      {6, 6, "121998", 0, 12, 1, 1998},
      {6, 12, "12-1998", 0, 12, 1, 1998},
      {4, 16, "12/25/98", 6, 0, 0, 0},
      {5, 7, "2/29", 6, 0, 0, 0},
      {6, 13, "12/98", 6, 0, 0, 0},
      {7, 0, "12/25/98", 6, 0, 0, 0},
      {4, -1, "12/25/98", 6, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind << " " << c.text);
    // Set again for every case, since an earlier one may have changed it. 1999 is not a leap year,
    // so 2/29 can only give the expected date if 1984 is in force.
    SetDefaultYear(1999);  // a month-and-day parse puts 1984 back
    zbsDate d;
    EXPECT_EQ(ParseDateByKind(&d, c.text, c.type, c.kind, nullptr), c.status);
    if (c.status == 0) {
      EXPECT_TRUE(d == Date(c.month, c.day, c.year));
    }
  }
}

TEST_F(DateText, FormatByKind) {
  const zbsDate christmas = Date(12, 25, 1998);
  // Month, day and two-digit year are all below 10, which shows that each is padded with a zero:
  // 01/02/03.
  const zbsDate newYear = Date(1, 2, 2003);
  struct Case {
    const zbsDate* date;
    int type, kind;
    zbsStatus status;
    const char* want;
  } cases[] = {
      {&christmas, 4, 0, 0, "12/25/98"},
      {&christmas, 4, 1, 0, "12/25/1998"},
      {&christmas, 4, 2, 0, "122598"},
      {&christmas, 4, 7, 0, "251298"},
      {&christmas, 4, 10, 0, "25-12-98"},
      {&christmas, 4, 12, 0, "25.12.1998"},
      {&christmas, 4, 13, 0, "12251998"},
      {&christmas, 4, 15, 0, "12-25-1998"},
      {&newYear, 4, 0, 0, "01/02/03"},
      {&christmas, 5, 1, 0, "12/25"},
      {&christmas, 5, 4, 0, "25.12"},
      {&christmas, 5, 6, 0, "12-25"},
      {&christmas, 6, 1, 0, "1298"},
      {&christmas, 6, 5, 0, "12.98"},
      {&christmas, 6, 6, 0, "121998"},
      {&christmas, 6, 7, 0, "12/1998"},
      {&christmas, 6, 11, 0, "12-1998"},
      {&christmas, 4, 16, 6, nullptr},
      {&christmas, 5, 7, 6, nullptr},
      {&christmas, 6, 13, 6, nullptr},
      {&christmas, 3, 0, 6, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind);
    zbsStatus status = 0;
    // The text starts with a known value so that a refused type or kind can be seen to leave it
    // untouched.
    zbsString out(&status, "unchanged");
    EXPECT_EQ(FormatDateByKind(*c.date, &out, c.type, c.kind), c.status);
    EXPECT_STREQ(out.GetText(), c.want ? c.want : "unchanged");
  }
}

TEST_F(DateText, EveryKindReadsBackWhatItWrites) {
  // Each kind's display form parses with its own parse byte to the same
  // date (month-and-year forms to day 1, month-and-day forms in 1984).
  const zbsDate date = Date(2, 29, 1996);
  for (int type = 4; type <= 6; ++type) {
    // The loop has no upper bound: it depends on FormatDateByKind refusing the first kind past the
    // last, which is 16 for type 4, 7 for type 5 and 13 for type 6.
    for (int kind = 0;; ++kind) {
      zbsString text;
      const zbsStatus status = FormatDateByKind(date, &text, type, kind);
      if (status == zbs::kBadArgument) break;
      SCOPED_TRACE(testing::Message() << "type " << type << " kind " << kind << " " << text.GetText());
      ASSERT_EQ(status, 0);
      zbsDate back;
      ASSERT_EQ(ParseDateByKind(&back, text.GetText(), type, kind, nullptr), 0);
      const int wantDay = type == 6 ? 1 : 29;
      // The month-and-day forms lose the year and come back in 1984. That is a leap year like
      // 1996, so February 29 survives the trip.
      const int wantYear = type == 5 ? 1984 : 1996;
      EXPECT_TRUE(back == Date(2, wantDay, wantYear));
    }
  }
}

// Spellings are tried in a fixed order and the first that takes the whole text wins; the byte
// tells which one. Family 0 admits all families, while 4, 5 or 6 limits the search, so 12/25 is
// refused as a full date but found under 5. A search that finds nothing sets status 1.
TEST_F(DateText, RecognizeFindsTheFirstWholeSpelling) {
  struct Case {
    const char* text;
    int family;
    bool leaveOutMonthYear;
    int result;
    std::uint8_t byte;
    zbsStatus status;
  } cases[] = {
      {"12/25/1998", 0, false, 1, 0xAD, 0},
      {"12251998", 0, false, 1, 0x6D, 0},  // 0xAD and 0x2D fail first
      {"122598", 0, false, 1, 0x2D, 0},
      {"1298", 0, false, 1, 0x24, 0},      // month and year before month and day
      {"1225", 0, true, 1, 0x2C, 0},
      {"12/98", 6, false, 1, 0xA4, 0},
      {"12/25", 5, false, 1, 0xAC, 0},
      {"12/25", 4, false, 0, 0, 1},
      {"1298", 4, false, 0, 0, 1},
      {"12/98", 6, true, 0, 0, 0},         // nothing tried
      {"hello", 0, false, 0, 0, 1},
      {"13/45", 0, false, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    zbsStatus status = 0;
    std::uint8_t byte = 0;
    EXPECT_EQ(RecognizeDate(&status, c.text, c.family, &byte, c.leaveOutMonthYear), c.result);
    EXPECT_EQ(byte, c.byte);
    EXPECT_EQ(status, c.status);
  }
  // A status that is already set stops the call at once: a text that matched above now gives 0,
  // and the 3 is kept.
  zbsStatus set = 3;
  EXPECT_EQ(RecognizeDate(&set, "12/25/1998", 0, nullptr, false), 0);
  EXPECT_EQ(set, 3);
}

// Recognises the text first, then writes it in the layout asked for. Type 4 accepts shorter
// spellings too and fills in day 1, so 1298 becomes 12/01/1998. Type 7 returns 0 without changing
// anything, and a failure leaves the text as it was.
TEST_F(DateText, ReformatRewritesRecognisedTexts) {
  struct Case {
    const char* text;
    int type, kind;
    zbsStatus status;
    const char* want;
  } cases[] = {
      {"12/25/1998", 4, 5, 0, "25.12.98"},
      {"122598", 4, 1, 0, "12/25/1998"},
      {"2/29", 4, 1, 0, "02/01/1929"},  // month and year come before month and day
      {"1298", 4, 1, 0, "12/01/1998"},
      {"2/29", 5, 1, 0, "02/29"},
      {"1225", 5, 3, 0, "25.12"},        // month and year left out for type 5
      {"12/98", 6, 7, 0, "12/1998"},
      {"12/25/98", 6, 7, 1, "12/25/98"},  // a full date is not a month-and-year text
      {"someday", 4, 1, 1, "someday"},
      {"12/25/98", 7, 1, 0, "12/25/98"},
      {"12/25/98", 4, 16, 6, "12/25/98"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " type " << c.type << " kind " << c.kind);
    zbsStatus status = 0;
    zbsString text(&status, c.text);
    EXPECT_EQ(ReformatDate(&text, c.type, c.kind), c.status);
    EXPECT_STREQ(text.GetText(), c.want);
  }
}

// An empty entry is accepted but one of blanks is not. Leading blanks are refused before a date
// and allowed before a word. A word passes just for some kinds, and the results agree with
// IsDateWordAllowed: type 4 takes one with kind 1 and not with kind 3.
TEST_F(DateText, CheckEntry) {
  struct Case {
    const char* text;
    int type, kind;
    zbsStatus want;
  } cases[] = {
      {"12/25/1998", 4, 1, 0},
      {" 12/25/1998", 4, 1, 1},  // a leading blank before a date
      {"12/25/98", 4, 2, 0},     // the separated retry
      {"122598", 4, 2, 0},
      {"12259", 4, 2, 1},
      {"12/25/98x", 4, 1, 1},
      {"13/25/98", 4, 1, 1},
      {"12/98", 6, 1, 0},        // retried as month and year
      {"12/25", 5, 0, 0},
      {"12/25/98", 5, 0, 1},     // no retry for month and day
      {"12/25/98", 4, 16, 6},
      {"-", 4, 1, 1},
      {"", 4, 3, 0},
      {"12/25/98xyz", 7, 0, 0},  // not a date type
      {"   ", 4, 1, 1},
      {"Applied for", 4, 1, 0},
      {"Applied for", 4, 3, 1},  // kind 3 takes no word
      {"  Various", 4, 1, 0},
      {"Various", 5, 1, 0},
      {"Various", 5, 2, 1},
      {"Various", 6, 7, 0},
      {"Various", 6, 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.text << "' type " << c.type << " kind " << c.kind);
    EXPECT_EQ(CheckDateEntry(c.text, c.type, c.kind), c.want);
  }
}

TEST_F(DateText, WordsAllowedByTypeAndKind) {
  const int fullDate[] = {0, 1, 2, 4, 5, 6, 7, 8, 10, 13, 15};
  // Runs past 15, the last kind of a full date, so that 16 to 19 are seen to allow no word.
  for (int kind = 0; kind < 20; ++kind) {
    const bool want = std::find(std::begin(fullDate), std::end(fullDate), kind) != std::end(fullDate);
    EXPECT_EQ(IsDateWordAllowed(4, kind), want ? 1 : 0) << kind;
  }
  EXPECT_EQ(IsDateWordAllowed(5, 3), 1);
  EXPECT_EQ(IsDateWordAllowed(5, 4), 0);
  EXPECT_EQ(IsDateWordAllowed(6, 11), 1);
  EXPECT_EQ(IsDateWordAllowed(6, 12), 0);
  // Type 8 allows a word even with kind 99, so the answer there does not hang on a short list of
  // kinds; type 9 does look at the kind.
  EXPECT_EQ(IsDateWordAllowed(8, 99), 1);
  EXPECT_EQ(IsDateWordAllowed(9, 3), 0);
  EXPECT_EQ(IsDateWordAllowed(9, 4), 1);
  EXPECT_EQ(IsDateWordAllowed(7, 0), 0);
}

}  // namespace
