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
