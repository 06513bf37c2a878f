/*
 * Shows small hint windows for registered tools while the pointer rests on them. The free helpers
 * find the window that owns the tips and send it tool messages; OnToolMessage turns these into
 * changes of m_tools, which owns the records. Relayed mouse messages choose a candidate and start
 * the hover timer, and OnTimer passes the candidate to ShowTip, which measures, places and shows
 * the window that OnPaint draws. m_candidate and m_shown are bare pointers into m_tools, so
 * records must be taken out through Remove, which clears them.
 */
#include "toolkit/zwdFlyover.h"

#include <algorithm>
#include <cstdlib>

#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdShared.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr int kRightGap = 34;

// A move in the non-client area counts as well, because the pointer has then left every hot area.
// WM_MOUSEMOVE lies just below the button range and is handled before this test.
bool IsMouseOrKey(UINT m) {
  return (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || (m >= WM_KEYFIRST && m <= WM_KEYLAST) ||
         m == WM_NCMOUSEMOVE;
}

// The tool's hot area in its window's client coordinates.
RECT HotArea(const zwdFlyoverTool& tool) {
  // An empty rectangle stands for the whole client area, read at each call so that it follows a
  // resized window.
  if (!IsRectEmpty(&tool.rect)) return tool.rect;
  RECT r{};
  GetClientRect(tool.window, &r);
  return r;
}

bool HasCharacter(const std::string& text, char c) { return text.find(c) != std::string::npos; }

}  // namespace

AFX_IMPLEMENT_DYNAMIC(zwdFlyover, afxWnd)

AFX_BEGIN_MESSAGE_MAP(zwdFlyover, afxWnd)
AFX_ON_WM_PAINT()
AFX_ON_WM_TIMER()
AFX_END_MESSAGE_MAP()

zwdFlyover::zwdFlyover(afxWnd* owner) : m_owner(owner ? owner : afxGetMainWnd()) {}

zwdFlyover::~zwdFlyover() {
  if (GetSafeHwnd()) DestroyWindow();
}

bool zwdFlyover::Create() {
  // Registered once; again should the window system have dropped it.
  const char* className = afxRegisterWndClass(CS_SAVEBITS, LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
  // The popup starts hidden and without size; ShowTip gives it place and size for each text.
  RECT none{0, 0, 0, 0};
  if (!CreateEx(WS_EX_LEFT, className, "", WS_POPUP, none, m_owner ? m_owner->GetSafeHwnd() : nullptr, 0))
    return false;
  ShowWindow(SW_HIDE);
  return true;
}

// Compares addresses without looking into the record, so it can be asked about a tool that may
// have been destroyed.
bool zwdFlyover::Exists(const zwdFlyoverTool* tool) const {
  return tool && std::any_of(m_tools.begin(), m_tools.end(), [&](const auto& t) { return t.get() == tool; });
}

// Erasing destroys the record and shifts the vector, so callers that walk m_tools collect their
// victims first and remove them after the loop.
void zwdFlyover::Remove(zwdFlyoverTool* tool) {
  if (m_candidate == tool) m_candidate = nullptr;
  if (m_shown == tool) m_shown = nullptr;
  std::erase_if(m_tools, [&](const auto& t) { return t.get() == tool; });
}

// Records of destroyed windows are dropped on each call, even for a null tool. A match in window
// and control id is updated in place, which keeps its address valid, and the record passed in is
// freed on return.
void zwdFlyover::AddTool(std::unique_ptr<zwdFlyoverTool> tool) {
  HideTip(true);
  std::vector<zwdFlyoverTool*> gone;
  for (const auto& t : m_tools)
    if (!IsWindow(t->window)) gone.push_back(t.get());
  for (zwdFlyoverTool* t : gone) Remove(t);
  if (!tool) return;
  for (const auto& t : m_tools) {
    if (t->window == tool->window && t->controlId == tool->controlId) {
      t->textId = tool->textId;
      t->module = tool->module;
      t->flags = tool->flags;
      t->rect = tool->rect;
      t->hasText = tool->hasText;
      t->text = tool->text;
      return;
    }
  }
  m_tools.push_back(std::move(tool));
}

void zwdFlyover::RemoveTool(HWND window, std::uint16_t id) {
  HideTip(true);
  // kZwdAnyTool matches every tool of the window, so several records can go at once.
  std::vector<zwdFlyoverTool*> gone;
  for (const auto& t : m_tools)
    if (t->window == window && (id == kZwdAnyTool || t->controlId == id)) gone.push_back(t.get());
  for (zwdFlyoverTool* t : gone) Remove(t);
}

void zwdFlyover::ActivateTool(HWND window, std::uint16_t id) {
  for (const auto& t : m_tools) {
    if (t->window != window || t->controlId != id) continue;
    RECT wr{};
    ::GetWindowRect(window, &wr);
    // The middle of the window's lower edge in screen coordinates: a window from 100 to 300 with
    // its bottom at 50 gives (200, 50).
    POINT reference{(wr.left + wr.right) / 2, wr.bottom};
    // Until this time HideTip ignores calls without force, so a pointer move does not take the tip
    // away at once.
    m_hideAfter = GetTickCount() + kActivatedTime;
    ShowTip(t.get(), &reference);
    return;
  }
}

zwdFlyoverTool* zwdFlyover::ToolAtPoint(const MSG& msg) const {
  HWND active = GetActiveWindow();
  // Only the active window and its children give tips. The message's point is in the client
  // coordinates of msg.hwnd, which fits HotArea because the tool's window must be the same; the
  // first match wins.
  if (!msg.hwnd || !active || (msg.hwnd != active && !IsChild(active, msg.hwnd))) return nullptr;
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  for (const auto& t : m_tools) {
    if (t->window != msg.hwnd) continue;
    RECT hot = HotArea(*t);
    if (PtInRect(&hot, p)) return t.get();
  }
  return nullptr;
}

void zwdFlyover::OnMouseMessage(const MSG& msg) {
  // Without a candidate a timer that still fires shows nothing.
  m_candidate = nullptr;
  if (msg.message == WM_MOUSEMOVE) {
    if (m_shown && msg.hwnd == m_shown->window) {
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      RECT hot = HotArea(*m_shown);
      POINT anchor = m_anchor;
      ::ScreenToClient(msg.hwnd, &anchor);
      // A visible tip stays while the pointer is in the hot area and closer than kStayDistance to
      // the anchor on both axes. The anchor is kept in screen coordinates and so is converted
      // first.
      bool near = std::abs(anchor.x - p.x) < kStayDistance && std::abs(anchor.y - p.y) < kStayDistance;
      if (PtInRect(&hot, p) && (!IsWindowVisible() || near)) return;
    }
    bool replacing = m_shown != nullptr;
    // The lookup comes before HideTip: should hiding remove a one-shot tool that is also the
    // candidate, Remove clears the pointer. If HideTip refuses because of its time limit, m_shown
    // stays set and the next test returns.
    m_candidate = ToolAtPoint(msg);
    if (replacing) HideTip(false);
    if (GetSafeHwnd()) KillTimer(kHoverTimer);
    if (!m_candidate || m_shown) return;
    // The delay counts from the pointer's last move; a tip that takes the
    // place of another shows at once.
    if (replacing)
      ShowTip(m_candidate, nullptr);
    else if (GetSafeHwnd())
      SetTimer(kHoverTimer, m_candidate->delay);
    return;
  }
  if (IsMouseOrKey(msg.message)) {
    if (GetSafeHwnd()) KillTimer(kHoverTimer);
    if (m_shown) HideTip(false);
  }
}

void zwdFlyover::OnTimer(UINT_PTR id) {
  if (id != kHoverTimer) return;
  // The window timer would repeat; one hover gives one attempt.
  KillTimer(kHoverTimer);
  HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
  HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  if (!owner || !main) return;
  // The owner may have been disabled, hidden or minimised during the delay, for example by a modal
  // dialog; then nothing may pop up.
  if (!::IsWindowEnabled(owner) || ::IsIconic(owner) || !::IsWindowVisible(owner) || ::IsIconic(main)) {
    HideTip(true);
    return;
  }
  if (!m_candidate || m_shown || !Exists(m_candidate)) return;
  ShowTip(m_candidate, nullptr);
}

// A font made here belongs to *own, which must live until the handle is out of the DC. If the tool
// names no face or the creation fails, the shared flyover font is returned and *own is not its
// owner.
HFONT zwdFlyover::TipFont(const zwdFlyoverTool& tool, std::unique_ptr<afxFont>* own) const {
  if (tool.font.lfFaceName[0]) {
    *own = tool.font.CreateFont();
    if (*own && (*own)->m_hObject) return static_cast<HFONT>((*own)->m_hObject);
  }
  return GetFlyoverFont((tool.flags & kZwdTipFixedFont) != 0);
}

RECT zwdFlyover::FitToWorkArea(const zwdFlyoverTool& tool, SIZE size, POINT reference) const {
  POINT at = reference;
  // Only (-1, -1) means no fixed place. A fixed place is used as it is, without the fitting below.
  if (tool.fixed.x != -1 || tool.fixed.y != -1) {
    at = tool.fixed;
  } else {
    RECT work{};
    GetWorkArea(&work);
    // With the work area ending at 1000, a tip 20 high at 990 would reach 1010, so it moves above
    // the hot area instead of covering it.
    if (at.y + size.cy > work.bottom) {
      RECT wr{};
      ::GetWindowRect(tool.window, &wr);
      RECT hot = HotArea(tool);
      at.x = wr.left + hot.left;
      at.y = wr.top + hot.top - size.cy;
    }
    // With a right end of 1280 and a width of 100, a start at 1200 exceeds the limit of 1246 and
    // becomes 1146.
    if (at.x + size.cx > work.right - kRightGap) at.x = work.right - size.cx - kRightGap;
  }
  return RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
}

void zwdFlyover::ShowTip(zwdFlyoverTool* tool, const POINT* point) {
  if (!tool) return;
  ::SendMessage(tool->window, ZWM_MONITORUPDATE, tool->controlId, 0);
  // The tool's window may have changed or removed its tools while handling the message, so the
  // record is looked up again before use. The text is read only afterwards and so reflects an
  // update.
  if (!Exists(tool)) return;
  m_text.clear();
  if (tool->hasText) {
    m_text = tool->text;
  } else {
    // The text is loaded from the tool's own module, or from the current resource module if it has
    // none.
    zwdResourceModuleGuard guard(tool->module ? tool->module : afxGetResourceHandle());
    zafResString loaded;
    if (loaded.LoadString(tool->textId) == 0) m_text = loaded.GetText();
  }
  if (m_text.empty()) return;

  std::unique_ptr<afxFont> own;
  HFONT font = TipFont(*tool, &own);
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32(dc, m_text.c_str(), static_cast<int>(m_text.size()), &size);
  UINT prefix = (tool->flags & kZwdTipNoPrefix) ? DT_NOPREFIX : 0;
  if (size.cx <= kWrapWidth) {
    tool->flags &= static_cast<std::uint16_t>(~kZwdTipWrap);
  } else if (tool->flags & kZwdTipWrap) {
    RECT r{0, 0, kWrapWidth, 0};
    ::DrawText(dc, m_text.c_str(), -1, &r, DT_CALCRECT | DT_EXTERNALLEADING | DT_WORDBREAK | prefix);
    size = SIZE{r.right - r.left, r.bottom - r.top};
  } else if (HasCharacter(m_text, '\n')) {
    RECT r{0, 0, 0, 0};
    ::DrawText(dc, m_text.c_str(), -1, &r, DT_CALCRECT | DT_EXTERNALLEADING | prefix);
    size = SIZE{r.right - r.left, r.bottom - r.top};
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // Room for the insets of 4 and 2 that OnPaint takes on each side: a text of 100 by 13 gets a
  // window of 108 by 17.
  size.cx += 8;
  size.cy += 4;
  // Set before the pointer test below, so that HideTip there also clears the text and removes a
  // one-shot tool.
  m_shown = tool;
  m_shownFlags = tool->flags;

  POINT reference{};
  if (point) {
    reference = *point;
  } else {
    POINT cursor{};
    GetCursorPos(&cursor);
    POINT local = cursor;
    ::ScreenToClient(tool->window, &local);
    RECT hot = HotArea(*tool);
    // The pointer may have left the hot area since the tip was asked for. A caller that gives a
    // point skips this test.
    if (!PtInRect(&hot, local)) {
      HideTip(true);
      return;
    }
    reference = POINT{cursor.x, cursor.y + GetCursorSize().cy};
  }
  // The wanted place, not the fitted one, is remembered; OnMouseMessage measures the pointer's
  // distance from it.
  m_anchor = reference;
  m_size = size;
  RECT place = FitToWorkArea(*tool, size, reference);
  // The tip must not take the activation from the window the user works in.
  SetWindowPos(HWND_TOP, place.left, place.top, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate(true);
}

void zwdFlyover::HideTip(bool force) {
  if (!force && m_hideAfter != 0 && GetTickCount() < m_hideAfter) return;
  if (m_shown) {
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
    // Remove gets the pointer by value, so clearing m_shown inside it does not disturb the erase.
    if (m_shown->flags & kZwdTipOneShot) Remove(m_shown);
  }
  m_shown = nullptr;
  m_text.clear();
  m_hideAfter = 0;
}

// Tests wrapping, line breaks and single line in the order ShowTip measures wide texts; change the
// two together, or the text may not fit its window.
UINT zwdFlyover::TextFormat() const {
  UINT prefix = (m_shownFlags & kZwdTipNoPrefix) ? DT_NOPREFIX : 0;
  if (m_shownFlags & kZwdTipWrap) return DT_EXTERNALLEADING | DT_WORDBREAK | prefix;
  if (HasCharacter(m_text, '\n')) return DT_EXTERNALLEADING | prefix;
  return DT_EXTERNALLEADING | DT_SINGLELINE | DT_VCENTER | DT_CENTER | prefix;
}

void zwdFlyover::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (dc && !m_text.empty()) {
    RECT r;
    GetClientRect(&r);
    HBRUSH back = ::CreateSolidBrush(::GetSysColor(COLOR_INFOBK));
    HGDIOBJ oldBrush = ::SelectObject(dc, back);
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(back);
    // Destroyed at the end of this block, after the old font is back in the DC.
    std::unique_ptr<afxFont> own;
    // TipFont reads only font and flags, so a temporary record carries them; with no shown tool it
    // leads to the shared font.
    zwdFlyoverTool look;
    look.flags = m_shownFlags;
    if (m_shown) look.font = m_shown->font;
    HGDIOBJ oldFont = ::SelectObject(dc, TipFont(look, &own));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
    UINT format = TextFormat();
    RECT text = r;
    // A single line is centred in the whole window; the other formats start at the top left and
    // need the inset from the border.
    if (!(format & DT_SINGLELINE)) InflateRect(&text, -4, -2);
    ::DrawText(dc, m_text.c_str(), -1, &text, format);
    ::SelectObject(dc, oldFont);
  }
  ::EndPaint(m_hWnd, &ps);
}

// Nonzero means the message was taken. For ZWM_ADDTOOL it also means that the record in lParam now
// belongs to this object, and the sender must not delete it.
LRESULT zwdFlyover::OnToolMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case ZWM_ADDTOOL:
      AddTool(std::unique_ptr<zwdFlyoverTool>(reinterpret_cast<zwdFlyoverTool*>(lParam)));
      return 1;
    case ZWM_REMOVETOOL:
      RemoveTool(reinterpret_cast<HWND>(lParam), static_cast<std::uint16_t>(wParam));
      return 1;
    case ZWM_ACTIVATETOOL:
      ActivateTool(reinterpret_cast<HWND>(lParam), static_cast<std::uint16_t>(wParam));
      return 1;
    case ZWM_HIDETOOL:
      HideTip(true);
      return 1;
    default:
      return 0;
  }
}

// ---- Registration helpers ------------------------------------------------------

HWND GetFlyoverOwner(HWND window) {
  // A parent of the standard dialog class "#32770" owns the tips itself. Otherwise the search
  // climbs from MDI child frames to the frame around them; null means no owner, and the helpers
  // then return 0.
  HWND parent = ::GetParent(window);
  if (parent) {
    char cls[32] = {};
    ::GetClassName(parent, cls, sizeof cls);
    if (std::string(cls) == "#32770") return parent;
  }
  afxWnd* wnd = afxWnd::FromHandle(window);
  afxFrameWnd* frame = wnd ? wnd->GetParentFrame() : nullptr;
  while (frame && dynamic_cast<afxMDIChildWnd*>(frame)) {
    afxFrameWnd* up = frame->GetParentFrame();
    if (!up) break;
    frame = up;
  }
  return frame ? frame->GetSafeHwnd() : nullptr;
}

LRESULT RemoveFlyoverTool(HWND window, std::uint16_t controlId) {
  HWND owner = GetFlyoverOwner(window);
  return owner ? ::SendMessage(owner, ZWM_REMOVETOOL, controlId, reinterpret_cast<LPARAM>(window)) : 0;
}

LRESULT HideFlyoverTip(HWND owner) { return owner ? ::SendMessage(owner, ZWM_HIDETOOL, 0, 0) : 0; }

LRESULT ActivateFlyoverTool(HWND window, std::uint16_t controlId) {
  HWND owner = GetFlyoverOwner(window);
  return owner ? ::SendMessage(owner, ZWM_ACTIVATETOOL, controlId, reinterpret_cast<LPARAM>(window)) : 0;
}

LRESULT AddFlyoverTool(HWND window, std::uint16_t textId, HINSTANCE module, std::uint16_t controlId,
                       std::uint16_t flags, const char* text, std::uint16_t delay, const POINT* fixed,
                       const zwdLogFont* font) {
  // Any earlier record goes first, so the new one is stored whole, with its delay, place and font,
  // instead of being merged in AddTool.
  RemoveFlyoverTool(window, controlId);
  HWND owner = GetFlyoverOwner(window);
  if (!owner) return 0;
  auto tool = std::make_unique<zwdFlyoverTool>();
  tool->window = window;
  // The wildcard is not stored as an id; the window's own control id takes its place.
  tool->controlId = controlId == kZwdAnyTool ? static_cast<std::uint16_t>(::GetDlgCtrlID(window)) : controlId;
  ::GetClientRect(window, &tool->rect);
  tool->hasText = text != nullptr;
  if (text) tool->text = text;
  // hasText decides in ShowTip, so this id is not loaded when a text is given.
  tool->textId = text ? 0xFFFF : textId;
  tool->module = module;
  tool->flags = flags;
  tool->delay = delay;
  if (fixed) tool->fixed = *fixed;
  if (font && font->lfFaceName[0]) {
    // The description as the font made from it reads back.
    std::unique_ptr<afxFont> made = font->CreateFont();
    if (!made || !GetLogFont(static_cast<HFONT>(made->m_hObject), &tool->font)) tool->font = *font;
  }
  return SendFlyoverTool(owner, std::move(tool));
}

LRESULT SendFlyoverTool(HWND owner, std::unique_ptr<zwdFlyoverTool> tool) {
  if (!owner || !tool) return 0;
  // Ownership travels as a bare pointer in lParam. SendMessage returns only after the owner has
  // handled it, so the answer settles who frees the record.
  zwdFlyoverTool* record = tool.release();
  LRESULT answer = ::SendMessage(owner, ZWM_ADDTOOL, 0, reinterpret_cast<LPARAM>(record));
  if (answer == 0) delete record;  // an owner that keeps records answers nonzero
  return answer;
}

// ---- Owners ------------------------------------------------------------------------

zwdFlyover* zwdFlyoverCreate(afxWnd* owner) {
  // The caller owns the object and gives it back through zwdFlyoverDelete.
  auto* flyover = new zwdFlyover(owner);
  flyover->Create();
  return flyover;
}

void zwdFlyoverDelete(zwdFlyover* flyover) { delete flyover; }

LRESULT zwdFlyoverMessage(zwdFlyover* flyover, UINT message, WPARAM wParam, LPARAM lParam) {
  return flyover ? flyover->OnToolMessage(message, wParam, lParam) : 0;
}

void zwdFlyoverRelay(zwdFlyover* flyover, const MSG& msg) {
  if (flyover) flyover->OnMouseMessage(msg);
}

namespace {
// A dialog's tips: the relay the dialog base asks for when it initialises.
class DialogTips : public zafMessageRelay {
 public:
  // If the dialog has no permanent window object, the null owner makes zwdFlyover fall back to the
  // main window.
  explicit DialogTips(HWND dialog) : m_flyover(afxWnd::FromHandlePermanent(dialog)) { m_flyover.Create(); }
  void RelayEvent(const MSG& msg) override { m_flyover.OnMouseMessage(msg); }
  LRESULT OnToolMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return m_flyover.OnToolMessage(message, wParam, lParam);
  }

 private:
  zwdFlyover m_flyover;
};
}  // namespace

void zwdInstallDialogTips() {
  // Each dialog that asks gets its own relay with its own tool list, freed with the returned
  // pointer.
  zafSetRelayMaker([](HWND dialog) -> std::unique_ptr<zafMessageRelay> { return std::make_unique<DialogTips>(dialog); });
}
