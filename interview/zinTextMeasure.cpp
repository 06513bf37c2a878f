#include "interview/zinTextMeasure.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {
std::uint16_t Clamp16(std::uint32_t value) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::uint16_t>::max()));
}
}  // namespace

zinTextBlock zinMeasureWrappedText(const zinTextMeasure& measure, const char* text, std::uint16_t maxWidth) {
  if (text == nullptr) text = "";
  const std::size_t length = std::strlen(text);
  const std::uint32_t limit = maxWidth == 0 ? std::numeric_limits<std::uint32_t>::max() : maxWidth;
  std::uint32_t widest = 0;
  std::uint32_t lines = 0;

  std::size_t start = 0;
  while (true) {
    // One line from `start`: as many characters as fit, broken at the last
    // blank when the line ends inside a word.
    std::size_t end = start;
    std::size_t lastBlank = std::string::npos;
    while (end < length && text[end] != '\n') {
      if (measure.GetTextWidth(text + start, end - start + 1) > limit) break;
      if (text[end] == ' ') lastBlank = end;
      ++end;
    }
    std::size_t next = end;
    if (end < length && text[end] != '\n') {
      if (text[end] == ' ') {
        next = end;  // breaks exactly at a blank
      } else if (lastBlank != std::string::npos) {
        end = lastBlank;
        next = lastBlank;
      } else if (end == start) {
        end = start + 1;  // a character wider than the line goes on its own
        next = end;
      }
    }
    // Trailing blanks of the line take no room.
    std::size_t shown = end;
    while (shown > start && text[shown - 1] == ' ') --shown;
    widest = std::max(widest, measure.GetTextWidth(text + start, shown - start));
    ++lines;

    if (next >= length) break;
    if (text[next] == '\n') {
      start = next + 1;
    } else {
      start = next;
      while (start < length && text[start] == ' ') ++start;
      if (start >= length) break;
    }
  }
  return {Clamp16(widest), Clamp16(std::uint32_t{lines} * measure.GetLineHeight()), Clamp16(lines)};
}
