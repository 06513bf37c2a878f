// Status codes of electronic filing: the reply file's format errors, the
// return's filing status store and the acknowledgement file. A stored reply
// whose date is not a date answers zbs::kBadDate, and stored replies or an
// acknowledgement file that contradict themselves zbs::kCorrupt; a stored
// filing status object of another version answers zfl::kBadEntryVersion.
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
  X(kFilingReset, 25166, "the acknowledgements reset the filing: a return was not received")           \
  X(kBadAckRecord, 11681, "an acknowledgement record with a field not followed by its separator, or a step that failed") \
  X(kBadAckRecordType, 11682, "an acknowledgement record of an unknown type")                        \
  X(kNoDefinition, 11683, "a form set without its definition: the filing data cannot be placed in its forms") \
  X(kMissingEntry, 11684, "a reply list holds an empty entry where a reply should be")               \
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
