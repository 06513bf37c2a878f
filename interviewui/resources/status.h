// Status codes set by the interview screens. 10250 is the interview's
// "cannot be had" answer: the navigation resource library that cannot be
// opened, a step menu, size table or image table that is missing or cut
// short, or no interview view or tax document to work with; it is the
// number the toolkit gives a malformed picture (zwd::kBadImage), the same
// kind of failure. Short or damaged
// records of the return answer the shared zbs::kReadFailed (119) and
// zbs::kCorrupt (120).
#pragma once

#include <string>

#include "foundation/status.h"

// 3, 4 and 6 are the screens' own: they are not the shared kNoMemory,
// kNotSupported and kBadArgument, though the numbers are the same.
#define ZTR_STATUS_LIST(X)                                                                            \
  X(kUnavailable, 10250, "a resource missing or cut short, or no interview view or document to work with") \
  X(kNoPart, 3, "a part the screen works with is missing: its question handler, review walker, view factory, list control or import source") \
  X(kCannotShow, 4, "nothing to show or nothing to show it with: no question group or review context, an item kind without a control, a control or pane not made") \
  X(kNoScreen, 6, "the screen has no item mode, cannot be detached or taken back, or has no state form set") \
  X(kNoInterviewNode, 25376, "the topic root holds no interview node") \
  X(kUpdateFailed, 25150, "the return could not be brought up to date") \
  X(kUnlinkFailed, 25412, "imported data could not be unlinked from the return") \
  X(kImportRefused, 25420, "the import was refused") \
  X(kPageFull, 25805, "the next item of a drawn page would end below the page") \
  X(kTooManySections, 25806, "a drawn page has more than four numbered sections")

namespace ztr {
ZBS_STATUS_TABLE(ZTR_STATUS_LIST, "ztr::");
// The interview screens' name of a status, else the form views'.
std::string StatusName(zbsStatus status);
}  // namespace ztr
