// Styles of the static control beyond those of winctl.h.
#pragma once

#include "platform/wincore/wintypes.h"

// A path too long for the static shows on one line with its middle
// replaced by "..." (its first folder and its last folders stay, or only
// the end of its last name); the window text keeps the whole path.
inline constexpr DWORD SS_PATHELLIPSIS = 0x8000;
