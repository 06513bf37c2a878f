// Private to winsvc: a recorded printer page and how it becomes the content
// of a PDF page.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/winsvc/winsvc.h"

class QPainter;

namespace ws {

// Pixels a blit left on the page: rows of 0xAARRGGBB at (x, y).
struct Snapshot {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// One page of a printer DC: its record, the pixels its blits left (by op
// index) and where its printable area lies on the paper.
struct RecordedPage {
  wsPageRecord record;
  std::map<std::size_t, Snapshot> snapshots;
  int offsetX = 0;  // dots
  int offsetY = 0;
};

// Draws a page's record on the painter of a PDF writer whose coordinates
// are the paper's dots; pixels (the page surface, width x height of the
// printable area) stand in for a page that is a picture.
void PaintRecordedPage(QPainter* painter, const RecordedPage& page, const std::uint32_t* pixels);

}  // namespace ws
