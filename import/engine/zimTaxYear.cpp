/*
 * Converts dates from three forms (zbsDate, typed text, packed item date) to yyyymmdd numbers, so
 * that they compare as plain integers, and builds the payment span from them.
 */
#include "import/engine/zimTaxYear.h"

#include <cstdio>
#include <string>

namespace {

// Days are added to the Julian day, not to the yyyymmdd number, so that a shift carries over month
// and year ends.
zbsDate DaysAfter(const zbsDate& date, std::uint32_t days) { return zbsDate(date.GetJulianDay() + days); }

}  // namespace

std::uint32_t zimDateNumber(const zbsDate& date) {
  if (date.GetJulianDay() == 0) return 0;
  int month = 0, day = 0, year = 0;
  date.GetMonthDayYear(&month, &day, &year);
  if (year <= 0 || month <= 0 || day <= 0) return 0;
  return static_cast<std::uint32_t>(year) * 10000u + static_cast<std::uint32_t>(month) * 100u +
         static_cast<std::uint32_t>(day);
}

std::uint32_t zimDateNumber(std::string_view text) {
  const std::string copy(text.substr(0, 32));
  unsigned month = 0, day = 0, year = 0;
  int used = 0;
  // %n gives the count of characters read; unless it equals the text's length, something trails
  // the date and the text is refused. "3/7/98" gives 19980307.
  if (std::sscanf(copy.c_str(), "%2u/%2u/%4u%n", &month, &day, &year, &used) != 3 ||
      static_cast<std::size_t>(used) != copy.size())
    return 0;
  if (year < 100) year += 1900;
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return year * 10000u + month * 100u + day;
}

std::uint32_t zimItemDateNumber(std::uint32_t packed) {
  const std::uint32_t day = packed & 0xFF;
  const std::uint32_t month = (packed >> 8) & 0xFF;
  const std::uint32_t year = (packed >> 16) & 0xFF;
  if (day == 0 || month == 0) return 0;
  // 0x62030F holds year 98, month 3 and day 15, giving 19980315.
  return (1900 + year) * 10000u + month * 100u + day;
}

zimDateSpan zimEstimatedPaymentSpan(const zbsDate& begin, const zbsDate& end) {
  if (begin.GetJulianDay() == 0 || end.GetJulianDay() == 0) return {};
  return {zimDateNumber(DaysAfter(begin, kLastInstallmentDays)), zimDateNumber(DaysAfter(end, kLastInstallmentDays))};
}

zimDateSpan zimEstimatedPaymentSpan() {
  zbsStatus status = 0;
  const zbsDate begin(&status, 1, 1, kImportTaxYear);
  const zbsDate end(&status, 12, 31, kImportTaxYear);
  if (status != 0) return {};
  return zimEstimatedPaymentSpan(begin, end);
}
