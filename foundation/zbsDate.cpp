/*
 * Converts calendar dates to day numbers and back, moves them by months or years, reads them from
 * text and prints them. SetDate is the gate for dates given as month, day and year: parsing, the
 * clock and the month and year moves end there, and a refused date leaves the object unchanged.
 * Comparisons use the day number alone; month, day and year are a cache that SetJulianDay clears
 * and GetMonthDayYear refills through ComputeCalendar. Printing runs from that cache through
 * FillTime into a std::tm and on to FormatTime.
 */
#include "foundation/zbsDate.h"

#include "foundation/clock.h"
#include "foundation/zbsString.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int g_defaultYear = 1984;

// First day of the Gregorian calendar, 15 October 1582, as year x 372 +
// month x 31 + day; dates before it are Julian-calendar dates.
constexpr long kGregorianStart = 588829;
// Day numbers above this are Gregorian.
constexpr std::int64_t kLastJulianDay = 2299160;

// std::isdigit is undefined for negative arguments, which a plain char above 127 can give, hence
// the cast.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The day number of a valid date whose year is already expanded. The
// classic formula uses the factors 30.6001 and 365.25; both floors are
// taken here in integers, which gives exactly the same whole numbers.
std::uint32_t DayNumber(int month, int day, int year) {
  // The counted year starts in March, so that a leap day falls at its end: March is 4, while
  // January and February are 14 and 15 of the year before.
  const std::int64_t m = month > 2 ? month + 1 : month + 13;
  const std::int64_t y = month > 2 ? year : year - 1;
  // For 1 January 1998, m is 14 and y is 1997: 428 + 729404 + 1 + 1720995 = 2450828. The Gregorian
  // correction below, with a = 19, is 2 - 19 + 4 = -13 and gives 2450815.
  std::int64_t jd = (306001 * m) / 10000 + (36525 * y) / 100 + day + 1720995;
  if (static_cast<long>(year) * 372 + month * 31 + day >= kGregorianStart) {
    const std::int64_t a = y / 100;
    jd += 2 - a + a / 4;
  }
  return static_cast<std::uint32_t>(jd);
}

}  // namespace

int ExpandYear(int year) {
  // Results are 1904 or later for two-digit input, so expanding a year twice, as SetDate and
  // IsValidDate do between them, changes nothing.
  if (year > 99 || year < 0) return year;
  return year <= 3 ? 2000 + year : 1900 + year;
}

void SetDefaultYear(int year) { g_defaultYear = year; }
int GetDefaultYear() { return g_defaultYear; }

bool zbsDate::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int zbsDate::DaysInMonth(int month, int year) {
  switch (month) {
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

bool IsValidDate(int month, int day, int year) {
  // Expansion comes before the range test, so year 0 passes as 2000 while negative years are
  // refused.
  year = ExpandYear(year);
  // The calendar fields are kept in 16 bits.
  if (year < 1 || year > 32767) return false;
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= zbsDate::DaysInMonth(month, year);
}

zbsDate::zbsDate(std::uint32_t julianDay) : m_julianDay(julianDay) {}

zbsDate::zbsDate(zbsStatus* status, int month, int day, int year) {
  if (status != nullptr && *status != 0) return;
  // With a null status the date is still set, but a refusal goes unreported and leaves day number
  // 0.
  zbsStatus s = SetDate(month, day, year);
  if (status != nullptr) *status = s;
}

void zbsDate::SetJulianDay(std::uint32_t julianDay) {
  // The month must go back to 0 here, or GetMonthDayYear would keep returning the fields of the
  // previous day number.
  m_julianDay = julianDay;
  m_year = m_month = m_day = 0;
}

std::uint32_t zbsDate::GetJulianDay(std::uint32_t* out) const {
  if (out != nullptr) *out = m_julianDay;
  return m_julianDay;
}

zbsStatus zbsDate::SetDate(int month, int day, int year) {
  year = ExpandYear(year);
  // The check precedes every store, so a failure changes nothing, and it limits the year to what
  // the 16-bit field holds. Day number and calendar fields are then set together, which saves a
  // later conversion.
  if (!IsValidDate(month, day, year)) return zbs::kBadDate;
  m_julianDay = DayNumber(month, day, year);
  m_year = static_cast<std::int16_t>(year);
  m_month = static_cast<std::int16_t>(month);
  m_day = static_cast<std::int16_t>(day);
  return 0;
}

void zbsDate::ComputeCalendar() const {
  // The classic conversion back from a day number; its divisions by 365.25
  // and 30.6001 are done in integers (exact, so the truncations agree).
  const std::int64_t jd = m_julianDay;
  std::int64_t a = jd;
  if (jd > kLastJulianDay) {
    // alpha counts the centuries whose leap days must be put back, so that the steps below can
    // work as if each fourth year were a leap year.
    const std::int64_t alpha = (4 * jd - 7468865) / 146097;  // (jd - 1867216.25) / 36524.25
    a = jd + 1 + alpha - alpha / 4;
  }
  // Day 2450815 has alpha 15 and a = 2450828, so b is 2452352, c 6713, d 2451923 and e 14. That
  // leaves day 429 - 428 = 1, month 13 less 12, and year 6713 - 4715 = 1998.
  const std::int64_t b = a + 1524;
  const std::int64_t c = (20 * a + 28038) / 7305;  // 6680 + (a - 2438346 - 122.1) / 365.25
  const std::int64_t d = 365 * c + c / 4;
  const std::int64_t e = ((b - d) * 10000) / 306001;  // (b - d) / 30.6001
  const std::int64_t day = b - d - (306001 * e) / 10000;
  std::int64_t month = e - 1;
  if (month > 12) month -= 12;
  std::int64_t year = c - 4715;
  if (month > 2) --year;
  if (year == 0) year = -1;  // no year 0 before the common era
  m_day = static_cast<std::int16_t>(day);
  m_month = static_cast<std::int16_t>(month);
  m_year = static_cast<std::int16_t>(year);
}

void zbsDate::GetMonthDayYear(int* month, int* day, int* year) const {
  // The fields are mutable, so this const method can write to the object on the first call after
  // SetJulianDay. Day number 0 is not singled out: it converts like any other number.
  if (m_month == 0) ComputeCalendar();
  if (month != nullptr) *month = m_month;
  if (day != nullptr) *day = m_day;
  if (year != nullptr) *year = m_year;
}

int zbsDate::GetMonth() const {
  int m;
  GetMonthDayYear(&m, nullptr, nullptr);
  return m;
}

int zbsDate::GetDay() const {
  int d;
  GetMonthDayYear(nullptr, &d, nullptr);
  return d;
}

int zbsDate::GetYear() const {
  int y;
  GetMonthDayYear(nullptr, nullptr, &y);
  return y;
}

// Day 2450815 leaves 3 when divided by 7, so 1 January 1998 gives 4, a Thursday.
int zbsDate::GetDayOfWeek() const { return static_cast<int>(m_julianDay % 7) + 1; }

int zbsDate::GetDaysInYear() const { return IsLeapYear(GetYear()) ? 366 : 365; }

int zbsDate::GetDaysInMonth() const {
  int m, y;
  GetMonthDayYear(&m, nullptr, &y);
  return DaysInMonth(m, y);
}

zbsStatus zbsDate::SetToday() {
  zbsClockReading now;
  if (!zbsReadClock(&now)) return zbs::kBadDate;
  // std::tm counts months from 0 and years from 1900.
  return SetDate(now.local.tm_mon + 1, now.local.tm_mday, now.local.tm_year + 1900);
}

zbsStatus zbsDate::Parse(const char* text, std::uint8_t format, const char** end) {
  if (end != nullptr) *end = text;
  if (text == nullptr) return zbs::kBadDate;
  // Format 0xAD means delimited with roles 2, 3, 1, so "7/4/1998" stores 7 as month, 4 as day and
  // 1998 as year.
  const int roles[3] = {(format >> 4) & 3, (format >> 2) & 3, format & 3};
  const int fields = roles[1] == 0 ? 1 : (roles[2] == 0 ? 2 : 3);
  // Indexed by role; slot 0 takes a field that has no role.
  long values[4] = {0, g_defaultYear, 1, 1};
  const char* p = text;
  if (format & zbsDateFormat::kDelimited) {
    for (int f = 0; f < fields; ++f) {
      // At most one punctuation character is skipped, and before strtol sees it: in "1998-04-12"
      // the dash is a separator, not a minus sign.
      if (f > 0 && std::ispunct(static_cast<unsigned char>(*p))) ++p;
      char* after = nullptr;
      // strtol sets errno on overflow but never clears it, so an old ERANGE would look like a
      // failure here.
      errno = 0;
      const long v = std::strtol(p, &after, 10);
      // The upper bound keeps the value within int for the casts below; SetDate applies the real
      // calendar limits.
      if (after == p || errno == ERANGE || v < 0 || v > 65535) return zbs::kBadDate;
      p = after;
      values[roles[f]] = v;
    }
    if (values[zbsDateFormat::kRoleYear] < 100) values[zbsDateFormat::kRoleYear] = ExpandYear(static_cast<int>(values[1]));
  } else {
    for (int f = 0; f < fields; ++f) {
      const int width = (roles[f] == zbsDateFormat::kRoleYear && (format & zbsDateFormat::kFourDigitYear)) ? 4 : 2;
      if (!IsDigit(*p)) return zbs::kBadDate;
      long v = 0;
      int k = 0;
      // With width 2, "7/04" reads 7 and stops at the slash; the field still spans two characters,
      // so the next one starts at "04".
      for (; k < width && IsDigit(p[k]); ++k) v = v * 10 + (p[k] - '0');
      // A field may stop early at a non-digit, which it then spans; but a
      // field that the end of the text cuts short is an incomplete date.
      for (int j = k; j < width; ++j) {
        if (p[j] == '\0') return zbs::kBadDate;
      }
      p += width;
      values[roles[f]] = v;
    }
    if (!(format & zbsDateFormat::kFourDigitYear) && values[zbsDateFormat::kRoleYear] < 100) {
      values[zbsDateFormat::kRoleYear] = ExpandYear(static_cast<int>(values[1]));
    }
  }
  const zbsStatus status = SetDate(static_cast<int>(values[zbsDateFormat::kRoleMonth]),
                                   static_cast<int>(values[zbsDateFormat::kRoleDay]),
                                   static_cast<int>(values[zbsDateFormat::kRoleYear]));
  // end moves only after SetDate accepts the date, so any failure leaves it at the start of the
  // text.
  if (status == 0 && end != nullptr) *end = p;
  return status;
}

zbsStatus zbsDate::ParseText(const zbsString& text, std::uint8_t format, std::uint32_t* endOffset) {
  const char* start = text.GetText();
  const char* end = start;
  const zbsStatus status = Parse(start, format, &end);
  // A failed parse leaves end at start, so the offset is then 0.
  if (endOffset != nullptr) *endOffset = static_cast<std::uint32_t>(end - start);
  return status;
}

void zbsDate::FillTime(std::tm* time) const {
  int month, day, year;
  GetMonthDayYear(&month, &day, &year);
  *time = std::tm{};
  time->tm_mday = day;
  time->tm_mon = month - 1;
  time->tm_year = year - 1900;
  // Here Sunday is 0, as std::tm wants, unlike GetDayOfWeek, where Monday is 1.
  time->tm_wday = static_cast<int>((m_julianDay + 1) % 7);
  // Counted from 0 for 1 January; FormatTime adds 1 for %j.
  time->tm_yday = static_cast<int>(m_julianDay - DayNumber(1, 1, year));
  time->tm_isdst = -1;
}

zbsStatus zbsDate::Format(zbsString* out, const char* format) const {
  std::tm time;
  FillTime(&time);
  char buffer[256];
  const std::size_t length = FormatTime(buffer, 255, format, &time);
  if (length == 0) return zbs::kTruncated;
  return out->SetText(buffer, static_cast<std::uint32_t>(length));
}

int zbsDate::MonthsBetween(const zbsDate& other) const {
  const zbsDate& early = *this < other ? *this : other;
  const zbsDate& late = *this < other ? other : *this;
  int y1, m1, d1, y2, m2, d2;
  early.GetMonthDayYear(&m1, &d1, &y1);
  late.GetMonthDayYear(&m2, &d2, &y2);
  int months = (y2 - y1) * 12 + (m2 - m1);
  // A month counts only once its day is reached: 15 January to 14 March is 1, and 31 January to 28
  // February is 0.
  if (d2 < d1) --months;
  return months;
}

int zbsDate::YearsBetween(const zbsDate& other) const {
  const zbsDate& early = *this < other ? *this : other;
  const zbsDate& late = *this < other ? other : *this;
  int y1, m1, d1, y2, m2, d2;
  early.GetMonthDayYear(&m1, &d1, &y1);
  late.GetMonthDayYear(&m2, &d2, &y2);
  int years = y2 - y1;
  // From 29 February 1996 to 28 February 1997 is 0 years, as the day has not been reached.
  if (m2 < m1 || (m2 == m1 && d2 < d1)) --years;
  return years;
}

zbsStatus zbsDate::AddMonths(int count) {
  int month, day, year;
  GetMonthDayYear(&month, &day, &year);
  // Months are counted in one number from year 0. 31 March 1998 less one month is 23978 - 1 =
  // 23977, which splits into year 1998 and remainder 1, February; the day is cut to 28.
  const long total = static_cast<long>(year) * 12 + (month - 1) + count;
  if (total < 12) return zbs::kBadDate;  // before year 1
  const int newYear = static_cast<int>(total / 12);
  const int newMonth = static_cast<int>(total % 12) + 1;
  return SetDate(newMonth, std::min(day, DaysInMonth(newMonth, newYear)), newYear);
}

zbsStatus zbsDate::AddYears(int count) {
  int month, day, year;
  GetMonthDayYear(&month, &day, &year);
  const long newYear = static_cast<long>(year) + count;
  // Checked while still a long, before the year is narrowed to int.
  if (newYear < 1 || newYear > 32767) return zbs::kBadDate;
  const int y = static_cast<int>(newYear);
  return SetDate(month, std::min(day, DaysInMonth(month, y)), y);
}

std::size_t FormatTime(char* buffer, std::size_t size, const char* format, const std::tm* time) {
  if (buffer == nullptr || size == 0 || format == nullptr || time == nullptr) return 0;
  const std::size_t room = size - 1;  // one byte for the terminator
  std::size_t pos = 0;
  auto put = [&](const char* text, std::size_t n) {
    // pos never exceeds room, so the subtraction cannot wrap; a piece that does not fit is not
    // copied at all.
    if (n > room - pos) return false;
    std::memcpy(buffer + pos, text, n);
    pos += n;
    return true;
  };
  auto putNumber = [&](const char* numberFormat, int value) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, numberFormat, value);
    return n > 0 && put(digits, static_cast<std::size_t>(n));
  };
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      if (!put(p, 1)) return 0;
      continue;
    }
    ++p;
    if (*p == '\0') break;  // a lone % ends the output
    bool ok = true;
    const int year = time->tm_year + 1900;
    switch (*p) {
      case 'H': ok = putNumber("%02d", time->tm_hour); break;
      case 'I': ok = putNumber("%02d", time->tm_hour % 12 == 0 ? 12 : time->tm_hour % 12); break;
      case 'M': ok = putNumber("%02d", time->tm_min); break;
      case 'S': ok = putNumber("%02d", time->tm_sec); break;
      case 'd': ok = putNumber("%02d", time->tm_mday); break;
      case 'm': ok = putNumber("%02d", time->tm_mon + 1); break;
      // The second modulo keeps a negative year's digits positive: -5 gives 95.
      case 'y': ok = putNumber("%02d", ((year % 100) + 100) % 100); break;
      case 'j': ok = putNumber("%03d", time->tm_yday + 1); break;
      case 'w': ok = putNumber("%01d", time->tm_wday); break;
      case 'Y': ok = putNumber("%d", year); break;
      case '%': ok = put("%", 1); break;
      default: {
        // One conversion through the C library (with its E or O modifier).
        char conversion[4] = {'%', *p, '\0', '\0'};
        if ((*p == 'E' || *p == 'O') && p[1] != '\0') conversion[2] = *++p;
        char text[128];
        const std::size_t n = std::strftime(text, sizeof text, conversion, time);
        // strftime returns 0 for a conversion with no output as well as for one too long for text;
        // either way nothing is added and formatting goes on.
        ok = put(text, n);
        break;
      }
    }
    if (!ok) return 0;
  }
  buffer[pos] = '\0';
  return pos;
}
