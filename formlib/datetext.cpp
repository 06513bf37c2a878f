/*
 * Turns date texts into dates and back by a field's type and display kind, using paired tables:
 * one gives the format to write, the other the byte to parse with. Recognition ignores the kind
 * and tries a short list of spellings until one consumes the whole text; reformatting recognises
 * first, parses again with the byte found, then writes in the kind's format. Checking an entry
 * parses by kind and falls back to the separated month-first spelling. Parsing a month and day
 * changes the default year, which is kept outside the date object and is not restored here.
 */
#include "formlib/datetext.h"

#include <cctype>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* kFullDateFormats[16] = {
    "%m/%d/%y", "%m/%d/%Y", "%m%d%y",   "%m/%d/%y", "%m-%d-%y", "%d.%m.%y", "%d.%m.%Y", "%d%m%y",
    "%m/%d/%y", "%d/%m/%y", "%d-%m-%y", "%d.%m.%y", "%d.%m.%Y", "%m%d%Y",   "%m/%d/%Y", "%m-%d-%Y",
};
constexpr const char* kMonthDayFormats[7] = {
    "%m/%d", "%m/%d", "%m/%d", "%d.%m", "%d.%m", "%m-%d", "%m-%d",
};
constexpr const char* kMonthYearFormats[13] = {
    "%m/%y", "%m%y", "%m/%y", "%m/%y", "%m.%y", "%m.%y", "%m%Y",
    "%m/%Y", "%m/%Y", "%m.%Y", "%m.%Y", "%m-%Y", "%m-%Y",
};

using namespace zfdDateByte;

// Entry n has to read what entry n of kFullDateFormats writes: kind 7 writes "%d%m%y", so its byte
// is kPackedDDMMYY. A kind added to one table needs its partner in the other and a new upper limit
// in both lookups.
constexpr std::uint8_t kFullDateBytes[16] = {
    kMonthDayYear, kMonthDayYear, kPackedMMDDYY, kMonthDayYear, kMonthDayYear, kDayMonthYear,
    kDayMonthYear, kPackedDDMMYY, kMonthDayYear, kDayMonthYear, kDayMonthYear, kDayMonthYear,
    kDayMonthYear, kPackedMMDDYYYY, kMonthDayYear, kMonthDayYear,
};
constexpr std::uint8_t kMonthDayBytes[7] = {
    kMonthDay, kMonthDay, kMonthDay, kDayMonth, kDayMonth, kMonthDay, kMonthDay,
};
constexpr std::uint8_t kMonthYearBytes[13] = {
    kMonthYear, kPackedMMYY, kMonthYear, kMonthYear, kMonthYear, kMonthYear, kPackedMMYYYY,
    kMonthYear, kMonthYear, kMonthYear, kMonthYear, kMonthYear, kMonthYear,
};

// The order matters, because the first byte that consumes the whole text wins. No day-first byte
// is listed, so 05.03.2020 is only ever tried as May 3, even for a field whose kind displays the
// day first.
constexpr std::uint8_t kFullDateFamily[] = {kMonthDayYear, kPackedMMDDYY, kPackedMMDDYYYY};
constexpr std::uint8_t kMonthYearFamily[] = {kMonthYear, kPackedMMYY};
constexpr std::uint8_t kMonthDayFamily[] = {kMonthDay, kPackedMMDD};

constexpr int kMonthDayDefaultYear = 1984;  // a leap year: 29 February parses

// Parses the whole text with a byte: 0, kBadDate when characters are left over, or
// the parser's status.
zbsStatus ParseWhole(zbsDate* date, const char* text, std::uint8_t byte) {
  const char* end = text;
  zbsStatus status = date->Parse(text, byte, &end);
  if (status == zbs::kOk && *end != '\0') status = zbs::kBadDate;
  return status;
}

}  // namespace

const char* GetDateFormatForKind(int type, int kind) {
  // Negative kinds are refused here because the cases below check only the upper end of their
  // tables.
  if (kind < 0) return nullptr;
  switch (type) {
    case zfdDateType::kFullDate:
      return kind < 16 ? kFullDateFormats[kind] : nullptr;
    case zfdDateType::kMonthDay:
      return kind < 7 ? kMonthDayFormats[kind] : nullptr;
    case zfdDateType::kMonthYear:
      return kind < 13 ? kMonthYearFormats[kind] : nullptr;
    default:
      return nullptr;
  }
}

std::uint8_t GetDateParseByteForKind(int type, int kind) {
  if (kind < 0) return 0;
  switch (type) {
    case zfdDateType::kFullDate:
      return kind < 16 ? kFullDateBytes[kind] : 0;
    case zfdDateType::kMonthDay:
      return kind < 7 ? kMonthDayBytes[kind] : 0;
    case zfdDateType::kMonthYear:
      return kind < 13 ? kMonthYearBytes[kind] : 0;
    default:
      return 0;
  }
}

zbsStatus ParseDateByKind(zbsDate* date, const char* text, int type, int kind, const char** end) {
  const std::uint8_t byte = GetDateParseByteForKind(type, kind);
  // No table entry is 0, so 0 can stand for "no such kind". The answer comes before the default
  // year is touched.
  if (byte == 0) return zbs::kBadArgument;
  if (type == zfdDateType::kMonthDay) SetDefaultYear(kMonthDayDefaultYear);
  return date->Parse(text, byte, end);
}

zbsStatus FormatDateByKind(const zbsDate& date, zbsString* out, int type, int kind) {
  const char* format = GetDateFormatForKind(type, kind);
  if (format == nullptr) return zbs::kBadArgument;
  return date.Format(out, format);
}

int RecognizeDate(zbsStatus* status, const char* text, int familyType, std::uint8_t* format,
                  bool leaveOutMonthYear) {
  if (*status != 0) return 0;
  if (text == nullptr) text = "";
  zbsDate date;
  auto tryBytes = [&](const std::uint8_t* bytes, std::size_t count, bool monthDay) {
    for (std::size_t i = 0; i < count; ++i) {
      if (monthDay) SetDefaultYear(kMonthDayDefaultYear);
      *status = ParseWhole(&date, text, bytes[i]);
      if (*status == 0) {
        if (format != nullptr) *format = bytes[i];
        return true;
      }
    }
    return false;
  };
  const bool any = familyType == zfdDateType::kAnyFamily;
  if ((any || familyType == zfdDateType::kFullDate) &&
      tryBytes(kFullDateFamily, std::size(kFullDateFamily), false)) {
    return 1;
  }
  // Month and year comes before month and day, so with every family allowed 3/24 is tried as March
  // of year 24 before March 24.
  if ((any || familyType == zfdDateType::kMonthYear) && !leaveOutMonthYear &&
      tryBytes(kMonthYearFamily, std::size(kMonthYearFamily), false)) {
    return 1;
  }
  if ((any || familyType == zfdDateType::kMonthDay) &&
      tryBytes(kMonthDayFamily, std::size(kMonthDayFamily), true)) {
    return 1;
  }
  return 0;
}

zbsStatus ReformatDate(zbsString* text, int type, int kind) {
  zbsStatus status = 0;
  std::uint8_t byte = 0;
  // A full-date field also takes shorter spellings: 3/2024 is recognised as month and year, gets
  // day 1, and reads 03/01/2024 in kind 1. The other types accept only their own family.
  const int family = type == zfdDateType::kFullDate ? zfdDateType::kAnyFamily : type;
  if (!RecognizeDate(&status, text->GetText(), family, &byte, type == zfdDateType::kMonthDay) || status != 0) {
    return status;
  }
  // A text without a year must be parsed with the same leap year that recognition used, or 2/29
  // could be recognised and then fail here.
  SetDefaultYear(kMonthDayDefaultYear);
  zbsDate date;
  status = date.Parse(text->GetText(), byte, nullptr);
  if (status != 0) return status;
  return FormatDateByKind(date, text, type, kind);
}

zbsStatus CheckDateEntry(const char* text, int type, int kind) {
  if (text == nullptr || *text == '\0') return 0;
  if (type < zfdDateType::kFullDate || type > zfdDateType::kMonthYear) return 0;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const bool leadingSpace = p != text;
  // The first character after any blanks decides: a digit or separator means a date, anything else
  // a word. Blanks are tolerated before a word but not before a date.
  if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '/' || *p == '.' || *p == '-') {
    if (leadingSpace) return zbs::kBadDate;
    zbsDate date;
    const char* end = text;
    zbsStatus status = ParseDateByKind(&date, text, type, kind, &end);
    if (status == zbs::kOk && *end != '\0') status = zbs::kBadDate;
    // Only kBadDate earns the second try. With kind 6, 3/15/2024 fails day first, as there is no
    // month 15, and then passes month first. An unknown kind gives kBadArgument, which is returned
    // as it is.
    if (status == zbs::kBadDate && (type == zfdDateType::kFullDate || type == zfdDateType::kMonthYear)) {
      status = ParseWhole(&date, text, type == zfdDateType::kFullDate ? kMonthDayYear : kMonthYear);
    }
    return status;
  }
  if (*p == '\0') return zbs::kBadDate;  // blanks only
  // The word itself is not examined; type and kind alone decide.
  return IsDateWordAllowed(type, kind) ? zbs::kOk : zbs::kBadDate;
}

int IsDateWordAllowed(int type, int kind) {
  if (kind < 0) return 0;
  switch (type) {
    case zfdDateType::kFullDate:
      // Kinds 3, 9, 11, 12 and 14 refuse words. Kinds 0 and 3 share a format and a parse byte yet
      // differ here, so they are not interchangeable.
      return (kind <= 2 || (kind >= 4 && kind <= 8) || kind == 10 || kind == 13 || kind == 15) ? 1 : 0;
    case zfdDateType::kMonthDay:
      return (kind == 1 || kind == 3 || kind == 5) ? 1 : 0;
    case zfdDateType::kMonthYear:
      return (kind == 2 || kind == 5 || kind == 7 || kind == 10 || kind == 11) ? 1 : 0;
    // CheckDateEntry accepts types outside 4 to 6 before asking, so this case and the next serve
    // direct callers only.
    case 8:
      return 1;
    case 9:
      return kind != 3 ? 1 : 0;
    default:
      return 0;
  }
}
