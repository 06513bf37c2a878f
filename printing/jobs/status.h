// Status codes set by the print jobs, the print check jobs and the print
// library binding. The printing device layer's codes (zfl::) and the form
// views' (zwe::) travel through here unchanged: 10250 no printer DC, 10261
// the user cancelled, 25012 no printing status dialog, 25605 no main form.
// 4 (kBadStateEntry) is the jobs' own, not the shared kNotSupported.
#pragma once

#include <string>

#include "foundation/status.h"
#include "printing/device/status.h"

#define ZFLJ_STATUS_LIST(X)                                                                       \
  X(kLibraryError, 25151, "the print library reported an error")                                  \
  X(kLibraryStopped, 25152, "the print library stopped the print (options refused or cancelled)") \
  X(kLibraryMissing, 25153, "the print library or one of its entry points is missing")            \
  X(kReturnHasErrors, 25154, "the error check found entries for the form set")                    \
  X(kNothingToPrint, 25156, "no forms were chosen for printing")                                  \
  X(kLibraryMessage, 25159, "the print library did not print and left its own message")           \
  X(kCheckNotRun, 25161, "the form set's filing check cannot run")                                \
  X(kCannotFile, 25165, "the form set's filing check refuses filing")                             \
  X(kNoTopicList, 10250, "the topics-found dialog has no list to fill")                            \
  X(kBadStateEntry, 4, "a state print entry is not \"form.part[:text]\", names all after the first, or has no federal definition") \
  X(kPrinterNeedsService, 130, "the printer needs service")

namespace zfl::jobs {
ZBS_STATUS_TABLE(ZFLJ_STATUS_LIST, "zfl::jobs::");

// The print jobs' name of a status, else the printing device layer's.
std::string StatusName(zbsStatus status);
}  // namespace zfl::jobs
