// Conversion packages: the `conversion` section of a group and its
// compilation into the package head (block 3200) and the name tables of
// the package's two sides. docs/formlib.md ("Conversion packages")
// describes the syntax, docs/formats.md the bytes.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formlib/zfdConversionBlocks.h"
#include "formlib/zfdSearchEntryBlock.h"
#include "tools/formlib/conversion.h"
#include "tools/formlib/parser.h"

namespace formlibtool::parse {

bool Parser::ParseConversion(const Line& line, std::size_t i, GroupDef* group) {
  ConversionDef def;
  def.line = line.number;
  if (!Text(line, i, "`conversion`", &def.target) || !CheckName(line.number, def.target, "form set")) return false;
  if (Word(line, i) != "from") return Fail(line.number, "`conversion TARGET` is followed by `from SOURCE`");
  if (!Text(line, i, "`from`", &def.source) || !CheckName(line.number, def.source, "form set")) return false;
  if (!Text(line, i, "`conversion`'s title", &def.title)) return false;
  while (!AtEnd(line, i)) {
    const std::size_t at = i;
    const std::string word = Word(line, i);
    if (word == "kind") {
      const std::string kind = Word(line, i);
      if (kind != "transfer" && kind != "update") return Fail(line.number, "`kind` is `transfer` or `update`");
      def.kind = kind == "update" ? 1 : 0;
    } else if (word == "recalculate") {
      def.recalculate = true;
    } else if (word == "updateflag") {
      def.updateFlag = true;
    } else {
      return Fail(line.number, "a conversion takes `kind`, `recalculate` and `updateflag`, found `" +
                                   line.tokens[at].text + "`");
    }
  }
  for (;;) {
    const Line* body;
    if (!NextBodyLine(line.number, "conversion", &body)) return false;
    if (IsEnd(*body)) break;
    std::size_t j = 0;
    const std::string word = Word(*body, j);
    ConversionDef::Side side = ConversionDef::Side::kBoth;
    if (word == "source") {
      side = ConversionDef::Side::kSource;
    } else if (word == "target") {
      side = ConversionDef::Side::kTarget;
    } else if (word != "uses") {
      return Fail(body->number, "expected `uses`, `source`, `target` or `end` in a conversion, found `" +
                                    body->tokens[0].text + "`");
    }
    if (AtEnd(*body, j)) return Fail(body->number, "`" + word + "` names fields as FORM.FIELD");
    while (!AtEnd(*body, j)) {
      std::string name;
      if (!Text(*body, j, "`" + word + "`", &name)) return false;
      const std::size_t dot = name.find('.');
      ConversionDef::Name named;
      named.line = body->number;
      named.side = side;
      named.form = name.substr(0, dot);
      named.field = dot == std::string::npos ? "" : name.substr(dot + 1);
      if (dot == std::string::npos || !CheckKey(body->number, named.form) || !CheckKey(body->number, named.field))
        return Fail(body->number, "`" + name + "` is not FORM.FIELD");
      def.names.push_back(std::move(named));
    }
  }
  group->conversions.push_back(std::move(def));
  return true;
}

}  // namespace formlibtool::parse

namespace formlibtool {

namespace {

// What a form's definition says of its fields and tables.
struct FormShape {
  int kind = 1;
  std::vector<std::string> fields;  // by field number - 1
  struct Table {
    std::string key;
    int first = 0, last = 0;  // field numbers
    int rowLabel = 0;
  };
  std::vector<Table> tables;
};

// The forms of a form set in the given files, by name.
std::map<std::string, FormShape> FormsOf(const std::vector<FileDef>& files, const std::string& set) {
  std::map<std::string, FormShape> forms;
  for (const FileDef& file : files) {
    for (const GroupDef& group : file.groups) {
      if (!group.definition || group.definition->isSet || group.definition->isShort) continue;
      const DefinitionDef& def = *group.definition;
      bool inSet = false;
      for (const auto& ref : def.sets) inSet = inSet || ref.name == set;
      if (!inSet) continue;
      FormShape& shape = forms[def.name];
      const auto kind = def.texts.find(5);
      if (kind != def.texts.end()) shape.kind = std::atoi(kind->second.c_str());
      for (const BlockDef& block : group.blocks) {
        if (block.items.size() != 1 || block.items[0].kind != Item::Kind::kFixedTable) continue;
        for (const Element& e : block.items[0].elements) {
          if (e.items.empty() || e.items[0].kind != Item::Kind::kKey) continue;
          if (block.id == 1900) shape.fields.push_back(e.items[0].text);
          if (block.id == 2000 && e.items.size() >= 5)
            shape.tables.push_back({e.items[0].text, static_cast<int>(e.items[1].value),
                                    static_cast<int>(e.items[2].value), static_cast<int>(e.items[4].value)});
        }
      }
    }
  }
  return forms;
}

// One side's name table as it is built: forms in order of first use, each
// with its field keys by position and its tables.
struct SideTable {
  struct Entry {
    std::string form;
    int kind = 1;
    std::vector<std::string> fields;
    struct Table {
      int first = 0, last = 0;  // positions, from 1
      int rowLabel = 0;
      std::string key;
    };
    std::vector<Table> tables;
  };
  std::vector<Entry> entries;

  // Adds the field; a field of a table brings the table's columns along, so
  // that a table is a range of positions. "" or the fault.
  std::string Add(const std::map<std::string, FormShape>& forms, const std::string& setName,
                  const ConversionDef::Name& name) {
    const auto form = forms.find(name.form);
    if (form == forms.end()) return "form set `" + setName + "` has no form `" + name.form + "`";
    const FormShape& shape = form->second;
    int number = 0;
    for (std::size_t k = 0; k < shape.fields.size(); ++k) {
      if (shape.fields[k] == name.field) number = static_cast<int>(k + 1);
    }
    if (number == 0) return "form `" + name.form + "` of `" + setName + "` has no field `" + name.field + "`";
    Entry* entry = nullptr;
    for (Entry& e : entries) {
      if (e.form == name.form) entry = &e;
    }
    if (entry == nullptr) {
      entries.push_back({name.form, shape.kind, {}, {}});
      entry = &entries.back();
    }
    for (const std::string& key : entry->fields) {
      if (key == name.field) return "";
    }
    for (const FormShape::Table& table : shape.tables) {
      if (number < table.first || number > table.last) continue;
      const int first = static_cast<int>(entry->fields.size()) + 1;
      for (int n = table.first; n <= table.last && n <= static_cast<int>(shape.fields.size()); ++n)
        entry->fields.push_back(shape.fields[static_cast<std::size_t>(n - 1)]);
      entry->tables.push_back({first, static_cast<int>(entry->fields.size()), table.rowLabel & 0xFF, table.key});
      return "";
    }
    entry->fields.push_back(name.field);
    return "";
  }

  // The block items of entries [from, to).
  std::vector<Item> Items(std::size_t from, std::size_t to, int line) const {
    Bytes bytes;
    ByteWriter w(bytes);
    w.Put16(zfdConversion::kNameTableVersion, ByteOrder::kLittle);
    w.Put16(static_cast<std::uint32_t>(to - from), ByteOrder::kLittle);
    auto key = [&w](std::string k) {
      k.resize(8, ' ');
      w.PutChars(k);
    };
    for (std::size_t n = from; n < to; ++n) {
      const Entry& e = entries[n];
      key(e.form);
      key("");
      w.Put8(static_cast<std::uint32_t>(e.kind));
      w.Put8(0);
      key("");
      w.Put16(static_cast<std::uint32_t>(e.fields.size()), ByteOrder::kLittle);
      w.Put16(static_cast<std::uint32_t>(e.tables.size()), ByteOrder::kLittle);
      for (const std::string& f : e.fields) key(f);
      for (const Entry::Table& t : e.tables) {
        w.Put16(static_cast<std::uint32_t>(t.first), ByteOrder::kLittle);
        w.Put16(static_cast<std::uint32_t>(t.last), ByteOrder::kLittle);
        w.Put8(static_cast<std::uint32_t>(t.rowLabel));
        w.Put8(0);
        key(t.key);
      }
    }
    Item item;
    item.kind = Item::Kind::kHex;
    item.line = line;
    item.bytes = std::move(bytes);
    return {std::move(item)};
  }
};

void AddTables(GroupDef* group, const SideTable& side, std::uint16_t first, std::uint16_t second, int line) {
  const std::size_t split = std::min<std::size_t>(side.entries.size(), zfdConversion::kFirstTableEntries);
  group->blocks.push_back({line, first, std::nullopt, side.Items(0, split, line)});
  if (side.entries.size() > split)
    group->blocks.push_back({line, second, std::nullopt, side.Items(split, side.entries.size(), line)});
}

}  // namespace

void CompileConversions(std::vector<FileDef>& files, const std::vector<FileDef>& names, BuildResult* result) {
  for (FileDef& file : files) {
    for (GroupDef& group : file.groups) {
      for (const ConversionDef& def : group.conversions) {
        if (!group.definition || !group.definition->isSet || group.definition->name != def.target) {
          result->errors.push_back({file.source, def.line,
                                    "a conversion to `" + def.target + "` belongs in a group of form set `" +
                                        def.target + "`"});
          return;
        }
        const std::map<std::string, FormShape> targetForms = FormsOf(files, def.target);
        const std::map<std::string, FormShape> sourceForms = FormsOf(names, def.source);
        if (sourceForms.empty()) {
          result->errors.push_back({file.source, def.line,
                                    "no source given with --names defines forms of `" + def.source + "`"});
          return;
        }
        SideTable target;
        SideTable source;
        for (const ConversionDef::Name& name : def.names) {
          std::string fault;
          if (name.side != ConversionDef::Side::kSource) fault = target.Add(targetForms, def.target, name);
          if (fault.empty() && name.side != ConversionDef::Side::kTarget)
            fault = source.Add(sourceForms, def.source, name);
          if (!fault.empty()) {
            result->errors.push_back({file.source, name.line, fault});
            return;
          }
        }
        // The head is an entry of block 3200 (zfdSearchEntryBlock).
        auto scalar = [&def](Item::Kind kind, std::int64_t value) {
          Item item;
          item.kind = kind;
          item.value = value;
          item.line = def.line;
          return item;
        };
        auto text = [&def](const std::string& value) {
          Item item;
          item.kind = Item::Kind::kText;
          item.text = value;
          item.line = def.line;
          return item;
        };
        std::vector<Item> head;
        head.push_back(scalar(Item::Kind::kWord, zfdSearchEntryBlock::kVersion));
        head.push_back(scalar(Item::Kind::kByte, def.kind));
        head.push_back(text(def.source));
        head.push_back(text(def.title));
        head.push_back(scalar(Item::Kind::kByte, def.recalculate ? 1 : 0));
        head.push_back(scalar(Item::Kind::kByte, def.updateFlag ? 1 : 0));
        group.blocks.push_back({def.line, zfdConversion::kPackageBlock, std::nullopt, std::move(head)});
        AddTables(&group, target, zfdConversion::kTargetNames, zfdConversion::kTargetNames2, def.line);
        AddTables(&group, source, zfdConversion::kSourceNames, zfdConversion::kSourceNames2, def.line);
      }
    }
  }
}

}  // namespace formlibtool
