#include "interviewui/view/ztrDialogPane.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/alloc.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "toolkit/zwdMenu.h"

AFX_IMPLEMENT_DYNAMIC(ztrDialogPane, zwdControl)

AFX_BEGIN_MESSAGE_MAP(ztrDialogPane, zwdControl)
AFX_ON_WM_RBUTTONDOWN()
AFX_ON_MESSAGE(WM_CTLCOLOREDIT, OnCtlColor)
AFX_ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColor)
AFX_END_MESSAGE_MAP()

LRESULT ztrEditChildColors(HWND child, WPARAM dc) {
  if (!child || !::IsWindow(child)) return 0;
  return ::SendMessage(child, ztrPaneIds::kGetEditColors, dc, 0);
}

ztrDialogPane::ztrDialogPane(afxWnd* owner) : m_owner(owner) {
  zwdDraw& root = GetRootItem();
  root.SetOffscreenMode(2);
  auto tile = zbs::New<zwdTile>(nullptr);
  if (!tile) return;
  if (ztrScreenResources* set = ztrScreenResources::Get()) tile->SetTileImage(*set->GetTileKey());
  m_background = tile.get();
  if (root.AddChild(tile.release(), true) != 0) m_background = nullptr;
}

ztrDialogPane::~ztrDialogPane() {
  if (m_paperBrush != nullptr) ::DeleteObject(m_paperBrush);
}

int ztrDialogPane::CreateDrawItems() {
  if (!m_background) return 0;
  const RECT& root = GetRootItem().GetRect();
  m_background->SetRect(RECT{0, 0, root.right - root.left, root.bottom - root.top});
  m_background->SetHorzAnchor(0, 1);
  m_background->SetVertAnchor(0, 1);
  // The pane's place in its parent's client area.
  RECT place{};
  ::GetWindowRect(m_hWnd, &place);
  POINT corner{place.left, place.top};
  if (HWND parent = ::GetParent(m_hWnd)) ::ScreenToClient(parent, &corner);
  m_background->SetTileOrigin(-corner.x, 23 - corner.y);
  return 0;
}

bool ztrDialogPane::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_owner && m_owner->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return zwdControl::OnCmdMsg(id, code, extra, handlerInfo);
}

bool ztrDialogPane::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (m_owner && m_owner->OnCommand(wParam, lParam)) return true;
  return zwdControl::OnCommand(wParam, lParam);
}

void ztrDialogPane::SetDialogHeight(std::uint16_t size, std::uint16_t height) {
  if (size < kSizes) m_heights[size] = height;
}

std::uint16_t ztrDialogPane::GetDialogHeight(std::uint16_t size) const { return size < kSizes ? m_heights[size] : 0; }

int ztrDialogPane::SelectDialogSize(std::uint16_t size) {
  if (size == m_size || size >= kSizes) return 0;
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, m_heights[size], SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_size = size;
  return 0;
}

bool ztrDialogPane::PreTranslateDialogMessage(MSG* msg) {
  if (!msg || !m_hWnd) return false;
  HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
  if (top && !::IsWindowEnabled(top)) return false;  // a modal window runs over the frame
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
  // The parent's pre-translation (the interview view's) comes back here:
  // once is enough.
  if (m_translating) return false;
  struct Guard {
    bool& on;
    explicit Guard(bool& flag) : on(flag) { on = true; }
    ~Guard() { on = false; }
  } guard(m_translating);
  afxWnd* main = afxGetMainWnd();
  bool first = true;
  for (afxFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame()) {
    if (first && main && frame == main)
      if (afxWnd* parent = afxWnd::FromHandlePermanent(::GetParent(m_hWnd)))
        if (parent->PreTranslateMessage(msg)) return true;
    first = false;
    if (frame->PreTranslateMessage(msg)) return true;
  }
  return ::IsDialogMessage(m_hWnd, msg) != 0;
}

void ztrDialogPane::OnRButtonDown(UINT, POINT point) {
  zwdPopupMenu menu(ztrPaneIds::kStepMenu, 0, false);
  menu.Track(this, point.x, point.y, TPM_RIGHTBUTTON, afxGetMainWnd());
  GetRootItem().Invalidate();
}

LRESULT ztrDialogPane::OnCtlColor(WPARAM wParam, LPARAM lParam) {
  const auto child = reinterpret_cast<HWND>(lParam);
  if (LRESULT colours = ztrEditChildColors(child, wParam)) return colours;
  // Check boxes and radio buttons the screens make sit on the pane's paper.
  char name[16] = {};
  if (child != nullptr && ::GetClassName(child, name, sizeof name) > 0 && strcasecmp(name, "BUTTON") == 0)
    if (HBRUSH paper = GetPaperBrush()) {
      ::SetBkColor(reinterpret_cast<HDC>(wParam), m_paper);
      return reinterpret_cast<LRESULT>(paper);
    }
  return Default();
}

COLORREF ztrPaneTileColour(const zafResourceKey& tile, bool* found) {
  *found = false;
  zwdDIBitmap* bitmap = tile.GetBitmap();
  if (bitmap == nullptr) return 0;
  std::array<std::size_t, 256> counts{};
  const std::vector<std::uint8_t>& bits = bitmap->GetBits();
  const auto width = static_cast<std::size_t>(std::max(bitmap->GetWidth(), 0));
  const auto stride = static_cast<std::size_t>(std::max(bitmap->GetWidthBytes(), 0));
  for (std::size_t row = 0; stride != 0 && (row + 1) * stride <= bits.size(); ++row)
    for (std::size_t x = 0; x < width && x < stride; ++x) ++counts[bits[row * stride + x]];
  const auto most = static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  // The pixels are indices on the picture's drawing palette.
  PALETTEENTRY entry{};
  HPALETTE palette = bitmap->GetDrawPalette();
  *found = counts[most] != 0 && palette != nullptr &&
           ::GetPaletteEntries(palette, static_cast<UINT>(most), 1, &entry) == 1;
  tile.Release();
  return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

HBRUSH ztrDialogPane::GetPaperBrush() {
  if (m_paperBrush != nullptr) return m_paperBrush;
  ztrScreenResources* set = ztrScreenResources::Get();
  if (set == nullptr) return nullptr;
  bool found = false;
  const COLORREF paper = ztrPaneTileColour(*set->GetTileKey(), &found);
  if (!found) return nullptr;
  m_paper = paper;
  m_paperBrush = ::CreateSolidBrush(paper);
  return m_paperBrush;
}
