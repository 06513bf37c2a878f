// Status codes of electronic filing: the return's filing status store, the
// filing transactions and their screens (the filing files' own are in
// efile/formats/status.h, zefm::). Numbers of lower layers that carry a
// meaning here are named below the table.
#pragma once

#include <string>

#include "efile/formats/status.h"
#include "foundation/status.h"
#include "interview/status.h"
#include "printing/device/status.h"

#define ZEF_STATUS_LIST(X)                                                                            \
  X(kNoKeptReplies, 11675, "the return keeps no archived filing replies")                             \
  X(kUnknownFormSet, 539, "a reply names a form set the form library does not have")                  \
  X(kFilingReset, 25166, "the acknowledgements reset the filing: a return was not received")

namespace zef {
ZBS_STATUS_TABLE(ZEF_STATUS_LIST, "zef::");

// The return keeps no filing status object, or nothing under a name.
inline constexpr zbsStatus kNoFilingStatus = zin::kNoFilingStatus;
inline constexpr zbsStatus kNoFilingEntry = zin::kNoFilingEntry;
// A form set without its definition: what the filing status copies into
// its forms cannot be placed (answered as lack of memory, as every caller
// of the copy treats it).
inline constexpr zbsStatus kNoDefinition = zbs::kNoMemory;
// A list entry that should be there is missing.
inline constexpr zbsStatus kMissingEntry = zbs::kNotSupported;
// A reply list, reply, code-entry list or reject list that is missing or
// empty where the messages need one (answered as lack of memory, as the
// message builders answer a line they cannot add).
inline constexpr zbsStatus kNoReplies = zbs::kNoMemory;
// The return's e-file choice names neither the federal return, nor the
// state return, nor both: no request can be built.
inline constexpr zbsStatus kNoEFileChoice = zbs::kNotSupported;
// No return to ask for the taxpayer's number or name.
inline constexpr zbsStatus kNoReturn = ztr::kNoDocument;

std::string StatusName(zbsStatus status);
}  // namespace zef
