// Keyed blocks of the source language: field order, help groups, labels, links,
// settings, field texts and key texts.
#include <algorithm>
#include <map>
#include <utility>

#include "tools/formlib/compile.h"
#include "tools/formlib/parser.h"

namespace formlibtool::parse {

// Field order: a version word (1), the offsets of five tables from the
// block start, then the tables. A: the positions {first, second}, where a
// first word of -536 makes the second the index of a word list in B. B:
// record table of kind 1 of {value, fixed table of words}. C {field,
// position}, D {field, row, position} and E {field, position, secondary}:
// fixed tables sorted by field (D by field and row), which the compiler
// sorts.
bool Parser::ParseFieldOrder(int openLine, std::vector<Item>* items) {
  // One table for each of A to E, in that order. The lines of the block may be mixed freely; each
  // is added to its table and the output is put together after `end`.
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
    // Reads the numbers of a line with the word expected before each, where an empty string means
    // no word. For `cell 5 row 2 position 7` it stores 5, 2 and 7. `n` must equal the count of
    // names, which may be at most three.
    auto words = [&](int n, std::initializer_list<const char*> names) {
      static const std::map<std::string, std::string> kUsage = {
          {"position", "`position FIRST SECOND`"},
          {"field", "`field F position P`"},
          {"cell", "`cell F row R position P`"},
          {"row", "`row F position P secondary S`"}};
      int k = 0;
      for (const char* name : names) {
        // kUsage.at() throws for an unknown word, so a new line type that has separator words also
        // needs an entry in the map above.
        if (k > 0 && *name && Word(*line, j) != name) return Fail(line->number, "expected " + kUsage.at(word));
        // Accepts signed and unsigned spellings of 16 bits: -1 and 65535 both pass and stand for
        // the same stored word.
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
      // Steps back onto `words`, because ParseItems needs to see that keyword itself to read the
      // numbers after it as a table.
      j -= 1;
      if (!ParseItems(*line, j, &list.items)) return false;
      // Exactly the value and one table must have come out; anything else on the line would change
      // the shape of the record.
      if (list.items.size() != 2 || list.items[1].kind != Item::Kind::kFixedTable)
        return Fail(line->number, "`list VALUE words N...`");
      // 0xFDE8 is 65000, the unsigned form of -536, since 65536 - 536 = 65000.
      e.items.push_back(Scalar(Item::Kind::kWord, 0xFDE8, line->number));
      // The index is the number of lists so far, so it has to be taken before the new list is
      // added: the first list gets 0.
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
    // Joins the key words into one number, the first in the high half: field 2, row 3 gives
    // 0x20003, which sorts after every row of field 1. The cast to 16 bits makes -1 sort as 65535
    // and count as its double.
    auto key = [keyWords](const Element& e) {
      std::uint32_t k = 0;
      for (int n = 0; n < keyWords; ++n) k = (k << 16) | static_cast<std::uint16_t>(e.items[static_cast<std::size_t>(n)].value);
      return k;
    };
    // A stable sort keeps entries with equal keys in source order, so the message below reports
    // the later line as the repeat of the earlier one.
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
  // The five offsets come first, each naming a mark by its letter. The loop after it places the
  // marks, and an empty table still gets one, so no offset is left without a target.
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
bool Parser::ParseHelpGroup(const Line& line, std::size_t i, std::vector<Item>* items) {
  // The name is read first, but its item is added only after the whole line has the right shape
  // and the version word is in place.
  Item name = Scalar(Item::Kind::kText, 0, line.number);
  std::int64_t base;
  if (!Text(line, i, "`helpgroup`", &name.text)) return false;
  if (Word(line, i) != "base") return Fail(line.number, "`helpgroup NAME base N thresholds N...`");
  if (!Number(line, i, 0, 0xFFFF, "`base`", &base)) return false;
  if (Word(line, i) != "thresholds") return Fail(line.number, "`helpgroup NAME base N thresholds N...`");
  items->push_back(Scalar(Item::Kind::kWord, 2, line.number));
  items->push_back(std::move(name));
  items->push_back(Scalar(Item::Kind::kWord, base, line.number));
  // Steps back onto `thresholds`, whose index the lambda below uses to rename it.
  i -= 1;
  const std::size_t before = items->size();
  // ParseItems knows a list of numbers under the keyword `words`, so a copy of the line gets that
  // word in place of `thresholds`. The caller's line stays as it was.
  const Line words = [&] {
    Line copy = line;
    copy.tokens[i].text = "words";
    return copy;
  }();
  if (!ParseItems(words, i, items)) return false;
  // A single new item means that the numbers formed one table and nothing else followed them.
  if (items->size() != before + 1) return Fail(line.number, "`thresholds` takes only numbers");
  return true;
}

// Blocks read by key: field labels (2100), the link block (1500), a
// 32-bit value (2401), table settings (2165), field records with text
// numbers (2180), and records of two keys and a text (4156, 4157).
bool Parser::ParseKeyedContents(const std::string& kind, const Line& line, std::size_t i, std::vector<Item>* items) {
  // The one kind without a body: its number, up to 4294967295, stands on the opening line, and no
  // `end` is read.
  if (kind == "value") {
    Item value = Scalar(Item::Kind::kLong, 0, line.number);
    if (!Number(line, i, 0, 0xFFFFFFFFLL, "`value`", &value.value)) return false;
    items->push_back(std::move(value));
    return ExpectEndOfLine(line, i);
  }
  if (!ExpectEndOfLine(line, i)) return false;
  Item table;
  table.line = line.number;
  // Filled by the `field` lines of a link block while `form` lines go into `table`. The two may be
  // mixed in the source; each table keeps the order of its own lines.
  Item links;  // the second table of a link block
  links.kind = Item::Kind::kFixedTable;
  links.line = line.number;
  table.kind = Item::Kind::kFixedTable;
  if (kind == "labels") table.kind = Item::Kind::kRecordTable, table.tableKind = 1;
  if (kind == "keytexts") table.kind = Item::Kind::kRecordTable, table.tableKind = 0;
  table.keyed = kind == "labels" || kind == "settings" || kind == "fieldtexts";
  // The word each body line must start with. `links` and `fieldtexts` both use `field`, so the
  // branches below go by the kind of block and not by this word.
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
    // Adds the key to the record at once, so the order of the calls is the order in the output.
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
      // options() checks for 16 bits only, so fields stored as a byte need this narrower check. It
      // allows both the signed and the unsigned spelling, -128 to 255.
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
        // `field none` still writes a full record. Leaving it out would shift the later records,
        // which are matched to the form's fields by position.
        scalar(Item::Kind::kWord, 0xFFFF);
        scalar(Item::Kind::kWord, 0);
        scalar(Item::Kind::kByte, 0);
      } else {
        std::int64_t form = 0, field = 0, values[1] = {0};
        bool given[1] = {false};
        // The upper limit is 0xFFFE because 0xFFFF in this place marks `field none`.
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
      // Records whether `sortfield` was written, so `sortfield 0` differs from no sort field. An
      // omitted `byte0` or `byte1` is simply stored as 0.
      scalar(Item::Kind::kByte, given[2] ? 1 : 0);
      scalar(Item::Kind::kWord, values[2]);
    } else {
      // block 2180: {field index, A, B, text number T, presence flags}
      std::int64_t values[3] = {0, 0, 0};
      bool given[3] = {false, false, false};
      if (!Number(*body, j, 1, 0xFFFF, "`field`", &n) || !options({"a", "b", "text"}, values, given)) return false;
      scalar(Item::Kind::kWord, n);
      for (int k = 0; k < 3; ++k) scalar(Item::Kind::kWord, values[k]);
      // One bit per option: 1 for `a`, 2 for `b`, 4 for `text`. `field 3 a 5 text 9` stores 3, 5,
      // 0, 9 and the flags 1 + 4 = 5, which shows that the 0 for `b` was not written.
      scalar(Item::Kind::kByte, (given[0] ? 1 : 0) | (given[1] ? 2 : 0) | (given[2] ? 4 : 0));
    }
    table.elements.push_back(std::move(e));
  }
  items->push_back(std::move(table));
  // The forms table has to come first and the field links second. Both are written even when one
  // of them is empty.
  if (kind == "links") items->push_back(std::move(links));
  return true;
}

}  // namespace formlibtool::parse
