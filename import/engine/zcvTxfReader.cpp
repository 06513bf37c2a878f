#include "import/engine/zcvTxfReader.h"

#include <array>
#include <cstring>
#include <fstream>

#include "foundation/alloc.h"
#include "formlib/status.h"
#include "import/engine/status.h"

namespace {

constexpr bool IsAllowedByte(std::uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return true;
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return true;
  return c == 162 || c == 163 || c == 165 || c == 254;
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

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Whether the text after "$" is an amount as TXF writes one: digits with
// an optional minus before them and optional decimals after a point, blanks
// around it. A comma before the last two digits is a decimal comma, which
// some programs write in their summaries (*decimalComma is set). Any other
// text (an exponent, blanks, signs or thousands commas among the digits,
// nothing at all) is no amount.
bool IsTxfAmount(std::string_view text, bool* decimalComma) {
  *decimalComma = false;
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
    const std::size_t decimals = digits();
    if (decimals == 0 || (*decimalComma && decimals != 2)) return false;
  }
  return text.empty();
}

// Whether a byte from there on is neither printable nor white space nor
// one of the signs a TXF file may hold.
bool HasBadByte(std::span<const std::uint8_t> data, std::size_t from) {
  std::uint8_t seen = 0;
  for (std::size_t i = from; i < data.size(); ++i) seen |= kByteKinds[data[i]];
  return (seen & kBadByte) != 0;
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
  ReadHeader(status);
}

zcvTxfReader::zcvTxfReader(zbsStatus* status, std::span<const std::uint8_t> bytes) : m_reader(bytes) {
  if (*status != 0) return;
  if (bytes.size() > kMaxFileSize) {
    *status = zbs::kCorrupt;
    return;
  }
  ReadHeader(status);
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
  const std::size_t kept = end - at < kMaxLine ? end - at : kMaxLine;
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
  if (bad) {
    *status = zbs::kCorrupt;
  } else if (!ended || IsBlankRest(m_reader.Data(), m_reader.Pos())) {
    *status = zie::kTxfNoRecords;
  } else if (!named) {
    *status = zie::kTxfNoHeader;
  } else if (HasBadByte(m_reader.Data(), m_reader.Pos())) {
    // A bad byte anywhere makes the file not a TXF file before a record
    // is read, so that the records can go into the return as they are read.
    *status = zbs::kCorrupt;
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
  std::string_view line;
  bool bad = false, any = false, header = false, numbered = false, badAmount = false;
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
      case 'C': copy = Digits(line.substr(0, 6)); break;
      case 'L': lineNumber = Digits(line.substr(0, 6)); break;
      case 'P':
      case 'X':
        if (zbsStatus s = zbs::Try([&] { Description(rest, &record->name); }); s != 0) return s;
        break;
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
        const bool amount = IsTxfAmount(rest, &decimalComma);
        if (!amount) badAmount = true;
        if (zbsStatus s = record->AddValue(TrimRight(rest)); s != 0) return s;
        // The value is read as typed text, where a comma separates
        // thousands: the decimal comma becomes the point.
        if (amount && decimalComma) record->values.back()[record->values.back().rfind(',')] = '.';
        break;
      }
      case 'V': break;  // a version line, as the header's
      default:
        // A line of blanks is no line; any other is listed.
        if (line.find_first_not_of(" \t") != std::string_view::npos)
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
  if (record->values.size() == 4 && dates == 0x3u) {
    std::vector<std::string>& v = record->values;
    if (m_source.swapAmounts) std::swap(v[2], v[3]);
    if (v[2].find('-') != std::string::npos || v[3].find('-') != std::string::npos) return zie::kTxfSignedGain;
  }
  return zbs::Try([&] {
    if ((copy <= 1) && (lineNumber <= 1))
      record->key = "1";
    else if (copy > 1)
      record->key = std::to_string(copy);
    else if (lineNumber > 1)
      record->key = std::to_string(lineNumber);
  });
}
