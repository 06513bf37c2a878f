// zbsDate: a calendar date held as a Julian day number (1 January 1998 is
// day 2450815), with month, day and year worked out on first need and kept.
// Day number 0 means "no date".
//
// Years typed with two digits are expanded into a fixed window: 0-3 become
// 2000-2003 and 4-99 become 1904-1999. A text without a year takes the
// process-wide default year (1984 until SetDefaultYear changes it).
//
// Parsing is driven by a one-byte format:
//   0x80  set: fields are decimal numbers separated by punctuation;
//         clear: fields are packed digits, two per field
//   0x40  packed: the year field has four digits
//   0x30  role of the first field, 0x0C of the second (0: one field only),
//   0x03  of the third (0: two fields only); roles 1 year, 2 month, 3 day.
// A part of the date that no field gives is the default year, month 1, day 1.
#pragma once

#include "foundation/status.h"
#include "foundation/zbsObject.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

class zbsString;

// Format bytes of zbsDate::Parse.
namespace zbsDateFormat {
inline constexpr std::uint8_t kDelimited = 0x80;
inline constexpr std::uint8_t kFourDigitYear = 0x40;
inline constexpr int kRoleNone = 0;
inline constexpr int kRoleYear = 1;
inline constexpr int kRoleMonth = 2;
inline constexpr int kRoleDay = 3;
}  // namespace zbsDateFormat

class zbsDate : public zbsObject {
 public:
  // No date (day number 0).
  zbsDate() = default;
  explicit zbsDate(std::uint32_t julianDay);
  // SetDate; its result is stored into the status (nothing happens when the
  // status is already set).
  zbsDate(zbsStatus* status, int month, int day, int year);
  zbsDate(const zbsDate&) = default;
  zbsDate& operator=(const zbsDate&) = default;

  void SetJulianDay(std::uint32_t julianDay);
  // The day number, also stored into out when given.
  std::uint32_t GetJulianDay(std::uint32_t* out = nullptr) const;

  // kOk, or kBadDate when the date is invalid (the date is then unchanged). The year
  // is expanded first.
  ZBS_NODISCARD zbsStatus SetDate(int month, int day, int year);
  // Any of the outputs may be null.
  void GetMonthDayYear(int* month, int* day, int* year) const;
  int GetMonth() const;
  int GetDay() const;
  int GetYear() const;
  // 1 Monday ... 7 Sunday.
  int GetDayOfWeek() const;
  int GetDaysInYear() const;
  int GetDaysInMonth() const;

  // Today's local date from the program's clock; kBadDate when it is unavailable.
  ZBS_NODISCARD zbsStatus SetToday();

  // Parses a date by format byte; kOk, or kBadDate when the text is not a valid date
  // (the date is then unchanged). end, when given, is set to the text on
  // entry and, on success, to the first character after the fields.
  ZBS_NODISCARD zbsStatus Parse(const char* text, std::uint8_t format, const char** end);
  // The same with the text as a string and the end as an offset into it.
  ZBS_NODISCARD zbsStatus ParseText(const zbsString& text, std::uint8_t format, std::uint32_t* endOffset);

  // Writes the date through FormatTime (at most 254 characters); kTruncated
  // when the result is empty or too long, 3 when the string cannot take it.
  ZBS_NODISCARD zbsStatus Format(zbsString* out, const char* format) const;

  // Whole months or years from the earlier to the later date, in any order.
  int MonthsBetween(const zbsDate& other) const;
  int YearsBetween(const zbsDate& other) const;
  // Moves the date by months or years, cutting the day to the target month
  // (31 March less one month is 28 or 29 February); status of SetDate.
  ZBS_NODISCARD zbsStatus AddMonths(int count);
  ZBS_NODISCARD zbsStatus AddYears(int count);

  bool operator==(const zbsDate& other) const { return m_julianDay == other.m_julianDay; }
  bool operator!=(const zbsDate& other) const { return m_julianDay != other.m_julianDay; }
  bool operator<(const zbsDate& other) const { return m_julianDay < other.m_julianDay; }
  bool operator>(const zbsDate& other) const { return m_julianDay > other.m_julianDay; }

  static bool IsLeapYear(int year);
  // Days of a month (1-12) in a year; every month number other than 2, 4, 6,
  // 9 and 11 has 31.
  static int DaysInMonth(int month, int year);

 private:
  void ComputeCalendar() const;
  void FillTime(std::tm* time) const;

  std::uint32_t m_julianDay = 0;
  // Calendar fields; 0 in month means not worked out yet.
  mutable std::int16_t m_year = 0;
  mutable std::int16_t m_month = 0;
  mutable std::int16_t m_day = 0;
};

// 1 when the month is 1-12 and the day lies in it; the year is expanded first.
bool IsValidDate(int month, int day, int year);
// A year above 99 stays; 0-3 become 2000-2003; 4-99 become 1904-1999.
int ExpandYear(int year);
// The year parsing gives a text that has no year field.
void SetDefaultYear(int year);
int GetDefaultYear();

// Formats a broken-down time into buffer, keeping one byte for the
// terminator. %H %I %M %S %d %m %y come out as two digits, %j as three, %w
// as one, %Y as the full year, %% as a percent sign; other conversions go to
// the C library's strftime. A % at the end of the format ends the output.
// Returns the number of characters written, or 0 when the result does not
// fit (the buffer's contents are then undefined) or size is 0.
std::size_t FormatTime(char* buffer, std::size_t size, const char* format, const std::tm* time);
