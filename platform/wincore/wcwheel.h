// The mouse wheel: its message and the input of a turn.
#pragma once

#include "platform/wincore/wintypes.h"

// HIWORD(wParam) the signed distance in WHEEL_DELTA steps (away from the user
// positive), LOWORD the MK_ keys; lParam the pointer's screen point. A window
// that leaves it to DefWindowProc passes it up to its parent.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr int WHEEL_DELTA = 120;

// A turn of the wheel by `delta` (WHEEL_DELTA a notch) with the pointer at a
// screen point: WM_MOUSEWHEEL goes to the focus window, else to the window
// under the point.
void wcInjectWheel(int delta, POINT screen);
