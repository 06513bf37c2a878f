// The display of a topic in a pane: one runtime display (zmvRtDisplay) for
// one open title, and every display operation the viewer needs: the place
// shown as a topic locator, next and previous topics, magnification,
// scrolling, selection and copy, the highlights of the title's last query,
// hotspots, character styles, drawing and printing. Made only by
// zmvTitle::CreateDisplay.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "help/content/zmvRtDisplay.h"

class zmvTitle;
class zmvTopicLocator;

// What a click on a hotspot asks for: kind 0 a jump to the target, 1 a
// popup of it, 2 a macro (the link's text), 3 nothing.
class zmvHotspotAction {
 public:
  static constexpr std::int32_t kJump = 0;
  static constexpr std::int32_t kPopup = 1;
  static constexpr std::int32_t kMacro = 2;
  static constexpr std::int32_t kNothing = 3;

  zmvHotspotAction();
  virtual ~zmvHotspotAction();
  zmvHotspotAction(const zmvHotspotAction&) = delete;
  zmvHotspotAction& operator=(const zmvHotspotAction&) = delete;

  // Fills the action from the runtime's hotspot (rect in pane's client
  // coordinates, made screen coordinates here). 10250 for a macro without
  // text or a target the title lacks.
  ZBS_NODISCARD virtual zbsStatus Fill(std::uint32_t title, HWND pane, const zmvRtHotspot& hotspot);

  std::uint32_t title = 0;
  std::int32_t kind = kNothing;
  RECT rect{};
  std::unique_ptr<zmvTopicLocator> target;
  zbsString macro;
};

class zmvDisplay {
 public:
  // Made by zmvTitle::CreateDisplay: runs Init, whose status stays.
  zmvDisplay(zbsStatus* status, zmvTitle* title, HWND pane);
  virtual ~zmvDisplay();
  zmvDisplay(const zmvDisplay&) = delete;
  zmvDisplay& operator=(const zmvDisplay&) = delete;

  // The place shown: 25076 when none (the caption from the topic's data
  // after "Aspect(", else empty).
  ZBS_NODISCARD virtual zbsStatus GetCurrentLocator(zmvTopicLocator* locator);
  ZBS_NODISCARD virtual zbsStatus GetNeighbourLocator(zmvTopicLocator* locator, bool previous);
  virtual int GetMagnifier();
  // With a rectangle the display is realised there first.
  ZBS_NODISCARD virtual zbsStatus GetLayoutSize(SIZE* size, const RECT* rect);
  virtual void GetScrollSizes(SIZE* size);
  virtual void GetScrollPos(POINT* point);
  // True when the point is on a hotspot whose action filled without error.
  virtual bool HitHotspot(POINT point, zmvHotspotAction* action);
  virtual void GetHighlightRects(std::vector<RECT>* rects);
  virtual bool IsOverHotspot(POINT point);
  virtual bool IsOverText(POINT point);
  virtual bool HasSelection();
  virtual bool HasNonScrollingRegion();
  virtual bool HasNeighbour(bool previous);
  // At least one highlight (two: at least two).
  virtual bool HasHighlights(bool two);
  // 50-200 percent (else 10250); the same magnification 25078. The place
  // shown is kept.
  ZBS_NODISCARD virtual zbsStatus SetMagnifier(int percent);
  virtual void SetTextColor(COLORREF colour);
  // Highlighted hits in the brush's colour (none: black); mode 15 on white
  // boxes, others on yellow.
  ZBS_NODISCARD virtual zbsStatus SetHighlightLook(HBRUSH brush, int mode);
  // 10250 for a locator without address, 25078 when the place is shown
  // already (the highlights stay), 25076 when it cannot be shown.
  ZBS_NODISCARD virtual zbsStatus SetAddress(const zmvTopicLocator& locator, bool withHighlights);
  // The text of the style spans of that class in a colour (null: their own).
  ZBS_NODISCARD virtual zbsStatus SetCharStyle(const char* styleName, const COLORREF* colour);
  ZBS_NODISCARD virtual zbsStatus ApplyHighlights();
  // Scrolls to the next (previous) highlight that makes the view move,
  // stopping after one cycle.
  ZBS_NODISCARD virtual zbsStatus NextHighlight(bool previous);
  ZBS_NODISCARD virtual zbsStatus CopySelection();
  virtual void SelectWord(POINT point);
  virtual void SelectStart(POINT point);
  virtual void SelectExtend(POINT point);
  // End, Home, Left, Up, Right and Down: 1 (handled); other keys 0.
  virtual int SelectKey(UINT virtualKey, bool shift);
  ZBS_NODISCARD virtual zbsStatus Realize(const RECT* rect);
  ZBS_NODISCARD virtual zbsStatus Draw(HDC dc, const RECT* rect);
  // 25079 at the end, 10250 for other failures (position and delta 0).
  ZBS_NODISCARD virtual zbsStatus ScrollVertical(int* position, int* delta, int* topBand, int* bottomBand, int code,
                                                 int to);
  ZBS_NODISCARD virtual zbsStatus ScrollHorizontal(int* position, int* delta, int code, int to);
  virtual bool MoveFocus(bool backward);
  // Prints the topic from the document offset `from` (a page's start, see
  // zmvRtDisplay::Print); height: the height printed.
  ZBS_NODISCARD virtual zbsStatus Print(HDC dc, const RECT& rect, int extra, int* height = nullptr, int from = 0);
  int GetPrintHeight(HDC dc, int width) const;
  std::vector<int> GetPrintPageStarts(HDC dc, int width, int firstHeight, int pageHeight) const;
  ZBS_NODISCARD virtual zbsStatus Init();

  void ClearHighlights();
  zmvRtDisplay* GetRuntime() const { return m_display.get(); }
  std::int32_t GetHighlightCount() const { return m_highlightCount; }
  std::int32_t GetCurrentHighlight() const { return m_currentHighlight; }

 private:
  zmvTitle* m_title;
  HWND m_pane;
  std::unique_ptr<zmvRtDisplay> m_display;
  std::int32_t m_highlightCount = 0;
  std::int32_t m_currentHighlight = -1;
};
