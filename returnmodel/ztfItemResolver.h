// How the reference items of object lists reach the return: the values and
// flags of the fields they name, the lines a line-table reference stands
// for, the texts of the product resource module, and the qualified path of
// a list's context form.
//
// One resolver serves the process. The standard one works against the
// return: a field reference is resolved through its qualified name in the
// form set, a context form by its qualified path. It expands no line tables
// (they have no lines) and has no resource texts (they are empty); a
// resolver installed in its place may add them.
#pragma once

#include <cstdint>

#include "foundation/status.h"

class zbsString;
class ztfForm;
class ztfFormSetBase;
class ztfFieldValueItem;
class ztfLineTableItem;
class ztfReferenceItem;

class ztfItemResolver {
 public:
  virtual ~ztfItemResolver() = default;

  // The value of the referenced field in the form set, formatted for
  // display, into out (left empty when the form or the entry does not
  // exist). 531 or 532 when the reference does not fit the definitions, 501
  // when the definition of a row-letter reference is missing, 805 or 213
  // for a row letter that does not fit its table.
  ZBS_NODISCARD virtual zbsStatus GetFieldText(const ztfReferenceItem& item, ztfFormSetBase* formSet, zbsString& out);
  // The 16-bit flags word of the referenced field's entry; *found false when
  // the form or the entry does not exist.
  ZBS_NODISCARD virtual zbsStatus GetFieldFlags(const ztfReferenceItem& item, ztfFormSetBase* formSet, bool* found,
                                                std::uint16_t* flags);
  // Fills the item's lines (ztfLineTableItem::AddLine) for the reference
  // taken relative to the form, or from the form set when the form is null.
  ZBS_NODISCARD virtual zbsStatus ExpandLines(ztfLineTableItem& item, ztfForm* form, ztfFormSetBase* formSet);
  // A text of the product resource module.
  ZBS_NODISCARD virtual zbsStatus LoadString(std::uint16_t id, zbsString& out);
  // The qualified path of a form (form names with their copy numbers, from
  // the top form down, joined by ":").
  ZBS_NODISCARD virtual zbsStatus GetFormPath(ztfForm* form, zbsString& out);
  // The form that a qualified path names in the form set, or null.
  virtual ztfForm* FindForm(zbsStatus* status, ztfFormSetBase* formSet, const zbsString& path);
};

// The resolver in use (the standard one until another is installed).
ztfItemResolver& ztfGetItemResolver();
// Installs a resolver (null: the standard one) and answers the previous one
// (null when that was the standard one). The resolver is not owned.
ztfItemResolver* ztfSetItemResolver(ztfItemResolver* resolver);
