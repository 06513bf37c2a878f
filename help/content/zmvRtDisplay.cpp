/*
 * Shows one topic as a laid-out rich-text document: SetAddress picks the topic and place, Load
 * builds the document, Relayout fits it to the pane, and drawing, scrolling and hit testing work
 * from the resulting offsets. The vertical place is held as the pixel offset m_y, as the character
 * position of the top line, and as the offset and height remembered at a scroll, and code that
 * moves the view must keep these in step. Printing lays out a document of its own and leaves this
 * state alone.
 */
#include "help/content/zmvRtDisplay.h"

#include <algorithm>
#include <climits>

#include "foundation/alloc.h"
#include "help/titles/schema.h"
#include "help/titles/zhpTitleFile.h"
#include "help/content/zmvRuntime.h"

namespace {

// Saturates instead of wrapping, so offsets worked out in 64 bits stay in order when stored as
// int.
int Clamp32(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

bool StartsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

}  // namespace

zmvRtDisplay::zmvRtDisplay(std::uint32_t title) : m_title(title) {}

zmvRtDisplay::~zmvRtDisplay() {
  if (m_text) wgDestroyRichText(m_text);
}

bool zmvRtDisplay::TitleValid() const { return zmvRt::TitleValid(m_title); }

bool zmvRtDisplay::SetWindow(HWND window) {
  if (!TitleValid() || !::IsWindow(window)) return false;
  m_window = window;
  return true;
}

wgRichPictureFn zmvRtDisplay::Pictures() const {
  // The title's own pictures, by name, while it is open.
  return [title = m_title](const std::string& name, std::string* bytes) {
    // The title is looked up by number at each call, so the callback holds no file pointer that
    // could outlive the open title.
    const zhpTitleFile* source = zmvRt::TitleFile(title);
    return source && source->ReadMedia(name, bytes) == zbs::kOk;
  };
}

bool zmvRtDisplay::Load(std::int32_t topic, bool scrolling) {
  const zhpTitleFile* file = zmvRt::TitleFile(m_title);
  if (!file) return false;
  zhpTopic read;
  if (file->ReadTopic(topic, &read) != zbs::kOk) return false;
  // The new document is made before the old one is destroyed, so a failed load leaves the shown
  // topic and its state untouched.
  HRICHTEXT made = wgCreateRichText(scrolling ? read.body : read.upper, Pictures());
  if (!made) return false;
  if (m_text) wgDestroyRichText(m_text);
  m_text = made;
  m_html = scrolling ? read.body : read.upper;
  m_topic = topic;
  m_scrolling = scrolling;
  m_hasUpper = !read.upper.empty();
  m_name = std::move(read.name);
  m_data = std::move(read.data);
  // The ranges and the focus index belong to the old document's text and mean nothing in the new
  // one.
  m_highlights.clear();
  m_focus = -1;
  (void)wgRichTextSetInk(m_text, m_ink);  // a live document: cannot fail
  // A new document starts without the colours set earlier; m_styles carries them from topic to
  // topic.
  for (const auto& [name, colour] : m_styles) (void)wgRichTextSetClassColour(m_text, name.c_str(), colour);
  return true;
}

void zmvRtDisplay::Relayout(bool keepPlace) {
  if (!m_text) return;
  // The margins come off both sides; a pane narrower than them still gets a width of 1.
  int width = std::max<LONG>(1, m_rect.right - m_rect.left - 2 * kMargin);
  (void)wgRichTextLayout(m_text, width, m_zoom);  // width and zoom are in range here
  // An offset of 300 remembered at a height of 1000 becomes 450 when the text grows to 1500. The
  // remembered pair itself is not changed here, so repeated resizing adds up no rounding errors
  // and going back to the old width gives the old place.
  if (keepPlace && m_placeHeight > 0) {
    // The same relative place: a width that makes the text longer or
    // shorter moves the position with it.
    m_y = Clamp32(m_placeY * GetSize().cy / m_placeHeight);
    ClampScroll();
    KeepTopLine();
    return;
  }
  // A place given by its line (a topic shown, a bookmark, another
  // magnification) keeps that line at the top.
  if (!keepPlace) m_placeHeight = 0;
  int top = 0;
  if (wgRichTextLineTop(m_text, m_topPosition, &top)) m_y = top;
  // Clamping may move m_y off that line, but m_topPosition stays, so a later layout can still
  // bring the line to the top.
  ClampScroll();
}

void zmvRtDisplay::RememberPlace() {
  m_placeY = m_y;
  m_placeHeight = m_text ? GetSize().cy : 0;
}

// The furthest scroll offset: a document 1000 high, margins included, in a pane of 400 gives 600,
// and one that fits gives 0.
std::int64_t zmvRtDisplay::RangeY() const {
  SIZE size = GetSize();
  return std::max<std::int64_t>(0, std::int64_t{size.cy} - (std::int64_t{m_rect.bottom} - m_rect.top));
}

std::int64_t zmvRtDisplay::RangeX() const {
  SIZE size = GetSize();
  return std::max<std::int64_t>(0, std::int64_t{size.cx} - (std::int64_t{m_rect.right} - m_rect.left));
}

void zmvRtDisplay::ClampScroll() {
  m_y = Clamp32(std::clamp<std::int64_t>(m_y, 0, RangeY()));
  m_x = Clamp32(std::clamp<std::int64_t>(m_x, 0, RangeX()));
}

// Stores the top line as a character position, which stays good when a new width or zoom moves
// every pixel offset.
void zmvRtDisplay::KeepTopLine() {
  int position = 0, top = 0;
  if (m_text && wgRichTextLineAt(m_text, m_y, &position, &top)) m_topPosition = position;
}

// Adding 50 rounds to the nearest pixel: 16 at 100 percent, 24 at 150, and never less than 1, so a
// line step always moves.
int zmvRtDisplay::LineStep() const { return std::max(1, (16 * m_zoom + 50) / 100); }

bool zmvRtDisplay::Realize(const RECT* rect) {
  // A given rectangle is enough without a window; the window is needed only to ask for its client
  // area.
  if (!m_window && !rect) return false;
  RECT r{};
  if (rect) r = *rect;
  else if (!::GetClientRect(m_window, &r)) return false;
  m_rect = r;
  Relayout(true);
  return true;
}

bool zmvRtDisplay::ApplyToDC(HDC dc, const RECT* rect) {
  if (!dc) return false;
  if (!m_text) return true;  // nothing shown yet: nothing to draw
  RECT area = rect ? *rect : m_rect;
  // The area to draw, turned from pane into document coordinates by taking the origin off.
  RECT document{area.left - OriginX(), area.top - OriginY(), area.right - OriginX(), area.bottom - OriginY()};
  if (!wgRichTextDraw(m_text, dc, OriginX(), OriginY(), &document)) return false;
  // DrawFocusRect inverts pixels, so drawing it twice on the same place removes it; the background
  // must be painted afresh before each call.
  if (m_focus >= 0) {
    std::vector<wgRichAnchor> anchors;
    std::vector<RECT> rects;
    if (wgRichTextAnchors(m_text, &anchors) && m_focus < static_cast<int>(anchors.size()) &&
        wgRichTextRangeRects(m_text, anchors[static_cast<std::size_t>(m_focus)].start,
                             anchors[static_cast<std::size_t>(m_focus)].end, &rects))
      for (RECT r : rects) {
        ::OffsetRect(&r, OriginX(), OriginY());
        ::DrawFocusRect(dc, &r);
      }
  }
  return true;
}

namespace {

// Where the page after the one starting at `from` starts: before the first
// line that does not fit whole in height, or at `total` after the end.
int NextPageStart(HRICHTEXT page, int from, int height, int total) {
  // At least one pixel is added, so the next start lies past `from` and a loop over pages ends.
  const int end = from + std::max(1, height);
  if (end >= total) return total;
  int position = 0;
  int top = 0;
  // From 0 with a height of 1000, a line starting at 990 and running past 1000 moves whole to the
  // next page, which starts at 990. A line that began at or before `from` is taller than the page
  // and is cut at the end instead.
  if (wgRichTextLineAt(page, end, &position, &top) && top > from && top <= end) return top;
  return end;
}

}  // namespace

// The caller owns the document and must destroy it. The screen's document is not used because
// printing needs another width and font size, and laying it out again would move the reader's
// place.
HRICHTEXT zmvRtDisplay::MakePrintText(HDC dc, int width) const {
  if (!dc || !m_text) return nullptr;
  // The text as large on the page as on a 96-dpi screen.
  wgRichTextFonts fonts;
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  // An em of 16 becomes 100 on a 600-dpi printer.
  if (dpi > 0) fonts.em = std::max(1, fonts.em * dpi / 96);
  HRICHTEXT page = wgCreateRichText(m_html, Pictures(), fonts);
  if (!page) return nullptr;
  for (const auto& [name, colour] : m_styles) (void)wgRichTextSetClassColour(page, name.c_str(), colour);
  if (!wgRichTextLayout(page, std::max(1, width), m_zoom)) {
    wgDestroyRichText(page);
    return nullptr;
  }
  return page;
}

bool zmvRtDisplay::Print(HDC dc, const RECT& rect, int* height, int from) {
  if (height != nullptr) *height = 0;
  HRICHTEXT page = MakePrintText(dc, rect.right - rect.left);
  if (!page) return false;
  SIZE size{};
  bool ok = wgRichTextSize(page, &size) != 0;
  const int end = NextPageStart(page, from, rect.bottom - rect.top, size.cy);
  // The lines that meet the area are drawn, those touching its edges too:
  // the area keeps a pixel off the lines of the pages before and after.
  RECT area{0, from + 1, rect.right - rect.left, std::max(from + 1, end - 1)};
  // Document offset `from` lands on rect.top: with from 990 and a top of 50 the text is drawn at
  // -940.
  ok = ok && wgRichTextDraw(page, dc, rect.left, rect.top - from, &area);
  if (height != nullptr && ok) *height = std::max(0, end - from);
  wgDestroyRichText(page);
  return ok;
}

int zmvRtDisplay::PrintHeight(HDC dc, int width) const {
  HRICHTEXT page = MakePrintText(dc, width);
  SIZE size{};
  const int height = page && wgRichTextSize(page, &size) ? size.cy : 0;
  if (page) wgDestroyRichText(page);
  return height;
}

// The starts fit Print only when it gets the same width and the same page heights. With 2500 of
// text, a first page of 800, later ones of 1000 and lines ending exactly there, they are 0, 800
// and 1800. An empty topic still gives one page at 0, while a failed layout gives none.
std::vector<int> zmvRtDisplay::PrintPageStarts(HDC dc, int width, int firstHeight, int pageHeight) const {
  std::vector<int> starts;
  HRICHTEXT page = MakePrintText(dc, width);
  SIZE size{};
  if (!page || !wgRichTextSize(page, &size)) {
    if (page) wgDestroyRichText(page);
    return starts;
  }
  int from = 0;
  do {
    // Pages that cannot be kept are not printed.
    if (zbs::Try([&] { starts.push_back(from); }) != 0) break;
    from = NextPageStart(page, from, starts.size() == 1 ? firstHeight : pageHeight, size.cy);
  } while (from < size.cy && starts.size() < kMaxPrintPages);
  wgDestroyRichText(page);
  return starts;
}

// The scroll value is the top line's character position, not pixels, so SetAddress can take it
// back under another width or zoom.
void zmvRtDisplay::GetAddress(std::uint32_t* address, bool* scrolling, std::int32_t* scroll) const {
  *address = m_topic >= 0 ? m_address : zmvRt::kNoAddress;
  *scrolling = m_scrolling;
  *scroll = m_topPosition;
}

bool zmvRtDisplay::SetAddress(std::uint32_t address, bool scrolling, std::int32_t scroll) {
  std::int32_t topic = zmvRt::TopicOfAddress(m_title, address);
  if (topic < 0) return false;
  // Moving within the loaded topic skips Load, which would clear the highlights and the focus.
  if (topic != m_topic || scrolling != m_scrolling || !m_text) {
    if (!Load(topic, scrolling)) return false;
  }
  m_address = address;
  // A stored position may lie past the end of the text, so it is held to the text's length.
  m_topPosition = std::clamp(scroll, 0, wgRichTextLength(m_text));
  m_x = 0;
  Relayout();
  return true;
}

std::uint32_t zmvRtDisplay::Neighbour(bool previous) const {
  if (m_topic < 0) return zmvRt::kNoAddress;
  return zmvRt::TopicNumberAddress(m_title, previous ? m_topic - 1 : m_topic + 1);
}

bool zmvRtDisplay::SetMagnifier(int percent) {
  if (percent < 10 || percent > 1000) return false;
  m_zoom = percent;
  Relayout();
  return true;
}

void zmvRtDisplay::SetTextColor(COLORREF colour) {
  m_ink = colour;
  if (m_text) (void)wgRichTextSetInk(m_text, colour);  // a live document: cannot fail
}

// The colours are kept even with no document, since SetHighlights passes them along with the
// ranges later.
void zmvRtDisplay::SetHighlightLook(COLORREF ink, COLORREF fill) {
  m_highlightInk = ink;
  m_highlightFill = fill;
  if (m_text) (void)wgRichTextSetHighlights(m_text, m_highlights, fill, ink);  // a live document
}

bool zmvRtDisplay::SetCharStyle(const char* className, COLORREF colour) {
  if (!className || !*className) return false;
  // A class has one entry, so setting it again replaces its colour instead of adding a second that
  // Load would apply too.
  auto it = std::find_if(m_styles.begin(), m_styles.end(), [&](const auto& s) { return s.first == className; });
  if (it != m_styles.end()) it->second = colour;
  else m_styles.emplace_back(className, colour);
  if (!m_text) return true;
  if (!wgRichTextSetClassColour(m_text, className, colour)) return false;
  Relayout();
  return true;
}

SIZE zmvRtDisplay::GetSize() const {
  SIZE size{0, 0};
  if (!m_text) return size;
  (void)wgRichTextSize(m_text, &size);  // a live document: cannot fail
  return SIZE{size.cx + 2 * kMargin, size.cy + 2 * kMargin};
}

SIZE zmvRtDisplay::GetScrollSizes() const { return SIZE{Clamp32(RangeX()), Clamp32(RangeY())}; }

namespace {

// The position a scroll-bar code asks for from the current one.
std::int64_t Target(int code, std::int64_t now, int position, std::int64_t line, std::int64_t page, std::int64_t range) {
  // The codes are numbered like the Windows SB_ values, from line up (0) to bottom (7). The result
  // may lie outside the range, and both callers clamp it.
  switch (code) {
    case 0: return now - line;
    case 1: return now + line;
    case 2: return now - page;
    case 3: return now + page;
    case 4:
    case 5: return position;
    case 6: return 0;
    case 7: return range;
    default: return now;
  }
}

}  // namespace

int zmvRtDisplay::ScrollY(int* delta, int* topBand, int* bottomBand, int code, int position, std::uint16_t* err) {
  *err = zmvRtError::kNone;
  *delta = *topBand = *bottomBand = 0;
  if (!m_text) {
    *err = zmvRtError::kNoTopic;
    return -1;
  }
  const std::int64_t range = RangeY();
  // A page is the pane less one line, so the last line read stays in view: 384 for a pane of 400
  // at 100 percent.
  const std::int64_t page = std::max<std::int64_t>(1, std::int64_t{m_rect.bottom} - m_rect.top - LineStep());
  std::int64_t target = Target(code, m_y, position, LineStep(), page, range);
  std::int64_t next = std::clamp<std::int64_t>(target, 0, range);
  bool moving = code <= 3;
  // Only the line and page codes report the end; a thumb position or a jump to where the view
  // already stands succeeds with a delta of 0.
  if (moving && next == m_y) {
    *err = zmvRtError::kScrollEnd;
    return -1;
  }
  // The content moves against the offset: going from 100 to 484 gives a delta of -384 and a bottom
  // band of 384. The bands are not cut to the pane's height.
  const std::int64_t moved = next - m_y;
  m_y = Clamp32(next);
  KeepTopLine();
  RememberPlace();
  *delta = Clamp32(-moved);
  if (moved > 0) *bottomBand = Clamp32(moved);
  if (moved < 0) *topBand = Clamp32(-moved);
  return m_y;
}

int zmvRtDisplay::ScrollX(int* delta, int code, int position, std::uint16_t* err) {
  *err = zmvRtError::kNone;
  *delta = 0;
  if (!m_text) {
    *err = zmvRtError::kNoTopic;
    return -1;
  }
  const std::int64_t range = RangeX();
  const std::int64_t page = std::max<std::int64_t>(1, std::int64_t{m_rect.right} - m_rect.left - LineStep());
  std::int64_t next = std::clamp<std::int64_t>(Target(code, m_x, position, LineStep(), page, range), 0, range);
  // The same end rule as in ScrollY. No place is remembered afterwards, because only the vertical
  // one is kept across layouts.
  if (code <= 3 && next == m_x) {
    *err = zmvRtError::kScrollEnd;
    return -1;
  }
  *delta = Clamp32(std::int64_t{m_x} - next);
  m_x = Clamp32(next);
  return m_x;
}

bool zmvRtDisplay::PointInfo(POINT point, zmvRtPointInfo* info, zmvRtHotspot* hotspot) const {
  zmvRtPointInfo found;
  if (!m_text) return false;
  POINT at{point.x - OriginX(), point.y - OriginY()};
  wgRichHit hit;
  if (!wgRichTextHitTest(m_text, at, &hit)) return false;
  found.overText = hit.overText;
  found.hotspot = hit.anchor >= 0;
  if (found.hotspot && hotspot) {
    std::vector<wgRichAnchor> anchors;
    std::vector<RECT> rects;
    if (!wgRichTextAnchors(m_text, &anchors)) return false;
    const wgRichAnchor& a = anchors[static_cast<std::size_t>(hit.anchor)];
    *hotspot = zmvRtHotspot{};
    if (wgRichTextRangeRects(m_text, a.start, a.end, &rects)) {
      for (RECT r : rects) {
        ::OffsetRect(&r, OriginX(), OriginY());
        // The hotspot's rectangle is the part of the link under the point, not the whole link; if
        // no part holds the point it stays empty.
        if (::PtInRect(&r, point)) hotspot->rect = r;
      }
    }
    // "#intro" gives kind 1 and "popup:intro" kind 2, both with the hash of "intro"; other links
    // give kind 0 and are told by their text. These numbers differ from zmvHotspotAction's, where
    // a popup is 1.
    if (StartsWith(a.href, "#")) {
      hotspot->kind = 1;
      hotspot->hash = zhp::zhpContextHash(a.href.substr(1));
    } else if (StartsWith(a.href, "popup:")) {
      hotspot->kind = 2;
      hotspot->hash = zhp::zhpContextHash(a.href.substr(6));
    } else {
      hotspot->kind = 0;
    }
    hotspot->text = a.href;
  }
  if (info) *info = found;
  return true;
}

bool zmvRtDisplay::IsSelected() const {
  int a = 0, b = 0;
  return m_text && wgRichTextGetSelection(m_text, &a, &b) && a != b;
}

void zmvRtDisplay::SelectPoint(int mode, POINT point, bool extend) {
  if (!m_text) return;
  wgRichHit hit;
  POINT at{point.x - OriginX(), point.y - OriginY()};
  if (!wgRichTextHitTest(m_text, at, &hit)) return;
  if (mode == 2) {
    // The word of the character under the point, not of the caret place.
    std::vector<RECT> rects;
    // If the hit answers place 5 but the point lies within the range 4 to 5, the word is taken at
    // 4; otherwise a click on a word's last letter could miss the word.
    int p = hit.position;
    if (p > 0 && wgRichTextRangeRects(m_text, p - 1, p, &rects) && !rects.empty() && at.x < rects[0].right &&
        at.x >= rects[0].left)
      --p;
    (void)wgRichTextSelectWord(m_text, p);  // a live document: cannot fail
    return;
  }
  int anchor = 0, active = 0;
  (void)wgRichTextGetSelection(m_text, &anchor, &active);
  (void)wgRichTextSetSelection(m_text, extend ? anchor : hit.position, hit.position);  // a live document
}

bool zmvRtDisplay::SelectKey(int code, bool shift) {
  // Indexed by code - 2, so code 2 is Up and 7 is End; the order of the table must not change.
  static constexpr wgRichMove kMoves[] = {wgRichMove::Up,    wgRichMove::Down,  wgRichMove::Left,
                                          wgRichMove::Right, wgRichMove::Start, wgRichMove::End};
  if (code < 2 || code > 7) return false;
  if (!m_text) return true;
  return wgRichTextMoveSelection(m_text, kMoves[code - 2], shift);
}

std::string zmvRtDisplay::SelectedText() const {
  std::string text;
  if (m_text) (void)wgRichTextSelectedText(m_text, &text);  // a live document: cannot fail
  return text;
}

bool zmvRtDisplay::HighlightsInTopic(const zmvHitList& hits, std::int32_t topic, zmvRtHighlightSet* set) {
  set->topic = topic;
  return zmvRt::TopicHits(hits, topic, &set->words) == zbs::kOk;
}

bool zmvRtDisplay::SetHighlights(const zmvRtHighlightSet& set) {
  m_highlights.clear();
  if (!m_text) return false;
  // A set made for another topic matches nothing here, and the call then just removes the old
  // highlights.
  if (set.topic == m_topic) {
    for (const std::string& word : set.words) {
      int from = 0, start = 0, end = 0;
      while (wgRichTextFind(m_text, word, from, &start, &end)) {
        m_highlights.push_back({start, end});
        from = end;
      }
    }
    // Matches were gathered word by word; sorting gives text order, which the indexes of
    // HighlightRect and ScrollToHighlight follow. Matches at 40 and 200 for one word and 90 for
    // another become 0, 2 and 1.
    std::sort(m_highlights.begin(), m_highlights.end(),
              [](const wgRichRange& a, const wgRichRange& b) { return a.start < b.start; });
  }
  return wgRichTextSetHighlights(m_text, m_highlights, m_highlightFill, m_highlightInk);
}

void zmvRtDisplay::ClearHighlights() {
  m_highlights.clear();
  if (m_text) (void)wgRichTextSetHighlights(m_text, {}, m_highlightFill, m_highlightInk);  // a live document
}

// Answers pane coordinates at the current scroll offset, and only the first rectangle of a match
// that has several.
bool zmvRtDisplay::HighlightRect(std::int32_t index, RECT* rect) const {
  if (!m_text || index < 0 || index >= HighlightCount()) return false;
  const wgRichRange& r = m_highlights[static_cast<std::size_t>(index)];
  std::vector<RECT> rects;
  if (!wgRichTextRangeRects(m_text, r.start, r.end, &rects) || rects.empty()) return false;
  *rect = rects[0];
  ::OffsetRect(rect, OriginX(), OriginY());
  return true;
}

bool zmvRtDisplay::ScrollToHighlight(std::int32_t index, std::uint16_t* err) {
  *err = zmvRtError::kNone;
  RECT r;
  if (!HighlightRect(index, &r)) {
    *err = zmvRtError::kNoHighlight;
    return false;
  }
  // A highlight wholly in view answers true without scrolling, so a caller that wants movement
  // must compare the offset before and after.
  if (r.top >= m_rect.top && r.bottom <= m_rect.bottom) return true;
  m_y = Clamp32(std::int64_t{m_y} + (r.top - m_rect.top) - kMargin);
  ClampScroll();
  KeepTopLine();
  RememberPlace();
  return true;
}

bool zmvRtDisplay::MoveFocus(bool forward) {
  std::vector<wgRichAnchor> anchors;
  if (!m_text || !wgRichTextAnchors(m_text, &anchors) || anchors.empty()) return false;
  const int n = static_cast<int>(anchors.size());
  // Adding n - 1 is a step back that never goes negative: with three links, 0 goes to 2 and 2 to
  // 1. With no focus yet, the walk starts at the first link, or at the last when going backwards.
  m_focus = m_focus < 0 ? (forward ? 0 : n - 1) : (m_focus + (forward ? 1 : n - 1)) % n;
  return true;
}
