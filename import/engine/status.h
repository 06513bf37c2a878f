// Status codes of the conversion engine. Damaged files of last year answer
// the return model's 507, 510 and 511 (ztf::kBadSection, kBadRecordTag,
// kBadDataVersion), which the shell shows as "damaged" and "cannot be
// transferred".
#pragma once

#include "foundation/status.h"

#define ZCV_STATUS_LIST(X)                                                                   \
  X(kNotOpen, 505, "the names of a source form are asked while its name entry is closed") \
  X(kRowNotInTable, 10100, "the first free row of a field outside any table")

namespace zcv {
ZBS_STATUS_TABLE(ZCV_STATUS_LIST, "zcv::");
}  // namespace zcv
