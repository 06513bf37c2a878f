// Review routines: the `reviews` section of a group, compiled into the
// review records (block 3401), one review routine per review (blocks 15000
// + n), and the code block of the review items (code index 3406 and routine
// code 3411). docs/formlib.md ("Reviews") describes the syntax.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/formlib/parser.h"
#include "tools/formlib/reviews.h"

namespace formlibtool::parse {

namespace {

// The item kinds: the item's value, which the final review shows as its
// banner (0 a tip, 1 a missing entry, 2 an error).
struct ItemKind {
  const char* word;
  std::uint16_t value;
};
// ParseReviewItem looks the words up here, but its error message spells them out, so a new kind
// has to be added in both places.
constexpr ItemKind kItemKinds[] = {{"tip", 0}, {"missing", 1}, {"error", 2}};

// Operation codes of the rule code the conditions compile to.
constexpr const char* kAnd = "0x50006";
constexpr const char* kOr = "0x50007";
// Takes one operand. ParseCondition builds it with the same helper as the two-operand codes,
// passing an empty right side.
constexpr const char* kNot = "0x50008";
// Also the base of `empty`, which compiles to kNot around this code.
constexpr const char* kEntered = "0x50011";
// Pairs an operator as written in the source with the code token that replaces it.
struct Comparison {
  const char* op;
  const char* code;
};
// Operators are compared as whole tokens, so `>` cannot match the start of `>=` and the order of
// the table does not matter.
constexpr Comparison kComparisons[] = {{">", "0x30001"}, {"<", "0x30002"}, {">=", "0x30003"},
                                       {"<=", "0x30004"}, {"=", "0x30005"}, {"<>", "0x30006"}};

// A bare token is a keyword, name or number of the rule syntax; a quoted one is text, so a caption
// consisting of `(` is not read as a bracket.
RuleToken Bare(const std::string& text) { return {false, text}; }
RuleToken Quoted(const std::string& text) { return {true, text}; }

// True for 1 to `most` characters from A-Z, 0-9 and the underscore. Dots and brackets fail, which
// FieldPath uses to refuse names with a second dot.
bool IsUpperName(const std::string& s, std::size_t most) {
  if (s.empty() || s.size() > most) return false;
  for (char c : s) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

// One item of a review: a routine of the review code block.
struct ReviewItemSource {
  // Copied to what is generated from the item, so that later errors point at the source.
  int line = 0;
  std::string name;
  std::uint16_t value = 0;
  std::string field;        // FORM.FIELD or FORM.FIELD[ROW]
  std::string text;
  std::string topic;        // empty: none
  RuleTokens condition;     // the condition term in prefix form; empty: always
};

// One `review` with its options. The items themselves live in a list shared by the whole section,
// and a review holds positions because that list may move in memory as it grows.
struct ReviewSource {
  int line = 0;
  std::string name;
  std::string text;
  // 0 to 2, and 0 when the line has no `kind`; it ends up in the fifth of the six words closing
  // the review's record in block 3401.
  std::uint16_t kind = 0;
  // Set by an `errors` line; it puts a `paths` record at the head of the review's routine.
  bool errors = false;
  std::vector<std::size_t> items;  // positions in the section's item list
};

// `FORM.FIELD` or `FORM.FIELD[ROW]` as a kind-7 field term.
bool Parser::FieldPath(const Line& line, const std::string& place, RuleTokens* out) {
  // Without a dot the whole word becomes the form and the field stays empty, which IsUpperName
  // refuses below.
  const std::size_t dot = place.find('.');
  std::string form = place.substr(0, dot);
  std::string field = dot == std::string::npos ? std::string() : place.substr(dot + 1);
  std::string row;
  const std::size_t open = field.find('[');
  if (open != std::string::npos) {
    if (field.back() != ']') return Fail(line.number, "a row is written `FORM.FIELD[ROW]`: `" + place + "`");
    // `F1.AB[3]` leaves the field `AB` and the row `3`.
    row = field.substr(open + 1, field.size() - open - 2);
    field.resize(open);
  }
  std::int64_t r = 0;
  // The presence of the bracket, not of row text, decides whether the number is checked, so `AB[]`
  // is put to ParseInteger instead of passing as a field without a row.
  if (!IsUpperName(form, 8) || !IsUpperName(field, 8) ||
      (open != std::string::npos && (!ParseInteger(row, &r) || r < 1 || r > 0xFFFF)))
    return Fail(line.number, "expected a field `FORM.FIELD` (names of up to eight upper-case letters and digits), "
                             "found `" + place + "`");
  // Set only while ParseReviews reads its section. The names are noted for CheckReviews, since the
  // form may be defined in a source that has not been read yet.
  if (reviewFields_ != nullptr) reviewFields_->push_back({line.number, form, field});
  // The field comes before its form: `F1.AB[3]` becomes `headpath head AB index int 3 ( elem F1
  // )`, and without a row the three tokens from `index` on are left out.
  out->push_back(Bare("headpath"));
  out->push_back(Bare("head"));
  out->push_back(Bare(field));
  if (!row.empty()) {
    out->push_back(Bare("index"));
    out->push_back(Bare("int"));
    out->push_back(Bare(row));
  }
  for (const char* t : {"(", "elem"}) out->push_back(Bare(t));
  out->push_back(Bare(form));
  out->push_back(Bare(")"));
  return true;
}

// A field or a whole number (a number literal).
bool Parser::ParseConditionOperand(const Line& line, const RuleTokens& tokens, std::size_t& k, RuleTokens* out) {
  // The bounds test comes first, so a condition that breaks off after its operator is reported as
  // ending too early.
  if (k >= tokens.size() || tokens[k].quoted)
    return Fail(line.number, "a condition compares a field or a whole number, found " +
                                 (k >= tokens.size() ? std::string("the end of the line") : "a text"));
  const std::string& word = tokens[k++].text;
  std::int64_t n = 0;
  // Numbers are tried first; a word that is not an integer has to be a field.
  if (ParseInteger(word, &n)) {
    // The bounds are those of a signed 32-bit integer, -2147483648 to 2147483647, although the
    // word is parsed into 64 bits.
    if (n < -2147483647LL - 1 || n > 2147483647LL) return Fail(line.number, "the number " + word + " is too large");
    for (const char* t : {"lit", "number"}) out->push_back(Bare(t));
    // Written from the parsed value, not copied from the source, and quoted because the literal
    // carries its number as text.
    out->push_back(Quoted(std::to_string(n)));
    return true;
  }
  return FieldPath(line, word, out);
}

// or := and {`or` and}; and := unary {`and` unary}; unary := `not` unary |
// `empty` FIELD | `entered` FIELD | `(` or `)` | operand OP operand.
bool Parser::ParseCondition(const Line& line, const RuleTokens& tokens, std::size_t& k, int depth, RuleTokens* out) {
  // `depth` goes up by one per opening parenthesis, as the group is parsed by a nested call of
  // this method; the limit bounds that recursion.
  if (depth > kMaxNesting) return Fail(line.number, "the condition nests too deeply");
  // True if the current token is this bare word. It does not consume anything, so a match is
  // followed by `++k`, and it is false at the end of the tokens.
  auto next = [&](const char* word) { return k < tokens.size() && !tokens[k].quoted && tokens[k].text == word; };
  // Wraps its operands in prefix form, `call CODE ( left right )`. With an empty right side it
  // serves the one-operand codes too.
  auto binary = [&](const char* code, RuleTokens left, RuleTokens right) {
    RuleTokens joined{Bare("call"), Bare(code), Bare("(")};
    joined.insert(joined.end(), left.begin(), left.end());
    joined.insert(joined.end(), right.begin(), right.end());
    joined.push_back(Bare(")"));
    return joined;
  };
  // One level of the grammar: 0 `or`, 1 `and`, 2 the unary forms.
  std::function<bool(int, RuleTokens*)> level = [&](int which, RuleTokens* term) -> bool {
    // Both joining levels share this code. `and` sits one level deeper and so binds tighter: `a or
    // b and c` becomes or(a, and(b, c)).
    if (which < 2) {
      const char* word = which == 0 ? "or" : "and";
      if (!level(which + 1, term)) return false;
      // Each round wraps what has been read so far as the left operand, so `a or b or c` groups as
      // or(or(a, b), c).
      while (next(word)) {
        ++k;
        RuleTokens right;
        if (!level(which + 1, &right)) return false;
        *term = binary(which == 0 ? kOr : kAnd, std::move(*term), std::move(right));
      }
      return true;
    }
    // Negates one unary form, and a comparison counts as one: `not F1.AB = 1 and F1.CD = 2`
    // negates just the first comparison. Calling level 2 again also allows `not not`.
    if (next("not")) {
      ++k;
      RuleTokens inner;
      if (!level(2, &inner)) return false;
      *term = binary(kNot, std::move(inner), {});
      return true;
    }
    if (next("empty") || next("entered")) {
      // The word is read before `k` moves past it, because both words share the code below and
      // differ only in the outer `not`.
      const bool empty = tokens[k++].text == "empty";
      RuleTokens field;
      if (k >= tokens.size() || tokens[k].quoted) return Fail(line.number, "`empty` and `entered` name a field");
      if (!FieldPath(line, tokens[k++].text, &field)) return false;
      *term = binary(kEntered, std::move(field), {});
      if (empty) *term = binary(kNot, std::move(*term), {});
      return true;
    }
    // The group's term is used as it is. The prefix form already shows the grouping, so the
    // parentheses leave no tokens of their own.
    if (next("(")) {
      ++k;
      if (!ParseCondition(line, tokens, k, depth + 1, term)) return false;
      if (!next(")")) return Fail(line.number, "a `(` of the condition is not closed");
      ++k;
      return true;
    }
    // What remains is a comparison; an operand cannot stand alone as a condition.
    RuleTokens left, right;
    if (!ParseConditionOperand(line, tokens, k, &left)) return false;
    const Comparison* found = nullptr;
    for (const Comparison& c : kComparisons) {
      if (next(c.op)) found = &c;
    }
    if (found == nullptr)
      return Fail(line.number, "expected a comparison (> < >= <= = <>) after the operand, found " +
                                   (k < tokens.size() ? "`" + tokens[k].text + "`" : std::string("the end of the line")));
    ++k;
    if (!ParseConditionOperand(line, tokens, k, &right)) return false;
    *term = binary(found->code, std::move(left), std::move(right));
    return true;
  };
  // Stops without an error at the first token that fits no level. The callers decide: a nested
  // call expects `)` there, and ParseReviewItem expects the end of the tokens.
  return level(0, out);
}

// `item NAME KIND FORM.FIELD "TEXT" [topic "TOPIC"] [when CONDITION]`
bool Parser::ParseReviewItem(const Line& line, std::size_t i, ReviewItemSource* item) {
  item->line = line.number;
  if (!Text(line, i, "`item` (name)", &item->name)) return false;
  if (!IsUpperName(item->name, 8))
    return Fail(line.number, "an item's name has up to eight upper-case letters and digits: `" + item->name + "`");
  // Word is called only if a token is left; otherwise the empty kind fails the lookup below and
  // gives the error about kinds.
  const std::string kind = AtEnd(line, i) ? std::string() : Word(line, i);
  bool known = false;
  for (const ItemKind& k : kItemKinds) {
    if (kind == k.word) item->value = k.value, known = true;
  }
  if (!known) return Fail(line.number, "an item is a `tip`, `missing` or `error`, found `" + kind + "`");
  if (AtEnd(line, i) || line.tokens[i].kind != Token::Kind::kWord)
    return Fail(line.number, "an item names the field it is about: `FORM.FIELD`");
  item->field = line.tokens[i++].text;
  // This term is thrown away. The call checks the spelling and notes the field for CheckReviews;
  // ParseReviews builds the term again from item->field when it writes block 3411.
  RuleTokens path;
  if (!FieldPath(line, item->field, &path)) return false;
  if (!Text(line, i, "`item` (text)", &item->text)) return false;
  if (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord && line.tokens[i].text == "topic") {
    ++i;
    if (!Text(line, i, "`topic`", &item->topic)) return false;
    // ParseReviews sets both pointers before it reads any item, so testing one of them covers the
    // other.
    if (reviewFields_ != nullptr) topics_->push_back({line.number, item->topic});
  }
  // No `when`: the condition stays empty, which ParseReviews writes as an item that always
  // applies.
  if (AtEnd(line, i)) return true;
  if (line.tokens[i].kind != Token::Kind::kWord || line.tokens[i].text != "when")
    return Fail(line.number, "expected `topic`, `when` or the end of the line after the item's text");
  const RuleTokens tokens = RuleTokensOf(line, i + 1);
  if (tokens.empty()) return Fail(line.number, "`when` needs a condition");
  std::size_t k = 0;
  if (!ParseCondition(line, tokens, k, 0, &item->condition)) return false;
  // ParseCondition may stop early, as in `when F1.AB = 1 )`, where the stray `)` is left over and
  // reported here.
  if (k != tokens.size()) return Fail(line.number, "unexpected `" + tokens[k].text + "` after the condition");
  return true;
}

// reviews "CODE BLOCK NAME"
//   review NAME "TEXT" [kind N]
//     errors
//     item ...
//   end
// end
bool Parser::ParseReviews(const Line& line, std::size_t i, GroupDef* group) {
  const int at = line.number;
  // These are the blocks this section generates itself. The test therefore catches blocks written
  // by hand before it as well as an earlier `reviews` section, whose blocks are already in the
  // group.
  for (const BlockDef& b : group->blocks) {
    if (b.id == 3401 || b.id == 3406 || b.id == 3411)
      return Fail(at, "the group already has review blocks (block " + std::to_string(b.id) + " at line " +
                          std::to_string(b.line) + "); a group holds one `reviews` section");
  }
  std::string codeName;
  if (!Text(line, i, "`reviews` (the code block's name)", &codeName) || !ExpectEndOfLine(line, i)) return false;
  if (codeName.empty() || codeName.size() > 255) return Fail(at, "the code block's name has 1 to 255 characters");
  std::vector<ReviewSource> reviews;
  std::vector<ReviewItemSource> items;
  // One set for the whole section: all items share a single index and code block, where a routine
  // calls them by name, so two reviews cannot use the same item name.
  std::set<std::string> itemNames;
  // The fields named are checked against the forms once every source is read.
  struct Collect {
    Parser* parser;
    // Clears the pointers on all the ways out, error returns included, so that later calls of
    // FieldPath do not add to this group's lists.
    ~Collect() {
      parser->reviewFields_ = nullptr;
      parser->topics_ = nullptr;
    }
  } collect{this};
  // From here on FieldPath and ParseReviewItem add the fields and topics they meet to the group.
  reviewFields_ = &group->reviewFields;
  topics_ = &group->reviewTopics;
  for (;;) {
    const Line* body;
    if (!NextBodyLine(at, "reviews", &body)) return false;
    if (IsEnd(*body)) break;
    std::size_t j = 0;
    if (Word(*body, j) != "review")
      return Fail(body->number, "expected `review NAME \"TEXT\"` or `end` in `reviews`, found `" +
                                    body->tokens[0].text + "`");
    ReviewSource review;
    review.line = body->number;
    if (!Text(*body, j, "`review` (name)", &review.name) || !Text(*body, j, "`review` (text)", &review.text))
      return false;
    if (!IsUpperName(review.name, 8))
      return Fail(body->number, "a review's name has up to eight upper-case letters and digits: `" + review.name + "`");
    if (review.text.size() > 255) return Fail(body->number, "a review's text has at most 255 characters");
    // A plain search is enough for so few reviews, and it gives the line of the first use for the
    // message.
    for (const ReviewSource& other : reviews) {
      if (other.name == review.name)
        return Fail(body->number, "review `" + review.name + "` is named twice (first at line " +
                                      std::to_string(other.line) + ")");
    }
    if (!AtEnd(*body, j)) {
      std::int64_t kind = 0;
      if (Word(*body, j) != "kind" || !Number(*body, j, 0, 2, "`kind`", &kind) || !ExpectEndOfLine(*body, j))
        return Fail(body->number, "a review takes `kind 0`, `kind 1` or `kind 2` after its text");
      review.kind = static_cast<std::uint16_t>(kind);
    }
    for (;;) {
      const Line* entry;
      if (!NextBodyLine(review.line, "review", &entry)) return false;
      if (IsEnd(*entry)) break;
      std::size_t e = 0;
      const std::string word = Word(*entry, e);
      if (word == "errors") {
        if (!ExpectEndOfLine(*entry, e)) return false;
        review.errors = true;
      } else if (word == "item") {
        ReviewItemSource item;
        if (!ParseReviewItem(*entry, e, &item)) return false;
        // insert reports false in `second` when the name is already in the set.
        if (!itemNames.insert(item.name).second)
          return Fail(entry->number, "item `" + item.name + "` is named twice in `reviews`");
        // The position is taken before the item is appended, so it is the index the item is about
        // to get.
        review.items.push_back(items.size());
        items.push_back(std::move(item));
      } else {
        return Fail(entry->number, "expected `errors`, `item` or `end` in a review, found `" +
                                       entry->tokens[0].text + "`");
      }
    }
    // Without either, the review's routine would consist of its `stop` record alone.
    if (!review.errors && review.items.empty())
      return Fail(review.line, "review `" + review.name + "` lists nothing: give it `errors` or an `item`");
    reviews.push_back(std::move(review));
  }
  if (reviews.empty()) return Fail(at, "`reviews` needs at least one `review`");
  // Also bounds the routine blocks generated below to 15000 to 15031.
  if (reviews.size() > 32) return Fail(at, "a form holds at most 32 reviews (the review choice is a 32-bit mask)");

  // Reading is complete at this point. What follows generates blocks in the order 3401, the
  // routines, 3406 and 3411, and the helpers below wrap values as block items.
  auto failRule = [&](int where, const std::string& error) { return Fail(where, error); };
  // Items of the blocks.
  auto counted = [](const std::string& t, int line) {
    Item item = Scalar(Item::Kind::kText, 0, line);
    item.text = t;
    return item;
  };
  auto hex = [](Bytes b, int line) {
    Item item = Scalar(Item::Kind::kHex, 0, line);
    item.bytes = std::move(b);
    return item;
  };
  // Puts the same number in both halves of the pair.
  auto versions = [](std::int64_t version, int line) {
    Item item = Scalar(Item::Kind::kVersionPair, version, line);
    item.value2 = version;
    return item;
  };
  auto record = [](const std::vector<RuleToken>& tokens, Bytes* out, std::string* error) {
    return ParseRoutineRecord(tokens, out, error);
  };
  // Wraps records in a named entry without parameters or locals. The second step runs only if the
  // record block could be built; otherwise `error` says why.
  auto entryOf = [&](const std::string& name, std::vector<Bytes> records, Bytes* out, std::string* error) {
    NamedEntrySource entry;
    entry.hasName = true;
    entry.name = name;
    entry.params = {0, 0};
    entry.locals = {0, 0};
    return BuildRecordBlock(records, false, &entry.block, error) && BuildNamedEntry(entry, out, error);
  };

  // Block 3401: record n names review n.
  BlockDef info;
  info.line = at;
  info.id = 3401;
  info.items.push_back(versions(0x01408000, at));
  Item table = Scalar(Item::Kind::kRecordTable, 0, at);
  table.tableKind = 1;
  for (std::size_t n = 0; n < reviews.size(); ++n) {
    const ReviewSource& review = reviews[n];
    Element e;
    e.line = review.line;
    // The record number is the review's position from 0, the same `n` that is added to 15000 for
    // its routine.
    e.items.push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(n), review.line));
    e.items.push_back(counted(review.name, review.line));
    e.items.push_back(counted(review.text, review.line));
    // Six words close the record, and the fifth is the kind: with `kind 1` they are 0 0 0 0 1 0.
    for (int w = 1; w <= 6; ++w) e.items.push_back(Scalar(Item::Kind::kWord, w == 5 ? review.kind : 0, review.line));
    table.elements.push_back(std::move(e));
  }
  info.items.push_back(std::move(table));
  group->blocks.push_back(std::move(info));

  // Blocks 15000 + n: the review's routine lists the error list's entries
  // and calls each of its items.
  for (std::size_t n = 0; n < reviews.size(); ++n) {
    const ReviewSource& review = reviews[n];
    std::vector<Bytes> records;
    std::string error;
    Bytes r;
    // The error list comes first in the routine, wherever the `errors` line stands among the
    // items.
    if (review.errors) {
      if (!record({Bare("paths"), Bare("103"), Bare("none")}, &r, &error)) return failRule(review.line, error);
      records.push_back(std::move(r));
    }
    for (std::size_t index : review.items) {
      // `r` was moved from in an earlier step, so it is emptied before the next record is written
      // into it.
      r.clear();
      // The call names its target by code block name and item name. Both have to match what block
      // 3406 lists below, where the same codeName and item names are used.
      const RuleTokens call{Bare("twotext"), Bare("5"),         Bare("0"), Quoted(codeName),
                            Quoted(items[index].name), Bare("("), Bare(")")};
      if (!record(call, &r, &error)) return failRule(items[index].line, error);
      records.push_back(std::move(r));
    }
    // `stop` closes the routine, so a review with `errors` and two items has four records.
    r.clear();
    if (!record({Bare("stop")}, &r, &error)) return failRule(review.line, error);
    records.push_back(std::move(r));
    Bytes entry;
    if (!entryOf(review.name, std::move(records), &entry, &error)) return failRule(review.line, error);
    BlockDef block;
    block.line = review.line;
    block.id = static_cast<std::uint16_t>(15000 + n);
    block.items.push_back(versions(0x02008000, review.line));
    block.items.push_back(Scalar(Item::Kind::kWord, 0, review.line));
    block.items.push_back(Scalar(Item::Kind::kWord, 0, review.line));
    block.items.push_back(hex(std::move(entry), review.line));
    group->blocks.push_back(std::move(block));
  }

  // Block 3406: the items by name in the second name table.
  BlockDef index;
  index.line = at;
  index.id = 3406;
  // The first of the two tables stays empty. An item's value is its position from 0, which is also
  // its place in the second table of block 3411, so both loops have to walk `items` in the same
  // order.
  std::vector<CodeIndexEntry> names[2];
  for (std::size_t n = 0; n < items.size(); ++n)
    names[1].push_back({items[n].name, static_cast<std::int64_t>(n), items[n].line});
  if (!CodeIndexItems(at, codeName, false, names, &index.items)) return false;
  group->blocks.push_back(std::move(index));

  // Block 3411: an empty first table and the items as diagnostic routine
  // entries: condition, field, numbers, topic, text and value, no text
  // pairs, and the named entry whose item record (its number the item's
  // mark, the item's place in the section from 1) makes the item.
  BlockDef code;
  code.line = at;
  code.id = 3411;
  code.items.push_back(versions(0x02308001, at));
  // Both helpers build their label from the same prefix, so an offset finds its mark by the short
  // name. Offsets are given relative to the `payload` mark.
  auto mark = [&](const std::string& name) { return Mark("reviewcode." + name, at); };
  auto offset = [&](const std::string& name) { return Offset16("reviewcode." + name, "reviewcode.payload", at); };
  // Stands before the two offsets, so they are counted from the first offset word. The marks
  // `first` and `second` stand directly before their tables for the same reason.
  code.items.push_back(mark("payload"));
  code.items.push_back(offset("first"));
  code.items.push_back(offset("second"));
  code.items.push_back(mark("first"));
  // Written although it has no elements, because the `first` offset needs a table to point to.
  Item first = Scalar(Item::Kind::kRecordTable, 0, at);
  first.tableKind = 1;
  code.items.push_back(std::move(first));
  code.items.push_back(mark("second"));
  Item second = Scalar(Item::Kind::kRecordTable, 0, at);
  second.tableKind = 1;
  for (std::size_t n = 0; n < items.size(); ++n) {
    const ReviewItemSource& item = items[n];
    RuleTokens fields;
    // A leading word tells whether a condition follows: 0 for none, 1 followed by the term list
    // that ParseCondition built.
    if (item.condition.empty()) {
      fields.push_back(Bare("word"));
      fields.push_back(Bare("0"));
    } else {
      for (const char* t : {"word", "1", "byte", "1", "terms", "("}) fields.push_back(Bare(t));
      fields.insert(fields.end(), item.condition.begin(), item.condition.end());
      fields.push_back(Bare(")"));
    }
    for (const char* t : {"word", "1", "body"}) fields.push_back(Bare(t));
    // Reading the section has already noted this field, and a second entry would only make
    // CheckReviews look it up twice.
    reviewFields_ = nullptr;  // named already
    // FieldPath uses nothing of the line but its number, for messages, so a line without tokens
    // will do.
    if (!FieldPath(Line{item.line, {}}, item.field, &fields)) return false;
    for (const char* t : {"word", "0", "word", "0"}) fields.push_back(Bare(t));
    // The topic follows the pattern of the condition: the word 0 when there is none, the word 1
    // and its data otherwise.
    if (item.topic.empty()) {
      for (const char* t : {"word", "0"}) fields.push_back(Bare(t));
    } else {
      for (const char* t : {"word", "1", "byte", "5", "byte", "0", "text"}) fields.push_back(Bare(t));
      fields.push_back(Quoted(item.topic));
      fields.push_back(Bare("text"));
      fields.push_back(Quoted(""));
      for (const char* t : {"terms", "(", ")"}) fields.push_back(Bare(t));
    }
    for (const char* t : {"term", "lit", "text"}) fields.push_back(Bare(t));
    fields.push_back(Quoted(item.text));
    for (const char* t : {"term", "int"}) fields.push_back(Bare(t));
    // The kind's value from kItemKinds, for example 2 for an `error` item.
    fields.push_back(Bare(std::to_string(item.value)));
    for (const char* t : {"word", "0"}) fields.push_back(Bare(t));
    Bytes bytes;
    std::string error;
    std::size_t k = 0;
    if (!ParseRuleFields(fields, k, &bytes, &error)) return failRule(item.line, error);
    std::vector<Bytes> records(2);
    // The number counts from 1 while the index in block 3406 counts from 0: the third item has
    // index 2 and number 3. The entry goes into the same `bytes` as the fields, since the element
    // holds that one buffer.
    if (!record({Bare("number"), Bare(std::to_string(n + 1))}, &records[0], &error) ||
        !record({Bare("stop")}, &records[1], &error) || !entryOf(item.name, std::move(records), &bytes, &error))
      return failRule(item.line, error);
    Element e;
    e.line = item.line;
    e.items.push_back(hex(std::move(bytes), item.line));
    second.elements.push_back(std::move(e));
  }
  code.items.push_back(std::move(second));
  group->blocks.push_back(std::move(code));
  return true;
}

}  // namespace formlibtool::parse

namespace formlibtool {

namespace {

// Field names by form, from the directories (block 1900) of the forms.
std::map<std::string, std::set<std::string>> FieldsByForm(const std::vector<FileDef>& files) {
  // Forms of the same name in several files share one set of fields.
  std::map<std::string, std::set<std::string>> forms;
  for (const FileDef& file : files) {
    for (const GroupDef& group : file.groups) {
      // Form sets and groups without a definition have no fields of their own to offer.
      if (!group.definition || group.definition->isSet) continue;
      // The entry is made before any directory is found, so a form without a readable one counts
      // as known but has no fields.
      std::set<std::string>& names = forms[group.definition->name];
      for (const BlockDef& block : group.blocks) {
        // Any other shape of block 1900 is passed over, not reported.
        if (block.id != 1900 || block.items.size() != 1 || block.items[0].kind != Item::Kind::kFixedTable) continue;
        for (const Element& e : block.items[0].elements) {
          if (!e.items.empty() && e.items[0].kind == Item::Kind::kKey) names.insert(e.items[0].text);
        }
      }
    }
  }
  return forms;
}

// The problem with a (form, field) pair: empty when the library has both.
std::string PairProblem(const std::map<std::string, std::set<std::string>>& forms, const std::string& form,
                        const std::string& field) {
  const auto found = forms.find(form);
  // The form is looked up first, so an unknown form is not reported as a missing field.
  if (found == forms.end()) return "unknown form `" + form + "`";
  if (found->second.count(field) == 0) return "form `" + form + "` has no field `" + field + "`";
  return "";
}

}  // namespace

// Checks the pairs of form and field in the blocks against all files together. A bad pair in a
// field list is an error and ends the check; a bad filing pair is a warning and the check goes on.
void CheckEFileFields(const std::vector<FileDef>& files, BuildResult* result) {
  const std::map<std::string, std::set<std::string>> forms = FieldsByForm(files);
  for (const FileDef& file : files) {
    for (const GroupDef& group : file.groups) {
      for (const BlockDef& block : group.blocks) {
        // Field lists: every pair but an empty one names a field of the library.
        for (const Item& item : block.items) {
          if (!item.fieldList) continue;
          for (const Element& e : item.elements) {
            // Elements that are not pairs are skipped, as are pairs with both names empty. A pair
            // with just one empty name is still looked up and fails.
            if (e.items.size() != 2 || (e.items[0].text.empty() && e.items[1].text.empty())) continue;
            const std::string problem = PairProblem(forms, e.items[0].text, e.items[1].text);
            if (!problem.empty()) {
              result->errors.push_back({file.source, e.line, "field list of block " + std::to_string(block.id) +
                                                                 ": " + problem});
              return;
            }
          }
        }
        // The filing blocks' single pairs (`keys` of 4178-4189): a warning,
        // since small libraries name pairs of forms they leave out.
        const bool filingPair = block.id >= 4178 && block.id <= 4189 && block.items.size() == 2 &&
                                block.items[0].kind == Item::Kind::kKey && block.items[1].kind == Item::Kind::kKey;
        // Without any form in the sources, all filing pairs would be warned about, so they are
        // left alone.
        if (!filingPair || forms.empty()) continue;
        const std::string problem = PairProblem(forms, block.items[0].text, block.items[1].text);
        if (!problem.empty())
          result->warnings.push_back({file.source, block.line, "block " + std::to_string(block.id) + ": " + problem});
      }
    }
  }
}

// Resolves the names ParseReviews noted, once all files are there. The topics are gathered in a
// first pass because an interview and the reviews naming its topics may be in different files. The
// first unknown name ends the check.
void CheckReviews(const std::vector<FileDef>& files, BuildResult* result) {
  const std::map<std::string, std::set<std::string>> forms = FieldsByForm(files);
  // Interview topics by form set.
  std::map<std::string, std::set<std::string>> topics;
  for (const FileDef& file : files) {
    for (const GroupDef& group : file.groups) {
      if (!group.definition || !group.definition->isSet) continue;
      for (const InterviewSection& interview : group.interviews) {
        // The set gets an entry with its first topic, so an interview without topics leaves the
        // set out of the map and its review topics unchecked.
        for (const TopicSource& topic : interview.topics) topics[group.definition->name].insert(topic.name);
      }
    }
  }
  for (const FileDef& file : files) {
    for (const GroupDef& group : file.groups) {
      // A topic is checked when the form set has an interview in the sources.
      const auto setTopics =
          group.definition && group.definition->isSet ? topics.find(group.definition->name) : topics.end();
      for (const auto& [line, topic] : group.reviewTopics) {
        // end() stands for a group that is not a form set or a set without topics in the map; its
        // topics pass without a check.
        if (setTopics != topics.end() && setTopics->second.count(topic) == 0) {
          result->errors.push_back({file.source, line, "the interview has no topic `" + topic + "`"});
          return;
        }
      }
      // Covers the fields the items are about as well as those in their conditions, since
      // FieldPath noted both in one list.
      for (const GroupDef::NamedField& named : group.reviewFields) {
        const auto form = forms.find(named.form);
        if (form == forms.end()) {
          result->errors.push_back({file.source, named.line, "unknown form `" + named.form + "`"});
          return;
        }
        if (form->second.count(named.field) == 0) {
          result->errors.push_back(
              {file.source, named.line, "form `" + named.form + "` has no field `" + named.field + "`"});
          return;
        }
      }
    }
  }
}

}  // namespace formlibtool
