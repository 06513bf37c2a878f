/*
 * Draws a caption band with a text on it and keeps a row of bitmap buttons in its bottom-right
 * corner. The constructor builds the drawing items as a chain (root, band, text), and
 * CreateDrawItems later gives them their picture, font, colours and places. AddButton needs the
 * bar's window to exist; the newest button takes the corner, and OnSize measures from that one to
 * move the whole row. Commands and right clicks go on to the parent window.
 */
#include "interviewui/view/ztrButtonBar.h"

#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"

AFX_IMPLEMENT_DYNAMIC(ztrButtonBar, zwdControlBar)

AFX_BEGIN_MESSAGE_MAP(ztrButtonBar, zwdControlBar)
AFX_ON_WM_SIZE()
AFX_ON_WM_RBUTTONDOWN()
AFX_END_MESSAGE_MAP()

namespace {

constexpr std::uint16_t kTipDelay = 500;

HINSTANCE Library() {
  ztrScreenResources* set = ztrScreenResources::Get();
  return set ? set->GetModule() : nullptr;
}

RECT ChildRect(HWND child) {
  // MoveWindow takes a child's place in its parent's client coordinates, while GetWindowRect
  // answers in screen coordinates, so both corners are mapped.
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

ztrButtonBar::ztrButtonBar() {
  auto caption = zbs::New<zwdBitmap>(nullptr);
  auto text = zbs::New<zwdText>(nullptr, RECT{}, &m_style);
  // With either item missing both members stay null, and CreateDrawItems then sets nothing up.
  if (!caption || !text) return;
  caption->SetStretchMode(zwdBitmap::kWide);
  m_text = text.get();
  if (caption->AddChild(text.release(), true) != 0) m_text = nullptr;
  m_caption = caption.get();
  // The text already hangs under the band here, so when the band is not taken into the tree both
  // pointers are dropped together.
  if (m_root.AddChild(caption.release(), true) != 0) {
    m_caption = nullptr;
    m_text = nullptr;
  }
  if (m_text) m_text->SetVisible(true);
}

ztrButtonBar::~ztrButtonBar() { m_buttons.clear(); }

bool ztrButtonBar::Create(afxWnd* parent, UINT id) {
  return zwdFixedSizeBar::Create(SIZE{kStretch, kHeight}, parent, 0, WS_CHILD, id, false);
}

int ztrButtonBar::CreateDrawItems() {
  if (!m_caption || !m_text) return 0;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The high byte 2 marks a PALETTERGB value: white, matched to the nearest colour of the palette
  // in use.
  COLORREF colour = 0x02FFFFFF;
  // With the application's palette the caption is white over the band's
  // dark stripes; without it, the library's caption colour.
  if (HINSTANCE library = Library(); library != nullptr && zwdApp::GetPaletteHandle() == nullptr) {
    zwdResourceModuleGuard guard(library);
    (void)ParseColorTextById(kCaptionColorString, &colour);  // a missing string keeps white
  }
  zwdLogFont font;
  font.Set("Arial", 15, true);
  // A caption set before this runs is replaced by the blank, so SetCaption has to come afterwards.
  m_style.SetText(" ");
  m_style.SetFont(font);
  m_style.SetColors(colour, m_style.GetBackColor());
  m_style.SetBackMode(TRANSPARENT);
  if (ztrScreenResources* set = ztrScreenResources::Get()) m_caption->SetBitmap(*set->GetCaptionKey());
  m_caption->SetSubImage(kCaptionImage);
  m_caption->SetStretchMode(zwdBitmap::kBoth);
  m_caption->SetRect(client);
  m_caption->SetOrigin(0, 1);
  m_caption->SetExtent(0, 1);
  m_text->SetRect(RECT{15, 3, client.right - client.left, client.bottom - client.top});
  m_text->SetOrigin(0, 1);
  m_text->SetExtent(0, 1);
  return 0;
}

bool ztrButtonBar::AddButton(const Button& entry) {
  RECT normal;
  if (!m_hWnd || !entry.images.FindTableEntry(zwdImageKind::kNormal, &normal)) return false;
  int w = normal.right - normal.left, h = normal.bottom - normal.top;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // In a client area of 400 x 33 a 60 x 20 image goes to 328, 6 - 388, 26. A second one 80 wide
  // moves the first left by 84, to 244 - 304, and takes 308 - 388 itself, which leaves the gap of
  // 4.
  RECT place{client.right - kRightMargin - w, client.bottom - kBottomMargin - h, client.right - kRightMargin,
             client.bottom - kBottomMargin};
  for (auto& button : m_buttons) {
    if (!button || !button->GetSafeHwnd()) return false;
    RECT r = ChildRect(button->m_hWnd);
    ::MoveWindow(button->m_hWnd, r.left - (w + kGap), r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  auto button = zbs::New<zwdBitmapPushButton>(nullptr, entry.images);
  if (!button) return false;
  if (!button->CreateEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place, m_hWnd, entry.id)) return false;
  if (entry.tip)
    AddFlyoverTool(button->m_hWnd, static_cast<std::uint16_t>(entry.tip), Library(), 0xFFFF, 1, nullptr, kTipDelay,
                   nullptr, nullptr);
  // Appended last, so that back() is the button at the corner; OnSize relies on this order.
  m_buttons.push_back(std::move(button));
  return true;
}

bool ztrButtonBar::SetCaption(const char* text, bool redraw) {
  zbsStatus status = 0;
  zbsString caption(&status, text ? text : "");
  if (status == 0) status = StripAmpersandsInString(&caption);
  // When the copy or the stripping fails, the text is shown as given, ampersands included; a null
  // text counts as empty.
  m_style.SetText(status == 0 ? caption.GetText() : (text ? text : ""));
  if (m_text) m_text->MarkDirty(true);
  if (redraw && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

void ztrButtonBar::OnSize(UINT type, int cx, int cy) {
  zwdControlBar::OnSize(type, cx, cy);
  if (m_buttons.empty() || !m_buttons.back()->GetSafeHwnd()) return;
  RECT last = ChildRect(m_buttons.back()->m_hWnd);
  // The corner button's distance from its proper place is the shift for the whole row, so the gaps
  // stay as they are. A bar widened from 400 to 500 finds that button ending at 388 and moves
  // every button by 100.
  int dx = cx - (last.right + kRightMargin), dy = cy - (last.bottom + kBottomMargin);
  if (dx == 0 && dy == 0) return;
  for (auto& button : m_buttons) {
    if (!button->GetSafeHwnd()) continue;
    RECT r = ChildRect(button->m_hWnd);
    ::MoveWindow(button->m_hWnd, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

bool ztrButtonBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND parent = ::GetParent(m_hWnd);
  for (const auto& button : m_buttons) {
    // The sender is found by its window handle, not its command id. The parent gets both
    // parameters unchanged, as if the button were its own child, and nothing of the bar is used
    // after the send.
    if (parent != nullptr && button && button->GetSafeHwnd() == reinterpret_cast<HWND>(lParam)) {
      ::SendMessage(parent, WM_COMMAND, wParam, lParam);
      return true;
    }
  }
  return zwdControlBar::OnCommand(wParam, lParam);
}

void ztrButtonBar::OnRButtonDown(UINT flags, POINT point) {
  // Posted, not sent: the parent acts on the click after this handler has returned. The point goes
  // along in the bar's own client coordinates.
  if (HWND parent = ::GetParent(m_hWnd))
    ::PostMessage(parent, WM_RBUTTONDOWN, flags,
                  MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}
