// ztfField: a form's entry for one field and row: the value cell, the row,
// the field number, the field's display kind and the entry flags.
//
// Entries live inside the pages of a form's field value table
// (ztfFieldValueTable.h), which hands out their addresses; an entry therefore
// has no constructor or destructor of its own and is made empty with Init.
// Whoever discards an entry whose value holds a text releases it first.
#pragma once

#include <cstdint>
#include <type_traits>

#include "formlib/zfdValueCell.h"
#include "foundation/status.h"
#include "returnmodel/base/status.h"

class zbsString;
class ztfForm;

// Entry flag bits.
namespace ztfEntryFlag {
inline constexpr std::uint16_t kHasValue = 0x0001;     // the entry holds a value
inline constexpr std::uint16_t kCalculated = 0x0002;   // set by the calculation engine
inline constexpr std::uint16_t kOverride = 0x0008;     // overrides a calculation
inline constexpr std::uint16_t kFromDetails = 0x0010;  // comes from supporting details
inline constexpr std::uint16_t kNoDetails = 0x1000;    // with kHasValue: no supporting details
}  // namespace ztfEntryFlag

class ztfField {
 public:
  // The byte after the display kind in every entry this program makes.
  static constexpr std::uint8_t kReservedFill = 0xCC;

  // An empty entry: empty cell, row 0, field 0, display kind 0, flags 0.
  // Nothing is released.
  void Init() {
    m_value.Zero();
    m_row = 0;
    m_field = 0;
    m_display = 0;
    m_reserved = kReservedFill;
    m_flags = 0;
  }
  void SetIdentity(std::uint16_t field, std::uint16_t row, std::uint8_t display) {
    m_field = field;
    m_row = row;
    m_display = display;
  }
  void SetDisplayKind(std::uint8_t display) { m_display = display; }

  // Releases the entry's old text, then takes the cell's type, flags and
  // payload; a text is copied into `heap` (a registered heap index, or
  // 0xFFFF for the default heap). A failed copy leaves the entry's value as
  // it was and answers the status.
  ZBS_NODISCARD zbsStatus SetValue(const zfdValueCell& cell, std::uint16_t heap) {
    return m_value.CopyFrom(cell, heap);
  }

  const zfdValueCell& GetValue() const { return m_value; }
  zfdValueCell& GetValue() { return m_value; }
  std::uint16_t GetRow() const { return m_row; }
  std::uint16_t GetFieldNumber() const { return m_field; }
  std::uint8_t GetDisplayKind() const { return m_display; }
  std::uint8_t GetReserved() const { return m_reserved; }

  std::uint16_t GetFlags() const { return m_flags; }
  void SetFlags(std::uint16_t flags) { m_flags = flags; }
  void AddFlags(std::uint16_t bits) { m_flags = static_cast<std::uint16_t>(m_flags | bits); }
  void ClearFlags(std::uint16_t bits) { m_flags = static_cast<std::uint16_t>(m_flags & ~bits); }
  bool HasAllFlags(std::uint16_t mask) const { return (m_flags & mask) == mask; }
  bool HasValue() const { return (m_flags & ztfEntryFlag::kHasValue) != 0; }

  // Whether the value counts as present: type 0 never; check marks and
  // choices when the payload is not 0; texts when they name a text; every
  // other type always.
  bool IsValueNonEmpty() const;

  // --- the entry's text and its checks (each check does nothing when
  // *status is already set)
  // A reference (type 22) shows the copy name of the form it names (empty
  // when there is none); any other value its text in the style with the
  // entry's display kind.
  ZBS_NODISCARD zbsStatus FormatText(ztfForm* form, zbsString& text, int style) const;
  // Against the field's stored limits (none stored: passes): a text longer
  // than the maximum length 536; a number below the minimum 537, above the
  // maximum 538.
  void CheckLimits(zbsStatus* status, ztfForm* form) const;
  // For a field whose record marks a list of allowed values: 546 when the
  // value equals none of them; 213 for a field the definition lacks, 103
  // for a form without definition.
  void CheckAllowedValues(zbsStatus* status, ztfForm* form) const;
  // A date value (types 4-6) that does not read as a date of its type: the
  // check's status.
  void CheckDateText(zbsStatus* status) const;

  // For the field value table's reading: every member as stored.
  void SetRaw(const zfdValueCell& value, std::uint16_t row, std::uint16_t field, std::uint8_t display,
              std::uint8_t reserved, std::uint16_t flags) {
    m_value = value;
    m_row = row;
    m_field = field;
    m_display = display;
    m_reserved = reserved;
    m_flags = flags;
  }

 private:
  zfdValueCell m_value;
  std::uint16_t m_row;
  std::uint16_t m_field;
  std::uint8_t m_display;
  std::uint8_t m_reserved;
  std::uint16_t m_flags;
};

static_assert(std::is_trivially_copyable_v<ztfField>, "entries are kept in raw pages");
static_assert(sizeof(ztfField) == 14, "an entry is fourteen bytes");

// Whether a cell of a text type names a text (a heap and a slot).
bool CellRefersToText(const zfdValueCell& cell);
