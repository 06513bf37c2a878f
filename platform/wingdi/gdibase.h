// The rectangle helpers of the drawing layer. RECT, SIZE, POINT, colour
// references and the integer types come from the window core
// (platform/wincore/wintypes.h).
#pragma once

#include <cstdint>

#include "platform/wincore/wincore.h"

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rc);
BOOL IsRectEmpty(const RECT* rc);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL CopyRect(RECT* dst, const RECT* src);
// The overlap of a and b; false (and an empty result) when they do not meet.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
// The smallest rectangle holding both (an empty one counts for nothing).
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rc, int dx, int dy);
BOOL InflateRect(RECT* rc, int dx, int dy);
BOOL PtInRect(const RECT* rc, POINT pt);
