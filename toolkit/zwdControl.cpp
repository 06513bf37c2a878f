/*
 * Windows that paint through a tree of draw items, rooted in an item each window embeds. On
 * creation the root gets its owner and rectangle before CreateDrawItems fills the tree; later
 * size, move, show and paint messages are handed to the root. The text control hangs one text item
 * there, drawn from m_style, which starts with the window's text and then follows WM_SETTEXT and
 * WM_SETFONT.
 */
#include "toolkit/zwdControl.h"

#include "foundation/alloc.h"

AFX_IMPLEMENT_DYNAMIC(zwdControl, afxWnd)

AFX_BEGIN_MESSAGE_MAP(zwdControl, afxWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_DESTROY()
AFX_ON_WM_SIZE()
AFX_ON_WM_MOVE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_PAINT()
AFX_ON_WM_SHOWWINDOW()
AFX_END_MESSAGE_MAP()

zwdControl::~zwdControl() {
  // It may never have heard WM_DESTROY.
  Detach();
}

// Reached from both OnDestroy and the destructor, so it must do nothing when the root has no
// parent.
void zwdControl::Detach() {
  if (zwdDraw* parent = m_root.GetParent()) parent->RemoveChild(m_root.GetKey());
}

bool zwdControl::ForwardToDraw(zwdDraw* target) { return m_root.AttachToBufferedParent(target); }

void zwdControl::RefitDrawItems() { m_root.SetRectFromWindow(m_hWnd); }

int zwdControl::OnCreate(CREATESTRUCT* create) {
  int result = afxWnd::OnCreate(create);
  if (result != 0) return result;
  if (!create) return 0;
  m_root.SetOwner(m_hWnd);
  m_root.SetRectFromWindow(m_hWnd);
  return CreateDrawItems();
}

void zwdControl::OnDestroy() {
  afxWnd::OnDestroy();
  Detach();
}

void zwdControl::OnSize(UINT kind, int cx, int cy) {
  afxWnd::OnSize(kind, cx, cy);
  m_root.SetRectFromWindow(m_hWnd);
}

void zwdControl::OnMove(int x, int y) {
  afxWnd::OnMove(x, y);
  m_root.SetRectFromWindow(m_hWnd);
}

// Nonzero tells Windows the background is done, so no brush fill flashes before OnPaint draws.
BOOL zwdControl::OnEraseBkgnd(HDC) { return 1; }

void zwdControl::OnPaint() { m_root.Paint(m_hWnd); }

void zwdControl::OnShowWindow(BOOL show, UINT) {
  if ((show != 0) != m_root.IsVisible()) m_root.SetVisible(show != 0);
}

// ---- The text control ------------------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdTextControl, zwdControl)

AFX_BEGIN_MESSAGE_MAP(zwdTextControl, zwdControl)
AFX_ON_MESSAGE(WM_SETTEXT, OnSetText)
AFX_ON_MESSAGE(WM_SETFONT, OnSetFont)
AFX_END_MESSAGE_MAP()

zwdText* zwdTextControl::NewTextItem(const RECT& rect, zwdTextStyle* style) {
  return zbs::New<zwdText>(nullptr, rect, style).release();
}

zwdText* zwdTextControl::GetTextItem() const {
  return static_cast<zwdText*>(const_cast<zwdTextControl*>(this)->GetRootItem().FindChild(m_textKey));
}

bool zwdTextControl::TakeFont(HFONT font) {
  zwdLogFont description;
  if (!GetLogFont(font, &description)) return false;
  m_style.SetFont(description);
  return true;
}

int zwdTextControl::CreateDrawItems() {
  m_style.SetText(GetWindowText());
  // A face already set in the style wins; otherwise the control's own font is tried, then its
  // parent's. If TakeFont fails, the -1 passes through OnCreate and the window is not created.
  if (!m_style.HasFace()) {
    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (!font) {
      HWND parent = ::GetParent(m_hWnd);
      if (parent) font = reinterpret_cast<HFONT>(::SendMessage(parent, WM_GETFONT, 0, 0));
    }
    if (!TakeFont(font)) return -1;
  }
  RECT client{};
  GetClientRect(&client);
  zwdText* item = NewTextItem(client, &m_style);
  if (!item) return -1;
  if (GetRootItem().AddChild(item, true) != 0) return -1;
  m_textKey = item->GetKey();
  item->SetHorzAnchor(0, 1);
  item->SetVertAnchor(0, 1);
  return 0;
}

void zwdTextControl::RedrawText() {
  if (zwdText* item = GetTextItem()) item->Invalidate();
}

LRESULT zwdTextControl::OnSetText(WPARAM, LPARAM lParam) {
  LRESULT result = Default();
  // Default has already stored the text in the window; the style follows only if that succeeded
  // and a string was given.
  if (result && lParam) {
    m_style.SetText(reinterpret_cast<const char*>(lParam));
    RedrawText();
  }
  return result;
}

LRESULT zwdTextControl::OnSetFont(WPARAM wParam, LPARAM) {
  LRESULT result = Default();
  // A null font handle leaves the style's current font in place.
  if (result == 0 && wParam && TakeFont(reinterpret_cast<HFONT>(wParam))) RedrawText();
  return 0;
}
