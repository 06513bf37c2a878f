// How the reference items of object lists reach the return: the values and
// flags of the fields they name, the lines a line-table reference stands
// for, the texts of the product resource module, and the qualified path of
// a list's context form.
//
// One resolver serves the process. The standard one works against the
// return: a field reference is resolved through its qualified name in the
// form set, a line-table reference is expanded over the copies and rows it
// stands for, a context form is found by its qualified path, and resource
// texts come from the product resource module that the engine environment
// installs (ztfSetProductStrings). A resolver installed in its place may
// answer differently (tests do).
#pragma once

#include <cstdint>

#include "returnmodel/base/status.h"

class zbsResourceModule;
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
  // Expands a reference text (form components joined by ":", each with an
  // optional copy in brackets, "[]" for every copy; then "." and the field
  // key with an optional row) from the form set into the item's lines, one
  // per copy and row it stands for; the rows come from the item's own field
  // entry. 531 for a text that is malformed or does not fit the
  // definitions; lines made before a failure stay.
  ZBS_NODISCARD static zbsStatus ExpandText(ztfLineTableItem& item, ztfFormSetBase* formSet, const char* text);
  // A text of the product resource module (ztfLoadProductString).
  ZBS_NODISCARD virtual zbsStatus LoadString(std::uint16_t id, zbsString& out);
  // The qualified path of a form (form names with their copy numbers, from
  // the top form down, joined by ":").
  ZBS_NODISCARD virtual zbsStatus GetFormPath(ztfForm* form, zbsString& out);
  // The form that a qualified path names in the form set, or null.
  virtual ztfForm* FindForm(zbsStatus* status, ztfFormSetBase* formSet, const zbsString& path);
};

// The product resource module whose strings the return model shows (not
// owned; null: none). The engine environment installs its module while it
// lives and removes it when it goes. Answers the previous one.
const zbsResourceModule* ztfSetProductStrings(const zbsResourceModule* module);
const zbsResourceModule* ztfGetProductStrings();
// String id of the installed product module into out: an id the module does
// not hold gives an empty text; 1001 without an open module (out empty), 3
// when memory runs out.
ZBS_NODISCARD zbsStatus ztfLoadProductString(std::uint16_t id, zbsString& out);

// The resolver in use (the standard one until another is installed).
ztfItemResolver& ztfGetItemResolver();
// Installs a resolver (null: the standard one) and answers the previous one
// (null when that was the standard one). The resolver is not owned.
ztfItemResolver* ztfSetItemResolver(ztfItemResolver* resolver);
