// Status codes of the help library: the help target, the help window and
// the places and links it keeps.
#pragma once

#include <string>

#include "foundation/status.h"

// Keeps the help library's status codes in one list of name, number and text, so that the three
// cannot drift apart. ZBS_STATUS_TABLE expands the list inside namespace zmv, and the rest of the
// library returns the codes as zmv::kNoPlace and the like, with 0 for success. A new code needs
// one more X row here. The rows are not in numeric order, so nothing may rely on their position.
#define ZMV_STATUS_LIST(X)                                                                             \
  X(kShortDescriptor, 3, "a clip descriptor of 4 characters or fewer")                                 \
  X(kNoContext, 149, "no device context for the off-screen image of a pane")                          \
  X(kNoPlace, 10250, "no entry, place, pane or link to act on, or a link that is not kept")            \
  X(kNoHelp, 11312, "no help for this kind, form or name")                                             \
  X(kEmptyEntry, 25075, "an information entry with an empty caption (skipped)")                       \
  X(kNoShownPlace, 25076, "the shown place cannot be read or set, or there is no topic there")          \
  X(kNoChange, 25078, "nothing to change: the same place or magnification")                            \
  X(kScrollEnd, 25079, "a scroll reached the end of the topic")                                        \
  X(kNoPaneWindow, 25014, "the window of a topic pane cannot be created")                              \
  X(kNoHelpWindow, 25422, "the help window could not be made")                                         \
  X(kNoHelpTarget, 25424, "no return document or help target to ask")                                 \
  X(kNotBuilt, 25425, "this part of the help window is not built yet")                                \
  X(kUnreadFile, 25426, "the bookmark file was not read, so it is not written")                        \
  X(kNoTitleFile, 25700, "the help title's file is not there and no other media path was given")      \
  X(kTooManyBookmarks, 25900, "the list holds 19 bookmarks: no more is added")

namespace zmv {
// The expansion has to stand in this namespace: callers write the codes with zmv::, and StatusName
// finds kStatusTable here without a qualifier.
ZBS_STATUS_TABLE(ZMV_STATUS_LIST, "zmv::");

// The help library's name of a status, else the shared name.
std::string StatusName(zbsStatus status);
}  // namespace zmv
