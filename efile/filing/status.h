// Status codes of electronic filing: the reply file's format errors, the
// return's filing status store and the acknowledgement file. Numbers of
// lower layers that carry a meaning here are named below the table.
#pragma once

#include <string>

#include "foundation/status.h"
#include "interview/status.h"
#include "printing/device/status.h"

#define ZEF_STATUS_LIST(X)                                                                            \
  X(kNoOutputText, 11, "a request record writer has no output text")                                  \
  X(kNoReplyHeader, 11661, "a reply file has no reply header where one belongs")                      \
  X(kBadReplyHeader, 11662, "a reply header has no blank or no ';' after its kind word")              \
  X(kBadReplyDate, 11663, "a reply's date line or quoted date is missing or malformed")               \
  X(kNoBlankAfterDate, 11664, "the line after a reply's date line is not empty")                      \
  X(kBadReplySeparator, 11665, "a reply line is neither a nested reply nor a separator")              \
  X(kBadCodeLines, 11666, "a reply announces no code lines, or a code line is empty")                 \
  X(kNoRejectCodes, 11669, "a reject group lacks its IRSCodes= line")                                 \
  X(kBadCodeLine, 11671, "a reply's last code line has no blank after its code")                      \
  X(kNoAckReply, 11674, "the acknowledgement file gave no reply for the taxpayer")                    \
  X(kNoKeptReplies, 11675, "the return keeps no archived filing replies")                             \
  X(kSummaryMismatch, 11679, "a summary reply for all returns announces no replies, yet more follow") \
  X(kReplyCutShort, 11680, "a reply file ends before the line that closes its last reply")           \
  X(kUnknownFormSet, 539, "a reply names a form set the form library does not have")                  \
  X(kFilingReset, 25166, "the acknowledgements reset the filing: a return was not received")

namespace zef {
ZBS_STATUS_TABLE(ZEF_STATUS_LIST, "zef::");

// The return keeps no filing status object, or nothing under a name.
inline constexpr zbsStatus kNoFilingStatus = zin::kNoFilingStatus;
inline constexpr zbsStatus kNoFilingEntry = zin::kNoFilingEntry;
// A stored filing status object, or one of its entries, of another version.
inline constexpr zbsStatus kBadStoredVersion = zfl::kBadEntryVersion;
// A stored reply whose date is not a date.
inline constexpr zbsStatus kBadStoredDate = zbs::kBadDate;
// Stored replies or an acknowledgement file that contradict themselves.
inline constexpr zbsStatus kDamaged = zbs::kCorrupt;
// Acknowledgement records: a field not followed by its separator, a record
// of an unknown type or a conversion step that failed.
inline constexpr zbsStatus kBadAckRecord = zbs::kNotSupported;
inline constexpr zbsStatus kBadAckRecordType = zbs::kCapacity;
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
