// The form-library source language: the parsed model of one or more source
// texts. docs/formlib.md describes the language; compile.h turns the model
// into library files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/formlib/bytes.h"
#include "tools/formlib/calcsource.h"
#include "tools/formlib/pagesource.h"
#include "tools/formlib/questions.h"

namespace formlibtool {

// A message about a place in a source text.
struct Diagnostic {
  std::string file;
  int line = 0;
  std::string message;
  // "file:line: message", or "file: message" without a line.
  std::string Format() const;
};

struct SourceText {
  std::string name;  // shown in messages
  std::string text;
};

struct Element;

// One piece of a block's data. Scalars and texts are written in place;
// tables hold their records or elements.
struct Item {
  enum class Kind {
    kByte,
    kWord,        // 16-bit little-endian
    kLong,        // 32-bit little-endian
    kBe16,
    kBe32,
    kText,        // counted text, short form below 255 characters
    kLongText,    // counted text, always the long form
    kKey,         // eight characters, blank padded
    kChars,       // the characters alone
    kHex,         // raw bytes
    kZero,        // that many zero bytes
    kVersionPair, // two 32-bit big-endian versions
    kMark,        // names the current position in the block
    kOffset16,    // 16-bit little-endian offset of a mark from the block start
    kOffset32,
    kRecordTable,
    kFixedTable,
  };
  // Byte order of a table's count and index words. kGroupRange follows the
  // group's definition record: big-endian for the 11000 range.
  enum class Order { kLittle, kBig, kGroupRange };

  Kind kind = Kind::kZero;
  int line = 0;
  std::int64_t value = 0;
  std::int64_t value2 = 0;
  std::string text;
  std::string base;  // offsets: the mark they count from (empty: the block start)
  Bytes bytes;
  int tableKind = 0;
  Order order = Order::kLittle;
  bool keyed = false;  // records begin with a 16-bit key in strictly rising order
  bool fieldList = false;  // a fixed table of (form, field) key pairs written as `fieldlist`
  std::vector<Element> elements;
};

// A record of a record table or an element of a fixed table.
struct Element {
  int line = 0;
  std::uint16_t tag = 0;  // first half of a kind-3 index entry
  bool hasTag = false;
  std::vector<Item> items;
};

struct BlockDef {
  int line = 0;
  std::uint16_t id = 0;
  std::optional<std::uint16_t> subId;  // default: the enclosing group
  std::vector<Item> items;
};

// A form or form-set definition record of a group.
struct DefinitionDef {
  int line = 0;
  bool isSet = false;
  bool isShort = false;     // a record that only adds the group as a source
  bool range11000 = false;  // form records 11000, 11001, ...
  std::string name;
  std::map<int, std::string> texts;  // texts given by number or by attribute
  std::map<int, int> textLines;
  struct SetRef {
    int line = 0;
    std::string name;
    std::string number;
  };
  std::vector<SetRef> sets;  // forms: one record per form set
  Bytes prefix;              // 11000 range: the four bytes before the table
  bool hasPrefix = false;
};

// A conversion package of a target form set (`conversion TARGET from
// SOURCE ...`): its head and the names its routines use, on both sides or
// on one; compiled into block 3200 and the name tables inside it.
struct ConversionDef {
  int line = 0;
  std::string target;
  std::string source;
  std::string title;
  int kind = 0;  // 0 transfer, 1 update
  bool recalculate = false;
  bool updateFlag = false;
  enum class Side { kBoth, kSource, kTarget };
  struct Name {
    int line = 0;
    Side side = Side::kBoth;
    std::string form, field;
  };
  std::vector<Name> names;
  // The routines: `routine main` first (block 16000), then the others in
  // source order (16000 + n).
  std::vector<CalcFunction> routines;
};

struct GroupDef {
  int line = 0;
  std::optional<DefinitionDef> definition;
  std::vector<BlockDef> blocks;
  std::optional<CalcSection> calc;  // the form's formulas
  std::vector<InterviewSection> interviews;  // questions, compiled into item sets
  std::vector<PageSource> pages;  // the form's page layouts
  // The fields the `reviews` section names: line, form and field.
  struct NamedField {
    int line = 0;
    std::string form, field;
  };
  std::vector<NamedField> reviewFields;
  std::vector<std::pair<int, std::string>> reviewTopics;  // line, interview topic
  std::vector<ConversionDef> conversions;
};

struct FileDef {
  std::string source;
  int line = 0;
  std::string path;  // relative to the output folder
  ByteOrder order = ByteOrder::kLittle;
  std::uint16_t headerWord = 0;
  std::vector<GroupDef> groups;
  std::vector<BlockDef> records;  // file-level records with explicit sub-ids
};

// Parses one source text, appending its files to `files`. Returns false and
// fills `error` at the first error.
bool ParseSource(const SourceText& source, std::vector<FileDef>* files, Diagnostic* error);

}  // namespace formlibtool
