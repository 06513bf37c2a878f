// Calculation data blocks of the source language: container stamps, triples,
// name lists, the name index, keyed offsets and values, key lists, two-data
// records.
#include <algorithm>
#include <map>
#include <utility>

#include "tools/formlib/compile.h"
#include "tools/formlib/parser.h"

namespace formlibtool::parse {

// Calculation data: the container stamp (8001), text triples (8006), name
// lists (3100, 3105), the name index (3110), keyed offsets (2600), keyed
// values (3000), key lists (4160) and two-data records (8000).
bool Parser::ParseCalcContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
  // Nothing but items is appended here; offsets and marks get their bytes later. The kinds named
  // below return from their own branches, and whatever kind is left falls through to the name
  // index at the end, so a new kind needs its branch before that point.
  const int at = line.number;
  auto text = [&](const std::string& s) {
    Item t = Scalar(Item::Kind::kChars, 0, at);
    t.text = s;
    return t;
  };
  // Takes its own line number, unlike text, because keys of a body line must report that line and
  // not the opening one.
  auto key = [&](const std::string& s, int where) {
    Item k = Scalar(Item::Kind::kKey, 0, where);
    k.text = s;
    return k;
  };
  // The eight bytes a name is stored and compared as.
  auto padded = [](const std::string& s) {
    // Cuts at eight bytes first and then fills with blanks, so AB becomes AB and six blanks.
    // Sorting and duplicate checks go through this form, so two names count as equal exactly when
    // their stored bytes are equal.
    std::string k = s.substr(0, 8);
    k.resize(8, ' ');
    return k;
  };
  bool big = false;
  // Takes the optional word big and then insists on the end of the line. It has to run before
  // scalar is used or the table's order is set, since both read the flag it leaves behind.
  auto bigOption = [&]() {
    if (!AtEnd(line, i) && line.tokens[i].kind == Token::Kind::kWord && line.tokens[i].text == "big") {
      big = true;
      ++i;
    }
    return ExpectEndOfLine(line, i);
  };
  // Reads big by reference at the time of the call. Only 16-bit words change kind; a byte or a
  // long passes through as given.
  auto scalar = [&](Item::Kind k, std::int64_t v) {
    Item s = Scalar(k, v, at);
    if (big && k == Item::Kind::kWord) s.kind = Item::Kind::kBe16;
    return s;
  };

  // The source line gives the stamp first and the version second, but the block holds the version
  // word first. Without a version the word is 2.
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
  // The keys stand on the opening line itself, so no body and no end line are read. They keep the
  // order in which they are written, repeats included, and a line without keys gives an empty
  // table.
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
  // The texts are gathered in one flat list, three to a triple, because the block needs the count
  // and all offsets before the first character.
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
        // Each text is written with a closing zero, so a zero inside it would cut it short for
        // anything that reads up to that byte.
        if (s.find('\0') != std::string::npos) return Fail(body->number, "a triple's texts end at a zero byte; they cannot hold one");
        texts.push_back(s);
      }
      if (!ExpectEndOfLine(*body, j)) return false;
    }
    if (texts.size() / 3 > 0xFFFF) return Fail(at, "too many triples");
    items->push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(texts.size() / 3), at));
    // Offsets count from the start of the text area, not from the block start. The texts A, BC and
    // an empty one get 0, 2 and 5: each step is the length plus one for the closing zero.
    std::size_t offset = 0;
    for (const std::string& s : texts) {
      // Tests where a text begins, as only that number is stored in 16 bits.
      if (offset > 0xFFFF) return Fail(at, "the triples' texts lie beyond a 16-bit offset");
      items->push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(offset), at));
      offset += s.size() + 1;
    }
    // Must run in the same order as the loop above and add exactly one zero per text, or the
    // offsets already written no longer match.
    for (const std::string& s : texts) {
      items->push_back(text(s));
      items->push_back(Scalar(Item::Kind::kByte, 0, at));
    }
    return true;
  }
  // Five kinds share one body loop: each reads its own line form, then names and pairs are sorted
  // after the loop while the others go into the table as they come.
  if (kind == "names" || kind == "nametexts" || kind == "offsets" || kind == "pairs" || kind == "twodata") {
    if (!bigOption()) return false;
    // Tested after the option has been read, so that the message speaks of the byte order instead
    // of an unexpected word.
    if (big && (kind == "pairs" || kind == "twodata")) return Fail(at, "`" + kind + "` is always little-endian");
    Item table = Scalar(kind == "names" ? Item::Kind::kFixedTable : Item::Kind::kRecordTable, 0, at);
    table.order = big ? Item::Order::kBig : Item::Order::kLittle;
    // Names and pairs wait here with their line numbers, since sorting moves them away from their
    // source order and messages still need the line. The records list holds what the offset
    // entries point at.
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
      // The expected first word is cut out of the usage text: from after the opening quote up to
      // the first blank, so the usage of nametexts yields entry. The first word of a usage text is
      // therefore part of the syntax, not only of the message.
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
        // The key takes the high half and the value the low half, so key 2 with value 5 becomes
        // 0x20005. Comparing these single numbers orders by key first and by value within a key.
        pairs.emplace_back(static_cast<std::uint32_t>(k << 16 | v), body->number);
      } else if (kind == "nametexts") {
        if (!Number(*body, j, 0, 0xFFFF, "`entry` (key)", &k) || !Text(*body, j, "`entry` (name)", &name) ||
            !CheckKey(body->number, name) || !Text(*body, j, "`entry` (text)", &value) || !ExpectEndOfLine(*body, j))
          return false;
        // The length is stored in one byte ahead of the characters.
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
        // The word may be written signed or unsigned, from -32768 to 65535. Two runs follow, each
        // with its own 16-bit length, so the second is found by stepping over the first.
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
        // The number is the count of items gathered so far, not of entries. It is still unique,
        // because every entry adds at least its mark: after a first entry of a mark and two items,
        // the next is entry.3.
        const std::string mark = "entry." + std::to_string(records.size());
        Item offset = Scalar(Item::Kind::kOffset16, 0, body->number);
        offset.text = mark;
        offset.order = table.order;
        Item markItem = Scalar(Item::Kind::kMark, 0, body->number);
        markItem.text = mark;
        records.push_back(std::move(markItem));
        // With nothing after the key, the record's items come from body lines of their own;
        // otherwise they are the rest of this line. Either way they land behind the mark just
        // added, which is what makes the offset point at them.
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
      // Equal names are ordered by line number, so the check below reports the later line and
      // refers to the earlier one. Comparing neighbours is enough once the list is sorted.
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
      // Takes the combined number apart again, key from the high half and value from the low half.
      // Equal pairs are kept as separate entries.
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
    // The table goes first and the records after it. Only the offset entries have filled records;
    // for the other kinds the second loop adds nothing.
    items->push_back(std::move(table));
    for (Item& r : records) items->push_back(std::move(r));
    return true;
  }
  // nameindex: named tables of named lists of byte pairs, both sorted.
  if (!ExpectEndOfLine(line, i)) return false;
  // The bytes are kept flat: pair n sits at positions 2n and 2n + 1.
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
      // Added before its lists are read, so that the inner loop can reach the table through the
      // back of the vector.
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
        // A list without bytes passes and is stored with a count of 0.
        if (list.bytes.size() % 2 != 0) return Fail(inner->number, "`bytes` lists pairs of bytes");
        tables.back().lists.push_back(std::move(list));
      }
    } else {
      return Fail(body->number, "expected `table NAME` or `end` in `nameindex`");
    }
  }
  // One generic comparison serves both levels, as tables and lists each have a name. It compares
  // the padded form, the same one the duplicate checks use.
  auto byName = [&](const auto& a, const auto& b) { return padded(a.name) < padded(b.name); };
  auto counted = [&](const std::string& name, int where) {
    Item t = Scalar(Item::Kind::kText, 0, where);
    t.text = name;
    return t;
  };
  // Sorting comes before the duplicate checks, which look only at neighbours.
  std::sort(tables.begin(), tables.end(), byName);
  Item outer = Scalar(Item::Kind::kRecordTable, 0, at);
  outer.tableKind = 2;
  for (std::size_t n = 0; n < tables.size(); ++n) {
    Table& t = tables[n];
    if (n > 0 && padded(t.name) == padded(tables[n - 1].name))
      return Fail(t.line, "this table repeats the one at line " + std::to_string(tables[n - 1].line));
    std::sort(t.lists.begin(), t.lists.end(), byName);
    // The table of lists is an item inside the outer table's record, so the two levels nest
    // instead of being linked by marks.
    Item inner = Scalar(Item::Kind::kRecordTable, 0, t.line);
    inner.tableKind = 2;
    for (std::size_t m = 0; m < t.lists.size(); ++m) {
      const List& l = t.lists[m];
      if (m > 0 && padded(l.name) == padded(t.lists[m - 1].name))
        return Fail(l.line, "this list repeats the one at line " + std::to_string(t.lists[m - 1].line));
      Element e;
      e.line = l.line;
      e.items.push_back(counted(l.name, l.line));
      // Counts pairs and not bytes: six bytes are written with a count of 3.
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

}  // namespace formlibtool::parse
