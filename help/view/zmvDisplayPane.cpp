/*
 * Puts one topic display into a window and turns window messages into calls on it. Attaching a
 * title makes the display, Layout fits it to the client area and sets the scroll bars, and
 * painting, scrolling, selection and hotspot hits then work on that display. A pane can exist
 * without a display, so the message handlers test m_display before use. The buffered pane paints
 * from a cached image that a new address discards; the styled pane sets its colours on each new
 * display and erases the background through a draw list.
 */
#include "help/view/zmvDisplayPane.h"

#include <algorithm>
#include <string>

#include "help/content/status.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdTabStrip.h"

// ---- zmvDisplayPane -------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvDisplayPane, afxWnd)
AFX_ON_WM_PAINT()
AFX_ON_WM_SIZE()
AFX_ON_WM_KEYDOWN()
AFX_ON_WM_VSCROLL()
AFX_ON_WM_HSCROLL()
AFX_ON_WM_MOUSEMOVE()
AFX_ON_WM_LBUTTONDOWN()
AFX_ON_WM_LBUTTONUP()
AFX_ON_WM_LBUTTONDBLCLK()
AFX_ON_WM_RBUTTONDOWN()
AFX_END_MESSAGE_MAP()

const char* zmvDisplayPane::ClassName() {
  // Registered again should the window system have been reset.
  return afxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                             reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
}

zmvDisplayPane::zmvDisplayPane(std::uint16_t contextMenu, HWND commandOwner, std::uint16_t hotspotCursor,
                               bool textSelection)
    : m_contextMenu(contextMenu), m_commandOwner(commandOwner), m_textSelection(textSelection) {
  (void)ClassName();  // the class exists from the first pane on
  zbsStatus st = 0;
  m_hotspotCursor = ::LoadCursor(afxGetResourceHandle(), zbsResName(hotspotCursor), &st);
  m_ibeam = ::LoadCursor(nullptr, zbsResName(IDC_IBEAM));
  m_arrow = ::LoadCursor(nullptr, zbsResName(IDC_ARROW));
  // With the cursor resource missing, CursorAt answers the arrow for hotspots too, which still
  // differs from the I-beam that the button handlers compare with.
  if (!m_hotspotCursor) m_hotspotCursor = m_arrow;
}

zmvDisplayPane::~zmvDisplayPane() = default;

// The scroll flags must be set before AttachTitle, whose Layout reads them. When attaching fails
// its status is returned, but the window stays.
zbsStatus zmvDisplayPane::Create(afxWnd* parent, HWND notify, zmvTitle* title, DWORD style, const RECT& rect,
                                 UINT id) {
  m_notify = notify;
  m_hScroll = (style & WS_HSCROLL) != 0;
  m_vScroll = (style & WS_VSCROLL) != 0;
  if (!afxWnd::Create(ClassName(), "", style, rect, parent ? parent->m_hWnd : nullptr, id)) return zmv::kNoPaneWindow;
  return title ? AttachTitle(title, false) : zbs::kOk;
}

// The old display is destroyed before the new one is made, so a failing CreateDisplay leaves the
// pane empty, not with its former topic. A failing Layout keeps the new display but skips the
// redraw. A null title just clears the pane and needs no window.
zbsStatus zmvDisplayPane::AttachTitle(zmvTitle* title, bool redraw) {
  if (title && !GetSafeHwnd()) return zmv::kNoPlace;
  m_display.reset();
  if (title) {
    zbsStatus status = 0;
    m_display = title->CreateDisplay(&status, m_hWnd);
    if (!m_display) return status;
    // The hook comes before the first layout, so that what a subclass sets on the display is in
    // place when Layout realizes it.
    OnDisplayCreated();
    status = Layout();
    if (status != zbs::kOk) return status;
  }
  if (redraw) Invalidate();
  return zbs::kOk;
}

void zmvDisplayPane::Invalidate() {
  if (GetSafeHwnd()) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

zbsStatus zmvDisplayPane::SetMagnifier(int percent, bool redraw) {
  if (!m_display) return zmv::kNoPlace;
  zbsStatus status = m_display->SetMagnifier(percent);
  if (status == zmv::kNoChange) return zbs::kOk;
  if (status != zbs::kOk) return status;
  status = Layout();
  if (redraw) Invalidate();
  return status;
}

void zmvDisplayPane::SetTextColor(COLORREF colour, bool redraw) {
  if (m_display) m_display->SetTextColor(colour);
  if (redraw) Invalidate();
}

// The pane keeps no copy of the look, just as it keeps none of the text colour: both go to the
// present display, and OnDisplayCreated is the place to set them on a new one.
void zmvDisplayPane::SetHighlightLook(HBRUSH brush, int mode, bool redraw) {
  if (m_display) (void)m_display->SetHighlightLook(brush, mode);  // always answers 0
  if (redraw) Invalidate();
}

// Answers whether the key is a scrolling key, not whether anything moved: Page Down at the end of
// a topic still gives true, so OnKeyDown does not pass it to Default.
bool zmvDisplayPane::HandleKey(UINT virtualKey) {
  if (!m_display) return false;
  int code = -1;
  bool vertical = true;
  switch (virtualKey) {
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    // The vertical codes serve for columns too, because SB_LINELEFT equals SB_LINEUP and
    // SB_LINERIGHT equals SB_LINEDOWN.
    case VK_LEFT: code = SB_LINEUP; vertical = false; break;
    case VK_RIGHT: code = SB_LINEDOWN; vertical = false; break;
    default: return false;
  }
  // A key at the end of the topic only does nothing.
  (void)(vertical ? ScrollVertical(code, 0) : ScrollHorizontal(code, 0));
  return true;
}

zbsStatus zmvDisplayPane::SetAddress(const zmvTopicLocator& locator, bool redraw) {
  if (!m_display) return zmv::kNoPlace;
  zbsStatus status = m_display->SetAddress(locator, true);
  // kNoChange is laid out as well and handed back, so callers must count it as success. Only a
  // failing Layout replaces it.
  if (status == zbs::kOk || status == zmv::kNoChange) {
    zbsStatus laid = Layout();
    if (laid != zbs::kOk) status = laid;
  }
  if (redraw) Invalidate();
  return status;
}

zbsStatus zmvDisplayPane::NextHighlight(bool previous, bool redraw) {
  if (!m_display) return zmv::kNoPlace;
  zbsStatus status = m_display->NextHighlight(previous);
  UpdateScrollBars();
  if (redraw) Invalidate();
  return status;
}

// Runs in two passes because the bars take room from the text. The first hides them and realizes
// the topic on the full client area, which tells whether bars are needed; the second realizes it
// on what is left. With a client 400 wide and a vertical bar 17 wide, the first pass uses 400 and,
// when the bar appears, the second 383.
zbsStatus zmvDisplayPane::Layout() {
  // Showing or hiding a bar resizes the client area and so sends WM_SIZE, whose handler calls
  // Layout again. m_inLayout stops that recursion; it has to be cleared on every path, so no
  // return may be added before the end.
  if (m_inLayout || !m_display || !GetSafeHwnd()) return zbs::kOk;
  m_inLayout = true;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  zbsStatus status = zbs::kOk;
  // A pane without area, as when minimized, keeps its last layout and answers kOk.
  if (client.right > client.left && client.bottom > client.top) {
    if (m_hScroll) ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
    if (m_vScroll) ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
    ::GetClientRect(m_hWnd, &client);
    status = m_display->Realize(&client);
    if (status == zbs::kOk && (m_hScroll || m_vScroll)) {
      UpdateScrollBars();
      ::GetClientRect(m_hWnd, &client);
      status = m_display->Realize(&client);
      UpdateScrollBars();
    }
  }
  m_inLayout = false;
  return status;
}

void zmvDisplayPane::UpdateScrollBars() {
  if (!m_display || !GetSafeHwnd()) return;
  SIZE range;
  POINT pos;
  m_display->GetScrollSizes(&range);
  m_display->GetScrollPos(&pos);
  const struct {
    bool has;
    int bar;
    LONG range;
    LONG pos;
  } bars[] = {{m_hScroll, SB_HORZ, range.cx, pos.x}, {m_vScroll, SB_VERT, range.cy, pos.y}};
  for (const auto& b : bars) {
    if (!b.has) continue;
    ::ShowScrollBar(m_hWnd, b.bar, b.range > 0);
    // The range is set without drawing and the position with it, so the bar is not drawn twice.
    if (b.range > 0) {
      ::SetScrollRange(m_hWnd, b.bar, 0, b.range, FALSE);
      ::SetScrollPos(m_hWnd, b.bar, b.pos, TRUE);
    }
  }
}

zbsStatus zmvDisplayPane::ScrollVertical(int code, int position) {
  if (!m_vScroll || !m_display) return zmv::kNoPlace;
  // While the thumb is dragged only the thumb moves; the topic follows on SB_THUMBPOSITION, when
  // it is let go.
  if (code == SB_THUMBTRACK) {
    ::SetScrollPos(m_hWnd, SB_VERT, position, TRUE);
    return zbs::kOk;
  }
  int now = 0, delta = 0, top = 0, bottom = 0;
  // The display does the arithmetic: now is the new bar position, delta the distance the picture
  // is shifted (positive is down, as ScrollWindow takes it), top and bottom the heights of the
  // bands to paint afresh.
  zbsStatus status = m_display->ScrollVertical(&now, &delta, &top, &bottom, code, position);
  if (status != zbs::kOk) return status;
  ::SetScrollPos(m_hWnd, SB_VERT, now, TRUE);
  UpdateScrollBars();
  // Read after UpdateScrollBars, since a bar shown or hidden there changes the client area.
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (code == SB_THUMBPOSITION || code == SB_TOP || code == SB_BOTTOM) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
    return zbs::kOk;
  }
  ::ScrollWindow(m_hWnd, 0, delta, nullptr, nullptr);
  if (top > 0) {
    RECT band{client.left, client.top, client.right, client.top + top};
    ::InvalidateRect(m_hWnd, &band, TRUE);
    ::UpdateWindow(m_hWnd);
  }
  // In a client 300 high, a bottom of 20 marks rows 280 to 299.
  if (bottom > 0) {
    RECT band{client.left, client.bottom - bottom, client.right, client.bottom};
    ::InvalidateRect(m_hWnd, &band, TRUE);
    ::UpdateWindow(m_hWnd);
  }
  return zbs::kOk;
}

zbsStatus zmvDisplayPane::ScrollHorizontal(int code, int position) {
  if (!m_hScroll || !m_display) return zmv::kNoPlace;
  if (code == SB_THUMBTRACK) {
    ::SetScrollPos(m_hWnd, SB_HORZ, position, TRUE);
    return zbs::kOk;
  }
  int now = 0, delta = 0;
  zbsStatus status = m_display->ScrollHorizontal(&now, &delta, code, position);
  if (status != zbs::kOk) return status;
  ::SetScrollPos(m_hWnd, SB_HORZ, now, TRUE);
  UpdateScrollBars();
  ::ScrollWindow(m_hWnd, delta, 0, nullptr, nullptr);
  ::UpdateWindow(m_hWnd);
  return zbs::kOk;
}

void zmvDisplayPane::GetEmbeddedRect(RECT* rect) { *rect = RECT{0, 0, 0, 0}; }

void zmvDisplayPane::OnPaint() {
  PAINTSTRUCT ps;
  // The pair BeginPaint and EndPaint runs without a display too; otherwise the area would stay
  // invalid and WM_PAINT would keep coming.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (dc && m_display) (void)m_display->Draw(dc, &ps.rcPaint);  // nothing more to paint when it fails
  ::EndPaint(m_hWnd, &ps);
}

void zmvDisplayPane::OnSize(UINT, int, int) { (void)Layout(); }  // the next paint shows what was laid out

void zmvDisplayPane::OnKeyDown(UINT key, UINT, UINT) {
  const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool handled = false;
  // With Shift held the scrolling is skipped and the key goes to SelectKey alone. Without Shift
  // both see it, the scrolling first.
  if (!shift) handled = HandleKey(key);
  if (m_display && m_display->SelectKey(key, shift)) {
    handled = true;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  if (key == VK_TAB && m_display) {
    (void)m_display->MoveFocus(shift);  // no hotspot: no focus to move
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return;
  }
  if (key == VK_RETURN || key == VK_ESCAPE || handled) return;
  Default();
}

void zmvDisplayPane::OnVScroll(UINT code, UINT pos, HWND) {
  (void)ScrollVertical(static_cast<int>(code), static_cast<int>(pos));  // the end of the topic: nothing moves
  ::SetFocus(m_hWnd);
}

void zmvDisplayPane::OnHScroll(UINT code, UINT pos, HWND) {
  (void)ScrollHorizontal(static_cast<int>(code), static_cast<int>(pos));  // the end of the topic: nothing moves
  ::SetFocus(m_hWnd);
}

// Hotspots are asked first because their words may count as text too. The answer also serves as a
// test: the button handlers compare it with m_ibeam to learn whether the point is on selectable
// text.
HCURSOR zmvDisplayPane::CursorAt(POINT point) const {
  if (m_display && m_display->IsOverHotspot(point)) return m_hotspotCursor;
  if (m_textSelection && m_display && m_display->IsOverText(point)) return m_ibeam;
  return m_arrow;
}

void zmvDisplayPane::OnMouseMove(UINT, POINT point) {
  if (::GetCapture() == m_hWnd && m_display) {
    // Dragging a selection: a line toward the pointer when it left the pane.
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // One line or column per mouse message, with no timer, so a pointer held still outside stops
    // the scrolling. In a pane 300 high, y = 300 scrolls and y = 299 does not.
    if (point.y < client.top) (void)ScrollVertical(SB_LINEUP, 0);
    else if (point.y >= client.bottom) (void)ScrollVertical(SB_LINEDOWN, 0);
    if (point.x < client.left) (void)ScrollHorizontal(SB_LINEUP, 0);
    else if (point.x >= client.right) (void)ScrollHorizontal(SB_LINEDOWN, 0);
    // Extended after the scrolling, so that the point is matched with the topic as it now stands.
    m_display->SelectExtend(point);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return;
  }
  ::SetCursor(CursorAt(point));
}

// A press on a hotspot takes no capture, and that is how OnLButtonUp tells a click from the end of
// a selection.
void zmvDisplayPane::OnLButtonDown(UINT, POINT point) {
  if (!m_display || !m_textSelection || m_display->IsOverHotspot(point)) return;
  m_display->SelectStart(point);
  ::SetCapture(m_hWnd);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void zmvDisplayPane::OnLButtonUp(UINT, POINT point) {
  if (::GetCapture() == m_hWnd) {
    if (m_display) m_display->SelectExtend(point);
    ::ReleaseCapture();
    ::SetFocus(m_hWnd);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return;
  }
  if (!m_notify || !m_display || CursorAt(point) == m_ibeam) return;
  auto action = std::make_unique<zmvHotspotAction>();
  if (!m_display->HitHotspot(point, action.get())) return;
  // SendMessage returns only after the receiver has handled the action. An answer below 1 leaves
  // it with the unique_ptr, which frees it here, so such a receiver must not keep the pointer.
  LRESULT taken = ::SendMessage(m_notify, zmvPaneId::kMsgHelpLink, 0, reinterpret_cast<LPARAM>(action.get()));
  if (taken >= 1) (void)action.release();  // the receiver owns it now
}

void zmvDisplayPane::OnLButtonDblClk(UINT, POINT point) {
  if (m_textSelection && m_display && CursorAt(point) == m_ibeam) {
    // The release that follows a double click finds no capture and the I-beam under the pointer,
    // so OnLButtonUp leaves the selected word alone.
    m_display->SelectWord(point);
    ::SetFocus(m_hWnd);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return;
  }
  Default();
}

void zmvDisplayPane::OnRButtonDown(UINT, POINT point) {
  if (m_contextMenu == zmvPaneId::kNoMenu) {
    Default();
    return;
  }
  HMENU menu = ::LoadMenu(afxGetResourceHandle(), zbsResName(m_contextMenu));
  if (!menu) return;
  HWND owner = m_commandOwner;
  if (!owner && afxGetApp() && afxGetApp()->m_pMainWnd) owner = afxGetApp()->m_pMainWnd->m_hWnd;
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // TrackPopupMenu needs a popup while LoadMenu gives a menu bar, so the bar's first submenu is
  // shown. The call returns once the menu has closed, and only then is it destroyed.
  if (HMENU popup = ::GetSubMenu(menu, 0))
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner ? owner : m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

// ---- zmvBufferedPane ------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvBufferedPane, zmvDisplayPane)
AFX_ON_WM_PAINT()
AFX_ON_WM_SIZE()
AFX_ON_WM_ERASEBKGND()
AFX_END_MESSAGE_MAP()

zmvBufferedPane::zmvBufferedPane(std::uint16_t contextMenu, HWND commandOwner, std::uint16_t hotspotCursor,
                                 bool textSelection)
    : zmvDisplayPane(contextMenu, commandOwner, hotspotCursor, textSelection),
      m_background(RGB(0, 0, 128)),
      m_text(RGB(0, 0, 0)) {
  if (DisplayColorLevel() >= 3) {
    // A colour string that is not three numbers keeps the colour above.
    (void)ParseColorTextById(zmvPaneId::kUpperBackground, &m_background);
    (void)ParseColorTextById(zmvPaneId::kUpperText, &m_text);
  }
}

zmvBufferedPane::~zmvBufferedPane() { DropOffscreen(); }

void zmvBufferedPane::DropOffscreen() {
  m_image.reset();
  m_offscreenSize = SIZE{0, 0};
}

zbsStatus zmvBufferedPane::SetAddress(const zmvTopicLocator& locator, bool redraw) {
  // The image goes first, so that the next paint builds one for the new address; kept, it would go
  // on showing the old topic.
  DropOffscreen();
  return zmvDisplayPane::SetAddress(locator, redraw);
}

zbsStatus zmvBufferedPane::BuildOffscreen() {
  if (!m_display) return zmv::kNoPlace;
  DropOffscreen();
  SIZE size{};
  zbsStatus status = m_display->GetLayoutSize(&size, nullptr);
  if (status != zbs::kOk) return status;
  const int width = std::max<LONG>(1, size.cx);
  const int layoutHeight = std::max<LONG>(1, size.cy);
  // The topic in black on white, in a monochrome image: a bitmap made for a
  // new memory context is monochrome, as its context's own bitmap is.
  zwdMemoryDC mono(&status, nullptr, width, layoutHeight);
  if (status != zbs::kOk) return status;
  const RECT all{0, 0, width, layoutHeight};
  ::FillRect(mono.GetSafeHdc(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetBkMode(mono.GetSafeHdc(), OPAQUE);
  ::SetBkColor(mono.GetSafeHdc(), RGB(255, 255, 255));
  ::SetTextColor(mono.GetSafeHdc(), RGB(0, 0, 0));
  // Ink has to be black to stand apart from the white ground in a one-bit image. This replaces a
  // colour set on the display earlier; the visible colour comes from m_text in the second overlay.
  m_display->SetTextColor(RGB(0, 0, 0));
  status = m_display->Draw(mono.GetSafeHdc(), &all);
  if (status != zbs::kOk) return status;
  // The image shows the topic below the windows it embeds.
  GetEmbeddedRect(&m_embedded);
  const int embedded = std::max<LONG>(0, m_embedded.bottom - m_embedded.top);
  // A layout 120 high with 30 rows of embedded windows gives an image of 90 rows, copied from
  // source row 30 on.
  const int height = std::max(1, layoutHeight - embedded);
  afxClientDC client(m_hWnd);
  if (!client.GetSafeHdc()) return zbs::kNoMemory;
  zbsStatus made = 0;
  auto image = std::make_unique<zwdMemoryDC>(&made, &client, width, height);
  if (made != zbs::kOk) return zbs::kNoMemory;
  HDC dc = image->GetSafeHdc();
  const RECT area{0, 0, width, height};
  // With a navy ground (0,0,128) and text (255,255,0), an ink pixel becomes navy AND black =
  // black, then black OR text = (255,255,0). A white pixel becomes navy AND white = navy, then
  // navy OR black = navy. Without the first step the navy would mix into the text colour.
  HBRUSH back = ::CreateSolidBrush(m_background);
  ::FillRect(dc, &area, back);
  ::DeleteObject(back);
  // The image laid over twice: black where the topic has ink (AND through
  // black on white), then the text colour there (OR through the text colour
  // on black); where the topic is white the background stays.
  ::SetBkColor(dc, RGB(255, 255, 255));
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::BitBlt(dc, 0, 0, width, height, mono.GetSafeHdc(), 0, embedded, SRCAND);
  ::SetBkColor(dc, RGB(0, 0, 0));
  ::SetTextColor(dc, m_text);
  ::BitBlt(dc, 0, 0, width, height, mono.GetSafeHdc(), 0, embedded, SRCPAINT);
  // Stored only when complete: a failure after the drop above leaves the pane with no image.
  m_image = std::move(image);
  m_offscreenSize = SIZE{width, height};
  return zbs::kOk;
}

void zmvBufferedPane::OnSize(UINT kind, int cx, int cy) {
  zmvDisplayPane::OnSize(kind, cx, cy);
  if (!m_display) return;
  SIZE size{};
  if (m_display->GetLayoutSize(&size, nullptr) != zbs::kOk) return;
  // The sizes follow the same formula as in BuildOffscreen, with its floor of 1. Should the two
  // drift apart, every size message would rebuild the image.
  if (m_image && m_offscreenSize.cx == std::max<LONG>(1, size.cx) &&
      m_offscreenSize.cy == std::max<LONG>(1, size.cy - (m_embedded.bottom - m_embedded.top)))
    return;
  (void)BuildOffscreen();  // without an image the strip is painted in its background only
}

BOOL zmvBufferedPane::OnEraseBkgnd(HDC) { return TRUE; }  // the paint fills every pixel

void zmvBufferedPane::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (!dc) return;
  if (!m_image && m_display) (void)BuildOffscreen();  // without an image only the background shows
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int top = std::max<LONG>(0, m_embedded.bottom - m_embedded.top);
  const SIZE shown = m_image ? m_offscreenSize : SIZE{0, 0};
  if (m_image) ::BitBlt(dc, 0, top, shown.cx, shown.cy, m_image->GetSafeHdc(), 0, 0, SRCCOPY);
  // The rest of the area in the background colour.
  HBRUSH back = ::CreateSolidBrush(m_background);
  // For an image of 200 by 40 at the top of a client of 300 by 50, the right part is columns 200
  // to 299 over the full height and the lower part rows 40 to 49 under the image. Without an image
  // the right part is the whole client.
  const RECT right{shown.cx, client.top, client.right, client.bottom};
  const RECT below{client.left, top + shown.cy, shown.cx, client.bottom};
  ::FillRect(dc, &right, back);
  ::FillRect(dc, &below, back);
  ::DeleteObject(back);
  ::EndPaint(m_hWnd, &ps);
}

// ---- zmvStyledPane --------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zmvStyledPane, zmvDisplayPane)
AFX_ON_WM_ERASEBKGND()
AFX_END_MESSAGE_MAP()

zmvStyledPane::zmvStyledPane(std::uint16_t contextMenu, HWND commandOwner, std::uint16_t hotspotCursor,
                             bool textSelection)
    : zmvDisplayPane(contextMenu, commandOwner, hotspotCursor, textSelection), m_red(::CreateSolidBrush(RGB(255, 0, 0))) {
  (void)m_drawList.AddChild(&m_window, false);  // adding to a list always succeeds
}

zmvStyledPane::~zmvStyledPane() { ::DeleteObject(m_red); }

void zmvStyledPane::OnDisplayCreated() {
  SetHighlightLook(m_red, 15, true);
  const COLORREF red = RGB(255, 0, 0);
  // Both ends are included, which makes 11 ids. A new display knows none of these colours, so this
  // runs for each one; an id without text is passed over.
  for (std::uint16_t id = zmvPaneId::kFirstMediaStyle; id <= zmvPaneId::kLastMediaStyle; ++id) {
    std::string name = zafLoadText(id);
    if (!name.empty()) (void)m_display->SetCharStyle(name.c_str(), &red);  // a named style: always taken
  }
}

void zmvStyledPane::SetBackdrop(bool on, bool repaint) {
  m_backdrop = on;
  if (repaint) Invalidate();
}

BOOL zmvStyledPane::OnEraseBkgnd(HDC dc) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  RECT clip;
  if (client.right <= client.left || client.bottom <= client.top || ::GetClipBox(dc, &clip) == NULLREGION ||
      ::IsRectEmpty(&clip))
    return TRUE;
  // The list covers the client area; the display's highlight rectangles are
  // in client coordinates already (its origin holds the scroll position).
  m_drawList.SetRect(client);
  m_window.SetRect(RECT{0, 0, client.right - client.left, client.bottom - client.top});
  m_window.SetColor(::GetSysColor(COLOR_WINDOW));
  // White boxes under the hits that meet the area erased, for this erase.
  std::vector<std::unique_ptr<zwdFill>> boxes;
  // The window item only borrows the boxes. Each is held by a unique_ptr, so its address stays put
  // while the vector grows, and the added list names those to take out again before the boxes are
  // freed at the end of this call.
  zwdDrawChildList added;
  if (m_display) {
    std::vector<RECT> rects;
    m_display->GetHighlightRects(&rects);
    for (const RECT& r : rects) {
      RECT meet;
      if (!::IntersectRect(&meet, &r, &clip)) continue;
      boxes.push_back(std::make_unique<zwdFill>(r, PALETTERGB(255, 255, 255)));
      if (m_window.AddChild(boxes.back().get(), false) == zbs::kOk) added.push_back(boxes.back().get());
    }
  }
  // The context belongs to the sender of the message, so it is detached again before the wrapper
  // goes; the wrapper's destructor would otherwise delete it.
  afxDC target;
  if (target.Attach(dc)) {
    m_drawList.DrawInto(&target, clip);
    (void)target.Detach();
  }
  m_window.RemoveChildren(added);
  return TRUE;
}
