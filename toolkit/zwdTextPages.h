// Breaking a plain text into printer pages: paragraphs end at a line feed,
// a carriage return or a form feed; a paragraph longer than the print width
// is broken at its last blank or tab before the edge (inside a word when
// the word alone is too wide); a form feed ends its page. The measures are
// those of the printer font on the printer, in the printer's units.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/status.h"

struct zwdTextMeasure {
  int widths[256] = {};  // advance of each character
  int tabWidth = 0;      // a tab moves to the next multiple of this
  int lineHeight = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // the print area
};

using zwdTextPage = std::vector<std::string>;

// How many characters of text[0, count) fit the width, tabs going to the
// next multiple of the tab width from the line's start.
std::size_t zwdCharsThatFit(const char* text, std::size_t count, const zwdTextMeasure& measure, int width);

// Fills pages (emptied first) from the text. Out of memory stops the
// pagination with the pages built so far and answers zbs::kNoMemory.
ZBS_NODISCARD zbsStatus zwdPaginateText(const char* text, std::size_t length, const zwdTextMeasure& measure,
                                        std::vector<zwdTextPage>* pages);
