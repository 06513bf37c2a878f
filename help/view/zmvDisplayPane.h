// The windows that show a topic: a display pane hosts one display of an
// open title, lays it out, keeps its scroll bars, turns mouse and keys into
// selection and scrolling, chooses the cursor, and hands a click on a
// hotspot to its notify window as message kMsgHelpLink (lParam the
// zmvHotspotAction; an answer of at least 1 takes it). The buffered pane is
// a viewer's upper strip in the library colours; the styled pane its main
// pane, which colours the title's media styles and shows hits in red on
// white boxes.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "help/content/zmvDisplay.h"
#include "platform/afx/afxWnd.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdFill.h"

class zwdMemoryDC;

class zmvTitle;
class zmvTopicLocator;

namespace zmvPaneId {
// The message a pane sends its notify window with a hotspot action.
inline constexpr UINT kMsgHelpLink = 2032;
// The hotspot cursor of the panes the viewer kit makes.
inline constexpr std::uint16_t kHotspotCursor = 25600;
// Strings: the names of the media styles the styled pane colours
// (MediaStyle8..MediaStyle18), the upper strip's background and text
// colours ("r,g,b").
inline constexpr std::uint16_t kFirstMediaStyle = 25920;
inline constexpr std::uint16_t kLastMediaStyle = 25930;
inline constexpr std::uint16_t kUpperBackground = 25970;
inline constexpr std::uint16_t kUpperText = 25971;
// No context menu.
inline constexpr std::uint16_t kNoMenu = 0xFFFF;
}  // namespace zmvPaneId

class zmvDisplayPane : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // commandOwner null: the thread's main window owns the context menu.
  zmvDisplayPane(std::uint16_t contextMenu, HWND commandOwner, std::uint16_t hotspotCursor, bool textSelection);
  ~zmvDisplayPane() override;

  // Makes the window (25014 when it cannot be made) and attaches the title.
  ZBS_NODISCARD virtual zbsStatus Create(afxWnd* parent, HWND notify, zmvTitle* title, DWORD style, const RECT& rect,
                                         UINT id);
  // A new display of the title (none: no display); 10250 without a window.
  ZBS_NODISCARD virtual zbsStatus AttachTitle(zmvTitle* title, bool redraw);
  // 25078 (no change) answers 0.
  ZBS_NODISCARD virtual zbsStatus SetMagnifier(int percent, bool redraw);
  virtual void SetTextColor(COLORREF colour, bool redraw);
  virtual void SetHighlightLook(HBRUSH brush, int mode, bool redraw);
  virtual void OnDisplayCreated() {}
  // Page Up/Down, Home/End, Up/Down scroll; Left/Right scroll a column.
  virtual bool HandleKey(UINT virtualKey);
  // Shows a place with the highlights of the title's last query.
  ZBS_NODISCARD virtual zbsStatus SetAddress(const zmvTopicLocator& locator, bool redraw);
  ZBS_NODISCARD virtual zbsStatus NextHighlight(bool previous, bool redraw);
  ZBS_NODISCARD virtual zbsStatus Layout();
  virtual void UpdateScrollBars();
  ZBS_NODISCARD virtual zbsStatus ScrollVertical(int code, int position);
  ZBS_NODISCARD virtual zbsStatus ScrollHorizontal(int code, int position);
  // The windows a topic embeds: none (titles embed no windows), so empty.
  virtual void GetEmbeddedRect(RECT* rect);

  zmvDisplay* GetDisplay() const { return m_display.get(); }
  HWND GetNotifyWindow() const { return m_notify; }
  std::uint16_t GetContextMenu() const { return m_contextMenu; }
  HWND GetCommandOwner() const { return m_commandOwner; }
  bool HasTextSelection() const { return m_textSelection; }
  // The panes' one window class (registered when missing).
  static const char* ClassName();

 protected:
  void OnPaint();
  void OnSize(UINT kind, int cx, int cy);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnVScroll(UINT code, UINT pos, HWND bar);
  void OnHScroll(UINT code, UINT pos, HWND bar);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);
  void Invalidate();
  // The cursor the point asks for: the hotspot cursor, the I-beam or the arrow.
  HCURSOR CursorAt(POINT point) const;

  std::unique_ptr<zmvDisplay> m_display;
  std::uint16_t m_contextMenu;
  HWND m_notify = nullptr;
  HWND m_commandOwner;
  bool m_textSelection;
  bool m_hScroll = false;
  bool m_vScroll = false;
  bool m_inLayout = false;
  HCURSOR m_hotspotCursor = nullptr;
  HCURSOR m_ibeam = nullptr;
  HCURSOR m_arrow = nullptr;
};

// The upper strip: the topic drawn in the text colour on the background
// colour through an off-screen image. At 256 colours or more the colours
// come from strings 25970 and 25971, else navy and black.
class zmvBufferedPane : public zmvDisplayPane {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zmvBufferedPane(std::uint16_t contextMenu, HWND commandOwner, std::uint16_t hotspotCursor, bool textSelection);
  ~zmvBufferedPane() override;

  ZBS_NODISCARD zbsStatus SetAddress(const zmvTopicLocator& locator, bool redraw) override;
  // Draws the topic into a new off-screen image: the topic in black on
  // white in a monochrome image, laid over the background colour in the
  // text colour. 10250 without a display, 149 or 3 when no context or
  // bitmap can be made.
  ZBS_NODISCARD virtual zbsStatus BuildOffscreen();

  COLORREF GetBackground() const { return m_background; }
  COLORREF GetTextColour() const { return m_text; }
  // The off-screen image (the topic below the embedded windows), or none.
  zwdMemoryDC* GetOffscreen() const { return m_image.get(); }

 protected:
  void OnPaint();
  void OnSize(UINT kind, int cx, int cy);
  BOOL OnEraseBkgnd(HDC dc);
  void DropOffscreen();

  COLORREF m_background;
  COLORREF m_text;
  std::unique_ptr<zwdMemoryDC> m_image;
  SIZE m_offscreenSize{0, 0};
  RECT m_embedded{};
};

// The main pane: media styles in red, hits in red on white boxes. Its
// background is erased through a draw list: the window colour, with the
// white boxes under the hits added for the erase and taken away after it.
class zmvStyledPane : public zmvDisplayPane {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zmvStyledPane(std::uint16_t contextMenu, HWND commandOwner, std::uint16_t hotspotCursor, bool textSelection);
  ~zmvStyledPane() override;

  void OnDisplayCreated() override;
  // The backdrop flag is state only: the popups copy it and the menu shows
  // it checked, but no drawing reads it.
  void SetBackdrop(bool on, bool repaint);
  bool GetBackdrop() const { return m_backdrop; }

 protected:
  BOOL OnEraseBkgnd(HDC dc);

  HBRUSH m_red;
  bool m_backdrop = true;
  zwdDraw m_drawList;  // the client area
  zwdFill m_window;    // its background, under the boxes
};
