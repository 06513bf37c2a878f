// Status codes set by the interview screens. 10250 is the interview's
// "cannot be had" answer: the navigation resource library that cannot be
// opened, a step menu, size table or image table that is missing or cut
// short, or no interview view or tax document to work with; it is the
// number the toolkit gives a malformed picture (zwd::kBadImage), the same
// kind of failure. Short or damaged
// records of the return answer the shared zbs::kReadFailed (119) and
// zbs::kCorrupt (120).
#pragma once

#include <string>

#include "foundation/status.h"

#define ZTR_STATUS_LIST(X)                                                                            \
  X(kUnavailable, 10250, "a resource missing or cut short, or no interview view or document to work with")

namespace ztr {
ZBS_STATUS_TABLE(ZTR_STATUS_LIST, "ztr::");
// The interview screens' name of a status, else the form views'.
std::string StatusName(zbsStatus status);
}  // namespace ztr
