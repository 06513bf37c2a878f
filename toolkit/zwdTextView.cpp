/*
 * Shows a formatted text through a layout that is made when first needed. Callers hand in text and
 * width, the layout arranges them, and painting and hit testing convert between client pixels and
 * layout positions through the scroll offsets and the margin. The layout may work at a finer scale
 * than the window, so widths are multiplied on the way in and lengths divided on the way out. The
 * hot link is a bare pointer and is cleared before the text or layout changes.
 */
#include "toolkit/zwdTextView.h"

#include <algorithm>

#include "foundation/alloc.h"

AFX_IMPLEMENT_DYNAMIC(zwdTextView, afxWnd)

AFX_BEGIN_MESSAGE_MAP(zwdTextView, afxWnd)
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_PAINT()
AFX_ON_WM_LBUTTONDOWN()
AFX_END_MESSAGE_MAP()

zwdTextView::zwdTextView(COLORREF background, COLORREF linkColour)
    : m_background(background), m_linkColour(linkColour) {}

zwdTextView::~zwdTextView() = default;

// A derived window's members are destroyed before this class's layout, so a layout that uses them
// has to go earlier, through this call.
void zwdTextView::DropLayout() {
  m_hotLink = nullptr;
  m_layout.reset();
}

std::unique_ptr<zwdTextContext> zwdTextView::CreateLayout(zbsStatus* status) {
  auto layout = zbs::New<zwdScreenTextContext>(status, status, kFaceString);
  if (*status) return nullptr;
  return layout;
}

// The member is set only after full success, so a failed attempt leaves no layout and the next
// call tries again.
zbsStatus zwdTextView::EnsureLayout() {
  if (m_layout) return 0;
  zbsStatus status = 0;
  std::unique_ptr<zwdTextContext> layout = CreateLayout(&status);
  if (status) return status;
  if (!layout) return zbs::kNoMemory;
  m_layout = std::move(layout);
  return 0;
}

zbsStatus zwdTextView::SetText(std::unique_ptr<ztfObjectList> list) {
  if (zbsStatus status = EnsureLayout()) return status;
  m_hotLink = nullptr;
  m_scrollX = m_scrollY = 0;
  zbsStatus status = 0;
  // A width set earlier is kept. Otherwise a client width of 400 with a margin of 10 at scale 4
  // gives (400 - 20) * 4 = 1520.
  if (m_layout->GetWidth() <= 0 && m_hWnd) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right - 2 * m_margin;
    if (width > 0) m_layout->SetWidth(&status, width * m_layout->GetScale());
  }
  m_layout->SetSource(&status, std::move(list));
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return status;
}

void zwdTextView::ClearText() {
  m_hotLink = nullptr;
  m_scrollX = m_scrollY = 0;
  if (m_layout) m_layout->Reset();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The width is in window pixels. The window is not invalidated here, so repainting is up to the
// caller.
zbsStatus zwdTextView::SetLayoutWidth(int width) {
  if (!m_layout || width <= 0 || width == GetLayoutWidth()) return 0;
  zbsStatus status = 0;
  m_hotLink = nullptr;  // the links are made again
  m_layout->SetWidth(&status, width * m_layout->GetScale());
  return status;
}

namespace {
// A layout length in the view's units, rounded up.
int ToView(const zwdTextContext& layout, int length) {
  const int scale = layout.GetScale();
  // Rounding up keeps a partly used last pixel: 101 at scale 4 gives 26, not 25.
  return scale > 1 ? (length + scale - 1) / scale : length;
}
}  // namespace

int zwdTextView::GetLineHeight() const { return m_layout ? ToView(*m_layout, m_layout->GetLineHeight()) : 0; }
int zwdTextView::GetTextHeight() const { return m_layout ? ToView(*m_layout, m_layout->GetHeight()) : 0; }
int zwdTextView::GetLayoutWidth() const {
  return m_layout ? m_layout->GetWidth() / std::max(1, m_layout->GetScale()) : 0;
}

bool zwdTextView::IsInTextArea(int x, int y) const {
  if (!m_layout) return false;
  // Without a margin the text's first column is the client's first.
  const bool right = m_margin > 0 ? x > m_margin : x >= 0;
  // With a margin of 10 and a layout width of 200, x may run from 11 to 209.
  return right && x < m_margin + GetLayoutWidth() && y >= 0 && y < GetTextHeight();
}

ztfTextLink* zwdTextView::HitTestLink(POINT client) const {
  if (!m_layout) return nullptr;
  const int x = client.x + m_scrollX;
  const int y = client.y + m_scrollY;
  if (!IsInTextArea(x, y)) return nullptr;
  const int scale = m_layout->GetScale();
  return m_layout->HitTest((x - m_margin) * scale, y * scale);
}

void zwdTextView::PaintBackground(HDC dc, const RECT& clip) {
  HBRUSH brush = CreateSolidBrush(m_background);
  FillRect(dc, &clip, brush);
  DeleteObject(brush);
}

void zwdTextView::PaintText(HDC dc, const RECT& clip) {
  PaintBackground(dc, clip);
  if (!m_layout) return;
  // The text stands the margin off the left edge and ends the margin
  // before the right one: what the layout draws past its width (a word
  // longer than a line) is cut there.
  RECT area = clip;
  int saved = 0;
  if (m_margin > 0 && m_hWnd) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    area.left = std::max<LONG>(area.left, m_margin);
    area.right = std::min<LONG>(area.right, client.right - m_margin);
    if (area.right <= area.left) return;
    saved = SaveDC(dc);
    // The rectangle is in logical coordinates, so the clipping must come before the origin moves,
    // or it would shift with the text.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  }
  POINT old{};
  // From here (0, 0) is the text's top left corner, so the area is converted too: rows 0 to 50 at
  // a vertical scroll of 100 become 100 to 150.
  OffsetViewportOrgEx(dc, m_margin - m_scrollX, -m_scrollY, &old);
  SetBkMode(dc, TRANSPARENT);
  m_layout->DrawRuns(dc, area.top + m_scrollY, area.bottom + m_scrollY, area.left - m_margin + m_scrollX,
                     area.right - m_margin + m_scrollX, m_linkColour);
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
  if (saved != 0) RestoreDC(dc, saved);
}

// Reports the background as erased, because PaintText fills it; erasing here as well would cause
// flicker.
BOOL zwdTextView::OnEraseBkgnd(HDC) { return 1; }

void zwdTextView::OnPaint() {
  PAINTSTRUCT paint;
  // BeginPaint also validates the update region; without it Windows would keep sending paint
  // messages.
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc) PaintText(dc, paint.rcPaint);
  EndPaint(m_hWnd, &paint);
}

void zwdTextView::OnLButtonDown(UINT, POINT point) {
  if (ztfTextLink* link = HitTestLink(point))
    OpenLink(link);
  else
    RaiseHelp();
}
