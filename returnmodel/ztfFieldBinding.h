// The rules a bound field follows for the override, estimate and
// supporting-details commands of the form views, read from the field's flag
// word and what the form library says about the field; and the value object
// of fields shown as check boxes.
//
// Binding a field to a form through a locator, storing through the binding
// and the form-level edit contexts are not built yet: a binding is filled
// through SetFieldState by its caller.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/ztfFieldEditContext.h"
#include "returnmodel/ztfInputHandler.h"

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

class ztfFieldBinding : public zbsObject {
 public:
  // Form-definition flags that keep supporting details off a form's fields.
  static constexpr std::int32_t kNoDetailsDefFlags = 16 | 32;

  explicit ztfFieldBinding(ztfFieldFormat* format) : m_format(format) {}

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
  bool IsAmountType() const { return m_amountType != 0; }
  bool IsSupportingForm() const { return m_supportingForm != 0; }
  bool ClearsMarksOnEdit() const { return m_clearMarksOnEdit != 0; }
  bool WasOverrideRemoved() const { return m_overrideRemoved != 0; }

 private:
  ztfFieldFormat* m_format;  // not owned
  std::uint16_t m_flagWord = 0;
  std::uint16_t m_amountType = 0;
  std::uint16_t m_entryField = 0;
  std::uint16_t m_clearMarksOnEdit = 0;
  std::uint16_t m_supportingForm = 0;
  std::uint16_t m_overrideRemoved = 0;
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
