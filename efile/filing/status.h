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
  X(kFilingReset, 25166, "the acknowledgements reset the filing: a return was not received")           \
  X(kNoDefinition, 11683, "a form set without its definition: the filing data cannot be placed in its forms") \
  X(kNoReplies, 11685, "a reply list, reply, code-entry list or reject list is missing or empty where messages need one") \
  X(kNoEFileChoice, 11686, "the e-file choice names neither the federal nor the state return: no request can be built") \
  X(kNoReturn, 10250, "no return to ask for the taxpayer's number or name")

namespace zef {
ZBS_STATUS_TABLE(ZEF_STATUS_LIST, "zef::");

// The return keeps no filing status object, or nothing under a name.
inline constexpr zbsStatus kNoFilingStatus = zin::kNoFilingStatus;
inline constexpr zbsStatus kNoFilingEntry = zin::kNoFilingEntry;

std::string StatusName(zbsStatus status);
}  // namespace zef
