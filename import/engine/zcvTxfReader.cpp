#include "import/engine/zcvTxfReader.h"

#include <array>
#include <cstring>
#include <fstream>

#include "foundation/alloc.h"
#include "formlib/status.h"
#include "import/engine/status.h"

namespace {

// Bytes below 128 that a line may hold: printable characters and white
// space. Bytes from 128 on are judged as UTF-8 (FirstBadByte).
constexpr bool IsAllowedByte(std::uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return true;
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return true;
  return c >= 0x80;
}

// What a byte is to the line scan: part of the line, a bad byte in it, or
// the end of the line.
enum : std::uint8_t { kLineByte = 0, kBadByte = 1, kEndByte = 2 };

constexpr std::array<std::uint8_t, 256> MakeByteKinds() {
  std::array<std::uint8_t, 256> kinds{};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(i);
    kinds[i] = c == '\r' || c == '\n' ? kEndByte : IsAllowedByte(c) ? kLineByte : kBadByte;
  }
  return kinds;
}

constexpr std::array<std::uint8_t, 256> kByteKinds = MakeByteKinds();

// The length of the well-formed UTF-8 character at the start of the bytes
// (two to four bytes, no overlong form, no surrogate, nothing above
// U+10FFFF); 0 when there is none.
std::size_t Utf8Length(const std::uint8_t* bytes, std::size_t size) {
  const std::uint8_t lead = bytes[0];
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (size < length || bytes[1] < low || bytes[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
  return length;
}

// The currency and paragraph signs (cent, pound, yen, thorn) that older
// writers put into a file as single bytes of their code page.
constexpr bool IsSingleByteSign(std::uint8_t c) { return c == 162 || c == 163 || c == 165 || c == 254; }

// The first byte from there on that is no text: a control character other
// than white space, or a byte from 128 on that starts no UTF-8 character
// and is none of the single-byte signs; the data's size when there is none.
std::size_t FirstBadByte(std::span<const std::uint8_t> data, std::size_t from) {
  const std::uint8_t* bytes = data.data();
  std::size_t i = from;
  while (i < data.size()) {
    const std::uint8_t c = bytes[i];
    if (c < 0x80) {
      if (kByteKinds[c] == kBadByte) return i;
      ++i;
      continue;
    }
    const std::size_t length = Utf8Length(bytes + i, data.size() - i);
    if (length != 0) {
      i += length;
    } else if (IsSingleByteSign(c)) {
      ++i;
    } else {
      return i;
    }
  }
  return data.size();
}

// The number (from 1) of the line that holds the byte at the position.
std::size_t LineOf(std::span<const std::uint8_t> data, std::size_t at) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < at && i < data.size(); ++i)
    if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n'))) ++line;
  return line;
}

// The length of the text's first `count` characters (UTF-8 characters as
// one; any other byte as one).
std::size_t CharactersLength(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + at;
    const std::size_t length = bytes[0] >= 0x80 ? Utf8Length(bytes, text.size() - at) : 1;
    at += length == 0 ? 1 : length;
  }
  return at;
}

// The digits of the text as a number of at most five digits.
std::uint32_t Digits(std::string_view text) {
  std::uint32_t value = 0;
  std::size_t count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    if (count == zcvTxfReader::kMaxDigits) break;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    ++count;
  }
  return value;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A description: runs of more than four blanks cut to four, trailing
// blanks dropped.
void Description(std::string_view text, std::string* out) {
  text = TrimRight(text);
  if (text.find("     ") == std::string_view::npos) {
    out->assign(text);
    return;
  }
  out->clear();
  std::size_t blanks = 0;
  for (char c : text) {
    blanks = c == ' ' ? blanks + 1 : 0;
    if (blanks <= 4) out->push_back(c);
  }
}

// The payer of a detail line ("X") as GnuCash writes it, true when the
// line has GnuCash's layout: after the date and a blank, the account's
// name in 30 characters ("X01/01/1998 Cascade Savings Bank   Income ..."),
// or, in the layout of a partnership's or corporation's return, the name
// in the 40 characters after 47 blanks. The rest of the line (the kind of
// account, the name again with the amount, the category) is no payer.
bool GnuCashPayer(std::string_view rest, std::string_view* payer) {
  auto field = [&](std::size_t from, std::size_t characters) {
    const std::string_view tail = rest.substr(from);
    const std::size_t length = CharactersLength(tail, characters);
    // The name's field is padded, and ended by a blank, to its width.
    if (length < tail.size() && tail[length] != ' ') return false;
    *payer = TrimRight(tail.substr(0, length));
    return !payer->empty();
  };
  auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
      if (rest[i] < '0' || rest[i] > '9') return false;
    return true;
  };
  if (rest.size() > 11 && digits(0, 2) && rest[2] == '/' && digits(3, 2) && rest[5] == '/' && digits(6, 4) &&
      rest[10] == ' ')
    return field(11, 30);
  constexpr std::size_t kBusinessIndent = 47;
  if (rest.size() > kBusinessIndent && rest.find_first_not_of(' ') == kBusinessIndent) return field(kBusinessIndent, 40);
  return false;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Whether the text after "$" is an amount as TXF writes one: digits with
// an optional minus before them and optional decimals after a point, blanks
// around it. A comma before the last two digits is a decimal comma, which
// some programs write in their summaries (*decimalComma is set). Any other
// text (an exponent, blanks, signs or thousands commas among the digits,
// nothing at all) is no amount.
bool IsTxfAmount(std::string_view text, bool* decimalComma, std::size_t* decimals) {
  *decimalComma = false;
  *decimals = 0;
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  text = TrimRight(text.substr(at));
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  auto digits = [&]() {
    std::size_t count = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
      text.remove_prefix(1);
      ++count;
    }
    return count;
  };
  if (digits() == 0) return false;
  if (!text.empty() && (text.front() == '.' || text.front() == ',')) {
    *decimalComma = text.front() == ',';
    text.remove_prefix(1);
    *decimals = digits();
    if (*decimals == 0 || (*decimalComma && *decimals != 2)) return false;
  }
  return text.empty();
}

bool IsBlankRest(std::span<const std::uint8_t> data, std::size_t from) {
  for (std::size_t i = from; i < data.size(); ++i)
    if (data[i] != ' ' && data[i] != '\t' && data[i] != '\r' && data[i] != '\n') return false;
  return true;
}

}  // namespace

zbsStatus zcvTxfSource::SetProgram(const std::string& name) {
  if (zbsStatus s = zbs::Try([&] { program = name; }); s != 0) return s;
  const bool pellmark = Contains(name, "Pellmark");
  swapAmounts = pellmark && ((Contains(name, "Windows") && (Contains(name, "3.0") || Contains(name, "2.0"))) ||
                             Contains(name, "4.0M") || Contains(name, "7.0") || Contains(name, "5.0") ||
                             Contains(name, "6.0"));
  copySummaryKey = pellmark && Contains(name, "4.0M");
  return 0;
}

zcvTxfReader::zcvTxfReader(zbsStatus* status, const std::string& path) : m_reader({}) {
  if (*status != 0) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *status = zbs::kFileNotFound;
    return;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) {
    *status = zbs::kReadFailed;
    return;
  }
  if (static_cast<std::uint64_t>(size) > kMaxFileSize) {
    *status = zbs::kCorrupt;
    return;
  }
  if ((*status = zbs::Try([&] { m_owned.resize(static_cast<std::size_t>(size)); })) != 0) return;
  if (size != 0 && !in.read(reinterpret_cast<char*>(m_owned.data()), size)) {
    *status = zbs::kReadFailed;
    return;
  }
  m_reader = zbsByteReader(std::span<const std::uint8_t>(m_owned.data(), m_owned.size()));
  CheckText(status);
  ReadHeader(status);
}

zcvTxfReader::zcvTxfReader(zbsStatus* status, std::span<const std::uint8_t> bytes) : m_reader(bytes) {
  if (*status != 0) return;
  if (bytes.size() > kMaxFileSize) {
    *status = zbs::kCorrupt;
    return;
  }
  CheckText(status);
  ReadHeader(status);
}

void zcvTxfReader::CheckText(zbsStatus* status) {
  if (*status != 0) return;
  // A byte that is no text anywhere makes the file none before a record is
  // read, so that the records can go into the return as they are read.
  const std::span<const std::uint8_t> data = m_reader.Data();
  const std::size_t bad = FirstBadByte(data, 0);
  if (bad == data.size()) return;
  m_badLine = LineOf(data, bad);
  *status = zbs::kCorrupt;
}

bool zcvTxfReader::NextLine(std::string_view* line, bool* bad) {
  const std::span<const std::uint8_t> data = m_reader.Data();
  const std::size_t at = m_reader.Pos();
  const std::size_t size = data.size();
  if (at >= size) return false;
  const std::uint8_t* bytes = data.data();
  std::size_t end = at;
  std::uint8_t seen = 0;
  for (; end < size; ++end) {
    const std::uint8_t kind = kByteKinds[bytes[end]];
    if (kind == kEndByte) break;
    seen |= kind;
  }
  if (seen != 0) *bad = true;
  std::size_t kept = end - at < kMaxLine ? end - at : kMaxLine;
  // A line cut short keeps whole characters.
  for (std::size_t back = 1; kept < end - at && back <= 3 && back <= kept; ++back) {
    const std::size_t lead = at + kept - back;
    if (bytes[lead] < 0x80) break;
    if (bytes[lead] < 0xC2) continue;
    if (Utf8Length(bytes + lead, end - lead) > back) kept -= back;
    break;
  }
  *line = std::string_view(reinterpret_cast<const char*>(bytes + at), kept);
  // CR, LF or CR LF ends the line.
  std::size_t next = end;
  if (next < size && bytes[next] == '\r') {
    ++next;
    if (next < size && bytes[next] == '\n') ++next;
  } else if (next < size && bytes[next] == '\n') {
    ++next;
  }
  (void)m_reader.Seek(next);  // within the data: the seek cannot fail
  return true;
}

bool zcvTxfReader::ReadLine(std::string* line, bool* bad) {
  std::string_view text;
  if (!NextLine(&text, bad)) return false;
  line->assign(text);
  return true;
}

void zcvTxfReader::ReadHeader(zbsStatus* status) {
  if (*status != 0) return;
  std::string_view line;
  bool bad = false;
  bool named = false;
  bool ended = false;
  while (NextLine(&line, &bad)) {
    if (!line.empty() && line[0] == 'A' && line.size() > 1) {
      named = true;
      if ((*status = m_source.SetProgram(std::string(TrimRight(line.substr(1))))) != 0) return;
    }
    if (!line.empty() && line[0] == '^') {
      ended = true;
      break;
    }
  }
  if (!ended || IsBlankRest(m_reader.Data(), m_reader.Pos())) {
    *status = zie::kTxfNoRecords;
  } else if (!named) {
    *status = zie::kTxfNoHeader;
  }
}

zbsStatus zcvTxfReader::StatusOfNumber(std::uint16_t number) {
  switch (number) {
    case 395: case 398: case 399: return zie::kTxfNotImported406;
    case 417: return zie::kTxfNotImported407;
    case 419: case 420: case 421: case 422: case 423: case 424: return zie::kTxfNotImported408;
    case 430: case 433: case 436: return zie::kTxfNotImported409;
    case 438: case 439: case 440: return zie::kTxfNotImported410;
    case 499: case 500: return zie::kTxfNotImported411;
    case 404: return zie::kTxfNotImported412;
    case 405: return zie::kTxfNotImported413;
    case 408: return zie::kTxfNotImported414;
    case 409: return zie::kTxfNotImported415;
    case 410: return zie::kTxfNotImported416;
    case 411: return zie::kTxfNotImported417;
    default: return 0;
  }
}

zbsStatus zcvTxfReader::ReadRecord(zimImportRecord* record, std::uint16_t* number, bool* summary) {
  record->Clear();
  *number = 0;
  *summary = false;
  m_stray.clear();
  m_strayUnlisted = 0;
  std::string_view line;
  bool bad = false, any = false, header = false, numbered = false, badAmount = false, copied = false;
  bool manyDecimals = false;
  std::uint32_t copy = 0, lineNumber = 0;
  // Which of the first four values are dates, for the gain or loss record.
  unsigned dates = 0;
  while (NextLine(&line, &bad)) {
    if (line.empty()) continue;
    any = true;
    const char kind = line[0];
    if (kind == '^') break;
    const std::string_view rest = line.substr(1);
    switch (kind) {
      case 'A': header = true; break;
      case 'T':
        if (line.size() > 1 && line[1] == 'S') *summary = true;
        break;
      case 'N':
        numbered = true;
        *number = static_cast<std::uint16_t>(Digits(rest));
        break;
      case 'C':
        copied = true;
        copy = Digits(line.substr(0, 6));
        break;
      case 'L': lineNumber = Digits(line.substr(0, 6)); break;
      case 'P':
      case 'X': {
        // The later of the two names the record; GnuCash's detail lines
        // name it by the account in theirs, and an empty "P" names nothing.
        std::string_view payer = rest;
        if (kind == 'X' && !GnuCashPayer(rest, &payer)) payer = rest;
        if (TrimRight(payer).empty()) break;
        if (zbsStatus s = zbs::Try([&] { Description(payer, &record->name); }); s != 0) return s;
        break;
      }
      case 'D': {
        if (record->values.size() < 4) dates |= 1u << record->values.size();
        if (zbsStatus s = record->AddValue(std::string_view()); s != 0) return s;
        std::string& date = record->values.back();
        if (zbsStatus s = zbs::Try([&] {
              for (char c : rest)
                if (c != ' ' && c != '\t') date.push_back(c);
            });
            s != 0)
          return s;
        break;
      }
      case '$': {
        bool decimalComma = false;
        std::size_t decimals = 0;
        const bool amount = IsTxfAmount(rest, &decimalComma, &decimals);
        if (!amount) badAmount = true;
        if (decimals > kMaxAmountDecimals) manyDecimals = true;
        if (zbsStatus s = record->AddValue(TrimRight(rest)); s != 0) return s;
        // The value is read as typed text, where a comma separates
        // thousands: the decimal comma becomes the point.
        if (amount && decimalComma) record->values.back()[record->values.back().rfind(',')] = '.';
        break;
      }
      case 'V': break;  // a version line, as the header's
      default:
        // A line of blanks is no line; any other is listed, so many of them
        // and the rest counted.
        if (line.find_first_not_of(" \t") == std::string_view::npos) break;
        if (m_stray.size() >= kMaxListedImportErrors) {
          ++m_strayUnlisted;
          break;
        }
        if (zbsStatus s = zbs::Try([&] { m_stray.emplace_back(TrimRight(line)); }); s != 0) return s;
        break;
    }
  }
  if (bad) return zbs::kCorrupt;
  if (!any) return zbs::kEndOfFile;
  if (header) return zie::kTxfSecondHeader;
  if (!numbered || *number == 0) return zie::kTxfNoNumber;
  if (record->values.empty()) return zie::kTxfNoValue;
  if (zbsStatus s = StatusOfNumber(*number); s != 0) return s;
  if (badAmount) return zfd::kBadNumberText;
  if (manyDecimals) return zie::kTxfAmountDecimals;
  if (record->values.size() == 4 && dates == 0x3u) {
    std::vector<std::string>& v = record->values;
    if (m_source.swapAmounts) std::swap(v[2], v[3]);
    if (v[2].find('-') != std::string::npos || v[3].find('-') != std::string::npos) return zie::kTxfSignedGain;
  }
  // The copy number names the form copy. The line number tells several
  // payers of one code apart (GnuCash counts them L1, L2 ...); it names the
  // copy only in a record without copy number.
  return zbs::Try([&] {
    if (copy > 1)
      record->key = std::to_string(copy);
    else if (!copied && lineNumber > 1)
      record->key = std::to_string(lineNumber);
    else
      record->key = "1";
  });
}
