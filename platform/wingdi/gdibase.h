// Basic drawing types shared by the platform layers: rectangles, sizes,
// colour references and the rectangle helpers. POINT, BOOL and UINT come
// from the window core.
#pragma once

#include <cstdint>

#include "platform/wincore/wincore.h"

// The basic types and handles come from the window core; only the drawing
// layer's own additions are defined here.
#include "platform/wincore/wintypes.h"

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
// number x numerator / denominator with a 64-bit product, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit an int.
int MulDiv(int number, int numerator, int denominator);
