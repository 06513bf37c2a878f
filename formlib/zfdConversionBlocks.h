// The name tables of a conversion package in a target form set's
// definition. A package is an entry of block 3200 (zfdSearchEntryBlock: its
// first text names the source form set, the second is the package's
// display name, its kind 0 a transfer and 1 an update, numbers A and B the
// recalculate and update flags); its occurrence index among the form set's
// sources is the package's program id. The name tables lie in the same
// source (zfdFormDefBase::FetchNestedBlock): blocks 3215/3216 for the
// source side, 3220/3221 for the target side. The byte layout is in
// docs/formats.md, "Conversion packages"; the reader bounds every count and
// length by the bytes present.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"

namespace zfdConversion {
inline constexpr std::uint16_t kPackageBlock = 3200;
inline constexpr std::uint16_t kSourceNames = 3215;   // name indices 0-124
inline constexpr std::uint16_t kSourceNames2 = 3216;  // name indices from 125
inline constexpr std::uint16_t kTargetNames = 3220;
inline constexpr std::uint16_t kTargetNames2 = 3221;
// Entries of the first table of a pair; the second holds the rest.
inline constexpr std::uint16_t kFirstTableEntries = 125;
inline constexpr std::uint16_t kNameTableVersion = 1;
// Package kinds.
inline constexpr std::uint16_t kTransfer = 0;
inline constexpr std::uint16_t kUpdate = 1;
// The entry kind whose entry names a further form (a referenced copy).
inline constexpr std::uint8_t kReferenceKind = 22;
// The compiled routines: block 16000 + n, routine 0 the main routine. The
// code is a formula block (calc/zCalcFormulaMachine.h) whose built-ins
// (101 and above) are the conversion's.
inline constexpr std::uint16_t kFirstRoutineBlock = 16000;

// The conversion's built-in operations (pops top first).
enum Op : std::uint8_t {
  kCopies = 101,          // form path -> the highest copy
  kNeedValue = 102,       // value
  kClear = 103,           // field reference
  kTransferValue = 104,   // source value, field reference: with its details
  kTransferOrClear = 105, // as 104; an empty value clears with the mark
  kStore = 106,           // value, field reference
  kFill = 107,            // as 106, with the clear mark
  kSelect = 108,          // read-form path, write-form path
  kNothing = 109,
  kExists = 110,          // form path -> flag
  kProgram = 111,         // -> flag
  kEnable = 112,          // value
  kSum = 113,             // last row, first row; u16 field position
  kSumOnPath = 114,       // last row, first row, form path; u16 field position
  kCallRoutine = 115,     // arguments; u16 routine number
  kSetProgram = 116,
  kFirstFree = 117,       // form path; 8-byte field key
  kRows = 118,            // form path; 8-byte field key
  kUsedRows = 119,        // form path; 8-byte field key
  kMergeStart = 120,      // source table reference, target table reference
  kMergeFinish = 121,
  kMergeColumn = 122,     // source column reference, target column reference
  kDescribe = 123,        // source value, field reference: its details' descriptions alone
  kRead = 131,            // [row]; u16 field position, byte row flag
  kReadOnPath = 132,      // [row], form path; u16 field position, byte row flag
  kRef = 133,             // [row]; u16 field position, byte row flag
  kRefOnPath = 134,       // [row], form path; u16 field position, byte row flag
  kNameIndex = 135,       // u16 name index
  kPath = 136,            // components; u16 count, byte side (1 this year's)
  kColumn = 137,          // 8-byte column key
  kColumnOnPath = 138,    // form path; 8-byte column key
  kTable = 139,           // 8-byte table key
  kTableOnPath = 140,     // form path; 8-byte table key
};

// The operand length of a conversion opcode; false for the opcodes whose
// operand is the formula machine's (the caller asks that then).
constexpr bool OperandLength(std::uint8_t opcode, std::uint32_t* length) {
  if ((opcode >= 113 && opcode <= 115) || opcode == 135) {
    *length = 2;
  } else if ((opcode >= 117 && opcode <= 119) || (opcode >= 137 && opcode <= 140)) {
    *length = 8;
  } else if ((opcode >= 131 && opcode <= 134) || opcode == 136) {
    *length = 3;
  } else if (opcode >= 101 && opcode <= 140) {
    *length = 0;
  } else {
    return false;
  }
  return true;
}

// A conversion opcode's name as listings give it ("" outside 101-140 and
// for the numbers without meaning).
constexpr std::string_view Name(std::uint8_t opcode) {
  switch (opcode) {
    case kCopies: return "copies";
    case kNeedValue: return "need-value";
    case kClear: return "clear";
    case kTransferValue: return "transfer";
    case kDescribe: return "describe";
    case kTransferOrClear: return "transfer-or-clear";
    case kStore: return "store";
    case kFill: return "fill";
    case kSelect: return "select";
    case kNothing: return "nothing";
    case kExists: return "exists";
    case kProgram: return "program";
    case kEnable: return "enable";
    case kSum: return "sum";
    case kSumOnPath: return "sum-on-path";
    case kCallRoutine: return "call-routine";
    case kSetProgram: return "set-program";
    case kFirstFree: return "first-free";
    case kRows: return "rows";
    case kUsedRows: return "used-rows";
    case kMergeStart: return "merge-start";
    case kMergeFinish: return "merge-finish";
    case kMergeColumn: return "merge-column";
    case kRead: return "read";
    case kReadOnPath: return "read-on-path";
    case kRef: return "ref";
    case kRefOnPath: return "ref-on-path";
    case kNameIndex: return "name-index";
    case kPath: return "path";
    case kColumn: return "column";
    case kColumnOnPath: return "column-on-path";
    case kTable: return "table";
    case kTableOnPath: return "table-on-path";
    default: return "";
  }
}
}  // namespace zfdConversion

// One form of a name table: the form, the keys of the fields the package
// names by position (from 1), and the tables among them.
struct zfdNameTableEntry {
  struct Table {
    std::uint16_t first = 0;  // field positions, from 1
    std::uint16_t last = 0;
    std::uint8_t rowLabel = 0;  // '1'-'9' numbers rows from that digit, else letters from the byte
    zbsId8 key;
  };
  zbsId8 form;
  zbsId8 second;     // a second key of the form (blank when none)
  std::uint8_t kind = 0;
  zbsId8 reference;  // kind 22: the form the entry's copies refer to
  std::vector<zbsId8> fields;
  std::vector<Table> tables;
};

// The entries of a name-table block in name-index order; zbs::kCorrupt for
// a count or a length that the bytes do not hold, or a table that names
// positions beyond its entry's fields.
ZBS_NODISCARD zbsStatus ReadNameTable(std::span<const std::uint8_t> bytes, std::vector<zfdNameTableEntry>* entries);
