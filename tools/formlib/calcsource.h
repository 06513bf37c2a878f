// The formula language of form-library sources: the parsed form of a form's
// `calc` section (its calculation items, functions, lookup tables,
// dependency exclusions and alternative definitions). formulas.h compiles
// it into formula blocks and the calculation data derived from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formlibtool {

// An expression. Names, paths and calls are resolved by the compiler.
struct CalcExpr {
  enum class Kind {
    kNumber,   // text: the digits as written ("12", "2.50", "0x1F")
    kText,     // text: the characters
    kMissing,  // `missing`
    kTrue,
    kFalse,
    kName,     // text: a field, local, parameter or (in a path) form name
    kIndex,    // text: the name; args[0]: the row, copy or range
    kStar,     // `[*]` after a form name in a path: every copy
    kRange,    // args[0] .. args[1]
    kPath,     // args: form components, then the field (kName or kIndex)
    kParent,   // `parent:FIELD`; args[0]: the field (kName or kIndex)
    kUnary,    // text: "-" or "not"; args[0]
    kBinary,   // text: the operator; args[0], args[1]
    kCall,     // text: the function; args: its arguments
  };
  Kind kind = Kind::kMissing;
  int line = 0;
  std::string text;
  std::vector<CalcExpr> args;

  CalcExpr() = default;
  CalcExpr(const CalcExpr&) = default;
  CalcExpr(CalcExpr&&) noexcept = default;
  CalcExpr& operator=(const CalcExpr&) = default;
  CalcExpr& operator=(CalcExpr&&) noexcept = default;
  // A long chain of operators (A1 + A2 + ... + An) parses into a tree as
  // deep as it is long: its nodes are taken apart one after the other, not
  // by recursion.
  ~CalcExpr() {
    if (args.empty()) return;
    std::vector<CalcExpr> pending = std::move(args);
    while (!pending.empty()) {
      CalcExpr last = std::move(pending.back());
      pending.pop_back();
      for (CalcExpr& arg : last.args) pending.push_back(std::move(arg));
      last.args.clear();
    }
  }
};

struct CalcStatement {
  enum class Kind {
    kAssign,  // target = value
    kLocal,   // local NAME[ROWS] TYPE
    kIf,      // branches; elseBody
    kCall,    // value: a call whose result, if any, is dropped
    kReturn,  // value
    kSwitch,  // value: the selector; branches with their case values; elseBody: `default`
    // Conversion routines only:
    kFor,     // for NAME = target to value; elseBody: the loop's body
    kMerge,   // merge target (a table) from value (last year's table); columns
    kSelect,  // select target (last year's form), value (this year's form)
  };
  Kind kind = Kind::kAssign;
  int line = 0;
  CalcExpr target;
  CalcExpr value;
  // kLocal
  std::string name;
  int type = 0;
  int rows = 0;  // 0: a scalar variable
  // kIf: conditions with their bodies, then the `else` body
  struct Branch {
    int line = 0;
    CalcExpr condition;
    std::vector<CalcStatement> body;
  };
  std::vector<Branch> branches;
  std::vector<CalcStatement> elseBody;
  // kSwitch: the values of each branch's `case` line; whether a `default`
  // is given.
  std::vector<std::vector<CalcExpr>> caseValues;
  bool hasDefault = false;
  // kMerge: `column TARGET from SOURCE` lines.
  struct Column {
    int line = 0;
    std::string target, source;
  };
  std::vector<Column> columns;
};

struct CalcItem {
  int line = 0;
  std::string name;
  std::vector<CalcStatement> body;
};

struct CalcFunction {
  int line = 0;
  std::string name;
  int resultType = -1;  // -1: no result
  struct Param {
    int line = 0;
    std::string name;
    int type = 0;
  };
  std::vector<Param> params;
  std::vector<CalcStatement> body;
};

struct CalcLookup {
  int line = 0;
  int number = 0;
  int keyType = 10;
  int valueType = 10;
  struct Row {
    int line = 0;
    std::string key;
    std::string value;
  };
  std::vector<Row> rows;
};

struct CalcExclusion {
  int line = 0;
  std::string item;       // an item of this form
  std::string form;       // the form whose item drops it
  std::string otherItem;  // that form's item
};

struct CalcSection {
  int line = 0;
  bool big = false;  // formula headers, 2600, 3100 and 3105 big-endian
  std::vector<CalcItem> items;
  std::vector<CalcFunction> functions;
  std::vector<CalcLookup> lookups;
  std::vector<CalcExclusion> exclusions;
  std::vector<std::string> alternatives;
  int alternativesLine = 0;
};

}  // namespace formlibtool
