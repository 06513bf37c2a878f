// Opcode numbers of compiled formulas, shared by the form-library compiler
// (which emits them) and the formula machine (which runs them).
//
// Opcodes 1-95 are the machine's own instructions; 101-137 are the built-in
// operations that reach outside the formula (fields, forms, tables, review
// diagnostics, function calls). 0, 55, 76-80, 96-100, 125-130 and 138-255
// have no meaning; the machine answers them with status 814.
//
// Each instruction is one opcode byte followed by an operand whose length
// depends only on the opcode (zfdFormulaOperandLength). Numbers inside the
// operand are little-endian; jump operands are absolute positions in the
// formula block.
#pragma once

#include <cstdint>
#include <string_view>

namespace zfdop {

enum Opcode : std::uint8_t {
  // Control flow. Operand: u16 position.
  kJump = 1,
  kJumpIfTrue = 2,            // pop; jump when true
  kJumpIfFalse = 3,           // pop; jump when false
  kJumpIfTrueKeep = 4,        // pop; when true push back and jump (short-circuit or)
  kJumpIfFalseKeep = 5,       // pop; when false push back and jump (short-circuit and)
  kInSet = 6,                 // u16 n + n flag bytes (0 value, else range; flag 0 for the
                              // top entry); pops the selector first; pushes 0/1
  kAssign = 7,                // pop value, pop variable reference
  kUnset = 8,                 // pop variable reference; the variable becomes unset
  // Arithmetic (pop right, pop left).
  kAdd = 9,
  kSubtract = 10,
  kMultiply = 11,
  kDivide = 12,
  kIntDivide = 13,
  // Comparisons (pop right, pop left; push 0/1).
  kLess = 14,
  kGreater = 15,
  kEqual = 16,
  kNotEqual = 17,
  kNotLess = 18,
  kNotGreater = 19,
  kNot = 20,
  kNegate = 21,
  kConcat = 22,               // u16 n: join n values as text
  kLength = 23,               // text functions of one operand
  kSubstring = 24,            // text, start, count
  kUpper = 25,
  kAbs = 26,
  kDigit = 27,
  kMin = 28,
  kMax = 29,
  kToDate = 30,
  kIsPresent = 31,
  kIncrement = 32,            // u16 local variable
  kDecrement = 33,            // u16 local variable
  kSwitch = 34,               // u16 n, n u16 positions (position 0 for the top case
                              // value); pops the selector first
  kSwitchDefault = 35,        // u16 n, u16 default position, n u16 positions
  kFind = 36,
  kLower = 37,
  kRemainder = 38,
  kRatio = 39,                // left / right limited to 0..1
  kRound = 40,
  kFloor = 41,
  kCeiling = 42,
  kAddMonths = 43,
  kAddYears = 44,
  kToday = 45,
  kTimeText = 46,
  kDaysInMonth = 47,
  kDaysInYear = 48,
  kDateCheck = 49,
  kYearsUntil = 50,
  kDayOfMonth = 51,
  kDayOfWeek = 52,
  kMonth = 53,
  kYear = 54,
  kYearsBetween = 56,
  kEnd = 57,                  // ends the run
  kArraySum = 58,             // u16 array variable; pops last row, first row
  kPadLeft = 59,
  kPadRight = 60,
  kTrimLeft = 61,
  kTrimRight = 62,
  kDelete = 63,
  kReplace = 64,
  kStripLeading = 65,
  kStripTrailing = 66,
  kSqueeze = 67,
  kMmDdYy = 68,
  kDateCode15 = 69,
  kAssignParam = 70,          // pop value, pop parameter reference
  kUnsetParam = 71,           // pop parameter reference
  kMmDdYyyy = 72,
  kMonthsBetween = 73,
  kYyyyMmDd = 74,
  kTimeDigits = 75,
  // Constants and variables.
  kPushText = 81,             // zero-terminated text
  kPushNumber = 82,           // i32
  kPushDecimal = 83,          // i32 mantissa, u16 scale
  kPushTruth = 84,            // byte: the character '0' is false
  kPushRowNumber = 85,        // byte: a row number in the table's own numbering
  kLocalRef = 86,             // u16 local variable
  kArrayRowRef = 87,          // u16 array variable; pops the row
  kLoadLocal = 88,            // u16 local variable
  kLoadArrayRow = 89,         // u16 array variable; pops the row
  kLoadArrayList = 90,        // u16 array variable
  kPushMissing = 91,
  kMakeList = 92,             // u16 n
  kSetResult = 93,
  kLoadParam = 94,            // u16 parameter
  kParamRef = 95,             // u16 parameter

  // Built-in operations.
  kEnsureForms = 101,         // pops a form path; creates the forms along it
  kNextCopy = 102,            // pops a form path
  kTableLookup = 103,         // byte f; pops x, table number (form name when f)
  kReviewCheck = 104,         // byte check kind, byte extra argument count
  kReviewCheckValue = 105,    // as 104, pushing the check's result
  kReviewText = 106,          // pops text, row, field number
  kCopyNumber = 107,
  kFirstFreeRow = 108,        // byte, eight-character field key
  kRowCount = 109,            // byte f, eight-character field key (path when f)
  kRowsUsed = 110,            // byte f, eight-character field key (path when f)
  kStoreParent = 111,         // pops a value for the detailed field of the parent
  kDiscard = 112,
  kClearField = 113,          // pops a field reference
  kStoreField = 114,          // pops value, field reference
  kStoreCalculated = 115,     // as 114; never overwrites entered data
  kSumRows = 116,             // u16 field number; pops last row, first row
  kSumPathRows = 117,         // eight-character field key; pops path, last, first
  kCallFunction = 118,        // u16 function number
  kHasEnteredData = 119,      // u16 m (1: pops a form path)
  kBillingHours = 120,
  kNoOperation = 121,
  kIsFieldEntered = 122,      // pops row, field number, form path
  kReviewNote = 123,          // pops text, row, field number
  kStoreGroupField = 124,     // pops value, field reference
  kLoadField = 131,           // u16 field number, byte r (pops the row when r)
  kFieldRef = 132,            // u16 field number, byte r
  kFieldRefIfValue = 133,     // u16 field number, byte r
  kLoadPathField = 134,       // 8 bytes key (or 0xFFFF, u16 number), byte r; pops row, path
  kLoadParentField = 135,     // eight-character field key, byte r
  kFormName = 136,            // u16 name index
  kMakePath = 137,            // u16 n components
};

inline constexpr std::uint8_t kFirstBuiltin = 101;
inline constexpr std::uint8_t kLastBuiltin = 137;

// The operand length of an opcode, given the `available` bytes that follow it.
// Answers false when a counted or zero-terminated operand does not fit.
constexpr bool OperandLength(std::uint8_t opcode, const std::uint8_t* operand, std::uint32_t available,
                             std::uint32_t* length) {
  auto le16 = [](const std::uint8_t* p) -> std::uint32_t { return p[0] | (std::uint32_t{p[1]} << 8); };
  std::uint32_t n = 0;
  switch (opcode) {
    case 1: case 2: case 3: case 4: case 5: case 22: case 32: case 33: case 58:
    case 86: case 87: case 88: case 89: case 90: case 92: case 94: case 95:
    case 104: case 105: case 116: case 118: case 119: case 136: case 137:
      n = 2;
      break;
    case 6:
      if (available < 2) return false;
      n = 2u + le16(operand);
      break;
    case 34:
      if (available < 2) return false;
      n = 2u + 2u * le16(operand);
      break;
    case 35:
      if (available < 2) return false;
      n = 4u + 2u * le16(operand);
      break;
    case 81: {
      std::uint32_t i = 0;
      while (i < available && operand[i] != 0) ++i;
      if (i >= available) return false;
      n = i + 1;
      break;
    }
    case 82: n = 4; break;
    case 83: n = 6; break;
    case 84: case 85: case 103: n = 1; break;
    case 108: case 109: case 110: case 134: case 135: n = 9; break;
    case 117: n = 8; break;
    case 131: case 132: case 133: n = 3; break;
    default: n = 0; break;
  }
  *length = n;
  return n <= available;
}

// The opcode's name as used in listings ("" for numbers without meaning).
constexpr std::string_view Name(std::uint8_t opcode) {
  switch (opcode) {
    case kJump: return "jump";
    case kJumpIfTrue: return "jump-if-true";
    case kJumpIfFalse: return "jump-if-false";
    case kJumpIfTrueKeep: return "jump-if-true-keep";
    case kJumpIfFalseKeep: return "jump-if-false-keep";
    case kInSet: return "in-set";
    case kAssign: return "assign";
    case kUnset: return "unset";
    case kAdd: return "add";
    case kSubtract: return "subtract";
    case kMultiply: return "multiply";
    case kDivide: return "divide";
    case kIntDivide: return "int-divide";
    case kLess: return "less";
    case kGreater: return "greater";
    case kEqual: return "equal";
    case kNotEqual: return "not-equal";
    case kNotLess: return "not-less";
    case kNotGreater: return "not-greater";
    case kNot: return "not";
    case kNegate: return "negate";
    case kConcat: return "concat";
    case kLength: return "length";
    case kSubstring: return "substring";
    case kUpper: return "upper";
    case kAbs: return "abs";
    case kDigit: return "digit";
    case kMin: return "min";
    case kMax: return "max";
    case kToDate: return "to-date";
    case kIsPresent: return "is-present";
    case kIncrement: return "increment";
    case kDecrement: return "decrement";
    case kSwitch: return "switch";
    case kSwitchDefault: return "switch-default";
    case kFind: return "find";
    case kLower: return "lower";
    case kRemainder: return "remainder";
    case kRatio: return "ratio";
    case kRound: return "round";
    case kFloor: return "floor";
    case kCeiling: return "ceiling";
    case kAddMonths: return "add-months";
    case kAddYears: return "add-years";
    case kToday: return "today";
    case kTimeText: return "time-text";
    case kDaysInMonth: return "days-in-month";
    case kDaysInYear: return "days-in-year";
    case kDateCheck: return "date-check";
    case kYearsUntil: return "years-until";
    case kDayOfMonth: return "day-of-month";
    case kDayOfWeek: return "day-of-week";
    case kMonth: return "month";
    case kYear: return "year";
    case kYearsBetween: return "years-between";
    case kEnd: return "end";
    case kArraySum: return "array-sum";
    case kPadLeft: return "pad-left";
    case kPadRight: return "pad-right";
    case kTrimLeft: return "trim-left";
    case kTrimRight: return "trim-right";
    case kDelete: return "delete";
    case kReplace: return "replace";
    case kStripLeading: return "strip-leading";
    case kStripTrailing: return "strip-trailing";
    case kSqueeze: return "squeeze";
    case kMmDdYy: return "mmddyy";
    case kDateCode15: return "date-code-15";
    case kAssignParam: return "assign-param";
    case kUnsetParam: return "unset-param";
    case kMmDdYyyy: return "mmddyyyy";
    case kMonthsBetween: return "months-between";
    case kYyyyMmDd: return "yyyymmdd";
    case kTimeDigits: return "time-digits";
    case kPushText: return "push-text";
    case kPushNumber: return "push-number";
    case kPushDecimal: return "push-decimal";
    case kPushTruth: return "push-truth";
    case kPushRowNumber: return "push-row-number";
    case kLocalRef: return "local-ref";
    case kArrayRowRef: return "array-row-ref";
    case kLoadLocal: return "load-local";
    case kLoadArrayRow: return "load-array-row";
    case kLoadArrayList: return "load-array-list";
    case kPushMissing: return "push-missing";
    case kMakeList: return "make-list";
    case kSetResult: return "set-result";
    case kLoadParam: return "load-param";
    case kParamRef: return "param-ref";
    case kEnsureForms: return "ensure-forms";
    case kNextCopy: return "next-copy";
    case kTableLookup: return "table-lookup";
    case kReviewCheck: return "review-check";
    case kReviewCheckValue: return "review-check-value";
    case kReviewText: return "review-text";
    case kCopyNumber: return "copy-number";
    case kFirstFreeRow: return "first-free-row";
    case kRowCount: return "row-count";
    case kRowsUsed: return "rows-used";
    case kStoreParent: return "store-parent";
    case kDiscard: return "discard";
    case kClearField: return "clear-field";
    case kStoreField: return "store-field";
    case kStoreCalculated: return "store-calculated";
    case kSumRows: return "sum-rows";
    case kSumPathRows: return "sum-path-rows";
    case kCallFunction: return "call-function";
    case kHasEnteredData: return "has-entered-data";
    case kBillingHours: return "billing-hours";
    case kNoOperation: return "no-operation";
    case kIsFieldEntered: return "is-field-entered";
    case kReviewNote: return "review-note";
    case kStoreGroupField: return "store-group-field";
    case kLoadField: return "load-field";
    case kFieldRef: return "field-ref";
    case kFieldRefIfValue: return "field-ref-if-value";
    case kLoadPathField: return "load-path-field";
    case kLoadParentField: return "load-parent-field";
    case kFormName: return "form-name";
    case kMakePath: return "make-path";
    default: return "";
  }
}

}  // namespace zfdop
