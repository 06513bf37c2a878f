// The page language of form-library sources: the parsed model of a form's
// page layout (`page` sections of a group). pages.h compiles it into the
// layout blocks; docs/formlib.md describes the language.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace formlibtool {

// A text element: one or more lines, each with its forms-font style.
struct PageText {
  int line = 0;
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::pair<int, std::string>> lines;  // style, text
  int align = 0;    // 0 left, 1 right, 2 centre, 3 justified
  int setting = 0;  // the second setting (options bits 4-5)
  int byte2 = 0;
  bool single = false;  // drawn as one line
};

// A line of one of the four kinds.
struct PageRule {
  int line = 0;
  bool vertical = false;
  bool second = false;  // the second kind
  int x = 0, y = 0, length = 0;
  int width = 1;  // width code 0-13
  int style = 0;  // 0-15
  int flags = 0;  // 0x08 start not adjusted, 0x80 end not adjusted
  int extra = 0;
};

struct PageBox {
  int line = 0;
  int x = 0, y = 0, w = 0, h = 0;
  int edges = 0xF0;  // 0x10 top, 0x20 left, 0x40 bottom, 0x80 right
  int shade = 0;     // 0-15
  int width = 2;     // width code of the edges
};

struct PageBitmapPlace {
  int line = 0;
  std::string name;
  int x = 0, y = 0;
};

// The place of a field outside tables.
struct PageField {
  int line = 0;
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
  int kind = 4;  // 4: by the field's value type
  int value = 0;
};

struct PageColumn {
  int line = 0;
  std::string name;
  int x = 0, w = 0;  // from the row cell's left edge
  int kind = 4;      // as a field's place: 4 by the value type, 2 a check box
  int value = 0;
};

// A table place: rows first..last of a table, running down or across,
// spread over the place or scrolled in a window.
struct PageTable {
  int line = 0;
  std::string name;  // the table field (the table's key)
  int x = 0, y = 0;
  int first = 1, last = 1;
  bool across = false;
  bool scroll = false;
  int gap = 0;
  int rowHeight = 0;  // height of a row cell (its width when the rows run across)
  std::vector<PageColumn> columns;
};

// A horizontal section of the page.
struct PageBand {
  int line = 0;
  int height = 0;
  int kind = 0;  // 0 always shown, 1 collapsible, 2 a statement area
  bool newSheet = false;  // begins a printed page
  bool landscape = false;  // the printed page it begins is landscape
  std::vector<PageText> texts;
  std::vector<PageRule> rules;
  std::vector<PageBox> boxes;
  std::vector<PageBitmapPlace> bitmaps;
  std::vector<PageField> fields;
  std::vector<PageTable> tables;
};

struct PageImage {
  int line = 0;
  std::string name;
  int word = 0;
  int width = 0;
  std::vector<std::string> rows;  // '#' set, anything else clear
};

struct PageSource {
  int line = 0;
  int layout = 1;
  int width = 0;        // page width in page units
  int resolution = 0;   // page units per inch, both ways
  int coords = 2;       // coordinate width in bytes
  int flag = 0;         // header word 5
  std::vector<PageBand> bands;
  std::vector<PageImage> images;
  // Stops given by the source: lines of field names in entry order; empty
  // when the order follows from the places.
  std::vector<std::pair<int, std::vector<std::string>>> stopLines;
};

}  // namespace formlibtool
