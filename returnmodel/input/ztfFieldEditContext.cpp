/*
 * Ties one edited field to the handler for its type and passes every keystroke, paste and
 * validation on to it. Setup must run first: it resets the state left by the previous field, picks
 * the handler and loads the text. The minimum, maximum, restriction and ZIP mark are set after it,
 * because Setup clears them. The handlers read format, mode and limits back from this object, and
 * successful edits pass through After, which records the change.
 */
#include "returnmodel/input/ztfFieldEditContext.h"

#include <algorithm>

ztfFieldEditContext::ztfFieldEditContext() : m_charClass(this), m_masked(this), m_numeric(this) {
  m_minimum.Init(zfd::kTypeNone, 0, 0);
  m_maximum.Init(zfd::kTypeNone, 0, 0);
}

ztfFieldEditContext::~ztfFieldEditContext() { ReleaseLimits(); }

// Only cells flagged as set are released, and the flags are cleared afterwards, so calling this
// again does nothing.
void ztfFieldEditContext::ReleaseLimits() {
  if (m_hasMinimum) m_minimum.Release();
  if (m_hasMaximum) m_maximum.Release();
  m_hasMinimum = 0;
  m_hasMaximum = 0;
}

zbsStatus ztfFieldEditContext::Setup(zbsString& text, const zfdValueCell* cell, std::uint8_t type,
                                     std::uint8_t subkind, int mode, std::uint16_t maxLength) {
  m_format.Set(type, subkind, cell ? cell->GetFlags() : 0);
  // Set leaves this flag alone, so a change made in the previous field would otherwise carry over.
  m_format.changed = 0;
  m_mode = mode;
  m_limit = maxLength;
  m_hasLimit = maxLength != 0 ? 1 : 0;
  ReleaseLimits();
  m_hasRestriction = 0;
  m_zipCode = 0;
  // This replaces the caller's maximum. Eleven characters hold a fully punctuated "###-##-####".
  if (type == zfd::kTypeSsn || (type == zfd::kTypeEin && subkind != 3)) {
    m_limit = 11;
    m_hasLimit = 1;
  }

  const ztfInputHandlerTable& table = ztfInputHandlerTable::Get();
  switch (table.GetHandlerKind(type)) {
    case ztf::kMaskedHandler: m_handler = &m_masked; break;
    case ztf::kNumericHandler: m_handler = &m_numeric; break;
    case ztf::kCharClassHandler: m_handler = &m_charClass; break;
    default:
      m_handler = nullptr;
      // With no handler the text is emptied, and later edits and validations return
      // kNoInputHandler as well.
      text.Empty();
      return ztf::kNoInputHandler;
  }
  // The order matters: Init reads the format through the context, and LoadText filters with the
  // options Init chose.
  m_handler->SetContext(this);
  zbsStatus status = m_handler->Init(table);
  int changed = 0;
  if (status == zbs::kOk) status = m_handler->LoadText(cell, text, &changed);
  if (status == zbs::kOk && changed) m_format.changed = 1;
  return status;
}

bool ztfFieldEditContext::HasLimit() const {
  return m_hasLimit || (m_hasRestriction && m_restriction.maxLength != 0);
}

// With an own limit of 11 and a restriction of 8 the result is 8. A restriction length of 0 sets
// no limit.
std::uint16_t ztfFieldEditContext::GetLimit() const {
  std::uint16_t limit = 0xFFFF;
  if (m_hasLimit) limit = m_limit;
  if (m_hasRestriction && m_restriction.maxLength != 0) limit = std::min(limit, m_restriction.maxLength);
  return limit;
}

// The old value is released before the new one is copied, so the cell passed in must not be the
// one GetMinimum returns.
zbsStatus ztfFieldEditContext::SetMinimum(const zfdValueCell& cell) {
  if (m_hasMinimum) m_minimum.Release();
  m_minimum.Init(cell.GetType(), 0, 0);
  // Set before the copy, so the cell is also released later if the copy fails.
  m_hasMinimum = 1;
  return m_minimum.CopyFrom(cell, zfd::kDefaultHeap);
}

zbsStatus ztfFieldEditContext::SetMaximum(const zfdValueCell& cell) {
  if (m_hasMaximum) m_maximum.Release();
  m_maximum.Init(cell.GetType(), 0, 0);
  m_hasMaximum = 1;
  return m_maximum.CopyFrom(cell, zfd::kDefaultHeap);
}

void ztfFieldEditContext::SetRestriction(const ztfEntryRestriction& restriction) {
  m_restriction.maxLength = restriction.maxLength;
  m_restriction.kind = restriction.kind;
  m_restriction.allowed = restriction.allowed;
  m_hasRestriction = 1;
}

zbsStatus ztfFieldEditContext::Validate(const zbsString& text, int* result, ztfCellPtr* cell) {
  cell->reset();
  *result = ztf::kInputAccepted;
  if (!m_handler) return ztf::kNoInputHandler;
  return m_handler->Validate(text, result, cell);
}

zbsStatus ztfFieldEditContext::SetMaxLength(std::uint16_t length, const zbsString& text,
                                            ztfEditAction& action) {
  // The new limit is stored before the handler runs and also replaces the 11 Setup gives
  // identification numbers.
  m_limit = length;
  m_hasLimit = length != 0 ? 1 : 0;
  action.Reset(0);
  if (!m_handler) return ztf::kNoInputHandler;
  return m_handler->TruncateTo(length, text, action);
}

// A refused or failed edit leaves the changed flag alone, which matters because validation drops
// the error mark once the flag is set.
zbsStatus ztfFieldEditContext::After(zbsStatus status, const ztfEditAction& action) {
  if (status == zbs::kOk && action.ChangesText()) {
    m_format.changed = 1;
    OnTextChanged();
  }
  return status;
}

zbsStatus ztfFieldEditContext::OnChar(const zbsString& text, std::uint32_t start, std::uint32_t end,
                                      char c, ztfEditAction& action) {
  // Refusal is the starting answer, so it also stands when there is no handler.
  action.Reset(1);
  if (!m_handler) return ztf::kNoInputHandler;
  return After(m_handler->OnChar(text, start, end, c, action), action);
}

zbsStatus ztfFieldEditContext::OnReplace(const zbsString& text, std::uint32_t start,
                                         std::uint32_t end, const zbsString& newText,
                                         ztfEditAction& action) {
  action.Reset(1);
  if (!m_handler) return ztf::kNoInputHandler;
  return After(m_handler->OnReplace(text, start, end, newText, action), action);
}

zbsStatus ztfFieldEditContext::OnDelete(const zbsString& text, std::uint32_t start, std::uint32_t end,
                                        int key, ztfEditAction& action) {
  action.Reset(1);
  if (!m_handler) return ztf::kNoInputHandler;
  return After(m_handler->OnDelete(text, start, end, key, action), action);
}
