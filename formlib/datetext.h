// Date texts: how date fields (value types 4 full date, 5 month and day, 6
// month and year) show their dates by display kind, which spellings they
// accept, and the check of a typed date entry.
//
// The canonical stored forms are type 4 kind 1 ("%m/%d/%Y"), type 5 kind 1
// ("%m/%d") and type 6 kind 7 ("%m/%Y").
#pragma once

#include "foundation/status.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsString.h"

#include <cstdint>

namespace zfdDateType {
inline constexpr int kFullDate = 4;
inline constexpr int kMonthDay = 5;
inline constexpr int kMonthYear = 6;
// Family type of RecognizeDate that tries every family.
inline constexpr int kAnyFamily = 0;
}  // namespace zfdDateType

// Parse bytes (zbsDate::Parse) of the accepted spellings.
namespace zfdDateByte {
inline constexpr std::uint8_t kMonthDayYear = 0xAD;        // m/d/y, separated
inline constexpr std::uint8_t kPackedMMDDYY = 0x2D;
inline constexpr std::uint8_t kPackedMMDDYYYY = 0x6D;
inline constexpr std::uint8_t kDayMonthYear = 0xB9;        // d.m.y, separated
inline constexpr std::uint8_t kPackedDDMMYY = 0x39;
inline constexpr std::uint8_t kMonthDay = 0xAC;            // m/d, default year
inline constexpr std::uint8_t kDayMonth = 0xB8;            // d.m, default year
inline constexpr std::uint8_t kPackedMMDD = 0x2C;
inline constexpr std::uint8_t kMonthYear = 0xA4;           // m/y, day 1
inline constexpr std::uint8_t kPackedMMYY = 0x24;
inline constexpr std::uint8_t kPackedMMYYYY = 0x64;
inline constexpr std::uint8_t kPackedYYYY = 0x50;
}  // namespace zfdDateByte

// The display format of a date type and kind, or null when there is none.
const char* GetDateFormatForKind(int type, int kind);
// The parse byte of a date type and kind, or 0 when there is none.
std::uint8_t GetDateParseByteForKind(int type, int kind);

// Parses a text with the parse byte of its type and kind: the status of
// zbsDate::Parse, or 6 for an unknown type or kind. For month-and-day texts
// the default year is set to 1984 first (so 29 February is accepted) and
// stays so.
ZBS_NODISCARD zbsStatus ParseDateByKind(zbsDate* date, const char* text, int type, int kind, const char** end);
// Writes a date in the display format of its type and kind: the status of
// zbsDate::Format, or 6 for an unknown type or kind.
ZBS_NODISCARD zbsStatus FormatDateByKind(const zbsDate& date, zbsString* out, int type, int kind);

// Finds the spelling of a typed date: tries the full-date bytes (family 4 or
// 0), then month and year (6 or 0, unless left out), then month and day (5
// or 0, each after setting the default year to 1984), and answers 1 with the
// first byte that parses the whole text. Otherwise 0, with the status
// holding the last attempt's outcome (1 when a parse left characters). Does
// nothing and answers 0 when the status is already set.
int RecognizeDate(zbsStatus* status, const char* text, int familyType, std::uint8_t* format,
                  bool leaveOutMonthYear);
// Rewrites a date text of a type in the display format of a kind. A text that
// is not recognised is left as it is, with the status recognition left.
ZBS_NODISCARD zbsStatus ReformatDate(zbsString* text, int type, int kind);
// 0 when an entry is acceptable in a date field of that type and kind: an
// empty text, a type other than 4-6, a date that parses in the kind's
// spelling (or, for types 4 and 6, the separated one) with nothing left
// over, or a word where the kind allows one. 1 (or a parse status) otherwise.
ZBS_NODISCARD zbsStatus CheckDateEntry(const char* text, int type, int kind);
// 1 when a field of that type and kind accepts a word in place of a date.
int IsDateWordAllowed(int type, int kind);
