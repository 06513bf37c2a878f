// Small rectangle arithmetic shared by the drawing code. An empty rectangle
// is one without width or height; intersections that leave nothing are
// (0, 0, 0, 0).
#pragma once

#include <algorithm>

#include "platform/wincore/wintypes.h"

namespace zwdRect {

inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }
inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return Empty(r) ? RECT{0, 0, 0, 0} : r;
}
inline bool Meets(const RECT& a, const RECT& b) { return !Empty(Intersect(a, b)); }
inline RECT Offset(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
inline bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool IsZero(const RECT& r) { return Same(r, RECT{0, 0, 0, 0}); }

}  // namespace zwdRect
