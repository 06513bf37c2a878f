// Status codes set by the transfer of last year's return and the data
// import. A dialog the user cancelled answers the shared zbs::kCancelled.
#pragma once

#include "foundation/status.h"

#define ZIM_STATUS_LIST(X)                                             \
  X(kDeclined, 25150, "declined or nothing to do: never shown")        \
  X(kNoMatch, 10200, "the conversion-match search found nothing")     \
  X(kNoReturn, 1107, "no open return")

namespace zim {
ZBS_STATUS_TABLE(ZIM_STATUS_LIST, "zim::");
}  // namespace zim
