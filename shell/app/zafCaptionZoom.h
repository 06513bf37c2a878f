// The caption zoom: a small captioned box slides from the top corner of a
// window toward its centre, then grows until it covers the window; the
// desk calculator opens with it.
#pragma once

#include <vector>

#include "platform/wincore/wincore.h"

// What the zoom is worked out from: the window's rectangle in its parent's
// coordinates, the caption height, the icon size and the dialog frame
// width.
struct zafZoomMetrics {
  RECT window{};
  int captionHeight = 0;
  int iconWidth = 0;
  int iconHeight = 0;
  int frameWidth = 0;
};

// The boxes the zoom shows in order (the start box first), each {left, top,
// right, bottom} in the parent's coordinates.
std::vector<RECT> zafCaptionZoomSteps(const zafZoomMetrics& metrics, bool fromRight);

// Shows the zoom over the window's parent with a temporary caption window
// of the fill colour and the window's caption, then removes it. Nothing
// without a parent or when the temporary window cannot be made.
void CaptionZoom(HWND window, COLORREF fill, COLORREF text, bool fromRight);
