// The title runtime's display: one region of one topic of an open title,
// laid out as rich text (platform/wingdi/wgrichtext.h) at the window's width
// and a magnification, scrolled in pixels, with the selection, the hits of a
// query as highlights, hotspots (the topic's links) and the focus among
// them. docs/help.md maps each operation to the entry point it stands for.
//
// A place is (address, region, scroll offset): the region is the topic's
// scrolling text (its body) or its non-scrolling region (the heading strip);
// the scroll offset is the character position of the first line shown, so a
// place survives a new width or magnification. Positions and ranges are
// 64-bit inside; the answers are clamped to 32 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wingdi/wgrichtext.h"
#include "platform/wincore/wincore.h"

struct zmvHitList;

// The runtime's error words (the err arguments).
namespace zmvRtError {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kNoHighlight = 1030;  // no highlight of that index
inline constexpr std::uint16_t kScrollEnd = 1033;    // the scroll is at its end
inline constexpr std::uint16_t kNoTopic = 1040;      // no topic shown, or none at that address
}  // namespace zmvRtError

// A hotspot under a point: kind 0 a macro (text: the link as written), 1 a
// jump and 2 a popup (hash: the target context's address); rect in client
// coordinates.
struct zmvRtHotspot {
  int kind = 0;
  RECT rect;
  std::uint32_t hash = 0;
  std::string text;
};

// What lies under a point.
struct zmvRtPointInfo {
  bool hotspot = false;
  bool overText = false;
};

// The words of a query found in one topic (a highlight set).
struct zmvRtHighlightSet {
  std::int32_t topic = 0;
  std::vector<std::string> words;
};

class zmvRtDisplay {
 public:
  // The blank border around a topic's text, in pixels.
  static constexpr int kMargin = 4;

  // A display of an open title; TitleValid() tells whether it has one.
  explicit zmvRtDisplay(std::uint32_t title);
  ~zmvRtDisplay();
  zmvRtDisplay(const zmvRtDisplay&) = delete;
  zmvRtDisplay& operator=(const zmvRtDisplay&) = delete;

  bool TitleValid() const;
  bool SetWindow(HWND window);
  HWND GetWindow() const { return m_window; }
  // Lays the topic out for the rectangle (null: the window's client area).
  bool Realize(const RECT* rect);
  // Draws the part of the realised topic inside rect (client coordinates,
  // null: all) on the DC.
  bool ApplyToDC(HDC dc, const RECT* rect);
  // Draws the topic laid out at the rectangle's width, its fonts scaled to
  // the printer's resolution, from the document offset `from` (a page's
  // start) inside the rectangle of a printer page: the whole lines that fit.
  // height (may be null): the height printed, at most the rectangle's.
  bool Print(HDC dc, const RECT& rect, int* height = nullptr, int from = 0);
  // The height of the topic printed at the width on the DC.
  int PrintHeight(HDC dc, int width) const;
  // The document offsets where the printed pages start: the first page
  // firstHeight high, the others pageHeight; a page ends before the line
  // that would not fit whole (a line higher than a page is cut). At most
  // kMaxPrintPages.
  std::vector<int> PrintPageStarts(HDC dc, int width, int firstHeight, int pageHeight) const;
  static constexpr std::size_t kMaxPrintPages = 500;

  // The place shown: kNoAddress when none.
  void GetAddress(std::uint32_t* address, bool* scrolling, std::int32_t* scroll) const;
  // Shows a place: false when the title has no topic at the address.
  bool SetAddress(std::uint32_t address, bool scrolling, std::int32_t scroll);
  std::int32_t TopicNumber() const { return m_topic; }  // -1 none
  const std::string& Name() const { return m_name; }
  const std::string& Data() const { return m_data; }
  // The address of the topic before or after the shown one; kNoAddress at
  // the title's ends.
  std::uint32_t Neighbour(bool previous) const;
  bool HasNonScrollingRegion() const { return m_hasUpper; }

  int GetMagnifier() const { return m_zoom; }
  bool SetMagnifier(int percent);
  void SetTextColor(COLORREF colour);
  // The look of highlights: their text colour on a fill.
  void SetHighlightLook(COLORREF ink, COLORREF fill);
  bool SetCharStyle(const char* className, COLORREF colour);

  // The layout's size with its margins, the scroll ranges (0 when it fits)
  // and positions.
  SIZE GetSize() const;
  SIZE GetScrollSizes() const;
  int GetXScrollPos() const { return m_x; }
  int GetYScrollPos() const { return m_y; }
  // Scrolls by a scroll-bar code (0 line up, 1 line down, 2 page up, 3 page
  // down, 4 to position, 5 track, 6 top, 7 bottom): the new position, or -1
  // with *err 1033 when it cannot move that way. delta: the pixels the
  // picture moves (down positive); the bands: the pixels to repaint at the
  // top or bottom after moving it.
  int ScrollY(int* delta, int* topBand, int* bottomBand, int code, int position, std::uint16_t* err);
  int ScrollX(int* delta, int code, int position, std::uint16_t* err);

  // What lies under a client point, and the hotspot there; false when the
  // point is outside the topic.
  bool PointInfo(POINT point, zmvRtPointInfo* info, zmvRtHotspot* hotspot) const;

  bool IsSelected() const;
  // mode 1: a selection from the point (extend: to it); 2: the word there.
  void SelectPoint(int mode, POINT point, bool extend);
  // Codes 2 up, 3 down, 4 left, 5 right, 6 home, 7 end; false for others.
  bool SelectKey(int code, bool shift);
  std::string SelectedText() const;

  // The query's words in a topic, set as the shown topic's highlights.
  static bool HighlightsInTopic(const zmvHitList& hits, std::int32_t topic, zmvRtHighlightSet* set);
  bool SetHighlights(const zmvRtHighlightSet& set);
  void ClearHighlights();
  std::int32_t HighlightCount() const { return static_cast<std::int32_t>(m_highlights.size()); }
  // The highlight's first rectangle in client coordinates.
  bool HighlightRect(std::int32_t index, RECT* rect) const;
  // Scrolls so that the highlight shows (no move when it shows already).
  bool ScrollToHighlight(std::int32_t index, std::uint16_t* err);

  // Moves the keyboard focus to the next (previous) hotspot, wrapping.
  bool MoveFocus(bool forward);
  // The focused hotspot's index, -1 none.
  int FocusedHotspot() const { return m_focus; }

 private:
  bool Load(std::int32_t topic, bool scrolling);
  wgRichPictureFn Pictures() const;
  // The topic's rich text for a printer DC, laid out at the width; null
  // when it cannot be made.
  HRICHTEXT MakePrintText(HDC dc, int width) const;
  // Lays the text out in the rectangle's width. With keepPlace, after the
  // reader scrolled, the text shows the same relative place as where the
  // reader left it (the position over the text's height then, at the new
  // height); otherwise the character at the top line stays at the top.
  void Relayout(bool keepPlace = false);
  // The place shown is where the reader left the text.
  void RememberPlace();
  void ClampScroll();
  int LineStep() const;
  std::int64_t RangeY() const;
  std::int64_t RangeX() const;
  // Where the document's top-left corner is in client coordinates.
  int OriginX() const { return m_rect.left + kMargin - m_x; }
  int OriginY() const { return m_rect.top + kMargin - m_y; }
  void KeepTopLine();

  std::uint32_t m_title;
  HWND m_window = nullptr;
  HRICHTEXT m_text = nullptr;
  std::string m_html;
  std::int32_t m_topic = -1;
  std::uint32_t m_address = 0xFFFFFFFF;
  bool m_scrolling = true;
  bool m_hasUpper = false;
  std::string m_name;
  std::string m_data;
  RECT m_rect{};
  int m_zoom = 100;
  int m_x = 0;
  int m_y = 0;
  std::int32_t m_topPosition = 0;  // the character at the top line
  // Where the reader scrolled the text to: the vertical position and the
  // text's height then (0: the reader has not scrolled since the place was
  // given by its line). Laying the text out again in a new rectangle does
  // not move it, so that a pass through a size where the text fits (the
  // scroll bars hidden) keeps the place.
  std::int64_t m_placeY = 0;
  std::int64_t m_placeHeight = 0;
  COLORREF m_ink = CLR_INVALID;
  COLORREF m_highlightInk = 0;
  COLORREF m_highlightFill = RGB(255, 255, 0);
  std::vector<std::pair<std::string, COLORREF>> m_styles;
  std::vector<wgRichRange> m_highlights;
  int m_focus = -1;
};
