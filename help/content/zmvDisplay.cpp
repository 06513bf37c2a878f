/*
 * Shows one title's topics in a pane window by driving a runtime display, and turns the runtime's
 * flags and error words into zmv statuses. zmvTitle::CreateDisplay is the way in: it hands out a
 * display only after Init has bound the runtime to the pane, and the other methods count on that.
 * Places travel as zmvTopicLocator values, read by GetCurrentLocator and shown by SetAddress.
 * Search highlights come from the title's hit list, and their count and current index are kept
 * here beside the runtime's own set. A click goes through HitHotspot, which fills a
 * zmvHotspotAction for the caller to carry out.
 */
#include "help/content/zmvDisplay.h"

#include <string>

#include "help/content/status.h"
#include "help/titles/schema.h"
#include "help/content/zmvRuntime.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "platform/winsvc/winsvc.h"

namespace {

// The caption a topic's data gives: after "Aspect(", from its ninth
// character on, the text between the next "`" and the "'" after it.
std::string CaptionOf(const std::string& data) {
  // "Aspect(" is 7 characters long, so the search starts two characters after the bracket. In
  // "Aspect(1,`Title')" it starts at 9, right on the "`", and gives "Title". A missing piece gives
  // an empty caption, not an error.
  std::size_t aspect = data.find("Aspect(");
  if (aspect == std::string::npos) return "";
  std::size_t open = data.find('`', aspect + 9);
  if (open == std::string::npos) return "";
  std::size_t close = data.find('\'', open + 1);
  if (close == std::string::npos) return "";
  return data.substr(open + 1, close - open - 1);
}

zbsStatus SetText(zbsString* text, const std::string& value) {
  return text->SetText(value.data(), static_cast<std::uint32_t>(value.size()));
}

}  // namespace

// A title makes its displays here, where the display is known: the title
// itself knows only the pointer it hands out.
std::unique_ptr<zmvDisplay> zmvTitle::CreateDisplay(zbsStatus* status, HWND pane) {
  *status = zbs::kOk;
  if (m_handle == 0) {
    *status = zmv::kNoPlace;
    return nullptr;
  }
  // The constructor reports through status, so a display that failed to set up is dropped here and
  // the caller gets null with the reason. The display goes back to this title for its handle and
  // hit list, so the title has to outlive its use.
  auto display = std::make_unique<zmvDisplay>(status, this, pane);
  if (*status != zbs::kOk) display.reset();
  return display;
}

// ---- zmvHotspotAction -----------------------------------------------------

zmvHotspotAction::zmvHotspotAction() = default;
// Destroying the target needs the complete zmvTopicLocator, which is included here.
zmvHotspotAction::~zmvHotspotAction() = default;

// The title and rectangle are written before the link is checked, and macro or target may remain
// from an earlier call. The contents therefore count only when the result is kOk, and then only
// the member that belongs to kind.
zbsStatus zmvHotspotAction::Fill(std::uint32_t titleHandle, HWND pane, const zmvRtHotspot& hotspot) {
  title = titleHandle;
  rect = hotspot.rect;
  // ClientToScreen converts one point at a time, so the rectangle goes through as two corners and
  // ends up in screen coordinates.
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ::ClientToScreen(pane, &corners[0]);
  ::ClientToScreen(pane, &corners[1]);
  rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  switch (hotspot.kind) {
    case 0: {
      // A link the runtime does not jump by itself: its text, the bounded
      // href of the title, without a leading "!".
      std::string text = hotspot.text.size() > 0 && hotspot.text[0] == '!' ? hotspot.text.substr(1) : hotspot.text;
      // The length is checked after the "!" is gone, so a text of "!" alone is empty and refused.
      if (text.empty() || text.size() > zhp::kMaxNameBytes) return zmv::kNoPlace;
      kind = kMacro;
      return SetText(&macro, text);
    }
    case 1:
    case 2: {
      // The runtime gives a link as a hash. One that leads to no address in this title is refused
      // before a target is made.
      std::uint32_t address = zmvRt::HashAddress(titleHandle, hotspot.hash);
      if (address == zmvRt::kNoAddress) return zmv::kNoPlace;
      target = std::make_unique<zmvTopicLocator>();
      target->title = titleHandle;
      target->address = address;
      target->topicAddress = address;
      kind = hotspot.kind == 1 ? kJump : kPopup;
      return zbs::kOk;
    }
    default:
      // A hotspot of another kind is still a success, so HitHotspot returns true with nothing to
      // carry out.
      kind = kNothing;
      return zbs::kOk;
  }
}

// ---- zmvDisplay -----------------------------------------------------------

zmvDisplay::zmvDisplay(zbsStatus* status, zmvTitle* title, HWND pane) : m_title(title), m_pane(pane) {
  *status = Init();
}

// This also runs after a failed Init, when m_display may still be null; ClearHighlights tests for
// that.
zmvDisplay::~zmvDisplay() { ClearHighlights(); }

// The pane and title are checked before the runtime display is made, and the title's validity
// before the pane is attached. A failure can leave m_display null or unattached.
zbsStatus zmvDisplay::Init() {
  if (!::IsWindow(m_pane) || !m_title) return zmv::kNoPlace;
  m_display = std::make_unique<zmvRtDisplay>(m_title->GetHandle());
  if (!m_display->TitleValid()) return zmv::kNoPlace;
  // The selection in the system's highlight colours (the rich text's own).
  if (!m_display->SetWindow(m_pane)) return zmv::kNoPlace;
  return zbs::kOk;
}

// On failure the locator may be partly filled. Its address is the place shown now, while
// topicAddress is worked out from the topic's number.
zbsStatus zmvDisplay::GetCurrentLocator(zmvTopicLocator* locator) {
  locator->title = m_title->GetHandle();
  std::uint32_t address = 0;
  bool scrolling = true;
  std::int32_t scroll = 0;
  m_display->GetAddress(&address, &scrolling, &scroll);
  if (address == zmvRt::kNoAddress) return zmv::kNoShownPlace;
  locator->address = address;
  locator->scroll = scroll;
  // Region 0 is the scrolling part of the topic and 1 the part that does not scroll; SetAddress
  // reads it back the same way.
  locator->region = scrolling ? 0 : 1;
  locator->topicNumber = m_display->TopicNumber();
  if (locator->topicNumber < 0) return zmv::kNoShownPlace;
  zbsStatus status = SetText(&locator->name, m_display->Name());
  if (status == zbs::kOk) status = SetText(&locator->caption, CaptionOf(m_display->Data()));
  locator->topicAddress = zmvRt::TopicNumberAddress(m_title->GetHandle(), locator->topicNumber);
  return status;
}

// Only title and address are written. The scroll, region and texts keep whatever the locator held
// before.
zbsStatus zmvDisplay::GetNeighbourLocator(zmvTopicLocator* locator, bool previous) {
  std::uint32_t address = m_display->Neighbour(previous);
  if (address == zmvRt::kNoAddress) return zmv::kNoShownPlace;
  locator->title = m_title->GetHandle();
  locator->address = address;
  return zbs::kOk;
}

int zmvDisplay::GetMagnifier() { return m_display->GetMagnifier(); }

// With a rectangle the topic is laid out for it first; without one the size is that of the layout
// already there.
zbsStatus zmvDisplay::GetLayoutSize(SIZE* size, const RECT* rect) {
  if (rect) {
    zbsStatus status = Realize(rect);
    if (status != zbs::kOk) return status;
  }
  *size = m_display->GetSize();
  return zbs::kOk;
}

void zmvDisplay::GetScrollSizes(SIZE* size) { *size = m_display->GetScrollSizes(); }

void zmvDisplay::GetScrollPos(POINT* point) {
  // A negative position from the runtime is reported as 0.
  point->x = std::max(0, m_display->GetXScrollPos());
  point->y = std::max(0, m_display->GetYScrollPos());
}

bool zmvDisplay::HitHotspot(POINT point, zmvHotspotAction* action) {
  zmvRtPointInfo info;
  zmvRtHotspot hotspot;
  if (!m_display->PointInfo(point, &info, &hotspot) || !info.hotspot) return false;
  // A link that cannot be resolved looks the same to the caller as no hotspot at all.
  return action->Fill(m_title->GetHandle(), m_pane, hotspot) == zbs::kOk;
}

void zmvDisplay::GetHighlightRects(std::vector<RECT>* rects) {
  // Rectangles are added to what the vector already holds. A highlight without one is skipped, so
  // positions in the vector need not match highlight numbers.
  for (std::int32_t i = 0; i < m_highlightCount; ++i) {
    RECT r;
    if (m_display->HighlightRect(i, &r)) rects->push_back(r);
  }
}

bool zmvDisplay::IsOverHotspot(POINT point) {
  zmvRtPointInfo info;
  return m_display->PointInfo(point, &info, nullptr) && info.hotspot;
}

bool zmvDisplay::IsOverText(POINT point) {
  zmvRtPointInfo info;
  return m_display->PointInfo(point, &info, nullptr) && info.overText;
}

bool zmvDisplay::HasSelection() { return m_display->IsSelected(); }

bool zmvDisplay::HasNonScrollingRegion() { return m_display->HasNonScrollingRegion(); }

bool zmvDisplay::HasNeighbour(bool previous) { return m_display->Neighbour(previous) != zmvRt::kNoAddress; }

bool zmvDisplay::HasHighlights(bool two) { return m_highlightCount >= (two ? 2 : 1); }

zbsStatus zmvDisplay::SetMagnifier(int percent) {
  // Both ends are allowed: 50 and 200 pass, 49 and 201 do not.
  if (percent < 50 || percent > 200) return zmv::kNoPlace;
  if (percent == m_display->GetMagnifier()) return zmv::kNoChange;
  // The runtime keeps the shown place (its first line's character).
  return m_display->SetMagnifier(percent) ? zbs::kOk : zmv::kNoPlace;
}

void zmvDisplay::SetTextColor(COLORREF colour) { m_display->SetTextColor(colour); }

zbsStatus zmvDisplay::SetHighlightLook(HBRUSH brush, int mode) {
  COLORREF ink = RGB(0, 0, 0);
  LOGBRUSH lb{};
  // The brush is read just for its colour. With no brush, or one GetObject does not describe in
  // full, the ink stays black.
  if (brush && ::GetObject(brush, sizeof lb, &lb) == sizeof lb) ink = lb.lbColor;
  m_display->SetHighlightLook(ink, mode == 15 ? RGB(255, 255, 255) : RGB(255, 255, 0));
  return zbs::kOk;
}

zbsStatus zmvDisplay::SetAddress(const zmvTopicLocator& locator, bool withHighlights) {
  if (locator.address == zmvTopicLocator::kNoAddress) return zmv::kNoPlace;
  std::uint32_t address = 0;
  bool scrolling = true;
  std::int32_t scroll = 0;
  m_display->GetAddress(&address, &scrolling, &scroll);
  // All three parts must match to count as the same place. This return comes before the highlights
  // are touched, so they stay as they are.
  if (address == locator.address && (scrolling ? 0 : 1) == locator.region && scroll == locator.scroll)
    return zmv::kNoChange;
  if (!m_display->SetAddress(locator.address, locator.region == 0, locator.scroll)) return zmv::kNoShownPlace;
  // The highlights must follow the move, since ApplyHighlights asks for the number of the topic
  // now shown. If they fail, the new place stays shown although the status is an error.
  if (withHighlights) return ApplyHighlights();
  ClearHighlights();
  return zbs::kOk;
}

zbsStatus zmvDisplay::SetCharStyle(const char* styleName, const COLORREF* colour) {
  if (!styleName || !*styleName) return zmv::kNoPlace;
  if (!colour) return zbs::kOk;  // the style keeps its own colour
  return m_display->SetCharStyle(styleName, *colour) ? zbs::kOk : zmv::kNoPlace;
}

zbsStatus zmvDisplay::ApplyHighlights() {
  const std::shared_ptr<const zmvHitList>& hits = m_title->GetHitList();
  if (!hits) return zbs::kOk;
  // Clearing first means that a failure below leaves no highlights and a count of 0.
  ClearHighlights();
  zmvRtHighlightSet set;
  if (!zmvRtDisplay::HighlightsInTopic(*hits, m_display->TopicNumber(), &set)) return zmv::kNoPlace;
  if (!m_display->SetHighlights(set)) return zmv::kNoPlace;
  m_highlightCount = m_display->HighlightCount();
  // -1 stands for before the first: with 3 highlights the next step goes to 0, and a step back
  // gives -2, which wraps to 2.
  m_currentHighlight = -1;
  return zbs::kOk;
}

void zmvDisplay::ClearHighlights() {
  m_highlightCount = 0;
  m_currentHighlight = -1;
  if (m_display) m_display->ClearHighlights();
}

// Steps round the highlights until one makes the view scroll, so those already in view are passed
// over in one call. With highlight 0 current, 1 in view and 2 further down, the call tries 1, sees
// no movement, and stops at 2.
zbsStatus zmvDisplay::NextHighlight(bool previous) {
  if (m_highlightCount == 0) return zbs::kOk;
  const int start = m_display->GetYScrollPos();
  std::int32_t first = -1;
  for (;;) {
    m_currentHighlight += previous ? -1 : 1;
    if (m_currentHighlight < 0) m_currentHighlight = m_highlightCount - 1;
    if (m_currentHighlight >= m_highlightCount) m_currentHighlight = 0;
    if (first == -1) first = m_currentHighlight;
    else if (m_currentHighlight == first) break;  // one whole cycle
    std::uint16_t err = 0;
    (void)m_display->ScrollToHighlight(m_currentHighlight, &err);  // its word err tells
    if (err != zmvRtError::kNone && err != zmvRtError::kNoHighlight) return zmv::kNoPlace;
    // kNoHighlight also ends the search here, and the result is still kOk.
    if (err != zmvRtError::kNone || m_display->GetYScrollPos() != start) break;
  }
  return zbs::kOk;
}

zbsStatus zmvDisplay::CopySelection() {
  if (!HasSelection()) return zbs::kOk;
  // The text is fetched before the clipboard is opened, so an empty result leaves the clipboard's
  // contents alone.
  std::string text = m_display->SelectedText();
  if (text.empty()) return zmv::kNoPlace;
  if (!::OpenClipboard(m_display->GetWindow())) return zmv::kNoPlace;
  // There must be no return between opening and closing, or the clipboard would stay locked for
  // other programs. The text is set only if emptying worked.
  bool ok = ::EmptyClipboard() && wsSetClipboardText(text);
  ::CloseClipboard();
  return ok ? zbs::kOk : zmv::kNoPlace;
}

void zmvDisplay::SelectWord(POINT point) { m_display->SelectPoint(2, point, false); }

void zmvDisplay::SelectStart(POINT point) { m_display->SelectPoint(1, point, false); }

void zmvDisplay::SelectExtend(POINT point) { m_display->SelectPoint(1, point, true); }

// Returns 1 for a key that was passed on to the runtime and 0 for any other, which the caller is
// free to use itself.
int zmvDisplay::SelectKey(UINT virtualKey, bool shift) {
  int code = 0;
  switch (virtualKey) {
    case VK_END: code = 7; break;
    case VK_HOME: code = 6; break;
    case VK_LEFT: code = 4; break;
    case VK_UP: code = 2; break;
    case VK_RIGHT: code = 5; break;
    case VK_DOWN: code = 3; break;
    default: return 0;
  }
  (void)m_display->SelectKey(code, shift);  // a code of the six: always taken
  return 1;
}

zbsStatus zmvDisplay::Realize(const RECT* rect) { return m_display->Realize(rect) ? zbs::kOk : zmv::kNoPlace; }

zbsStatus zmvDisplay::Draw(HDC dc, const RECT* rect) {
  return m_display->ApplyToDC(dc, rect) ? zbs::kOk : zmv::kNoPlace;
}

zbsStatus zmvDisplay::ScrollVertical(int* position, int* delta, int* topBand, int* bottomBand, int code, int to) {
  std::uint16_t err = 0;
  // The target position goes along only with code 4; other codes pass 0.
  int now = m_display->ScrollY(delta, topBand, bottomBand, code, code == 4 ? to : 0, &err);
  // -1 marks a scroll that did not happen, so position and delta are zeroed and must not be taken
  // as a real place. Reaching the end has its own status, apart from a real failure. The two bands
  // are not reset here.
  if (now == -1) {
    *position = 0;
    *delta = 0;
    return err == zmvRtError::kScrollEnd ? zmv::kScrollEnd : zmv::kNoPlace;
  }
  *position = now;
  return zbs::kOk;
}

zbsStatus zmvDisplay::ScrollHorizontal(int* position, int* delta, int code, int to) {
  std::uint16_t err = 0;
  int now = m_display->ScrollX(delta, code, code == 4 ? to : 0, &err);
  // The same convention as in ScrollVertical, with no bands to report.
  if (now == -1) {
    *position = 0;
    *delta = 0;
    return err == zmvRtError::kScrollEnd ? zmv::kScrollEnd : zmv::kNoPlace;
  }
  *position = now;
  return zbs::kOk;
}

// The runtime's flag means forward, the opposite of this one, hence the negation.
bool zmvDisplay::MoveFocus(bool backward) { return m_display->MoveFocus(!backward); }

// The unnamed int is ignored; the runtime gets its measures from rect.
zbsStatus zmvDisplay::Print(HDC dc, const RECT& rect, int, int* height, int from) {
  return m_display->Print(dc, rect, height, from) ? zbs::kOk : zmv::kNoPlace;
}

int zmvDisplay::GetPrintHeight(HDC dc, int width) const { return m_display->PrintHeight(dc, width); }

std::vector<int> zmvDisplay::GetPrintPageStarts(HDC dc, int width, int firstHeight, int pageHeight) const {
  return m_display->PrintPageStarts(dc, width, firstHeight, pageHeight);
}
