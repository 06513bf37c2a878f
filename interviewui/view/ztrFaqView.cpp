/*
 * Builds a child window that shows help text in a scrolling pane over a tiled background, with one
 * bitmap button below it. The constructor makes only the pane object; OnCreate links the tile into
 * the draw tree, runs the layout and gives the pane its window. OnSize then places the button,
 * gives the pane what is left and lets PlacePanel frame it. SetSource and Clear swap the text at
 * any time, with or without windows. Painting runs through m_root, which holds the tile, which in
 * turn holds the panel while the frame is shown.
 */
#include "interviewui/view/ztrFaqView.h"

#include "foundation/alloc.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrTextPane.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/text/ztfObjectList.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdShared.h"

AFX_IMPLEMENT_DYNAMIC(ztrFaqView, zwdLayoutView)

AFX_BEGIN_MESSAGE_MAP(ztrFaqView, zwdLayoutView)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_PAINT()
AFX_END_MESSAGE_MAP()

ztrFaqView::ztrFaqView(ztrView* view, const zwdLogFont& font)
    : zwdLayoutView(nullptr, kTemplate, kZwdNoMenu, nullptr, true), m_view(view) {
  // Returning here leaves m_pane null, so the failure shows later, when OnCreate refuses to make
  // the window.
  if (view == nullptr || view->GetColors() == nullptr) return;
  zbsStatus status = 0;
  m_pane = zbs::New<ztrScrollingTextPane>(&status, view, view->GetColors(), font, 0);
  // A pane that reported a status is dropped, so the rest of the class has only one test for
  // failure: a null m_pane.
  if (status != 0) m_pane.reset();
}

ztrFaqView::~ztrFaqView() {
  // Tile and panel are members that their parents do not own. Members die in reverse order, panel
  // before tile before root, so they are unlinked first to keep a parent's list from naming a dead
  // child.
  if (IsPanelShown()) m_tile.RemoveChild(m_panel.GetKey());
  m_root.RemoveChild(m_tile.GetKey());
  // The windows went with the view's; the objects go here.
  m_button.reset();
  m_pane.reset();
}

bool ztrFaqView::CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                               const char* className) {
  if (!zwdLayoutView::CreateAsChild(parent, title, style, rect, id, className)) return false;
  // The tiles continue the interview view's pattern.
  RECT place{};
  GetWindowRect(&place);
  POINT corner{place.left, place.top};
  if (parent != nullptr && parent->GetSafeHwnd() != nullptr) ::ScreenToClient(parent->GetSafeHwnd(), &corner);
  // A window at (200, 30) in its parent gets the origin (-200, kPatternTop - 30), which shifts the
  // pattern back by the window's own offset.
  m_tile.SetTileOrigin(-corner.x, ztrScrollingTextPane::kPatternTop - corner.y);
  return true;
}

int ztrFaqView::OnCreate(CREATESTRUCT* cs) {
  // Answering -1 to WM_CREATE makes Windows destroy the window, so creation as a whole fails.
  if (!m_pane) return -1;
  m_root.SetOwner(m_hWnd);
  if (const ztrScreenResources* set = ztrScreenResources::Get(); set != nullptr && set->GetTileKey() != nullptr)
    m_tile.SetTileImage(*set->GetTileKey());
  m_tile.SetTransparent(false);
  if (m_root.AddChild(&m_tile, false) != 0) return -1;
  // The base class must load its template from the navigation library, so that library is current
  // only during the call. The old handle is put back before the result is tested, so a failure
  // restores it too.
  HINSTANCE previous = afxGetResourceHandle();
  if (HINSTANCE library = ztrNavigationLibrary()) afxSetResourceHandle(library);
  const int result = zwdLayoutView::OnCreate(cs);
  afxSetResourceHandle(previous);
  if (result != 0) return -1;
  // A pane whose text cannot be laid out stays without a window.
  if (m_pane->EnsureLayout() != 0) return 0;
  // The empty rectangle is only a start: WM_SIZE follows WM_CREATE, and OnSize gives the pane its
  // place.
  if (!m_pane->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, RECT{0, 0, 0, 0}, m_hWnd,
                        kPaneId))
    return -1;
  (void)m_tile.AddClipControl(kPaneId);  // unclipped, the tile paints under the pane once more
  return 0;
}

bool ztrFaqView::OnLayoutRecord(const zwdLayoutRecord&) { return true; }

bool ztrFaqView::CreateButton(const zwdLayoutRecord& r) {
  // A second button record is refused once m_button is set, so the first one wins.
  if (m_view == nullptr || m_hWnd == nullptr || m_button) return false;
  HINSTANCE library = ztrNavigationLibrary();
  auto button = zbs::New<zwdBitmapPushButton>(nullptr, zafResourceKey(r.cx, library, kButtonTable, library));
  if (!button) return false;
  RECT size{};
  if (!button->SizeToImage(&size)) return false;
  // The size comes from the image, since cx and cy of the record hold resource numbers. A record
  // at (10, 20) with a 60 by 24 image gives {10, 20, 70, 44}.
  const RECT rect{r.x, r.y, r.x + (size.right - size.left), r.y + (size.bottom - size.top)};
  if (!button->CreateEx(0, "BUTTON", r.text.c_str(), r.style | WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, m_hWnd,
                        r.id))
    return false;
  if (r.cy != 0)
    (void)AddFlyoverTool(button->m_hWnd, r.cy, library, r.id, kZwdTipWrap, nullptr, 500, nullptr,
                         nullptr);  // without a tip owner the button has no tip
  (void)m_tile.AddClipControl(r.id);  // the clip list only keeps the tile off the button
  // Kept only once its window exists; every earlier return destroys the local button and leaves
  // m_button null.
  m_button = std::move(button);
  return true;
}

void ztrFaqView::OnSize(UINT type, int cx, int cy) {
  zwdLayoutView::OnSize(type, cx, cy);
  // An empty area keeps the last layout, as there is nothing to divide.
  if (cx <= 0 || cy <= 0) return;
  const RECT client{0, 0, cx, cy};
  m_root.SetRect(client);
  m_tile.SetRect(client);
  RECT text = client;
  if (m_button && m_button->m_hWnd != nullptr) {
    RECT button{};
    m_button->GetWindowRect(&button);
    const int w = button.right - button.left, h = button.bottom - button.top;
    const int margin = GetSystemMetrics(SM_CXSCREEN) > 640 ? kButtonMargin : 0;
    ::SetWindowPos(m_button->m_hWnd, nullptr, cx - margin - w, cy - h, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // In a 300 by 400 area on a wide screen, an 80 by 24 button goes to (210, 376) and the text
    // ends at 366, 10 pixels above it.
    text.bottom = std::max<LONG>(0, cy - h - kGapAboveButton);
  }
  if (m_pane && m_pane->m_hWnd != nullptr) {
    // The panel's outline and shadow lie around the pane, inside the area.
    RECT cells[5];
    const zafResourceKey key(kPanelBitmap, ztrNavigationLibrary(), kPanelTable, ztrNavigationLibrary());
    const bool framed = zwdDropShadow::PieceSizes(key, cells);
    // The outline takes its thickness at the left and top, and pieces 3 and 1 take theirs at the
    // right and bottom. The max calls keep a tiny area from getting a negative size.
    if (framed) {
      text.left += m_panel.GetVerticalLine().GetThickness();
      text.top += m_panel.GetHorizontalLine().GetThickness();
      text.right = std::max(text.left, text.right - (cells[3].right - cells[3].left));
      text.bottom = std::max(text.top, text.bottom - (cells[1].bottom - cells[1].top));
    }
    ::SetWindowPos(m_pane->m_hWnd, nullptr, text.left, text.top, text.right - text.left, text.bottom - text.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Runs after the pane has moved, because the panel is set up from the pane's window.
    PlacePanel(framed ? &key : nullptr);
  }
}

void ztrFaqView::PlacePanel(const zafResourceKey* key) {
  // The parent test keeps repeated sizing from adding the panel twice.
  if (!IsPanelShown() && key != nullptr && m_tile.AddChild(&m_panel, false) != 0) return;
  m_panel.GetHorizontalLine().SetColor(kOutlineColour);
  m_panel.GetVerticalLine().SetColor(kOutlineColour);
  // Without the pieces (or with an empty pane) the text stands alone.
  if (key == nullptr || !m_panel.Setup(m_pane->m_hWnd, *key)) {
    if (IsPanelShown()) m_tile.RemoveChild(m_panel.GetKey());
  }
}

// Claims the background as erased; the tile covers it in OnPaint, which avoids a flash in between.
BOOL ztrFaqView::OnEraseBkgnd(HDC) { return 1; }

void ztrFaqView::OnPaint() { m_root.Paint(m_hWnd); }

bool ztrFaqView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The pane gets a copy of every command first, and its answer does not stop the handling below.
  if (m_pane && m_pane->m_hWnd != nullptr) m_pane->SendMessage(WM_COMMAND, wParam, lParam);
  // The button's own command stays here: the layout view would hand it to
  // the main window, whose routing does not reach this pane.
  if (LOWORD(wParam) == kCmdProgramHelp) {
    OnProgramHelp();
    return true;
  }
  return zwdLayoutView::OnCommand(wParam, lParam);
}

std::unique_ptr<ztfObjectList> ztrFaqView::FetchText(const ztrFaqSource& source) {
  // A page text wins over the key, even when it composes to nothing: the help library is not tried
  // as a second choice.
  if (source.text != nullptr) return source.text->Compose(zinDisplayText::kEntries);
  ztrHelpServices* help = ztrHelpServices::Get();
  if (source.key.empty() || help == nullptr) return nullptr;
  return help->LoadFaqText(source.key.c_str(), source.caption.c_str());
}

void ztrFaqView::SetSource(const ztrFaqSource* source) {
  if (!m_pane) return;
  // Without both windows the text is still changed; only the redraw handling is skipped.
  const bool windows = m_hWnd != nullptr && m_pane->m_hWnd != nullptr;
  if (windows) {
    // Drawing is off for both windows, so clearing, scrolling back and filling appear as one
    // change.
    SendMessage(WM_SETREDRAW, FALSE, 0);
    m_pane->SendMessage(WM_SETREDRAW, FALSE, 0);
  }
  m_pane->ClearText();
  if (m_pane->m_hWnd != nullptr) m_pane->ResetScroll();
  // Records that a source was given, not that it had text, so HasSource can be true over an empty
  // pane.
  m_hasSource = source != nullptr;
  if (source != nullptr) {
    if (std::unique_ptr<ztfObjectList> list = FetchText(*source))
      (void)m_pane->ShowTextList(list.get());  // a text that cannot be copied leaves the pane empty
  }
  if (windows) {
    // Turning drawing on again repaints nothing by itself, hence the Invalidate calls. The pane is
    // painted at once, this window with its next WM_PAINT.
    m_pane->SendMessage(WM_SETREDRAW, TRUE, 0);
    SendMessage(WM_SETREDRAW, TRUE, 0);
    m_pane->Invalidate();
    m_pane->UpdateWindow();
    Invalidate();
  }
}

// Lighter than SetSource with null: only the pane is frozen and repainted, and its scroll position
// is not reset.
void ztrFaqView::Clear() {
  if (!m_pane) return;
  const bool window = m_pane->m_hWnd != nullptr;
  if (window) m_pane->SendMessage(WM_SETREDRAW, FALSE, 0);
  m_pane->ClearText();
  m_hasSource = false;
  if (window) {
    m_pane->SendMessage(WM_SETREDRAW, TRUE, 0);
    m_pane->Invalidate();
  }
}

void ztrFaqView::OnProgramHelp() {
  if (m_view != nullptr) m_view->ShowProgramHelp();
}
