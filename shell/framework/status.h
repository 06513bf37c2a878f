// Status codes set by the application shell.
#pragma once

#include <string>

#include "foundation/status.h"

// Each row hands a constant's name, its number and a description to the macro given as X, so a
// code is added in this one place. Every row but the last needs its closing backslash, or the list
// ends there. The rows do not stand in numeric order.
#define ZAF_STATUS_LIST(X)                                                    \
  X(kTextCutShort, 140, "a stored text ended before the length it promised") \
  X(kNoProgramDir, 25009, "the program's directory cannot be read")           \
  X(kBitmapNotLoaded, 25002, "the bitmap cannot be loaded")                   \
  X(kFrameKindUnknown, 25003, "the frame kind is not one this window can be shown in") \
  X(kFrameNotPlaced, 25005, "the frame or bar could not be made or placed")  \
  X(kClipboardEmpty, 25006, "the clipboard holds no text")                    \
  X(kClipboardNoMemory, 25007, "no memory for the clipboard's text")          \
  X(kClipboardNotOpened, 25008, "the clipboard cannot be opened or refused the text") \
  X(kNotBuilt, 25011, "this application service is not built in this program yet") \
  X(kNoMediaPath, 25807, "the media path is not a directory")

namespace zaf {
// Makes the rows into codes of this namespace, such as zaf::kNoMediaPath for 25807, and the table
// StatusName searches.
ZBS_STATUS_TABLE(ZAF_STATUS_LIST, "zaf::");

// The shell's name of a status, else the shared name.
std::string StatusName(zbsStatus status);
}  // namespace zaf
