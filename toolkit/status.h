// Status codes set by the window and control toolkit. 10250 is the
// drawing layer's own "unusable picture or device" answer; the form
// library's table gives the same number to a missing page device, which is
// the same kind of failure one layer down. Resources and DCs that cannot be
// had answer the shared 149.
#pragma once

#include <string>

#include "foundation/status.h"

#define ZWD_STATUS_LIST(X)                                                                   \
  X(kBadImage, 10250, "a malformed or unusable picture, file or palette, or no device")      \
  X(kNoWindow, 10251, "the window cannot be created")                                      \
  X(kPrintNotBound, 10252, "printing a list waits for the program's print sessions")      \
  X(kSplashNotCreated, 25012, "the splash window cannot be created")                         \
  X(kFontNotMade, 25013, "a font of a text context cannot be made")                         \
  X(kPageWindowNotMade, 25014, "the window of a text page view cannot be created")

namespace zwd {
ZBS_STATUS_TABLE(ZWD_STATUS_LIST, "zwd::");

// The toolkit's name of a status, else the shared name.
std::string StatusName(zbsStatus status);
}  // namespace zwd
