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
#include "formlib/zfdFormulaOps.h"
#include "formlib/zfdSearchEntryBlock.h"
#include "tools/formlib/codewriter.h"
#include "tools/formlib/conversion.h"
#include "tools/formlib/parser.h"

namespace formlibtool::parse {

// Reads the head line, then the body up to end, and adds the package to the group only when all of
// it has parsed. Whether the named forms and fields exist is left to CompileConversions, which has
// the form definitions of both sides.
bool Parser::ParseConversion(const Line& line, std::size_t i, GroupDef* group) {
  ConversionDef def;
  def.line = line.number;
  if (!Text(line, i, "`conversion`", &def.target) || !CheckName(line.number, def.target, "form set")) return false;
  if (Word(line, i) != "from") return Fail(line.number, "`conversion TARGET` is followed by `from SOURCE`");
  if (!Text(line, i, "`from`", &def.source) || !CheckName(line.number, def.source, "form set")) return false;
  if (!Text(line, i, "`conversion`'s title", &def.title)) return false;
  while (!AtEnd(line, i)) {
    // Word moves the index on, so the place of the option is kept for the error message.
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
    if (word == "routine") {
      CalcFunction routine;
      if (!ParseFunctionHead(*body, j, "routine", &routine)) return false;
      const Line* closing;
      // Set only while the routine's statements are read, and cleared before the result is tested,
      // so that a failed parse does not leave it on.
      inRoutine_ = true;
      const bool parsed = ParseStatements(body->number, "routine", true, &routine.body, &closing);
      inRoutine_ = false;
      if (!parsed) return false;
      // The statement parser hands back the line it stopped at. Here that has to be end; a branch
      // word at this level belongs to no if.
      if (!IsEnd(*closing)) return Fail(closing->number, "`" + closing->tokens[0].text + "` outside an `if`");
      for (const CalcFunction& other : def.routines) {
        if (other.name == routine.name) return Fail(routine.line, "routine `" + routine.name + "` is given twice");
      }
      if (routine.name == "main") {
        // A negative resultType means that the routine returns nothing.
        if (routine.resultType >= 0 || !routine.params.empty())
          return Fail(routine.line, "routine `main` takes no parameters and returns nothing");
        // A routine's index is both its call operand and its block number, so main goes to index 0
        // wherever it stands in the source. The others move up by one and keep their order.
        def.routines.insert(def.routines.begin(), std::move(routine));
      } else {
        def.routines.push_back(std::move(routine));
      }
      continue;
    }
    ConversionDef::Side side = ConversionDef::Side::kBoth;
    if (word == "source") {
      side = ConversionDef::Side::kSource;
    } else if (word == "target") {
      side = ConversionDef::Side::kTarget;
    } else if (word != "uses") {
      return Fail(body->number, "expected `uses`, `source`, `target`, `routine` or `end` in a conversion, found `" +
                                    body->tokens[0].text + "`");
    }
    // A line that names no field is refused, although more than one may stand on a line.
    if (AtEnd(*body, j)) return Fail(body->number, "`" + word + "` names fields as FORM.FIELD");
    while (!AtEnd(*body, j)) {
      std::string name;
      if (!Text(*body, j, "`" + word + "`", &name)) return false;
      // Splits at the first dot: F1.A.B gives form F1 and field A.B. Without a dot the field stays
      // empty and the name is refused below.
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
  // Stands when the definition gives no text number 5.
  int kind = 1;
  // The order is the numbering: element 0 is field 1. The tables' ranges rely on it.
  std::vector<std::string> fields;  // by field number - 1
  struct Table {
    std::string key;
    // Both ends belong to the table, so 5 and 7 cover three fields.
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
      // Form sets and the short records that only add a source describe no fields, so they are
      // passed over.
      if (!group.definition || group.definition->isSet || group.definition->isShort) continue;
      const DefinitionDef& def = *group.definition;
      bool inSet = false;
      // A form can belong to several sets, so one matching reference is enough.
      for (const auto& ref : def.sets) inSet = inSet || ref.name == set;
      if (!inSet) continue;
      FormShape& shape = forms[def.name];
      const auto kind = def.texts.find(5);
      // Text number 5 of the definition carries the kind as digits; atoi gives 0 for a text that
      // does not begin with a number.
      if (kind != def.texts.end()) shape.kind = std::atoi(kind->second.c_str());
      for (const BlockDef& block : group.blocks) {
        // Only a block made of a single fixed table can be a field or table list. Elements that do
        // not start with a key are skipped as well.
        if (block.items.size() != 1 || block.items[0].kind != Item::Kind::kFixedTable) continue;
        for (const Element& e : block.items[0].elements) {
          if (e.items.empty() || e.items[0].kind != Item::Kind::kKey) continue;
          // Taken in block order, so that the place in the vector gives the field number.
          if (block.id == 1900) shape.fields.push_back(e.items[0].text);
          // The key is followed by the first and last field number; the row label is the fifth
          // item, and the fourth is not used here.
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
      // These count places in this entry's own field list, not field numbers of the form. Add
      // translates from one to the other.
      int first = 0, last = 0;  // positions, from 1
      int rowLabel = 0;
      std::string key;
    };
    std::vector<Table> tables;
  };
  // Compiled code holds indexes into this list and positions in the field lists, so both may only
  // grow at the end. Sorting or removing anything would make code already emitted point at the
  // wrong name.
  std::vector<Entry> entries;

  // Adds the field; a field of a table brings the table's columns along, so
  // that a table is a range of positions. "" or the fault.
  std::string Add(const std::map<std::string, FormShape>& forms, const std::string& setName,
                  const ConversionDef::Name& name) {
    // Nothing is listed until both the form and the field are known to exist, so a fault leaves
    // the table as it was.
    const auto form = forms.find(name.form);
    if (form == forms.end()) return "form set `" + setName + "` has no form `" + name.form + "`";
    const FormShape& shape = form->second;
    // Field numbers start at 1, which leaves 0 free to mean not found.
    int number = 0;
    for (std::size_t k = 0; k < shape.fields.size(); ++k) {
      if (shape.fields[k] == name.field) number = static_cast<int>(k + 1);
    }
    if (number == 0) return "form `" + name.form + "` of `" + setName + "` has no field `" + name.field + "`";
    // Points into the vector. It stays valid because the only push to entries in this call happens
    // before the pointer is taken from the back.
    Entry* entry = nullptr;
    for (Entry& e : entries) {
      if (e.form == name.form) entry = &e;
    }
    if (entry == nullptr) {
      entries.push_back({name.form, shape.kind, {}, {}});
      entry = &entries.back();
    }
    // A field listed before keeps its position, and naming it again counts as success. This also
    // covers columns that came in with another field of their table.
    for (const std::string& key : entry->fields) {
      if (key == name.field) return "";
    }
    for (const FormShape::Table& table : shape.tables) {
      if (number < table.first || number > table.last) continue;
      // The range starts after what is already listed. With two fields present and a table of
      // field numbers 5 to 7, the columns take positions 3, 4 and 5.
      const int first = static_cast<int>(entry->fields.size()) + 1;
      for (int n = table.first; n <= table.last && n <= static_cast<int>(shape.fields.size()); ++n)
        entry->fields.push_back(shape.fields[static_cast<std::size_t>(n - 1)]);
      // The label is cut to its low byte because Items writes it as one byte.
      entry->tables.push_back({first, static_cast<int>(entry->fields.size()), table.rowLabel & 0xFF, table.key});
      return "";
    }
    // Reached only by a field outside all tables; it takes the next free position by itself.
    entry->fields.push_back(name.field);
    return "";
  }

  // The block items of entries [from, to).
  std::vector<Item> Items(std::size_t from, std::size_t to, int line) const {
    // Every number in this block is little-endian. A form takes 30 fixed bytes, then 8 for each
    // field and 14 for each table: with three fields and one table that is 30 + 24 + 14 = 68.
    Bytes bytes;
    ByteWriter w(bytes);
    w.Put16(zfdConversion::kNameTableVersion, ByteOrder::kLittle);
    w.Put16(static_cast<std::uint32_t>(to - from), ByteOrder::kLittle);
    // Pads or cuts to eight characters, so an empty text writes eight blanks and keeps the
    // record's fixed places.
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
      // Both counts stand ahead of the lists, since the lists have no end mark of their own.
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

// ---------------------------------------------------------------------------
// Routines

// A number as written: digits with an optional decimal point, as a
// 32-bit mantissa and its scale.
bool NumberOf(const std::string& text, std::int64_t* value, int* scale) {
  // Builds the digits as one whole number and counts the places after the point: 12.50 gives 1250
  // with scale 2, so closing zeros are kept in the scale.
  std::int64_t v = 0;
  int places = -1;
  for (char c : text) {
    if (c == '.' && places < 0) {
      places = 0;
      continue;
    }
    // A second decimal point ends up here too, since the test above accepts a point only once. A
    // sign is refused as well; a negative number reaches the routine as a unary operation.
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (places >= 0) ++places;
    // Tested after each digit, so the value never gets far enough to overflow 64 bits before it is
    // refused.
    if (v > 0x7FFFFFFF || places > 9) return false;
  }
  *value = v;
  *scale = places < 0 ? 0 : places;
  return true;
}

// Compiles one routine of a package into a formula block whose built-ins
// are the conversion's (formlib/zfdConversionBlocks.h). The names it uses
// join the name tables of their sides; `last:` starts a path of last year's
// return.
class RoutineCompiler : public CodeWriter {
 public:
  // The two side tables belong to the package and are shared by all its routines, so a field that
  // two routines use has one position. The definition, the form maps and the tables are kept by
  // reference or pointer and must outlive the compiler.
  RoutineCompiler(const ConversionDef& def, const std::map<std::string, FormShape>& targetForms,
                  const std::map<std::string, FormShape>& sourceForms, SideTable* target, SideTable* source,
                  const std::string& file, std::vector<Diagnostic>* errors)
      : def_(def), targetForms_(targetForms), sourceForms_(sourceForms), target_(target), source_(source),
        file_(file), errors_(errors) {}

  // Meant for one routine per object: locals, parameters and code are collected in members that
  // are not cleared. The statements are compiled first because the header's size depends on the
  // locals they declare.
  bool Compile(const CalcFunction& routine, Bytes* out) {
    routine_ = &routine;
    for (const CalcFunction::Param& p : routine.params) {
      if (FindParam(p.name) >= 0) return Fail(p.line, "parameter `" + p.name + "` is named twice");
      params_.push_back({p.name, p.type});
    }
    if (!Statements(routine.body)) return false;
    // Eleven fixed bytes and one type byte for each local and parameter: two locals and one
    // parameter make 14.
    const std::size_t header = 11 + locals_.size() + params_.size();
    if (header + code_.size() > 0xFFFF) return Fail(routine.line, "the compiled routine takes more than 65535 bytes");
    // Jump targets were recorded relative to the start of the code. Now that the header's size is
    // known, they are moved by it so that they count from the block start.
    MoveJumps(header);
    ByteWriter w(*out);
    // The same header as a hand-written formula block: first token, token bytes, array size, pair
    // count, flag and extra size. The locals' types form the array, the parameters' types the
    // extra area, and there are no pairs.
    w.Put16(static_cast<std::uint32_t>(header), ByteOrder::kLittle);
    w.Put16(static_cast<std::uint32_t>(code_.size()), ByteOrder::kLittle);
    w.Put16(static_cast<std::uint32_t>(locals_.size()), ByteOrder::kLittle);
    w.Put16(0, ByteOrder::kLittle);
    // Here the flag tells whether the routine returns a value; the type itself is not written.
    w.Put8(routine.resultType >= 0 ? 1 : 0);
    w.Put16(static_cast<std::uint32_t>(params_.size()), ByteOrder::kLittle);
    for (const Variable& l : locals_) w.Put8(static_cast<std::uint32_t>(l.type));
    for (const Variable& p : params_) w.Put8(static_cast<std::uint32_t>(p.type));
    w.PutBytes(code_);
    return true;
  }

 private:
  struct Variable {
    std::string name;
    int type = 0;
  };
  // The numbers are written into the code as the side byte of a path, so they cannot be swapped or
  // renumbered.
  enum Side { kSourceSide = 0, kTargetSide = 1 };

  // Gives false in every case, so that a caller can report and leave in one statement.
  bool Fail(int line, std::string message) {
    errors_->push_back({file_, line, std::move(message)});
    return false;
  }

  // ---- emission
  bool Op(std::uint8_t opcode, int pops, int pushes, int line) {
    // Writes only the opcode; the caller adds the operands right after, before any other code. The
    // pops and pushes must match what the operation does to the stack, as the depth kept here is
    // what the limit and the balance test rely on.
    Byte(opcode);
    if (!Reach(pops, pushes, kStackCells))
      return Fail(line, "the routine needs more than " + std::to_string(kStackCells) + " cells of the stack");
    return true;
  }

  int FindLocal(const std::string& name) const {
    for (std::size_t n = 0; n < locals_.size(); ++n) {
      if (locals_[n].name == name) return static_cast<int>(n);
    }
    return -1;
  }
  int FindParam(const std::string& name) const {
    for (std::size_t n = 0; n < params_.size(); ++n) {
      if (params_[n].name == name) return static_cast<int>(n);
    }
    return -1;
  }
  // The result is also the operand of a call, and 0 is main.
  int FindRoutine(const std::string& name) const {
    for (std::size_t n = 0; n < def_.routines.size(); ++n) {
      if (def_.routines[n].name == name) return static_cast<int>(n);
    }
    return -1;
  }

  // ---- names
  SideTable* TableOf(Side side) { return side == kSourceSide ? source_ : target_; }
  const std::map<std::string, FormShape>& FormsOf(Side side) const {
    return side == kSourceSide ? sourceForms_ : targetForms_;
  }
  const std::string& SetOf(Side side) const { return side == kSourceSide ? def_.source : def_.target; }

  // The name index of a form of the side; -1 after reporting.
  int FormIndex(Side side, const std::string& form, int line) {
    // Lists a form that is not there yet, without any fields, because a path may name a form and
    // none of its fields.
    const auto shape = FormsOf(side).find(form);
    if (shape == FormsOf(side).end()) {
      Fail(line, "form set `" + SetOf(side) + "` has no form `" + form + "`");
      return -1;
    }
    // An entry found here keeps its index however often the form is named, so earlier code stays
    // right.
    std::vector<SideTable::Entry>& entries = TableOf(side)->entries;
    for (std::size_t n = 0; n < entries.size(); ++n) {
      if (entries[n].form == form) return static_cast<int>(n);
    }
    // A push may move the entries, so a reference into them must not be held across this call.
    entries.push_back({form, shape->second.kind, {}, {}});
    return static_cast<int>(entries.size() - 1);
  }
  // The position of a field of a form of the side (listed when it is not
  // yet); 0 after reporting. *inTable tells whether the field has rows.
  int FieldPosition(Side side, const std::string& form, const std::string& field, int line, bool* inTable) {
    // The side is left at its default, as Add works on the one table it is called for and does not
    // look at it.
    ConversionDef::Name name;
    name.line = line;
    name.form = form;
    name.field = field;
    const std::string fault = TableOf(side)->Add(FormsOf(side), SetOf(side), name);
    if (!fault.empty()) {
      Fail(line, fault);
      return 0;
    }
    // Add has just listed the form, so this finds its entry and adds nothing.
    const int index = FormIndex(side, form, line);
    if (index < 0) return 0;
    const SideTable::Entry& entry = TableOf(side)->entries[static_cast<std::size_t>(index)];
    for (std::size_t n = 0; n < entry.fields.size(); ++n) {
      if (entry.fields[n] != field) continue;
      const int position = static_cast<int>(n + 1);
      *inTable = false;
      // Compares positions with the ranges of the side table. The form's own field numbers would
      // not fit here, since fields are listed in order of use.
      for (const SideTable::Entry::Table& t : entry.tables) *inTable = *inTable || (position >= t.first && position <= t.last);
      return position;
    }
    Fail(line, "form `" + form + "` has no field `" + field + "`");
    return 0;
  }
  // Lists a table of a form of the side with its columns; false after reporting.
  bool ListTable(Side side, const std::string& form, const std::string& table, int line) {
    const auto shape = FormsOf(side).find(form);
    if (shape == FormsOf(side).end()) return Fail(line, "form set `" + SetOf(side) + "` has no form `" + form + "`");
    for (const FormShape::Table& t : shape->second.tables) {
      // A table whose first field number lies outside the form's fields cannot be listed, and is
      // treated like a missing one.
      if (t.key != table || t.first < 1 || t.first > static_cast<int>(shape->second.fields.size())) continue;
      bool inTable = false;
      // Naming the first column is enough, because Add brings in all columns of its table.
      return FieldPosition(side, form, shape->second.fields[static_cast<std::size_t>(t.first - 1)], line, &inTable) != 0;
    }
    return Fail(line, "form `" + form + "` of `" + SetOf(side) + "` has no table `" + table + "`");
  }
  // Looks only at the form's definition: it lists nothing and reports nothing, so the caller
  // writes the message.
  bool HasColumn(Side side, const std::string& form, const std::string& table, const std::string& column) const {
    const auto shape = FormsOf(side).find(form);
    if (shape == FormsOf(side).end()) return false;
    for (const FormShape::Table& t : shape->second.tables) {
      if (t.key != table) continue;
      for (int n = t.first; n <= t.last && n <= static_cast<int>(shape->second.fields.size()); ++n) {
        if (n >= 1 && shape->second.fields[static_cast<std::size_t>(n - 1)] == column) return true;
      }
    }
    return false;
  }

  // A path as written: `last:` or not, then its components.
  struct Path {
    Side side = kTargetSide;
    // Points into the expression's arguments, so a path must not outlive the expression it was
    // split from.
    std::vector<const CalcExpr*> parts;
  };
  bool SplitPath(const CalcExpr& e, Path* path) {
    if (e.kind != CalcExpr::Kind::kPath) return Fail(e.line, "expected a path FORM[COPY]:...");
    std::size_t from = 0;
    // Only a plain name last in first place counts as the prefix; everything else is a form of
    // this year's return, the default side.
    if (e.args[0].kind == CalcExpr::Kind::kName && e.args[0].text == "last") {
      path->side = kSourceSide;
      from = 1;
    }
    for (std::size_t n = from; n < e.args.size(); ++n) path->parts.push_back(&e.args[n]);
    if (path->parts.empty()) return Fail(e.line, "`last:` is followed by a form");
    return true;
  }
  // Pushes a form path of the first `count` parts.
  bool PushPath(const Path& path, std::size_t count, int line) {
    // Each form pushes its index and, when a copy is given, the copy's value; the path operation
    // then folds them all into one cell. For A[2]:B that is three cells popped and one pushed.
    for (std::size_t n = 0; n < count; ++n) {
      const CalcExpr& part = *path.parts[n];
      if (part.kind != CalcExpr::Kind::kName && part.kind != CalcExpr::Kind::kIndex)
        return Fail(line, "a path names forms as FORM or FORM[COPY]");
      const int index = FormIndex(path.side, part.text, line);
      if (index < 0) return false;
      if (!Op(zfdConversion::kNameIndex, 0, 1, line)) return false;
      Word(static_cast<std::uint32_t>(index));
      if (part.kind == CalcExpr::Kind::kIndex && !Value(part.args[0])) return false;
    }
    // Counts what the loop above pushed: two cells for a form with a copy, one without.
    const int pushed = [&] {
      int cells = 0;
      for (std::size_t n = 0; n < count; ++n) cells += path.parts[n]->kind == CalcExpr::Kind::kIndex ? 2 : 1;
      return cells;
    }();
    if (!Op(zfdConversion::kPath, pushed, 1, line)) return false;
    // The operand counts forms, not cells. Together with the side byte it tells which name table
    // the indexes refer to.
    Word(static_cast<std::uint32_t>(count));
    Byte(path.side);
    return true;
  }
  // A field at the end of a path: its form's path, its row, then the
  // operation (131/132 reads, 133/134 references) with position and flag.
  bool Field(const CalcExpr& e, std::uint8_t onPath, Side want) {
    Path path;
    if (!SplitPath(e, &path)) return false;
    // Reads are allowed on one side and writes on the other, so the caller says which side it
    // wants and the message explains the rule that was broken.
    if (path.side != want)
      return Fail(e.line, want == kSourceSide ? "a value is read from last year's return: `last:FORM:FIELD`"
                                              : "this year's field is named without `last:`");
    if (path.parts.size() < 2) return Fail(e.line, "a field is named FORM:FIELD");
    const CalcExpr& field = *path.parts.back();
    // The form that owns the field is the part just before it, even in a longer path.
    const std::string& form = path.parts[path.parts.size() - 2]->text;
    bool inTable = false;
    // Done before the path is pushed, so that an unknown field is reported before code is written
    // for it.
    const int position = FieldPosition(path.side, form, field.text, e.line, &inTable);
    if (position == 0) return false;
    if (!PushPath(path, path.parts.size() - 1, e.line)) return false;
    const bool row = field.kind == CalcExpr::Kind::kIndex;
    // A row is optional for a field in a table but is refused for one outside all tables.
    if (row && !inTable) return Fail(e.line, "field `" + field.text + "` of `" + form + "` is in no table: it has no rows");
    if (row && !Value(field.args[0])) return false;
    // The row is an extra cell on top of the path, so the pops are 2 with a row and 1 without. The
    // closing byte carries the same choice into the code, and the two have to agree.
    if (!Op(onPath, row ? 2 : 1, 1, e.line)) return false;
    Word(static_cast<std::uint32_t>(position));
    Byte(row ? 1 : 0);
    return true;
  }
  bool Reference(const CalcExpr& e) {
    if (e.kind != CalcExpr::Kind::kPath) return Fail(e.line, "this year's field is named FORM:FIELD");
    return Field(e, zfdConversion::kRefOnPath, kTargetSide);
  }

  // ---- expressions
  bool Value(const CalcExpr& e) {
    // Each case that succeeds leaves exactly one more cell on the stack. Callers count on this
    // when they give the pops of their own operation.
    switch (e.kind) {
      case CalcExpr::Kind::kNumber: {
        std::int64_t v = 0;
        int scale = 0;
        if (!NumberOf(e.text, &v, &scale)) return Fail(e.line, "number `" + e.text + "` does not fit");
        if (scale == 0) {
          if (!Op(zfdop::kPushNumber, 0, 1, e.line)) return false;
          // The low half goes first: 70000 is 0x11170, so the words are 0x1170 and 1.
          Word(static_cast<std::uint32_t>(v) & 0xFFFF);
          Word((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF);
          return true;
        }
        if (!Op(zfdop::kPushDecimal, 0, 1, e.line)) return false;
        Word(static_cast<std::uint32_t>(v) & 0xFFFF);
        Word((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF);
        // The mantissa is written as for a whole number and the scale follows as a third word:
        // 12.5 becomes 125 with scale 1.
        Word(static_cast<std::uint32_t>(scale));
        return true;
      }
      case CalcExpr::Kind::kText:
        if (!Op(zfdop::kPushText, 0, 1, e.line)) return false;
        for (char c : e.text) Byte(static_cast<std::uint8_t>(c));
        // No length is written; the zero byte ends the text.
        Byte(0);
        return true;
      case CalcExpr::Kind::kMissing: return Op(zfdop::kPushMissing, 0, 1, e.line);
      case CalcExpr::Kind::kTrue:
      case CalcExpr::Kind::kFalse:
        if (!Op(zfdop::kPushTruth, 0, 1, e.line)) return false;
        // The operand is the character 1 or 0, not the number.
        Byte(e.kind == CalcExpr::Kind::kTrue ? '1' : '0');
        return true;
      case CalcExpr::Kind::kName: {
        // Locals and parameters are numbered separately, each from 0, so the opcode has to tell
        // them apart. Local refuses a name that is in use in either list, so at most one of the
        // two is found.
        const int local = FindLocal(e.text);
        const int param = FindParam(e.text);
        if (local < 0 && param < 0) return Fail(e.line, "unknown name `" + e.text + "`");
        if (!Op(local >= 0 ? zfdop::kLoadLocal : zfdop::kLoadParam, 0, 1, e.line)) return false;
        Word(static_cast<std::uint32_t>(local >= 0 ? local : param));
        return true;
      }
      // A path used as a value reads last year's return; this year's fields can only be written
      // to.
      case CalcExpr::Kind::kPath: return Field(e, zfdConversion::kReadOnPath, kSourceSide);
      case CalcExpr::Kind::kUnary:
        if (!Value(e.args[0])) return false;
        return Op(e.text == "not" ? zfdop::kNot : zfdop::kNegate, 1, 1, e.line);
      case CalcExpr::Kind::kBinary: return Binary(e);
      case CalcExpr::Kind::kCall: return Call(e, true);
      default: return Fail(e.line, "this expression has no meaning in a conversion routine");
    }
  }
  bool Binary(const CalcExpr& e) {
    if (e.text == "and" || e.text == "or") {
      if (!Value(e.args[0])) return false;
      // When the jump is taken, the left value stays as the result and the right side is not
      // evaluated. Otherwise it is dropped and the right value takes its place. The single pop
      // describes the second way, and both arrive at the landing with the same depth.
      if (!Op(e.text == "and" ? zfdop::kJumpIfFalseKeep : zfdop::kJumpIfTrueKeep, 1, 0, e.line)) return false;
      // The target is not known yet; this place is kept and filled in by Land once the right side
      // has been written.
      const std::size_t skip = JumpOperand();
      if (!Value(e.args[1])) return false;
      Land(skip);
      return true;
    }
    static const std::map<std::string, std::uint8_t> ops = {
        {"+", zfdop::kAdd},     {"-", zfdop::kSubtract},  {"*", zfdop::kMultiply}, {"/", zfdop::kDivide},
        {"div", zfdop::kIntDivide}, {"%", zfdop::kRemainder}, {"<", zfdop::kLess},  {">", zfdop::kGreater},
        {"==", zfdop::kEqual},  {"!=", zfdop::kNotEqual}, {">=", zfdop::kNotLess}, {"<=", zfdop::kNotGreater}};
    const auto op = ops.find(e.text);
    if (op == ops.end()) return Fail(e.line, "operator `" + e.text + "` has no meaning in a conversion routine");
    // The order of the chain is the order of the code: left operand, right operand, operation.
    // Swapping the first two would turn subtraction, division and the comparisons around.
    return Value(e.args[0]) && Value(e.args[1]) && Op(op->second, 2, 1, e.line);
  }

  bool Arguments(const CalcExpr& e, std::size_t count) {
    if (e.args.size() != count)
      return Fail(e.line, "`" + e.text + "` takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s"));
    return true;
  }
  // A path of last year's forms as an argument: all its parts are forms.
  bool FormPath(const CalcExpr& e, std::size_t keep) {
    Path path;
    if (!SplitPath(e, &path)) return false;
    if (path.side != kSourceSide) return Fail(e.line, "`last:` names the forms of last year's return");
    // The keep count is the number of closing parts left out of the path, and at least one form
    // must remain. With 0 the whole path is pushed.
    if (path.parts.size() <= keep) return Fail(e.line, "the path names too few forms");
    return PushPath(path, path.parts.size() - keep, e.line);
  }

  // The conversion's functions, a routine's call; `value` when its result is used.
  bool Call(const CalcExpr& e, bool value) {
    // Built-in names are tested first and so win over a routine of the same name. Operands are
    // written in the order in which they are pushed, the operation last.
    const std::string& f = e.text;
    const int line = e.line;
    // For functions that push nothing: used inside an expression, they would leave the surrounding
    // operation one cell short.
    auto statementOnly = [&]() { return value ? Fail(line, "`" + f + "` gives no value") : true; };
    if (f == "transfer" || f == "fill" || f == "describe") {
      // The field reference is pushed before the value, as in a plain assignment.
      if (!statementOnly() || !Arguments(e, 2) || !Reference(e.args[0]) || !Value(e.args[1])) return false;
      return Op(f == "transfer"   ? zfdConversion::kTransferValue
                : f == "describe" ? zfdConversion::kDescribe
                                  : zfdConversion::kFill,
                2, 0, line);
    }
    if (f == "clear") {
      if (!statementOnly() || !Arguments(e, 1) || !Reference(e.args[0])) return false;
      return Op(zfdConversion::kClear, 1, 0, line);
    }
    if (f == "enable") {
      if (!statementOnly() || !Arguments(e, 1) || !Value(e.args[0])) return false;
      return Op(zfdConversion::kEnable, 1, 0, line);
    }
    if (f == "setprogram") return statementOnly() && Arguments(e, 0) && Op(zfdConversion::kSetProgram, 0, 0, line);
    // The operation is written before Drop decides whether its value is wanted. In a statement
    // that is an error, so the code is not used.
    if (f == "program") return Arguments(e, 0) && Op(zfdConversion::kProgram, 0, 1, line) && Drop(value, line);
    if (f == "copies" || f == "exists") {
      // Takes a path made of forms only; the answer replaces the path's cell.
      if (!Arguments(e, 1) || !FormPath(e.args[0], 0)) return false;
      return Op(f == "copies" ? zfdConversion::kCopies : zfdConversion::kExists, 1, 1, line) && Drop(value, line);
    }
    if (f == "rows" || f == "firstfree" || f == "usedrows") {
      if (!Arguments(e, 1)) return false;
      // The path is split here and not by FormPath, because its last part is a field and must not
      // be pushed as a form.
      Path path;
      if (!SplitPath(e.args[0], &path) || path.parts.size() < 2 || path.side != kSourceSide)
        return Fail(line, "`" + f + "` takes a field of last year's table, `last:FORM:FIELD`");
      bool inTable = false;
      const std::string& field = path.parts.back()->text;
      // The position itself is not needed, as the operation names the field by its key. The call
      // still checks the field, lists it in the name table and tells whether it has rows.
      if (FieldPosition(kSourceSide, path.parts[path.parts.size() - 2]->text, field, line, &inTable) == 0) return false;
      if (!inTable) return Fail(line, "field `" + field + "` is in no table");
      if (!PushPath(path, path.parts.size() - 1, line)) return false;
      const std::uint8_t op = f == "rows" ? zfdConversion::kRows
                              : f == "firstfree" ? zfdConversion::kFirstFree : zfdConversion::kUsedRows;
      if (!Op(op, 1, 1, line)) return false;
      Key(field);
      return Drop(value, line);
    }
    if (f == "sum") {
      if (!Arguments(e, 1)) return false;
      Path path;
      // The only place where a range is accepted; Value refuses one on its own. The tests run from
      // left to right, so the index is known to be there before its argument is looked at.
      if (!SplitPath(e.args[0], &path) || path.parts.size() < 2 || path.side != kSourceSide ||
          path.parts.back()->kind != CalcExpr::Kind::kIndex ||
          path.parts.back()->args[0].kind != CalcExpr::Kind::kRange)
        return Fail(line, "`sum` takes `last:FORM:FIELD[FIRST..LAST]`");
      const CalcExpr& field = *path.parts.back();
      bool inTable = false;
      const int position = FieldPosition(kSourceSide, path.parts[path.parts.size() - 2]->text, field.text, line, &inTable);
      if (position == 0) return false;
      if (!inTable) return Fail(line, "field `" + field.text + "` is in no table");
      // Three cells are ready for the operation: the path, the first row and the last row. The
      // field follows as a position operand.
      if (!PushPath(path, path.parts.size() - 1, line) || !Value(field.args[0].args[0]) ||
          !Value(field.args[0].args[1]) || !Op(zfdConversion::kSumOnPath, 3, 1, line))
        return false;
      Word(static_cast<std::uint32_t>(position));
      return Drop(value, line);
    }
    const int routine = FindRoutine(f);
    if (routine < 0) return Fail(line, "unknown function or routine `" + f + "`");
    if (routine == 0) return Fail(line, "routine `main` is not called");
    const CalcFunction& called = def_.routines[static_cast<std::size_t>(routine)];
    // Only the number of arguments is checked against the routine; their types are not compared.
    if (!Arguments(e, called.params.size())) return false;
    for (const CalcExpr& arg : e.args) {
      if (!Value(arg)) return false;
    }
    const bool gives = called.resultType >= 0;
    if (value && !gives) return Fail(line, "routine `" + f + "` returns nothing");
    // All arguments are popped by the call itself, and a cell is pushed only when the routine
    // returns something.
    if (!Op(zfdConversion::kCallRoutine, static_cast<int>(e.args.size()), gives ? 1 : 0, line)) return false;
    // The routine with index n is compiled into the block n places after the first routine block,
    // so the index is enough to find it.
    Word(static_cast<std::uint32_t>(routine));
    if (!value && gives) return Fail(line, "the value routine `" + f + "` returns is not used");
    return true;
  }
  // A function's value in a statement is an error: nothing may be left.
  bool Drop(bool value, int line) { return value ? true : Fail(line, "a value is computed and not used"); }

  // ---- statements
  bool Statements(const std::vector<CalcStatement>& body) {
    for (const CalcStatement& s : body) {
      if (!Statement(s)) return false;
      // Every statement starts and ends with an empty stack, nested ones included. This makes the
      // depth the same at each jump target, whichever way it is reached.
      if (depth_ != 0) return Fail(s.line, "internal: the stack is unbalanced after this statement");
    }
    return true;
  }
  // There is one list of locals for the whole routine, so a name declared inside an if stays known
  // after it and cannot be declared again. The place in the list is the operand number, so locals
  // are only added at the end.
  bool Local(const std::string& name, int type, int line) {
    if (FindLocal(name) >= 0 || FindParam(name) >= 0) return Fail(line, "`" + name + "` is declared twice");
    locals_.push_back({name, type});
    return true;
  }
  bool Statement(const CalcStatement& s) {
    switch (s.kind) {
      case CalcStatement::Kind::kLocal:
        if (s.rows != 0) return Fail(s.line, "a routine's locals have no rows");
        return Local(s.name, s.type, s.line);
      case CalcStatement::Kind::kAssign: {
        if (s.target.kind == CalcExpr::Kind::kName) {
          // Only locals are searched, so a parameter cannot be assigned to.
          const int local = FindLocal(s.target.text);
          if (local < 0) return Fail(s.line, "unknown local `" + s.target.text + "`");
          // The reference goes onto the stack before the value, and the assignment takes both.
          if (!Op(zfdop::kLocalRef, 0, 1, s.line)) return false;
          Word(static_cast<std::uint32_t>(local));
          return Value(s.value) && Op(zfdop::kAssign, 2, 0, s.line);
        }
        // A path as the target is a field of this year's return and needs the conversion's own
        // store operation.
        return Reference(s.target) && Value(s.value) && Op(zfdConversion::kStore, 2, 0, s.line);
      }
      case CalcStatement::Kind::kIf: {
        // Collects the jump at the end of each branch; all of them lead behind the else part,
        // whose place is known only at the end.
        std::vector<std::size_t> ends;
        for (const CalcStatement::Branch& b : s.branches) {
          if (!Value(b.condition) || !Op(zfdop::kJumpIfFalse, 1, 0, b.line)) return false;
          const std::size_t next = JumpOperand();
          // A body that has run must skip the remaining branches. The jump is written even when
          // nothing follows, which keeps the last branch like the others.
          if (!Statements(b.body) || !Op(zfdop::kJump, 0, 0, b.line)) return false;
          ends.push_back(JumpOperand());
          // Comes after the closing jump is written, so a false condition continues at the next
          // condition or at the else part.
          Land(next);
        }
        if (!Statements(s.elseBody)) return false;
        for (std::size_t at : ends) Land(at);
        return true;
      }
      case CalcStatement::Kind::kCall: return Call(s.value, false);
      case CalcStatement::Kind::kReturn:
        if (routine_->resultType < 0) return Fail(s.line, "routine `" + routine_->name + "` returns nothing");
        // Stores the result and then ends the routine, so nothing after a return is run.
        return Value(s.value) && Op(zfdop::kSetResult, 1, 0, s.line) && Op(zfdop::kEnd, 0, 0, s.line);
      case CalcStatement::Kind::kFor: {
        // The statement's fields are used in their own way here: target is the first value, value
        // the last one and elseBody the loop's body.
        int local = FindLocal(s.name);
        if (local < 0) {
          // An unknown loop variable is declared on the spot and stays known after the loop. An
          // existing local is used again and loses its value.
          if (!Local(s.name, 10, s.line)) return false;
          local = static_cast<int>(locals_.size() - 1);
        }
        if (!Op(zfdop::kLocalRef, 0, 1, s.line)) return false;
        Word(static_cast<std::uint32_t>(local));
        if (!Value(s.target) || !Op(zfdop::kAssign, 2, 0, s.line)) return false;
        // The loop comes back to this point, before the last value is computed, so that expression
        // is evaluated again in every round.
        const auto top = static_cast<std::uint32_t>(code_.size());
        if (!Op(zfdop::kLoadLocal, 0, 1, s.line)) return false;
        Word(static_cast<std::uint32_t>(local));
        // Tested before the body: from 1 to 3 runs three times, and from 4 to 3 does not run at
        // all.
        if (!Value(s.value) || !Op(zfdop::kNotGreater, 2, 1, s.line) || !Op(zfdop::kJumpIfFalse, 1, 0, s.line))
          return false;
        const std::size_t done = JumpOperand();
        // Works on the local directly through its number, so the stack stays empty between the
        // body and the jump back.
        if (!Statements(s.elseBody) || !Op(zfdop::kIncrement, 0, 0, s.line)) return false;
        Word(static_cast<std::uint32_t>(local));
        if (!Op(zfdop::kJump, 0, 0, s.line)) return false;
        JumpBack(top);
        Land(done);
        return true;
      }
      case CalcStatement::Kind::kMerge: return Merge(s);
      case CalcStatement::Kind::kSelect: {
        Path read, write;
        // The second form in the source, this year's, is in value, and the first, last year's, is
        // in target. The code pushes this year's path first, so the order is the reverse of the
        // written one.
        if (!SplitPath(s.value, &write) || !SplitPath(s.target, &read)) return false;
        if (read.side != kSourceSide || write.side != kTargetSide)
          return Fail(s.line, "`select last:FORM, FORM` names last year's form, then this year's");
        return PushPath(write, write.parts.size(), s.line) && PushPath(read, read.parts.size(), s.line) &&
               Op(zfdConversion::kSelect, 2, 0, s.line);
      }
      case CalcStatement::Kind::kSwitch: return Fail(s.line, "a conversion routine has no `switch`");
    }
    return Fail(s.line, "unknown statement");
  }

  bool Merge(const CalcStatement& s) {
    // The target table: FORM:TABLE of this year's; the source last:FORM:TABLE.
    Path target, source;
    if (!SplitPath(s.target, &target) || !SplitPath(s.value, &source)) return false;
    if (target.side != kTargetSide || source.side != kSourceSide || target.parts.size() < 2 ||
        source.parts.size() < 2)
      return Fail(s.line, "`merge FORM:TABLE from last:FORM:TABLE`");
    const std::string& targetForm = target.parts[target.parts.size() - 2]->text;
    const std::string& sourceForm = source.parts[source.parts.size() - 2]->text;
    const std::string& targetTable = target.parts.back()->text;
    const std::string& sourceTable = source.parts.back()->text;
    // Both tables are listed with all their columns before any code is written, because the code
    // refers to tables and columns by key and emits nothing else that would bring them into the
    // name tables.
    if (!ListTable(kTargetSide, targetForm, targetTable, s.line) ||
        !ListTable(kSourceSide, sourceForm, sourceTable, s.line))
      return false;
    // The path stops before the last part, which is the table and not a form. The operation turns
    // the path's cell into a table's cell, and the table's key follows as its operand.
    if (!PushPath(target, target.parts.size() - 1, s.line) || !Op(zfdConversion::kTableOnPath, 1, 1, s.line)) return false;
    Key(targetTable);
    if (!PushPath(source, source.parts.size() - 1, s.line) || !Op(zfdConversion::kTableOnPath, 1, 1, s.line)) return false;
    Key(sourceTable);
    // Takes the target table and the source table off the stack, so the column operations that
    // follow need only their own two cells.
    if (!Op(zfdConversion::kMergeStart, 2, 0, s.line)) return false;
    // Each column writes a pair of keys, this year's first, and joins them before the next one
    // starts. The checks go by the form's definition, so a field outside the table is refused even
    // if the form has it.
    for (const CalcStatement::Column& c : s.columns) {
      if (!HasColumn(kTargetSide, targetForm, targetTable, c.target))
        return Fail(c.line, "table `" + targetTable + "` of `" + targetForm + "` has no column `" + c.target + "`");
      if (!HasColumn(kSourceSide, sourceForm, sourceTable, c.source))
        return Fail(c.line, "last year's table `" + sourceTable + "` of `" + sourceForm + "` has no column `" +
                                c.source + "`");
      if (!Op(zfdConversion::kColumn, 0, 1, c.line)) return false;
      Key(c.target);
      if (!Op(zfdConversion::kColumn, 0, 1, c.line)) return false;
      Key(c.source);
      if (!Op(zfdConversion::kMergeColumn, 2, 0, c.line)) return false;
    }
    return Op(zfdConversion::kMergeFinish, 0, 0, s.line);
  }

  // Limits the depth counted for a single routine; Op reports as soon as it is passed.
  static constexpr int kStackCells = 300;

  const ConversionDef& def_;
  const std::map<std::string, FormShape>& targetForms_;
  const std::map<std::string, FormShape>& sourceForms_;
  SideTable* target_;
  SideTable* source_;
  std::string file_;
  std::vector<Diagnostic>* errors_;
  // Set when compiling starts, so that a return can be checked against the routine's result type.
  const CalcFunction* routine_ = nullptr;
  // The order gives both the operand numbers in the code and the order of the type bytes in the
  // header.
  std::vector<Variable> locals_;
  std::vector<Variable> params_;
};

// The first block is written even when the side has no entries; the second only when the first is
// full. Entries are split without being reordered, so an index counts on from the first block into
// the second.
void AddTables(GroupDef* group, const SideTable& side, std::uint16_t first, std::uint16_t second, int line) {
  const std::size_t split = std::min<std::size_t>(side.entries.size(), zfdConversion::kFirstTableEntries);
  group->blocks.push_back({line, first, std::nullopt, side.Items(0, split, line)});
  if (side.entries.size() > split)
    group->blocks.push_back({line, second, std::nullopt, side.Items(split, side.entries.size(), line)});
}

}  // namespace

// Lists the declared names, compiles the routines and only then writes the name tables, as
// routines still add names. The first error ends the whole run. Blocks are added to a group only
// after its package has compiled.
void CompileConversions(std::vector<FileDef>& files, const std::vector<FileDef>& names, BuildResult* result) {
  for (FileDef& file : files) {
    for (GroupDef& group : file.groups) {
      for (const ConversionDef& def : group.conversions) {
        // The package's blocks are stored in this group, so the group has to define the very form
        // set that the conversion leads to.
        if (!group.definition || !group.definition->isSet || group.definition->name != def.target) {
          result->errors.push_back({file.source, def.line,
                                    "a conversion to `" + def.target + "` belongs in a group of form set `" +
                                        def.target + "`"});
          return;
        }
        // This year's forms come from the files being built, last year's from the sources given
        // for names only, which are read but not changed.
        const std::map<std::string, FormShape> targetForms = FormsOf(files, def.target);
        const std::map<std::string, FormShape> sourceForms = FormsOf(names, def.source);
        if (sourceForms.empty()) {
          result->errors.push_back({file.source, def.line,
                                    "no source given with --names defines forms of `" + def.source + "`"});
          return;
        }
        SideTable target;
        SideTable source;
        // Declared names are listed before the routines run, so they take the lowest indexes and
        // positions, in source order.
        for (const ConversionDef::Name& name : def.names) {
          std::string fault;
          // A name for both sides goes through both calls, the target first. The second is skipped
          // after a fault, so the first message is kept.
          if (name.side != ConversionDef::Side::kSource) fault = target.Add(targetForms, def.target, name);
          if (fault.empty() && name.side != ConversionDef::Side::kTarget)
            fault = source.Add(sourceForms, def.source, name);
          if (!fault.empty()) {
            result->errors.push_back({file.source, name.line, fault});
            return;
          }
        }
        // The routines, which add the names they use.
        std::vector<Bytes> compiled(def.routines.size());
        for (std::size_t n = 0; n < def.routines.size(); ++n) {
          // A new compiler for each routine gives it empty lists of locals and an empty code
          // buffer. The side tables are passed on from one to the next and keep growing.
          RoutineCompiler compiler(def, targetForms, sourceForms, &target, &source, file.source, &result->errors);
          if (!compiler.Compile(def.routines[n], &compiled[n])) return;
        }
        // The parser puts main at the front, so looking at the first routine is enough. A package
        // without routines is valid and only moves on to its head and name tables.
        if (!def.routines.empty() && def.routines[0].name != "main") {
          result->errors.push_back({file.source, def.line, "a conversion with routines has a `routine main`"});
          return;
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
        // The item order is the byte layout of the entry: version, kind, source set, title and the
        // two option bytes. The target set is not written, as the enclosing group stands for it.
        std::vector<Item> head;
        head.push_back(scalar(Item::Kind::kWord, zfdSearchEntryBlock::kVersion));
        head.push_back(scalar(Item::Kind::kByte, def.kind));
        head.push_back(text(def.source));
        head.push_back(text(def.title));
        head.push_back(scalar(Item::Kind::kByte, def.recalculate ? 1 : 0));
        head.push_back(scalar(Item::Kind::kByte, def.updateFlag ? 1 : 0));
        group.blocks.push_back({def.line, zfdConversion::kPackageBlock, std::nullopt, std::move(head)});
        // Must stay after the routine loop: tables written earlier would lack the names that only
        // the routines use.
        AddTables(&group, target, zfdConversion::kTargetNames, zfdConversion::kTargetNames2, def.line);
        AddTables(&group, source, zfdConversion::kSourceNames, zfdConversion::kSourceNames2, def.line);
        for (std::size_t n = 0; n < compiled.size(); ++n) {
          Item code;
          code.kind = Item::Kind::kHex;
          code.line = def.routines[n].line;
          code.bytes = std::move(compiled[n]);
          // The block number follows the index: main is at 0 and takes the first routine block,
          // and the routine at index 2 takes the block two above it. This is the same index that a
          // call carries.
          group.blocks.push_back({def.routines[n].line, static_cast<std::uint16_t>(zfdConversion::kFirstRoutineBlock + n),
                                  std::nullopt, {std::move(code)}});
        }
      }
    }
  }
}

}  // namespace formlibtool
