// Rich text: documents of a small HTML subset (paragraphs, headings, lists,
// tables, bold, italic, code, links, pictures, class spans), laid out at a
// width and a zoom, and drawn through a DC's own steps.
//
// Qt lays the text out (line breaking, lists, tables, bidirectional text);
// nothing of it is seen here. The zoom scales the fonts, never the drawing:
// a document laid out at 128 % has 128 % fonts and lines broken for them.
// Drawing is ExtTextOut with the layout's character positions, fills for the
// highlights and the selection, and DIBs for pictures, so a printer DC's page
// keeps real text.
//
// A document loads nothing by itself: no file, no address, no style sheet.
// A picture is asked of the picture callback by its name, and only a plain
// name (letters, digits, "_", "-", "."; no path, no scheme) is ever asked
// for. Links are reported by their href, never opened.
//
// Positions are character positions in the document's text (UTF-16 units,
// as the layout counts them); the document's coordinates are pixels from
// its top-left corner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wingdi/wingdi.h"

struct wgRichTextObj;
using HRICHTEXT = wgRichTextObj*;

// The bytes of the picture of that name (PNG, BMP, JPEG); false when the
// document's owner has none.
using wgRichPictureFn = std::function<bool(const std::string& name, std::string* bytes)>;

// The faces (names as for CreateFont) and the size of the body text at 100 %.
struct wgRichTextFonts {
  std::string body = "Arial";
  std::string code = "Courier New";
  int em = 13;  // pixels
};

// A new document from UTF-8 HTML; null when Qt cannot be started. pictures
// may be empty (no pictures shown).
HRICHTEXT wgCreateRichText(std::string_view html, wgRichPictureFn pictures,
                           const wgRichTextFonts& fonts = wgRichTextFonts());
BOOL wgDestroyRichText(HRICHTEXT text);

// The colour of the text of class spans (<span class="name">): each call
// adds or replaces one rule of the document's style sheet and lays the text
// out again. The selection and the highlights are kept.
BOOL wgRichTextSetClassColour(HRICHTEXT text, const char* className, COLORREF colour);

// Draws every character (links and class spans too) in one colour;
// CLR_INVALID gives the text its own colours again.
BOOL wgRichTextSetInk(HRICHTEXT text, COLORREF colour);

// Lays the document out at width pixels (at least 1) and zoom percent
// (10-1000). Every query below answers for the last layout. The HTML is
// parsed at the first layout (or the first query), and again only for a new
// zoom or class colour: the same width and zoom lay nothing out again.
BOOL wgRichTextLayout(HRICHTEXT text, int width, int zoomPercent);
// The laid-out size in pixels (the height of all lines).
BOOL wgRichTextSize(HRICHTEXT text, SIZE* size);
// The number of character positions (the last one ends the text).
int wgRichTextLength(HRICHTEXT text);
// The whole text (paragraphs separated by "\n"), UTF-8.
BOOL wgRichTextPlainText(HRICHTEXT text, std::string* utf8);

// Draws the document with its top-left corner at (x, y) of the DC (logical
// units), only the lines that meet `area` (document pixels; null: all).
// Text is drawn in its own colours with a transparent background over what
// is there; highlights, then the selection, are filled under their text.
BOOL wgRichTextDraw(HRICHTEXT text, HDC dc, int x, int y, const RECT* area);

// The line at a vertical place: the position of its first character and the
// top of the line (document pixels). Past the end: the last line.
BOOL wgRichTextLineAt(HRICHTEXT text, int y, int* position, int* top);
// The top of the line holding a position.
BOOL wgRichTextLineTop(HRICHTEXT text, int position, int* top);

// What lies under a document point: the nearest position, whether the point
// is over a character (not margin or blank line end), and the index of the
// anchor there in wgRichTextAnchors's order (-1 none).
struct wgRichHit {
  int position = 0;
  bool overText = false;
  int anchor = -1;
};
BOOL wgRichTextHitTest(HRICHTEXT text, POINT point, wgRichHit* hit);

// The links in text order: the range of each and its href as written.
struct wgRichAnchor {
  int start = 0;
  int end = 0;
  std::string href;
};
BOOL wgRichTextAnchors(HRICHTEXT text, std::vector<wgRichAnchor>* anchors);

// The selection runs from its anchor end to its active end (either order;
// equal: nothing selected). Positions are clamped into the text.
BOOL wgRichTextSetSelection(HRICHTEXT text, int anchor, int active);
BOOL wgRichTextGetSelection(HRICHTEXT text, int* anchor, int* active);
// Selects the word holding a position (nothing when it is not in a word).
BOOL wgRichTextSelectWord(HRICHTEXT text, int position);
// Moves the active end by a key; extend keeps the anchor end, otherwise the
// selection collapses at the new place.
enum class wgRichMove : std::uint8_t { Left, Right, WordLeft, WordRight, Up, Down, LineStart, LineEnd, Start, End };
BOOL wgRichTextMoveSelection(HRICHTEXT text, wgRichMove move, bool extend);
// The selected text, UTF-8, paragraphs separated by "\n" ("" when none).
BOOL wgRichTextSelectedText(HRICHTEXT text, std::string* utf8);

// The rectangles (document pixels, one a line) a character range covers.
BOOL wgRichTextRangeRects(HRICHTEXT text, int start, int end, std::vector<RECT>* rects);
// The first whole-word match of `word` (case ignored) at or after `from`:
// FALSE when there is none.
BOOL wgRichTextFind(HRICHTEXT text, std::string_view word, int from, int* start, int* end);

// Ranges drawn on a fill of `fill` with their text in `ink` (replaces the
// earlier highlights; an empty list removes them).
struct wgRichRange {
  int start = 0;
  int end = 0;
};
BOOL wgRichTextSetHighlights(HRICHTEXT text, const std::vector<wgRichRange>& ranges, COLORREF fill, COLORREF ink);

// For tests: the number of live documents.
int wgRichTextLiveCount();
