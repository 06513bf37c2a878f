// The edit context of one field being edited as text: what the field's
// value looks like (type, subkind, flags), the limits its text and value
// must keep, and the keystroke handler chosen for its type. Every keystroke
// goes through the context to the handler; the value reaches the return only
// through a commit of the validated text.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/input/ztfInputHandler.h"

// The shape of a field's value: type, subkind and the cell's flag byte.
class ztfFieldFormat : public zbsObject {
 public:
  static constexpr std::uint8_t kEstimateMark = 0x10;
  static constexpr std::uint8_t kErrorMark = 0x80;

  std::uint8_t type = 0;
  std::uint8_t subkind = 0;
  std::uint8_t flags = 0;
  std::uint16_t changed = 0;  // the text was changed by loading or editing

  void Set(std::uint8_t newType, std::uint8_t newSubkind, std::uint8_t newFlags) {
    type = newType;
    subkind = newSubkind;
    flags = newFlags;
  }
  void SetEstimated(bool on) { SetBit(kEstimateMark, on); }
  void SetErrorMark(bool on) { SetBit(kErrorMark, on); }
  bool IsEstimated() const { return (flags & kEstimateMark) != 0; }

 private:
  void SetBit(std::uint8_t bit, bool on) {
    flags = on ? static_cast<std::uint8_t>(flags | bit) : static_cast<std::uint8_t>(flags & ~bit);
    changed = 1;
  }
};

class ztfFieldEditContext : public zbsObject {
 public:
  ztfFieldEditContext();
  ztfFieldEditContext(const ztfFieldEditContext&) = delete;
  ztfFieldEditContext& operator=(const ztfFieldEditContext&) = delete;
  ~ztfFieldEditContext() override;

  // Sets the context up for a field: format from the type, subkind and the
  // cell's flag byte, typing mode (1 overwrite), maximum length (0 none;
  // identification numbers get 11), then the handler for the type loads the
  // cell into text. ztf::kNoInputHandler for a type without text input.
  ZBS_NODISCARD zbsStatus Setup(zbsString& text, const zfdValueCell* cell, std::uint8_t type, std::uint8_t subkind,
                                int mode, std::uint16_t maxLength);

  virtual void SetEstimated(bool on) { m_format.SetEstimated(on); }
  ZBS_NODISCARD virtual zbsStatus Validate(const zbsString& text, int* result, ztfCellPtr* cell);
  // Sets the context's own maximum length and truncates the text to it.
  ZBS_NODISCARD virtual zbsStatus SetMaxLength(std::uint16_t length, const zbsString& text, ztfEditAction& action);
  ZBS_NODISCARD virtual zbsStatus OnChar(const zbsString& text, std::uint32_t start, std::uint32_t end, char c,
                                         ztfEditAction& action);
  ZBS_NODISCARD virtual zbsStatus OnReplace(const zbsString& text, std::uint32_t start, std::uint32_t end,
                                            const zbsString& newText, ztfEditAction& action);
  ZBS_NODISCARD virtual zbsStatus OnDelete(const zbsString& text, std::uint32_t start, std::uint32_t end, int key,
                                           ztfEditAction& action);

  // The effective maximum length: the smaller of the context's own and the
  // restriction's; 0xFFFF when neither exists.
  bool HasLimit() const;
  std::uint16_t GetLimit() const;
  ZBS_NODISCARD zbsStatus SetMinimum(const zfdValueCell& cell);
  ZBS_NODISCARD zbsStatus SetMaximum(const zfdValueCell& cell);
  void SetRestriction(const ztfEntryRestriction& restriction);
  // A text field that takes a US ZIP code (the form library marks it): its
  // keys and pastes keep to digits and the hyphen, and a stored text that
  // is not five digits or ZIP+4 validates as kInputNotZipCode. Setup takes
  // the mark away.
  void SetZipCode(bool on) { m_zipCode = on ? 1 : 0; }
  bool IsZipCode() const { return m_zipCode != 0; }

  ztfFieldFormat& GetFormat() { return m_format; }
  const ztfFieldFormat& GetFormat() const { return m_format; }
  int GetMode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  const zfdValueCell* GetMinimum() const { return m_hasMinimum ? &m_minimum : nullptr; }
  const zfdValueCell* GetMaximum() const { return m_hasMaximum ? &m_maximum : nullptr; }
  const ztfEntryRestriction* GetRestriction() const { return m_hasRestriction ? &m_restriction : nullptr; }
  // The chosen handler, or null for a type without text input.
  ztfFieldInputHandler* GetHandler() const { return m_handler; }

 private:
  ZBS_NODISCARD zbsStatus After(zbsStatus status, const ztfEditAction& action);
  void ReleaseLimits();

  ztfFieldFormat m_format;
  int m_mode = 0;
  std::uint16_t m_hasLimit = 0;
  std::uint16_t m_limit = 0;
  std::uint16_t m_hasMinimum = 0;
  std::uint16_t m_hasMaximum = 0;
  zfdValueCell m_minimum;
  zfdValueCell m_maximum;
  ztfEntryRestriction m_restriction;
  std::uint16_t m_hasRestriction = 0;
  std::uint16_t m_zipCode = 0;
  ztfCharClassInputHandler m_charClass;
  ztfMaskedInputHandler m_masked;
  ztfNumericInputHandler m_numeric;
  ztfFieldInputHandler* m_handler = nullptr;

 protected:
  // Called after a keystroke changed the text.
  virtual void OnTextChanged() {}
};
