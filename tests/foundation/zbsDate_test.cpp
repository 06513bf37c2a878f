/*
 * Checks calendar dates held as a day number: conversion both ways, parsing, formatting, month and
 * year arithmetic, and reading today's date. Most tests build a date, run one operation and
 * compare its month, day and year through ExpectDate, often from a table of rows. Constructors
 * report through a status that the caller passes in, while SetDate, Parse and the like return
 * their result, with 0 for success. Two pieces of state outlive a date object: the default year,
 * which the fixture puts back after each test, and the clock, which an override object replaces
 * for its own lifetime.
 */
#include "foundation/clock.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Month comes first, as in SetDate and the constructor, so a table row reads like the call it
// checks.
struct Mdy {
  int month, day, year;
};

void ExpectDate(const zbsDate& date, Mdy want) {
  int m = 0, d = 0, y = 0;
  date.GetMonthDayYear(&m, &d, &y);
  EXPECT_EQ(m, want.month);
  EXPECT_EQ(d, want.day);
  EXPECT_EQ(y, want.year);
}

// Restores the default year whatever a test sets.
class DateTest : public testing::Test {
 protected:
  // The default year is shared by all dates. TearDown runs even after a failed ASSERT, so a test
  // that sets 1999 cannot upset the rows elsewhere that count on 1984.
  void TearDown() override { SetDefaultYear(1984); }
};

TEST_F(DateTest, YearWindowAndValidity) {
  // Years 0 to 3 go to 2000 and up, 4 to 99 to the 1900s, and from 100 on a year is taken as
  // written.
  EXPECT_EQ(ExpandYear(0), 2000);
  EXPECT_EQ(ExpandYear(3), 2003);
  EXPECT_EQ(ExpandYear(4), 1904);
  EXPECT_EQ(ExpandYear(99), 1999);
  EXPECT_EQ(ExpandYear(100), 100);
  EXPECT_EQ(ExpandYear(1998), 1998);

  EXPECT_TRUE(IsValidDate(2, 29, 0));    // 2000 is leap
  EXPECT_FALSE(IsValidDate(2, 29, 99));  // 1999 is not
  EXPECT_FALSE(IsValidDate(2, 29, 1900));
  EXPECT_TRUE(IsValidDate(2, 29, 1996));
  EXPECT_FALSE(IsValidDate(4, 31, 1998));
  EXPECT_TRUE(IsValidDate(12, 31, 1998));
  EXPECT_FALSE(IsValidDate(13, 1, 1998));
  EXPECT_FALSE(IsValidDate(0, 1, 1998));
  EXPECT_FALSE(IsValidDate(1, 0, 1998));

  // A refused SetDate must leave the old date in place, so the failing call follows one that
  // succeeded.
  zbsDate d(2450815);
  EXPECT_EQ(d.SetDate(2, 29, 0), 0);
  ExpectDate(d, {2, 29, 2000});
  EXPECT_EQ(d.SetDate(2, 29, 99), zbs::kBadDate);
  ExpectDate(d, {2, 29, 2000});  // unchanged

  zbsStatus status = 0;
  zbsDate bad(&status, 2, 30, 1998);
  EXPECT_EQ(status, zbs::kBadDate);
  // A constructor that receives a status already set does nothing: the first error survives and
  // the day number stays 0, although 1/1/1998 is a valid date.
  status = zbs::kBadArgument;
  zbsDate skipped(&status, 1, 1, 1998);
  EXPECT_EQ(status, zbs::kBadArgument);
  EXPECT_EQ(skipped.GetJulianDay(), 0u);
}

TEST_F(DateTest, DayNumbersAndWeekdays) {
  zbsStatus status = 0;
  zbsDate d(&status, 1, 1, 1998);
  ASSERT_EQ(status, 0);
  std::uint32_t out = 0;
  EXPECT_EQ(d.GetJulianDay(&out), 2450815u);
  EXPECT_EQ(out, 2450815u);
  // Weekdays run from 1 for Monday to 7 for Sunday, unlike tm_wday, where Sunday is 0.
  EXPECT_EQ(d.GetDayOfWeek(), 4);  // Thursday
  EXPECT_EQ(zbsDate(2450818).GetDayOfWeek(), 7);  // Sunday
  EXPECT_EQ(d.GetDaysInYear(), 365);
  EXPECT_EQ(zbsDate(&status, 2, 10, 1996).GetDaysInMonth(), 29);
  EXPECT_EQ(zbsDate(&status, 2, 10, 1996).GetDaysInYear(), 366);

  // The calendar switches from Julian to Gregorian between 4 and 15 October 1582.
  zbsDate before(&status, 10, 4, 1582);
  // Day numbers run on without a gap here: 4 October is 2299160 and 15 October is 2299161, because
  // the ten dates between them do not exist.
  zbsDate after(&status, 10, 15, 1582);
  EXPECT_EQ(before.GetJulianDay(), 2299160u);
  EXPECT_EQ(after.GetJulianDay(), 2299161u);
  ExpectDate(zbsDate(2299160), {10, 4, 1582});
  ExpectDate(zbsDate(2299161), {10, 15, 1582});

  // Changing the day number drops the cached calendar fields.
  zbsDate e(2450815);
  ExpectDate(e, {1, 1, 1998});
  // ExpectDate has just made the object work out 1/1/1998, so stale fields would show here. Adding
  // 364 days to 1 January of a 365-day year gives 31 December.
  e.SetJulianDay(2450815 + 364);
  ExpectDate(e, {12, 31, 1998});
  EXPECT_TRUE(zbsDate(2450815) < e);
  EXPECT_TRUE(e > zbsDate(2450815));
  EXPECT_TRUE(e == zbsDate(2451179));
}

TEST_F(DateTest, EveryDayOf1900To2099SurvivesTheRoundTrip) {
  zbsStatus status = 0;
  // Starting from the last day of 1899 lets the first pass use the same rule as the others: each
  // date is one more than the date before.
  std::uint32_t previous = zbsDate(&status, 12, 31, 1899).GetJulianDay();
  ASSERT_EQ(status, 0);
  for (int year = 1900; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // A month length that is too long makes SetDate fail, and one that is too short leaves a gap
      // in the day numbers.
      for (int day = 1; day <= zbsDate::DaysInMonth(month, year); ++day) {
        zbsDate d;
        ASSERT_EQ(d.SetDate(month, day, year), 0);
        const std::uint32_t jd = d.GetJulianDay();
        ASSERT_EQ(jd, previous + 1) << month << "/" << day << "/" << year;
        previous = jd;
        // Built from the number alone, so its fields must come from the reverse conversion and not
        // from the values given to d.
        zbsDate back(jd);
        int m, dd, y;
        back.GetMonthDayYear(&m, &dd, &y);
        ASSERT_TRUE(m == month && dd == day && y == year) << month << "/" << day << "/" << year;
      }
    }
  }
}

TEST_F(DateTest, ParseByFormatByte) {
  struct Case {
    const char* text;
    std::uint8_t format;
    Mdy want;
    // Distance from the start of the text to where parsing stopped, leading blanks and sign
    // included: "  +12 31 98" gives 11, while "12319899" stops at 6 and leaves "99" unread.
    std::size_t consumed;
  } cases[] = {
      {"12/31/98", 0xAD, {12, 31, 1998}, 8},
      {"12-31-1998", 0xAD, {12, 31, 1998}, 10},
      {"  +12 31 98", 0xAD, {12, 31, 1998}, 11},  // strtol rules: blanks and a sign
      {"12/31/98 and more", 0xAD, {12, 31, 1998}, 8},
      {"31.12.98", 0xB9, {12, 31, 1998}, 8},
      {"1/1/3", 0xAD, {1, 1, 2003}, 5},
      {"1/1/4", 0xAD, {1, 1, 1904}, 5},
      {"1/1/100", 0xAD, {1, 1, 100}, 7},
      {"2/29", 0xAC, {2, 29, 1984}, 4},            // default year
      {"7/98", 0xA4, {7, 1, 1998}, 4},             // day 1
      {"123198", 0x2D, {12, 31, 1998}, 6},
      {"12311998", 0x6D, {12, 31, 1998}, 8},
      {"311298", 0x39, {12, 31, 1998}, 6},
      {"1298", 0x24, {12, 1, 1998}, 4},
      {"121998", 0x64, {12, 1, 1998}, 6},
      {"0229", 0x2C, {2, 29, 1984}, 4},
      {"1/2/98", 0x2D, {1, 2, 1998}, 6},           // a field may stop at a non-digit
      {"1998", 0x50, {1, 1, 1998}, 4},
      {"12319899", 0x2D, {12, 31, 1998}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    zbsDate d;
    const char* end = nullptr;
    // ASSERT ends the test on a failed parse, before the checks below use the date and the end
    // pointer.
    ASSERT_EQ(d.Parse(c.text, c.format, &end), 0);
    ExpectDate(d, c.want);
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed);
  }
}

// A refused text returns 1, whether a field is malformed or the day does not exist, and sets the
// end pointer back to the start of the text.
TEST_F(DateTest, ParseRejectsWithoutChangingTheDate) {
  struct Case {
    const char* text;
    std::uint8_t format;
  } cases[] = {
      {"12/31", 0xAD},      // third field missing
      {"-12/31/98", 0xAD},  // negative
      {"70000/1/98", 0xAD}, // above 16 bits
      {"99999999999999999999/1/98", 0xAD},
      {"2/30/98", 0xAD},    // no such day
      {"13/1/98", 0xAD},
      {"", 0xAD},
      {"12/25/98", 0x2D},   // packed digits expected
      {"12251", 0x2D},      // last field cut short by the end of the text
      {"1225199", 0x6D},
      {"12", 0x2C},
      {"x1298", 0x24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts from a known date, so a parse that stored some fields before failing would be
    // noticed.
    zbsDate d(2450815);
    const char* end = nullptr;
    EXPECT_EQ(d.Parse(c.text, c.format, &end), 1);
    EXPECT_EQ(d.GetJulianDay(), 2450815u);
    EXPECT_EQ(end, c.text);
  }
  zbsDate d;
  EXPECT_EQ(d.Parse(nullptr, 0xAD, nullptr), 1);
}

TEST_F(DateTest, DefaultYearFillsAMissingYear) {
  zbsDate d;
  // The default year is filled in before the day is checked: "2/29" passes with 1984 in the table
  // above and fails with 1999.
  SetDefaultYear(1999);
  EXPECT_EQ(d.Parse("2/29", 0xAC, nullptr), 1);  // 1999 is not leap
  EXPECT_EQ(d.Parse("3/1", 0xAC, nullptr), 0);
  ExpectDate(d, {3, 1, 1999});
  SetDefaultYear(1984);
  EXPECT_EQ(GetDefaultYear(), 1984);

  zbsStatus status = 0;
  zbsString text(&status, "12/31/98");
  std::uint32_t offset = 0;
  // The zbsString form reports an offset in place of a pointer; 8 is the whole length of
  // "12/31/98".
  EXPECT_EQ(d.ParseText(text, 0xAD, &offset), 0);
  EXPECT_EQ(offset, 8u);
}

TEST_F(DateTest, FormatWritesTheDateThroughFormatTime) {
  zbsStatus status = 0;
  zbsDate d(&status, 1, 1, 1998);
  zbsString out;
  struct Case {
    const char* format;
    const char* want;
  } cases[] = {
      {"%m/%d/%Y", "01/01/1998"},
      {"%m/%d/%y", "01/01/98"},
      {"%d.%m.%Y", "01.01.1998"},
      {"%j %w", "001 4"},  // day of year, weekday from Sunday 0
      {"%a %b", "Thu Jan"},
      {"%H:%M:%S", "00:00:00"},
      {"100%%", "100%"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(d.Format(&out, c.format), 0) << c.format;
    EXPECT_STREQ(out.GetText(), c.want) << c.format;
  }
  // 2000 is a leap year, so its last day is number 366, and its two-digit year keeps the leading
  // zero.
  zbsDate last(&status, 12, 31, 2000);
  ASSERT_EQ(last.Format(&out, "%j %y"), 0);
  EXPECT_STREQ(out.GetText(), "366 00");

  EXPECT_EQ(d.Format(&out, ""), zbs::kTruncated);
  // 254 characters is the longest result that Format accepts; one more gives kTruncated.
  const std::string longest(254, 'x');
  EXPECT_EQ(d.Format(&out, longest.c_str()), 0);
  EXPECT_EQ(out.GetLength(), 254u);
  EXPECT_EQ(d.Format(&out, (longest + "x").c_str()), zbs::kTruncated);
}

TEST_F(DateTest, FormatTimeIsBounded) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so these fields mean 25 December 1998.
  t.tm_year = 98;
  t.tm_mon = 11;
  t.tm_mday = 25;
  t.tm_hour = 0;
  t.tm_min = 5;
  char buffer[16];
  // The size includes the terminating zero: "1998" needs 5, and "abcd" fails with 4. Without
  // enough room the result is 0.
  EXPECT_EQ(FormatTime(buffer, 3, "%Y", &t), 0u);
  EXPECT_EQ(FormatTime(buffer, 5, "%Y", &t), 4u);
  EXPECT_STREQ(buffer, "1998");
  EXPECT_EQ(FormatTime(buffer, 4, "abcd", &t), 0u);
  EXPECT_EQ(FormatTime(buffer, 0, "a", &t), 0u);
  // On the 12-hour clock hour 0 is written as 12, and hour 13 below as 01.
  EXPECT_EQ(FormatTime(buffer, sizeof buffer, "%I:%M", &t), 5u);
  EXPECT_STREQ(buffer, "12:05");
  t.tm_hour = 13;
  EXPECT_EQ(FormatTime(buffer, sizeof buffer, "%I %p", &t), 5u);
  EXPECT_STREQ(buffer, "01 PM");
  EXPECT_EQ(FormatTime(buffer, sizeof buffer, "%H%M%S", &t), 6u);
  EXPECT_STREQ(buffer, "130500");
  EXPECT_EQ(FormatTime(buffer, sizeof buffer, "ab%", &t), 2u);  // a trailing % ends it
  EXPECT_STREQ(buffer, "ab");
}

// A month counts only once its day is reached. From 12/15/1990 to 6/14/1998 the calendar months
// differ by 90, but 14 is before 15, so the result is 89, and 89 / 12 gives 7 full years.
TEST_F(DateTest, MonthsAndYearsBetweenInEitherOrder) {
  struct Case {
    Mdy a, b;
    int months, years;
  } cases[] = {
      {{1, 31, 1998}, {3, 1, 1998}, 1, 0},
      {{1, 31, 1998}, {3, 31, 1998}, 2, 0},
      {{2, 29, 1996}, {2, 28, 1997}, 11, 0},
      {{2, 29, 1996}, {3, 1, 1997}, 12, 1},
      {{12, 15, 1990}, {6, 14, 1998}, 89, 7},
      {{5, 5, 1998}, {5, 5, 1998}, 0, 0},
  };
  for (const auto& c : cases) {
    zbsStatus status = 0;
    zbsDate a(&status, c.a.month, c.a.day, c.a.year);
    zbsDate b(&status, c.b.month, c.b.day, c.b.year);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(a.MonthsBetween(b), c.months);
    EXPECT_EQ(b.MonthsBetween(a), c.months);
    EXPECT_EQ(a.YearsBetween(b), c.years);
    EXPECT_EQ(b.YearsBetween(a), c.years);
  }
}

// The day is cut to the length of the target month: 31 March less one month is 28 February.
// Fifteen months back from March 1998 crosses two year ends and lands in December 1996.
TEST_F(DateTest, AddMonthsAndYearsCutTheDay) {
  struct Case {
    Mdy from;
    int months, years;
    Mdy want;
  } cases[] = {
      {{3, 15, 1998}, -15, 0, {12, 15, 1996}},
      {{3, 31, 1998}, -1, 0, {2, 28, 1998}},
      {{1, 31, 1996}, 1, 0, {2, 29, 1996}},
      {{11, 30, 1998}, 14, 0, {1, 30, 2000}},
      {{2, 29, 1996}, 0, 1, {2, 28, 1997}},
      {{2, 29, 1996}, 0, 4, {2, 29, 2000}},
      {{6, 1, 1998}, 0, -10, {6, 1, 1988}},
  };
  for (const auto& c : cases) {
    zbsStatus status = 0;
    zbsDate d(&status, c.from.month, c.from.day, c.from.year);
    ASSERT_EQ(status, 0);
    // A row uses either months or years; zero months selects AddYears.
    EXPECT_EQ(c.months != 0 ? d.AddMonths(c.months) : d.AddYears(c.years), 0);
    ExpectDate(d, c.want);
  }
}

TEST_F(DateTest, TodayComesFromTheReplaceableClock) {
  zbsDate d(2450815);
  {
    zbsClockOverride clock(zbsMakeClockReading(1999, 4, 15, 13, 30, 0, 123456));
    EXPECT_EQ(d.SetToday(), 0);
    ExpectDate(d, {4, 15, 1999});
    EXPECT_EQ(zbsGetTickCount(), 123456u);
    zbsClockReading r;
    ASSERT_TRUE(zbsReadClock(&r));
    // Weekday and day of year were not passed in, so the reading has to derive them: 31 + 28 + 31
    // + 14 = 104 days precede 15 April.
    EXPECT_EQ(r.local.tm_wday, 4);   // a Thursday
    EXPECT_EQ(r.local.tm_yday, 104);
    EXPECT_EQ(r.local.tm_hour, 13);
    {
      // Overrides nest. While the inner clock fails, SetToday returns 1 and keeps the date, and
      // the tick count reads 0.
      zbsClockOverride broken([](zbsClockReading*) { return false; });
      EXPECT_EQ(d.SetToday(), 1);
      ExpectDate(d, {4, 15, 1999});
      EXPECT_EQ(zbsGetTickCount(), 0u);
    }
    EXPECT_EQ(zbsGetTickCount(), 123456u);  // the outer clock is back
  }
  // The system clock again.
  EXPECT_EQ(d.SetToday(), 0);
  // The real date is unknown here, so a lower bound has to do; it still shows that the date has
  // left 1999.
  EXPECT_GE(d.GetYear(), 2020);
}

}  // namespace
