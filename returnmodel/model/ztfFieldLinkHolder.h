// Field-link holders: small objects that bind a field for its format and
// flag word without keeping its value, for fields that link to another form
// (a reference field and its cell in a table). The holder binds through a
// table entry when it has one, else through the field locator.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/model/ztfFieldBinding.h"

class ztfForm;

class ztfFieldLinkHolder : public zbsObject {
 public:
  ztfFieldLinkHolder() : m_binding(&m_format) {}
  // BindAt at once (nothing when *status is set).
  ztfFieldLinkHolder(zbsStatus* status, ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row);
  ztfFieldLinkHolder(const ztfFieldLinkHolder&) = delete;
  ztfFieldLinkHolder& operator=(const ztfFieldLinkHolder&) = delete;

  // Binds the field; the copy of its value is released at once.
  ZBS_NODISCARD zbsStatus BindAt(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row);
  ZBS_NODISCARD zbsStatus BindAt(ztfTableEntry* entry, std::uint16_t field, std::uint16_t row);
  // Binds the same field again, through the table entry when there is one.
  ZBS_NODISCARD zbsStatus Rebind();

  ztfTableEntry* GetTableEntry() const { return m_binding.GetTableEntry(); }
  ztfFieldLocator* GetLocator() const { return m_binding.GetLocator(); }
  ztfFieldBinding& GetBinding() { return m_binding; }
  const ztfFieldFormat& GetFormat() const { return m_format; }

 private:
  ztfFieldFormat m_format;
  ztfFieldBinding m_binding;
};

// A holder of a reference field that also answers the form the field
// refers to.
class ztfReferenceFieldLink : public ztfFieldLinkHolder {
 public:
  using ztfFieldLinkHolder::ztfFieldLinkHolder;
  // The form the bound field refers to (null when it names none).
  ztfForm* GetReferencedForm(zbsStatus* status);
};

// A reference field in a table cell, with its cell's rectangle.
class ztfTableCellFieldLink : public ztfReferenceFieldLink {
 public:
  ztfTableCellFieldLink() : m_geometry(&GetBinding()) {}
  const ztfCellGeometry& GetGeometry() const { return m_geometry; }

 private:
  ztfCellGeometry m_geometry;
};
