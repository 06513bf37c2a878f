/*
 * Compiles the `calc` sections of form groups into formula code and dependency data, and appends
 * the results to the groups as blocks. Compiler first catalogues every full form with its fields,
 * then runs one BlockCompiler per function and per item. Each emits stack-machine code with open
 * operands and records in a Usage what it reads, assigns and calls. Finish fills the operands in
 * once all bodies of the form are known, because it needs the complete sorted list of form names.
 * Blocks are added only after the whole catalogue has compiled without an error; dependency
 * indexes of form sets come last, as they join the results of several forms.
 */
#include "tools/formlib/formulas.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "formlib/zfdFormulaOps.h"
#include "tools/formlib/codewriter.h"

namespace formlibtool {

namespace {

// Pads with blanks to eight characters and cuts anything longer, so names need their length
// checked beforehand. The name list is sorted and searched in this padded form.
std::string Pad8(std::string s) {
  s.resize(8, ' ');
  return s;
}

// What a form's field directory and table directory say of its fields.
struct FieldInfo {
  std::string key;
  std::uint16_t number = 0;  // 1-based position in the directory
  // The type code of block 1900. ClassOf turns it into a class for the checks and ScaleOfType into
  // a number of decimal places.
  int type = 0;
  std::uint16_t table = 0;  // 1-based table, 0 outside tables
};

// A full form record as the compiler sees it. Other code keeps pointers to these objects and to
// their fields, so neither list may change once the catalogue is built.
struct FormInfo {
  std::string name;
  std::string source;
  // Points into the list of files being compiled; AddFormBlocks appends the finished blocks
  // through it.
  GroupDef* group = nullptr;
  std::vector<std::string> sets;
  std::vector<FieldInfo> fields;
  // Position in `fields`, not the field number, which is one higher. If a key occurs twice, the
  // first entry stays.
  std::map<std::string, std::size_t> byKey;
  // Separates a form without a directory, which cannot be compiled or referred to, from one whose
  // directory is empty.
  bool hasFields = false;

  // Null for an unknown key; FieldOf is the variant that also reports the error.
  const FieldInfo* Find(const std::string& key) const {
    const auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : &fields[it->second];
  }
};

// What a compiled block reads and writes.
struct Usage {
  std::set<std::uint16_t> reads;
  std::map<std::uint16_t, int> targets;  // field number -> line of its assignment
  std::map<std::string, std::set<std::string>> cross;  // form -> field keys
  std::set<std::string> names;                         // forms named in paths
  std::set<std::string> calls;                         // functions called

  // Adds what a called function does to its caller. `calls` is left out on purpose: CompileForm
  // loops over that set while merging into the same object, and a callee's closed usage already
  // contains its own callees.
  void Merge(const Usage& other) {
    reads.insert(other.reads.begin(), other.reads.end());
    // emplace keeps an entry that exists, so a field assigned in the item itself is reported at
    // the item's own line rather than at that of the function.
    for (const auto& [f, l] : other.targets) targets.emplace(f, l);
    for (const auto& [form, keys] : other.cross) cross[form].insert(keys.begin(), keys.end());
    names.insert(other.names.begin(), other.names.end());
  }
};

struct CompiledItem {
  std::string name;
  int line = 0;
  Usage usage;
  Bytes block;
};

// Type classes of expressions, for the type checks.
enum class Class { kNumber, kText, kDate, kTruth, kAny };

// Types 4 to 6 are dates, 7, 8, 9 and 21 texts. Every other code counts as a number, including
// ones not known here.
Class ClassOf(int type) {
  if (type >= 4 && type <= 6) return Class::kDate;
  if (type == 7 || type == 8 || type == 9 || type == 21) return Class::kText;
  return Class::kNumber;
}

const char* ClassName(Class c) {
  switch (c) {
    case Class::kNumber: return "a number";
    case Class::kText: return "a text";
    case Class::kDate: return "a date";
    case Class::kTruth: return "a truth value";
    case Class::kAny: return "a value";
  }
  return "a value";
}

// Truth values and values of unknown class pass as numbers, so `-missing` compiles. Texts and
// dates do not.
bool IsNumeric(Class c) { return c == Class::kNumber || c == Class::kTruth || c == Class::kAny; }

// Turns a number written in the source into a 32-bit payload of the given
// decimal scale (0 for whole numbers). False when it does not fit.
bool ScaledNumber(const std::string& text, int scale, std::int64_t* out, int* scaleOut = nullptr) {
  // A negative scale means "as written", with the places found returned through scaleOut: "12.5"
  // gives 125 and scale 1. With scale 2 the same text gives 1250. On false the outputs are not
  // set.
  std::string s = text;
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s = s.substr(1);
  }
  if (s.empty()) return false;
  std::int64_t v = 0;
  // A bare "0x" is too short for this branch and fails further down, where x is not a digit.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    for (std::size_t i = 2; i < s.size(); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
      const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
      // Tested after each digit, so a text of any length stops before the 64-bit value can
      // overflow.
      if (v > 0xFFFFFFFFLL) return false;
    }
    // Hex digits have no decimal places, so hex is refused for a decimal type.
    if (scale > 0) return false;
    *out = negative ? -v : v;
    if (scaleOut) *scaleOut = 0;
    return true;
  }
  const std::size_t point = s.find('.');
  const std::string whole = s.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : s.substr(point + 1);
  // Refuses "." alone; "5." and ".5" both pass.
  if (whole.empty() && fraction.empty()) return false;
  for (char c : whole + fraction) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  const int places = scale < 0 ? static_cast<int>(fraction.size()) : scale;
  // Digits beyond the type's places are an error and are not rounded away: "1.234" fails for scale
  // 2.
  if (static_cast<int>(fraction.size()) > places || places > 9) return false;
  for (char c : whole) {
    v = v * 10 + (c - '0');
    if (v > 0xFFFFFFFFLL) return false;
  }
  // Places not written count as zero: "1.5" at scale 3 grows from 1 to 15, 150 and 1500.
  for (int i = 0; i < places; ++i) {
    v = v * 10 + (i < static_cast<int>(fraction.size()) ? fraction[static_cast<std::size_t>(i)] - '0' : 0);
    if (v > 0xFFFFFFFFLL) return false;
  }
  if (negative) v = -v;
  // A whole number may use all 32 bits, so 3000000000 passes. With decimal places the value must
  // fit a signed number, and 30000000.00, which scales to the same 3000000000, is refused.
  if (v < -0x80000000LL || (places > 0 && v > 0x7FFFFFFFLL)) return false;
  *out = v;
  if (scaleOut) *scaleOut = places;
  return true;
}

// Types 13 to 20 hold 1 to 8 decimal places, so type 14 has two. Other types are whole.
int ScaleOfType(int type) { return type >= 13 && type <= 20 ? type - 12 : 0; }

class Compiler;

// Compiles one item or function body into a formula block.
class BlockCompiler : public CodeWriter {
 public:
  struct FunctionDecl {
    // Counted from 1 in source order. The call instruction carries this number, and the function's
    // block id is derived from the same position.
    std::uint16_t number = 0;
    const CalcFunction* def = nullptr;
  };

  BlockCompiler(const FormInfo& form, const std::map<std::string, const FormInfo*>& forms,
                const std::map<std::string, FunctionDecl>& functions, const CalcSection& calc,
                const std::string& source, std::vector<Diagnostic>* errors)
      : form_(form), forms_(forms), functions_(functions), calc_(calc), source_(source), errors_(errors) {}

  // Compiles the body; false after reporting the first fault.
  bool Compile(const std::vector<CalcStatement>& body, const CalcFunction* function) {
    // Null for an item. One object compiles one body: locals, parameters and code pile up in
    // members and are not reset.
    function_ = function;
    if (function) {
      for (const CalcFunction::Param& p : function->params) {
        for (const auto& q : params_) {
          if (q.name == p.name) return Fail(p.line, "parameter `" + p.name + "` is named twice");
        }
        // Names are searched as local, then parameter, then field. A parameter with the name of a
        // field would make that field unreachable in the body, so the clash is an error.
        if (form_.Find(p.name) != nullptr)
          return Fail(p.line, "parameter `" + p.name + "` would hide the field `" + p.name + "`");
        params_.push_back({p.name, p.type});
      }
    }
    return Statements(body);
  }

  // The block: header, type lists, code. Jump operands become positions in
  // the block; form-name operands become positions in `names`.
  bool Finish(bool big, const std::vector<std::string>& names, Bytes* out, int line) {
    std::uint32_t arrays = 0;
    for (const Local& l : locals_) arrays += l.rows > 0 ? 1 : 0;
    // Eleven fixed bytes, a type byte per local, four bytes per array and a type byte per
    // parameter: three locals with one array among them and two parameters give 11 + 3 + 4 + 2 =
    // 20.
    const std::size_t header = 11 + locals_.size() + 4 * arrays + params_.size();
    // Lengths and jump targets are 16-bit words in the block, so header and code together must
    // stay within them.
    if (header > 0xFFFF || code_.size() > 0xFFFF || header + code_.size() > 0xFFFF)
      return Fail(line, "the compiled formula takes more than 65535 bytes");
    // Jump operands were counted from the start of the code and are shifted by the header here.
    // This changes code_ in place, so Finish may run once per object: a second run would shift
    // them again and swap the count words back.
    MoveJumps(header);
    for (const auto& [at, name] : nameFixups_) {
      // The search needs `names` padded and sorted. It finds an exact match because each place
      // that emits a form name also records it in usage_.names, from which the list is built.
      const auto it = std::lower_bound(names.begin(), names.end(), Pad8(name));
      const auto index = static_cast<std::uint32_t>(it - names.begin());
      // Low byte first, whatever the block's byte order.
      code_[at] = static_cast<std::uint8_t>(index & 0xFF);
      code_[at + 1] = static_cast<std::uint8_t>(index >> 8);
    }
    // The count word of a membership test follows the block's byte order.
    if (big) {
      for (std::size_t at : countWords_) std::swap(code_[at], code_[at + 1]);
    }
    const ByteOrder order = big ? ByteOrder::kBig : ByteOrder::kLittle;
    ByteWriter w(*out);
    // The first word is the header size and so also the position where the code begins. Four
    // words, the flag byte and the parameter count make up the eleven fixed bytes.
    w.Put16(static_cast<std::uint32_t>(header), order);
    w.Put16(static_cast<std::uint32_t>(code_.size()), order);
    w.Put16(static_cast<std::uint32_t>(locals_.size()), order);
    w.Put16(arrays, order);
    // One for a function that returns a value, zero for items and for functions without a result.
    w.Put8(function_ && function_->resultType >= 0 ? 1 : 0);
    w.Put16(static_cast<std::uint32_t>(params_.size()), order);
    for (const Local& l : locals_) w.Put8(static_cast<std::uint32_t>(l.type));
    // After the type bytes, each array adds its local number and row count. Readers find the
    // parameter types by counting past these pairs, so the order of the three lists is fixed.
    for (std::size_t n = 0; n < locals_.size(); ++n) {
      if (locals_[n].rows == 0) continue;
      w.Put16(static_cast<std::uint32_t>(n), order);
      w.Put16(static_cast<std::uint32_t>(locals_[n].rows), order);
    }
    for (const Param& p : params_) w.Put8(static_cast<std::uint32_t>(p.type));
    w.PutBytes(code_);
    return true;
  }

  // Complete after Compile has succeeded.
  const Usage& usage() const { return usage_; }

 private:
  // The position in locals_ is the number used in the code, so entries are neither removed nor
  // reordered. `rows` is 0 for a plain variable, and hidden locals have an empty name.
  struct Local {
    std::string name;
    int type = 0;
    int rows = 0;
  };
  struct Param {
    std::string name;
    int type = 0;
  };

  // Returns false so that a check can report and leave in one statement.
  bool Fail(int line, std::string message) {
    errors_->push_back({source_, line, std::move(message)});
    return false;
  }

  // ---- emission ----
  // An opcode that pops `pops` cells and pushes `pushes`.
  bool Op(std::uint8_t opcode, int pops, int pushes, int line) {
    // The caller must write the operand bytes directly after this call, before another opcode.
    Byte(opcode);
    // Counts the cells on the machine's stack as the code is emitted. Code that branches has to
    // bring the count in line by hand where paths join, as `if(...)` does.
    depth_ += pushes - pops;
    maxDepth_ = std::max(maxDepth_, depth_);
    // The limit is checked here, at compile time, against the deepest point reached so far. The
    // test repeats at each opcode, but the first failure ends the compile.
    if (maxDepth_ > kStackCells) return Fail(line, "the formula needs more than " + std::to_string(kStackCells) +
                                                       " cells of the machine's stack");
    return true;
  }
  void FormName(const std::string& name) {
    // The index is not known until all bodies of the form are compiled. Two zero bytes hold its
    // place, and Finish fills them in.
    nameFixups_.emplace_back(code_.size(), name);
    Word(0);
  }

  // ---- names ----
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
  // Growing the list can move it in memory, so a reference to a Local must not be used after an
  // expression has been compiled.
  int HiddenLocal(int type) {
    locals_.push_back({"", type, 0});
    return static_cast<int>(locals_.size() - 1);
  }
  bool CheckFormName(const std::string& name, int line) {
    // Checked before the name is padded, since Pad8 would cut a ninth character and might then
    // match another form.
    if (name.size() > 8) return Fail(line, "form name `" + name + "` is longer than eight characters");
    for (char c : name) {
      if (std::islower(static_cast<unsigned char>(c)))
        return Fail(line, "form name `" + name + "` has lower-case letters; names are upper case");
    }
    return true;
  }
  // Reports the error itself and returns null. A form without a field directory is refused even
  // where it is merely named, because nothing could be looked up in it.
  const FormInfo* OtherForm(const std::string& name, int line) {
    if (!CheckFormName(name, line)) return nullptr;
    const auto it = forms_.find(name);
    if (it == forms_.end() || !it->second->hasFields) {
      Fail(line, "unknown form `" + name + "`" +
                     (it == forms_.end() ? "" : " (its field directory, block 1900, is not in these sources)"));
      return nullptr;
    }
    return it->second;
  }
  const FieldInfo* FieldOf(const FormInfo& form, const std::string& key, int line) {
    const FieldInfo* f = form.Find(key);
    if (f == nullptr) Fail(line, "unknown field `" + key + "` of form `" + form.name + "`");
    return f;
  }

  // ---- statements ----
  bool Statements(const std::vector<CalcStatement>& body) {
    for (const CalcStatement& s : body) {
      if (!Statement(s)) return false;
      // Each statement leaves the stack empty. Branch bodies rely on this: both ways out of an
      // `if` or `switch` meet with the same depth.
      if (depth_ != 0) return Fail(s.line, "internal: the stack is unbalanced after this statement");
    }
    return true;
  }

  bool Statement(const CalcStatement& s) {
    switch (s.kind) {
      case CalcStatement::Kind::kLocal: return DeclareLocal(s);
      case CalcStatement::Kind::kAssign: return Assign(s);
      case CalcStatement::Kind::kIf: return If(s);
      case CalcStatement::Kind::kReturn: {
        // Also covers `return` in an item, where function_ is null.
        if (function_ == nullptr || function_->resultType < 0)
          return Fail(s.line, "function `" + (function_ ? function_->name : std::string()) +
                                  "` declares no result (`returns TYPE`) to return");
        Class c;
        if (!Expr(s.value, &c)) return false;
        // The one mismatch refused here is a text for a numeric result; dates, truth values and
        // unknown classes pass, as in Compatible.
        if (c == Class::kText && ClassOf(function_->resultType) == Class::kNumber)
          return Fail(s.line, "type mismatch: function `" + function_->name + "` returns a number, not a text");
        // The result is set and the function's run ends there.
        return Op(zfdop::kSetResult, 1, 0, s.line) && Op(zfdop::kEnd, 0, 0, s.line);
      }
      case CalcStatement::Kind::kCall: return CallStatement(s.value);
      case CalcStatement::Kind::kSwitch: return Switch(s);
      // These statements come from the same parser, but their code is not produced by this class.
      case CalcStatement::Kind::kFor:
      case CalcStatement::Kind::kMerge:
      case CalcStatement::Kind::kSelect: return Fail(s.line, "this statement belongs in a conversion routine");
    }
    return Fail(s.line, "unknown statement");
  }

  bool DeclareLocal(const CalcStatement& s) {
    // A block has one flat list of variables without inner scopes: a local declared inside an `if`
    // stays known after it, and two branches cannot both declare the same name.
    if (FindLocal(s.name) >= 0 || FindParam(s.name) >= 0)
      return Fail(s.line, "`" + s.name + "` is already a variable of this block");
    if (form_.Find(s.name) != nullptr) return Fail(s.line, "local `" + s.name + "` would hide the field `" + s.name + "`");
    // Local numbers and their count are 16-bit words.
    if (locals_.size() >= 0xFFFF) return Fail(s.line, "too many locals");
    locals_.push_back({s.name, s.type, s.rows});
    return true;
  }

  // The target's own-form field and row, for stores and references.
  bool OwnFieldTarget(const CalcExpr& target, const FieldInfo** field, const CalcExpr** row) {
    *row = nullptr;
    *field = FieldOf(form_, target.text, target.line);
    // `row` stays null for a field outside tables. Callers use that both for the number of cells
    // to pop and for the flag byte behind the field number.
    if (*field == nullptr) return false;
    if (target.kind == CalcExpr::Kind::kIndex) {
      // A row must be given exactly when the field is in a table; either mismatch is an error.
      if ((*field)->table == 0) return Fail(target.line, "`" + target.text + "` is not in a table; it has no rows");
      const CalcExpr& index = target.args[0];
      if (index.kind == CalcExpr::Kind::kRange || index.kind == CalcExpr::Kind::kStar)
        return Fail(target.line, "a field is assigned one row at a time");
      *row = &index;
    } else if ((*field)->table != 0) {
      return Fail(target.line, "`" + target.text + "` is in a table; give its row: `" + target.text + "[ROW]`");
    }
    return true;
  }

  bool Row(const CalcExpr& row) {
    Class c;
    if (!Expr(row, &c)) return false;
    // Truth values and values of unknown class are let through as rows.
    if (c == Class::kText || c == Class::kDate) return Fail(row.line, "type mismatch: a row is a number, not " + std::string(ClassName(c)));
    return true;
  }

  bool Assign(const CalcStatement& s) {
    // The order is reference first, then value, then a store that pops both. `X = 5` takes the
    // depth from 0 to 1 with the reference, to 2 with the number and back to 0.
    const CalcExpr& t = s.target;
    Class value;
    if (t.kind == CalcExpr::Kind::kName || t.kind == CalcExpr::Kind::kIndex) {
      const int local = FindLocal(t.text);
      const int param = FindParam(t.text);
      if (local >= 0) {
        // A copy: the value's sums add hidden locals, which may move the list.
        const Local l = locals_[static_cast<std::size_t>(local)];
        if ((l.rows > 0) != (t.kind == CalcExpr::Kind::kIndex))
          return Fail(t.line, l.rows > 0 ? "`" + t.text + "` is an array; assign one row: `" + t.text + "[ROW]`"
                                         : "`" + t.text + "` is not an array");
        if (t.kind == CalcExpr::Kind::kIndex) {
          if (t.args[0].kind == CalcExpr::Kind::kRange || t.args[0].kind == CalcExpr::Kind::kStar)
            return Fail(t.line, "an array is assigned one row at a time");
          if (!Row(t.args[0])) return false;
          // Takes the row number from the stack and leaves a reference, so the depth is the same
          // as for a plain local.
          if (!Op(zfdop::kArrayRowRef, 1, 1, t.line)) return false;
        } else if (!Op(zfdop::kLocalRef, 0, 1, t.line)) {
          return false;
        }
        // The local's number is the operand of whichever of the two opcodes was emitted above.
        Word(static_cast<std::uint32_t>(local));
        if (!Expr(s.value, &value) || !Compatible(l.type, value, s.line, "`" + t.text + "`")) return false;
        return Op(zfdop::kAssign, 2, 0, s.line);
      }
      if (param >= 0) {
        if (t.kind == CalcExpr::Kind::kIndex) return Fail(t.line, "parameter `" + t.text + "` has no rows");
        if (!Op(zfdop::kParamRef, 0, 1, t.line)) return false;
        Word(static_cast<std::uint32_t>(param));
        if (!Expr(s.value, &value) ||
            !Compatible(params_[static_cast<std::size_t>(param)].type, value, s.line, "`" + t.text + "`"))
          return false;
        return Op(zfdop::kAssignParam, 2, 0, s.line);
      }
      const FieldInfo* field;
      const CalcExpr* row;
      if (!OwnFieldTarget(t, &field, &row)) return false;
      if (row != nullptr && !Row(*row)) return false;
      if (!Op(zfdop::kFieldRef, row ? 1 : 0, 1, t.line)) return false;
      Word(field->number);
      // Tells the machine whether a row lies on the stack. It must agree with the pops given to
      // Op.
      Byte(row ? 1 : 0);
      if (!Expr(s.value, &value) || !Compatible(field->type, value, s.line, "field `" + field->key + "`")) return false;
      // Recorded with the line of the first assignment. CompileForm uses it to refuse a second
      // item that computes the field.
      usage_.targets.emplace(field->number, s.line);
      return Op(zfdop::kStoreField, 2, 0, s.line);
    }
    if (t.kind == CalcExpr::Kind::kPath)
      return Fail(t.line, "an item assigns fields of its own form only; the other form's items compute its fields");
    if (t.kind == CalcExpr::Kind::kParent)
      return Fail(t.line, "the parent's line takes the total through `detailtotal(VALUE)`");
    return Fail(t.line, "the left of `=` is a field, a local or a parameter");
  }

  bool Compatible(int type, Class value, int line, const std::string& what) {
    const Class target = ClassOf(type);
    // Only a text going into a number is refused. A number assigned to a text, or a date to a
    // number, compiles.
    if (target == Class::kNumber && (value == Class::kText))
      return Fail(line, "type mismatch: " + what + " holds a number, not " + ClassName(value));
    return true;
  }

  // The case values go on the stack last first, the selector on top; the
  // switch jumps to the body of the first equal value, else to `default`
  // (35) or past the bodies (34).
  bool Switch(const CalcStatement& s) {
    // One entry per value, so a first branch listing 1 and 2 gives two entries that both carry
    // branch 0.
    std::vector<std::pair<std::size_t, const CalcExpr*>> entries;  // branch, value
    for (std::size_t b = 0; b < s.caseValues.size(); ++b) {
      for (const CalcExpr& v : s.caseValues[b]) entries.emplace_back(b, &v);
    }
    // The values are all on the stack at once, so the stack limit checked in Op applies as well.
    if (entries.size() > 0x7FFF) return Fail(s.line, "a `switch` has too many cases");
    // The test lowers i before the body runs, which lets an unsigned index count down to 0.
    for (std::size_t i = entries.size(); i-- > 0;) {
      Class k;
      if (!Expr(*entries[i].second, &k)) return false;
    }
    Class selector;
    if (!Expr(s.value, &selector)) return false;
    const bool withDefault = s.hasDefault;
    // Pops every value and the selector in one step, so each branch body starts on an empty stack.
    if (!Op(withDefault ? zfdop::kSwitchDefault : zfdop::kSwitch, static_cast<int>(entries.size()) + 1, 0, s.line))
      return false;
    // Noted because this word is swapped in a big-endian block.
    countWords_.push_back(code_.size());
    // The operands are the count, the default target if there is one, then a target per value in
    // source order, although the values were pushed in reverse.
    Word(static_cast<std::uint32_t>(entries.size()));
    std::size_t defaultAt = 0;
    if (withDefault) defaultAt = JumpOperand();
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < entries.size(); ++i) positions.push_back(JumpOperand());
    std::vector<std::size_t> ends;
    // Without a default, this jump stands directly behind the operands and leads past the bodies
    // when no value matched.
    if (!withDefault) {
      if (!Op(zfdop::kJump, 0, 0, s.line)) return false;
      ends.push_back(JumpOperand());
    }
    for (std::size_t b = 0; b < s.branches.size(); ++b) {
      // All values of a branch lead to the same body.
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].first == b) Land(positions[i]);
      }
      if (!Statements(s.branches[b].body)) return false;
      // Leaves the switch after a body, so control does not fall into the next branch.
      if (!Op(zfdop::kJump, 0, 0, s.branches[b].line)) return false;
      ends.push_back(JumpOperand());
    }
    if (withDefault) {
      // The default body comes last and therefore needs no closing jump.
      Land(defaultAt);
      if (!Statements(s.elseBody)) return false;
    }
    for (std::size_t at : ends) Land(at);
    return true;
  }

  bool If(const CalcStatement& s) {
    std::vector<std::size_t> ends;
    for (const CalcStatement::Branch& b : s.branches) {
      Class c;
      if (!Expr(b.condition, &c)) return false;
      // The jump consumes the condition, so the body and the next test both start with an empty
      // stack.
      if (!Op(zfdop::kJumpIfFalse, 1, 0, b.line)) return false;
      const std::size_t next = JumpOperand();
      if (!Statements(b.body)) return false;
      // The exit jump is emitted before the false target is set. The other way round, a false
      // condition would land on the jump and skip the remaining branches. After a last branch
      // without `else` it leads to the place right behind itself.
      if (!Op(zfdop::kJump, 0, 0, b.line)) return false;
      ends.push_back(JumpOperand());
      Land(next);
    }
    if (!Statements(s.elseBody)) return false;
    for (std::size_t at : ends) Land(at);
    return true;
  }

  // ---- expressions: each pushes one cell ----
  bool Expr(const CalcExpr& e, Class* c) {
    switch (e.kind) {
      case CalcExpr::Kind::kNumber: {
        std::int64_t v;
        int scale = 0;
        // Scale -1 takes the decimal places as written.
        if (!ScaledNumber(e.text, -1, &v, &scale))
          return Fail(e.line, "number `" + e.text + "` does not fit a 32-bit value with at most 8 decimal places");
        *c = Class::kNumber;
        // Whole numbers take four operand bytes, decimals six: 0.075 becomes the value 75 and the
        // scale 3.
        if (scale == 0) {
          if (!Op(zfdop::kPushNumber, 0, 1, e.line)) return false;
          Long(static_cast<std::uint32_t>(v));
          return true;
        }
        // ScaledNumber lets nine places through, so the limit of eight is applied here.
        if (scale > 8) return Fail(e.line, "number `" + e.text + "` has more than 8 decimal places");
        if (!Op(zfdop::kPushDecimal, 0, 1, e.line)) return false;
        Long(static_cast<std::uint32_t>(v));
        Word(static_cast<std::uint32_t>(scale));
        return true;
      }
      case CalcExpr::Kind::kText:
        // The text is stored in the code up to a closing zero byte. A zero inside it would end it
        // early, and the rest would be run as instructions.
        if (e.text.find('\0') != std::string::npos) return Fail(e.line, "a text in a formula cannot hold a zero byte");
        *c = Class::kText;
        if (!Op(zfdop::kPushText, 0, 1, e.line)) return false;
        for (char ch : e.text) Byte(static_cast<std::uint8_t>(ch));
        Byte(0);
        return true;
      case CalcExpr::Kind::kMissing:
        *c = Class::kAny;
        // Class kAny passes the type checks, so `missing` can be assigned to a field of any type.
        return Op(zfdop::kPushMissing, 0, 1, e.line);
      case CalcExpr::Kind::kTrue:
      case CalcExpr::Kind::kFalse:
        *c = Class::kTruth;
        if (!Op(zfdop::kPushTruth, 0, 1, e.line)) return false;
        // The operand is the character '1' or '0', not the number.
        Byte(e.kind == CalcExpr::Kind::kTrue ? '1' : '0');
        return true;
      case CalcExpr::Kind::kName:
      case CalcExpr::Kind::kIndex: return Name(e, c);
      case CalcExpr::Kind::kPath: return PathRead(e, c);
      case CalcExpr::Kind::kParent: {
        const CalcExpr& field = e.args[0];
        const bool hasRow = field.kind == CalcExpr::Kind::kIndex;
        if (hasRow && !Row(field.args[0])) return false;
        // The parent's key is not looked up in a directory, so its length is the one thing checked
        // and its class stays unknown.
        if (field.text.size() > 8) return Fail(e.line, "field key `" + field.text + "` is longer than eight characters");
        if (!Op(zfdop::kLoadParentField, hasRow ? 1 : 0, 1, e.line)) return false;
        Key(field.text);
        Byte(hasRow ? 1 : 0);
        // The read is filed under the parent's fixed name, both in the name list and in the reads
        // from other forms.
        usage_.names.insert(kParentFormName);
        usage_.cross[kParentFormName].insert(field.text);
        *c = Class::kAny;
        return true;
      }
      case CalcExpr::Kind::kUnary: {
        Class a;
        if (!Expr(e.args[0], &a)) return false;
        // `not` takes a value of any class, while `-` insists on a number.
        if (e.text == "not") {
          *c = Class::kTruth;
          return Op(zfdop::kNot, 1, 1, e.line);
        }
        if (!IsNumeric(a)) return Fail(e.line, "type mismatch: `-` needs a number, not " + std::string(ClassName(a)));
        *c = Class::kNumber;
        return Op(zfdop::kNegate, 1, 1, e.line);
      }
      case CalcExpr::Kind::kBinary: return Binary(e, c);
      case CalcExpr::Kind::kCall: return Call(e, c, false);
      // Where a range or a star is allowed, the caller handles it before calling Expr, so reaching
      // this point means it stands in the wrong place.
      case CalcExpr::Kind::kRange: return Fail(e.line, "a range `FIRST..LAST` belongs in `sum(...)`");
      case CalcExpr::Kind::kStar: return Fail(e.line, "`[*]` (every copy) belongs in `sum(...)`");
    }
    return Fail(e.line, "unknown expression");
  }

  bool Name(const CalcExpr& e, Class* c) {
    const bool indexed = e.kind == CalcExpr::Kind::kIndex;
    if (indexed && (e.args[0].kind == CalcExpr::Kind::kRange || e.args[0].kind == CalcExpr::Kind::kStar))
      return Fail(e.line, e.args[0].kind == CalcExpr::Kind::kRange ? "a range `FIRST..LAST` belongs in `sum(...)`"
                                                                   : "`[*]` (every copy) belongs in `sum(...)`");
    const int local = FindLocal(e.text);
    if (local >= 0) {
      // Not to be used after Row below: a sum inside the row expression adds hidden locals and can
      // move the list. Everything needed from it is read before.
      const Local& l = locals_[static_cast<std::size_t>(local)];
      *c = ClassOf(l.type);
      if ((l.rows > 0) != indexed)
        return Fail(e.line, l.rows > 0 ? "`" + e.text + "` is an array; read one row: `" + e.text + "[ROW]`"
                                       : "`" + e.text + "` is not an array");
      if (indexed) {
        if (!Row(e.args[0]) || !Op(zfdop::kLoadArrayRow, 1, 1, e.line)) return false;
      } else if (!Op(zfdop::kLoadLocal, 0, 1, e.line)) {
        return false;
      }
      Word(static_cast<std::uint32_t>(local));
      return true;
    }
    const int param = FindParam(e.text);
    if (param >= 0) {
      if (indexed) return Fail(e.line, "parameter `" + e.text + "` has no rows");
      *c = ClassOf(params_[static_cast<std::size_t>(param)].type);
      if (!Op(zfdop::kLoadParam, 0, 1, e.line)) return false;
      Word(static_cast<std::uint32_t>(param));
      return true;
    }
    const FieldInfo* field;
    const CalcExpr* row;
    if (!OwnFieldTarget(e, &field, &row)) return false;
    if (row != nullptr && !Row(*row)) return false;
    if (!Op(zfdop::kLoadField, row ? 1 : 0, 1, e.line)) return false;
    Word(field->number);
    Byte(row ? 1 : 0);
    // Own-form reads become the inputs in block 2700 and, joined with the targets, the order of
    // items in block 3000.
    usage_.reads.insert(field->number);
    *c = ClassOf(field->type);
    return true;
  }

  // Pushes the path of the form components (all but the last of a field
  // path); `star` is the local counting copies for a `[*]` component.
  bool EmitPath(const std::vector<CalcExpr>& components, std::size_t count, int star, const FormInfo** last) {
    *last = nullptr;
    // Counts cells, not components: `F1040:W2[2]` pushes two names and one copy number, so
    // kMakePath pops 3, while its operand is the component count 2.
    int pushed = 0;
    for (std::size_t n = 0; n < count; ++n) {
      const CalcExpr& comp = components[n];
      const FormInfo* form = OtherForm(comp.text, comp.line);
      if (form == nullptr) return false;
      *last = form;
      // Puts the form into the name list of block 3100, where Finish looks up the index for this
      // instruction.
      usage_.names.insert(comp.text);
      if (!Op(zfdop::kFormName, 0, 1, comp.line)) return false;
      FormName(comp.text);
      ++pushed;
      if (comp.kind != CalcExpr::Kind::kIndex) continue;
      const CalcExpr& copy = comp.args[0];
      if (copy.kind == CalcExpr::Kind::kStar) {
        // A negative `star` means that no copy loop is running. Inside one, the loop's counter
        // takes the place of the copy number.
        if (star < 0) return Fail(comp.line, "`[*]` (every copy) belongs in `sum(...)`");
        if (!Op(zfdop::kLoadLocal, 0, 1, comp.line)) return false;
        Word(static_cast<std::uint32_t>(star));
      } else if (copy.kind == CalcExpr::Kind::kRange) {
        return Fail(comp.line, "a form takes one copy number, not a range");
      } else if (!Row(copy)) {
        return false;
      }
      ++pushed;
    }
    // Collapses names and copy numbers into a single cell, so a path counts as one operand for the
    // instruction that uses it.
    if (!Op(zfdop::kMakePath, pushed, 1, components.empty() ? 0 : components[0].line)) return false;
    Word(static_cast<std::uint32_t>(count));
    return true;
  }

  // FORM[:FORM...]:FIELD[ROW]
  bool PathRead(const CalcExpr& e, Class* c, int star = -1) {
    // The last component is the field and those before it are forms. The last of these supplies
    // the directory in which the field is found.
    const CalcExpr& fieldExpr = e.args.back();
    const FormInfo* form;
    if (!EmitPath(e.args, e.args.size() - 1, star, &form)) return false;
    const FieldInfo* field = FieldOf(*form, fieldExpr.text, fieldExpr.line);
    if (field == nullptr) return false;
    const bool hasRow = fieldExpr.kind == CalcExpr::Kind::kIndex;
    if (hasRow) {
      if (field->table == 0) return Fail(e.line, "`" + field->key + "` of form `" + form->name + "` is not in a table");
      if (fieldExpr.args[0].kind == CalcExpr::Kind::kRange || fieldExpr.args[0].kind == CalcExpr::Kind::kStar)
        return Fail(e.line, "a range of rows belongs in `sum(...)`");
      if (!Row(fieldExpr.args[0])) return false;
    } else if (field->table != 0) {
      return Fail(e.line, "`" + field->key + "` of form `" + form->name + "` is in a table; give its row");
    }
    // The path was pushed before the row, and both are consumed.
    if (!Op(zfdop::kLoadPathField, hasRow ? 2 : 1, 1, e.line)) return false;
    // A field of another form is named by its key, not by its number as in own-form loads.
    Key(field->key);
    Byte(hasRow ? 1 : 0);
    usage_.cross[form->name].insert(field->key);
    *c = ClassOf(field->type);
    return true;
  }

  static const char* Arithmetic(const std::string& op, std::uint8_t* code) {
    static const std::map<std::string, std::uint8_t> ops = {{"+", zfdop::kAdd},      {"-", zfdop::kSubtract},
                                                            {"*", zfdop::kMultiply}, {"/", zfdop::kDivide},
                                                            {"div", zfdop::kIntDivide}, {"%", zfdop::kRemainder}};
    // Null tells BinaryRight that the operator is a comparison or unknown.
    const auto it = ops.find(op);
    if (it == ops.end()) return nullptr;
    *code = it->second;
    return it->first.c_str();
  }

  bool Binary(const CalcExpr& e, Class* c) {
    if (e.text == "in") {
      // The entries go on the stack last first, each range as its lower and
      // upper bound; the selector goes on top.
      const std::size_t n = e.args.size() - 1;
      // The limit is on entries; a range counts once although it takes two cells.
      if (n > 255) return Fail(e.line, "`in` tests at most 255 entries");
      int pops = 1;
      // Stops at 1 because args[0] is the selector. For `X in (1, 5..9)` the cells are 5, 9, 1 and
      // X, so pops ends at 4.
      for (std::size_t i = n; i >= 1; --i) {
        const CalcExpr& entry = e.args[i];
        Class k;
        if (entry.kind == CalcExpr::Kind::kRange) {
          if (!Expr(entry.args[0], &k) || !Expr(entry.args[1], &k)) return false;
          pops += 2;
        } else {
          if (!Expr(entry, &k)) return false;
          pops += 1;
        }
      }
      Class selector;
      if (!Expr(e.args[0], &selector) || !Op(zfdop::kInSet, pops, 1, e.line)) return false;
      countWords_.push_back(code_.size());
      Word(static_cast<std::uint32_t>(n));
      // One byte per entry in source order tells a range from a single value; in the example above
      // they are 0 and 1.
      for (std::size_t i = 1; i <= n; ++i) Byte(e.args[i].kind == CalcExpr::Kind::kRange ? 1 : 0);
      *c = Class::kTruth;
      return true;
    }
    // A chain of operators (A1 + A2 + ... + An) is parsed to the left: its
    // left operands are walked here one after the other, not by recursion,
    // so that a long flat sum costs no depth of the compiler's own stack.
    std::vector<const CalcExpr*> chain;
    // For A + B + C the chain holds the outer sum, then A + B, and `left` ends at A. Walked
    // backwards it emits A, B, add, C, add. An `in` ends the walk and is compiled through Expr,
    // since it has its own stack layout.
    const CalcExpr* left = &e;
    while (left->kind == CalcExpr::Kind::kBinary && left->text != "in" && left->args.size() == 2) {
      chain.push_back(left);
      left = &left->args[0];
    }
    Class a;
    if (!Expr(*left, &a)) return false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (!BinaryRight(**it, a, &a)) return false;
    }
    *c = a;
    return true;
  }

  // The right operand and the operator of a binary expression whose left
  // operand, of class `a`, is on the stack already.
  bool BinaryRight(const CalcExpr& e, Class a, Class* c) {
    if (e.text == "and" || e.text == "or") {
      Class b;
      // The left value remains as the result if the jump is taken. Otherwise it is dropped and the
      // right operand takes its place. Counting one pop therefore gives a single cell on both
      // ways, and the right side runs only when it matters.
      if (!Op(e.text == "and" ? zfdop::kJumpIfFalseKeep : zfdop::kJumpIfTrueKeep, 1, 0, e.line)) return false;
      const std::size_t end = JumpOperand();
      if (!Expr(e.args[1], &b)) return false;
      Land(end);
      *c = Class::kTruth;
      return true;
    }
    Class b;
    if (!Expr(e.args[1], &b)) return false;
    std::uint8_t code = 0;
    if (Arithmetic(e.text, &code)) {
      // A date plus or minus a number is a date, and a date minus a date is a number. A number
      // plus a date is refused, as is the sum of two dates.
      const bool dates = (a == Class::kDate && IsNumeric(b) && (e.text == "+" || e.text == "-")) ||
                         (a == Class::kDate && b == Class::kDate && e.text == "-");
      if (!dates && (!IsNumeric(a) || !IsNumeric(b)))
        return Fail(e.line, "type mismatch: `" + e.text + "` needs numbers, not " +
                                ClassName(IsNumeric(a) ? b : a));
      *c = a == Class::kDate && b != Class::kDate ? Class::kDate : Class::kNumber;
      return Op(code, 2, 1, e.line);
    }
    static const std::map<std::string, std::uint8_t> compare = {{"<", zfdop::kLess},       {">", zfdop::kGreater},
                                                                {"==", zfdop::kEqual},     {"!=", zfdop::kNotEqual},
                                                                {">=", zfdop::kNotLess},   {"<=", zfdop::kNotGreater}};
    const auto it = compare.find(e.text);
    if (it == compare.end()) return Fail(e.line, "unknown operator `" + e.text + "`");
    // Only texts are kept apart: a text compares with a text or with a value of unknown class.
    // Dates, numbers and truth values may be mixed.
    const bool textual = a == Class::kText || b == Class::kText;
    if (textual && a != b && a != Class::kAny && b != Class::kAny)
      return Fail(e.line, "type mismatch: `" + e.text + "` compares " + ClassName(a) + " with " + ClassName(b));
    *c = Class::kTruth;
    return Op(it->second, 2, 1, e.line);
  }

  bool Arguments(const CalcExpr& e, std::size_t min, std::size_t max) {
    if (e.args.size() < min || e.args.size() > max) {
      const std::string count = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
      return Fail(e.line, "`" + e.text + "` takes " + count + " argument" + (max == 1 ? "" : "s") + ", not " +
                              std::to_string(e.args.size()));
    }
    return true;
  }

  bool Numeric(const CalcExpr& e) {
    Class c;
    if (!Expr(e, &c)) return false;
    if (!IsNumeric(c)) return Fail(e.line, "type mismatch: a number is needed here, not " + std::string(ClassName(c)));
    return true;
  }

  // An integer literal argument.
  bool Literal(const CalcExpr& e, std::int64_t min, std::int64_t max, const std::string& what, std::int64_t* out) {
    // The value must stand in the source, because it is checked now or becomes part of the
    // instruction. A minus sign makes the argument an expression, so negative literals are refused
    // too.
    if (e.kind != CalcExpr::Kind::kNumber || !ScaledNumber(e.text, 0, out) || *out < min || *out > max)
      return Fail(e.line, what + " is a number from " + std::to_string(min) + " to " + std::to_string(max));
    return true;
  }

  // An own-form field with an optional row: pushes its number and its row.
  bool FieldAndRow(const CalcExpr& e, const FieldInfo** field) {
    if (e.kind != CalcExpr::Kind::kName && e.kind != CalcExpr::Kind::kIndex)
      return Fail(e.line, "a field of this form is expected here");
    const CalcExpr* row;
    if (!OwnFieldTarget(e, field, &row)) return false;
    // Two cells are pushed in either case, with row 0 for a field outside tables, so callers can
    // count on a fixed number.
    if (!Op(zfdop::kPushNumber, 0, 1, e.line)) return false;
    Long((*field)->number);
    if (row != nullptr) return Row(*row);
    // The comma expression writes the operand after a successful Op and yields true.
    return Op(zfdop::kPushNumber, 0, 1, e.line) && (Long(0), true);
  }

  // The path named by an argument: forms only (`W2`, `F1040:W2[2]`).
  bool FormPath(const CalcExpr& e, const FormInfo** form) {
    if (e.kind == CalcExpr::Kind::kPath) return EmitPath(e.args, e.args.size(), -1, form);
    // A single form is wrapped in a list of one, so it goes through the same code as a longer
    // path.
    if (e.kind == CalcExpr::Kind::kName || e.kind == CalcExpr::Kind::kIndex) return EmitPath({e}, 1, -1, form);
    return Fail(e.line, "a form path (`FORM` or `FORM:FORM[COPY]`) is expected here");
  }

  bool Call(const CalcExpr& e, Class* c, bool statement) {
    // Built-in names are tried one after the other and the form's own functions come last.
    // CompileForm refuses functions with built-in names, so the order hides none of them.
    const std::string& f = e.text;
    *c = Class::kNumber;
    static const std::map<std::string, std::uint8_t> unary = {
        {"round", zfdop::kRound}, {"floor", zfdop::kFloor}, {"ceil", zfdop::kCeiling}, {"abs", zfdop::kAbs}};
    static const std::map<std::string, std::uint8_t> pair = {
        {"min", zfdop::kMin}, {"max", zfdop::kMax}, {"ratio", zfdop::kRatio}, {"digit", zfdop::kDigit}};
    // These calls leave nothing on the stack. `check` is the exception that works both ways, as a
    // statement or as a truth value.
    const bool pushesNothing = f == "check" || f == "diag" || f == "diag36" || f == "clear" || f == "create" ||
                               f == "detailtotal" || f == "keep" || f == "keepgroup" || f == "unset";
    if (!statement && pushesNothing && f != "check")
      return Fail(e.line, "`" + f + "(...)` is a statement; it has no value");
    // A value left behind would break the empty stack after each statement. The form's own
    // functions are exempt, because their result is discarded at the end.
    if (statement && !pushesNothing && functions_.count(f) == 0)
      return Fail(e.line, "the value of `" + f + "(...)` is not used; assign it");
    if (unary.count(f)) {
      return Arguments(e, 1, 1) && Numeric(e.args[0]) && Op(unary.at(f), 1, 1, e.line);
    }
    if (pair.count(f)) {
      return Arguments(e, 2, 2) && Numeric(e.args[0]) && Numeric(e.args[1]) && Op(pair.at(f), 2, 1, e.line);
    }
    // Text and date operations of the machine: name -> opcode, operands,
    // class of the result.
    struct Operation {
      std::uint8_t opcode;
      std::size_t operands;
      Class result;
    };
    static const std::map<std::string, Operation> operations = {
        {"length", {zfdop::kLength, 1, Class::kNumber}},
        {"substring", {zfdop::kSubstring, 3, Class::kText}},
        {"upper", {zfdop::kUpper, 1, Class::kText}},
        {"lower", {zfdop::kLower, 1, Class::kText}},
        {"find", {zfdop::kFind, 2, Class::kNumber}},
        {"trimleft", {zfdop::kTrimLeft, 1, Class::kText}},
        {"trimright", {zfdop::kTrimRight, 1, Class::kText}},
        {"padleft", {zfdop::kPadLeft, 3, Class::kText}},
        {"padright", {zfdop::kPadRight, 3, Class::kText}},
        {"delete", {zfdop::kDelete, 2, Class::kText}},
        {"replace", {zfdop::kReplace, 3, Class::kText}},
        {"stripleading", {zfdop::kStripLeading, 2, Class::kText}},
        {"striptrailing", {zfdop::kStripTrailing, 2, Class::kText}},
        {"squeeze", {zfdop::kSqueeze, 2, Class::kText}},
        {"addmonths", {zfdop::kAddMonths, 2, Class::kDate}},
        {"addyears", {zfdop::kAddYears, 2, Class::kDate}},
        {"today", {zfdop::kToday, 0, Class::kDate}},
        {"timetext", {zfdop::kTimeText, 0, Class::kText}},
        {"timedigits", {zfdop::kTimeDigits, 0, Class::kText}},
        {"daysinmonth", {zfdop::kDaysInMonth, 1, Class::kNumber}},
        {"daysinyear", {zfdop::kDaysInYear, 1, Class::kNumber}},
        {"datecheck", {zfdop::kDateCheck, 1, Class::kAny}},
        {"yearsuntil", {zfdop::kYearsUntil, 2, Class::kNumber}},
        {"dayofmonth", {zfdop::kDayOfMonth, 1, Class::kNumber}},
        {"dayofweek", {zfdop::kDayOfWeek, 1, Class::kNumber}},
        {"month", {zfdop::kMonth, 1, Class::kNumber}},
        {"year", {zfdop::kYear, 1, Class::kNumber}},
        {"yearsbetween", {zfdop::kYearsBetween, 2, Class::kNumber}},
        {"monthsbetween", {zfdop::kMonthsBetween, 2, Class::kNumber}},
        {"mmddyy", {zfdop::kMmDdYy, 1, Class::kText}},
        {"mmddyyyy", {zfdop::kMmDdYyyy, 1, Class::kText}},
        {"yyyymmdd", {zfdop::kYyyyMmDd, 1, Class::kText}},
        {"datecode15", {zfdop::kDateCode15, 1, Class::kAny}},
    };
    if (const auto it = operations.find(f); it != operations.end() && functions_.count(f) == 0) {
      const Operation& o = it->second;
      // The operands are pushed in the order written, and the table gives their exact number.
      // Their classes are not checked against the operation.
      if (!Arguments(e, o.operands, o.operands)) return false;
      for (const CalcExpr& a : e.args) {
        Class k;
        if (!Expr(a, &k)) return false;
      }
      *c = o.result;
      return Op(o.opcode, static_cast<int>(o.operands), 1, e.line);
    }
    if (f == "isset") {
      Class a;
      *c = Class::kTruth;
      return Arguments(e, 1, 1) && Expr(e.args[0], &a) && Op(zfdop::kIsPresent, 1, 1, e.line);
    }
    if (f == "date") {
      Class a;
      *c = Class::kDate;
      return Arguments(e, 1, 1) && Expr(e.args[0], &a) && Op(zfdop::kToDate, 1, 1, e.line);
    }
    if (f == "concat") {
      // The arguments stay on the stack together until the one concat instruction takes them all.
      if (!Arguments(e, 1, 255)) return false;
      for (const CalcExpr& a : e.args) {
        Class k;
        if (!Expr(a, &k)) return false;
      }
      *c = Class::kText;
      if (!Op(zfdop::kConcat, static_cast<int>(e.args.size()), 1, e.line)) return false;
      // Not entered in countWords_, so this word keeps its order in a big-endian block.
      Word(static_cast<std::uint32_t>(e.args.size()));
      return true;
    }
    if (f == "if") {
      Class cond, a, b;
      // Unlike the `if` statement, this is an expression: each branch pushes one cell and the
      // result is whichever ran.
      if (!Arguments(e, 3, 3) || !Expr(e.args[0], &cond) || !Op(zfdop::kJumpIfFalse, 1, 0, e.line)) return false;
      const std::size_t otherwise = JumpOperand();
      if (!Expr(e.args[1], &a) || !Op(zfdop::kJump, 0, 0, e.line)) return false;
      const std::size_t end = JumpOperand();
      Land(otherwise);
      --depth_;  // the other branch starts where the first did
      if (!Expr(e.args[2], &b)) return false;
      Land(end);
      *c = a == b ? a : (a == Class::kAny ? b : (b == Class::kAny ? a : Class::kAny));
      // A text in one branch and a number in the other is refused, since no class would fit both.
      // Other differing classes give a value of unknown class.
      if ((a == Class::kText && IsNumeric(b) && b != Class::kAny) || (b == Class::kText && IsNumeric(a) && a != Class::kAny))
        return Fail(e.line, "type mismatch: the branches of `if(...)` give " + std::string(ClassName(a)) + " and " +
                                ClassName(b));
      return true;
    }
    if (f == "sum") return Arguments(e, 1, 1) && Sum(e.args[0], c);
    if (f == "lookup") return Lookup(e, c);
    if (f == "copies") {
      const FormInfo* form;
      return Arguments(e, 1, 1) && FormPath(e.args[0], &form) && Op(zfdop::kNextCopy, 1, 1, e.line);
    }
    if (f == "copynumber") return Arguments(e, 0, 0) && Op(zfdop::kCopyNumber, 0, 1, e.line);
    if (f == "hours") return Arguments(e, 0, 0) && Op(zfdop::kBillingHours, 0, 1, e.line);
    if (f == "hasdata") {
      *c = Class::kTruth;
      if (!Arguments(e, 0, 1)) return false;
      const FormInfo* form;
      if (e.args.size() == 1 && !FormPath(e.args[0], &form)) return false;
      if (!Op(zfdop::kHasEnteredData, e.args.size() == 1 ? 1 : 0, 1, e.line)) return false;
      // 1 says that a path was pushed, 0 that the own form is meant.
      Word(e.args.size() == 1 ? 1 : 0);
      return true;
    }
    if (f == "entered") return Arguments(e, 1, 1) && Entered(e.args[0], c);
    if (f == "rows" || f == "usedrows" || f == "firstfree") return Arguments(e, 1, 1) && RowQuery(f, e.args[0]);
    if (f == "check") {
      // check(KIND, FIELD[ROW], [A, [B]])
      std::int64_t kind;
      const FieldInfo* field;
      // The kind is not pushed, but the field takes two cells, so the number of cells equals the
      // number of arguments: `check(3, X, 5)` has three of each.
      if (!Arguments(e, 2, 4) || !Literal(e.args[0], 1, 0xFF, "a check kind", &kind) || !FieldAndRow(e.args[1], &field))
        return false;
      for (std::size_t n = 2; n < e.args.size(); ++n) {
        Class a;
        if (!Expr(e.args[n], &a)) return false;
      }
      usage_.reads.insert(field->number);
      *c = Class::kTruth;
      if (!Op(statement ? zfdop::kReviewCheck : zfdop::kReviewCheckValue, static_cast<int>(e.args.size()), statement ? 0 : 1, e.line))
        return false;
      Byte(static_cast<std::uint32_t>(kind));
      // The number of extra values, 0 to 2, tells the machine how many cells lie above the field
      // and row.
      Byte(static_cast<std::uint32_t>(e.args.size() - 2));
      return true;
    }
    if (f == "diag" || f == "diag36") {
      const FieldInfo* field;
      Class t;
      if (!Arguments(e, 2, 2) || !FieldAndRow(e.args[0], &field) || !Expr(e.args[1], &t)) return false;
      // Three cells: field number, row and text.
      return Op(f == "diag" ? zfdop::kReviewText : zfdop::kReviewNote, 3, 0, e.line);
    }
    if (f == "clear") {
      const FieldInfo* field;
      const CalcExpr* row;
      if (!Arguments(e, 1, 1)) return false;
      const CalcExpr& target = e.args[0];
      if (target.kind != CalcExpr::Kind::kName && target.kind != CalcExpr::Kind::kIndex)
        return Fail(e.line, "`clear` takes a field of this form");
      if (!OwnFieldTarget(target, &field, &row)) return false;
      if (row != nullptr && !Row(*row)) return false;
      if (!Op(zfdop::kFieldRef, row ? 1 : 0, 1, e.line)) return false;
      Word(field->number);
      Byte(row ? 1 : 0);
      // Clearing counts as computing the field, so another item cannot assign it.
      usage_.targets.emplace(field->number, e.line);
      return Op(zfdop::kClearField, 1, 0, e.line);
    }
    if (f == "keep" || f == "keepgroup") {
      // Stores that spare a field holding an entry (115), or whose group
      // has one (124).
      const FieldInfo* field;
      const CalcExpr* row;
      if (!Arguments(e, 2, 2)) return false;
      const CalcExpr& target = e.args[0];
      if (target.kind != CalcExpr::Kind::kName && target.kind != CalcExpr::Kind::kIndex)
        return Fail(e.line, "`" + f + "` takes a field of this form and a value");
      if (!OwnFieldTarget(target, &field, &row)) return false;
      if (row != nullptr && !Row(*row)) return false;
      if (!Op(zfdop::kFieldRef, row ? 1 : 0, 1, e.line)) return false;
      Word(field->number);
      Byte(row ? 1 : 0);
      Class value;
      if (!Expr(e.args[1], &value) || !Compatible(field->type, value, e.line, "field `" + field->key + "`"))
        return false;
      // A store that may leave the field alone still counts as its computation.
      usage_.targets.emplace(field->number, e.line);
      return Op(f == "keep" ? zfdop::kStoreCalculated : zfdop::kStoreGroupField, 2, 0, e.line);
    }
    if (f == "unset") {
      // A variable (or an array row, or a parameter) becomes unset.
      if (!Arguments(e, 1, 1)) return false;
      const CalcExpr& target = e.args[0];
      const int local = target.kind == CalcExpr::Kind::kName || target.kind == CalcExpr::Kind::kIndex
                            ? FindLocal(target.text) : -1;
      // Parameters have no rows, so an indexed name is not looked for among them and ends in the
      // error below.
      const int param = target.kind == CalcExpr::Kind::kName ? FindParam(target.text) : -1;
      if (local >= 0) {
        // A copy: the value's sums add hidden locals, which may move the list.
        const Local l = locals_[static_cast<std::size_t>(local)];
        if ((l.rows > 0) != (target.kind == CalcExpr::Kind::kIndex))
          return Fail(e.line, l.rows > 0 ? "`unset` takes one row of the array" : "`" + target.text + "` is not an array");
        if (target.kind == CalcExpr::Kind::kIndex) {
          if (!Row(target.args[0]) || !Op(zfdop::kArrayRowRef, 1, 1, e.line)) return false;
        } else if (!Op(zfdop::kLocalRef, 0, 1, e.line)) {
          return false;
        }
        Word(static_cast<std::uint32_t>(local));
        // Variables belong to the block, so nothing is entered in the usage.
        return Op(zfdop::kUnset, 1, 0, e.line);
      }
      if (param >= 0) {
        if (!Op(zfdop::kParamRef, 0, 1, e.line)) return false;
        Word(static_cast<std::uint32_t>(param));
        return Op(zfdop::kUnsetParam, 1, 0, e.line);
      }
      return Fail(e.line, "`unset` takes a local variable, an array row or a parameter");
    }
    if (f == "create") {
      const FormInfo* form;
      return Arguments(e, 1, 1) && FormPath(e.args[0], &form) && Op(zfdop::kEnsureForms, 1, 0, e.line);
    }
    if (f == "detailtotal") {
      Class a;
      return Arguments(e, 1, 1) && Expr(e.args[0], &a) && Op(zfdop::kStoreParent, 1, 0, e.line);
    }
    // What is left must be a function of this form. The table was filled before any body was
    // compiled, so a function can be called ahead of its definition.
    const auto fn = functions_.find(f);
    if (fn == functions_.end()) return Fail(e.line, "unknown function `" + f + "`");
    const CalcFunction& def = *fn->second.def;
    if (!Arguments(e, def.params.size(), def.params.size())) return false;
    // Arguments go on the stack in the order of the parameters and are checked against the
    // declared types.
    for (std::size_t n = 0; n < e.args.size(); ++n) {
      Class a;
      if (!Expr(e.args[n], &a) || !Compatible(def.params[n].type, a, e.line, "parameter `" + def.params[n].name + "`"))
        return false;
    }
    const bool result = def.resultType >= 0;
    if (!statement && !result) return Fail(e.line, "function `" + f + "` delivers no result");
    if (!Op(zfdop::kCallFunction, static_cast<int>(e.args.size()), result ? 1 : 0, e.line)) return false;
    Word(fn->second.number);
    // Remembered by name, so that the caller later takes over what the function reads and assigns.
    usage_.calls.insert(f);
    *c = result ? ClassOf(def.resultType) : Class::kAny;
    // Drops the unused result and leaves the stack empty after the statement.
    if (statement && result) return Op(zfdop::kDiscard, 1, 0, e.line);
    return true;
  }

  bool CallStatement(const CalcExpr& e) {
    Class c;
    return Call(e, &c, true);
  }

  bool Entered(const CalcExpr& arg, Class* c) {
    *c = Class::kTruth;
    const FormInfo* form = &form_;
    const CalcExpr* fieldExpr = &arg;
    if (arg.kind == CalcExpr::Kind::kPath) {
      if (!EmitPath(arg.args, arg.args.size() - 1, -1, &form)) return false;
      fieldExpr = &arg.args.back();
    } else if (arg.kind == CalcExpr::Kind::kName || arg.kind == CalcExpr::Kind::kIndex) {
      // An empty path stands for the own form, so the instruction finds the same three cells in
      // every case: path, field number, row.
      if (!Op(zfdop::kMakePath, 0, 1, arg.line)) return false;
      Word(0);
    } else {
      return Fail(arg.line, "`entered` takes a field");
    }
    const FieldInfo* field = FieldOf(*form, fieldExpr->text, fieldExpr->line);
    if (field == nullptr) return false;
    if (!Op(zfdop::kPushNumber, 0, 1, arg.line)) return false;
    Long(field->number);
    if (fieldExpr->kind == CalcExpr::Kind::kIndex) {
      if (field->table == 0) return Fail(arg.line, "`" + field->key + "` is not in a table; it has no rows");
      // The row goes on top of the field number. Outside tables a missing value fills that cell
      // instead.
      if (!Row(fieldExpr->args[0])) return false;
    } else if (!Op(zfdop::kPushMissing, 0, 1, arg.line)) {
      return false;
    }
    // Compares addresses, so a path that names the form being compiled counts as a read of its own
    // field.
    if (form == &form_) {
      usage_.reads.insert(field->number);
    } else {
      usage_.cross[form->name].insert(field->key);
    }
    return Op(zfdop::kIsFieldEntered, 3, 1, arg.line);
  }

  bool RowQuery(const std::string& f, const CalcExpr& arg) {
    const std::uint8_t code = f == "rows" ? zfdop::kRowCount : f == "usedrows" ? zfdop::kRowsUsed : zfdop::kFirstFreeRow;
    const FormInfo* form = &form_;
    const CalcExpr* fieldExpr = &arg;
    const bool onPath = arg.kind == CalcExpr::Kind::kPath;
    if (onPath) {
      // The other two queries also work on a path.
      if (code == zfdop::kFirstFreeRow) return Fail(arg.line, "`firstfree` takes a field of this form");
      if (!EmitPath(arg.args, arg.args.size() - 1, -1, &form)) return false;
      fieldExpr = &arg.args.back();
    } else if (arg.kind != CalcExpr::Kind::kName) {
      return Fail(arg.line, "`" + f + "` takes a field");
    }
    // The query is about the table as a whole. The key picks the table, and a row would have no
    // meaning.
    if (fieldExpr->kind != CalcExpr::Kind::kName) return Fail(arg.line, "`" + f + "` takes a field without a row");
    const FieldInfo* field = FieldOf(*form, fieldExpr->text, fieldExpr->line);
    if (field == nullptr) return false;
    if (field->table == 0) return Fail(arg.line, "`" + field->key + "` is not in a table; it has no rows");
    if (!Op(code, onPath ? 1 : 0, 1, arg.line)) return false;
    // The flag says whether a path is on the stack, and the key follows it in both cases.
    Byte(onPath ? 1 : 0);
    Key(field->key);
    if (onPath) {
      usage_.cross[form->name].insert(field->key);
    } else {
      usage_.reads.insert(field->number);
    }
    return true;
  }

  bool Lookup(const CalcExpr& e, Class* c) {
    if (!Arguments(e, 2, 3)) return false;
    const bool other = e.args.size() == 3;
    // With three arguments the form comes first and moves the table number to position 1; the key
    // is the last argument either way.
    const CalcExpr& tableArg = e.args[other ? 1 : 0];
    std::int64_t table;
    // The number has to be a literal so that the table's existence and its types can be checked
    // here.
    if (!Literal(tableArg, 1, 999, "a lookup table", &table)) return false;
    const CalcLookup* lookup = nullptr;
    if (other) {
      const CalcExpr& formArg = e.args[0];
      if (formArg.kind != CalcExpr::Kind::kName) return Fail(e.line, "`lookup(FORM, TABLE, KEY)` names the form alone");
      const FormInfo* form = OtherForm(formArg.text, formArg.line);
      if (form == nullptr) return false;
      // A named form without a `calc` section cannot be checked: `lookup` stays null, the key is
      // taken as it is and the result has an unknown class.
      if (form->group->calc) {
        for (const CalcLookup& l : form->group->calc->lookups) lookup = l.number == table ? &l : lookup;
        if (lookup == nullptr) return Fail(e.line, "form `" + form->name + "` has no lookup table " + std::to_string(table));
      }
      usage_.names.insert(formArg.text);
      if (!Op(zfdop::kFormName, 0, 1, e.line)) return false;
      FormName(formArg.text);
    } else {
      for (const CalcLookup& l : calc_.lookups) lookup = l.number == table ? &l : lookup;
      if (lookup == nullptr) return Fail(e.line, "this form has no lookup table " + std::to_string(table));
    }
    // The cells are the form, if given, then the table number, then the key; the flag byte after
    // the opcode says whether the form is among them.
    if (!Op(zfdop::kPushNumber, 0, 1, e.line)) return false;
    Long(static_cast<std::uint32_t>(table));
    Class key;
    if (!Expr(e.args.back(), &key)) return false;
    if (lookup != nullptr && key == Class::kText && ClassOf(lookup->keyType) == Class::kNumber)
      return Fail(e.line, "type mismatch: the keys of lookup table " + std::to_string(table) + " are numbers, not a text");
    *c = lookup ? ClassOf(lookup->valueType) : Class::kAny;
    if (!Op(zfdop::kTableLookup, other ? 3 : 2, 1, e.line)) return false;
    Byte(other ? 1 : 0);
    return true;
  }

  // sum(FIELD[A..B]), sum(ARRAY[A..B]), sum(FORM:FIELD[A..B]), sum(FORM[*]:FIELD[ROW])
  bool Sum(const CalcExpr& arg, Class* c) {
    *c = Class::kNumber;
    // Rows of an array or of an own table field: both bounds are pushed and one instruction adds
    // the rows. An array is looked for first, as in other uses of a name.
    if (arg.kind == CalcExpr::Kind::kIndex && arg.args[0].kind == CalcExpr::Kind::kRange) {
      const CalcExpr& range = arg.args[0];
      const int local = FindLocal(arg.text);
      if (local >= 0) {
        if (locals_[static_cast<std::size_t>(local)].rows == 0) return Fail(arg.line, "`" + arg.text + "` is not an array");
        if (!Numeric(range.args[0]) || !Numeric(range.args[1]) || !Op(zfdop::kArraySum, 2, 1, arg.line)) return false;
        Word(static_cast<std::uint32_t>(local));
        return true;
      }
      const FieldInfo* field = FieldOf(form_, arg.text, arg.line);
      if (field == nullptr) return false;
      if (field->table == 0) return Fail(arg.line, "`" + arg.text + "` is not in a table; it has no rows");
      if (!Numeric(range.args[0]) || !Numeric(range.args[1]) || !Op(zfdop::kSumRows, 2, 1, arg.line)) return false;
      Word(field->number);
      usage_.reads.insert(field->number);
      return true;
    }
    if (arg.kind != CalcExpr::Kind::kPath)
      return Fail(arg.line, "`sum` takes rows (`FIELD[FIRST..LAST]`) or copies (`FORM[*]:FIELD`)");
    std::size_t stars = 0, star = 0;
    // Looks at the form components only; n + 1 < size leaves out the field at the end.
    for (std::size_t n = 0; n + 1 < arg.args.size(); ++n) {
      if (arg.args[n].kind == CalcExpr::Kind::kIndex && arg.args[n].args[0].kind == CalcExpr::Kind::kStar) {
        ++stars;
        star = n;
      }
    }
    const CalcExpr& fieldExpr = arg.args.back();
    const bool range = fieldExpr.kind == CalcExpr::Kind::kIndex && fieldExpr.args[0].kind == CalcExpr::Kind::kRange;
    if (stars > 1) return Fail(arg.line, "a sum runs over the copies of one form");
    // Without a star this must be a range of rows in one copy of the other form.
    if (stars == 0) {
      if (!range) return Fail(arg.line, "`sum` takes rows (`FORM:FIELD[FIRST..LAST]`) or copies (`FORM[*]:FIELD`)");
      // First and last row, then the path: 117 pops the path first.
      if (!Numeric(fieldExpr.args[0].args[0]) || !Numeric(fieldExpr.args[0].args[1])) return false;
      const FormInfo* form;
      if (!EmitPath(arg.args, arg.args.size() - 1, -1, &form)) return false;
      const FieldInfo* field = FieldOf(*form, fieldExpr.text, fieldExpr.line);
      if (field == nullptr) return false;
      if (field->table == 0) return Fail(arg.line, "`" + field->key + "` of form `" + form->name + "` is not in a table");
      if (!Op(zfdop::kSumPathRows, 3, 1, arg.line)) return false;
      Key(field->key);
      usage_.cross[form->name].insert(field->key);
      return true;
    }
    if (range) return Fail(arg.line, "a sum runs over copies or over rows, not both");
    // counter = 1; limit = copies(path); total = missing;
    // while counter <= limit: total = total + FORM[counter]:FIELD; counter += 1
    const int counter = HiddenLocal(10);
    // Each such sum gets its own pair of hidden locals, so a sum inside the row expression of
    // another does not disturb the outer counter.
    const int limit = HiddenLocal(10);
    const FormInfo* form;
    if (!Op(zfdop::kLocalRef, 0, 1, arg.line)) return false;
    Word(static_cast<std::uint32_t>(counter));
    if (!Op(zfdop::kPushNumber, 0, 1, arg.line)) return false;
    Long(1);
    if (!Op(zfdop::kAssign, 2, 0, arg.line) || !Op(zfdop::kLocalRef, 0, 1, arg.line)) return false;
    Word(static_cast<std::uint32_t>(limit));
    // The copies are counted on the path up to the starred form, without its index: for
    // `A:W2[*]:BOX` that is A:W2. Copy numbers given for the forms before it are kept.
    std::vector<CalcExpr> forms(arg.args.begin(), arg.args.begin() + static_cast<std::ptrdiff_t>(star) + 1);
    forms.back().kind = CalcExpr::Kind::kName;
    forms.back().args.clear();
    if (!EmitPath(forms, forms.size(), -1, &form) || !Op(zfdop::kNextCopy, 1, 1, arg.line) ||
        !Op(zfdop::kAssign, 2, 0, arg.line) || !Op(zfdop::kPushMissing, 0, 1, arg.line))
      return false;
    // The running total stays on the stack as one cell through the whole loop, and is what the sum
    // leaves behind. If the loop body does not run, the result is the missing value pushed above,
    // not 0.
    const auto top = static_cast<std::uint32_t>(code_.size());
    if (!Op(zfdop::kLoadLocal, 0, 1, arg.line)) return false;
    Word(static_cast<std::uint32_t>(counter));
    if (!Op(zfdop::kLoadLocal, 0, 1, arg.line)) return false;
    Word(static_cast<std::uint32_t>(limit));
    if (!Op(zfdop::kNotGreater, 2, 1, arg.line) || !Op(zfdop::kJumpIfFalse, 1, 0, arg.line)) return false;
    const std::size_t end = JumpOperand();
    Class value;
    // Reads the full path again in each round, with the counter as the copy number.
    if (!PathRead(arg, &value, counter)) return false;
    if (value == Class::kText) return Fail(arg.line, "type mismatch: a sum adds numbers, not texts");
    if (!Op(zfdop::kAdd, 2, 1, arg.line) || !Op(zfdop::kIncrement, 0, 0, arg.line)) return false;
    Word(static_cast<std::uint32_t>(counter));
    if (!Op(zfdop::kJump, 0, 0, arg.line)) return false;
    // The target lies behind, so its position is known already and needs no later Land.
    JumpBack(top);
    Land(end);
    return true;
  }

  // References and pointers to data held by Compiler; an object of this class must not outlive the
  // form's compile.
  const FormInfo& form_;
  const std::map<std::string, const FormInfo*>& forms_;
  const std::map<std::string, FunctionDecl>& functions_;
  const CalcSection& calc_;
  const std::string& source_;
  std::vector<Diagnostic>* errors_;
  const CalcFunction* function_ = nullptr;
  std::vector<Local> locals_;
  std::vector<Param> params_;
  // Position in the code and the name without padding; Finish pads it for the search.
  std::vector<std::pair<std::size_t, std::string>> nameFixups_;
  std::vector<std::size_t> countWords_;  // operands of counted opcodes
  Usage usage_;
};

// ---- the form catalogue ----

// The field and table directories of a group, as its blocks 1900 and 2000
// give them.
void ReadDirectories(const GroupDef& group, FormInfo* form) {
  // Block 2000 is read first because the fields below need the ranges of all tables to find their
  // own.
  struct Table {
    std::int64_t first = 0, last = 0;
  };
  std::vector<Table> tables;
  for (const BlockDef& block : group.blocks) {
    // Blocks of any shape other than a single fixed table are passed over.
    if (block.id != 2000 || block.items.size() != 1 || block.items[0].kind != Item::Kind::kFixedTable) continue;
    for (const Element& e : block.items[0].elements) {
      if (e.items.size() >= 3) tables.push_back({e.items[1].value, e.items[2].value});
    }
  }
  for (const BlockDef& block : group.blocks) {
    if (block.id != 1900 || block.items.size() != 1 || block.items[0].kind != Item::Kind::kFixedTable) continue;
    form->hasFields = true;
    for (const Element& e : block.items[0].elements) {
      // An entry needs at least a key and a type; further items are not looked at.
      if (e.items.size() < 2 || e.items[0].kind != Item::Kind::kKey) continue;
      FieldInfo f;
      f.key = e.items[0].text;
      f.number = static_cast<std::uint16_t>(form->fields.size() + 1);
      f.type = static_cast<int>(e.items[1].value);
      for (std::size_t t = 0; t < tables.size(); ++t) {
        // Both ends belong to the table. With tables 3 to 5 and 6 to 8, field 6 gets table 2, and
        // field 2 keeps 0.
        if (f.number >= tables[t].first && f.number <= tables[t].last) f.table = static_cast<std::uint16_t>(t + 1);
      }
      form->byKey.emplace(f.key, form->fields.size());
      form->fields.push_back(std::move(f));
    }
    // The first usable 1900 block supplies the whole directory.
    break;
  }
}

// ---- derived blocks ----

Item Scalar(Item::Kind kind, std::int64_t value, int line) {
  Item item;
  item.kind = kind;
  item.value = value;
  item.line = line;
  return item;
}

Item KeyItem(const std::string& key, int line) {
  Item item = Scalar(Item::Kind::kKey, 0, line);
  item.text = key;
  return item;
}

Item HexItem(Bytes bytes, int line) {
  Item item = Scalar(Item::Kind::kHex, 0, line);
  item.bytes = std::move(bytes);
  return item;
}

// A keyed-offset block: a 16-bit count, {item number, offset from the block
// start} per item, then the records in item order. False when a record
// lies beyond a 16-bit offset.
bool KeyedOffsets(const std::vector<Bytes>& records, ByteOrder order, Bytes* out) {
  ByteWriter w(*out);
  w.Put16(static_cast<std::uint32_t>(records.size()), order);
  // The records begin behind the count and the index. Two records of 5 and 7 bytes start at 2 + 4
  // * 2 = 10 and at 15.
  std::size_t offset = 2 + 4 * records.size();
  for (std::size_t n = 0; n < records.size(); ++n) {
    // What must fit in 16 bits is the start of a record; the last one may end beyond it.
    if (offset > 0xFFFF) return false;
    w.Put16(static_cast<std::uint32_t>(n + 1), order);
    w.Put16(static_cast<std::uint32_t>(offset), order);
    offset += records[n].size();
  }
  for (const Bytes& r : records) w.PutBytes(r);
  return true;
}

BlockDef Block(std::uint16_t id, int line, std::vector<Item> items) {
  BlockDef block;
  block.id = id;
  block.line = line;
  block.items = std::move(items);
  return block;
}

struct FormResult {
  FormInfo* form = nullptr;
  // In source order: entry n is item n + 1 and becomes the formula block with that number.
  std::vector<CompiledItem> items;
  std::vector<Bytes> functions;
  std::vector<std::string> names;  // 3100, padded and sorted
};

class Compiler {
 public:
  Compiler(std::vector<FileDef>& files, BuildResult* result) : files_(files), result_(result) {}

  void Run() {
    Catalogue();
    std::vector<FormResult> compiled;
    for (FormInfo& form : infos_) {
      // Forms without formulas stay in the catalogue because others may refer to their fields.
      if (!form.group->calc) continue;
      FormResult r;
      r.form = &form;
      // Comparing the count before and after tells whether this form added an error, whatever was
      // reported earlier.
      const std::size_t before = result_->errors.size();
      CompileForm(form, &r);
      if (result_->errors.size() == before) compiled.push_back(std::move(r));
    }
    for (auto& [group, source] : stray_)
      result_->errors.push_back({source, group->calc->line, "`calc` belongs in the group of a form (a full `form` record)"});
    // Nothing has been added to the groups up to here, so a failed build leaves the parsed files
    // as they were.
    if (!result_->errors.empty()) return;
    for (FormResult& r : compiled) AddFormBlocks(r);
    // Runs last because it needs the items of all forms in a set.
    AddDependencyIndexes(compiled);
  }

 private:
  void Catalogue() {
    for (FileDef& file : files_) {
      for (GroupDef& group : file.groups) {
        // Short records and form sets cannot hold formulas. A `calc` found there is remembered and
        // reported by Run.
        const bool isForm = group.definition && !group.definition->isSet && !group.definition->isShort;
        if (!isForm) {
          if (group.calc) stray_.emplace_back(&group, file.source);
          continue;
        }
        FormInfo info;
        info.name = group.definition->name;
        info.source = file.source;
        info.group = &group;
        for (const auto& s : group.definition->sets) info.sets.push_back(s.name);
        ReadDirectories(group, &info);
        // The list may move while it grows, so the pointers in byName_ are taken in a second loop
        // after it is complete.
        infos_.push_back(std::move(info));
      }
    }
    // Look-ups by name: the first full record with a field directory wins.
    for (const FormInfo& info : infos_) {
      auto it = byName_.find(info.name);
      // A later record replaces an earlier one only if it brings a field directory and the earlier
      // has none.
      if (it == byName_.end() || (!it->second->hasFields && info.hasFields)) byName_[info.name] = &info;
    }
  }

  bool Error(const std::string& source, int line, std::string message) {
    result_->errors.push_back({source, line, std::move(message)});
    return false;
  }

  void CompileForm(FormInfo& form, FormResult* r) {
    const CalcSection& calc = *form.group->calc;
    const std::string& source = form.source;
    if (!form.hasFields) {
      Error(source, calc.line, "form `" + form.name + "` has formulas but no field directory (block 1900) in its group");
      return;
    }
    // These blocks are generated, and one written by hand would be a duplicate. 2401 is listed but
    // let through below, as AddFormBlocks keeps an existing one.
    static const std::set<std::uint16_t> derived = {2401, 2600, 2700, 2800, 2900, 3000, 3100, 3105, 4160};
    for (const BlockDef& b : form.group->blocks) {
      // Covers items and functions together, from the first formula block to the end of the
      // function range.
      const bool formula = b.id > kFirstFormulaBlock && b.id < kFirstFunctionBlock + 1000;
      const bool lookup = b.id > kFirstLookupBlock && b.id < kFirstLookupBlock + 1000;
      if ((derived.count(b.id) && b.id != 2401) || formula || lookup)
        Error(source, b.line, "block " + std::to_string(b.id) + " is made from the `calc` section of this group; remove it");
    }
    // Lookup tables.
    std::set<int> tables;
    for (const CalcLookup& l : calc.lookups) {
      if (!tables.insert(l.number).second) Error(source, l.line, "lookup table " + std::to_string(l.number) + " is defined twice");
    }
    // Functions, numbered in order; a built-in operation's name would hide
    // the function.
    static const std::set<std::string> builtins = {
        "round", "floor", "ceil", "abs", "min", "max", "ratio", "digit", "isset", "date", "concat", "if", "sum",
        "lookup", "copies", "copynumber", "hours", "hasdata", "entered", "rows", "usedrows", "firstfree", "check",
        "diag", "diag36", "clear", "create", "detailtotal", "length", "substring", "upper", "lower", "find",
        "trimleft", "trimright", "padleft", "padright", "delete", "replace", "stripleading", "striptrailing",
        "squeeze", "addmonths", "addyears", "today", "timetext", "timedigits", "daysinmonth", "daysinyear",
        "datecheck", "yearsuntil", "dayofmonth", "dayofweek", "month", "year", "yearsbetween", "monthsbetween",
        "mmddyy", "mmddyyyy", "yyyymmdd", "datecode15", "parent", "missing", "true", "false", "and", "or", "not",
        "div", "in", "keep", "keepgroup", "unset"};
    std::map<std::string, BlockCompiler::FunctionDecl> functions;
    for (std::size_t n = 0; n < calc.functions.size(); ++n) {
      const CalcFunction& f = calc.functions[n];
      if (builtins.count(f.name))
        Error(source, f.line, "`" + f.name + "` is a built-in operation; give the function another name");
      // The number is fixed by position before any body is compiled, so calls can use it at once.
      if (!functions.emplace(f.name, BlockCompiler::FunctionDecl{static_cast<std::uint16_t>(n + 1), &f}).second)
        Error(source, f.line, "function `" + f.name + "` is defined twice");
    }
    // The limits come from the block numbers: items take 13000 to 13299, and functions start at
    // 13300.
    if (calc.functions.size() > 700) Error(source, calc.line, "a form has at most 700 functions");
    if (calc.items.size() > 300) Error(source, calc.line, "a form has at most 300 calculation items (blocks 13000-13299)");
    std::set<std::string> itemNames;
    for (const CalcItem& item : calc.items) {
      if (item.name.empty() || item.name.size() > 254)
        Error(source, item.line, "an item's name has 1 to 254 characters");
      if (!itemNames.insert(item.name).second) Error(source, item.line, "item `" + item.name + "` is defined twice");
    }
    // Looks at the errors of the whole build, not just this form, so bodies are no longer compiled
    // once an earlier form has failed.
    if (!result_->errors.empty()) return;

    // The code objects are kept until the end, because Finish needs names that later bodies may
    // still add.
    std::vector<std::unique_ptr<BlockCompiler>> functionCode;
    std::map<std::string, Usage> functionUsage;
    for (const CalcFunction& f : calc.functions) {
      functionCode.push_back(std::make_unique<BlockCompiler>(form, byName_, functions, calc, source, &result_->errors));
      // The first fault in a body ends this form, so later bodies are not examined.
      if (!functionCode.back()->Compile(f.body, &f)) return;
      functionUsage[f.name] = functionCode.back()->usage();
    }
    // What a function reads and writes includes what the functions it calls
    // do; a function may not call itself, directly or not.
    std::map<std::string, Usage> closed;
    std::set<std::string> onPath;
    std::function<bool(const std::string&, int)> close = [&](const std::string& name, int line) -> bool {
      // Each function is closed once, however many others call it.
      if (closed.count(name)) return true;
      // onPath holds the functions between the start and the current one. Meeting one of them
      // again is a recursion, which would make this walk endless.
      if (!onPath.insert(name).second)
        return Error(source, line, "function `" + name + "` calls itself (directly or through other functions)");
      Usage u = functionUsage[name];
      for (const std::string& callee : functionUsage[name].calls) {
        if (!close(callee, functions.at(name).def->line)) return false;
        // The callee is complete by now: if A calls B and B reads field 4, A's closed usage
        // contains 4 as well.
        u.Merge(closed[callee]);
      }
      onPath.erase(name);
      closed[name] = std::move(u);
      return true;
    };
    // Functions that nobody calls are closed too, so recursion among them is found and their form
    // names reach the list.
    for (const CalcFunction& f : calc.functions) {
      if (!close(f.name, f.line)) return;
    }

    std::vector<std::unique_ptr<BlockCompiler>> itemCode;
    for (const CalcItem& item : calc.items) {
      itemCode.push_back(std::make_unique<BlockCompiler>(form, byName_, functions, calc, source, &result_->errors));
      if (!itemCode.back()->Compile(item.body, nullptr)) return;
      CompiledItem compiled;
      compiled.name = item.name;
      compiled.line = item.line;
      compiled.usage = itemCode.back()->usage();
      // From here on the usage covers the item's own code and everything it calls, which the
      // checks and derived blocks below depend on.
      for (const std::string& callee : compiled.usage.calls) compiled.usage.Merge(closed[callee]);
      r->items.push_back(std::move(compiled));
    }
    // One computing item per field.
    std::map<std::uint16_t, std::size_t> computedBy;
    for (std::size_t n = 0; n < r->items.size(); ++n) {
      for (const auto& [field, line] : r->items[n].usage.targets) {
        // Fields assigned inside functions count for the calling item, so two items that call the
        // same assigning function clash here.
        const auto [it, added] = computedBy.emplace(field, n);
        if (!added && it->second != n) {
          const CompiledItem& first = r->items[it->second];
          Error(source, line, "field `" + form.fields[field - 1u].key + "` is already computed by item `" + first.name +
                                  "` (line " + std::to_string(first.usage.targets.at(field)) + "); a field has one computing item");
        }
      }
    }
    if (!result_->errors.empty()) return;
    // Needs the rule just checked: with one computing item per field, each read leads to at most
    // one prerequisite.
    if (!CheckCycles(form, *r)) return;

    // The form's name list, then the blocks with their name operands.
    std::set<std::string> names;
    for (const CompiledItem& item : r->items) {
      // Padded before sorting, as Finish searches the list in that form. The set removes names
      // used by several items.
      for (const std::string& n : item.usage.names) names.insert(Pad8(n));
    }
    for (const auto& [name, u] : closed) {
      for (const std::string& n : u.names) names.insert(Pad8(n));
    }
    r->names.assign(names.begin(), names.end());
    for (std::size_t n = 0; n < itemCode.size(); ++n) {
      // The three lists run in parallel: code, result and source item n belong together.
      if (!itemCode[n]->Finish(calc.big, r->names, &r->items[n].block, calc.items[n].line)) return;
    }
    for (std::size_t n = 0; n < functionCode.size(); ++n) {
      Bytes block;
      if (!functionCode[n]->Finish(calc.big, r->names, &block, calc.functions[n].line)) return;
      r->functions.push_back(std::move(block));
    }
    // Exclusions name items that exist.
    for (const CalcExclusion& x : calc.exclusions) {
      if (!itemNames.count(x.item)) Error(source, x.line, "`exclude`: this form has no item `" + x.item + "`");
      if (x.otherItem.size() > 254) Error(source, x.line, "an item's name has at most 254 characters");
      const auto other = byName_.find(x.form);
      // The other item can be checked only if that form is compiled here; otherwise the name is
      // accepted as written.
      if (other != byName_.end() && other->second->group->calc) {
        bool found = false;
        for (const CalcItem& i : other->second->group->calc->items) found = found || i.name == x.otherItem;
        if (!found) Error(source, x.line, "`exclude`: form `" + x.form + "` has no item `" + x.otherItem + "`");
      }
    }
    // Lookup rows: numbers of the table's types, keys rising.
    for (const CalcLookup& l : calc.lookups) {
      std::int64_t previous = 0;
      for (std::size_t n = 0; n < l.rows.size(); ++n) {
        std::int64_t k, v;
        if (!ScaledNumber(l.rows[n].key, ScaleOfType(l.keyType), &k) ||
            !ScaledNumber(l.rows[n].value, ScaleOfType(l.valueType), &v)) {
          Error(source, l.rows[n].line, "a lookup row holds two numbers of the table's types");
          break;
        }
        // Compared after scaling, so the texts "1.5" and "1.50" are equal keys at two places and
        // the second is refused.
        if (n > 0 && k <= previous) {
          Error(source, l.rows[n].line, "lookup keys rise from row to row");
          break;
        }
        previous = k;
      }
      if (l.rows.size() > 0xFFFF) Error(source, l.line, "a lookup table holds at most 65535 rows");
    }
  }

  // Items of one form must not depend on each other in a circle.
  bool CheckCycles(const FormInfo& form, const FormResult& r) {
    const std::size_t n = r.items.size();
    // For each item, those whose results it reads.
    std::vector<std::vector<std::size_t>> prerequisites(n);
    std::map<std::uint16_t, std::size_t> computedBy;
    for (std::size_t i = 0; i < n; ++i) {
      for (const auto& [field, line] : r.items[i].usage.targets) computedBy[field] = i;
    }
    for (std::size_t i = 0; i < n; ++i) {
      for (std::uint16_t field : r.items[i].usage.reads) {
        const auto it = computedBy.find(field);
        // An item may read a field it computes itself; that is not a cycle.
        if (it != computedBy.end() && it->second != i) prerequisites[i].push_back(it->second);
      }
    }
    std::vector<int> state(n, 0);  // 0 new, 1 on the path, 2 done
    std::vector<std::size_t> path;
    std::function<bool(std::size_t)> visit = [&](std::size_t i) -> bool {
      state[i] = 1;
      path.push_back(i);
      for (std::size_t p : prerequisites[i]) {
        // An item already on the path closes a circle. The path is cut to begin with it, so in A,
        // B, C and back to B the message names B and C.
        if (state[p] == 1) {
          std::string names;
          const auto from = std::find(path.begin(), path.end(), p);
          for (auto it = from; it != path.end(); ++it) names += (names.empty() ? "`" : ", `") + r.items[*it].name + "`";
          return Error(form.source, r.items[p].line, "items " + names + " of form `" + form.name +
                                                         "` depend on each other in a cycle");
        }
        // Finished items are not entered again, which keeps the walk linear in the number of
        // dependencies.
        if (state[p] == 0 && !visit(p)) return false;
      }
      path.pop_back();
      state[i] = 2;
      return true;
    };
    for (std::size_t i = 0; i < n; ++i) {
      // Started from each item not yet reached, since the items need not be connected.
      if (state[i] == 0 && !visit(i)) return false;
    }
    return true;
  }

  void AddFormBlocks(FormResult& r) {
    GroupDef& group = *r.form->group;
    const CalcSection& calc = *group.calc;
    const int line = calc.line;
    const ByteOrder order = calc.big ? ByteOrder::kBig : ByteOrder::kLittle;
    // Collected here and moved to the group at the end, so the early return below leaves the group
    // without half its blocks.
    std::vector<BlockDef> blocks;
    bool hasVersion = false;
    for (const BlockDef& b : group.blocks) hasVersion = hasVersion || b.id == 2401;
    // A version block written in the source stays as it is.
    if (!hasVersion) blocks.push_back(Block(2401, line, {Scalar(Item::Kind::kLong, kCalcDataVersion, line)}));
    // 2600: the names as counted texts, keyed by item number.
    std::vector<Bytes> names;
    for (const CompiledItem& item : r.items) {
      names.emplace_back();
      ByteWriter(names.back()).PutCountedText(item.name);
    }
    // 2700, 2800: per item the sorted field numbers; 2900: per item the
    // forms (sorted) with their sorted field keys.
    std::vector<Bytes> inputs, targets, cross;
    for (const CompiledItem& item : r.items) {
      Bytes in, out, other;
      ByteWriter wi(in), wo(out), wc(other);
      // A count and then the numbers, already sorted by the set: three fields make 2 + 3 * 2 = 8
      // bytes. An item without reads still gets a record, with count 0, so that record n belongs
      // to item n.
      wi.Put16(static_cast<std::uint32_t>(item.usage.reads.size()), ByteOrder::kLittle);
      for (std::uint16_t f : item.usage.reads) wi.Put16(f, ByteOrder::kLittle);
      wo.Put16(static_cast<std::uint32_t>(item.usage.targets.size()), ByteOrder::kLittle);
      for (const auto& [f, l] : item.usage.targets) wo.Put16(f, ByteOrder::kLittle);
      // Padded again, since the file stores names of fixed width. One form with two keys takes 2 +
      // 8 + 2 + 16 = 28 bytes.
      std::map<std::string, std::set<std::string>> groups;
      for (const auto& [form, keys] : item.usage.cross) {
        for (const std::string& k : keys) groups[Pad8(form)].insert(Pad8(k));
      }
      wc.Put16(static_cast<std::uint32_t>(groups.size()), ByteOrder::kLittle);
      for (const auto& [form, keys] : groups) {
        wc.PutChars(form);
        wc.Put16(static_cast<std::uint32_t>(keys.size()), ByteOrder::kLittle);
        for (const std::string& k : keys) wc.PutChars(k);
      }
      inputs.push_back(std::move(in));
      targets.push_back(std::move(out));
      cross.push_back(std::move(other));
    }
    const std::pair<std::uint16_t, const std::vector<Bytes>*> keyed[] = {
        {2600, &names}, {2700, &inputs}, {2800, &targets}, {2900, &cross}};
    for (const auto& [id, records] : keyed) {
      Bytes data;
      // Among these four blocks, the names in 2600 alone follow the form's byte order.
      if (!KeyedOffsets(*records, id == 2600 ? order : ByteOrder::kLittle, &data)) {
        result_->errors.push_back({r.form->source, line, "the calculation data of form `" + r.form->name +
                                                             "` (block " + std::to_string(id) +
                                                             ") passes the 16-bit offsets of its layout"});
        return;
      }
      blocks.push_back(Block(id, line, {HexItem(std::move(data), line)}));
    }
    // 3000: (dependent, prerequisite) pairs, sorted.
    {
      // Built again from the merged usages, as in CheckCycles; each field has a single computing
      // item by then.
      std::map<std::uint16_t, std::size_t> computedBy;
      for (std::size_t n = 0; n < r.items.size(); ++n) {
        for (const auto& [f, l] : r.items[n].usage.targets) computedBy[f] = n;
      }
      // An item that reads several fields of the same other item gives one pair: item 3 reading
      // two results of item 1 yields 3, 1.
      std::set<std::pair<std::uint16_t, std::uint16_t>> pairs;
      for (std::size_t d = 0; d < r.items.size(); ++d) {
        for (std::uint16_t f : r.items[d].usage.reads) {
          const auto it = computedBy.find(f);
          if (it != computedBy.end() && it->second != d)
            pairs.emplace(static_cast<std::uint16_t>(d + 1), static_cast<std::uint16_t>(it->second + 1));
        }
      }
      Item table = Scalar(Item::Kind::kFixedTable, 0, line);
      for (const auto& [d, p] : pairs) {
        Element e;
        e.line = line;
        e.items.push_back(Scalar(Item::Kind::kWord, d, line));
        e.items.push_back(Scalar(Item::Kind::kWord, p, line));
        table.elements.push_back(std::move(e));
      }
      blocks.push_back(Block(3000, line, {std::move(table)}));
    }
    // 3100: the sorted names.
    {
      Item table = Scalar(Item::Kind::kFixedTable, 0, line);
      // The 3100 list follows the form's byte order; the names in it must keep their order,
      // because the code refers to them by position.
      table.order = calc.big ? Item::Order::kBig : Item::Order::kLittle;
      for (const std::string& name : r.names) {
        Element e;
        e.line = line;
        e.items.push_back(KeyItem(name, line));
        table.elements.push_back(std::move(e));
      }
      blocks.push_back(Block(3100, line, {std::move(table)}));
    }
    if (!calc.exclusions.empty()) {
      Item table = Scalar(Item::Kind::kRecordTable, 0, line);
      table.order = calc.big ? Item::Order::kBig : Item::Order::kLittle;
      for (const CalcExclusion& x : calc.exclusions) {
        std::size_t number = 0;
        // Finds the item's number, counted from 1. CompileForm has checked that the item exists,
        // so 0 does not remain.
        for (std::size_t n = 0; n < r.items.size(); ++n) number = r.items[n].name == x.item ? n + 1 : number;
        Element e;
        e.line = x.line;
        // The number inside the element needs its own byte order, apart from that of the table
        // around it.
        e.items.push_back(Scalar(calc.big ? Item::Kind::kBe16 : Item::Kind::kWord, static_cast<std::int64_t>(number), x.line));
        e.items.push_back(KeyItem(x.form, x.line));
        // The length is a single byte, one reason for the limit of 254 characters checked earlier.
        e.items.push_back(Scalar(Item::Kind::kByte, static_cast<std::int64_t>(x.otherItem.size()), x.line));
        Item chars = Scalar(Item::Kind::kChars, 0, x.line);
        chars.text = x.otherItem;
        e.items.push_back(std::move(chars));
        table.elements.push_back(std::move(e));
      }
      blocks.push_back(Block(3105, line, {std::move(table)}));
    }
    if (!calc.alternatives.empty()) {
      Item table = Scalar(Item::Kind::kFixedTable, 0, calc.alternativesLine);
      // Written in source order, without sorting.
      for (const std::string& name : calc.alternatives) {
        Element e;
        e.line = calc.alternativesLine;
        e.items.push_back(KeyItem(name, calc.alternativesLine));
        table.elements.push_back(std::move(e));
      }
      blocks.push_back(Block(4160, calc.alternativesLine, {std::move(table)}));
    }
    for (std::size_t n = 0; n < r.items.size(); ++n)
      blocks.push_back(Block(static_cast<std::uint16_t>(kFirstFormulaBlock + n + 1), r.items[n].line,
                             {HexItem(r.items[n].block, r.items[n].line)}));
    // The id follows from the position, as does the number in the call instruction, so both must
    // be counted from the same list.
    for (std::size_t n = 0; n < r.functions.size(); ++n)
      blocks.push_back(Block(static_cast<std::uint16_t>(kFirstFunctionBlock + n + 1), calc.functions[n].line,
                             {HexItem(r.functions[n], calc.functions[n].line)}));
    for (const CalcLookup& l : calc.lookups) {
      Bytes data;
      ByteWriter w(data);
      // Four bytes of count and types, then eight bytes per row, little-endian in every form.
      w.Put16(static_cast<std::uint32_t>(l.rows.size()), ByteOrder::kLittle);
      w.Put8(static_cast<std::uint32_t>(l.keyType));
      w.Put8(static_cast<std::uint32_t>(l.valueType));
      for (const CalcLookup::Row& row : l.rows) {
        std::int64_t k = 0, v = 0;
        // The result is not tested: CompileForm has converted the same texts with the same scales,
        // and an error there keeps this from running.
        ScaledNumber(row.key, ScaleOfType(l.keyType), &k);
        ScaledNumber(row.value, ScaleOfType(l.valueType), &v);
        w.Put32(static_cast<std::uint32_t>(k), ByteOrder::kLittle);
        w.Put32(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
      }
      blocks.push_back(Block(static_cast<std::uint16_t>(kFirstLookupBlock + l.number), l.line, {HexItem(std::move(data), l.line)}));
    }
    for (BlockDef& b : blocks) group.blocks.push_back(std::move(b));
  }

  // Block 3110 of every form set whose forms have formulas: for a form A and
  // a form B, the pairs (item a of A, item b of B) where a reads a field
  // that b computes.
  void AddDependencyIndexes(const std::vector<FormResult>& compiled) {
    std::map<std::string, const FormResult*> byName;
    for (const FormResult& r : compiled) byName.emplace(r.form->name, &r);
    for (FileDef& file : files_) {
      for (GroupDef& group : file.groups) {
        // Only full form set records can take the index.
        if (!group.definition || !group.definition->isSet || group.definition->isShort) continue;
        const std::string& set = group.definition->name;
        bool present = false;
        for (const BlockDef& b : group.blocks) present = present || b.id == 3110;
        if (present) continue;  // written by hand
        std::vector<const FormResult*> members;
        for (const FormResult& r : compiled) {
          // Membership comes from the form's own definition, which lists the sets it belongs to.
          if (std::find(r.form->sets.begin(), r.form->sets.end(), set) != r.form->sets.end()) members.push_back(&r);
        }
        // A set without compiled formulas gets no block at all.
        if (members.empty()) continue;
        // Per member form: which item computes each field key.
        std::map<std::string, std::map<std::string, std::size_t>> computing;
        for (const FormResult* b : members) {
          // Maps a field key to the position of its item, counted from 0; the 1 is added when the
          // pair is stored.
          auto& byKey = computing[b->form->name];
          for (std::size_t s = 0; s < b->items.size(); ++s) {
            for (const auto& [field, line] : b->items[s].usage.targets) byKey.emplace(b->form->fields[field - 1u].key, s);
          }
        }
        std::map<std::string, std::map<std::string, std::set<std::pair<std::size_t, std::size_t>>>> index;
        bool tooMany = false;
        for (const FormResult* a : members) {
          for (std::size_t i = 0; i < a->items.size(); ++i) {
            for (const auto& [form, keys] : a->items[i].usage.cross) {
              const auto b = computing.find(form);
              // Reads from forms that are not compiled members of this set have no place in its
              // index.
              if (b == computing.end()) continue;
              for (const std::string& key : keys) {
                const auto s = b->second.find(key);
                // A field that no item computes, such as a plain entry field, creates no
                // dependency.
                if (s == b->second.end()) continue;
                // Each item number takes one byte, so item 256 of either form rules out the index
                // for the set.
                if (i + 1 > 0xFF || s->second + 1 > 0xFF) tooMany = true;
                // Grouped by reading form, then by computing form. The nested maps and sets leave
                // names and pairs sorted and without duplicates.
                index[Pad8(a->form->name)][Pad8(form)].emplace(i + 1, s->second + 1);
              }
            }
          }
        }
        if (tooMany) {
          // A warning and not an error: the rest of the build goes on, and this set is written
          // without the block.
          result_->warnings.push_back({file.source, group.definition->line,
                                       "form set `" + set + "` gets no dependency index (block 3110): an item number "
                                       "above 255 does not fit it; the engine links its forms by scanning"});
          continue;
        }
        const int line = group.definition->line;
        // Nested tables: the outer one has an element per reading form, with its name and an inner
        // table, whose elements hold a computing form's name, a count and the pairs.
        Item outer = Scalar(Item::Kind::kRecordTable, 0, line);
        outer.tableKind = 2;
        for (const auto& [a, lists] : index) {
          Item inner = Scalar(Item::Kind::kRecordTable, 0, line);
          inner.tableKind = 2;
          for (const auto& [b, pairs] : lists) {
            Element e;
            e.line = line;
            Item name = Scalar(Item::Kind::kText, 0, line);
            // Removes the padding that was needed for sorting: "W2" with six blanks becomes two
            // characters. For blanks alone the search gives npos, and adding 1 wraps to an empty
            // text.
            name.text = b.substr(0, b.find_last_not_of(' ') + 1);
            e.items.push_back(std::move(name));
            // The count is in pairs, not bytes: three pairs are followed by six bytes.
            e.items.push_back(Scalar(Item::Kind::kWord, static_cast<std::int64_t>(pairs.size()), line));
            for (const auto& [x, y] : pairs) {
              e.items.push_back(Scalar(Item::Kind::kByte, static_cast<std::int64_t>(x), line));
              e.items.push_back(Scalar(Item::Kind::kByte, static_cast<std::int64_t>(y), line));
            }
            inner.elements.push_back(std::move(e));
          }
          Element e;
          e.line = line;
          Item name = Scalar(Item::Kind::kText, 0, line);
          name.text = a.substr(0, a.find_last_not_of(' ') + 1);
          e.items.push_back(std::move(name));
          e.items.push_back(std::move(inner));
          outer.elements.push_back(std::move(e));
        }
        group.blocks.push_back(Block(3110, line, {Scalar(Item::Kind::kWord, 2, line), std::move(outer)}));
      }
    }
  }

  std::vector<FileDef>& files_;
  BuildResult* result_;
  // Must not grow after Catalogue, as byName_, the BlockCompilers and the results point into it.
  std::vector<FormInfo> infos_;
  std::map<std::string, const FormInfo*> byName_;
  // Groups with a `calc` section that are not full forms, with the source to name in the error.
  std::vector<std::pair<GroupDef*, std::string>> stray_;
};

}  // namespace

// Changes `files` in place. It expects the groups to be parsed with their blocks 1900 and 2000
// present, since field numbers and tables come from there.
void CompileCalculations(std::vector<FileDef>& files, BuildResult* result) { Compiler(files, result).Run(); }

}  // namespace formlibtool
