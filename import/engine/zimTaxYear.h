// zimTaxYear: the dates an import takes for the tax year.
//
// A transaction counts for the year when it falls within the year's dates
// (the finance programs' session range, 1/1/1998 to 12/31/1998 unless the
// INI says otherwise). Federal estimated tax (line 521) counts by the
// installments made for the year instead: the last installment of a year
// is due on the fifteenth day after it ends, so a 1998 return takes the
// payments from January 16, 1998 (the January 15, 1998 payment was 1997's
// last installment) up to January 15, 1999 (1998's last). Every other line
// keeps the year's dates.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/zbsDate.h"

struct zimImportItem;

// Dates as numbers yyyymmdd; 0 for no date.
struct zimDateSpan {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool Holds(std::uint32_t date) const { return date >= first && date <= last; }
};

inline constexpr std::uint16_t kEstimatedTaxLine = 521;
// The year the program prepares returns for.
inline constexpr int kImportTaxYear = 1998;
// Days between a year's end and its last installment's due date.
inline constexpr std::uint32_t kLastInstallmentDays = 15;

// yyyymmdd of a date (0 for no date).
std::uint32_t zimDateNumber(const zbsDate& date);
// yyyymmdd of "month/day/year" (a two-digit year is of the 1900s); 0 for a
// text that is no such date.
std::uint32_t zimDateNumber(std::string_view text);
// yyyymmdd of an item's packed date (byte 0 day, byte 1 month, byte 2 the
// year less 1900); 0 for none.
std::uint32_t zimItemDateNumber(std::uint32_t packed);
// The estimated payments made for the year of these dates: from 15 days
// after its first day to 15 days after its last.
zimDateSpan zimEstimatedPaymentSpan(const zbsDate& begin, const zbsDate& end);
// The estimated payments for the tax year (1/16/1998 to 1/15/1999).
zimDateSpan zimEstimatedPaymentSpan();
