// Rule code (ruleterms.h) and interview data (interview.h) of the source language.
#include <algorithm>
#include <map>
#include <utility>

#include "tools/formlib/compile.h"
#include "tools/formlib/parser.h"

namespace formlibtool::parse {

// The tokens of a line from `from` on; parentheses split off bare words.
RuleTokens Parser::RuleTokensOf(const Line& line, std::size_t from) {
  RuleTokens out;
  for (std::size_t k = from; k < line.tokens.size(); ++k) {
    const Token& tok = line.tokens[k];
    // Quoted text keeps a flag of its own, so a string that reads `(` or `if` cannot be mistaken
    // for a parenthesis or a keyword by the code that walks these tokens.
    if (tok.kind == Token::Kind::kString) {
      out.push_back({true, tok.text});
    } else if (tok.kind == Token::Kind::kChar) {
      // A character literal turns into the decimal number of its byte, so 'A' becomes `65`.
      // Without the cast to unsigned char, a byte above 0x7F could come out negative.
      out.push_back({false, std::to_string(static_cast<unsigned char>(tok.text[0]))});
    } else {
      std::string word;
      // A parenthesis ends the word gathered so far and stands as a token itself: `f(12)` gives
      // `f`, `(`, `12`, `)`. The test for an empty word keeps `((` from producing empty tokens.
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
bool Parser::CollectRuleTokens(const Line& line, std::size_t from, RuleTokens* out) {
  *out = RuleTokensOf(line, from);
  // Net count of opened minus closed parentheses. Quoted ones are text and do not count, so a
  // string holding `(` does not make the code run on to the next line.
  auto depth = [](const RuleTokens& tokens) {
    int d = 0;
    for (const RuleToken& t : tokens) {
      if (!t.quoted && t.text == "(") ++d;
      if (!t.quoted && t.text == ")") --d;
    }
    return d;
  };
  // With `f(g(1` the count starts at 2, and a next line `))` brings it to 0 and ends the loop. A
  // surplus `)` makes the count negative, which also ends it and leaves the token for the term
  // parser to judge. Continuation lines come straight from lines_, so a line reading `end` inside
  // an open parenthesis is taken as rule tokens and closes nothing.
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
bool Parser::ParseRuleBlock(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
  Item item;
  item.kind = Item::Kind::kHex;
  item.line = line.number;
  // Whatever is not `routine` goes to the named entry parser, so the caller has to pass one of the
  // two words; the kind is not checked here.
  if (kind == "routine") {
    if (!ParseRoutine(line, i, &item.bytes)) return false;
  } else if (!ParseNamedEntry(line, i, &item.bytes)) {
    return false;
  }
  items->push_back(std::move(item));
  return true;
}

// Reads body lines up to this routine's own `end`, turns each record into a separate byte string
// and leaves joining them to BuildRecordBlock. ParseNamedEntry calls it for the routine nested in
// a named entry, where the `end` read here closes the routine and a second one closes the entry.
bool Parser::ParseRoutine(const Line& line, std::size_t i, Bytes* out) {
  bool longForm = false;
  if (!AtEnd(line, i)) {
    if (Word(line, i) != "long") return Fail(line.number, "`routine` takes only `long`");
    longForm = true;
  }
  if (!ExpectEndOfLine(line, i)) return false;
  std::vector<Bytes> records;
  // `if TERM` runs the record after it only where the term holds: a
  // conditional skip (kind 2, skipping when the term is false) over that
  // record's bytes.
  Bytes condition;
  // Doubles as the flag for a pending `if`: non-zero means a condition waits for its record, and
  // the value is the line that errors about it name. This relies on line numbers not being 0.
  int conditionLine = 0;
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "routine", &body)) return false;
    if (IsEnd(*body)) break;
    Bytes record;
    std::string error;
    // Keywords count only as bare words; a quoted "if" at the start of a line goes on to the
    // record parser.
    const bool word = body->tokens[0].kind == Token::Kind::kWord;
    if (word && body->tokens[0].text == "if") {
      if (conditionLine != 0) return Fail(body->number, "`if` is followed by the record it guards, not by another `if`");
      RuleTokens tokens;
      if (!CollectRuleTokens(*body, 1, &tokens)) return false;
      if (tokens.empty()) return Fail(body->number, "`if` needs a term");
      std::size_t k = 0;
      // Kind 0 accepts any term and keeps its kind byte, which the skip record needs in order to
      // carry a complete term.
      if (!RuleTerm(tokens, k, body->number, 0, &condition)) return false;
      if (k != tokens.size()) return Fail(body->number, "unexpected `" + tokens[k].text + "` after the term");
      conditionLine = body->number;
      // Nothing is emitted yet, because the skip holds the byte length of the guarded record and
      // that is known only once the next record has been encoded.
      continue;
    }
    if (word && body->tokens[0].text == "itemdef") {
      if (!ParseItemDefinitionRecord(*body, &record)) return false;
    } else {
      RuleTokens tokens;
      if (!CollectRuleTokens(*body, 0, &tokens)) return false;
      if (!ParseRoutineRecord(tokens, &record, &error)) return Fail(body->number, error);
    }
    if (conditionLine != 0) {
      // The length field has 16 bits: a record of 65535 bytes still fits, one of 65536 is refused
      // instead of having its length cut to 0.
      if (record.size() > 0xFFFF) return Fail(conditionLine, "the record after `if` is longer than a skip can pass");
      // For a record of 300 bytes (0x012C) the skip begins 02 02 2C 01 and the bytes of the
      // condition follow. It goes into the list directly before the record it passes over, and
      // that order must hold for the length to mean anything.
      Bytes skip;
      ByteWriter w(skip);
      w.Put8(2);
      w.Put8(2);
      w.Put16(static_cast<std::uint32_t>(record.size()), ByteOrder::kLittle);
      w.PutBytes(condition);
      records.push_back(std::move(skip));
      // RuleTerm appends to its output, so a condition left in place would run into that of the
      // next `if`.
      condition.clear();
      conditionLine = 0;
    }
    records.push_back(std::move(record));
  }
  // Reached when `end` directly follows an `if`; the condition would otherwise be dropped without
  // a word.
  if (conditionLine != 0) return Fail(conditionLine, "`if` needs a record after it");
  std::string error;
  if (!BuildRecordBlock(records, longForm, out, &error)) return Fail(line.number, error);
  return true;
}

// The options stand on the opening line and the parts in the body below. The caller passes the
// index after whatever it has read itself, such as the record name of a `named` line in an item
// set.
bool Parser::ParseNamedEntry(const Line& line, std::size_t i, Bytes* out) {
  NamedEntrySource entry;
  // This uses RuleTokensOf and not CollectRuleTokens, so the options cannot continue on the next
  // line even with a parenthesis open.
  const RuleTokens options = RuleTokensOf(line, i);
  for (std::size_t k = 0; k < options.size();) {
    const RuleToken& option = options[k++];
    // A `name` with nothing after it fails the size test and falls through to the error at the end
    // of the chain. The token after it is taken as the name whether quoted or bare.
    if (!option.quoted && option.text == "name" && k < options.size()) {
      entry.hasName = true;
      entry.name = options[k++].text;
    } else if (!option.quoted && option.text == "words" && k + 3 <= options.size()) {
      // The condition above has made sure that three tokens remain, and the loop does not test
      // again. The 3 there and the length of entry.words must therefore stay equal.
      for (std::uint16_t& w : entry.words) {
        std::int64_t v;
        // Signed and unsigned spellings are both accepted: -1 is stored as 65535 and -32768 as
        // 32768.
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
    // `params` and `locals` write into their one field of the entry, while a `sub` line gets a
    // fresh buffer that joins subRecords after parsing, in source order. A null target marks an
    // unknown word.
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
  // Of the body parts only the routine is required here; an entry without `params`, `locals` or
  // `sub` goes on to BuildNamedEntry with those left empty.
  if (!haveRoutine) return Fail(line.number, "a named entry needs its `routine`");
  std::string error;
  if (!BuildNamedEntry(entry, out, &error)) return Fail(line.number, error);
  return true;
}

// A number token of rule tokens within the range.
bool Parser::RuleNumber(const RuleTokens& tokens, std::size_t& k, std::int64_t min, std::int64_t max, int line,
                const std::string& what, std::int64_t* out) {
  // The order of the tests matters: the index is checked before the token is read, and the range
  // only after parsing has succeeded. On failure k stays on the offending token, but *out may
  // already hold the value that was out of range.
  if (k >= tokens.size() || tokens[k].quoted || !ParseInteger(tokens[k].text, out) || *out < min || *out > max)
    return Fail(line, what + " expects a number from " + std::to_string(min) + " to " + std::to_string(max));
  ++k;
  return true;
}

// One code term of rule tokens; with `kind` > 0 the term must be of that
// kind and only its body is kept.
bool Parser::RuleTerm(const RuleTokens& tokens, std::size_t& k, int line, int kind, Bytes* out) {
  // The term is built in a local buffer, so a parse error or a wrong kind leaves the caller's
  // bytes untouched.
  Bytes term;
  std::string error;
  if (!ParseRuleTerm(tokens, k, &term, &error)) return Fail(line, error);
  if (kind > 0) {
    // The first byte of an encoded term is its kind. Callers that ask for a fixed kind, such as 7
    // for `path` or 8 for an item's `code`, receive the bytes after it, so whoever writes them out
    // must not expect the kind byte.
    if (term[0] != kind) return Fail(line, "expected a term of kind " + std::to_string(kind));
    term.erase(term.begin());
  }
  // Appends and does not replace; a caller that reuses a buffer has to clear it first, as
  // ParseRoutine does with its condition.
  out->insert(out->end(), term.begin(), term.end());
  return true;
}

// The items of a `pairs` or `data` body (or of the rest of the line),
// encoded on their own.
bool Parser::EncodedItems(const Line& line, std::size_t j, const std::string& what, Bytes* out) {
  std::vector<Item> items;
  // Anything after the keyword makes this a one-line form with no `end` of its own. With an empty
  // rest, the items come from the following body lines.
  if (!AtEnd(line, j) ? !ParseItems(line, j, &items) : !ParseItemBody(line.number, what, &items)) return false;
  Diagnostic diagnostic;
  // EncodeBlock reports through a Diagnostic and not through Fail, so its message has to be copied
  // to the parser's error by hand before returning false.
  if (!EncodeBlock(source_.name, items, false, out, &diagnostic)) {
    *error_ = diagnostic;
    return false;
  }
  return true;
}

// `itemdef N1 N2 N3 N4` and its body: record kind 52 of a routine.
bool Parser::ParseItemDefinitionRecord(const Line& line, Bytes* out) {
  ItemDefinitionSource def;
  // Token 0 is the word `itemdef` itself, which ParseRoutine has already matched.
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
    // `pairs`, `data` and `entry` are handled before the shared token collection below because
    // their helpers read the line, and possibly a body, themselves. Collecting first could consume
    // continuation lines that belong to them.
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
      // The entry is filled in place. Nested entries go into its own group vector and not into
      // def.entries, so the pointer to the last element stays valid during the recursion.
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
      // No separate flag is needed: a term read with kind 0 keeps its kind byte, so non-empty code
      // means that an earlier line has set it.
      if (!def.code.empty()) return Fail(body->number, "an item definition has one `code`");
      if (!RuleTerm(tokens, k, body->number, 0, &def.code)) return false;
    } else if (word == "tail") {
      if (def.hasTail) return Fail(body->number, "an item definition has one `tail`");
      def.hasTail = true;
      // Both terms come from one token list, with k carried from the first to the second. The
      // first may be of any kind, the second must be of kind 51 and loses its kind byte.
      if (!RuleTerm(tokens, k, body->number, 0, &def.tailCode) ||
          !RuleTerm(tokens, k, body->number, 51, &def.tailItem))
        return false;
    } else {
      return Fail(body->number, "expected `path`, `code`, `pairs`, `tail`, `data`, `entry` or `end` in `itemdef`, found `" +
                                    body->tokens[0].text + "`");
    }
    // Shared by `path`, `code` and `tail`: tokens left after the expected terms are an error and
    // are not ignored.
    if (k != tokens.size()) return Fail(body->number, "unexpected `" + tokens[k].text + "` after the term");
  }
  std::string error;
  if (!BuildItemDefinition(def, out, &error)) return Fail(line.number, error);
  return true;
}

// `entry TYPE [numbers A B C D E] [text T] [code TERM] [group] [own FIELDS]`
// and, with `group`, a body of nested entries.
bool Parser::ParseItemEntry(const Line& line, ItemEntrySource* entry) {
  // Tested before the counter is raised, so a refused entry leaves nesting_ as it was. The limit
  // bounds the recursion through nested groups, and with it the stack that a deeply nested source
  // can use.
  if (nesting_ >= kMaxNesting)
    return Fail(line.number, "entry groups nest more than " + std::to_string(kMaxNesting) + " deep");
  ++nesting_;
  // Lowers the counter again on every way out, including the many early returns on errors; a plain
  // decrement at the end would miss those.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{nesting_};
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
      // Only the fourth number is 16 bits wide. `numbers 1 2 3 1000 5` stores 1, 2, 3 in the
      // array, 1000 in number4 and 5 in number5, while 1000 in another position is refused.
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
      // Only a flag is set here. The nested lines are read after the whole option list, so `group`
      // need not be the last option.
      entry->hasGroup = true;
    } else if (option.text == "own") {
      if (!ParseRuleFields(tokens, k, &entry->own, &error)) return Fail(line.number, error);
    } else {
      return Fail(line.number, "`entry` takes `numbers`, `text`, `code`, `group` and `own`, found `" + option.text + "`");
    }
  }
  // An entry without `group` has no body and no `end`; looking for one would eat lines of the
  // enclosing definition.
  if (!entry->hasGroup) return true;
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "entry ... group", &body)) return false;
    if (IsEnd(*body)) return true;
    std::size_t j = 0;
    if (Word(*body, j) != "entry") return Fail(body->number, "a group holds `entry` lines and ends with `end`");
    // A nested entry that has `group` itself reads through its own `end`, so the next `end` seen
    // by this loop closes this group.
    entry->group.emplace_back();
    if (!ParseItemEntry(*body, &entry->group.back())) return false;
  }
}

// `itemset ID parts A B C D E F [perblock N] [default ITEM]` and its body:
// the set block and its part blocks, in the group.
bool Parser::ParseItemSet(const Line& line, std::size_t i, GroupDef* group) {
  ItemSetSource set;
  std::int64_t v;
  if (!Number(line, i, 0, 0xFFFF, "`itemset`", &v)) return false;
  set.setId = static_cast<std::uint16_t>(v);
  bool haveParts = false;
  while (!AtEnd(line, i)) {
    // Word moves i past the option, so the old index is kept for quoting the token in the error
    // message.
    const std::size_t at = i;
    const std::string option = Word(line, i);
    if (option == "parts") {
      for (std::uint16_t& id : set.ids) {
        if (!Number(line, i, 0, 0xFFFF, "`parts`", &v)) return false;
        id = static_cast<std::uint16_t>(v);
      }
      haveParts = true;
    } else if (option == "perblock") {
      // The range starts at 1, so a `perblock` of 0 is refused here.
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
  // The part ids have no fallback: the set cannot be built without them, whereas `perblock` and
  // `default` may be left out.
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
      // The calls run left to right and each moves j on, so their order is the syntax: key,
      // number, item, end of line. The number stays in v until the whole line has passed.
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
      // The second key is optional, and only the bare word `items` ends the keys. A quoted "items"
      // in this place is therefore read as a second key.
      if (!AtEnd(*body, j) && !(body->tokens[j].kind == Token::Kind::kWord && body->tokens[j].text == "items")) {
        list.hasSecond = true;
        if (!Text(*body, j, "`list`", &list.second) || !CheckKey(body->number, list.second)) return false;
      }
      if (Word(*body, j) != "items") return Fail(body->number, "expected `list KEY [KEY] items ITEM...`");
      // Each remaining token becomes one item name. A list with nothing after `items` is accepted
      // here and stays empty.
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
  // BuildItemSet may name the source line at fault through `where`; if that is still 0, the error
  // falls back to the `itemset` line.
  if (!BuildItemSet(set, &blocks, &where, &error)) return Fail(where ? where : line.number, error);
  // Each finished block enters the group as an ordinary block holding a single hex item, in the
  // order the builder returned them. The bytes are moved out, so `blocks` must not be read after
  // this loop.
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
bool Parser::ParseInterviewItem(const Line& line, std::size_t i, InterviewItemSource* item) {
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
    // Maps the word to an array index, so that three keywords share one branch: `second` gives
    // text 1 and list -1, `list3` gives list 2 and text -1. With both at -1 the later branches get
    // their turn.
    const int text = word == "first" ? 0 : word == "second" ? 1 : word == "third" ? 2 : -1;
    const int list = word == "list1" ? 0 : word == "list2" ? 1 : word == "list3" ? 2 : -1;
    if (text >= 0) {
      item->hasText[text] = true;
      if (!Text(*body, j, "`" + word + "`", &item->texts[text]) || !ExpectEndOfLine(*body, j)) return false;
    } else if (list >= 0) {
      // Names are appended, so a repeated `list1` line extends the list. Entries of `list3` alone
      // must also pass CheckKey.
      while (!AtEnd(*body, j)) {
        item->lists[list].emplace_back();
        if (!Text(*body, j, "`" + word + "`", &item->lists[list].back())) return false;
        if (list == 2 && !CheckKey(body->number, item->lists[list].back())) return false;
      }
    } else if (word == "code") {
      if (item->hasCode) return Fail(body->number, "an item has one `code`");
      // A flag is needed because the kind byte is stripped from the term: a body without further
      // bytes would leave `code` empty and hide a second `code` line.
      item->hasCode = true;
      RuleTokens tokens;
      std::size_t k = 0;
      if (!CollectRuleTokens(*body, j, &tokens) || !RuleTerm(tokens, k, body->number, 8, &item->code)) return false;
      if (k != tokens.size()) return Fail(body->number, "unexpected `" + tokens[k].text + "` after the term");
    } else if (word == "numbers") {
      // Each `numbers` line forms a list of its own under its key, so an item can have several.
      // The key may stand alone, which gives an empty list.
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
      // Strings and numbers may alternate, and their order is kept: `prompt "a" 5 "b"` gives a
      // literal, a reference to 5 and a literal. Further `prompt` lines add to the same sequence.
      while (!AtEnd(*body, j)) {
        InterviewItemSource::PromptPart part;
        if (body->tokens[j].kind == Token::Kind::kString) {
          part.literal = true;
          part.text = body->tokens[j++].text;
        } else {
          std::int64_t v;
          // The upper limit is 0xFFFE, so 65535 is refused as a reference although it would fit
          // the 16-bit field.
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

}  // namespace formlibtool::parse
