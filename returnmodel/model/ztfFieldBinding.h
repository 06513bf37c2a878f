// A field bound for editing: Bind reads what the form library says about
// the field (type, subkind, entry flag, linked form) and the form's flag
// word and value of the field through a field locator (or a table entry),
// and Store writes a new value with the flag word back through the form's
// value store. The binding also answers the rules of the override,
// estimate and supporting-details commands of the form views. The value
// objects below bind fields that are not edited as text (check boxes).
#pragma once

#include <cstdint>

#include "foundation/zbsId8.h"

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/input/ztfFieldEditContext.h"
#include "returnmodel/input/ztfInputHandler.h"

// Bits of a form's field flag word that the binding reads and changes.
namespace ztfFieldFlag {
inline constexpr std::uint16_t kHasValue = 0x0001;
inline constexpr std::uint16_t kCalculated = 0x0002;
inline constexpr std::uint16_t kOverridden = 0x0008;
inline constexpr std::uint16_t kSupportingDetails = 0x0010;
inline constexpr std::uint16_t kNoEstimate = 0x0080;
inline constexpr std::uint16_t kOverrideMark = 0x0200;
inline constexpr std::uint16_t kOpenToEntry = 0x1000;
// Any of these forbids the estimate mark.
inline constexpr std::uint16_t kEstimateBlockers = 0x0020 | 0x0200 | 0x0400;
// The bits that survive an edit of the field.
inline constexpr std::uint16_t kKeptOnEdit = 0xE859;
}  // namespace ztfFieldFlag

class ztfFieldLocator;
class ztfTableEntry;

class ztfFieldBinding : public zbsObject {
 public:
  // Form-definition flags that keep supporting details off a form's fields.
  static constexpr std::int32_t kNoDetailsDefFlags = 16 | 32;
  // Definition kind of a supporting-details form.
  static constexpr std::uint16_t kSupportingDetailsKind = 8;

  explicit ztfFieldBinding(ztfFieldFormat* format) : m_format(format) {}

  // Binds the field and row of the locator's form: reads the field's
  // definition, its linked form (block 2150) and, when the locator holds
  // its form, the field's flag word and cell flags; *cell is a copy of the
  // field's value when it has one (the caller releases it). Without a form
  // yet the field counts as empty. 213 for a field the definition lacks.
  ZBS_NODISCARD zbsStatus Bind(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row, ztfCellPtr* cell);
  // The same through a table entry's locator; the entry is remembered.
  ZBS_NODISCARD zbsStatus Bind(ztfTableEntry* entry, std::uint16_t field, std::uint16_t row, ztfCellPtr* cell);
  // Writes the cell (null: no value) and the flag word to the field through
  // the form's value store, resolving the form first when the locator has
  // none yet (through the table entry, reopened on its table, when there is
  // one). The store takes the cell. On success the format is unchanged
  // again and the flag word is the entry's.
  ZBS_NODISCARD zbsStatus Store(ztfCellPtr cell);

  // What binding found out about the field: the form's flag word of the
  // field, its value type, whether it is an entry field (bit 7 of the
  // definition's field flags), whether it belongs to a supporting-details
  // form, and the form definition's flags.
  void SetFieldState(std::uint16_t flagWord, std::uint8_t type, bool entryField, bool supportingForm,
                     std::int32_t formDefFlags);

  bool CanEdit() const;
  bool IsEstimateBlocked() const;
  bool CanMarkEstimated() const;
  bool OffersSupportingDetails() const;
  // Sets or takes away the override; taking one away also clears the
  // override mark 0x0200. The format counts as changed.
  void SetOverride(bool on);
  // Clears the error mark of the value and every flag an edit invalidates.
  void ClearMarks();

  bool IsCalculated() const { return (m_flagWord & ztfFieldFlag::kCalculated) != 0; }
  bool IsOverridden() const { return (m_flagWord & ztfFieldFlag::kOverridden) != 0; }
  bool HasSupportingDetails() const { return (m_flagWord & ztfFieldFlag::kSupportingDetails) != 0; }
  bool IsEstimated() const { return m_format && m_format->IsEstimated(); }

  std::uint16_t GetFlagWord() const { return m_flagWord; }
  ztfFieldLocator* GetLocator() const { return m_locator; }
  ztfTableEntry* GetTableEntry() const { return m_entry; }
  std::uint16_t GetFieldNumber() const { return m_field; }
  std::uint16_t GetRow() const { return m_row; }
  bool HasLinkedForm() const { return m_linkedFound != 0; }
  const zbsId8& GetLinkedFormName() const { return m_linkedName; }
  ztfFieldFormat* GetFormat() const { return m_format; }
  bool IsAmountType() const { return m_amountType != 0; }
  bool IsSupportingForm() const { return m_supportingForm != 0; }
  bool ClearsMarksOnEdit() const { return m_clearMarksOnEdit != 0; }
  bool WasOverrideRemoved() const { return m_overrideRemoved != 0; }
  // The form library marks the field as one that takes a US ZIP code.
  bool TakesZipCode() const { return m_zipCode != 0; }

 private:
  ztfFieldFormat* m_format;  // not owned
  ztfFieldLocator* m_locator = nullptr;  // not owned
  ztfTableEntry* m_entry = nullptr;      // not owned
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
  std::uint16_t m_linkedFound = 0;
  zbsId8 m_linkedName;
  std::uint16_t m_flagWord = 0;
  std::uint16_t m_amountType = 0;
  std::uint16_t m_entryField = 0;
  std::uint16_t m_clearMarksOnEdit = 0;
  std::uint16_t m_supportingForm = 0;
  std::uint16_t m_overrideRemoved = 0;
  std::uint16_t m_zipCode = 0;
  std::int32_t m_formDefFlags = 0;
};

// A field that is not edited as text (a check box): the value is on or off.
class ztfFieldValue : public zbsObject {
 public:
  virtual void SetEstimated(bool on) { m_format.SetEstimated(on); }
  // On: a new cell of the format's type holding 1 with the format's flag
  // byte (3 without memory); off: no cell.
  ZBS_NODISCARD virtual zbsStatus MakeCell(bool on, ztfCellPtr* cell) const;

  ztfFieldFormat& GetFormat() { return m_format; }

 private:
  ztfFieldFormat m_format;
};

// The rectangle of a bound field's cell inside its table on the form page,
// from the table object of the binding's table-cell locator.
class ztfCellGeometry {
 public:
  explicit ztfCellGeometry(const ztfFieldBinding* binding) : m_binding(binding) {}
  // 10250 when the binding's locator has no table object.
  ZBS_NODISCARD zbsStatus GetCellRect(std::int32_t* left, std::int32_t* top, std::int32_t* right,
                                      std::int32_t* bottom) const;

 private:
  const ztfFieldBinding* m_binding;
};

// A check-box field bound to its form.
class ztfBoundFieldValue : public ztfFieldValue {
 public:
  ztfBoundFieldValue() : m_binding(&GetFormat()) {}
  ztfBoundFieldValue(const ztfBoundFieldValue&) = delete;
  ztfBoundFieldValue& operator=(const ztfBoundFieldValue&) = delete;

  // Binds through the locator (or the table entry); the format takes the
  // field's type, subkind and flag byte; *hadValue tells whether the field
  // held a value. The value's copy is released at once.
  ZBS_NODISCARD zbsStatus Bind(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row, bool* hadValue);
  ZBS_NODISCARD zbsStatus Bind(ztfTableEntry* entry, std::uint16_t field, std::uint16_t row, bool* hadValue);
  // MakeCell, ClearMarks when the binding clears marks on edit, then Store.
  ZBS_NODISCARD zbsStatus Commit(bool on);
  // As Commit, with the whole number n as the value (0: no value): the box
  // chosen in a row of choice boxes, or the value a check box stands for.
  ZBS_NODISCARD zbsStatus CommitNumber(std::uint16_t n);

  ztfFieldBinding& GetBinding() { return m_binding; }

 private:
  // ClearMarks when the binding clears marks on edit, then Store.
  ZBS_NODISCARD zbsStatus StoreCell(ztfCellPtr cell);

  ztfFieldBinding m_binding;
};

class ztfTableCellFieldValue : public ztfBoundFieldValue {
 public:
  ztfTableCellFieldValue() : m_geometry(&GetBinding()) {}
  const ztfCellGeometry& GetGeometry() const { return m_geometry; }

 private:
  ztfCellGeometry m_geometry;
};
