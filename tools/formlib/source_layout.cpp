// Layout and reference blocks of the source language: field places, import
// items and master references.
#include <algorithm>
#include <map>
#include <utility>

#include "tools/formlib/compile.h"
#include "tools/formlib/parser.h"

namespace formlibtool::parse {

// Layout and reference blocks: field places of a layout (9105 + N) at a
// coordinate width, import items (4410) with their sorted positions, and
// the master references of a borrowing set's form (4530).
bool Parser::ParseLayoutContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
  // A table is built up from the body rows and handed to `items` only after the last check has
  // passed, so a block that fails leaves `items` as it was.
  const int at = line.number;
  // Only `placements` uses this: 1 stores each of a place's four coordinates as a byte, 2 as a
  // word.
  std::int64_t width = 2;
  if (kind == "placements") {
    if (Word(line, i) != "width" || !Number(line, i, 1, 2, "`placements width`", &width))
      return Fail(at, "`placements` expects `width 1` or `width 2`");
  }
  if (!ExpectEndOfLine(line, i)) return false;

  // Options `name N` of a body line, each at most once, into `values`.
  auto options = [&](const Line& body, std::size_t& j, const std::vector<std::pair<const char*, std::int64_t>>& names,
                     std::map<std::string, std::int64_t>* values) {
    // Stops in front of `keys` without consuming it, so the import branch can read the list that
    // follows. In a `place` row nothing picks `keys` up, and the end-of-line test there refuses
    // it.
    while (!AtEnd(body, j) && body.tokens[j].kind == Token::Kind::kWord && body.tokens[j].text != "keys") {
      const std::string name = body.tokens[j].text;
      // -1 marks a name missing from the caller's list; this works because the limits passed in
      // are never negative.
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

  // Receives the rows of `placements` and `masterrefs`; import items go into a record table of
  // their own further down. A block without rows still yields an empty table.
  Item table = Scalar(Item::Kind::kFixedTable, 0, at);
  // Import rows are held in this form first because the word at bytes 1-2 of a record depends on
  // all the rows, so no record can be written before `end` is reached.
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
        // The upper bound follows the storage size chosen below, so with `width 1` a coordinate of
        // 256 is refused instead of being cut to a byte.
        if (!Number(*body, j, 0, width == 1 ? 0xFF : 0xFFFF, std::string("the place's ") + what, &v)) return false;
        e.items.push_back(Scalar(width == 1 ? Item::Kind::kByte : Item::Kind::kWord, v, where));
      }
      std::map<std::string, std::int64_t> o;
      if (!options(*body, j, {{"value", 0xFF}, {"flags", 0xFF}, {"extra", 0xFF}, {"kind", 0xFF}}, &o)) return false;
      if (!ExpectEndOfLine(*body, j)) return false;
      e.items.push_back(Scalar(Item::Kind::kByte, o.count("value") ? o["value"] : 0, where));
      e.items.push_back(Scalar(Item::Kind::kByte, o.count("flags") ? o["flags"] : 0, where));
      e.items.push_back(Scalar(Item::Kind::kByte, o.count("extra") ? o["extra"] : 0, where));
      // An omitted `kind` becomes 4, while the other three options fall back to 0.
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
      // The field number is kept beside the element so that sorting and the duplicate test need
      // not look into its items.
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
      // `keys` must come last, since everything after it is read as a key. The word with no names
      // after it gives the same result as leaving it out.
      if (!AtEnd(*body, j) && Word(*body, j) == "keys") {
        while (!AtEnd(*body, j)) {
          std::string key;
          if (!Text(*body, j, "`keys`", &key) || !CheckKey(where, key)) return false;
          item.keys.push_back(key);
        }
      }
      if (!ExpectEndOfLine(*body, j)) return false;
      // Each key costs one length byte plus its characters, so `AB` and `CDE` take 3 + 4 = 7. The
      // sum is written as the record's first byte, hence the limit of 255, which also keeps each
      // single length within a byte.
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
    // After the sort, equal field numbers stand side by side, so comparing neighbours finds every
    // duplicate. The sort is stable, so the error points at the row that came later in the source.
    // Moving an element out leaves its number in place for the next comparison.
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
    // Pads short keys with blanks and also cuts long ones, so only the first eight characters
    // count: two keys that differ from the ninth on compare as equal.
    s.resize(8, ' ');
    return s;
  };
  // Equal first keys are accepted. An item without keys compares as an empty string, which is
  // below any padded key, so such items have to stand before those with keys.
  for (std::size_t n = 1; n < imports.size(); ++n) {
    const std::string a = imports[n - 1].keys.empty() ? "" : padded(imports[n - 1].keys[0]);
    const std::string b = imports[n].keys.empty() ? "" : padded(imports[n].keys[0]);
    if (b < a) return Fail(imports[n].line, "import items are kept in rising order of their first key");
  }
  // order[p] is the source position of the record that comes p-th by (code, byte 10). With codes
  // 30, 10, 20 it becomes 1, 2, 0, and records 0, 1 and 2 carry those numbers in turn. Equal pairs
  // keep their source order.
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
    // Appends one value to the record. The order of the calls below is the byte layout: 0 the size
    // of the keys, 1-2 the order word, 3-4 the code, 5, 6, the word at 7-8, 9, 10 the item's byte,
    // then 11 to 15, which makes 16 bytes before the keys.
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
    // Each key follows as a length byte and its characters, matching the 1 + size counted in
    // `variable`.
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

}  // namespace formlibtool::parse
