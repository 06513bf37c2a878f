// Measuring the texts of interview controls.
//
// The layout engine takes the size of every control from the interview
// screens, which know their fonts. They measure through zinTextMeasure (the
// screens answer it from the font of the control; tests use fixed character
// widths), and zinMeasureWrappedText breaks a long text into lines that fit
// the width a control may take, as a multi-line static control shows it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/status.h"

class zinItem;

class zinTextMeasure {
 public:
  virtual ~zinTextMeasure() = default;
  // The width of `length` characters of the text, in layout units.
  virtual std::uint32_t GetTextWidth(const char* text, std::size_t length) const = 0;
  // The height of one line.
  virtual std::uint16_t GetLineHeight() const = 0;
};

// The size of a text broken into lines.
struct zinTextBlock {
  std::uint16_t width = 0;   // the widest line
  std::uint16_t height = 0;  // lines x line height
  std::uint16_t lines = 0;
};

// Breaks the text into lines at most maxWidth wide: at blanks where it can,
// inside a word that is wider than a line on its own; a line feed always
// starts a new line. Blanks at a break are dropped. An empty text is one
// empty line. A maxWidth of 0 means no limit.
zinTextBlock zinMeasureWrappedText(const zinTextMeasure& measure, const char* text, std::uint16_t maxWidth);

// Sizes the control of one item: the interview screens answer it from the
// item's kind and texts; the layout asks it for every leaf.
class zinControlMeasure {
 public:
  virtual ~zinControlMeasure() = default;
  // The control's width and height for the item when it may be at most
  // maxWidth wide.
  virtual void MeasureControl(zbsStatus* status, zinItem* item, std::uint16_t maxWidth, std::uint16_t* width,
                              std::uint16_t* height) = 0;
};
