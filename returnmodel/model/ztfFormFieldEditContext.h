// The edit contexts of a field of a form: a field edit context bound to the
// field through a field locator (or a table entry) that reads the field's
// limits (block 2160), list of choices (block 2170) and entry restriction
// (block 2180), and commits the validated text through the binding into the
// form's value store. The table-cell context also answers its cell's
// rectangle on the page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfFieldBinding.h"
#include "returnmodel/input/ztfFieldEditContext.h"

class zfdFormDef;

// The list of choices a field offers: pairs of texts in block 2170, the
// value first and the text shown for it second.
class ztfFieldChoiceView : public zbsObject {
 public:
  struct Choice {
    std::string display;
    std::string value;
  };
  // Reads the field's list; a definition without the block or the field
  // without a list has no choices (no error). 120 for a damaged block.
  ZBS_NODISCARD zbsStatus Open(zfdFormDef* definition, std::uint16_t field);
  bool HasChoices() const { return !m_choices.empty(); }
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_choices.size()); }
  // 5 for an index past the list.
  ZBS_NODISCARD zbsStatus ReadChoice(std::uint16_t index, zbsString& display, zbsString& value) const;
  const std::vector<Choice>& GetChoices() const { return m_choices; }

 private:
  std::vector<Choice> m_choices;
};

class ztfFormFieldEditContext : public ztfFieldEditContext {
 public:
  // Flag bit of a form definition whose fields may carry an entry
  // restriction.
  static constexpr std::int32_t kRestrictedFormFlag = 0x800;

  ztfFormFieldEditContext() : m_binding(&GetFormat()) {}
  // BindAndBegin at once; *status gets its answer.
  ztfFormFieldEditContext(zbsStatus* status, zbsString& text, ztfFieldLocator* locator, std::uint16_t field,
                          std::uint16_t row, int mode, std::uint16_t maxLength);

  // Binds the field and begins editing its current value.
  ZBS_NODISCARD zbsStatus BindAndBegin(zbsString& text, ztfFieldLocator* locator, std::uint16_t field,
                                       std::uint16_t row, int mode, std::uint16_t maxLength);
  ZBS_NODISCARD zbsStatus BindAndBegin(zbsString& text, ztfTableEntry* entry, std::uint16_t field,
                                       std::uint16_t row, int mode, std::uint16_t maxLength);
  // Sets the context up over the bound field: limits of block 2160 (a
  // maximum length of 0 takes the record's length), the handler for the
  // field's type, the choices, and the entry restriction of an entry field.
  ZBS_NODISCARD zbsStatus Begin(zbsString& text, const zfdValueCell* cell, int mode, std::uint16_t maxLength);
  // Validates the text; results 0 (accepted), 5 (incomplete, kept) and 11
  // (not a ZIP code, kept as typed) store the value (none for an empty
  // text) through the binding; every other result leaves the field as it
  // was. The result is answered, so that 5 and 11 can still be told.
  ZBS_NODISCARD virtual zbsStatus Commit(const zbsString& text, int* result);

  bool HasChoices() const { return m_choices.HasChoices(); }
  const ztfFieldChoiceView& GetChoices() const { return m_choices; }
  ztfFieldBinding& GetBinding() { return m_binding; }
  ztfFieldLocator* GetLocator() const { return m_binding.GetLocator(); }
  std::uint16_t GetFieldNumber() const { return m_binding.GetFieldNumber(); }
  std::uint16_t GetRow() const { return m_binding.GetRow(); }
  std::uint16_t GetFlagWord() const { return m_binding.GetFlagWord(); }

 protected:
  void OnTextChanged() override;

 private:
  ZBS_NODISCARD zbsStatus ReadRestriction(zfdFormDef* definition);

  ztfFieldBinding m_binding;
  ztfFieldChoiceView m_choices;
};

class ztfTableCellEditContext : public ztfFormFieldEditContext {
 public:
  ztfTableCellEditContext() : m_geometry(&GetBinding()) {}
  ZBS_NODISCARD zbsStatus GetCellRect(std::int32_t* left, std::int32_t* top, std::int32_t* right,
                                      std::int32_t* bottom) const {
    return m_geometry.GetCellRect(left, top, right, bottom);
  }

 private:
  ztfCellGeometry m_geometry;
};
