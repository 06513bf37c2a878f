// Diagnostic code indexes and formula blocks written token by token.
#include <algorithm>
#include <map>
#include <utility>

#include "tools/formlib/compile.h"
#include "tools/formlib/parser.h"

namespace formlibtool::parse {

// `codeindex NAME [shared]` (block 3406) and `formula [big]` (formula
// blocks), each with its body.
bool Parser::ParseCodeContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
  // Whatever kind is not codeindex is read as a formula, so the caller must pass one of these two.
  if (kind == "codeindex") return ParseCodeIndex(line, i, items);
  return ParseFormula(line, i, items);
}

// Version pair, the payload offsets of the name and of both name tables,
// the counted name, then the tables: record tables with a big-endian
// 16-bit offset index of {16-bit record index, counted routine name},
// sorted by name (bytewise, a shorter name before a longer one it begins).
// `shared` writes one table for both.
bool Parser::ParseCodeIndex(const Line& line, std::size_t i, std::vector<Item>* items) {
  const int at = line.number;
  std::string name;
  if (!Text(line, i, "`codeindex`", &name)) return false;
  // Checked before the item is built, because the name is later written as a counted text.
  if (name.size() > kMaxText) return Fail(at, "the code block's name is longer than a counted text holds");
  bool shared = false;
  if (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord && line.tokens[i].text == "shared") {
    shared = true;
    ++i;
  }
  if (!ExpectEndOfLine(line, i)) return false;
  // Slot 0 takes the first entries and slot 1 the second ones. With shared, slot 1 stays empty,
  // since second is refused in the body.
  std::vector<CodeIndexEntry> tables[2];
  for (;;) {
    const Line* body;
    if (!NextBodyLine(at, "codeindex", &body)) return false;
    if (IsEnd(*body)) break;
    std::size_t j = 0;
    const std::string word = Word(*body, j);
    if (word != "first" && (word != "second" || shared))
      return Fail(body->number, shared ? "expected `first RECORD NAME` or `end` in a shared `codeindex`"
                                       : "expected `first RECORD NAME`, `second RECORD NAME` or `end` in `codeindex`");
    CodeIndexEntry e;
    e.line = body->number;
    if (!Number(*body, j, 0, 0xFFFF, "`" + word + "` (record)", &e.record) ||
        !Text(*body, j, "`" + word + "` (name)", &e.name) || !ExpectEndOfLine(*body, j))
      return false;
    if (e.name.size() > kMaxText) return Fail(body->number, "a routine name is longer than a counted text holds");
    tables[word == "second" ? 1 : 0].push_back(std::move(e));
  }
  // The body can give entries in any order; sorting, the duplicate check and the layout are left
  // to the call, which sorts these arrays in place.
  return CodeIndexItems(at, name, shared, tables, items);
}

// Builds the block from marks and offsets, so no position is computed here. A repeated name is
// found only while its table is built, when items already holds the earlier pieces, so the list is
// of no use after a false return.
bool Parser::CodeIndexItems(int at, const std::string& name, bool shared, std::vector<CodeIndexEntry> tables[2],
                            std::vector<Item>* items) {
  auto mark = [&](const std::string& m) { return Mark("codeindex." + m, at); };
  // Offsets count from the payload mark, which follows the version pair, and not from the block
  // start. Three 16-bit offsets come first in the payload, so the name's offset is 6.
  auto offset = [&](const std::string& m) { return Offset16("codeindex." + m, "codeindex.payload", at); };
  Item pair = Scalar(Item::Kind::kVersionPair, 0x01008000, at);
  pair.value2 = 0x01008000;
  items->push_back(std::move(pair));
  items->push_back(mark("payload"));
  items->push_back(offset("name"));
  items->push_back(offset("first"));
  // In a shared index the third offset repeats the second, so both lookups reach the same table
  // and no second mark is needed.
  items->push_back(offset(shared ? "first" : "second"));
  items->push_back(mark("name"));
  Item counted = Scalar(Item::Kind::kText, 0, at);
  counted.text = name;
  items->push_back(std::move(counted));
  for (int t = 0; t < (shared ? 1 : 2); ++t) {
    std::vector<CodeIndexEntry>& entries = tables[t];
    // std::string orders bytes as unsigned and a prefix first, as the
    // lookup's binary search does.
    std::stable_sort(entries.begin(), entries.end(), [](const CodeIndexEntry& a, const CodeIndexEntry& b) { return a.name < b.name; });
    Item table = Scalar(Item::Kind::kRecordTable, 0, at);
    table.tableKind = 1;
    table.order = Item::Order::kBig;
    for (std::size_t n = 0; n < entries.size(); ++n) {
      // The stable sort keeps equal names in source order, so the error falls on the later line
      // and mentions the earlier one.
      if (n > 0 && entries[n].name == entries[n - 1].name)
        return Fail(entries[n].line, "this name repeats the one at line " + std::to_string(entries[n - 1].line));
      Element e;
      e.line = entries[n].line;
      // The record number is a little-endian word, although the table's own count and index words
      // are big-endian.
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
bool Parser::ParseFormula(const Line& line, std::size_t i, std::vector<Item>* items) {
  const int at = line.number;
  bool big = false;
  if (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord && line.tokens[i].text == "big") {
    big = true;
    ++i;
  }
  if (!ExpectEndOfLine(line, i)) return false;
  const ByteOrder order = big ? ByteOrder::kBig : ByteOrder::kLittle;
  // Body lines may come in any order and kinds may repeat, while the block has a fixed order. Each
  // area is therefore collected apart and joined only after end; lines of the same kind add up in
  // source order.
  Bytes array, pairs, extra, tokens;
  ByteWriter pairWriter(pairs), tokenWriter(tokens);
  // A start of -1 means that no start line was given. If flag or start is repeated, the last one
  // counts.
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
        // Signed and unsigned spellings are both taken, so -1 and 255 give the same byte.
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
      // The token's code and its operand fields go to the same byte array, one after the other, so
      // the operands must be parsed right after this byte.
      tokenWriter.Put8(static_cast<std::uint32_t>(v));
      if (!ParseOperand(*body, j, order, &tokens)) return false;
    } else {
      return Fail(body->number, "expected `bytes`, `pair`, `extra`, `flag`, `start`, `token` or `end` in `formula`");
    }
  }
  // The fixed part is 11 bytes: five 16-bit numbers and the flag byte. With three array bytes, one
  // pair of four bytes and no extra area, the tokens begin at 11 + 3 + 4 = 18.
  const std::size_t header = 11 + array.size() + pairs.size() + extra.size();
  // The sum is tested as well as the parts, so that a position anywhere in the block fits a 16-bit
  // number.
  if (array.size() > 0xFFFF || pairs.size() / 4 > 0xFFFF || extra.size() > 0xFFFF || tokens.size() > 0xFFFF ||
      header + tokens.size() > 0xFFFF)
    return Fail(at, "a formula's header and tokens take more than 16-bit numbers can count");
  Item item = Scalar(Item::Kind::kHex, 0, at);
  ByteWriter out(item.bytes);
  // A given start is written as it stands, without a check against the token area; otherwise the
  // first token is the one right after the header.
  out.Put16(static_cast<std::uint32_t>(start < 0 ? static_cast<std::int64_t>(header) : start), order);
  out.Put16(static_cast<std::uint32_t>(tokens.size()), order);
  out.Put16(static_cast<std::uint32_t>(array.size()), order);
  // Counts pairs, while the neighbouring numbers count bytes; each pair takes four.
  out.Put16(static_cast<std::uint32_t>(pairs.size() / 4), order);
  out.Put8(static_cast<std::uint32_t>(flag));
  out.Put16(static_cast<std::uint32_t>(extra.size()), order);
  // The areas must follow in the order of their counts in the header, since a reader finds each
  // one by adding up the sizes before it.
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
bool Parser::ParseOperand(const Line& line, std::size_t& j, ByteOrder order, Bytes* out) {
  // Writes at the end of the caller's array, behind the token code. After a failure the fields
  // already read stay in it.
  ByteWriter w(*out);
  // Fields can be mixed and repeated freely, and a token without operands is valid. Nothing checks
  // that they suit the token's code, so the source text has to get that right.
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
      // The zero is the only difference in the bytes of the two text fields; chars writes no end
      // and no length.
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

}  // namespace formlibtool::parse
