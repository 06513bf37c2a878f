// Status codes set by the application shell.
#pragma once

#include <string>

#include "foundation/status.h"

#define ZAF_STATUS_LIST(X)                                                    \
  X(kTextCutShort, 140, "a stored text ended before the length it promised") \
  X(kNoMediaPath, 25807, "the media path is not a directory")

namespace zaf {
ZBS_STATUS_TABLE(ZAF_STATUS_LIST, "zaf::");

// The shell's name of a status, else the shared name.
std::string StatusName(zbsStatus status);
}  // namespace zaf
