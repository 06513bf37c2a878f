/*
 * Turns a style word into a description (button texts, results, default, cancel button, icon) and
 * runs a modal window from it. DoModal puts the window on the stack; it reads the description
 * through a pointer while OnInitDialog measures the texts, sizes the dialog and creates the
 * controls. Caption and button changes must therefore come before DoModal. The box's buttons and
 * Escape both end in End, which writes the check box's state to the caller's flag before closing,
 * so the flag's word must outlive the run.
 */
#include "shell/framework/zafMessageBox.h"

#include <algorithm>

#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafResString.h"

namespace {

// In pixels, shared by the text and the icon's room: a 32-pixel icon with an indent of 27 leaves
// 591 - 59 = 532 for the text.
constexpr int kMaxTextWidth = 591;
constexpr int kCheckHeight = 16;

std::string LoadText(std::uint16_t id) {
  std::string text;
  if (id != kNoStringId) (void)LoadResourceText(afxGetResourceHandle(), id, &text);  // a missing text stays empty
  return text;
}

// The module that holds an icon: the current resource module, then the
// program's own.
HICON LoadIconFromModules(std::uint16_t id) {
  afxWinApp* app = afxGetApp();
  for (HINSTANCE module : {afxGetResourceHandle(), app ? app->m_instance : nullptr}) {
    // A null module would make LoadIcon look among the system's icons instead.
    if (!module) continue;
    if (HICON icon = LoadIcon(module, id)) return icon;
  }
  return nullptr;
}

}  // namespace

// The box's window: a dialog on the empty template, its controls made and
// laid out from the box's description when it initialises.
class zafMessageBoxWnd : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zafMessageBoxWnd(zafMessageBox* box, afxWnd* parent) : zafDialog(kMessageBoxTemplate, parent), m_box(box) {}
  bool OnInitDialog() override;
  void OnCancel() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint();

 private:
  void End(int result);
  zafMessageBox* m_box;
  // Both are set by OnInitDialog and give OnPaint the icon's left and top.
  int m_indent = 0;
  int m_lineHeight = 0;
};

AFX_BEGIN_MESSAGE_MAP(zafMessageBoxWnd, zafDialog)
AFX_ON_WM_PAINT()
AFX_END_MESSAGE_MAP()

bool zafMessageBoxWnd::OnInitDialog() {
  zafDialog::OnInitDialog();
  zafMessageBox& box = *m_box;
  HWND dlg = m_hWnd;
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(dlg, WM_GETFONT, 0, 0));
  HDC dc = ::CreateCompatibleDC(nullptr);  // measures only
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;

  // 1. Measures, in pixels of the dialog's font.
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc, &tm);
  const int lineHeight = static_cast<int>(tm.tmHeight);
  const int cw = std::max(1, static_cast<int>(tm.tmAveCharWidth));
  // With characters averaging 6 pixels the margins are 18, the gap 12 and the indent 27.
  // Multiplying first keeps the fraction that 18 / 4 alone would lose.
  const int hMargin = cw * 12 / 4, vMargin = cw * 12 / 4, gap = cw * 8 / 4, indent = cw * 18 / 4;
  RECT unit{0, 0, 40, 14};
  ::MapDialogRect(dlg, &unit);
  const int minButtonWidth = unit.right, buttonHeight = unit.bottom;
  m_indent = indent;
  m_lineHeight = lineHeight;

  // 2. The icon's room at the left.
  SIZE icon{0, 0};
  if (box.m_icon && !wgGetIconInfo(box.m_icon, &icon, nullptr, nullptr)) icon = SIZE{0, 0};
  const int iconReserve = box.m_icon ? icon.cx + indent : 0;
  const int maxWidth = kMaxTextWidth - iconReserve;

  // 3. The text, wrapped at the maximum width (an unbroken word is cut there).
  RECT textRect{0, 0, maxWidth, 0};
  ::DrawText(dc, box.m_text.c_str(), static_cast<int>(box.m_text.size()), &textRect,
           DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  const int textWidth = std::min(static_cast<int>(textRect.right - textRect.left), maxWidth);
  const int textHeight = static_cast<int>(textRect.bottom - textRect.top);
  const int textBlock = textWidth + 2 * indent;

  // 4. The caption and the check box's text.
  auto widthOf = [&](const std::string& s) {
    SIZE size{0, 0};
    ::GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return static_cast<int>(size.cx);
  };
  const int captionWidth = widthOf(box.m_caption);
  const bool check = box.m_flag != nullptr;
  const int checkWidth = check ? widthOf(box.m_checkText) + kCheckHeight : 0;

  // 5. The button row.
  std::array<int, 4> widths{};
  // Starts with both outer margins, which step 7 takes off again to centre the buttons: widths of
  // 80 and 80, a gap of 12 and margins of 18 give 208, of which 172 are the buttons and their gap.
  int row = 2 * hMargin;
  for (int i = 0; i < box.m_count; ++i) {
    // The mnemonic marker takes no width on the button, so it is dropped before measuring.
    std::string plain = StripAmpersands(box.m_buttons[static_cast<std::size_t>(i)]);
    // The caption with room for the button's frame on either side.
    widths[static_cast<std::size_t>(i)] = std::max(widthOf(plain) + 2 * cw, minButtonWidth);
    row += widths[static_cast<std::size_t>(i)] + (i ? gap : 0);
  }
  if (oldFont) ::SelectObject(dc, oldFont);
  ::DeleteDC(dc);

  // 6. The window's size, about its current centre.
  int width = std::max({textBlock + iconReserve, captionWidth + 2 * indent, row});
  if (check) width = std::max(width, checkWidth + 2 * indent);
  // With lines of 16, buttons 23 high and a margin of 18, a one-line text beside a 32-pixel icon
  // needs 23 + 18 + 48 + 32 = 121. A text 48 high gives 137, and the extra line added next makes
  // it 153.
  int height = buttonHeight + vMargin + 3 * lineHeight + std::max(textHeight, static_cast<int>(icon.cy));
  if (textHeight > icon.cy) height += lineHeight;
  if (check) height += 2 * lineHeight;
  RECT outer;
  ::GetWindowRect(dlg, &outer);
  POINT origin{outer.left, outer.top};
  ::ScreenToClient(dlg, &origin);  // the window's top-left corner in client coordinates
  // The check box sits two lines below the text or the icon; the buttons
  // start below it, however small the font makes the margins.
  const int checkTop = std::max(lineHeight + textHeight, lineHeight + static_cast<int>(icon.cy)) + 2 * lineHeight;
  // This is the buttonTop formula below solved for height: at equality the buttons start half a
  // line under the check box. origin.y is negative by the caption and frame, so subtracting it
  // adds their height.
  if (check) height = std::max(height, checkTop + kCheckHeight + lineHeight / 2 + buttonHeight + vMargin - origin.y);
  int left = outer.left + ((outer.right - outer.left) - width) / 2;
  int top = outer.top + ((outer.bottom - outer.top) - height) / 2;
  ::SetWindowPos(dlg, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  // 7. The controls: buttons in one row centred, their bottom one margin
  // above the window's bottom edge; the check box; the text.
  const int buttonTop = origin.y + height - vMargin - buttonHeight;
  int x = origin.x + (width - (row - 2 * hMargin)) / 2;
  HWND focus = nullptr;
  for (int i = 0; i < box.m_count; ++i) {
    bool isDefault = i == box.m_default;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // The control id carries the index: button 2 gets 1004, which OnCommand turns back into
    // m_results[2].
    HWND button = ::CreateWindowEx(0, "BUTTON", box.m_buttons[static_cast<std::size_t>(i)].c_str(), style, x, buttonTop,
                                 widths[static_cast<std::size_t>(i)], buttonHeight, dlg,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kMessageBoxFirstButton + i)), nullptr);
    if (font) ::SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (isDefault) focus = button;
    x += widths[static_cast<std::size_t>(i)] + gap;
  }
  // Indent, icon, indent: 27 + 32 + 27 = 86. The width from step 6 then leaves one more indent to
  // the right of the text.
  const int textLeft = box.m_icon ? icon.cx + indent + indent : indent;
  if (check) {
    HWND box2 = ::CreateWindowEx(0, "BUTTON", box.m_checkText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                               indent, checkTop, checkWidth, kCheckHeight, dlg,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kMessageBoxCheck)), nullptr);
    if (font) ::SendMessage(box2, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
  // SS_NOPREFIX matches the DT_NOPREFIX used in measuring, so an ampersand shows literally and the
  // measured size fits.
  HWND text = ::CreateWindowEx(0, "STATIC", box.m_text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textLeft,
                             lineHeight, textWidth, textHeight, dlg,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kMessageBoxText)), nullptr);
  if (font) ::SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);

  // 8. Caption and place.
  ::SetWindowText(dlg, box.m_caption.c_str());
  CenterWindowOnParent(dlg, 0, 0);
  if (box.m_positionKind || box.m_onScreen) CenterWindowOnParent(dlg, box.m_positionKind, box.m_onScreen);

  // 9. The sound of the style's icon.
  ::MessageBeep(box.m_style);
  // DM_SETDEFID lets Enter press the default button. Returning false afterwards keeps the dialog
  // manager from moving the focus to the first control, which need not be the default.
  if (focus) {
    ::SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(::GetDlgCtrlID(focus)), 0);
    ::SetFocus(focus);
  }
  return false;  // the focus is set
}

// The check box is read before EndDialog, while its window still exists.
void zafMessageBoxWnd::End(int result) {
  if (m_box->m_flag) {
    // The flag's bit 0 is the check box's final state, whatever it held.
    bool checked = ::IsDlgButtonChecked(m_hWnd, kMessageBoxCheck) == BST_CHECKED;
    *m_box->m_flag = static_cast<std::uint16_t>((*m_box->m_flag & ~1u) | (checked ? 1u : 0u));
  }
  EndDialog(result);
}

void zafMessageBoxWnd::OnCancel() {
  // m_cancel counts from 1, hence the - 1. When it is -1, as for Yes / No, Escape does nothing and
  // a button must be pressed.
  if (m_box->m_cancel > 0) End(m_box->m_results[static_cast<std::size_t>(m_box->m_cancel - 1)]);
}

bool zafMessageBoxWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  // Button ids reach 1005 at most, so the check box's 1006 falls outside and goes to the base
  // class.
  if (id >= kMessageBoxFirstButton && id < kMessageBoxFirstButton + m_box->m_count) {
    if (HIWORD(wParam) == BN_CLICKED) End(m_box->m_results[static_cast<std::size_t>(id - kMessageBoxFirstButton)]);
    return true;
  }
  return zafDialog::OnCommand(wParam, lParam);
}

void zafMessageBoxWnd::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even without an icon, because they validate the window; otherwise
  // WM_PAINT would keep coming.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (dc && m_box->m_icon) ::DrawIcon(dc, m_indent, m_lineHeight, m_box->m_icon);
  ::EndPaint(m_hWnd, &ps);
}

zafMessageBox::zafMessageBox(const std::string& text, std::uint32_t style, std::uint16_t captionId, std::uint16_t* flag,
                             std::uint16_t iconId, int positionKind, int onScreen, std::uint16_t button1,
                             std::uint16_t button2, std::uint16_t button3, std::uint16_t button4)
    : m_text(text),
      m_flag(flag),
      m_positionKind(positionKind),
      m_onScreen(onScreen),
      m_style(style) {
  m_caption = captionId == kNoStringId ? afxGetAppTitle() : LoadText(captionId);
  m_checkText = LoadText(kIdsDontShowAgain);
  const std::uint16_t custom[4] = {button1, button2, button3, button4};
  struct Set {
    int count;
    std::uint16_t ids[4];
    int results[4];
    int cancel;
  };
  const std::uint32_t type = style & MB_TYPEMASK, mode = style & ZMB_MODEMASK;
  Set set{1, {9010}, {IDOK}, -1};
  // The order of the tests matters: MB_ABORTRETRYIGNORE wins over the mode bits, and a mode wins
  // over the remaining types. Text ids and results match by index, while the cancel button is
  // counted from 1.
  if (type == MB_ABORTRETRYIGNORE) {
    set = {3, {9007, 9008, 9009}, {IDABORT, IDRETRY, IDIGNORE}, -1};
  } else if (mode == ZMB_YESALLNOCANCEL) {
    set = {4, {9012, 9014, 9013, 9011}, {IDYES, IDYESALL, IDNO, IDCANCEL}, 4};
  } else if (mode == ZMB_CUSTOM || (type >= ZMB_CUSTOM1 && type <= ZMB_CUSTOM3)) {
    // ZMB_CUSTOM takes all four buttons; otherwise type 7 gives 7 - 6 + 1 = 2. A button whose id
    // is kNoStringId still appears, with an empty text.
    int count = mode == ZMB_CUSTOM ? 4 : static_cast<int>(type - ZMB_CUSTOM1) + 1;
    set = {count, {custom[0], custom[1], custom[2], custom[3]}, {1002, 1003, 1004, 1005}, -1};
  } else if (type == MB_OKCANCEL) {
    set = {2, {9010, 9011}, {IDOK, IDCANCEL}, 2};
  } else if (type == MB_YESNOCANCEL) {
    set = {3, {9012, 9013, 9011}, {IDYES, IDNO, IDCANCEL}, 3};
  } else if (type == MB_YESNO) {
    set = {2, {9012, 9013}, {IDYES, IDNO}, -1};
  } else if (type == MB_RETRYCANCEL) {
    set = {2, {9008, 9011}, {IDRETRY, IDCANCEL}, 2};
  }
  // Any other type (9-15) keeps the OK button, so that the box can be ended.
  m_count = set.count;
  m_cancel = set.cancel;
  for (int i = 0; i < m_count; ++i) {
    m_buttons[static_cast<std::size_t>(i)] = LoadText(set.ids[i]);
    m_results[static_cast<std::size_t>(i)] = set.results[i];
  }
  // MB_DEFBUTTON2 is 0x100, which gives index 1; on a box with a single button that is out of
  // range and falls back to 0.
  m_default = static_cast<int>((style >> 8) & 3);
  if (m_default >= m_count) m_default = 0;

  if (iconId == kNoStringId) {
    // System icons are shared and must not be destroyed, so m_ownsIcon stays false on this path.
    switch (style & MB_ICONMASK) {
      case MB_ICONHAND: m_icon = LoadIcon(nullptr, IDI_HAND); break;
      case MB_ICONQUESTION: m_icon = LoadIcon(nullptr, IDI_QUESTION); break;
      case MB_ICONEXCLAMATION: m_icon = LoadIcon(nullptr, IDI_EXCLAMATION); break;
      case MB_ICONASTERISK: m_icon = LoadIcon(nullptr, IDI_ASTERISK); break;
      default: break;
    }
  } else {
    m_icon = LoadIconFromModules(iconId);
    m_ownsIcon = m_icon != nullptr;
  }
}

zafMessageBox::~zafMessageBox() {
  if (m_ownsIcon) DestroyIcon(m_icon);
}

zbsStatus zafMessageBox::SetButtonText(int index, std::uint16_t id) {
  // Each of the four slots can be set, even one beyond m_count, which is not shown. The button's
  // result stays as it was, and a text that is not found leaves the old one.
  if (index < 0 || index > 3) return zbs::kBadArgument;
  std::string text;
  if (!LoadResourceText(afxGetResourceHandle(), id, &text)) return zbs::kNotFound;
  m_buttons[static_cast<std::size_t>(index)] = text;
  return zbs::kOk;
}

int zafMessageBox::DoModal(afxWnd* parent) {
  zafMessageBoxWnd window(this, parent);
  return static_cast<int>(window.RunModal());
}
