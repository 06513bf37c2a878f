// Status codes of the help titles: opening, reading, querying and writing a
// title file.
#pragma once

#include <string>

#include "foundation/status.h"

// One row per status: the constant, its number, its description. The rows are not in number order,
// so check the whole list before giving a new row a number, and end each row but the last with a
// backslash. Several codes cover more than one cause in the reader: kNotATitle is both a foreign
// application id and a version below 1, kTitleNotFound is also what SQLITE_CANTOPEN becomes, and
// kBadSchema also comes from a statement that does not compile against the file's tables.
#define ZHP_STATUS_LIST(X)                                                                             \
  X(kNotOpen, 10250, "no title is open")                                                               \
  X(kAlreadyOpen, 25744, "a title is already open in this title object")                              \
  X(kNoContents, 25077, "the title names no contents topic")                                           \
  X(kTooManyTopics, 25080, "a query matched more than 50 topics")                                      \
  X(kTitleNotFound, 25700, "the title file cannot be found")                                           \
  X(kNotATitle, 25730, "the file is not a help title (another database or application)")               \
  X(kTitleTooNew, 25731, "the title was written by a newer program")                                   \
  X(kBadSchema, 25732, "the title's tables are not the ones this program writes")                      \
  X(kTitleDamaged, 25733, "the title file is damaged")                                                 \
  X(kTitleReadFailed, 25734, "the title file could not be read")                                       \
  X(kTextTooLong, 25735, "a text of the title is longer than its limit")                               \
  X(kNoContext, 25736, "the title has no such context")                                                \
  X(kNoTopic, 25737, "the title has no such topic or address")                                         \
  X(kDuplicateContext, 25738, "two topics name the same context")                                      \
  X(kHashCollision, 25739, "two context names have the same address")                                  \
  X(kBadName, 25740, "a name that is empty, not plain or unusable as an address")                      \
  X(kTitleWriteFailed, 25741, "the title file could not be written")                                   \
  X(kNoMedia, 25742, "the title holds no such picture")                                               \
  X(kStopped, 25743, "the title's progress callback stopped the query")

namespace zhp {
// The constants used as zhp::kNotOpen and the like, and the kStatusTable that StatusName searches,
// come from this expansion, so a row added to the list reaches both.
ZBS_STATUS_TABLE(ZHP_STATUS_LIST, "zhp::");

// The help titles' name of a status, else the shared name.
std::string StatusName(zbsStatus status);
}  // namespace zhp
