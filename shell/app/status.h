// Status codes set by the tax application levels. The engine options answer
// the calculation engine's own codes (zcalc::kProductStringMissing 1002,
// zcalc::kProgramIniMissing 1004, zcalc::kConfigWarning 1008) and
// zbs::kCorrupt (120) for a line of their section without "=".
#pragma once

#include <string>

#include "foundation/status.h"

#define ZTA_STATUS_LIST(X)                                                                   \
  X(kNoEntry, 1009, "no entry of the entry table at that index")                            \
  X(kCalcRunning, 25208, "a calculation step is already running")                            \
  X(kPasswordCorrupt, 25017, "the return's password data is damaged")                        \
  X(kNoPassword, 25018, "no password was entered for a protected return")                    \
  X(kInvalidFileName, 25807, "the file dialog refused the name as invalid (zaf::kNoMediaPath's number)") \
  X(kNoLabelMapper, 25207, "the start-up cannot make the label mapper") \
  X(kNoHelpReturn, 25424, "field help without an open return")                              \
  X(kReturnInUse, 25019, "the return is held open by another program")

namespace zta {
ZBS_STATUS_TABLE(ZTA_STATUS_LIST, "zta::");

// The application's name of a status, else the shell framework's.
std::string StatusName(zbsStatus status);
}  // namespace zta
