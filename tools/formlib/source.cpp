/*
 * Turns the text of a form-library source into FileDef records, in two passes: the text is split
 * into numbered lines of tokens, then nested parsers read those lines by recursive descent. The
 * parsers share one line cursor, pos_, so a parser that opens a body must consume every line
 * through that body's `end` before it returns. Within a line, an index walks the tokens and is
 * handed on from one helper to the next. The first fault fills the one shared diagnostic and
 * travels up as false through every caller. ParseSource gives its caller the files only when the
 * whole text has parsed.
 */
#include "tools/formlib/source.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <utility>

#include "tools/formlib/compile.h"
#include "tools/formlib/parser.h"

namespace formlibtool {

std::string Diagnostic::Format() const {
  if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
  return file + ": " + message;
}

namespace parse {

namespace {

// The program's own versions of the blocks that carry a version pair.
struct NamedVersion {
  const char* name;
  std::uint32_t version;
};
// The `vpair` item looks names up here and puts the one value found in both halves of the pair. A
// pair whose halves differ has to be written as two numbers.
constexpr NamedVersion kNamedVersions[] = {
    {"review", 0x02008000},   // diagnostic review code
    {"index", 0x01008000},    // diagnostic code block index
    {"routine", 0x02308001},  // diagnostic procedure/routine code
    {"info", 0x01408000},     // diagnostic review info
};

}  // namespace

// Callers must test for -1 before they combine digits, since h * 16 + l with a negative half would
// still give a plausible number.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text is lexed before any grammar is checked, so an unclosed text on the last line is
// reported ahead of a misplaced word on the first. A source with nothing but blanks and comments
// succeeds with no files.
bool Parser::Run(std::vector<FileDef>* files) {
  if (!Lex()) return false;
  while (pos_ < lines_.size()) {
    // The cursor moves past the `file` line here, so ParseFileBody starts on the line below it.
    // The reference points into lines_, so lines_ must not grow once parsing has begun.
    const Line& line = lines_[pos_++];
    std::size_t i = 0;
    if (Word(line, i) != "file")
      return Fail(line.number, "expected `file PATH` to start a library file, found `" +
                                   line.tokens[0].text + "`");
    FileDef file;
    if (!ParseFileHeader(line, &file) || !ParseFileBody(line.number, &file)) return false;
    files->push_back(std::move(file));
  }
  return true;
}

// Blank and comment-only lines are counted but not stored. Line numbers therefore match the source
// text, and each stored line has at least one token, which is why the parsers can read tokens[0]
// without a check.
bool Parser::Lex() {
  const std::string& t = source_.text;
  std::size_t p = 0;
  int number = 0;
  while (p < t.size()) {
    const std::size_t eol = t.find('\n', p);
    const std::size_t end = eol == std::string::npos ? t.size() : eol;
    ++number;
    Line line;
    line.number = number;
    if (!LexLine(t.substr(p, end - p), &line)) return false;
    if (!line.tokens.empty()) lines_.push_back(std::move(line));
    // When the last line has no line break, end is the text size and p becomes one more than that,
    // which ends the loop.
    p = end + 1;
  }
  return true;
}

// Splits one line into quoted texts, character literals and bare words. `#` and `'` have their
// special meaning just where a token can begin: `a#b` and `a'b` are each one word, while `a #b` is
// a word and a comment. A double quote does end a bare word, so `ab"c"` gives two tokens without a
// space between them.
bool Parser::LexLine(const std::string& s, Line* line) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"' || c == '\'') {
      Token tok;
      tok.kind = c == '"' ? Token::Kind::kString : Token::Kind::kChar;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        char d = s[i++];
        // The closing quote is tested before escapes are handled. An escaped quote is consumed
        // together with its backslash further down, so it does not reach this test and cannot end
        // the text.
        if (d == c) {
          closed = true;
          break;
        }
        if (d == '\\') {
          // A backslash as the last character of the line leaves `closed` false, so it is reported
          // as a text that was not closed. Texts do not continue on the next line.
          if (i >= s.size()) break;
          const char e = s[i++];
          switch (e) {
            case 'n': d = '\n'; break;
            case 't': d = '\t'; break;
            case 'r': d = '\r'; break;
            case '0': d = '\0'; break;
            case '\\': case '"': case '\'': d = e; break;
            case 'x': {
              // The bounds test covers both digits at once, and the second is read just when the
              // first was good. `\x41` gives h = 4 and l = 1, so 4 * 16 + 1 = 65, the letter A.
              const int h = i + 1 < s.size() ? HexDigit(s[i]) : -1;
              const int l = h >= 0 ? HexDigit(s[i + 1]) : -1;
              if (l < 0) return Fail(line->number, "`\\x` must be followed by two hex digits");
              d = static_cast<char>(h * 16 + l);
              i += 2;
              break;
            }
            default:
              return Fail(line->number, std::string("unknown escape `\\") + e + "`");
          }
        }
        tok.text.push_back(d);
      }
      if (!closed)
        return Fail(line->number, c == '"' ? "text not closed by `\"`" : "character not closed by `'`");
      // Number reads text[0] of a character literal without a check and relies on this rule. The
      // length is counted in bytes after escapes, so '\n' passes, while '' and a character that
      // UTF-8 stores in several bytes are refused.
      if (tok.kind == Token::Kind::kChar && tok.text.size() != 1)
        return Fail(line->number, "a character literal holds exactly one character");
      // Measured after escapes are resolved, so `\x41` counts as one character. The limit also
      // lets the `name` item write a text's length as a 16-bit word.
      if (tok.text.size() > kMaxText) return Fail(line->number, "a text holds at most 65535 characters");
      line->tokens.push_back(std::move(tok));
    } else {
      Token tok;
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '"')
        tok.text.push_back(s[i++]);
      if (tok.text.size() > kMaxText) return Fail(line->number, "a text holds at most 65535 characters");
      line->tokens.push_back(std::move(tok));
    }
  }
  return true;
}

// Returns false so that a parser can report and leave in one statement. A later call overwrites
// the earlier message, so a caller that sees false must return at once and not report again.
bool Parser::Fail(int line, std::string message) {
  error_->file = source_.name;
  error_->line = line;
  error_->message = std::move(message);
  return false;
}

bool Parser::AtEnd(const Line& line, std::size_t i) {
  return i >= line.tokens.size();
}

// The bare word at i (advancing), or the empty text.
std::string Parser::Word(const Line& line, std::size_t& i) {
  // A quoted text or character literal stays where it is and reads as the empty text, so a keyword
  // in quotes does not match. Callers that want to name the offending token save its index before
  // they call.
  if (AtEnd(line, i) || line.tokens[i].kind != Token::Kind::kWord) return {};
  return line.tokens[i++].text;
}

// A lookahead that consumes nothing. ParseBlock uses it to see whether a sub-id follows, and
// `words` to find where its run of numbers stops. Character literals count as numbers here because
// Number accepts them.
bool Parser::IsNumber(const Token& tok) {
  if (tok.kind == Token::Kind::kChar) return true;
  if (tok.kind != Token::Kind::kWord) return false;
  std::int64_t v;
  return ParseInteger(tok.text, &v);
}

// Accepts decimal or 0x hexadecimal digits with an optional minus sign in front: `-0x10` gives
// -16. A plus sign, an empty text and a lone `-` are refused. The size of the number is limited to
// 0xFFFFFFFF whatever its sign; narrower ranges are left to Number.
bool Parser::ParseInteger(const std::string& s, std::int64_t* out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  int base = 10;
  // The prefix counts just when a digit follows it. A bare `0x` stays decimal and then fails at
  // the x.
  if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    const int d = base == 16 ? HexDigit(s[i]) : (std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : -1);
    if (d < 0) return false;
    v = v * base + d;
    // Testing after every digit keeps v within 32 bits before the next multiplication, so a very
    // long run of digits is refused long before the 64-bit value could overflow.
    if (v > 0xFFFFFFFFLL) return false;
  }
  *out = negative ? -v : v;
  return true;
}

// Reads a number within min and max, both included. On failure neither i nor *out changes, and
// `what` opens the message, so callers pass the quoted keyword or a short description of the
// value.
bool Parser::Number(const Line& line, std::size_t& i, std::int64_t min, std::int64_t max,
            const std::string& what, std::int64_t* out) {
  if (AtEnd(line, i)) return Fail(line.number, what + " expects a number");
  const Token& tok = line.tokens[i];
  std::int64_t v = 0;
  if (tok.kind == Token::Kind::kChar) {
    // The cast keeps characters above 127 positive: the byte 0xE9 reads as 233 and not as -23. The
    // range check below applies to character literals too.
    v = static_cast<unsigned char>(tok.text[0]);
  } else if (tok.kind != Token::Kind::kWord || !ParseInteger(tok.text, &v)) {
    return Fail(line.number, what + " expects a number, found `" + tok.text + "`");
  }
  if (v < min || v > max)
    return Fail(line.number, what + " " + tok.text + " is outside " + std::to_string(min) +
                                 ".." + std::to_string(max));
  ++i;
  *out = v;
  return true;
}

// A text argument: a quoted text or a bare word.
bool Parser::Text(const Line& line, std::size_t& i, const std::string& what, std::string* out) {
  // Numbers are bare words, so `form 1040` takes 1040 as a name without quotes. A character
  // literal is the one kind of token refused, and an empty quoted text passes; callers that need
  // characters check the length themselves.
  if (AtEnd(line, i) || line.tokens[i].kind == Token::Kind::kChar)
    return Fail(line.number, what + " expects a text");
  *out = line.tokens[i++].text;
  return true;
}

bool Parser::ExpectEndOfLine(const Line& line, std::size_t i) {
  if (AtEnd(line, i)) return true;
  return Fail(line.number, "unexpected `" + line.tokens[i].text + "` at the end of the line");
}

// `end` closes a body when it is a bare word alone on its line. `end x` goes on to the body's own
// parser and is reported there, and a quoted "end" stays an ordinary text, so a `texts` table can
// contain it.
bool Parser::IsEnd(const Line& line) {
  return line.tokens.size() == 1 && line.tokens[0].kind == Token::Kind::kWord &&
         line.tokens[0].text == "end";
}

// Takes the next line of a body; false with an error when the source ends
// before the body's `end`.
bool Parser::NextBodyLine(int openLine, const std::string& what, const Line** line) {
  // The fault is laid at the line that opened the body, since the place where the source runs out
  // says little about which `end` is absent.
  if (pos_ >= lines_.size())
    return Fail(openLine, "`" + what + "` opened here has no `end`");
  *line = &lines_[pos_++];
  return true;
}

// Starts at token 1 because Run has already matched `file`. Options may come in any order, and a
// repeated one replaces the earlier value.
bool Parser::ParseFileHeader(const Line& line, FileDef* file) {
  std::size_t i = 1;
  file->source = source_.name;
  file->line = line.number;
  if (!Text(line, i, "`file`", &file->path)) return false;
  while (!AtEnd(line, i)) {
    const std::size_t at = i;
    const std::string option = Word(line, i);
    if (option == "order") {
      const std::string order = Word(line, i);
      if (order == "little") {
        file->order = ByteOrder::kLittle;
      } else if (order == "big") {
        file->order = ByteOrder::kBig;
      } else {
        return Fail(line.number, "`order` is `little` or `big`");
      }
    } else if (option == "headerword") {
      std::int64_t v;
      if (!Number(line, i, 0, 0xFFFF, "`headerword`", &v)) return false;
      file->headerWord = static_cast<std::uint16_t>(v);
    } else {
      return Fail(line.number, "unknown file option `" + line.tokens[at].text + "`");
    }
  }
  return true;
}

bool Parser::ParseFileBody(int openLine, FileDef* file) {
  for (;;) {
    const Line* line;
    if (!NextBodyLine(openLine, "file", &line)) return false;
    if (IsEnd(*line)) return true;
    std::size_t i = 0;
    const std::string word = Word(*line, i);
    if (word == "group") {
      if (!ExpectEndOfLine(*line, i)) return false;
      GroupDef group;
      group.line = line->number;
      if (!ParseGroupBody(line->number, &group)) return false;
      file->groups.push_back(std::move(group));
    } else if (word == "block") {
      BlockDef block;
      if (!ParseBlock(*line, i, &block)) return false;
      // Inside a group the sub-id may be left out, but a loose block has no group around it.
      // `block 5 hex 00` is refused here and `block 5 1 hex 00` passes. The test comes after
      // ParseBlock, so a fault inside the block's contents is reported first.
      if (!block.subId)
        return Fail(line->number, "a block outside a group needs its sub-id: `block ID SUBID ...`");
      file->records.push_back(std::move(block));
    } else {
      return Fail(line->number, "expected `group`, `block` or `end` in a file, found `" +
                                    line->tokens[0].text + "`");
    }
  }
}

// Sections may come in any order, so a block can stand before the `form` line that names its
// group. Parsers called from here can't assume that the definition is already known.
bool Parser::ParseGroupBody(int openLine, GroupDef* group) {
  for (;;) {
    const Line* line;
    if (!NextBodyLine(openLine, "group", &line)) return false;
    if (IsEnd(*line)) return true;
    std::size_t i = 0;
    const std::string word = Word(*line, i);
    if (word == "form" || word == "formset") {
      if (group->definition)
        return Fail(line->number, "a group holds one form or form set; this one already has `" +
                                      group->definition->name + "` (line " +
                                      std::to_string(group->definition->line) + ")");
      DefinitionDef def;
      // Must be set before the call: ParseDefinition reads it to choose the options, name length
      // and text numbers it accepts.
      def.isSet = word == "formset";
      if (!ParseDefinition(*line, i, &def)) return false;
      group->definition = std::move(def);
    } else if (word == "block") {
      BlockDef block;
      if (!ParseBlock(*line, i, &block)) return false;
      group->blocks.push_back(std::move(block));
    } else if (word == "itemset") {
      if (!ParseItemSet(*line, i, group)) return false;
    } else if (word == "interview") {
      if (!ParseInterview(*line, i, group)) return false;
    } else if (word == "calc") {
      if (group->calc)
        return Fail(line->number, "a group holds one `calc` section; this one already has one (line " +
                                      std::to_string(group->calc->line) + ")");
      CalcSection calc;
      if (!ParseCalc(*line, i, &calc)) return false;
      group->calc = std::move(calc);
    } else if (word == "reviews") {
      if (!ParseReviews(*line, i, group)) return false;
    } else if (word == "conversion") {
      if (!ParseConversion(*line, i, group)) return false;
    } else if (word == "page") {
      PageSource page;
      if (!ParsePage(*line, i, &page)) return false;
      group->pages.push_back(std::move(page));
    } else {
      return Fail(line->number, "expected `form`, `formset`, `block`, `itemset`, `interview`, `calc`, `page`, `reviews`, `conversion` or `end` in a group, found `" +
                                    line->tokens[0].text + "`");
    }
  }
}

// Reads the header options, then one attribute per line up to `end`. Each attribute maps to a
// numbered text of the definition record; `set` and `prefix` are kept apart from these. Rules that
// depend on the whole body, such as the required `number`, are checked after the loop so that the
// order of attribute lines does not matter.
bool Parser::ParseDefinition(const Line& header, std::size_t i, DefinitionDef* def) {
  const std::string what = def->isSet ? "formset" : "form";
  def->line = header.number;
  if (!Text(header, i, "`" + what + "`", &def->name)) return false;
  while (!AtEnd(header, i)) {
    const std::size_t at = i;
    const std::string option = Word(header, i);
    if (option == "short") {
      def->isShort = true;
    } else if (option == "range" && !def->isSet) {
      std::int64_t v;
      if (!Number(header, i, 0, 0xFFFF, "`range`", &v)) return false;
      if (v != 11000 && v != 18000) return Fail(header.number, "`range` is 18000 or 11000");
      def->range11000 = v == 11000;
    } else {
      return Fail(header.number, "unknown " + what + " option `" + header.tokens[at].text + "`");
    }
  }
  // Checked after the options, so a bad option is reported before a bad name. A form set name may
  // have 15 characters and a form name 8.
  const std::size_t maxName = def->isSet ? 15 : 8;
  if (def->name.empty() || def->name.size() > maxName)
    return Fail(header.number, "a " + what + " name has 1 to " + std::to_string(maxName) +
                                   " characters: `" + def->name + "`");
  if (!CheckName(header.number, def->name, "a " + what + " name")) return false;

  // The same attribute has a different place in the two records: `number` is text 1 of a form set
  // and text 2 of a form.
  const int numberText = def->isSet ? 1 : 2;
  for (;;) {
    const Line* line;
    if (!NextBodyLine(header.number, what, &line)) return false;
    if (IsEnd(*line)) break;
    std::size_t j = 0;
    const std::string attr = Word(*line, j);
    // Stays -1 until a branch below claims the attribute. An attribute of the wrong kind of
    // definition, such as `title` in a form set, also ends up at -1 and is reported as unknown.
    int text = -1;
    std::string value;
    bool numeric = false;
    std::int64_t min = 0, max = 0xFFFF;
    if (attr == "set" && !def->isSet) {
      DefinitionDef::SetRef ref;
      ref.line = line->number;
      std::int64_t n;
      // The number is parsed and then stored as decimal text, so `set ABC 0x10` keeps "16". Number
      // 0 is allowed for a form of the 11000 range alone.
      if (!Text(*line, j, "`set`", &ref.name) ||
          !Number(*line, j, def->range11000 ? 0 : 1, 0xFFFF, "the form set's number", &n) ||
          !ExpectEndOfLine(*line, j))
        return false;
      if (ref.name.empty() || ref.name.size() > 15)
        return Fail(line->number, "a form set name has 1 to 15 characters: `" + ref.name + "`");
      if (!CheckName(line->number, ref.name, "a form set name")) return false;
      ref.number = std::to_string(n);
      def->sets.push_back(std::move(ref));
      continue;
    }
    // The range is given on the header line, so it is already known here. ParseHex reads to the
    // end of the line, which is why no check for leftover tokens follows. In a definition of
    // another range the word falls through and is reported as unknown.
    if (attr == "prefix" && def->range11000) {
      Item hex;
      if (!ParseHex(*line, j, &hex)) return false;
      if (hex.bytes.size() != 4) return Fail(line->number, "`prefix` is exactly four bytes");
      def->prefix = hex.bytes;
      def->hasPrefix = true;
      continue;
    }
    if (attr == "number") {
      text = numberText, numeric = true, min = 1;
    } else if (attr == "text") {
      // Addresses a text by its number and takes any text as its value. It shares slots with the
      // named attributes: in a form, `text 6 "A"` and `title "A"` both fill text 6, and giving
      // both is refused by SetText.
      std::int64_t n;
      if (!Number(*line, j, 0, 999, "`text`", &n)) return false;
      text = static_cast<int>(n);
    } else if (attr == "flags") {
      text = def->isSet ? 2 : 4, numeric = true, min = -0x80000000LL, max = 0xFFFFFFFFLL;
    } else if (attr == "version") {
      text = def->isSet ? 7 : 16;
    } else if (attr == "message" && def->isSet) {
      text = 3;
    } else if (!def->isSet) {
      if (attr == "kind") text = 5, numeric = true;
      else if (attr == "title") text = 6;
      else if (attr == "longtitle") text = 7;
      else if (attr == "maxcopies") text = 10, numeric = true, min = 0;
      else if (attr == "copykey") text = 12;
      else if (attr == "formfile") text = 17;
      else if (attr == "follows") text = 14;
    }
    if (text < 0)
      return Fail(line->number, "unknown " + what + " attribute `" + line->tokens[0].text + "`");
    if (numeric) {
      std::int64_t n;
      if (!Number(*line, j, min, max, "`" + attr + "`", &n)) return false;
      // Flags may be written signed or unsigned, and both forms are stored as the signed 32-bit
      // decimal: 0xFFFFFFFF becomes "-1", and 0x80000000 becomes "-2147483648".
      if (attr == "flags") n = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
      value = std::to_string(n);
    } else if (!Text(*line, j, "`" + attr + "`", &value)) {
      return false;
    }
    std::string second;
    // One `follows` line fills two texts, 14 with its first argument and 15 with the table. Both
    // arguments and the end of the line are checked before either is stored.
    if (attr == "follows" && !Text(*line, j, "`follows` (its table)", &second)) return false;
    if (!ExpectEndOfLine(*line, j)) return false;
    if (!SetText(*line, def, text, value)) return false;
    if (attr == "follows" && !SetText(*line, def, 15, second)) return false;
  }

  // A short form stops at text 3 and a short form set at text 1, so `flags`, which is text 4 or
  // text 2, is refused in both. The line saved with the text lets the message point at the
  // attribute and not at the header.
  if (def->isShort) {
    const int shortCount = def->isSet ? 2 : 4;
    for (const auto& [n, t] : def->texts) {
      if (n >= shortCount)
        return Fail(def->textLines[n], "a short " + what + " record holds only texts 0 to " +
                                           std::to_string(shortCount - 1));
    }
  }
  // What counts is that the slot is filled, so `text 2 "5"` satisfies this for a form just as
  // `number 5` does.
  if (!def->texts.count(numberText)) return Fail(header.number, "`" + what + " " + def->name + "` has no `number`");
  if (!def->isSet && def->sets.empty())
    return Fail(header.number, "`form " + def->name + "` names no form set: add `set NAME NUMBER`");
  const std::size_t maxSets = def->range11000 ? 1000 : 500;
  if (def->sets.size() > maxSets) return Fail(header.number, "too many `set` records for one group");
  return true;
}

// A second value for the same text is an error and does not replace the first. This also catches
// two different attributes that share a slot.
bool Parser::SetText(const Line& line, DefinitionDef* def, int text, const std::string& value) {
  if (def->texts.count(text))
    return Fail(line.number, "text " + std::to_string(text) + " is already given at line " +
                                 std::to_string(def->textLines[text]));
  def->texts[text] = value;
  def->textLines[text] = line.number;
  return true;
}

// Reads the id, an optional sub-id and the word that says what the block holds, then hands the
// rest to the parser for that word. Contents that have a body consume it through its `end`, so the
// next line read by the caller is the one after the block.
bool Parser::ParseBlock(const Line& line, std::size_t i, BlockDef* block) {
  block->line = line.number;
  std::int64_t v;
  if (!Number(line, i, 0, 0xFFFF, "`block`", &v)) return false;
  block->id = static_cast<std::uint16_t>(v);
  // A number straight after the id is taken as the sub-id: `block 5 2 data` has id 5 and sub-id 2,
  // while `block 5 data` leaves the sub-id unset, which is different from giving 0.
  if (!AtEnd(line, i) && IsNumber(line.tokens[i])) {
    if (!Number(line, i, 0, 0xFFFF, "the block's sub-id", &v)) return false;
    block->subId = static_cast<std::uint16_t>(v);
  }
  // Kept because `words` and the table parsers read this word again for themselves, and because
  // the messages at the end quote it.
  const std::size_t kindAt = i;
  const std::string kind = Word(line, i);
  if (kind == "hex") {
    Item item;
    if (!ParseHex(line, i, &item)) return false;
    block->items.push_back(std::move(item));
    return true;
  }
  if (kind == "data") {
    // Items on the `data` line make the block complete, and no `end` follows. A bare `data` opens
    // a body that needs one. Adding an `end` after the one-line form would close the surrounding
    // group or file instead.
    if (!AtEnd(line, i)) return ParseItems(line, i, &block->items);
    return ParseItemBody(line.number, "data", &block->items);
  }
  if (kind == "keys") {
    std::vector<Item> items;
    // As block contents, `keys` is exactly two keys with no count in front. The `keys` item inside
    // `data` is different: it takes any number of keys and writes their count first.
    for (int k = 0; k < 2; ++k) {
      Item key;
      key.kind = Item::Kind::kKey;
      key.line = line.number;
      if (!Text(line, i, "`keys`", &key.text) || !CheckKey(line.number, key.text)) return false;
      block->items.push_back(std::move(key));
    }
    return ExpectEndOfLine(line, i);
  }
  if (kind == "words") {
    // Steps back to the word itself so that ParseItems handles it like the `words` item. Other
    // items may therefore follow the numbers on the same line.
    i = kindAt;
    return ParseItems(line, i, &block->items);
  }
  if (kind == "fieldorder") return ExpectEndOfLine(line, i) && ParseFieldOrder(line.number, &block->items);
  if (kind == "labels" || kind == "links" || kind == "value" || kind == "settings" || kind == "fieldtexts" ||
      kind == "keytexts")
    return ParseKeyedContents(kind, line, i, &block->items);
  if (kind == "helpgroup") return ParseHelpGroup(line, i, &block->items);
  if (kind == "placements" || kind == "importitems" || kind == "masterrefs")
    return ParseLayoutContents(kind, line, i, &block->items);
  if (kind == "routine" || kind == "namedentry") return ParseRuleBlock(kind, line, i, &block->items);
  if (kind == "stamp" || kind == "triples" || kind == "names" || kind == "nametexts" || kind == "nameindex" ||
      kind == "offsets" || kind == "pairs" || kind == "keylist" || kind == "twodata")
    return ParseCalcContents(kind, line, i, &block->items);
  if (kind == "codeindex" || kind == "formula") return ParseCodeContents(kind, line, i, &block->items);
  if (kind == "texts" || kind == "table" || kind == "fixed" || kind == "fields" || kind == "tables" ||
      kind == "fieldlist") {
    Item table;
    if (!ParseTable(line, kindAt, &table)) return false;
    block->items.push_back(std::move(table));
    return true;
  }
  // The kind reads as empty both when the line has ended and when a quoted text stands there. This
  // test separates the two cases and guards the read of tokens[kindAt] below.
  if (AtEnd(line, kindAt)) return Fail(line.number, "`block` expects what the block holds");
  return Fail(line.number, "unknown block contents `" + line.tokens[kindAt].text +
                               "` (expected hex, data, texts, table, fixed, fields, tables, keys, words, fieldorder, helpgroup, "
                               "labels, links, value, settings, fieldtexts, keytexts, routine, namedentry, stamp, triples, names, "
                               "nametexts, nameindex, offsets, pairs, keylist, twodata, codeindex, formula, placements, importitems or masterrefs)");
}

// Takes every token up to the end of the line, so `hex` must be the last item on its line. Digits
// may be grouped freely as long as each group holds whole bytes: `0102 03` gives the bytes 1, 2
// and 3, and `010 203` is refused.
bool Parser::ParseHex(const Line& line, std::size_t& i, Item* item) {
  item->kind = Item::Kind::kHex;
  item->line = line.number;
  for (; !AtEnd(line, i); ++i) {
    const Token& tok = line.tokens[i];
    if (tok.kind != Token::Kind::kWord || tok.text.size() % 2 != 0)
      return Fail(line.number, "`hex` expects pairs of hex digits, found `" + tok.text + "`");
    for (std::size_t k = 0; k < tok.text.size(); k += 2) {
      const int h = HexDigit(tok.text[k]), l = HexDigit(tok.text[k + 1]);
      if (h < 0 || l < 0) return Fail(line.number, "`hex` expects pairs of hex digits, found `" + tok.text + "`");
      item->bytes.push_back(static_cast<std::uint8_t>(h * 16 + l));
    }
  }
  return true;
}

bool Parser::CheckName(int line, const std::string& name, const std::string& what) {
  // The program reads names up to their first zero byte, and control
  // characters make names no one can type.
  for (char c : name) {
    // The cast matters where char is signed: without it, bytes from 0x80 up would compare as
    // negative and be refused as control characters. Length is not checked, so an empty name
    // passes and callers set their own limits.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return Fail(line, what + " holds a zero byte or another control character; names are printable");
  }
  return true;
}

// Digits, punctuation and the empty key pass; just length, control characters and lower-case
// letters are checked. Lower case is refused and not converted, so the key that is stored is the
// one written in the source.
bool Parser::CheckKey(int line, const std::string& key) {
  if (key.size() > 8) return Fail(line, "key `" + key + "` is longer than eight characters");
  if (!CheckName(line, key, "key")) return false;
  for (char c : key) {
    if (std::islower(static_cast<unsigned char>(c)))
      return Fail(line, "key `" + key + "` has lower-case letters; keys are upper case");
  }
  return true;
}

// A body of item lines up to `end`: each line is a run of items or opens a
// nested table.
bool Parser::ParseItemBody(int openLine, const std::string& what, std::vector<Item>* items) {
  for (;;) {
    const Line* line;
    if (!NextBodyLine(openLine, what, &line)) return false;
    if (IsEnd(*line)) return true;
    std::size_t i = 0;
    // Looks at the first word without consuming it, since ParseTable reads its own opener from
    // token 0, while ParseRuleBlock is told the word and starts at token 1. `fields`, `tables` and
    // `fieldlist` are not openers here; they are block contents and are reported as unknown items
    // inside a body.
    const std::string first = line->tokens[0].kind == Token::Kind::kWord ? line->tokens[0].text : "";
    if (first == "texts" || first == "table" || first == "fixed") {
      Item table;
      if (!ParseTable(*line, 0, &table)) return false;
      items->push_back(std::move(table));
    } else if (first == "routine" || first == "namedentry") {
      if (!ParseRuleBlock(first, *line, 1, items)) return false;
    } else if (!ParseItems(*line, i, items)) {
      return false;
    }
  }
}

// Reads items until the line is used up. Each turn takes a keyword and its arguments and appends
// its last or sole item at the bottom of the loop; keywords that stand for several items append
// the earlier ones themselves. On failure the items already read stay in *items, so the caller
// must discard the result.
bool Parser::ParseItems(const Line& line, std::size_t& i, std::vector<Item>* items) {
  while (!AtEnd(line, i)) {
    const Token& tok = line.tokens[i];
    const std::string word = Word(line, i);
    Item item;
    item.line = line.number;
    if (word == "byte" || word == "word" || word == "long" || word == "be16" || word == "be32" ||
        word == "zero") {
      // Each range joins the signed and the unsigned reading of its width, so a byte may be given
      // as -1 or as 255. These defaults serve the 32-bit items, and narrower ones replace them
      // below.
      std::int64_t min = -0x80000000LL, max = 0xFFFFFFFFLL;
      if (word == "byte") item.kind = Item::Kind::kByte, min = -0x80, max = 0xFF;
      if (word == "word") item.kind = Item::Kind::kWord, min = -0x8000, max = 0xFFFF;
      if (word == "be16") item.kind = Item::Kind::kBe16, min = -0x8000, max = 0xFFFF;
      if (word == "long") item.kind = Item::Kind::kLong;
      if (word == "be32") item.kind = Item::Kind::kBe32;
      if (word == "zero") item.kind = Item::Kind::kZero, min = 0, max = 0x10000;
      if (!Number(line, i, min, max, "`" + word + "`", &item.value)) return false;
    } else if (word == "text" || word == "longtext" || word == "chars") {
      item.kind = word == "text" ? Item::Kind::kText
                  : word == "longtext" ? Item::Kind::kLongText : Item::Kind::kChars;
      if (!Text(line, i, "`" + word + "`", &item.text)) return false;
    } else if (word == "key") {
      item.kind = Item::Kind::kKey;
      if (!Text(line, i, "`key`", &item.text) || !CheckKey(line.number, item.text)) return false;
    } else if (word == "ckey" || word == "sizedkey") {
      // A counted key (length byte and characters); `sizedkey KEY TEXT`
      // puts a length byte before a counted key and a counted text.
      std::string key, text;
      if (!Text(line, i, "`" + word + "`", &key) || !CheckKey(line.number, key)) return false;
      if (word == "sizedkey" && !Text(line, i, "`sizedkey` (its text)", &text)) return false;
      // The text needs one length byte when it is shorter than 255 characters and three otherwise.
      // For key AB and text hello, textSize is 6 and the leading byte is 1 + 2 + 6 = 9. A text of
      // 255 or more comes to at least 259, so it is refused by the next check.
      const std::size_t textSize = text.size() < 255 ? 1 + text.size() : 3 + text.size();
      if (word == "sizedkey" && 1 + key.size() + textSize > 255)
        return Fail(line.number, "a `sizedkey` entry holds at most 255 bytes after its length byte");
      if (word == "sizedkey") items->push_back(Scalar(Item::Kind::kByte, static_cast<std::int64_t>(1 + key.size() + textSize), line.number));
      items->push_back(Scalar(Item::Kind::kByte, static_cast<std::int64_t>(key.size()), line.number));
      item.kind = Item::Kind::kChars;
      item.text = key;
      if (word == "sizedkey") {
        // The key's characters go out here so that the text can be the item appended at the bottom
        // of the loop. The moved-from item is rebuilt before it is used again.
        items->push_back(std::move(item));
        item = Item();
        item.line = line.number;
        item.kind = Item::Kind::kText;
        item.text = text;
      }
    } else if (word == "hex") {
      if (!ParseHex(line, i, &item)) return false;
    } else if (word == "vpair") {
      item.kind = Item::Kind::kVersionPair;
      // A word that is not a number must be one of the known names. Otherwise two numbers are
      // read, the version first and the oldest reader second.
      if (!AtEnd(line, i) && !IsNumber(line.tokens[i])) {
        const std::string name = Word(line, i);
        bool found = false;
        for (const NamedVersion& nv : kNamedVersions) {
          if (name == nv.name) item.value = item.value2 = nv.version, found = true;
        }
        if (!found)
          return Fail(line.number, "`vpair` expects two versions or one of review, index, routine, info");
      } else if (!Number(line, i, 0, 0xFFFFFFFFLL, "`vpair`", &item.value) ||
                 !Number(line, i, 0, 0xFFFFFFFFLL, "`vpair` (oldest reader)", &item.value2)) {
        return false;
      }
    } else if (word == "mark" || word == "offset" || word == "offset32") {
      item.kind = word == "mark" ? Item::Kind::kMark
                  : word == "offset" ? Item::Kind::kOffset16 : Item::Kind::kOffset32;
      // Just the name is recorded, with no lookup, so an offset can be read before the mark it
      // names.
      if (!Text(line, i, "`" + word + "`", &item.text)) return false;
      // `offset NAME from BASE` counts from another mark.
      if (word != "mark" && !AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord &&
          line.tokens[i].text == "from") {
        ++i;
        if (!Text(line, i, "`from`", &item.base)) return false;
      }
    } else if (word == "words") {
      // A fixed table of 16-bit words, little-endian, given on one line.
      item.kind = Item::Kind::kFixedTable;
      // Stops at the first token that is not a number, so `words 1 2 key A` is a table of two
      // elements followed by a key. With no numbers the table is empty.
      while (!AtEnd(line, i) && IsNumber(line.tokens[i])) {
        Element e;
        e.line = line.number;
        // The zero is a placeholder: the item is appended first, and Number then writes the value
        // into it in place.
        e.items.push_back(Scalar(Item::Kind::kWord, 0, line.number));
        if (!Number(line, i, -0x8000, 0xFFFF, "`words`", &e.items.back().value)) return false;
        item.elements.push_back(std::move(e));
      }
    } else if (word == "name") {
      // A 16-bit length and the characters: the name of a text index block.
      std::string name;
      if (!Text(line, i, "`name`", &name)) return false;
      items->push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(name.size()), line.number));
      item.kind = Item::Kind::kChars;
      item.text = name;
    } else if (word == "keys") {
      // A 16-bit count and eight-character keys, to the end of the line.
      std::vector<Item> keys;
      while (!AtEnd(line, i)) {
        Item key = Scalar(Item::Kind::kKey, 0, line.number);
        if (!Text(line, i, "`keys`", &key.text) || !CheckKey(line.number, key.text)) return false;
        keys.push_back(std::move(key));
      }
      items->push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(keys.size()), line.number));
      for (std::size_t k = 0; k + 1 < keys.size(); ++k) items->push_back(std::move(keys[k]));
      // With no keys, the count 0 is the whole item. Going on would append a blank item after it.
      if (keys.empty()) continue;
      item = std::move(keys.back());
    } else if (word == "pair") {
      // A text pair: two texts, each `none`, `ref BLOCK RECORD` or
      // `rich ( PIECES )`, to the end of the line.
      item.kind = Item::Kind::kHex;
      RuleTokens tokens;
      if (!CollectRuleTokens(line, i, &tokens)) return false;
      std::size_t k = 0;
      for (int n = 0; n < 2; ++n) {
        // May look past the last token. The word is then empty and falls to the error below, so a
        // pair with one text is reported and not read out of bounds.
        const std::string what = k < tokens.size() && !tokens[k].quoted ? tokens[k].text : "";
        ++k;
        // `none` writes the byte 0. A reference writes 1, 0 and two little-endian words, and a
        // rich text writes 1, 1 and its own bytes. `pair none ref 5 7` gives 00, then 01 00 05 00
        // 07 00.
        ByteWriter w(item.bytes);
        std::int64_t v[2] = {0, 0};
        if (what == "none") {
          w.Put8(0);
        } else if (what == "ref") {
          for (std::int64_t& value : v) {
            if (k >= tokens.size() || tokens[k].quoted || !ParseInteger(tokens[k].text, &value) || value < 0 ||
                value > 0xFFFF)
              return Fail(line.number, "`ref` takes a block id and a record index");
            ++k;
          }
          w.Put8(1);
          w.Put8(0);
          w.Put16(static_cast<std::uint32_t>(v[0]), ByteOrder::kLittle);
          w.Put16(static_cast<std::uint32_t>(v[1]), ByteOrder::kLittle);
        } else if (what == "rich") {
          w.Put8(1);
          w.Put8(1);
          std::string error;
          if (!ParseRichText(tokens, k, &item.bytes, &error)) return Fail(line.number, error);
        } else {
          return Fail(line.number, "a pair's texts are `none`, `ref BLOCK RECORD` or `rich ( PIECES )`");
        }
      }
      if (k != tokens.size()) return Fail(line.number, "a `pair` line holds exactly two texts");
      i = line.tokens.size();
    } else if (word == "term" || word == "terms" || word == "rich" || word == "body") {
      // Rule code reads the rest of the line as its fields.
      item.kind = Item::Kind::kHex;
      RuleTokens tokens;
      // Starts one token back, at the keyword, because ParseRuleFields expects each field to begin
      // with its own name.
      if (!CollectRuleTokens(line, i - 1, &tokens)) return false;
      std::size_t k = 0;
      std::string error;
      if (!ParseRuleFields(tokens, k, &item.bytes, &error)) return Fail(line.number, error);
      // All tokens to the end of the line were handed over, so the index jumps to the end and the
      // loop stops.
      i = line.tokens.size();
    } else if (word == "table" || word == "fixed" || word == "texts" || word == "routine" || word == "namedentry") {
      // These words open a body of lines, which has no place in the middle of a run of items. To
      // put one inside a record, write `record` alone and start the table on the next line.
      return Fail(line.number, "`" + word + "` starts a line of its own");
    } else {
      return Fail(line.number, "unknown item `" + tok.text + "`");
    }
    items->push_back(std::move(item));
  }
  return true;
}

// A table opener at token `at` and its body.
bool Parser::ParseTable(const Line& line, std::size_t at, Item* table) {
  // Nested tables recurse through ParseItemBody back into this method, so the limit also bounds
  // the depth of the call stack.
  if (nesting_ >= kMaxNesting)
    return Fail(line.number, "tables nest more than " + std::to_string(kMaxNesting) + " deep");
  ++nesting_;
  // Lowers the depth on every way out, including the many error returns. A return that skipped
  // this would leave later tables counted as nested.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{nesting_};
  std::size_t i = at;
  const std::string kind = Word(line, i);
  table->line = line.number;
  if (kind == "texts") {
    table->kind = Item::Kind::kRecordTable;
    table->tableKind = 0;
    if (!ParseTableOptions(line, i, table, false)) return false;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, "texts", &body)) return false;
      if (IsEnd(*body)) return true;
      // Each quoted text becomes an element of its own, so several on one line mean the same as
      // one per line. Bare words are refused, which catches a forgotten pair of quotes.
      for (const Token& tok : body->tokens) {
        if (tok.kind != Token::Kind::kString)
          return Fail(body->number, "a `texts` line holds quoted texts, found `" + tok.text + "`");
        Element e;
        e.line = body->number;
        Item text;
        text.kind = Item::Kind::kText;
        text.line = body->number;
        text.text = tok.text;
        e.items.push_back(std::move(text));
        table->elements.push_back(std::move(e));
      }
    }
  }
  if (kind == "table" || kind == "fixed") {
    const bool record = kind == "table";
    table->kind = record ? Item::Kind::kRecordTable : Item::Kind::kFixedTable;
    if (record) {
      std::int64_t k;
      if (Word(line, i) != "kind") return Fail(line.number, "`table` expects `kind 0`, `1`, `2` or `3`");
      if (!Number(line, i, 0, 3, "`kind`", &k)) return false;
      table->tableKind = static_cast<int>(k);
    }
    if (!ParseTableOptions(line, i, table, true)) return false;
    const std::string elementWord = record ? "record" : "element";
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, kind, &body)) return false;
      if (IsEnd(*body)) return true;
      std::size_t j = 0;
      if (Word(*body, j) != elementWord)
        return Fail(body->number, "expected `" + elementWord + "` or `end` in a `" + kind + "`, found `" +
                                      body->tokens[0].text + "`");
      Element e;
      e.line = body->number;
      if (!AtEnd(*body, j) && body->tokens[j].kind == Token::Kind::kWord && body->tokens[j].text == "tag") {
        ++j;
        std::int64_t tag;
        // Negative tags are kept as their 16-bit pattern, so -1 is stored as 0xFFFF. The separate
        // hasTag flag tells a tag of 0 from no tag.
        if (!Number(*body, j, -0x8000, 0xFFFF, "`tag`", &tag)) return false;
        if (!record || table->tableKind != 3)
          return Fail(body->number, "`tag` is the first half of a kind-3 index entry; this table is not kind 3");
        e.tag = static_cast<std::uint16_t>(tag);
        e.hasTag = true;
      }
      // The same rule as for `data`: items on the line complete the element, and a line that ends
      // here opens a body with its own `end`. An empty record is therefore `record` followed by
      // `end`, and `record tag 5` still expects a body.
      if (!AtEnd(*body, j)) {
        if (!ParseItems(*body, j, &e.items)) return false;
      } else if (!ParseItemBody(body->number, elementWord, &e.items)) {
        return false;
      }
      table->elements.push_back(std::move(e));
    }
  }
  if (kind == "fields") return ParseFields(line, i, table);
  if (kind == "tables") return ParseTableDirectory(line, i, table);
  if (kind == "fieldlist") return ParseFieldList(line, i, table);
  return Fail(line.number, "unknown table `" + kind + "`");
}

// A field list: a fixed table of (form, field) key pairs, one `field
// FORM.FIELD` line each; `field -` is an empty pair (a position left blank).
bool Parser::ParseFieldList(const Line& line, std::size_t i, Item* table) {
  table->kind = Item::Kind::kFixedTable;
  table->fieldList = true;
  if (!ExpectEndOfLine(line, i)) return false;
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "fieldlist", &body)) return false;
    if (IsEnd(*body)) return true;
    std::size_t j = 0;
    if (Word(*body, j) != "field" || AtEnd(*body, j))
      return Fail(body->number, "a `fieldlist` line is `field FORM.FIELD` or `field -`");
    const std::string name = body->tokens[j++].text;
    if (!ExpectEndOfLine(*body, j)) return false;
    std::string form, field;
    if (name != "-") {
      const std::size_t dot = name.find('.');
      // The split is at the first dot, and neither side may be empty. `A.B` gives form A and field
      // B; `A.B.C` gives form A and field B.C.
      if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return Fail(body->number, "`field` names FORM.FIELD, found `" + name + "`");
      form = name.substr(0, dot);
      field = name.substr(dot + 1);
      if (!CheckKey(body->number, form) || !CheckKey(body->number, field)) return false;
    }
    Element e;
    e.line = body->number;
    // The form goes before the field. A `-` line still adds its two empty keys, so the entries
    // after it keep their positions.
    for (const std::string* key : {&form, &field}) {
      Item item;
      item.kind = Item::Kind::kKey;
      item.line = body->number;
      item.text = *key;
      e.items.push_back(std::move(item));
    }
    table->elements.push_back(std::move(e));
  }
}

// `big` and `little` may both appear, and the last one holds. `keyed` is refused for `texts`,
// which passes allowKeyed as false.
bool Parser::ParseTableOptions(const Line& line, std::size_t& i, Item* table, bool allowKeyed) {
  while (!AtEnd(line, i)) {
    const std::size_t at = i;
    const std::string option = Word(line, i);
    if (option == "big") {
      table->order = Item::Order::kBig;
    } else if (option == "little") {
      table->order = Item::Order::kLittle;
    } else if (option == "keyed" && allowKeyed) {
      table->keyed = true;
    } else {
      return Fail(line.number, "unknown table option `" + line.tokens[at].text + "`");
    }
  }
  return true;
}

// Field directory: a count (little-endian, or big-endian for forms of the
// 11000 range) and 14-byte records: key, value type, display kind, 32-bit
// attribute flags.
bool Parser::ParseFields(const Line& line, std::size_t i, Item* table) {
  table->kind = Item::Kind::kFixedTable;
  // Left for the group's range to decide unless an `order` option says otherwise. The range can't
  // be looked up here, as the `form` line may come after this block.
  table->order = Item::Order::kGroupRange;
  while (!AtEnd(line, i)) {
    if (Word(line, i) != "order") return Fail(line.number, "`fields` takes only `order little|big`");
    const std::string order = Word(line, i);
    if (order != "little" && order != "big") return Fail(line.number, "`order` is `little` or `big`");
    table->order = order == "big" ? Item::Order::kBig : Item::Order::kLittle;
  }
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "fields", &body)) return false;
    if (IsEnd(*body)) return true;
    std::size_t j = 0;
    if (Word(*body, j) != "field")
      return Fail(body->number, "expected `field KEY ...` or `end`, found `" + body->tokens[0].text + "`");
    Item key;
    key.kind = Item::Kind::kKey;
    key.line = body->number;
    if (!Text(*body, j, "`field`", &key.text) || !CheckKey(body->number, key.text)) return false;
    // Attributes left out stay 0, and one given twice keeps the last value. They may be written in
    // any order because the element is built after the line has been read.
    std::int64_t type = 0, kind = 0, attr = 0;
    while (!AtEnd(*body, j)) {
      const std::size_t at = j;
      const std::string name = Word(*body, j);
      if (name == "type") {
        if (!Number(*body, j, 0, 0xFF, "`type`", &type)) return false;
      } else if (name == "kind") {
        if (!Number(*body, j, 0, 0xFF, "`kind`", &kind)) return false;
      } else if (name == "attr") {
        if (!Number(*body, j, -0x80000000LL, 0xFFFFFFFFLL, "`attr`", &attr)) return false;
      } else {
        return Fail(body->number, "a field takes `type`, `kind` and `attr`, found `" +
                                      body->tokens[at].text + "`");
      }
    }
    Element e;
    e.line = body->number;
    // The order of these items is the layout of the record: 8 bytes of key, 1 of type, 1 of kind
    // and 4 of attributes make 14.
    e.items.push_back(std::move(key));
    e.items.push_back(Scalar(Item::Kind::kByte, type, body->number));
    e.items.push_back(Scalar(Item::Kind::kByte, kind, body->number));
    e.items.push_back(Scalar(Item::Kind::kLong, attr, body->number));
    table->elements.push_back(std::move(e));
  }
}

// Table directory: a little-endian count and 16-byte records: key, first
// and last field number, two further words.
bool Parser::ParseTableDirectory(const Line& line, std::size_t i, Item* table) {
  table->kind = Item::Kind::kFixedTable;
  table->order = Item::Order::kLittle;
  if (!ExpectEndOfLine(line, i)) return false;
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "tables", &body)) return false;
    if (IsEnd(*body)) return true;
    std::size_t j = 0;
    if (Word(*body, j) != "table")
      return Fail(body->number, "expected `table KEY ...` or `end`, found `" + body->tokens[0].text + "`");
    Item key;
    key.kind = Item::Kind::kKey;
    key.line = body->number;
    if (!Text(*body, j, "`table`", &key.text) || !CheckKey(body->number, key.text)) return false;
    // Indexed in step with kNames, and also the order in which the words are stored. The first two
    // entries are the required field numbers, which is what the tests on n < 2 rely on.
    std::int64_t values[4] = {0, 0, 0, 0};
    bool have[2] = {false, false};
    static const char* const kNames[4] = {"first", "last", "word12", "word14"};
    while (!AtEnd(*body, j)) {
      const std::size_t at = j;
      const std::string name = Word(*body, j);
      int n = -1;
      for (int k = 0; k < 4; ++k) {
        if (name == kNames[k]) n = k;
      }
      if (n < 0)
        return Fail(body->number, "a table takes `first`, `last`, `word12` and `word14`, found `" +
                                      body->tokens[at].text + "`");
      // Field numbers start at 1, so 0 is refused for `first` and `last`. The two further words
      // take any 16-bit value, signed or unsigned, and default to 0.
      if (!Number(*body, j, n < 2 ? 1 : -0x8000, 0xFFFF, "`" + name + "`", &values[n])) return false;
      if (n < 2) have[n] = true;
    }
    if (!have[0] || !have[1]) return Fail(body->number, "a table needs `first` and `last`");
    // Equal numbers pass: `first 3 last 3` is a table of one field.
    if (values[1] < values[0]) return Fail(body->number, "a table's `last` field is before its `first`");
    Element e;
    e.line = body->number;
    e.items.push_back(std::move(key));
    // The key's 8 bytes and four 2-byte words make the 16 bytes of a record.
    for (std::int64_t v : values) e.items.push_back(Scalar(Item::Kind::kWord, v, body->number));
    table->elements.push_back(std::move(e));
  }
}

// Does no range check, so callers must pass a value that fits the kind. The line goes along so
// that a later fault in the item can still be traced to the source.
Item Parser::Scalar(Item::Kind kind, std::int64_t value, int line) {
  Item item;
  item.kind = kind;
  item.value = value;
  item.line = line;
  return item;
}

// Builds the same item as a `mark NAME` in the source, for parsers that place marks of their own.
Item Parser::Mark(const std::string& name, int line) {
  Item item = Scalar(Item::Kind::kMark, 0, line);
  item.text = name;
  return item;
}

// Builds the same item as `offset NAME from BASE` in the source. The value stays 0 here, since the
// position of the mark is not known while parsing.
Item Parser::Offset16(const std::string& name, const std::string& base, int line) {
  Item item = Scalar(Item::Kind::kOffset16, 0, line);
  item.text = name;
  item.base = base;
  return item;
}

}  // namespace parse

// Parses into a local list first, so a failure leaves *files as it was, even when earlier files in
// the same source were sound. On success the new files go after those already there, which lets a
// caller gather several sources in one list. *error is written on failure alone.
bool ParseSource(const SourceText& source, std::vector<FileDef>* files, Diagnostic* error) {
  std::vector<FileDef> parsed;
  if (!parse::Parser(source, error).Run(&parsed)) return false;
  for (FileDef& f : parsed) files->push_back(std::move(f));
  return true;
}

}  // namespace formlibtool
