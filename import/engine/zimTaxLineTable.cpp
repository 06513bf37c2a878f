/*
 * Turns the text of schedule and note files into a list of tax-line entries and answers lookups by
 * code or index. Bytes are first cut into non-empty lines, which ReadSchedule takes in order,
 * because section and heading lines act on what follows them and a map on what came before.
 * m_lines keeps the order read, and m_firstOfCode leads from a code to its first entry. ReadNotes
 * only adds to entries that exist, so it has to run after ReadSchedule. Malformed lines are passed
 * over with status 0; a failure comes from reading a file or from a zbs::Try block.
 */
#include "import/engine/zimTaxLineTable.h"

#include <cctype>
#include <fstream>

#include "foundation/alloc.h"

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::string UpperText(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

// The number of the digits at `at` (moved past them); false when there are
// none or it exceeds 16 bits.
bool ReadNumber(const std::string& text, std::size_t* at, std::uint16_t* value) {
  std::uint32_t number = 0;
  const std::size_t begin = *at;
  bool tooBig = false;
  for (; *at < text.size() && IsDigit(text[*at]); ++*at) {
    number = number * 10 + static_cast<std::uint32_t>(text[*at] - '0');
    // Held at 65535 so that a long run of digits cannot wrap the 32-bit number, while the loop
    // still moves past all of them: "70000" is consumed whole and gives false.
    if (number > 0xFFFF) {
      tooBig = true;
      number = 0xFFFF;
    }
  }
  *value = static_cast<std::uint16_t>(number);
  return *at != begin && !tooBig;
}

}  // namespace

zbsStatus zimSplitTextLines(std::span<const std::uint8_t> bytes, std::size_t limit, std::vector<std::string>* lines) {
  return zbs::Try([&] {
    std::string line;
    bool cut = false;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
      // One step past the last byte acts as a line end, so a last line without one is still
      // stored. In a CR LF pair the LF finds an empty line and adds nothing.
      const char c = i < bytes.size() ? static_cast<char>(bytes[i]) : '\n';
      if (c == '\r' || c == '\n') {
        if (!line.empty()) lines->push_back(line);
        line.clear();
        cut = false;
      } else if (line.size() < limit && !cut) {
        line += c;
      } else {
        cut = true;
      }
    }
  });
}

zbsStatus zimReadWholeFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return zbs::kFileNotFound;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) return zbs::kReadFailed;
  // Compared before the resize, so an oversized file costs no memory.
  if (static_cast<std::uint64_t>(size) > limit) return zbs::kCorrupt;
  if (zbsStatus s = zbs::Try([&] { bytes->resize(static_cast<std::size_t>(size)); }); s != 0) return s;
  if (size != 0 && !in.read(reinterpret_cast<char*>(bytes->data()), size)) return zbs::kReadFailed;
  return 0;
}

zimTaxLineTable::zimTaxLineTable() : m_section(kAll) {}

// Starts outside any section: no line counts until a ".form" directive names this type. The name
// is trimmed and raised to upper case here because ParseDirective compares it with text treated
// the same way.
zimTaxLineTable::zimTaxLineTable(const std::string& formSetType)
    : m_formSetType(UpperText(Trim(formSetType))), m_section(kBefore) {}

zbsStatus zimTaxLineTable::Read(const std::string& schedulePath, const std::string& notePath) {
  std::vector<std::uint8_t> bytes;
  if (zbsStatus s = zimReadWholeFile(schedulePath, kMaxFile, &bytes); s != 0) return s;
  if (zbsStatus s = ReadSchedule(bytes); s != 0) return s;
  bytes.clear();
  if (zbsStatus s = zimReadWholeFile(notePath, kMaxFile, &bytes); s != 0) return s;
  return ReadNotes(bytes);
}

zbsStatus zimTaxLineTable::ReadSchedule(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> lines;
  if (zbsStatus s = zimSplitTextLines(bytes, kMaxLine, &lines); s != 0) return s;
  for (const std::string& line : lines) {
    // line[0] exists because zimSplitTextLines stores no empty line.
    if (line[0] == '.') {
      ParseDirective(line);
    } else if (IsDigit(line[0]) && (m_section == kInside || m_section == kAll)) {
      if (zbsStatus s = ParseLine(line); s != 0) return s;
    }
  }
  return 0;
}

zbsStatus zimTaxLineTable::ParseLine(const std::string& line) {
  std::size_t at = 0;
  zimTaxLine entry;
  // Code 0 is refused here, which lets 0 stand for "none" in parent codes, mapped codes and
  // GetCodeAt.
  if (!ReadNumber(line, &at, &entry.code) || entry.code == 0) return 0;
  while (at < line.size() && (IsDigit(line[at]) || IsBlank(line[at]))) ++at;
  if (at == line.size()) return 0;
  const char kind = Upper(line[at]);
  if (kind != 'L' && kind != 'S') return 0;
  const std::size_t flags = at;
  while (at < line.size() && (IsAlpha(line[at]) || IsDigit(line[at]))) ++at;
  // The letters after the kind within the flag word.
  const std::string word = UpperText(line.substr(flags + 1, at - flags - 1));
  while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  if (zbsStatus s = zbs::Try([&] { entry.description = line.substr(at); }); s != 0) return s;
  if (UpperText(entry.description) == "<NONE>") return 0;
  // The flags go by position, not by letter alone. For "460 LYA   Salary or wages" the word is
  // "YA": word[0] sets flagY and word[1] gives accumulation 3. With another letter in place of the
  // Y the accumulation would still be read from word[1].
  if (word.size() > 0) entry.flagY = word[0] == 'Y';
  if (word.size() > 1) entry.accumulation = word[1] == 'A' ? 3 : word[1] == 'C' ? 1 : word[1] == 'P' ? 2 : 0;
  if (word.size() > 2 && IsAlpha(word[2])) {
    entry.flagP = word[2] == 'P';
    entry.flagC = word.size() > 3 && word[3] == 'C';
  }
  if (UpperText(entry.description) == "SCHEDULE D") m_scheduleD = entry.code;
  entry.isHeading = kind == 'S';
  // Position from 1, taken before the entry is added; a heading read into an empty table gets 1.
  // Lines that follow copy it from m_headingOrdinal, held at 65535 to fit the field.
  const std::size_t ordinal = m_lines.size() + 1;
  if (entry.isHeading) {
    entry.parentCode = entry.code;
    m_heading = entry.code;
    m_headingOrdinal = static_cast<std::uint16_t>(ordinal > 0xFFFF ? 0xFFFF : ordinal);
  } else {
    entry.parentCode = m_heading;
    entry.formOrdinal = m_headingOrdinal;
  }
  return zbs::Try([&] {
    // emplace leaves an existing code alone, so a repeated code stays in m_lines but lookups by
    // code find the first one. It has to come before push_back, as the size is then the new
    // entry's index.
    m_firstOfCode.emplace(entry.code, m_lines.size());
    m_lines.push_back(std::move(entry));
  });
}

void zimTaxLineTable::ParseDirective(const std::string& line) {
  const std::string upper = UpperText(line);
  // Comparing from position 1 is valid even for a line that is only ".", since the position may
  // equal the length.
  if (upper.compare(1, 4, "FORM") == 0) {
    if (m_section == kAll) return;
    const std::string name = UpperText(Trim(line.size() > 5 ? line.substr(5) : std::string()));
    // A foreign name closes the section only when it is open. For type B, ".form A" leaves
    // kBefore, ".form B" opens the section and ".form C" closes it; a second ".form B" would open
    // it again.
    if (name == m_formSetType)
      m_section = kInside;
    else if (m_section == kInside)
      m_section = kAfter;
    return;
  }
  if (upper.compare(1, 3, "MAP") != 0) return;
  std::size_t at = 4;
  while (at < line.size() && !IsDigit(line[at])) ++at;
  std::uint16_t mapped = 0, code = 0;
  if (!ReadNumber(line, &at, &mapped)) return;
  // The '=' must follow the first number directly, and the second number the '='. ".map 500=460"
  // sets mappedCode 500 on the entry of code 460; with spaces around the '=' the directive is
  // ignored.
  if (at >= line.size() || line[at] != '=') return;
  ++at;
  if (!ReadNumber(line, &at, &code)) return;
  if (zimTaxLine* entry = FindMutable(code)) entry->mappedCode = mapped;
}

zbsStatus zimTaxLineTable::ReadNotes(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> lines;
  if (zbsStatus s = zimSplitTextLines(bytes, kMaxLine, &lines); s != 0) return s;
  for (const std::string& line : lines) {
    if (line[0] != '.') continue;
    std::size_t at = 1;
    std::uint16_t code = 0;
    if (!ReadNumber(line, &at, &code)) continue;
    // A code the schedule did not give is skipped, and a later note for the same code replaces the
    // earlier one. The pointer into m_lines holds because no entry is added in this loop.
    if (zimTaxLine* entry = FindMutable(code))
      if (zbsStatus s = zbs::Try([&] { entry->note = Trim(line.substr(at)); }); s != 0) return s;
  }
  return 0;
}

zimTaxLine* zimTaxLineTable::FindMutable(std::uint16_t code) {
  const auto found = m_firstOfCode.find(code);
  return found == m_firstOfCode.end() ? nullptr : &m_lines[found->second];
}

const zimTaxLine* zimTaxLineTable::FindLine(std::uint16_t code) const {
  const auto found = m_firstOfCode.find(code);
  return found == m_firstOfCode.end() ? nullptr : &m_lines[found->second];
}

// Takes a single step: the mapped code is not itself looked up for a further mapping.
std::uint16_t zimTaxLineTable::GetMappedCode(std::uint16_t code) const {
  const zimTaxLine* entry = FindLine(code);
  return entry != nullptr && entry->mappedCode != 0 ? entry->mappedCode : code;
}

void zimTaxLineTable::GetFormName(std::uint16_t code, std::string* text) const {
  if (code == 0) return;
  *text = m_notFound;
  const zimTaxLine* entry = FindLine(code);
  if (entry == nullptr) return;
  *text = entry->description;
  // A heading has its own code as parent and so finds its own name. A line before the first
  // heading has parent 0, which no entry carries, and keeps its own description.
  if (const zimTaxLine* heading = FindLine(entry->parentCode)) *text = heading->description;
}

void zimTaxLineTable::GetLineName(std::uint16_t code, std::string* text) const {
  if (code == 0) return;
  if (const zimTaxLine* entry = FindLine(code)) *text = entry->description;
}

std::uint16_t zimTaxLineTable::GetCodeAt(std::size_t index) const {
  return index < m_lines.size() ? m_lines[index].code : 0;
}

std::string zimTaxLineTable::GetNameAt(std::size_t index) const {
  return index < m_lines.size() ? m_lines[index].description : std::string();
}

std::string zimTaxLineTable::GetNoteAt(std::size_t index) const {
  return index < m_lines.size() ? m_lines[index].note : std::string();
}

bool zimTaxLineTable::IsFormAt(std::size_t index) const { return index < m_lines.size() && m_lines[index].isHeading; }

zbsStatus zimTaxLineTable::SetNotFoundText(const std::string& text) {
  return zbs::Try([&] { m_notFound = text; });
}
