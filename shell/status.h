// Status codes set by the application shell.
#pragma once

#include <string>

#include "foundation/status.h"

#define ZAF_STATUS_LIST(X)                                                    \
  X(kTextCutShort, 140, "a stored text ended before the length it promised") \
  X(kNoMediaPath, 25807, "the media path is not a directory")

namespace zaf {
#define ZAF_STATUS_CONSTANT(name, number, text) inline constexpr zbsStatus name = number;
ZAF_STATUS_LIST(ZAF_STATUS_CONSTANT)
#undef ZAF_STATUS_CONSTANT

#define ZAF_STATUS_ROW(name, number, text) zbs::StatusEntry{number, "zaf::" #name, text},
inline constexpr zbs::StatusEntry kStatusTable[] = {ZAF_STATUS_LIST(ZAF_STATUS_ROW)};
#undef ZAF_STATUS_ROW
static_assert(zbs::NumbersAreUnique(kStatusTable), "two shell status names for one number");

// The shell's name of a status, else the shared name.
std::string StatusName(zbsStatus status);
}  // namespace zaf
