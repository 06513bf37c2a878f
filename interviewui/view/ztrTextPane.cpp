/*
 * Shows laid-out text with help links in a child window, either at full height or scrolling. The
 * plain pane paints an item root whose fill and text items are made in WM_CREATE; the scrolling
 * pane keeps that root hidden and paints text and background itself. Layouts come from
 * CreateLayout and are bound to m_styles, so a change of scale goes through SetDrawResources,
 * which lays the text out again. In the scrolling pane, mouse moves drive SetHover, which holds
 * the mouse capture while a link is hot.
 */
#include "interviewui/view/ztrTextPane.h"

#include <algorithm>

#include "foundation/alloc.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/wrimages.h"
#include "printing/device/zflPrintSession.h"
#include "shell/app/ztfApp.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdShared.h"

namespace {

constexpr LRESULT kStaticCode = 0x100;  // DLGC_STATIC: the dialog manager passes the pane by

// The topic a link names, or empty.
std::string TopicOf(const ztfTextLink* link) {
  // A null link also ends up as an empty topic, since dynamic_cast passes null through.
  if (const auto* target = dynamic_cast<const ztfTextTargetLink*>(link)) return target->GetTarget().GetText();
  return {};
}

}  // namespace

// ---- The text pane --------------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(ztrTextPane, zwdTextView)

ztrTextPane::ztrTextPane(afxWnd* owner, const ztrScreenColors* colours, const LOGFONT& font, std::uint32_t alternate)
    : zwdTextView(0xFFFFFF, colours ? colours->GetColor(ztrPaneTextStyles::kLinkSlot) : 0x02FF0000),
      m_owner(owner),
      m_styles(colours, font, alternate) {}

ztrTextPane::~ztrTextPane() {
  // The window goes first, while the items and the layout its last messages may use still exist.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  m_root.RemoveChild(m_textKey);
  DropLayout();  // it is bound to the styles, which go first
}

std::unique_ptr<zwdTextContext> ztrTextPane::CreateLayout(zbsStatus* status) {
  auto layout = zbs::New<ztrPaneTextContext>(status, status, &m_styles);
  if (*status) return nullptr;
  return layout;
}

void ztrTextPane::OpenLink(ztfTextLink* link) {
  std::string topic = TopicOf(link);
  // Links that name no topic do nothing when clicked.
  if (topic.empty()) return;
  if (auto* app = dynamic_cast<ztfApp*>(afxGetApp())) (void)app->ShowHelpTopic(topic.c_str());
}

// The cast relies on m_textKey being set only from the zwdText made in WM_CREATE. Callers check
// for null because that item exists only between WM_CREATE and WM_DESTROY.
zwdText* ztrTextPane::GetTextItem() const { return static_cast<zwdText*>(m_root.FindChild(m_textKey)); }

// The pane shows its own copy, so the caller keeps the list. A null list leaves the present text
// standing.
zbsStatus ztrTextPane::ShowTextList(const ztfObjectList* list) {
  if (!list) return 0;
  std::unique_ptr<ztfObjectList> copy = list->Clone();
  if (!copy) return zbs::kNoMemory;
  zbsStatus status = SetText(std::move(copy));
  if (zwdText* item = GetTextItem()) item->Invalidate();
  return status;
}

void ztrTextPane::FitTextItem() {
  zwdText* item = GetTextItem();
  if (!item || !m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  item->SetRect(client);
  item->MarkDirty(true);
}

void ztrTextPane::SetDrawResources(const zwdDraw& dialogRoot) {
  m_root.SetOffscreenMode(dialogRoot.GetOffscreenMode());
  // Both values are read before Setup, which can change the scale that the comparison and the new
  // width depend on.
  const bool wasDouble = m_styles.IsEnabled();
  const int width = GetLayoutWidth();
  m_styles.Setup(GetTextItem(), m_background);
  zwdTextContext* layout = GetLayout();
  if (layout && m_styles.IsEnabled() != wasDouble) {
    // The text is laid out again in fonts of the new size and the pane's
    // width at the new scale; its links are made again.
    SetHotLink(nullptr);
    // The hot and marked links are let go before Layout replaces the links they point to.
    if (auto* plain = dynamic_cast<ztrPlainPaneTextContext*>(layout)) plain->SetMarkedLink(nullptr);
    layout->DeleteFonts();
    layout->PrepareFonts();
    zbsStatus status = 0;
    // The layout works in scaled units: at a scale of 2, a pane 300 wide is laid out 600 wide.
    layout->SetWidth(&status, width * layout->GetScale());
    layout->Layout(&status);  // a layout that fails keeps no runs and draws nothing
  }
  if (zwdText* item = GetTextItem()) item->Invalidate();
}

void ztrTextPane::SetDrawResourcesAndStyle(const zwdDraw& dialogRoot, std::uint32_t alternate) {
  // Set first, so that the setup and the repaint that follow already see the new alternate.
  m_styles.SetAlternate(alternate);
  SetDrawResources(dialogRoot);
}

void ztrTextPane::SetWidth(int width) {
  // a text not laid out again keeps its old width
  if (GetLayout() && width != GetLayoutWidth()) (void)SetLayoutWidth(width);
  m_root.SetOwner(m_hWnd);
  FitTextItem();
}

// Places the pane at the top of the rectangle and moves that top below it, so panes can be stacked
// by repeated calls. With top 100, bottom 200, a text 130 high and a limit, the pane gets height
// 100, the top becomes 200 plus kSpaceBelow, and the result is false.
bool ztrTextPane::MoveAndFit(RECT* rect, bool limit) {
  if (!rect) return false;
  int width = rect->right - rect->left;
  // The width comes first because the text's height depends on it.
  SetWidth(width);
  int height = GetTextHeight();
  bool fits = true;
  if (limit && rect->top + height > rect->bottom) {
    // A rectangle already used up gives height 0, not a negative one.
    height = std::max<int>(0, rect->bottom - rect->top);
    fits = false;
  }
  if (m_hWnd) ::MoveWindow(m_hWnd, rect->left, rect->top, width, height, TRUE);
  rect->top += height + kSpaceBelow;
  return fits;
}

zwdTextStyle& ztrTextPane::GetTextStyle() {
  zwdText* item = GetTextItem();
  return item ? item->GetStyleOrDefault() : zwdGetDefaultTextStyle();
}

bool ztrTextPane::MeasureText(SIZE* size) { return size && GetTextStyle().Measure(size); }

int ztrTextPane::GetLineCount() const {
  int line = GetLineHeight();
  // Part lines are not counted: a text 100 high with lines of 16 gives 6.
  return line > 0 ? GetTextHeight() / line : 0;
}

zbsStatus ztrTextPane::PrintText(const char* title) {
  // A pane without text prints nothing and reports success.
  if (!GetLayout() || !GetLayout()->GetSource()) return 0;
  // The session takes over a copy, so printing leaves the list on the screen alone.
  std::unique_ptr<ztfObjectList> copy = GetLayout()->GetSource()->Clone();
  if (!copy) return zbs::kNoMemory;
  zbsStatus status = 0;
  zbsString caption(&status, title ? title : "");
  if (status) return status;
  zflFormsPrintSession session(std::move(copy), kPrintDialog, kPrintAnimation, kPrintFrames);
  session.SetTitle(&caption);
  return session.Print(title ? title : "", m_hWnd);
}

LRESULT ztrTextPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      LRESULT result = zwdTextView::WindowProc(message, wParam, lParam);
      // Returning -1 from WM_CREATE makes the window's creation fail, here as for the items below.
      if (result == -1) return -1;
      m_root.SetOwner(m_hWnd);
      m_root.SetRectFromWindow(m_hWnd);
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      auto* back = zbs::New<zwdFill>(nullptr, client, m_background).release();
      // The fill is added before the text, so the text is drawn over it. Its anchors keep it at
      // the pane's size, while the text item is sized by FitTextItem.
      if (!back || m_root.AddChild(back, true) != 0) return -1;
      back->SetHorzAnchor(0, 1);
      back->SetVertAnchor(0, 1);
      auto* text = zbs::New<zwdText>(nullptr, client, &m_styles).release();
      if (!text || m_root.AddChild(text, true) != 0) return -1;
      m_textKey = text->GetKey();
      if (!m_paintsItems) m_root.SetVisible(false);
      return result;
    }
    case WM_DESTROY: {
      LRESULT result = zwdTextView::WindowProc(message, wParam, lParam);
      m_root.RemoveChild(m_textKey);
      // A cleared key keeps the destructor and GetTextItem from naming the removed item.
      m_textKey = 0;
      return result;
    }
    case WM_SIZE: {
      m_root.SetRectFromWindow(m_hWnd);
      SetWidth(LOWORD(lParam));
      return 0;
    }
    case WM_MOVE: {
      LRESULT result = zwdTextView::WindowProc(message, wParam, lParam);
      m_root.SetOwner(m_hWnd);
      return result;
    }
    // Reports the background as erased, since painting covers it; erasing first would only
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: m_root.Paint(m_hWnd); return 0;
    case WM_SHOWWINDOW: {
      LRESULT result = zwdTextView::WindowProc(message, wParam, lParam);
      // The root follows the window's visibility only in panes that paint by items; otherwise
      // showing the window would bring back the hidden root.
      if (m_paintsItems && m_root.IsVisible() != (wParam != 0)) m_root.SetVisible(wParam != 0);
      return result;
    }
    case WM_GETDLGCODE: return kStaticCode;
    default: break;
  }
  return zwdTextView::WindowProc(message, wParam, lParam);
}

// ---- The scrolling pane ---------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(ztrScrollingTextPane, ztrTextPane)

ztrScrollingTextPane::ztrScrollingTextPane(afxWnd* owner, const ztrScreenColors* colours, const LOGFONT& font,
                                           std::uint32_t alternate)
    : ztrTextPane(owner, colours, font, alternate) {
  // WM_CREATE reads this to hide the item root, so it has to be set before the window is made.
  m_paintsItems = false;
}

ztrScrollingTextPane::~ztrScrollingTextPane() {
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

std::unique_ptr<zwdTextContext> ztrScrollingTextPane::CreateLayout(zbsStatus* status) {
  // This context can mark a link, which SetHover and SetDrawResources reach by a cast to its type.
  auto layout = zbs::New<ztrPlainPaneTextContext>(status, status, &m_styles);
  if (*status) return nullptr;
  return layout;
}

void ztrScrollingTextPane::OpenLink(ztfTextLink* link) {
  // Ends the hover before help opens, so the pane does not go on holding the mouse capture and the
  // hand cursor.
  SetHover(nullptr);
  ztrTextPane::OpenLink(link);
}

void ztrScrollingTextPane::RaiseHelp() {
  SetHover(nullptr);
  ztrTextPane::RaiseHelp();
}

void ztrScrollingTextPane::PaintBackground(HDC dc, const RECT& clip) {
  ztrScreenResources* set = ztrScreenResources::Get();
  if (!set) {
    ztrTextPane::PaintBackground(dc, clip);
    return;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The pattern continues the one the window two levels up paints.
  POINT corner{0, 0};
  HWND above = ::GetParent(m_hWnd);
  if (above && ::GetParent(above)) above = ::GetParent(above);
  if (above) ::MapWindowPoints(m_hWnd, above, &corner, 1);
  zwdDraw root;
  root.SetOwner(m_hWnd);
  root.SetRect(client);
  auto* tile = zbs::New<zwdTile>(nullptr).release();
  if (!tile || root.AddChild(tile, true) != 0) return;
  tile->SetTileImage(*set->GetTileKey());
  tile->SetRect(client);
  // The origin is moved back by the pane's place in the window above. A pane whose corner lies at
  // x 20 there starts its pattern at -20, so the tiles meet without a seam.
  tile->SetTileOrigin(-corner.x, kPatternTop - corner.y);
  root.DrawInto(afxDC::FromHandle(dc), clip);
}

void ztrScrollingTextPane::SetHover(ztfTextLink* link) {
  // Mouse moves call this again and again, so only a change between being on a link and being off
  // one goes further.
  if ((m_hover == 1 && link) || (m_hover == 0 && !link)) return;
  auto* layout = dynamic_cast<ztrPlainPaneTextContext*>(GetLayout());
  if (link) {
    // With the capture held, moves outside the pane still arrive here, and that is how OnMouseMove
    // learns that the mouse has left.
    if (::GetCapture() != m_hWnd) {
      SetHotLink(link);
      if (layout) layout->SetMarkedLink(link);
      HCURSOR hand = GetSharedCursor();
      ::SetCursor(hand ? hand : LoadCursor(nullptr, IDC_ARROW));
      ::SetCapture(m_hWnd);
    }
    m_hover = 1;
  } else {
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // A capture that another window has taken meanwhile is not touched.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    SetHotLink(nullptr);
    if (layout) layout->SetMarkedLink(nullptr);
    m_hover = 0;
  }
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_NOERASE);
}

void ztrScrollingTextPane::ResetScroll() {
  if (!m_hWnd) return;
  ::SetScrollRange(m_hWnd, SB_VERT, 0, 0, TRUE);
  // Only the vertical place is reset; the horizontal one is kept.
  SetScrollOffsets(GetScrollX(), 0);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_hWnd);
}

void ztrScrollingTextPane::OnSizeText(int cx, int cy) {
  if (!GetLayout()) return;
  // The old height is read before SetWidth lays the text out again, as the scroll place is scaled
  // by the ratio of the two.
  int before = GetTextHeight();
  m_root.SetRectFromWindow(m_hWnd);
  SetWidth(cx);
  int height = GetTextHeight();
  if (height <= 0) return;
  int line = GetLineHeight();
  // A text that fits, or no line height to count lines by: no range.
  if (cy >= height || line <= 0) {
    ::SetScrollRange(m_hWnd, SB_VERT, 0, 0, TRUE);
    SetScrollOffsets(GetScrollX(), 0);
    return;
  }
  int scrollable = height / line - cy / line;
  int maximum = std::max(0, line * scrollable);
  ::SetScrollRange(m_hWnd, SB_VERT, 0, maximum, FALSE);
  // When a text shrinks from 2000 to 1000, offset 400 becomes 200. The product is taken in 64 bits
  // so that long texts do not overflow it.
  int offset = GetScrollY();
  // A place past the new text's end shows its end; otherwise the same
  // relative place in the text laid out again.
  if (offset >= height) offset = height - cy;
  else if (before > 0) offset = static_cast<int>(static_cast<long long>(offset) * height / before);
  // The thumb is in pixels, as the range and the scroll commands are; with
  // less than a line beyond the client area it stays at the top.
  int thumb = height - cy - line <= 0 ? 0 : std::clamp(offset, 0, maximum);
  ::SetScrollPos(m_hWnd, SB_VERT, thumb, TRUE);
  // The text takes the limited value, so what is drawn and the scroll bar agree.
  SetScrollOffsets(GetScrollX(), thumb);
}

void ztrScrollingTextPane::OnVScroll(UINT code, int position) {
  int low = 0, high = 0;
  ::GetScrollRange(m_hWnd, SB_VERT, &low, &high);
  // An empty range means the whole text is in view.
  if (low == high) return;
  int current = ::GetScrollPos(m_hWnd, SB_VERT);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  int page = client.bottom - client.top;
  int line = GetLineHeight();
  int next;
  switch (code) {
    // A line step is one pixel short of a line, so lines of 16 move by 15.
    case SB_LINEUP: next = current - line + 1; break;
    case SB_LINEDOWN: next = current + line - 1; break;
    case SB_PAGEUP: next = current - (page - line); break;
    case SB_PAGEDOWN: next = current + (page - line); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = position; break;
    case SB_TOP: next = low; break;
    case SB_BOTTOM: next = high; break;
    default: return;
  }
  next = std::clamp(next, low, high);
  // At either end nothing moves. Otherwise the window's content shifts by current - next, so going
  // from 0 to 184 moves it up by 184.
  if (next != current) {
    ::SetScrollPos(m_hWnd, SB_VERT, next, TRUE);
    ::ScrollWindow(m_hWnd, 0, current - next, nullptr, nullptr);
    // Set before UpdateWindow paints the uncovered strip, which has to be drawn at the new offset.
    SetScrollOffsets(GetScrollX(), next);
  }
  ::UpdateWindow(m_hWnd);
}

void ztrScrollingTextPane::OnMouseMove(POINT point) {
  if (!GetLayout()) return;
  HWND view = m_owner ? m_owner->m_hWnd : m_hWnd;
  // Links do not light up while another window is active.
  if (!zwdIsUnderActiveWindow(view)) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Captured moves can lie outside the client area; they count as off any link and so end the
  // hover.
  ztfTextLink* link = PtInRect(&client, point) ? HitTestLink(point) : nullptr;
  SetHover(link);
}

LRESULT ztrScrollingTextPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: OnSizeText(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(m_hWnd, &paint);
      // Only the invalid part is painted, such as the strip a scroll uncovered.
      if (dc) PaintText(dc, paint.rcPaint);
      EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
    // The signed macros matter here: under capture, coordinates left of or above the pane are
    // negative.
    case WM_MOUSEMOVE: OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_COMMAND:
      // Lets a command end the hover from outside the mouse handling; other commands go on to the
      // plain pane.
      if (LOWORD(wParam) == kCmdCancelHover) {
        SetHover(nullptr);
        return 0;
      }
      break;
    default: break;
  }
  return ztrTextPane::WindowProc(message, wParam, lParam);
}
