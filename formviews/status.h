// Status codes set by the form views and the return document.
#pragma once

#include <string>

#include "foundation/status.h"

#define ZWE_STATUS_LIST(X)                                                          \
  X(kFormSetNotInReturn, 25157, "the form set does not belong to the document's return") \
  X(kNoMainForm, 25605, "the form set has no main form") \
  X(kNoReview, 10250, "no review set, no picked review, or no text pane to show an item in") \
  X(kPaneNotMade, 4, "a form pane's window or view cannot be made, or the pane has no document") \
  X(kNoDocument, 25600, "a form command without a tax document") \
  X(kNoFormEditor, 25212, "the form view has no form editor") \
  X(kNoFieldFound, 11050, "no field of the form view answers the search") \
  X(kNoAllocationField, 503, "the allocation form has no field to allocate to")

namespace zwe {
ZBS_STATUS_TABLE(ZWE_STATUS_LIST, "zwe::");
// The form views' name of a status, else the application's.
std::string StatusName(zbsStatus status);
}  // namespace zwe
