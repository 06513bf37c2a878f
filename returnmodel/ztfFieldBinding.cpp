/*
 * Decides from a field's flag word, value type and form flags which edit, estimate and details
 * commands the field takes, and changes that word when an override or an edit is made.
 * SetFieldState has to come first, since the answers are worked out anew from the members it
 * fills. ztfFieldValue stands apart and turns an on/off state into a new cell or none.
 */
#include "returnmodel/ztfFieldBinding.h"

void ztfFieldBinding::SetFieldState(std::uint16_t flagWord, std::uint8_t type, bool entryField,
                                    bool supportingForm, std::int32_t formDefFlags) {
  m_flagWord = flagWord;
  m_amountType = (type >= zfd::kTypeInteger && type <= zfd::kTypeWhole) ? 1 : 0;
  m_entryField = entryField ? 1 : 0;
  m_supportingForm = supportingForm ? 1 : 0;
  m_formDefFlags = formDefFlags;
  m_clearMarksOnEdit = 1;
  m_overrideRemoved = 0;
}

bool ztfFieldBinding::CanEdit() const {
  if (m_flagWord & ztfFieldFlag::kSupportingDetails) return false;
  // Supporting details rule out typing before this is reached; override or open-to-entry then wins
  // over calculated, so 0x000A is editable and 0x0002 is not.
  if (m_flagWord & (ztfFieldFlag::kOverridden | ztfFieldFlag::kOpenToEntry)) return true;
  if (m_flagWord & ztfFieldFlag::kCalculated) return false;
  return m_entryField != 0;
}

bool ztfFieldBinding::IsEstimateBlocked() const {
  return (m_flagWord & ztfFieldFlag::kEstimateBlockers) != 0;
}

bool ztfFieldBinding::CanMarkEstimated() const {
  return CanEdit() && !IsEstimateBlocked() && (m_flagWord & ztfFieldFlag::kNoEstimate) == 0;
}

bool ztfFieldBinding::OffersSupportingDetails() const {
  if (m_flagWord & ztfFieldFlag::kSupportingDetails) return true;
  if (m_flagWord & ztfFieldFlag::kOverridden) return false;
  if (m_formDefFlags & kNoDetailsDefFlags) return false;
  if (!m_amountType || !m_entryField) return false;
  if ((m_flagWord & ztfFieldFlag::kCalculated) == 0) return true;
  return (m_flagWord & ztfFieldFlag::kOpenToEntry) != 0;
}

void ztfFieldBinding::SetOverride(bool on) {
  if (on) {
    m_flagWord |= ztfFieldFlag::kOverridden;
    m_overrideRemoved = 0;
  } else {
    if (m_flagWord & ztfFieldFlag::kOverridden) m_overrideRemoved = 1;
    m_flagWord &= static_cast<std::uint16_t>(~ztfFieldFlag::kOverridden);
  }
  // Only a removal clears the mark: 0x020A becomes 0x0002, while 0x0202 with no removal noted
  // keeps 0x0200.
  if (m_overrideRemoved && (m_flagWord & ztfFieldFlag::kOverrideMark)) {
    m_flagWord &= static_cast<std::uint16_t>(~ztfFieldFlag::kOverrideMark);
  }
  if (m_format) m_format->changed = 1;
}

void ztfFieldBinding::ClearMarks() {
  if (m_format) m_format->flags &= static_cast<std::uint8_t>(~ztfFieldFormat::kErrorMark);
  // The override and details bits survive, the calculated and open-to-entry bits go: 0x120B
  // becomes 0x0009.
  m_flagWord &= ztfFieldFlag::kKeptOnEdit;
}

zbsStatus ztfFieldValue::MakeCell(bool on, ztfCellPtr* cell) const {
  cell->reset();
  if (!on) return zbs::kOk;
  zfdValueCell* made = AllocValueCell();
  if (!made) return zbs::kNoMemory;
  made->Init(m_format.type, 1, m_format.flags);
  cell->reset(made);
  return zbs::kOk;
}
