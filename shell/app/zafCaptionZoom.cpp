/*
 * Draws an opening animation for a window: a small captioned frame slides from a top corner toward
 * the middle and then grows toward the window's size. The boxes are worked out first from plain
 * measurements, without touching a window, and CaptionZoom then moves one temporary frame through
 * them. Both parts use the parent's client coordinates.
 */
#include "shell/app/zafCaptionZoom.h"

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/alloc.h"
#include "toolkit/zwdShared.h"

namespace {

RECT Box(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

}  // namespace

std::vector<RECT> zafCaptionZoomSteps(const zafZoomMetrics& m, bool fromRight) {
  const int left = m.window.left;
  const int top = m.window.top;
  const int width = m.window.right - m.window.left;
  const int height = m.window.bottom - m.window.top;
  std::vector<RECT> steps;
  // An empty window gives no steps, and CaptionZoom must stop on that before it reads the first
  // one.
  if (width <= 0 || height <= 0) return steps;
  // At least one pixel a step, so that every loop ends.
  const int dx = std::max(1, m.iconWidth / 2 + m.frameWidth);
  const int dy = std::max(1, m.iconHeight / 2);
  double sx = std::max(1, dx / 2);
  double sy = std::max(1, dx / 2);
  int boxWidth = width / 5;
  int boxHeight = m.captionHeight + dy;
  int x = fromRight ? left + width - boxWidth : left;
  int y = top;
  steps.push_back(Box(x, y, boxWidth, boxHeight));

  // Slide down and toward the centre, a step taller every second step.
  for (int step = 0;; ++step) {
    const int xTarget = left + (width - boxWidth) / 2;
    const bool centred = fromRight ? x <= xTarget : x >= xTarget;
    // The slide ends at whichever comes first, the horizontal centre or the vertical one.
    if (centred || y > top + (height - boxHeight) / 2) {
      const int h = width - boxWidth;
      const int v = height - boxHeight;
      // The axis with more distance left grows faster, so both finish at about the same time: with
      // 320 pixels left across, 217 down and a speed of 9, sx becomes 13.27 and the box widens by
      // 13 a side.
      if (v > 0 && v < h) sx = sx * h / v;
      else if (h > 0 && h < v) sy = sy * v / h;
      break;
    }
    y += dy;
    x += fromRight ? -dx : dx;
    if (step % 2 == 1) boxHeight += dy;
    steps.push_back(Box(x, y, boxWidth, boxHeight));
  }

  // Grow until the box reaches the window's left or top edge.
  const int growX = std::max(1, static_cast<int>(sx));
  const int growY = std::max(1, static_cast<int>(sy));
  for (;;) {
    y -= growY;
    boxWidth += 2 * growX;
    x -= growX;
    // The box that would touch the edge is not added.
    if (x <= left || y <= top) break;
    boxHeight += 2 * growY;
    steps.push_back(Box(x, y, boxWidth, boxHeight));
  }
  return steps;
}

void CaptionZoom(HWND window, COLORREF fill, COLORREF /*text*/, bool fromRight) {
  HWND parent = GetParent(window);
  if (window == nullptr || parent == nullptr) return;
  RECT rect{};
  GetWindowRect(window, &rect);
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ScreenToClient(parent, &corners[0]);
  ScreenToClient(parent, &corners[1]);
  zafZoomMetrics metrics;
  metrics.window = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  metrics.captionHeight = GetSystemMetrics(SM_CYCAPTION);
  metrics.iconWidth = GetSystemMetrics(SM_CXICON);
  metrics.iconHeight = GetSystemMetrics(SM_CYICON);
  metrics.frameWidth = GetSystemMetrics(SM_CXDLGFRAME);
  const std::vector<RECT> steps = zafCaptionZoomSteps(metrics, fromRight);
  if (steps.empty()) return;
  char caption[256] = {};
  GetWindowText(window, caption, sizeof caption);
  zbsStatus status = 0;
  const RECT& first = steps.front();
  std::unique_ptr<zwdZoomFrameWindow> frame = zbs::New<zwdZoomFrameWindow>(
      &status, &status, first.left, first.top, first.right - first.left, first.bottom - first.top, parent, caption,
      fill, nullptr);
  // A failure only skips the animation; the window itself is unaffected.
  if (frame == nullptr || status != 0 || frame->GetSafeHwnd() == nullptr) return;
  ShowWindow(frame->GetSafeHwnd(), SW_SHOWNA);
  for (const RECT& box : steps) {
    SetWindowPos(frame->GetSafeHwnd(), nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Painting is forced here because no messages are handled during the loop; otherwise the
    // intermediate boxes might not appear.
    UpdateWindow(frame->GetSafeHwnd());
  }
  // The window goes first, while its object still exists; the unique_ptr then frees the object.
  frame->DestroyWindow();
}
