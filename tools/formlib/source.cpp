#include "tools/formlib/source.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <utility>

#include "tools/formlib/compile.h"
#include "tools/formlib/interview.h"
#include "tools/formlib/ruleterms.h"

namespace formlibtool {

std::string Diagnostic::Format() const {
  if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
  return file + ": " + message;
}

namespace {

struct Token {
  enum class Kind { kWord, kString, kChar };
  Kind kind = Kind::kWord;
  std::string text;
};

struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// The program's own versions of the blocks that carry a version pair.
struct NamedVersion {
  const char* name;
  std::uint32_t version;
};
constexpr NamedVersion kNamedVersions[] = {
    {"review", 0x02008000},   // diagnostic review code
    {"index", 0x01008000},    // diagnostic code block index
    {"routine", 0x02308001},  // diagnostic procedure/routine code
    {"info", 0x01408000},     // diagnostic review info
};

// Counted texts store at most a 16-bit length.
constexpr std::size_t kMaxText = 0xFFFF;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Parser {
 public:
  Parser(const SourceText& source, Diagnostic* error) : source_(source), error_(error) {}

  bool Run(std::vector<FileDef>* files) {
    if (!Lex()) return false;
    while (pos_ < lines_.size()) {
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

 private:
  // ---- lexing ----
  bool Lex() {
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
      p = end + 1;
    }
    return true;
  }

  bool LexLine(const std::string& s, Line* line) {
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
          if (d == c) {
            closed = true;
            break;
          }
          if (d == '\\') {
            if (i >= s.size()) break;
            const char e = s[i++];
            switch (e) {
              case 'n': d = '\n'; break;
              case 't': d = '\t'; break;
              case 'r': d = '\r'; break;
              case '0': d = '\0'; break;
              case '\\': case '"': case '\'': d = e; break;
              case 'x': {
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
        if (tok.kind == Token::Kind::kChar && tok.text.size() != 1)
          return Fail(line->number, "a character literal holds exactly one character");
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

  // ---- helpers ----
  bool Fail(int line, std::string message) {
    error_->file = source_.name;
    error_->line = line;
    error_->message = std::move(message);
    return false;
  }

  static bool AtEnd(const Line& line, std::size_t i) { return i >= line.tokens.size(); }

  // The bare word at i (advancing), or the empty text.
  static std::string Word(const Line& line, std::size_t& i) {
    if (AtEnd(line, i) || line.tokens[i].kind != Token::Kind::kWord) return {};
    return line.tokens[i++].text;
  }

  static bool IsNumber(const Token& tok) {
    if (tok.kind == Token::Kind::kChar) return true;
    if (tok.kind != Token::Kind::kWord) return false;
    std::int64_t v;
    return ParseInteger(tok.text, &v);
  }

  static bool ParseInteger(const std::string& s, std::int64_t* out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
      negative = true;
      ++i;
    }
    int base = 10;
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
      if (v > 0xFFFFFFFFLL) return false;
    }
    *out = negative ? -v : v;
    return true;
  }

  bool Number(const Line& line, std::size_t& i, std::int64_t min, std::int64_t max,
              const std::string& what, std::int64_t* out) {
    if (AtEnd(line, i)) return Fail(line.number, what + " expects a number");
    const Token& tok = line.tokens[i];
    std::int64_t v = 0;
    if (tok.kind == Token::Kind::kChar) {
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
  bool Text(const Line& line, std::size_t& i, const std::string& what, std::string* out) {
    if (AtEnd(line, i) || line.tokens[i].kind == Token::Kind::kChar)
      return Fail(line.number, what + " expects a text");
    *out = line.tokens[i++].text;
    return true;
  }

  bool ExpectEndOfLine(const Line& line, std::size_t i) {
    if (AtEnd(line, i)) return true;
    return Fail(line.number, "unexpected `" + line.tokens[i].text + "` at the end of the line");
  }

  static bool IsEnd(const Line& line) {
    return line.tokens.size() == 1 && line.tokens[0].kind == Token::Kind::kWord &&
           line.tokens[0].text == "end";
  }

  // Takes the next line of a body; false with an error when the source ends
  // before the body's `end`.
  bool NextBodyLine(int openLine, const std::string& what, const Line** line) {
    if (pos_ >= lines_.size())
      return Fail(openLine, "`" + what + "` opened here has no `end`");
    *line = &lines_[pos_++];
    return true;
  }

  // ---- files and groups ----
  bool ParseFileHeader(const Line& line, FileDef* file) {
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

  bool ParseFileBody(int openLine, FileDef* file) {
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
        if (!block.subId)
          return Fail(line->number, "a block outside a group needs its sub-id: `block ID SUBID ...`");
        file->records.push_back(std::move(block));
      } else {
        return Fail(line->number, "expected `group`, `block` or `end` in a file, found `" +
                                      line->tokens[0].text + "`");
      }
    }
  }

  bool ParseGroupBody(int openLine, GroupDef* group) {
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
        def.isSet = word == "formset";
        if (!ParseDefinition(*line, i, &def)) return false;
        group->definition = std::move(def);
      } else if (word == "block") {
        BlockDef block;
        if (!ParseBlock(*line, i, &block)) return false;
        group->blocks.push_back(std::move(block));
      } else if (word == "itemset") {
        if (!ParseItemSet(*line, i, group)) return false;
      } else {
        return Fail(line->number, "expected `form`, `formset`, `block`, `itemset` or `end` in a group, found `" +
                                      line->tokens[0].text + "`");
      }
    }
  }

  // ---- definitions ----
  bool ParseDefinition(const Line& header, std::size_t i, DefinitionDef* def) {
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
    const std::size_t maxName = def->isSet ? 15 : 8;
    if (def->name.empty() || def->name.size() > maxName)
      return Fail(header.number, "a " + what + " name has 1 to " + std::to_string(maxName) +
                                     " characters: `" + def->name + "`");

    const int numberText = def->isSet ? 1 : 2;
    for (;;) {
      const Line* line;
      if (!NextBodyLine(header.number, what, &line)) return false;
      if (IsEnd(*line)) break;
      std::size_t j = 0;
      const std::string attr = Word(*line, j);
      int text = -1;
      std::string value;
      bool numeric = false;
      std::int64_t min = 0, max = 0xFFFF;
      if (attr == "set" && !def->isSet) {
        DefinitionDef::SetRef ref;
        ref.line = line->number;
        std::int64_t n;
        if (!Text(*line, j, "`set`", &ref.name) ||
            !Number(*line, j, def->range11000 ? 0 : 1, 0xFFFF, "the form set's number", &n) ||
            !ExpectEndOfLine(*line, j))
          return false;
        if (ref.name.empty() || ref.name.size() > 15)
          return Fail(line->number, "a form set name has 1 to 15 characters: `" + ref.name + "`");
        ref.number = std::to_string(n);
        def->sets.push_back(std::move(ref));
        continue;
      }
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
        if (attr == "flags") n = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
        value = std::to_string(n);
      } else if (!Text(*line, j, "`" + attr + "`", &value)) {
        return false;
      }
      std::string second;
      if (attr == "follows" && !Text(*line, j, "`follows` (its table)", &second)) return false;
      if (!ExpectEndOfLine(*line, j)) return false;
      if (!SetText(*line, def, text, value)) return false;
      if (attr == "follows" && !SetText(*line, def, 15, second)) return false;
    }

    if (def->isShort) {
      const int shortCount = def->isSet ? 2 : 4;
      for (const auto& [n, t] : def->texts) {
        if (n >= shortCount)
          return Fail(def->textLines[n], "a short " + what + " record holds only texts 0 to " +
                                             std::to_string(shortCount - 1));
      }
    }
    if (!def->texts.count(numberText)) return Fail(header.number, "`" + what + " " + def->name + "` has no `number`");
    if (!def->isSet && def->sets.empty())
      return Fail(header.number, "`form " + def->name + "` names no form set: add `set NAME NUMBER`");
    const std::size_t maxSets = def->range11000 ? 1000 : 500;
    if (def->sets.size() > maxSets) return Fail(header.number, "too many `set` records for one group");
    return true;
  }

  bool SetText(const Line& line, DefinitionDef* def, int text, const std::string& value) {
    if (def->texts.count(text))
      return Fail(line.number, "text " + std::to_string(text) + " is already given at line " +
                                   std::to_string(def->textLines[text]));
    def->texts[text] = value;
    def->textLines[text] = line.number;
    return true;
  }

  // ---- blocks ----
  bool ParseBlock(const Line& line, std::size_t i, BlockDef* block) {
    block->line = line.number;
    std::int64_t v;
    if (!Number(line, i, 0, 0xFFFF, "`block`", &v)) return false;
    block->id = static_cast<std::uint16_t>(v);
    if (!AtEnd(line, i) && IsNumber(line.tokens[i])) {
      if (!Number(line, i, 0, 0xFFFF, "the block's sub-id", &v)) return false;
      block->subId = static_cast<std::uint16_t>(v);
    }
    const std::size_t kindAt = i;
    const std::string kind = Word(line, i);
    if (kind == "hex") {
      Item item;
      if (!ParseHex(line, i, &item)) return false;
      block->items.push_back(std::move(item));
      return true;
    }
    if (kind == "data") {
      if (!AtEnd(line, i)) return ParseItems(line, i, &block->items);
      return ParseItemBody(line.number, "data", &block->items);
    }
    if (kind == "keys") {
      std::vector<Item> items;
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
    if (kind == "texts" || kind == "table" || kind == "fixed" || kind == "fields" || kind == "tables") {
      Item table;
      if (!ParseTable(line, kindAt, &table)) return false;
      block->items.push_back(std::move(table));
      return true;
    }
    if (AtEnd(line, kindAt)) return Fail(line.number, "`block` expects what the block holds");
    return Fail(line.number, "unknown block contents `" + line.tokens[kindAt].text +
                                 "` (expected hex, data, texts, table, fixed, fields, tables, keys, words, fieldorder, helpgroup, "
                                 "labels, links, value, settings, fieldtexts, keytexts, routine, namedentry, stamp, triples, names, "
                                 "nametexts, nameindex, offsets, pairs, keylist, twodata, codeindex, formula, placements, importitems or masterrefs)");
  }

  // ---- rule code (tools/formlib/ruleterms.h) ----

  // The tokens of a line from `from` on; parentheses split off bare words.
  static RuleTokens RuleTokensOf(const Line& line, std::size_t from) {
    RuleTokens out;
    for (std::size_t k = from; k < line.tokens.size(); ++k) {
      const Token& tok = line.tokens[k];
      if (tok.kind == Token::Kind::kString) {
        out.push_back({true, tok.text});
      } else if (tok.kind == Token::Kind::kChar) {
        out.push_back({false, std::to_string(static_cast<unsigned char>(tok.text[0]))});
      } else {
        std::string word;
        for (char c : tok.text) {
          if (c == '(' || c == ')') {
            if (!word.empty()) out.push_back({false, word});
            word.clear();
            out.push_back({false, std::string(1, c)});
          } else {
            word.push_back(c);
          }
        }
        if (!word.empty()) out.push_back({false, word});
      }
    }
    return out;
  }

  // The tokens of a line from `from` on and, while a parenthesis is open,
  // of the lines after it: rule code may spread over lines.
  bool CollectRuleTokens(const Line& line, std::size_t from, RuleTokens* out) {
    *out = RuleTokensOf(line, from);
    auto depth = [](const RuleTokens& tokens) {
      int d = 0;
      for (const RuleToken& t : tokens) {
        if (!t.quoted && t.text == "(") ++d;
        if (!t.quoted && t.text == ")") --d;
      }
      return d;
    };
    for (int open = depth(*out); open > 0;) {
      if (pos_ >= lines_.size()) return Fail(line.number, "`(` opened on this line is not closed");
      const RuleTokens more = RuleTokensOf(lines_[pos_++], 0);
      open += depth(more);
      out->insert(out->end(), more.begin(), more.end());
    }
    return true;
  }

  // `routine [long]` or `namedentry ...` at token i of the line, with its
  // body; appends the compiled bytes as one item.
  bool ParseRuleBlock(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
    Item item;
    item.kind = Item::Kind::kHex;
    item.line = line.number;
    if (kind == "routine") {
      if (!ParseRoutine(line, i, &item.bytes)) return false;
    } else if (!ParseNamedEntry(line, i, &item.bytes)) {
      return false;
    }
    items->push_back(std::move(item));
    return true;
  }

  bool ParseRoutine(const Line& line, std::size_t i, Bytes* out) {
    bool longForm = false;
    if (!AtEnd(line, i)) {
      if (Word(line, i) != "long") return Fail(line.number, "`routine` takes only `long`");
      longForm = true;
    }
    if (!ExpectEndOfLine(line, i)) return false;
    std::vector<Bytes> records;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, "routine", &body)) return false;
      if (IsEnd(*body)) break;
      Bytes record;
      std::string error;
      if (body->tokens[0].kind == Token::Kind::kWord && body->tokens[0].text == "itemdef") {
        if (!ParseItemDefinitionRecord(*body, &record)) return false;
        records.push_back(std::move(record));
        continue;
      }
      RuleTokens tokens;
      if (!CollectRuleTokens(*body, 0, &tokens)) return false;
      if (!ParseRoutineRecord(tokens, &record, &error)) return Fail(body->number, error);
      records.push_back(std::move(record));
    }
    std::string error;
    if (!BuildRecordBlock(records, longForm, out, &error)) return Fail(line.number, error);
    return true;
  }

  bool ParseNamedEntry(const Line& line, std::size_t i, Bytes* out) {
    NamedEntrySource entry;
    const RuleTokens options = RuleTokensOf(line, i);
    for (std::size_t k = 0; k < options.size();) {
      const RuleToken& option = options[k++];
      if (!option.quoted && option.text == "name" && k < options.size()) {
        entry.hasName = true;
        entry.name = options[k++].text;
      } else if (!option.quoted && option.text == "words" && k + 3 <= options.size()) {
        for (std::uint16_t& w : entry.words) {
          std::int64_t v;
          if (options[k].quoted || !ParseInteger(options[k].text, &v) || v < -0x8000 || v > 0xFFFF)
            return Fail(line.number, "`words` takes three 16-bit numbers");
          w = static_cast<std::uint16_t>(v);
          ++k;
        }
      } else {
        return Fail(line.number, "`namedentry` takes `name TEXT` and `words W6 W8 W10`, found `" + option.text + "`");
      }
    }
    bool haveRoutine = false;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, "namedentry", &body)) return false;
      if (IsEnd(*body)) break;
      std::size_t j = 0;
      const std::string word = Word(*body, j);
      std::string error;
      if (word == "routine") {
        if (haveRoutine) return Fail(body->number, "a named entry holds one routine");
        haveRoutine = true;
        if (!ParseRoutine(*body, j, &entry.block)) return false;
        continue;
      }
      Bytes* target = word == "params" ? &entry.params : word == "locals" ? &entry.locals : nullptr;
      Bytes sub;
      if (word == "sub") target = &sub;
      if (target == nullptr)
        return Fail(body->number, "expected `params`, `locals`, `sub`, `routine` or `end` in a named entry, found `" +
                                      body->tokens[0].text + "`");
      RuleTokens tokens;
      if (!CollectRuleTokens(*body, j, &tokens)) return false;
      std::size_t k = 0;
      if (!ParseRuleFields(tokens, k, target, &error)) return Fail(body->number, error);
      if (word == "sub") entry.subRecords.push_back(std::move(sub));
    }
    if (!haveRoutine) return Fail(line.number, "a named entry needs its `routine`");
    std::string error;
    if (!BuildNamedEntry(entry, out, &error)) return Fail(line.number, error);
    return true;
  }

  // ---- interview data (tools/formlib/interview.h) ----

  // A number token of rule tokens within the range.
  bool RuleNumber(const RuleTokens& tokens, std::size_t& k, std::int64_t min, std::int64_t max, int line,
                  const std::string& what, std::int64_t* out) {
    if (k >= tokens.size() || tokens[k].quoted || !ParseInteger(tokens[k].text, out) || *out < min || *out > max)
      return Fail(line, what + " expects a number from " + std::to_string(min) + " to " + std::to_string(max));
    ++k;
    return true;
  }

  // One code term of rule tokens; with `kind` > 0 the term must be of that
  // kind and only its body is kept.
  bool RuleTerm(const RuleTokens& tokens, std::size_t& k, int line, int kind, Bytes* out) {
    Bytes term;
    std::string error;
    if (!ParseRuleTerm(tokens, k, &term, &error)) return Fail(line, error);
    if (kind > 0) {
      if (term[0] != kind) return Fail(line, "expected a term of kind " + std::to_string(kind));
      term.erase(term.begin());
    }
    out->insert(out->end(), term.begin(), term.end());
    return true;
  }

  // The items of a `pairs` or `data` body (or of the rest of the line),
  // encoded on their own.
  bool EncodedItems(const Line& line, std::size_t j, const std::string& what, Bytes* out) {
    std::vector<Item> items;
    if (!AtEnd(line, j) ? !ParseItems(line, j, &items) : !ParseItemBody(line.number, what, &items)) return false;
    Diagnostic diagnostic;
    if (!EncodeBlock(source_.name, items, false, out, &diagnostic)) {
      *error_ = diagnostic;
      return false;
    }
    return true;
  }

  // `itemdef N1 N2 N3 N4` and its body: record kind 52 of a routine.
  bool ParseItemDefinitionRecord(const Line& line, Bytes* out) {
    ItemDefinitionSource def;
    std::size_t i = 1;
    for (std::uint8_t& n : def.numbers) {
      std::int64_t v;
      if (!Number(line, i, 0, 0xFF, "`itemdef`", &v)) return false;
      n = static_cast<std::uint8_t>(v);
    }
    if (!ExpectEndOfLine(line, i)) return false;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, "itemdef", &body)) return false;
      if (IsEnd(*body)) break;
      std::size_t j = 0;
      const std::string word = Word(*body, j);
      if (word == "pairs") {
        if (def.hasPairs) return Fail(body->number, "an item definition has one text-pair set");
        def.hasPairs = true;
        if (!EncodedItems(*body, j, "pairs", &def.pairs)) return false;
        continue;
      }
      if (word == "data") {
        if (!EncodedItems(*body, j, "data", &def.data)) return false;
        continue;
      }
      if (word == "entry") {
        def.entries.emplace_back();
        if (!ParseItemEntry(*body, &def.entries.back())) return false;
        continue;
      }
      RuleTokens tokens;
      if (!CollectRuleTokens(*body, j, &tokens)) return false;
      std::size_t k = 0;
      if (word == "path") {
        def.hasPath = true;
        if (!RuleTerm(tokens, k, body->number, 7, &def.path)) return false;
      } else if (word == "code") {
        if (!def.code.empty()) return Fail(body->number, "an item definition has one `code`");
        if (!RuleTerm(tokens, k, body->number, 0, &def.code)) return false;
      } else if (word == "tail") {
        if (def.hasTail) return Fail(body->number, "an item definition has one `tail`");
        def.hasTail = true;
        if (!RuleTerm(tokens, k, body->number, 0, &def.tailCode) ||
            !RuleTerm(tokens, k, body->number, 51, &def.tailItem))
          return false;
      } else {
        return Fail(body->number, "expected `path`, `code`, `pairs`, `tail`, `data`, `entry` or `end` in `itemdef`, found `" +
                                      body->tokens[0].text + "`");
      }
      if (k != tokens.size()) return Fail(body->number, "unexpected `" + tokens[k].text + "` after the term");
    }
    std::string error;
    if (!BuildItemDefinition(def, out, &error)) return Fail(line.number, error);
    return true;
  }

  // `entry TYPE [numbers A B C D E] [text T] [code TERM] [group] [own FIELDS]`
  // and, with `group`, a body of nested entries.
  bool ParseItemEntry(const Line& line, ItemEntrySource* entry) {
    RuleTokens tokens;
    if (!CollectRuleTokens(line, 1, &tokens)) return false;
    std::size_t k = 0;
    std::int64_t v;
    if (!RuleNumber(tokens, k, 0, 0xFF, line.number, "`entry`", &v)) return false;
    entry->type = static_cast<std::uint8_t>(v);
    while (k < tokens.size()) {
      const RuleToken& option = tokens[k++];
      std::string error;
      if (option.quoted) return Fail(line.number, "unexpected text `" + option.text + "` in `entry`");
      if (option.text == "numbers") {
        for (int n = 0; n < 5; ++n) {
          if (!RuleNumber(tokens, k, 0, n == 3 ? 0xFFFF : 0xFF, line.number, "`numbers`", &v)) return false;
          if (n < 3) entry->numbers[n] = static_cast<std::uint8_t>(v);
          if (n == 3) entry->number4 = static_cast<std::uint16_t>(v);
          if (n == 4) entry->number5 = static_cast<std::uint8_t>(v);
        }
      } else if (option.text == "text" && k < tokens.size()) {
        entry->hasText = true;
        entry->text = tokens[k++].text;
      } else if (option.text == "code") {
        if (!RuleTerm(tokens, k, line.number, 0, &entry->code)) return false;
      } else if (option.text == "group") {
        entry->hasGroup = true;
      } else if (option.text == "own") {
        if (!ParseRuleFields(tokens, k, &entry->own, &error)) return Fail(line.number, error);
      } else {
        return Fail(line.number, "`entry` takes `numbers`, `text`, `code`, `group` and `own`, found `" + option.text + "`");
      }
    }
    if (!entry->hasGroup) return true;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, "entry ... group", &body)) return false;
      if (IsEnd(*body)) return true;
      std::size_t j = 0;
      if (Word(*body, j) != "entry") return Fail(body->number, "a group holds `entry` lines and ends with `end`");
      entry->group.emplace_back();
      if (!ParseItemEntry(*body, &entry->group.back())) return false;
    }
  }

  // `itemset ID parts A B C D E F [perblock N] [default ITEM]` and its body:
  // the set block and its part blocks, in the group.
  bool ParseItemSet(const Line& line, std::size_t i, GroupDef* group) {
    ItemSetSource set;
    std::int64_t v;
    if (!Number(line, i, 0, 0xFFFF, "`itemset`", &v)) return false;
    set.setId = static_cast<std::uint16_t>(v);
    bool haveParts = false;
    while (!AtEnd(line, i)) {
      const std::size_t at = i;
      const std::string option = Word(line, i);
      if (option == "parts") {
        for (std::uint16_t& id : set.ids) {
          if (!Number(line, i, 0, 0xFFFF, "`parts`", &v)) return false;
          id = static_cast<std::uint16_t>(v);
        }
        haveParts = true;
      } else if (option == "perblock") {
        if (!Number(line, i, 1, 0xFFFF, "`perblock`", &v)) return false;
        set.perBlock = static_cast<std::uint16_t>(v);
      } else if (option == "default") {
        set.hasDefault = true;
        set.defaultLine = line.number;
        if (!Text(line, i, "`default`", &set.defaultItem)) return false;
      } else {
        return Fail(line.number, "unknown `itemset` option `" + (AtEnd(line, at) ? std::string() : line.tokens[at].text) + "`");
      }
    }
    if (!haveParts) return Fail(line.number, "`itemset` needs `parts A B C D E F`");
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, "itemset", &body)) return false;
      if (IsEnd(*body)) break;
      std::size_t j = 0;
      const std::string word = Word(*body, j);
      if (word == "item") {
        set.items.emplace_back();
        if (!ParseInterviewItem(*body, j, &set.items.back())) return false;
      } else if (word == "named") {
        NamedRecordSource record;
        record.line = body->number;
        if (!Text(*body, j, "`named`", &record.name) || !ParseNamedEntry(*body, j, &record.entry)) return false;
        set.named.push_back(std::move(record));
      } else if (word == "entry") {
        set.entries.emplace_back();
        if (!ParseNamedEntry(*body, j, &set.entries.back())) return false;
      } else if (word == "key") {
        KeyIndexSource key;
        key.line = body->number;
        if (!Text(*body, j, "`key`", &key.key) || !CheckKey(body->number, key.key) ||
            !Number(*body, j, 0, 0xFFFF, "`key` (its number)", &v) || !Text(*body, j, "`key` (its item)", &key.item) ||
            !ExpectEndOfLine(*body, j))
          return false;
        key.number = static_cast<std::uint16_t>(v);
        set.keys.push_back(std::move(key));
      } else if (word == "list") {
        ItemListSource list;
        list.line = body->number;
        if (!Text(*body, j, "`list`", &list.first) || !CheckKey(body->number, list.first)) return false;
        if (!AtEnd(*body, j) && !(body->tokens[j].kind == Token::Kind::kWord && body->tokens[j].text == "items")) {
          list.hasSecond = true;
          if (!Text(*body, j, "`list`", &list.second) || !CheckKey(body->number, list.second)) return false;
        }
        if (Word(*body, j) != "items") return Fail(body->number, "expected `list KEY [KEY] items ITEM...`");
        while (!AtEnd(*body, j)) {
          list.items.emplace_back();
          if (!Text(*body, j, "`items`", &list.items.back())) return false;
        }
        set.itemLists.push_back(std::move(list));
      } else {
        return Fail(body->number, "expected `item`, `named`, `entry`, `key`, `list` or `end` in `itemset`, found `" +
                                      body->tokens[0].text + "`");
      }
    }
    std::vector<BuiltBlock> blocks;
    int where = 0;
    std::string error;
    if (!BuildItemSet(set, &blocks, &where, &error)) return Fail(where ? where : line.number, error);
    for (BuiltBlock& built : blocks) {
      BlockDef block;
      block.line = line.number;
      block.id = built.id;
      Item bytes = Scalar(Item::Kind::kHex, 0, line.number);
      bytes.bytes = std::move(built.bytes);
      block.items.push_back(std::move(bytes));
      group->blocks.push_back(std::move(block));
    }
    return true;
  }

  // `item NAME [values V0 V1 V2 V3 V4]` and its body.
  bool ParseInterviewItem(const Line& line, std::size_t i, InterviewItemSource* item) {
    item->line = line.number;
    if (!Text(line, i, "`item`", &item->name)) return false;
    if (!AtEnd(line, i)) {
      if (Word(line, i) != "values") return Fail(line.number, "`item NAME` takes only `values V0 V1 V2 V3 V4`");
      for (std::uint8_t& value : item->values) {
        std::int64_t v;
        if (!Number(line, i, 0, 0xFF, "`values`", &v)) return false;
        value = static_cast<std::uint8_t>(v);
      }
    }
    if (!ExpectEndOfLine(line, i)) return false;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, "item", &body)) return false;
      if (IsEnd(*body)) return true;
      std::size_t j = 0;
      const std::string word = Word(*body, j);
      const int text = word == "first" ? 0 : word == "second" ? 1 : word == "third" ? 2 : -1;
      const int list = word == "list1" ? 0 : word == "list2" ? 1 : word == "list3" ? 2 : -1;
      if (text >= 0) {
        item->hasText[text] = true;
        if (!Text(*body, j, "`" + word + "`", &item->texts[text]) || !ExpectEndOfLine(*body, j)) return false;
      } else if (list >= 0) {
        while (!AtEnd(*body, j)) {
          item->lists[list].emplace_back();
          if (!Text(*body, j, "`" + word + "`", &item->lists[list].back())) return false;
          if (list == 2 && !CheckKey(body->number, item->lists[list].back())) return false;
        }
      } else if (word == "code") {
        if (item->hasCode) return Fail(body->number, "an item has one `code`");
        item->hasCode = true;
        RuleTokens tokens;
        std::size_t k = 0;
        if (!CollectRuleTokens(*body, j, &tokens) || !RuleTerm(tokens, k, body->number, 8, &item->code)) return false;
        if (k != tokens.size()) return Fail(body->number, "unexpected `" + tokens[k].text + "` after the term");
      } else if (word == "numbers") {
        InterviewItemSource::Numbers numbers;
        numbers.line = body->number;
        if (!Text(*body, j, "`numbers`", &numbers.key) || !CheckKey(body->number, numbers.key)) return false;
        while (!AtEnd(*body, j)) {
          std::int64_t v;
          if (!Number(*body, j, 0, 0xFFFF, "`numbers`", &v)) return false;
          numbers.numbers.push_back(static_cast<std::uint16_t>(v));
        }
        item->numberLists.push_back(std::move(numbers));
      } else if (word == "prompt") {
        while (!AtEnd(*body, j)) {
          InterviewItemSource::PromptPart part;
          if (body->tokens[j].kind == Token::Kind::kString) {
            part.literal = true;
            part.text = body->tokens[j++].text;
          } else {
            std::int64_t v;
            if (!Number(*body, j, 0, 0xFFFE, "`prompt` (a reference)", &v)) return false;
            part.reference = static_cast<std::uint16_t>(v);
          }
          item->prompt.push_back(std::move(part));
        }
      } else {
        return Fail(body->number, "expected `first`, `second`, `third`, `code`, `numbers`, `prompt`, `list1`, `list2`, "
                                  "`list3` or `end` in `item`, found `" + body->tokens[0].text + "`");
      }
    }
  }

  bool ParseHex(const Line& line, std::size_t& i, Item* item) {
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

  bool CheckKey(int line, const std::string& key) {
    if (key.size() > 8) return Fail(line, "key `" + key + "` is longer than eight characters");
    for (char c : key) {
      if (std::islower(static_cast<unsigned char>(c)))
        return Fail(line, "key `" + key + "` has lower-case letters; keys are upper case");
    }
    return true;
  }

  // A body of item lines up to `end`: each line is a run of items or opens a
  // nested table.
  bool ParseItemBody(int openLine, const std::string& what, std::vector<Item>* items) {
    for (;;) {
      const Line* line;
      if (!NextBodyLine(openLine, what, &line)) return false;
      if (IsEnd(*line)) return true;
      std::size_t i = 0;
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

  bool ParseItems(const Line& line, std::size_t& i, std::vector<Item>* items) {
    while (!AtEnd(line, i)) {
      const Token& tok = line.tokens[i];
      const std::string word = Word(line, i);
      Item item;
      item.line = line.number;
      if (word == "byte" || word == "word" || word == "long" || word == "be16" || word == "be32" ||
          word == "zero") {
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
        const std::size_t textSize = text.size() < 255 ? 1 + text.size() : 3 + text.size();
        if (word == "sizedkey" && 1 + key.size() + textSize > 255)
          return Fail(line.number, "a `sizedkey` entry holds at most 255 bytes after its length byte");
        if (word == "sizedkey") items->push_back(Scalar(Item::Kind::kByte, static_cast<std::int64_t>(1 + key.size() + textSize), line.number));
        items->push_back(Scalar(Item::Kind::kByte, static_cast<std::int64_t>(key.size()), line.number));
        item.kind = Item::Kind::kChars;
        item.text = key;
        if (word == "sizedkey") {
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
        while (!AtEnd(line, i) && IsNumber(line.tokens[i])) {
          Element e;
          e.line = line.number;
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
          const std::string what = k < tokens.size() && !tokens[k].quoted ? tokens[k].text : "";
          ++k;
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
        if (!CollectRuleTokens(line, i - 1, &tokens)) return false;
        std::size_t k = 0;
        std::string error;
        if (!ParseRuleFields(tokens, k, &item.bytes, &error)) return Fail(line.number, error);
        i = line.tokens.size();
      } else if (word == "table" || word == "fixed" || word == "texts" || word == "routine" || word == "namedentry") {
        return Fail(line.number, "`" + word + "` starts a line of its own");
      } else {
        return Fail(line.number, "unknown item `" + tok.text + "`");
      }
      items->push_back(std::move(item));
    }
    return true;
  }

  // A table opener at token `at` and its body.
  bool ParseTable(const Line& line, std::size_t at, Item* table) {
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
          if (!Number(*body, j, -0x8000, 0xFFFF, "`tag`", &tag)) return false;
          if (!record || table->tableKind != 3)
            return Fail(body->number, "`tag` is the first half of a kind-3 index entry; this table is not kind 3");
          e.tag = static_cast<std::uint16_t>(tag);
          e.hasTag = true;
        }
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
    return Fail(line.number, "unknown table `" + kind + "`");
  }

  bool ParseTableOptions(const Line& line, std::size_t& i, Item* table, bool allowKeyed) {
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
  bool ParseFields(const Line& line, std::size_t i, Item* table) {
    table->kind = Item::Kind::kFixedTable;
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
      e.items.push_back(std::move(key));
      e.items.push_back(Scalar(Item::Kind::kByte, type, body->number));
      e.items.push_back(Scalar(Item::Kind::kByte, kind, body->number));
      e.items.push_back(Scalar(Item::Kind::kLong, attr, body->number));
      table->elements.push_back(std::move(e));
    }
  }

  // Table directory: a little-endian count and 16-byte records: key, first
  // and last field number, two further words.
  bool ParseTableDirectory(const Line& line, std::size_t i, Item* table) {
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
        if (!Number(*body, j, n < 2 ? 1 : -0x8000, 0xFFFF, "`" + name + "`", &values[n])) return false;
        if (n < 2) have[n] = true;
      }
      if (!have[0] || !have[1]) return Fail(body->number, "a table needs `first` and `last`");
      if (values[1] < values[0]) return Fail(body->number, "a table's `last` field is before its `first`");
      Element e;
      e.line = body->number;
      e.items.push_back(std::move(key));
      for (std::int64_t v : values) e.items.push_back(Scalar(Item::Kind::kWord, v, body->number));
      table->elements.push_back(std::move(e));
    }
  }

  // Field order: a version word (1), the offsets of five tables from the
  // block start, then the tables. A: the positions {first, second}, where a
  // first word of -536 makes the second the index of a word list in B. B:
  // record table of kind 1 of {value, fixed table of words}. C {field,
  // position}, D {field, row, position} and E {field, position, secondary}:
  // fixed tables sorted by field (D by field and row), which the compiler
  // sorts.
  bool ParseFieldOrder(int openLine, std::vector<Item>* items) {
    Item tables[5];
    for (Item& t : tables) t.kind = Item::Kind::kFixedTable, t.line = openLine;
    tables[1].kind = Item::Kind::kRecordTable;
    tables[1].tableKind = 1;
    for (;;) {
      const Line* line;
      if (!NextBodyLine(openLine, "fieldorder", &line)) return false;
      if (IsEnd(*line)) break;
      std::size_t j = 0;
      const std::string word = Word(*line, j);
      Element e;
      e.line = line->number;
      std::int64_t v[3] = {0, 0, 0};
      auto words = [&](int n, std::initializer_list<const char*> names) {
        static const std::map<std::string, std::string> kUsage = {
            {"position", "`position FIRST SECOND`"},
            {"field", "`field F position P`"},
            {"cell", "`cell F row R position P`"},
            {"row", "`row F position P secondary S`"}};
        int k = 0;
        for (const char* name : names) {
          if (k > 0 && *name && Word(*line, j) != name) return Fail(line->number, "expected " + kUsage.at(word));
          if (!Number(*line, j, -0x8000, 0xFFFF, "`" + word + "`", &v[k])) return false;
          ++k;
        }
        for (int m = 0; m < n; ++m) e.items.push_back(Scalar(Item::Kind::kWord, v[m], line->number));
        return ExpectEndOfLine(*line, j);
      };
      int table;
      if (word == "position") {
        table = 0;
        if (!words(2, {"", ""})) return false;
      } else if (word == "list") {
        // {-536, next list index} in A, and the list itself in B.
        Element list;
        list.line = line->number;
        if (!Number(*line, j, -0x8000, 0xFFFF, "`list`", &v[0])) return false;
        list.items.push_back(Scalar(Item::Kind::kWord, v[0], line->number));
        if (Word(*line, j) != "words") return Fail(line->number, "`list VALUE words N...`");
        j -= 1;
        if (!ParseItems(*line, j, &list.items)) return false;
        if (list.items.size() != 2 || list.items[1].kind != Item::Kind::kFixedTable)
          return Fail(line->number, "`list VALUE words N...`");
        e.items.push_back(Scalar(Item::Kind::kWord, 0xFDE8, line->number));
        e.items.push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(tables[1].elements.size()), line->number));
        tables[1].elements.push_back(std::move(list));
        table = 0;
      } else if (word == "field") {
        table = 2;
        if (!words(2, {"", "position"})) return false;
      } else if (word == "cell") {
        table = 3;
        if (!words(3, {"", "row", "position"})) return false;
      } else if (word == "row") {
        table = 4;
        if (!words(3, {"", "position", "secondary"})) return false;
      } else {
        return Fail(line->number, "expected `position`, `list`, `field`, `cell`, `row` or `end` in a field order, found `" +
                                      line->tokens[0].text + "`");
      }
      tables[table].elements.push_back(std::move(e));
    }
    // Sort C and E by field, D by field and row (unsigned), refusing doubles.
    for (int t = 2; t < 5; ++t) {
      const int keyWords = t == 3 ? 2 : 1;
      auto key = [keyWords](const Element& e) {
        std::uint32_t k = 0;
        for (int n = 0; n < keyWords; ++n) k = (k << 16) | static_cast<std::uint16_t>(e.items[static_cast<std::size_t>(n)].value);
        return k;
      };
      std::stable_sort(tables[t].elements.begin(), tables[t].elements.end(),
                       [&](const Element& a, const Element& b) { return key(a) < key(b); });
      for (std::size_t n = 1; n < tables[t].elements.size(); ++n) {
        if (key(tables[t].elements[n]) == key(tables[t].elements[n - 1]))
          return Fail(tables[t].elements[n].line, "this field order entry repeats the one at line " +
                                                      std::to_string(tables[t].elements[n - 1].line));
      }
    }
    static const char* const kMarks[5] = {"A", "B", "C", "D", "E"};
    items->push_back(Scalar(Item::Kind::kWord, 1, openLine));
    for (const char* mark : kMarks) {
      Item offset = Scalar(Item::Kind::kOffset16, 0, openLine);
      offset.text = mark;
      items->push_back(std::move(offset));
    }
    for (int t = 0; t < 5; ++t) {
      Item mark = Scalar(Item::Kind::kMark, 0, openLine);
      mark.text = kMarks[t];
      items->push_back(std::move(mark));
      items->push_back(std::move(tables[t]));
    }
    return true;
  }

  // Help-topic group: version word 2, the name as a counted text, the base
  // text block, a fixed table of thresholds.
  bool ParseHelpGroup(const Line& line, std::size_t i, std::vector<Item>* items) {
    Item name = Scalar(Item::Kind::kText, 0, line.number);
    std::int64_t base;
    if (!Text(line, i, "`helpgroup`", &name.text)) return false;
    if (Word(line, i) != "base") return Fail(line.number, "`helpgroup NAME base N thresholds N...`");
    if (!Number(line, i, 0, 0xFFFF, "`base`", &base)) return false;
    if (Word(line, i) != "thresholds") return Fail(line.number, "`helpgroup NAME base N thresholds N...`");
    items->push_back(Scalar(Item::Kind::kWord, 2, line.number));
    items->push_back(std::move(name));
    items->push_back(Scalar(Item::Kind::kWord, base, line.number));
    i -= 1;
    const std::size_t before = items->size();
    const Line words = [&] {
      Line copy = line;
      copy.tokens[i].text = "words";
      return copy;
    }();
    if (!ParseItems(words, i, items)) return false;
    if (items->size() != before + 1) return Fail(line.number, "`thresholds` takes only numbers");
    return true;
  }

  // Blocks read by key: field labels (2100), the link block (1500), a
  // 32-bit value (2401), table settings (2165), field records with text
  // numbers (2180), and records of two keys and a text (4156, 4157).
  bool ParseKeyedContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
    if (kind == "value") {
      Item value = Scalar(Item::Kind::kLong, 0, line.number);
      if (!Number(line, i, 0, 0xFFFFFFFFLL, "`value`", &value.value)) return false;
      items->push_back(std::move(value));
      return ExpectEndOfLine(line, i);
    }
    if (!ExpectEndOfLine(line, i)) return false;
    Item table;
    table.line = line.number;
    Item links;  // the second table of a link block
    links.kind = Item::Kind::kFixedTable;
    links.line = line.number;
    table.kind = Item::Kind::kFixedTable;
    if (kind == "labels") table.kind = Item::Kind::kRecordTable, table.tableKind = 1;
    if (kind == "keytexts") table.kind = Item::Kind::kRecordTable, table.tableKind = 0;
    table.keyed = kind == "labels" || kind == "settings" || kind == "fieldtexts";
    const std::string lineWord = kind == "labels" ? "label" : kind == "settings" ? "table"
                                 : kind == "keytexts" ? "record" : "field";
    for (;;) {
      const Line* body;
      if (!NextBodyLine(line.number, kind, &body)) return false;
      if (IsEnd(*body)) break;
      std::size_t j = 0;
      const std::string word = Word(*body, j);
      Element e;
      e.line = body->number;
      auto scalar = [&](Item::Kind k, std::int64_t v) { e.items.push_back(Scalar(k, v, body->number)); };
      auto keyItem = [&](const std::string& what) {
        Item key;
        key.kind = Item::Kind::kKey;
        key.line = body->number;
        if (!Text(*body, j, what, &key.text) || !CheckKey(body->number, key.text)) return false;
        e.items.push_back(std::move(key));
        return true;
      };
      // Named numbers after the line's leading ones.
      auto options = [&](std::initializer_list<const char*> names, std::int64_t* values, bool* given) {
        while (!AtEnd(*body, j)) {
          const std::size_t at = j;
          const std::string name = Word(*body, j);
          int n = 0, found = -1;
          for (const char* candidate : names) {
            if (name == candidate) found = n;
            ++n;
          }
          if (found < 0) {
            std::string list;
            for (const char* candidate : names) list += std::string(list.empty() ? "" : ", ") + "`" + candidate + "`";
            return Fail(body->number, "`" + lineWord + "` takes " + list + ", found `" + body->tokens[at].text + "`");
          }
          if (!Number(*body, j, -0x8000, 0xFFFF, "`" + name + "`", &values[found])) return false;
          given[found] = true;
        }
        return true;
      };
      if (kind == "links" && word == "form") {
        std::int64_t values[2] = {0, 0};
        bool given[2] = {false, false};
        if (!keyItem("`form`") || !options({"flag", "word"}, values, given)) return false;
        if (values[0] < -0x80 || values[0] > 0xFF) return Fail(body->number, "a form's `flag` is one byte");
        scalar(Item::Kind::kByte, values[0]);
        scalar(Item::Kind::kWord, values[1]);
        table.elements.push_back(std::move(e));
        continue;
      }
      if (word != lineWord)
        return Fail(body->number, "expected `" + lineWord + (kind == "links" ? "` or `form" : "") + "` or `end` in `" +
                                      kind + "`, found `" + body->tokens[0].text + "`");
      std::int64_t n = 0;
      if (kind == "labels") {
        std::string text;
        if (!Number(*body, j, 1, 0xFFFF, "`label`", &n) || !Text(*body, j, "`label` (its text)", &text) ||
            !ExpectEndOfLine(*body, j))
          return false;
        scalar(Item::Kind::kWord, n);
        Item t;
        t.kind = Item::Kind::kText;
        t.line = body->number;
        t.text = text;
        e.items.push_back(std::move(t));
      } else if (kind == "keytexts") {
        std::string text;
        if (!keyItem("`record`") || !keyItem("`record` (second key)") || !Text(*body, j, "`record` (its text)", &text) ||
            !ExpectEndOfLine(*body, j))
          return false;
        Item t;
        t.kind = Item::Kind::kText;
        t.line = body->number;
        t.text = text;
        e.items.push_back(std::move(t));
      } else if (kind == "links") {
        // One record per field of the form, in field order: `field none`,
        // or `field FORMINDEX FIELD [flag N]`.
        if (!AtEnd(*body, j) && body->tokens[j].kind == Token::Kind::kWord && body->tokens[j].text == "none") {
          ++j;
          if (!ExpectEndOfLine(*body, j)) return false;
          scalar(Item::Kind::kWord, 0xFFFF);
          scalar(Item::Kind::kWord, 0);
          scalar(Item::Kind::kByte, 0);
        } else {
          std::int64_t form = 0, field = 0, values[1] = {0};
          bool given[1] = {false};
          if (!Number(*body, j, 0, 0xFFFE, "`field` (forms record)", &form) ||
              !Number(*body, j, 0, 0xFFFF, "`field` (linked field)", &field) || !options({"flag"}, values, given))
            return false;
          if (values[0] < -0x80 || values[0] > 0xFF) return Fail(body->number, "a link's `flag` is one byte");
          scalar(Item::Kind::kWord, form);
          scalar(Item::Kind::kWord, field);
          scalar(Item::Kind::kByte, values[0]);
        }
        links.elements.push_back(std::move(e));
        continue;
      } else if (kind == "settings") {
        // block 2165: {table number, byte 0, byte 1, flag, sort field}
        std::int64_t values[3] = {0, 0, 0};
        bool given[3] = {false, false, false};
        if (!Number(*body, j, 1, 0xFFFF, "`table`", &n) || !options({"byte0", "byte1", "sortfield"}, values, given))
          return false;
        for (int k = 0; k < 2; ++k) {
          if (values[k] < -0x80 || values[k] > 0xFF) return Fail(body->number, "`byte0` and `byte1` are single bytes");
        }
        scalar(Item::Kind::kWord, n);
        scalar(Item::Kind::kByte, values[0]);
        scalar(Item::Kind::kByte, values[1]);
        scalar(Item::Kind::kByte, given[2] ? 1 : 0);
        scalar(Item::Kind::kWord, values[2]);
      } else {
        // block 2180: {field index, A, B, text number T, presence flags}
        std::int64_t values[3] = {0, 0, 0};
        bool given[3] = {false, false, false};
        if (!Number(*body, j, 1, 0xFFFF, "`field`", &n) || !options({"a", "b", "text"}, values, given)) return false;
        scalar(Item::Kind::kWord, n);
        for (int k = 0; k < 3; ++k) scalar(Item::Kind::kWord, values[k]);
        scalar(Item::Kind::kByte, (given[0] ? 1 : 0) | (given[1] ? 2 : 0) | (given[2] ? 4 : 0));
      }
      table.elements.push_back(std::move(e));
    }
    items->push_back(std::move(table));
    if (kind == "links") items->push_back(std::move(links));
    return true;
  }

  // Calculation data: the container stamp (8001), text triples (8006), name
  // lists (3100, 3105), the name index (3110), keyed offsets (2600), keyed
  // values (3000), key lists (4160) and two-data records (8000).
  bool ParseCalcContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
    const int at = line.number;
    auto text = [&](const std::string& s) {
      Item t = Scalar(Item::Kind::kChars, 0, at);
      t.text = s;
      return t;
    };
    auto key = [&](const std::string& s, int where) {
      Item k = Scalar(Item::Kind::kKey, 0, where);
      k.text = s;
      return k;
    };
    // The eight bytes a name is stored and compared as.
    auto padded = [](const std::string& s) {
      std::string k = s.substr(0, 8);
      k.resize(8, ' ');
      return k;
    };
    bool big = false;
    auto bigOption = [&]() {
      if (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord && line.tokens[i].text == "big") {
        big = true;
        ++i;
      }
      return ExpectEndOfLine(line, i);
    };
    auto scalar = [&](Item::Kind k, std::int64_t v) {
      Item s = Scalar(k, v, at);
      if (big && k == Item::Kind::kWord) s.kind = Item::Kind::kBe16;
      return s;
    };

    if (kind == "stamp") {
      std::int64_t stamp, version = 2;
      if (!Number(line, i, 0, 0xFFFFFFFFLL, "`stamp`", &stamp)) return false;
      if (!AtEnd(line, i)) {
        if (Word(line, i) != "version") return Fail(at, "`stamp N [version V]`");
        if (!Number(line, i, 0, 0xFFFF, "`version`", &version)) return false;
      }
      items->push_back(Scalar(Item::Kind::kWord, version, at));
      items->push_back(Scalar(Item::Kind::kLong, stamp, at));
      return ExpectEndOfLine(line, i);
    }
    if (kind == "keylist") {
      Item table = Scalar(Item::Kind::kFixedTable, 0, at);
      while (!AtEnd(line, i)) {
        Element e;
        e.line = at;
        std::string k;
        if (!Text(line, i, "`keylist`", &k) || !CheckKey(at, k)) return false;
        e.items.push_back(key(k, at));
        table.elements.push_back(std::move(e));
      }
      items->push_back(std::move(table));
      return true;
    }
    if (kind == "triples") {
      if (!ExpectEndOfLine(line, i)) return false;
      std::vector<std::string> texts;
      for (;;) {
        const Line* body;
        if (!NextBodyLine(at, kind, &body)) return false;
        if (IsEnd(*body)) break;
        std::size_t j = 0;
        if (Word(*body, j) != "triple") return Fail(body->number, "expected `triple NAME KEY TEXT` or `end`");
        for (int n = 0; n < 3; ++n) {
          std::string s;
          if (!Text(*body, j, "`triple`", &s)) return false;
          if (s.find('\0') != std::string::npos) return Fail(body->number, "a triple's texts end at a zero byte; they cannot hold one");
          texts.push_back(s);
        }
        if (!ExpectEndOfLine(*body, j)) return false;
      }
      if (texts.size() / 3 > 0xFFFF) return Fail(at, "too many triples");
      items->push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(texts.size() / 3), at));
      std::size_t offset = 0;
      for (const std::string& s : texts) {
        if (offset > 0xFFFF) return Fail(at, "the triples' texts lie beyond a 16-bit offset");
        items->push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(offset), at));
        offset += s.size() + 1;
      }
      for (const std::string& s : texts) {
        items->push_back(text(s));
        items->push_back(Scalar(Item::Kind::kByte, 0, at));
      }
      return true;
    }
    if (kind == "names" || kind == "nametexts" || kind == "offsets" || kind == "pairs" || kind == "twodata") {
      if (!bigOption()) return false;
      if (big && (kind == "pairs" || kind == "twodata")) return Fail(at, "`" + kind + "` is always little-endian");
      Item table = Scalar(kind == "names" ? Item::Kind::kFixedTable : Item::Kind::kRecordTable, 0, at);
      table.order = big ? Item::Order::kBig : Item::Order::kLittle;
      std::vector<std::pair<std::string, int>> names;
      std::vector<std::pair<std::uint32_t, int>> pairs;
      std::vector<Item> records;
      static const std::map<std::string, std::string> kUsage = {
          {"names", "`name NAME`"}, {"nametexts", "`entry KEY NAME TEXT`"}, {"offsets", "`entry KEY ITEMS...`"},
          {"pairs", "`pair KEY VALUE`"}, {"twodata", "`record WORD FIRST SECOND`"}};
      for (;;) {
        const Line* body;
        if (!NextBodyLine(at, kind, &body)) return false;
        if (IsEnd(*body)) break;
        std::size_t j = 0;
        const std::string word = Word(*body, j);
        const std::string& usage = kUsage.at(kind);
        if (word != usage.substr(1, usage.find_first_of(" `", 1) - 1))
          return Fail(body->number, "expected " + usage + " or `end` in `" + kind + "`");
        Element e;
        e.line = body->number;
        std::int64_t k = 0, v = 0;
        std::string name, value;
        if (kind == "names") {
          if (!Text(*body, j, "`name`", &name) || !CheckKey(body->number, name) || !ExpectEndOfLine(*body, j)) return false;
          names.emplace_back(padded(name), body->number);
        } else if (kind == "pairs") {
          if (!Number(*body, j, 0, 0xFFFF, "`pair` (key)", &k) || !Number(*body, j, 0, 0xFFFF, "`pair` (value)", &v) ||
              !ExpectEndOfLine(*body, j))
            return false;
          pairs.emplace_back(static_cast<std::uint32_t>(k << 16 | v), body->number);
        } else if (kind == "nametexts") {
          if (!Number(*body, j, 0, 0xFFFF, "`entry` (key)", &k) || !Text(*body, j, "`entry` (name)", &name) ||
              !CheckKey(body->number, name) || !Text(*body, j, "`entry` (text)", &value) || !ExpectEndOfLine(*body, j))
            return false;
          if (value.size() > 254) return Fail(body->number, "an entry's text holds at most 254 characters");
          e.items.push_back(scalar(Item::Kind::kWord, k));
          e.items.push_back(key(name, body->number));
          e.items.push_back(Scalar(Item::Kind::kByte, static_cast<std::int64_t>(value.size()), body->number));
          e.items.push_back(text(value));
          table.elements.push_back(std::move(e));
        } else if (kind == "twodata") {
          if (!Number(*body, j, -0x8000, 0xFFFF, "`record`", &k) || !Text(*body, j, "`record` (first)", &name) ||
              !Text(*body, j, "`record` (second)", &value) || !ExpectEndOfLine(*body, j))
            return false;
          e.items.push_back(Scalar(Item::Kind::kWord, k, body->number));
          for (const std::string* run : {&name, &value}) {
            e.items.push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(run->size()), body->number));
            e.items.push_back(text(*run));
          }
          table.elements.push_back(std::move(e));
        } else {
          // offsets: the entry's key and the offset of its record, which
          // follows the entries.
          if (!Number(*body, j, 0, 0xFFFF, "`entry` (key)", &k)) return false;
          const std::string mark = "entry." + std::to_string(records.size());
          Item offset = Scalar(Item::Kind::kOffset16, 0, body->number);
          offset.text = mark;
          offset.order = table.order;
          Item markItem = Scalar(Item::Kind::kMark, 0, body->number);
          markItem.text = mark;
          records.push_back(std::move(markItem));
          if (AtEnd(*body, j)) {
            if (!ParseItemBody(body->number, "entry", &records)) return false;
          } else if (!ParseItems(*body, j, &records)) {
            return false;
          }
          e.items.push_back(scalar(Item::Kind::kWord, k));
          e.items.push_back(std::move(offset));
          table.elements.push_back(std::move(e));
        }
      }
      if (kind == "names") {
        std::sort(names.begin(), names.end());
        for (std::size_t n = 0; n < names.size(); ++n) {
          if (n > 0 && names[n].first == names[n - 1].first)
            return Fail(names[n].second, "this name repeats the one at line " + std::to_string(names[n - 1].second));
          Element e;
          e.line = names[n].second;
          e.items.push_back(key(names[n].first, names[n].second));
          table.elements.push_back(std::move(e));
        }
      }
      if (kind == "pairs") {
        // Sorted by key, then value, as the pair search needs.
        std::sort(pairs.begin(), pairs.end());
        for (auto& [kv, where] : pairs) {
          Element e;
          e.line = where;
          e.items.push_back(Scalar(Item::Kind::kWord, kv >> 16, where));
          e.items.push_back(Scalar(Item::Kind::kWord, kv & 0xFFFF, where));
          table.elements.push_back(std::move(e));
        }
      }
      if (kind == "offsets" || kind == "pairs") {
        // A count and 4-byte entries: a fixed table of the entries.
        table.kind = Item::Kind::kFixedTable;
      }
      items->push_back(std::move(table));
      for (Item& r : records) items->push_back(std::move(r));
      return true;
    }
    // nameindex: named tables of named lists of byte pairs, both sorted.
    if (!ExpectEndOfLine(line, i)) return false;
    struct List {
      std::string name;
      int line;
      std::vector<std::int64_t> bytes;
    };
    struct Table {
      std::string name;
      int line;
      std::vector<List> lists;
    };
    std::vector<Table> tables;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(at, kind, &body)) return false;
      if (IsEnd(*body)) break;
      std::size_t j = 0;
      const std::string word = Word(*body, j);
      std::string name;
      if (word == "table") {
        if (!Text(*body, j, "`table`", &name) || !CheckKey(body->number, name) || !ExpectEndOfLine(*body, j)) return false;
        tables.push_back({name, body->number, {}});
        for (;;) {
          const Line* inner;
          if (!NextBodyLine(body->number, "table", &inner)) return false;
          if (IsEnd(*inner)) break;
          std::size_t m = 0;
          List list;
          list.line = inner->number;
          if (Word(*inner, m) != "list" || !Text(*inner, m, "`list`", &list.name) ||
              !CheckKey(inner->number, list.name) || Word(*inner, m) != "bytes")
            return Fail(inner->number, "expected `list NAME bytes B...` or `end` in a name index table");
          while (!AtEnd(*inner, m)) {
            std::int64_t b;
            if (!Number(*inner, m, 0, 0xFF, "`bytes`", &b)) return false;
            list.bytes.push_back(b);
          }
          if (list.bytes.size() % 2 != 0) return Fail(inner->number, "`bytes` lists pairs of bytes");
          tables.back().lists.push_back(std::move(list));
        }
      } else {
        return Fail(body->number, "expected `table NAME` or `end` in `nameindex`");
      }
    }
    auto byName = [&](const auto& a, const auto& b) { return padded(a.name) < padded(b.name); };
    auto counted = [&](const std::string& name, int where) {
      Item t = Scalar(Item::Kind::kText, 0, where);
      t.text = name;
      return t;
    };
    std::sort(tables.begin(), tables.end(), byName);
    Item outer = Scalar(Item::Kind::kRecordTable, 0, at);
    outer.tableKind = 2;
    for (std::size_t n = 0; n < tables.size(); ++n) {
      Table& t = tables[n];
      if (n > 0 && padded(t.name) == padded(tables[n - 1].name))
        return Fail(t.line, "this table repeats the one at line " + std::to_string(tables[n - 1].line));
      std::sort(t.lists.begin(), t.lists.end(), byName);
      Item inner = Scalar(Item::Kind::kRecordTable, 0, t.line);
      inner.tableKind = 2;
      for (std::size_t m = 0; m < t.lists.size(); ++m) {
        const List& l = t.lists[m];
        if (m > 0 && padded(l.name) == padded(t.lists[m - 1].name))
          return Fail(l.line, "this list repeats the one at line " + std::to_string(t.lists[m - 1].line));
        Element e;
        e.line = l.line;
        e.items.push_back(counted(l.name, l.line));
        e.items.push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(l.bytes.size() / 2), l.line));
        for (std::int64_t b : l.bytes) e.items.push_back(Scalar(Item::Kind::kByte, b, l.line));
        inner.elements.push_back(std::move(e));
      }
      Element e;
      e.line = t.line;
      e.items.push_back(counted(t.name, t.line));
      e.items.push_back(std::move(inner));
      outer.elements.push_back(std::move(e));
    }
    items->push_back(Scalar(Item::Kind::kWord, 2, at));
    items->push_back(std::move(outer));
    return true;
  }

  // ---- diagnostic code index and formula blocks ----

  // `codeindex NAME [shared]` (block 3406) and `formula [big]` (formula
  // blocks), each with its body.
  bool ParseCodeContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
    if (kind == "codeindex") return ParseCodeIndex(line, i, items);
    return ParseFormula(line, i, items);
  }

  // Version pair, the payload offsets of the name and of both name tables,
  // the counted name, then the tables: record tables with a big-endian
  // 16-bit offset index of {16-bit record index, counted routine name},
  // sorted by name (bytewise, a shorter name before a longer one it begins).
  // `shared` writes one table for both.
  bool ParseCodeIndex(const Line& line, std::size_t i, std::vector<Item>* items) {
    const int at = line.number;
    std::string name;
    if (!Text(line, i, "`codeindex`", &name)) return false;
    if (name.size() > kMaxText) return Fail(at, "the code block's name is longer than a counted text holds");
    bool shared = false;
    if (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord && line.tokens[i].text == "shared") {
      shared = true;
      ++i;
    }
    if (!ExpectEndOfLine(line, i)) return false;
    struct Entry {
      std::string name;
      std::int64_t record;
      int line;
    };
    std::vector<Entry> tables[2];
    for (;;) {
      const Line* body;
      if (!NextBodyLine(at, "codeindex", &body)) return false;
      if (IsEnd(*body)) break;
      std::size_t j = 0;
      const std::string word = Word(*body, j);
      if (word != "first" && (word != "second" || shared))
        return Fail(body->number, shared ? "expected `first RECORD NAME` or `end` in a shared `codeindex`"
                                         : "expected `first RECORD NAME`, `second RECORD NAME` or `end` in `codeindex`");
      Entry e;
      e.line = body->number;
      if (!Number(*body, j, 0, 0xFFFF, "`" + word + "` (record)", &e.record) ||
          !Text(*body, j, "`" + word + "` (name)", &e.name) || !ExpectEndOfLine(*body, j))
        return false;
      if (e.name.size() > kMaxText) return Fail(body->number, "a routine name is longer than a counted text holds");
      tables[word == "second" ? 1 : 0].push_back(std::move(e));
    }
    auto mark = [&](const std::string& m) {
      Item item = Scalar(Item::Kind::kMark, 0, at);
      item.text = "codeindex." + m;
      return item;
    };
    auto offset = [&](const std::string& m) {
      Item item = Scalar(Item::Kind::kOffset16, 0, at);
      item.text = "codeindex." + m;
      item.base = "codeindex.payload";
      return item;
    };
    Item pair = Scalar(Item::Kind::kVersionPair, 0x01008000, at);
    pair.value2 = 0x01008000;
    items->push_back(std::move(pair));
    items->push_back(mark("payload"));
    items->push_back(offset("name"));
    items->push_back(offset("first"));
    items->push_back(offset(shared ? "first" : "second"));
    items->push_back(mark("name"));
    Item counted = Scalar(Item::Kind::kText, 0, at);
    counted.text = name;
    items->push_back(std::move(counted));
    for (int t = 0; t < (shared ? 1 : 2); ++t) {
      std::vector<Entry>& entries = tables[t];
      // std::string orders bytes as unsigned and a prefix first, as the
      // lookup's binary search does.
      std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
      Item table = Scalar(Item::Kind::kRecordTable, 0, at);
      table.tableKind = 1;
      table.order = Item::Order::kBig;
      for (std::size_t n = 0; n < entries.size(); ++n) {
        if (n > 0 && entries[n].name == entries[n - 1].name)
          return Fail(entries[n].line, "this name repeats the one at line " + std::to_string(entries[n - 1].line));
        Element e;
        e.line = entries[n].line;
        e.items.push_back(Scalar(Item::Kind::kWord, entries[n].record, e.line));
        Item text = Scalar(Item::Kind::kText, 0, e.line);
        text.text = entries[n].name;
        e.items.push_back(std::move(text));
        table.elements.push_back(std::move(e));
      }
      items->push_back(mark(t == 0 ? "first" : "second"));
      items->push_back(std::move(table));
    }
    return true;
  }

  // Header {first token, token bytes, A, B, flag byte, E}, the byte array,
  // the pairs and the extra area, then the tokens; 16-bit numbers in the
  // block's order.
  bool ParseFormula(const Line& line, std::size_t i, std::vector<Item>* items) {
    const int at = line.number;
    bool big = false;
    if (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord && line.tokens[i].text == "big") {
      big = true;
      ++i;
    }
    if (!ExpectEndOfLine(line, i)) return false;
    const ByteOrder order = big ? ByteOrder::kBig : ByteOrder::kLittle;
    Bytes array, pairs, extra, tokens;
    ByteWriter pairWriter(pairs), tokenWriter(tokens);
    std::int64_t flag = 0, start = -1;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(at, "formula", &body)) return false;
      if (IsEnd(*body)) break;
      std::size_t j = 0;
      const std::string word = Word(*body, j);
      std::int64_t v = 0, w = 0;
      if (word == "bytes") {
        while (!AtEnd(*body, j)) {
          if (!Number(*body, j, -0x80, 0xFF, "`bytes`", &v)) return false;
          array.push_back(static_cast<std::uint8_t>(v));
        }
      } else if (word == "pair") {
        if (!Number(*body, j, -0x8000, 0xFFFF, "`pair`", &v) || !Number(*body, j, -0x8000, 0xFFFF, "`pair`", &w) ||
            !ExpectEndOfLine(*body, j))
          return false;
        pairWriter.Put16(static_cast<std::uint32_t>(v), order);
        pairWriter.Put16(static_cast<std::uint32_t>(w), order);
      } else if (word == "extra") {
        Item hex;
        if (!ParseHex(*body, j, &hex)) return false;
        extra.insert(extra.end(), hex.bytes.begin(), hex.bytes.end());
      } else if (word == "flag") {
        if (!Number(*body, j, 0, 0xFF, "`flag`", &flag) || !ExpectEndOfLine(*body, j)) return false;
      } else if (word == "start") {
        if (!Number(*body, j, 0, 0xFFFF, "`start`", &start) || !ExpectEndOfLine(*body, j)) return false;
      } else if (word == "token") {
        if (!Number(*body, j, 0, 0xFF, "`token`", &v)) return false;
        tokenWriter.Put8(static_cast<std::uint32_t>(v));
        if (!ParseOperand(*body, j, order, &tokens)) return false;
      } else {
        return Fail(body->number, "expected `bytes`, `pair`, `extra`, `flag`, `start`, `token` or `end` in `formula`");
      }
    }
    const std::size_t header = 11 + array.size() + pairs.size() + extra.size();
    if (array.size() > 0xFFFF || pairs.size() / 4 > 0xFFFF || extra.size() > 0xFFFF || tokens.size() > 0xFFFF ||
        header + tokens.size() > 0xFFFF)
      return Fail(at, "a formula's header and tokens take more than 16-bit numbers can count");
    Item item = Scalar(Item::Kind::kHex, 0, at);
    ByteWriter out(item.bytes);
    out.Put16(static_cast<std::uint32_t>(start < 0 ? static_cast<std::int64_t>(header) : start), order);
    out.Put16(static_cast<std::uint32_t>(tokens.size()), order);
    out.Put16(static_cast<std::uint32_t>(array.size()), order);
    out.Put16(static_cast<std::uint32_t>(pairs.size() / 4), order);
    out.Put8(static_cast<std::uint32_t>(flag));
    out.Put16(static_cast<std::uint32_t>(extra.size()), order);
    out.PutBytes(array);
    out.PutBytes(pairs);
    out.PutBytes(extra);
    out.PutBytes(tokens);
    items->push_back(std::move(item));
    return true;
  }

  // A token's operand fields, to the end of the line: `byte N`, `num N` (16
  // bits in the block's order), `zstr "TEXT"` (the characters and a zero),
  // `chars "TEXT"` and `hex ...`.
  bool ParseOperand(const Line& line, std::size_t& j, ByteOrder order, Bytes* out) {
    ByteWriter w(*out);
    while (!AtEnd(line, j)) {
      const std::string field = Word(line, j);
      std::int64_t v = 0;
      std::string text;
      if (field == "byte") {
        if (!Number(line, j, -0x80, 0xFF, "`byte`", &v)) return false;
        w.Put8(static_cast<std::uint32_t>(v));
      } else if (field == "num") {
        if (!Number(line, j, -0x8000, 0xFFFF, "`num`", &v)) return false;
        w.Put16(static_cast<std::uint32_t>(v), order);
      } else if (field == "zstr" || field == "chars") {
        if (!Text(line, j, "`" + field + "`", &text)) return false;
        if (field == "zstr" && text.find('\0') != std::string::npos)
          return Fail(line.number, "a `zstr` text ends at its zero byte; it cannot hold one");
        w.PutChars(text);
        if (field == "zstr") w.Put8(0);
      } else if (field == "hex") {
        Item hex;
        if (!ParseHex(line, j, &hex)) return false;
        w.PutBytes(hex.bytes);
      } else {
        return Fail(line.number, "a token's operand holds `byte`, `num`, `zstr`, `chars` and `hex` fields");
      }
    }
    return true;
  }

  // Layout and reference blocks: field places of a layout (9105 + N) at a
  // coordinate width, import items (4410) with their sorted positions, and
  // the master references of a borrowing set's form (4530).
  bool ParseLayoutContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
    const int at = line.number;
    std::int64_t width = 2;
    if (kind == "placements") {
      if (Word(line, i) != "width" || !Number(line, i, 1, 2, "`placements width`", &width))
        return Fail(at, "`placements` expects `width 1` or `width 2`");
    }
    if (!ExpectEndOfLine(line, i)) return false;

    // Options `name N` of a body line, each at most once, into `values`.
    auto options = [&](const Line& body, std::size_t& j, const std::vector<std::pair<const char*, std::int64_t>>& names,
                       std::map<std::string, std::int64_t>* values) {
      while (!AtEnd(body, j) && body.tokens[j].kind == Token::Kind::kWord && body.tokens[j].text != "keys") {
        const std::string name = body.tokens[j].text;
        std::int64_t max = -1;
        for (auto& [candidate, limit] : names)
          if (name == candidate) max = limit;
        if (max < 0) return Fail(body.number, "unknown option `" + name + "`");
        if (values->count(name)) return Fail(body.number, "`" + name + "` is given twice");
        ++j;
        std::int64_t v;
        if (!Number(body, j, 0, max, "`" + name + "`", &v)) return false;
        (*values)[name] = v;
      }
      return true;
    };

    Item table = Scalar(Item::Kind::kFixedTable, 0, at);
    struct Import {
      int line;
      std::int64_t code, byte;
      std::map<std::string, std::int64_t> fields;
      std::vector<std::string> keys;
    };
    std::vector<Import> imports;
    std::vector<std::pair<std::int64_t, Element>> references;
    for (;;) {
      const Line* body;
      if (!NextBodyLine(at, kind, &body)) return false;
      if (IsEnd(*body)) break;
      std::size_t j = 0;
      const std::string word = Word(*body, j);
      const int where = body->number;
      if (kind == "placements") {
        // place LEFT TOP RIGHT BOTTOM [value V] [flags F] [extra E] [kind K]
        if (word != "place") return Fail(where, "expected `place LEFT TOP RIGHT BOTTOM ...` or `end`");
        Element e;
        e.line = where;
        for (const char* what : {"left", "top", "right", "bottom"}) {
          std::int64_t v;
          if (!Number(*body, j, 0, width == 1 ? 0xFF : 0xFFFF, std::string("the place's ") + what, &v)) return false;
          e.items.push_back(Scalar(width == 1 ? Item::Kind::kByte : Item::Kind::kWord, v, where));
        }
        std::map<std::string, std::int64_t> o;
        if (!options(*body, j, {{"value", 0xFF}, {"flags", 0xFF}, {"extra", 0xFF}, {"kind", 0xFF}}, &o)) return false;
        if (!ExpectEndOfLine(*body, j)) return false;
        e.items.push_back(Scalar(Item::Kind::kByte, o.count("value") ? o["value"] : 0, where));
        e.items.push_back(Scalar(Item::Kind::kByte, o.count("flags") ? o["flags"] : 0, where));
        e.items.push_back(Scalar(Item::Kind::kByte, o.count("extra") ? o["extra"] : 0, where));
        e.items.push_back(Scalar(Item::Kind::kByte, o.count("kind") ? o["kind"] : 4, where));
        table.elements.push_back(std::move(e));
      } else if (kind == "masterrefs") {
        // ref FIELD FORM INDEX
        std::int64_t field, index;
        Item key = Scalar(Item::Kind::kKey, 0, where);
        if (word != "ref" || !Number(*body, j, 1, 0xFFFF, "`ref` (the field)", &field) ||
            !Text(*body, j, "`ref` (the master form)", &key.text) || !CheckKey(where, key.text) ||
            !Number(*body, j, 1, 0xFFFF, "`ref` (the master field)", &index) || !ExpectEndOfLine(*body, j))
          return Fail(where, "expected `ref FIELD FORM INDEX` or `end`");
        Element e;
        e.line = where;
        e.items.push_back(Scalar(Item::Kind::kWord, field, where));
        e.items.push_back(std::move(key));
        e.items.push_back(Scalar(Item::Kind::kWord, index, where));
        references.emplace_back(field, std::move(e));
      } else {
        // item CODE BYTE10 [byte5 N] [byte6 N] [word7 N] [byte9 N] [byte11 N] ... [byte15 N] [keys NAME...]
        Import item{where, 0, 0, {}, {}};
        if (word != "item" || !Number(*body, j, 0, 0xFFFF, "`item` (the code)", &item.code) ||
            !Number(*body, j, 0, 0xFF, "`item` (byte 10)", &item.byte))
          return Fail(where, "expected `item CODE BYTE ...` or `end`");
        if (!options(*body, j,
                     {{"byte5", 0xFF}, {"byte6", 0xFF}, {"word7", 0xFFFF}, {"byte9", 0xFF}, {"byte11", 0xFF},
                      {"byte12", 0xFF}, {"byte13", 0xFF}, {"byte14", 0xFF}, {"byte15", 0xFF}},
                     &item.fields))
          return false;
        if (!AtEnd(*body, j) && Word(*body, j) == "keys") {
          while (!AtEnd(*body, j)) {
            std::string key;
            if (!Text(*body, j, "`keys`", &key) || !CheckKey(where, key)) return false;
            item.keys.push_back(key);
          }
        }
        if (!ExpectEndOfLine(*body, j)) return false;
        std::size_t variable = 0;
        for (auto& k : item.keys) variable += 1 + k.size();
        if (variable > 255) return Fail(where, "an import item's keys take at most 255 bytes");
        imports.push_back(std::move(item));
      }
    }

    if (kind == "placements") {
      items->push_back(std::move(table));
      return true;
    }
    if (kind == "masterrefs") {
      // Sorted by field number, as the keyed search needs.
      std::stable_sort(references.begin(), references.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t n = 0; n < references.size(); ++n) {
        if (n > 0 && references[n].first == references[n - 1].first)
          return Fail(references[n].second.line, "field " + std::to_string(references[n].first) + " has a reference already");
        table.elements.push_back(std::move(references[n].second));
      }
      items->push_back(std::move(table));
      return true;
    }

    // Import items: a kind-1 record table in source order, which must be the
    // order of the first keys; the word at bytes 1-2 of the record at
    // position p names the record standing at p in (code, byte 10) order.
    auto padded = [](std::string s) {
      s.resize(8, ' ');
      return s;
    };
    for (std::size_t n = 1; n < imports.size(); ++n) {
      const std::string a = imports[n - 1].keys.empty() ? "" : padded(imports[n - 1].keys[0]);
      const std::string b = imports[n].keys.empty() ? "" : padded(imports[n].keys[0]);
      if (b < a) return Fail(imports[n].line, "import items are kept in rising order of their first key");
    }
    std::vector<std::size_t> order(imports.size());
    for (std::size_t n = 0; n < order.size(); ++n) order[n] = n;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return std::make_pair(imports[a].code, imports[a].byte) < std::make_pair(imports[b].code, imports[b].byte);
    });
    Item records = Scalar(Item::Kind::kRecordTable, 0, at);
    records.tableKind = 1;
    for (std::size_t n = 0; n < imports.size(); ++n) {
      Import& item = imports[n];
      auto field = [&](const char* name) { return item.fields.count(name) ? item.fields[name] : 0; };
      std::size_t variable = 0;
      for (auto& k : item.keys) variable += 1 + k.size();
      Element e;
      e.line = item.line;
      auto put = [&](Item::Kind k, std::int64_t v) { e.items.push_back(Scalar(k, v, item.line)); };
      put(Item::Kind::kByte, static_cast<std::int64_t>(variable));
      put(Item::Kind::kWord, static_cast<std::int64_t>(order[n]));
      put(Item::Kind::kWord, item.code);
      put(Item::Kind::kByte, field("byte5"));
      put(Item::Kind::kByte, field("byte6"));
      put(Item::Kind::kWord, field("word7"));
      put(Item::Kind::kByte, field("byte9"));
      put(Item::Kind::kByte, item.byte);
      for (const char* name : {"byte11", "byte12", "byte13", "byte14", "byte15"}) put(Item::Kind::kByte, field(name));
      for (auto& k : item.keys) {
        put(Item::Kind::kByte, static_cast<std::int64_t>(k.size()));
        Item chars = Scalar(Item::Kind::kChars, 0, item.line);
        chars.text = k;
        e.items.push_back(std::move(chars));
      }
      records.elements.push_back(std::move(e));
    }
    items->push_back(std::move(records));
    return true;
  }

  static Item Scalar(Item::Kind kind, std::int64_t value, int line) {
    Item item;
    item.kind = kind;
    item.value = value;
    item.line = line;
    return item;
  }

  const SourceText& source_;
  Diagnostic* error_;
  std::vector<Line> lines_;
  std::size_t pos_ = 0;
};

}  // namespace

bool ParseSource(const SourceText& source, std::vector<FileDef>* files, Diagnostic* error) {
  std::vector<FileDef> parsed;
  if (!Parser(source, error).Run(&parsed)) return false;
  for (FileDef& f : parsed) files->push_back(std::move(f));
  return true;
}

}  // namespace formlibtool
