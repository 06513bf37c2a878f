/*
 * Passes commands along an ordered list of borrowed targets and shrinks a rectangle by the space
 * that the window targets among them occupy. AddTarget and RemoveTarget fix the order, which
 * OnCmdMsg follows through the shared routing helper. SubtractBarSpace walks the same list and
 * asks GetBarAlignStyle which edge each visible bar takes.
 */
#include "shell/framework/zafCmdTargetChain.h"

#include "platform/afx/afxFrame.h"
#include "shell/framework/zafNamedTarget.h"

namespace {
constexpr DWORD kBottomBits = 0x8200;
constexpr DWORD kTopBits = 0x2800;
constexpr DWORD kLeftBits = 0x1400;
constexpr DWORD kRightBits = 0x4100;
}  // namespace

zafCmdTargetChain::zafCmdTargetChain() : m_targets(false, 0, 4) {}

zafCmdTargetChain::~zafCmdTargetChain() = default;

zbsStatus zafCmdTargetChain::AddTarget(afxCmdTarget* target) {
  if (!target || Contains(target)) return 0;
  return m_targets.Add(target);
}

bool zafCmdTargetChain::RemoveTarget(afxCmdTarget* target) {
  return target != nullptr && m_targets.RemoveItem(target) != nullptr;
}

bool zafCmdTargetChain::Contains(const afxCmdTarget* target) const {
  for (int i = 0; i < m_targets.GetCount(); ++i)
    if (m_targets.GetAt(i) == target) return true;
  return false;
}

bool zafCmdTargetChain::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  return RouteCmdMsgThrough(&m_targets, id, code, extra, handlerInfo);
}

DWORD zafCmdTargetChain::GetBarAlignStyle(const afxCmdTarget* target) {
  auto* wnd = dynamic_cast<const afxWnd*>(target);
  if (!wnd || !wnd->GetSafeHwnd()) return 0;
  if (auto* bar = dynamic_cast<const afxControlBar*>(wnd)) return bar->GetBarStyle();
  return wnd->GetStyle() & 0xFFFF;
}

void zafCmdTargetChain::SubtractBarSpace(RECT* rect) const {
  if (!rect) return;
  for (int i = 0; i < m_targets.GetCount(); ++i) {
    auto* wnd = dynamic_cast<const afxWnd*>(GetAt(i));
    if (!wnd || !wnd->GetSafeHwnd() || !(wnd->GetStyle() & WS_VISIBLE)) continue;
    DWORD style = GetBarAlignStyle(wnd);
    RECT bar{};
    wnd->GetWindowRect(&bar);
    // Just the bar's height or width is used, so the screen coordinates from GetWindowRect can
    // serve a client rectangle. A bar 30 high with style 0x2000 misses the bottom bits, matches
    // the top bits and moves top from 0 to 30.
    if (style & kBottomBits)
      rect->bottom -= bar.bottom - bar.top;
    else if (style & kTopBits)
      rect->top += bar.bottom - bar.top;
    else if (style & kLeftBits)
      rect->left += bar.right - bar.left;
    else if (style & kRightBits)
      rect->right -= bar.right - bar.left;
  }
}
