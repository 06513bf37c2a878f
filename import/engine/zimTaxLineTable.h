// zimTaxLineTable: the tax lines the finance programs' categories link to.
//
// Two installed text files per program name them: a schedule file of forms
// (headings, flag letter S) and their lines (flag letter L), each a code, a
// flag word and a description, and a note file that adds a text to a code
// (".210 The wages of every job"). The personal program's file is read
// whole; the business program's only within the ".form" section of the
// return's form-set type. ".map NEW=OLD" gives a line read before it the
// code it now goes by.
//
//   256 S     Form W-2
//   460 LYA   Salary or wages
//   .map 500=460
//
// A line's flag word: the letter, then 'Y' (its copies are kept apart by
// name), then the accumulation kind ('A' 3, 'C' 1, 'P' 2), then 'P' and 'C'.
// Only the flag word is read for them. Lines before the first heading have
// no heading (parent code 0, form ordinal 0).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/status.h"

struct zimTaxLine {
  std::uint16_t code = 0;
  // A heading's own code; a line's heading's (0 before the first heading).
  std::uint16_t parentCode = 0;
  // A line's heading's position among the entries read, from 1; 0 for a
  // heading and for a line before the first heading.
  std::uint16_t formOrdinal = 0;
  bool isHeading = false;
  // The code a ".map" directive gave the line; 0 when none.
  std::uint16_t mappedCode = 0;
  // 'A' 3, 'C' 1, 'P' 2, else 0.
  std::uint32_t accumulation = 0;
  bool flagY = false;
  bool flagP = false;
  bool flagC = false;
  std::string description;
  std::string note;
};

class zimTaxLineTable {
 public:
  // A line longer than this keeps this many characters; the rest is skipped.
  static constexpr std::size_t kMaxLine = 256;
  // Larger schedule or note files are refused as damaged.
  static constexpr std::size_t kMaxFile = 4u << 20;

  // The personal program's table: every line counts, ".form" is ignored.
  zimTaxLineTable();
  // The business program's: only the section of the form-set type
  // (compared in upper case).
  explicit zimTaxLineTable(const std::string& formSetType);

  // Both files read; the status of the first that cannot be read (117 for
  // a missing one), and the table keeps what was read before.
  ZBS_NODISCARD zbsStatus Read(const std::string& schedulePath, const std::string& notePath);
  // The same over the files' bytes.
  ZBS_NODISCARD zbsStatus ReadSchedule(std::span<const std::uint8_t> bytes);
  ZBS_NODISCARD zbsStatus ReadNotes(std::span<const std::uint8_t> bytes);

  // The first entry of the code, or null.
  const zimTaxLine* FindLine(std::uint16_t code) const;
  // The entry's mapped code when it has one, else the code.
  std::uint16_t GetMappedCode(std::uint16_t code) const;
  // Code 0 leaves the text; otherwise the not-found text, the line's
  // description when it is known, and its heading's when that is known.
  void GetFormName(std::uint16_t code, std::string* text) const;
  // The line's description when it is known; otherwise the text stays.
  void GetLineName(std::uint16_t code, std::string* text) const;
  std::uint16_t GetCodeAt(std::size_t index) const;
  std::string GetNameAt(std::size_t index) const;
  std::string GetNoteAt(std::size_t index) const;
  // Whether the entry at the index is a heading.
  bool IsFormAt(std::size_t index) const;
  std::size_t GetCount() const { return m_lines.size(); }
  ZBS_NODISCARD zbsStatus SetNotFoundText(const std::string& text);
  // The code of the line described "Schedule D"; 0 when none.
  std::uint16_t GetScheduleDCode() const { return m_scheduleD; }

 private:
  enum Section : std::uint8_t { kBefore, kInside, kAfter, kAll };
  ZBS_NODISCARD zbsStatus ParseLine(const std::string& line);
  void ParseDirective(const std::string& line);
  zimTaxLine* FindMutable(std::uint16_t code);

  std::vector<zimTaxLine> m_lines;
  // The first entry of each code.
  std::unordered_map<std::uint16_t, std::size_t> m_firstOfCode;
  std::string m_formSetType;
  Section m_section;
  std::uint16_t m_scheduleD = 0;
  // The current heading's code and ordinal.
  std::uint16_t m_heading = 0;
  std::uint16_t m_headingOrdinal = 0;
  std::string m_notFound = "Not found in TAX.SCD file";
};

// The lines of a text file, each without its line end: empty lines are
// skipped and a line keeps at most `limit` characters, the rest of it being
// skipped.
ZBS_NODISCARD zbsStatus zimSplitTextLines(std::span<const std::uint8_t> bytes, std::size_t limit,
                                          std::vector<std::string>* lines);
// A file's bytes; 117 when it is missing, 120 beyond `limit` bytes.
ZBS_NODISCARD zbsStatus zimReadWholeFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes);
