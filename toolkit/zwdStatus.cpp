/*
 * Shows the progress of long work in a modeless dialog and in a status bar. The status window's
 * constructor loads the text, creates the dialog and shows it; while it initializes, the dialog
 * reads flags, text and control id back from its owner and arranges text, icon and bar from them.
 * A new progress value is stored and the bar invalidated, and painting goes through a memory
 * bitmap kept between paints, so a small advance needs no new fill. The status bar offers commands
 * to its targets first and shows text set on it in pane 0.
 */
#include "toolkit/zwdStatus.h"

#include <algorithm>

#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafResString.h"

namespace {

constexpr int kBarHeight = 23;

std::string LoadText(std::uint16_t id) {
  zbsStatus status = 0;
  zafResString text(&status, id);
  return status == 0 ? std::string(text.GetText()) : std::string();
}

// The font a window draws with: its own, else the controls' default.
HFONT FontOf(HWND hwnd) {
  auto font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The size of a text in a window's font: as wide as its longest line, at
// most maxWidth, where it wraps.
SIZE MeasureText(HWND hwnd, const std::string& text, int maxWidth, TEXTMETRIC* metrics) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
  GetTextMetrics(dc, metrics);
  int width = 0;
  // GetTextExtentPoint32 does not break at line feeds, so each line is measured alone. "ab\ncd"
  // takes the passes 0 to 2 and 3 to 5; an empty text takes one pass and keeps width 0.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    SIZE line{};
    if (end > start) GetTextExtentPoint32(dc, text.c_str() + start, static_cast<int>(end - start), &line);
    width = std::max<int>(width, line.cx);
    start = end + 1;
  }
  RECT r{0, 0, std::min(width, maxWidth), 0};
  DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return SIZE{std::min(width, maxWidth), r.bottom - r.top};
}

}  // namespace

// ---- zwdProgressWindow --------------------------------------------------------

zwdProgressWindow::zwdProgressWindow()
    : zwdHostedPane(nullptr, false), m_back(GetSysColor(COLOR_BTNFACE)), m_bar(GetSysColor(COLOR_ACTIVECAPTION)) {}

zwdProgressWindow::~zwdProgressWindow() {
  // The window must not outlive the object that handles its messages. The IsWindow test covers a
  // parent that has already taken its child down.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

bool zwdProgressWindow::Create(HWND parent, const RECT& rect, UINT id, HFONT font) {
  if (!CreateHost(afxWnd::FromHandle(parent), WS_CHILD | WS_VISIBLE, rect, id)) return false;
  if (font) ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  return true;
}

// Only stores and invalidates; Paint decides whether to fill. A step back cannot be shown by
// adding blocks, so it forces a full fill. With a range of 100, position 130 is held at 100.
void zwdProgressWindow::SetPos(int position) {
  if (position < m_position) {
    m_drawn = 0;
    m_incremental = false;
  } else {
    m_incremental = true;
  }
  m_position = std::max(0, std::min(position, m_range));
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// No paint is asked for here, so new values wait for a later one, such as the one SetPos requests.
// A smaller range pulls the stored position down with it.
void zwdProgressWindow::SetRange(int range, COLORREF back, COLORREF bar) {
  // Another range draws the bar again from empty (what was drawn belongs
  // to the old one).
  if (range != m_range) {
    m_drawn = 0;
    m_incremental = false;
  }
  m_range = range;
  m_back = back;
  m_bar = bar;
  m_position = std::max(0, std::min(m_position, m_range));
}

void zwdProgressWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  int width = client.right, height = client.bottom;
  if (!m_memory || width > m_memorySize.cx || height > m_memorySize.cy) {
    auto memory = std::make_unique<afxDC>();
    auto bitmap = std::make_unique<afxBitmap>();
    // The DC goes before its bitmap, as GDI does not delete a bitmap still selected into a DC. If
    // creating the new pair fails, both stay empty and the next paint tries again.
    m_memory.reset();
    m_memoryBitmap.reset();
    if (memory->CreateCompatibleDC(afxDC::FromHandle(dc)) &&
        bitmap->CreateCompatibleBitmap(dc, std::max(width, 1), std::max(height, 1))) {
      memory->SelectObject(bitmap.get());
      m_memory = std::move(memory);
      m_memoryBitmap = std::move(bitmap);
      m_memorySize = SIZE{std::max(width, 1), std::max(height, 1)};
      m_incremental = false;  // a new memory DC holds nothing yet
    }
  }
  if (!m_memory) {
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  // Equal colours would hide the blocks, so two system colours replace them, for later paints too.
  if (m_bar == m_back) {
    m_back = GetSysColor(COLOR_BTNTEXT);
    m_bar = GetSysColor(COLOR_BTNFACE);
  }
  // A client height of 23 gives blocks 15 wide; with the gap of 2 they start at 1, 18, 35 and so
  // on.
  int blockWidth = std::max(3, height * 2 / 3);
  int blockHeight = height - 2;
  // A range of 0 or less is an empty bar.
  int filled = m_range > 0 ? static_cast<int>(static_cast<double>(m_position) / m_range * width) : 0;
  // m_drawn is where the next block would start, so no fill is due until filled passes it. With
  // width 200, blocks of 15 and position 50 of 100, filled is 100 and m_drawn becomes 103;
  // position 51 gives 102 and skips the fill, 52 gives 104 and draws one block more.
  if (!(m_incremental && m_drawn >= filled)) {
    RECT all{0, 0, width, height};
    m_memory->FillSolidRect(&all, m_back);
    int x = 1;
    while (x < filled) {
      RECT block{x, 1, x + blockWidth, 1 + blockHeight};
      m_memory->FillSolidRect(&block, m_bar);
      x += blockWidth + 2;
    }
    m_drawn = x;
  }
  ::BitBlt(dc, 0, 0, width, height, m_memory->GetSafeHdc(), 0, 0, SRCCOPY);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT zwdProgressWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    default: return zwdHostedPane::WindowProc(message, wParam, lParam);
  }
}

// ---- zwdStatusDialog -----------------------------------------------------------

zwdStatusDialog::zwdStatusDialog(zwdStatusWindow* owner, std::uint16_t templateId, int minWidth, int minHeight)
    : zafDialog(templateId), m_owner(owner), m_minWidth(minWidth), m_minHeight(minHeight) {}

// Derives the sizes from the dialog's font, resizes the dialog around its centre, then creates the
// controls. With a character width of 6 and lines of 13, spacing is 9 and m is 13; a text 26 high
// without an icon needs 9 + 39 + 26 = 74, and a bar adds 13 + 23.
void zwdStatusDialog::LayOutText() {
  bool icon = (m_owner->GetFlags() & ZSW_ICON) != 0;
  bool bar = (m_owner->GetFlags() & ZSW_PROGRESS) != 0;
  TEXTMETRIC tm{};
  SIZE title = MeasureText(m_hWnd, afxGetAppTitle(), 0x7FFF, &tm);
  int a = tm.tmAveCharWidth;
  int spacing = a * 6 / 4;
  int m = a * 9 / 4;
  m_lineHeight = tm.tmHeight;
  m_captionWidth = title.cx + 2 * GetSystemMetrics(SM_CXFRAME) + 2 * GetSystemMetrics(SM_CXICON);
  int iconWidth = icon ? GetSystemMetrics(SM_CXICON) + m : 0;
  int iconHeight = icon ? GetSystemMetrics(SM_CYICON) : 0;
  m_maxTextWidth = 591 - iconWidth;
  SIZE text = MeasureText(m_hWnd, m_owner->GetText(), m_maxTextWidth, &tm);
  // The caption sets the least width. The margins added here come off again for the static, which
  // thus is at least as wide as the measured text and does not wrap further.
  int textWidth = std::max(std::min(static_cast<int>(text.cx), m_maxTextWidth), m_captionWidth) + 2 * m;
  int textHeight = text.cy;
  int body = std::max(textHeight, iconHeight);
  int height = spacing + 3 * m_lineHeight + body + (bar ? m_lineHeight + kBarHeight : 0);
  int width = textWidth + iconWidth;
  width = std::max(width, m_minWidth);
  height = std::max(height, m_minHeight);
  RECT wr;
  ::GetWindowRect(m_hWnd, &wr);
  int cx = (wr.left + wr.right) / 2, cy = (wr.top + wr.bottom) / 2;
  ::SetWindowPos(m_hWnd, nullptr, cx - width / 2, cy - height / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  HFONT font = FontOf(m_hWnd);
  m_text = CreateWindowEx(0, "STATIC", m_owner->GetText().c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                          iconWidth + m, m_lineHeight, textWidth - 2 * m, textHeight, m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kStatusTextId)), nullptr);
  if (m_text && font) ::SendMessage(m_text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  if (bar) {
    // Read after the resize, so the bar's right margin fits the final width. A body of 32 and
    // lines of 13 put its top at 58.
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int top = body + 2 * m_lineHeight;
    (void)m_owner->GetProgress().Create(m_hWnd, RECT{m, top, client.right - m, top + kBarHeight},
                                        static_cast<UINT>(m_owner->GetControlId()), font);
  }
  if (icon) {
    // The control must exist before ShowIcon, which otherwise destroys the icon it is handed.
    m_iconControl = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, m, m_lineHeight, iconWidth,
                                   iconHeight, m_hWnd, nullptr, nullptr);
    zbsStatus status = 0;
    HINSTANCE module =
        afxFindResourceHandle(static_cast<std::uint16_t>(m_owner->GetControlId()), zbsResType::kGroupIcon);
    ShowIcon(module ? LoadIcon(module, static_cast<std::uint16_t>(m_owner->GetControlId()), &status) : nullptr);
  }
}

bool zwdStatusDialog::OnInitDialog() {
  std::uint16_t flags = m_owner->GetFlags();
  if (flags & ZSW_TEXT) {
    LayOutText();
  } else if ((flags & (ZSW_TEMPLATE | ZSW_ICON | ZSW_PROGRESS)) == ZSW_TEMPLATE) {
    // Takes no room while empty; an SS_ICON static sizes itself to the icon that SetIcon brings
    // later.
    m_iconControl =
        CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 0, 0, m_hWnd, nullptr, nullptr);
  }
  zafDialog::OnInitDialog();  // centres the dialog
  ::SetWindowText(m_hWnd, afxGetAppTitle().c_str());
  return true;
}

// Takes ownership of the icon. The control gets the new one before the old is destroyed, so it is
// not left with a dead handle; null clears the display.
void zwdStatusDialog::ShowIcon(HICON icon) {
  if (!m_iconControl) {
    if (icon) DestroyIcon(icon);
    return;
  }
  ::SendMessage(m_iconControl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  if (m_icon) DestroyIcon(m_icon);
  m_icon = icon;
}

void zwdStatusDialog::PostNcDestroy() {
  // A static does not free an icon set with STM_SETICON, so the last one is freed here.
  if (m_icon) DestroyIcon(m_icon);
  m_icon = nullptr;
  zafDialog::PostNcDestroy();
}

// ---- zwdStatusWindow -----------------------------------------------------------

zwdStatusWindow::zwdStatusWindow(std::uint16_t id, std::uint16_t flags, std::uint16_t captionId, int controlId,
                                 int minWidth, int minHeight)
    : m_controlId(controlId), m_flags(flags) {
  // Text mode wins when both mode flags are set, and it replaces the caller's control id.
  if (flags & ZSW_TEXT) {
    m_text = LoadText(id);
    m_templateId = kStatusTextTemplate;
    m_controlId = kStatusTextControl;
  } else if (flags & ZSW_TEMPLATE) {
    m_templateId = id;
  }
  if (captionId) m_caption = LoadText(captionId);
  m_dialog = std::make_unique<zwdStatusDialog>(this, m_templateId, minWidth, minHeight);
  if (!m_caption.empty()) (void)m_dialog->Caption().SetText(m_caption.c_str());
  // Text, flags and control id must be set before this, because OnInitDialog runs during creation
  // and reads them through the owner.
  if (m_dialog->Create(m_templateId)) {
    ::ShowWindow(m_dialog->m_hWnd, SW_SHOW);
    ::UpdateWindow(m_dialog->m_hWnd);
  }
}

zwdStatusWindow::~zwdStatusWindow() {
  // The bar is a member here, but its window is a child of the dialog, so it goes before the
  // dialog does.
  if (m_progress.m_hWnd && ::IsWindow(m_progress.m_hWnd)) m_progress.DestroyWindow();
  if (m_dialog && m_dialog->m_hWnd) m_dialog->DestroyWindow();
}

void zwdStatusWindow::SetProgressRange(int range, COLORREF back, COLORREF bar) { m_progress.SetRange(range, back, bar); }

// SetPos only invalidates; the update is requested at once because long work may not return to a
// message loop soon. Without a dialog window the position is just stored.
void zwdStatusWindow::SetProgress(int position) {
  m_progress.SetPos(position);
  if (m_dialog && m_dialog->m_hWnd) ::UpdateWindow(m_dialog->m_hWnd);
}

void zwdStatusWindow::SetIcon(std::uint16_t iconId) {
  if (!m_dialog || !m_dialog->m_hWnd) return;
  zbsStatus status = 0;
  HINSTANCE module = afxFindResourceHandle(iconId, zbsResType::kGroupIcon);
  // With no module found the icon is null, and ShowIcon clears the one shown.
  HICON icon = module ? LoadIcon(module, iconId, &status) : nullptr;
  m_dialog->ShowIcon(icon);
  ::UpdateWindow(m_dialog->m_hWnd);
}

// ---- zwdStatusBar ----------------------------------------------------------------

bool zwdStatusBar::Create(afxWnd* parent, int paneCount, DWORD style, UINT id) {
  if (!afxStatusBar::Create(parent, style, id)) return false;
  return SetIndicators(nullptr, paneCount);
}

bool zwdStatusBar::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (RouteCmdMsgThrough(&m_targets, id, code, extra, handlerInfo)) return true;
  return afxStatusBar::OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT zwdStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    // The prompt up to its line feed; what follows is the tip's word.
    std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    // "Open a file\nOpen" leaves "Open a file"; without a line feed find gives npos and the whole
    // text stays. A null pointer empties the pane.
    text = text.substr(0, text.find('\n'));
    return SetPaneText(0, text.c_str()) ? 0 : -1;
  }
  return afxStatusBar::WindowProc(message, wParam, lParam);
}

// ---- zwdStatusPaneTarget ----------------------------------------------------------

zwdStatusPaneTarget::zwdStatusPaneTarget(afxStatusBar* bar, int index, UINT paneId, std::uint16_t sizingId,
                                         int width, UINT style)
    : zafNamedTarget(std::to_string(paneId).c_str()), m_bar(bar), m_index(index) {
  // A sizing text that loads overrides the width passed in, provided the bar has a window to
  // measure with: a text 60 wide makes a pane of 64.
  if (sizingId) {
    std::string sizing = LoadText(sizingId);
    if (!sizing.empty() && bar && bar->m_hWnd) {
      TEXTMETRIC tm;
      width = MeasureText(bar->m_hWnd, sizing, 0x7FFF, &tm).cx + 4;
    }
  }
  if (bar) bar->SetPaneInfo(index, paneId, style, width);
}
