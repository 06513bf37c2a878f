// Status codes of the filing files: the request file's writer, the reply
// file's format errors, the reply objects' stored form, the acknowledgement
// file and the stored filing status entry. A stored reply whose date is not a
// date answers zbs::kBadDate, and stored replies or an acknowledgement file
// that contradict themselves zbs::kCorrupt.
#pragma once

#include <string>

#include "foundation/status.h"

#define ZEFM_STATUS_LIST(X)                                                                           \
  X(kNoOutputText, 11, "a request record writer has no output text")                                  \
  X(kBadEntryVersion, 523, "a stored filing status entry has a version other than 2")                 \
  X(kNoReplyHeader, 11661, "a reply file has no reply header where one belongs")                      \
  X(kBadReplyHeader, 11662, "a reply header has no blank or no ';' after its kind word")              \
  X(kBadReplyDate, 11663, "a reply's date line or quoted date is missing or malformed")               \
  X(kNoBlankAfterDate, 11664, "the line after a reply's date line is not empty")                      \
  X(kBadReplySeparator, 11665, "a reply line is neither a nested reply nor a separator")              \
  X(kBadCodeLines, 11666, "a reply announces no code lines, or a code line is empty")                 \
  X(kNoRejectCodes, 11669, "a reject group lacks its IRSCodes= line")                                 \
  X(kBadCodeLine, 11671, "a reply's last code line has no blank after its code")                      \
  X(kNoAckReply, 11674, "the acknowledgement file gave no reply for the taxpayer")                    \
  X(kSummaryMismatch, 11679, "a summary reply for all returns announces no replies, yet more follow") \
  X(kReplyCutShort, 11680, "a reply file ends before the line that closes its last reply")          \
  X(kBadAckRecord, 11681, "an acknowledgement record with a field not followed by its separator, or a step that failed") \
  X(kBadAckRecordType, 11682, "an acknowledgement record of an unknown type")                        \
  X(kMissingEntry, 11684, "a reply list holds an empty entry where a reply should be")

namespace zefm {
ZBS_STATUS_TABLE(ZEFM_STATUS_LIST, "zefm::");

std::string StatusName(zbsStatus status);
}  // namespace zefm
