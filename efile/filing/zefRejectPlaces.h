// Where the tax authority's rejects of a return point: each reject of the
// filing center names a form (its name in the form set, e.g. "F1040"), the
// form's copy (counted from 1) and the field (its number in the form, or its
// name), with the form's and the field's words, what is wrong and how to
// put it right. The error list of a rejected return goes to each field.
//
// The rejects that still stand are, for each form set not filed since
// (filing state 0), those of the newest reply that brought rejects for it:
// the current replies first, then the kept ones, newest first. Filing the
// return again (or its acceptance) ends them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"

class ztfFormBase;
class ztfTaxReturnBase;
class zefReplyReject;
class ztfFormSetBase;

struct zefRejectPlace {
  std::string formSetName;
  // Null when the return has no such form or field: the text then names
  // the form and the field in the filing center's words.
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  // What is wrong and how to put it right, as one line without a final
  // full stop (the error list adds it).
  std::string text;
};

// The rejects that stand, in the order the filing center gave them.
// zef::kNoFilingStatus when the return keeps no filing status.
ZBS_NODISCARD zbsStatus zefListRejects(ztfTaxReturnBase* ret, std::vector<zefRejectPlace>* out);
// Whether any reject stands.
bool zefHasRejects(ztfTaxReturnBase* ret);
// One reject's place in the form set (null form: none found there).
zefRejectPlace zefPlaceOfReject(ztfFormSetBase* formSet, const zefReplyReject& reject);
