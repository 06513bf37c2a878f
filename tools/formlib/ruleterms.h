// Compiled rule code in the form-library source: code terms, rich texts,
// compiled record blocks (routines) and named routine entries, written in a
// readable prefix form and compiled straight to their bytes.
// docs/formlib.md ("Rule code") describes the syntax.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formlib/bytes.h"

namespace formlibtool {

// One token of a source line: a quoted text, or a bare word (numbers and
// character literals arrive as their decimal text).
struct RuleToken {
  bool quoted = false;
  std::string text;
};
using RuleTokens = std::vector<RuleToken>;

// Each parser starts at tokens[i], advances i past what it read, appends the
// bytes to *out, and on a fault answers false with a message in *error.

// One code term: kind byte and body.
bool ParseRuleTerm(const RuleTokens& tokens, std::size_t& i, Bytes* out, std::string* error);
// `( TERM ... )`: a record table (no index) of terms.
bool ParseRuleTermTable(const RuleTokens& tokens, std::size_t& i, Bytes* out, std::string* error);
// `( PIECE ... )`: a rich text, stored as it is (not packed).
bool ParseRichText(const RuleTokens& tokens, std::size_t& i, Bytes* out, std::string* error);
// One record of a routine: the whole line.
bool ParseRoutineRecord(const RuleTokens& tokens, Bytes* out, std::string* error);
// Fields of a `raw` record, `params`, `locals` or `sub` line, to the end of
// the line: byte, word, long, text, key, hex, term, body (a term without its
// kind byte), terms, rich.
bool ParseRuleFields(const RuleTokens& tokens, std::size_t& i, Bytes* out, std::string* error);

// A compiled record block of the records: short form (length, count,
// records) or long form (0xFFFF, length, count, offset index, records).
bool BuildRecordBlock(const std::vector<Bytes>& records, bool longForm, Bytes* out, std::string* error);

// A named routine entry: A, B and R count from the entry's first byte.
struct NamedEntrySource {
  bool hasName = false;
  std::string name;
  std::uint16_t words[3] = {0, 0, 0};  // the words at 6, 8 and 10
  std::vector<Bytes> subRecords;
  Bytes params;  // at offset A
  Bytes locals;  // at offset B
  Bytes block;   // the compiled record block, at offset R
};
bool BuildNamedEntry(const NamedEntrySource& entry, Bytes* out, std::string* error);

}  // namespace formlibtool
