/*
 * Binds a form field for its format without keeping the value, and uses the source, field and row
 * held by the binding to bind again or to find the form the field refers to.
 */
#include "returnmodel/model/ztfFieldLinkHolder.h"

#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfTableEntry.h"

// The binding is handed the address of m_format, which is declared ahead of it and so is built
// before it and destroyed after it.
ztfFieldLinkHolder::ztfFieldLinkHolder(zbsStatus* status, ztfFieldLocator* locator, std::uint16_t field,
                                       std::uint16_t row)
    : m_binding(&m_format) {
  if (*status != zbs::kOk) return;
  *status = BindAt(locator, field, row);
}

zbsStatus ztfFieldLinkHolder::BindAt(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row) {
  ztfCellPtr cell;  // released at once
  return m_binding.Bind(locator, field, row, &cell);
}

zbsStatus ztfFieldLinkHolder::BindAt(ztfTableEntry* entry, std::uint16_t field, std::uint16_t row) {
  ztfCellPtr cell;
  return m_binding.Bind(entry, field, row, &cell);
}

zbsStatus ztfFieldLinkHolder::Rebind() {
  if (ztfTableEntry* entry = m_binding.GetTableEntry()) {
    return BindAt(entry, m_binding.GetFieldNumber(), m_binding.GetRow());
  }
  return BindAt(m_binding.GetLocator(), m_binding.GetFieldNumber(), m_binding.GetRow());
}

ztfForm* ztfReferenceFieldLink::GetReferencedForm(zbsStatus* status) {
  ztfFieldLocator* locator = GetLocator();
  if (locator == nullptr) {
    // An error already in *status is kept.
    if (*status == zbs::kOk) *status = ztf::kNotScrolled;
    return nullptr;
  }
  // This can resolve or even create the form the locator names, so the question may have side
  // effects.
  ztfForm* form = locator->GetForm(status);
  if (form == nullptr) return nullptr;
  return form->GetReferencedForm(status, GetBinding().GetFieldNumber(), GetBinding().GetRow());
}
