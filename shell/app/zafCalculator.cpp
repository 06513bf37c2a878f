/*
 * Runs a four-function calculator that works from left to right: number keys edit the display
 * text, and an operator key carries out the operator still waiting before it waits itself. Buttons
 * and typed characters both arrive as WM_COMMAND, whose handlers call the key logic and then copy
 * its text to the window with Refresh. The display text doubles as the operand, so an operator
 * reads what is shown. An overflowing result or a division by zero locks the logic until a
 * clearing key. The command target makes the dialog on demand, and the dialog then owns itself.
 */
#include "shell/app/zafCalculator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "foundation/alloc.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winini/profile.h"
#include "shell/app/zafCaptionZoom.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafDocument.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdView.h"

zafCalculatorKeys::zafCalculatorKeys(char separator, std::string overflow, std::string divideByZero,
                                     std::function<void()> beep)
    : m_separator(separator),
      m_overflow(std::move(overflow)),
      m_divideByZero(std::move(divideByZero)),
      m_beep(std::move(beep)) {
  ClearDisplay();
}

void zafCalculatorKeys::Beep() const {
  if (m_beep) m_beep();
}

// Changes the display but not m_state: callers that must lock the calculator set kError themselves
// when ShowText or ShowValue answers false.
void zafCalculatorKeys::Refuse() {
  m_display = m_overflow;
  Beep();
}

// The separator stays in the text even for whole numbers, because the editing keys search for it
// to find where the integer part ends.
void zafCalculatorKeys::ClearDisplay() { m_display = std::string("0") + m_separator; }

// Matches the untouched zero alone. A typed "0.0" is longer and does not count, so its decimals
// are kept while the entry goes on.
bool zafCalculatorKeys::IsZeroDisplay() const {
  return m_display.size() == 2 && m_display[0] == '0' && m_display[1] == m_separator;
}

double zafCalculatorKeys::GetDisplayValue() const {
  std::string text = m_display;
  for (char& ch : text)
    if (ch == m_separator) ch = '.';
  return std::strtod(text.c_str(), nullptr);
}

bool zafCalculatorKeys::ShowText(const std::string& text, bool noCheck) {
  if (!noCheck) {
    // The separator's position is the length of the integer part, and a minus sign counts in it:
    // "-12." gives 3.
    const std::size_t at = text.find(m_separator);
    if (at != std::string::npos && at > kMaxIntegerDigits) {
      Refuse();
      return false;
    }
  }
  m_display = text;
  return true;
}

bool zafCalculatorKeys::ShowValue(double value) {
  // Anything at or beyond 10^14 has more integer digits than the display
  // holds; such values (and infinity and NaN) never reach the formatting.
  if (!std::isfinite(value) || std::fabs(value) >= 1e14) {
    Refuse();
    return false;
  }
  char buffer[48];
  const int length = std::snprintf(buffer, sizeof buffer, "%1.*f", 4, value);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
    Refuse();
    return false;
  }
  std::string text(buffer, static_cast<std::size_t>(length));
  // Four decimals are printed and then trimmed: 2.125 prints as "2.1250" and ends as "2.125",
  // while 1/3 stays "0.3333".
  const std::size_t point = text.find('.');
  if (point != std::string::npos) {
    text[point] = m_separator;
    while (text.size() > point + 1 && text.back() == '0') text.pop_back();
    if (text.size() == point + 2) text.push_back('0');
  } else {
    text.push_back(m_separator);
  }
  return ShowText(text);
}

void zafCalculatorKeys::EnterDigit(char digit) {
  if (m_state == kError) {
    Beep();
    return;
  }
  // The first digit after an operator, a result or a paste replaces the display; the earlier
  // operand is already in the accumulator if an operator was pressed.
  if (m_state != kEntering) ClearDisplay();
  std::string text = m_display;
  const std::size_t at = text.find(m_separator);
  if (m_decimal) {
    if (at != std::string::npos && text.size() - at - 1 >= kMaxDecimals) {
      Beep();
      return;
    }
    if (at == std::string::npos) text.push_back(m_separator);
    text.push_back(digit);
  } else if (IsZeroDisplay()) {
    text[0] = digit;
  } else {
    if (at != std::string::npos && at > kMaxIntegerDigits) {
      Beep();
      return;
    }
    // Integer digits go in just before the separator, so 3 typed on "12." gives "123.".
    text.insert(at != std::string::npos ? at : text.size(), 1, digit);
  }
  // A sign pressed on the zero display was only remembered; the first digit uses it up, so sign
  // and then 5 gives "-5.".
  if (m_negative) {
    m_negative = false;
    text.insert(text.begin(), '-');
  }
  // A refused text leaves the overflow message on the display, so the state must become kError to
  // keep later digits from editing that message.
  m_state = ShowText(text) ? kEntering : kError;
}

// Carries out the waiting operator with the display as right operand, then stores the new one.
// There is no precedence: 2 + 3 * 4 = gives 20, since the 3 is added when "*" is pressed. A second
// operator straight after the first beeps and does not replace it.
void zafCalculatorKeys::ApplyOperator(int op) {
  if (m_state == kError || m_state == kOperatorApplied) {
    Beep();
    return;
  }
  m_state = kOperatorApplied;
  m_decimal = false;
  const double value = GetDisplayValue();
  const int applied = m_pending;
  switch (applied) {
    case kAdd: m_accumulator += value; break;
    case kSubtract: m_accumulator -= value; break;
    case kMultiply: m_accumulator *= value; break;
    case kDivide:
      // Leaves before the division and before m_pending changes, so the left operand survives.
      // After 8 / 0 =, clearing the entry and typing 2 = still gives 4.
      if (value == 0) {
        m_state = kError;
        (void)ShowText(m_divideByZero, true);
        Beep();
        return;
      }
      m_accumulator /= value;
      break;
    // With no operator waiting, or after "=", the shown number becomes the left operand. The
    // result goes on as displayed: 1 / 3 = and then * 3 = gives 0.9999, while 1 / 3 * 3 = keeps
    // the full value and shows "1.".
    default: m_accumulator = value; break;
  }
  m_pending = op;
  // After "=" another operator may follow at once, which kOperatorApplied would refuse.
  if (op == kEquals) m_state = kStartNumber;
  // Intermediate results show too, but only when arithmetic took place; otherwise the display
  // already holds the value. On overflow the operator is dropped as well, so that clearing the
  // entry does not resume with the oversized total.
  if (applied >= kAdd && applied <= kDivide && !ShowValue(m_accumulator)) {
    m_state = kError;
    m_pending = kNone;
  }
}

void zafCalculatorKeys::EnterDecimalPoint() {
  // Like every key but the clearing ones, the point cannot leave the error
  // state.
  if (m_state == kError) {
    Beep();
    return;
  }
  if (m_state != kEntering) ClearDisplay();
  // The text does not change, as the separator is already there; the flag sends the next digits
  // behind it.
  m_decimal = true;
  m_state = kEntering;
}

void zafCalculatorKeys::Backspace() {
  if (m_state == kError) {
    Beep();
    return;
  }
  // A result or a finished operand is not edited digit by digit: the key clears it whole.
  if (m_state != kEntering || IsZeroDisplay()) {
    ClearDisplay();
    return;
  }
  std::string text = m_display;
  std::size_t at = text.find(m_separator);
  if (m_decimal) {
    if (at == std::string::npos) {
      m_decimal = false;
    } else if (at + 1 < text.size()) {
      text.pop_back();
      (void)ShowText(text);
      return;
    } else {
      // With no decimals left, the key leaves decimal mode and goes on to remove an integer digit:
      // "12." becomes "1.".
      m_decimal = false;
    }
  }
  if (at == std::string::npos) at = text.size();
  const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  // Taking the last digit would leave an empty number or a bare minus sign, so "5." and "-5." both
  // return to "0.".
  if (at - sign < 2) {
    ClearDisplay();
    return;
  }
  text = text.substr(0, at - 1) + m_separator;
  (void)ShowText(text);
}

void zafCalculatorKeys::ToggleSign() {
  if (m_state == kError) {
    Beep();
    return;
  }
  if (IsZeroDisplay()) {
    // Zero shows no sign; the flag waits for EnterDigit, and a second press cancels it.
    m_negative = !m_negative;
    return;
  }
  std::string text = m_display;
  if (!text.empty() && text[0] == '-')
    text.erase(0, 1);
  else
    text.insert(text.begin(), '-');
  (void)ShowText(text);
}

// Drops the number being typed but keeps the waiting operator and the accumulator: 5 + 9, clear
// entry, 3 = gives 8. It also leaves the error state.
void zafCalculatorKeys::ClearEntry() {
  m_state = kStartNumber;
  m_decimal = false;
  m_negative = false;
  ClearDisplay();
}

void zafCalculatorKeys::ClearCalculator() {
  ClearEntry();
  m_pending = kNone;
  m_accumulator = 0;
}

bool zafCalculatorKeys::StartPaste() {
  if (m_state == kError) return false;
  m_state = kStartNumber;
  m_decimal = false;
  return true;
}

namespace {

// The first character of the system's decimal separator, "." by default.
char SystemSeparator() {
  char text[8] = {};
  (void)GetPrivateProfileString("intl", "sDecimal", ".", text, sizeof text, "WIN.INI");
  // The default covers a missing entry; an entry that is present but blank comes back empty and
  // needs this second fallback.
  return text[0] != '\0' ? text[0] : '.';
}

void SpeakerBeep() { (void)MessageBeep(0xFFFFFFFF); }

}  // namespace

zwdView* zafCurrentFieldView() {
  zafApp* app = GetAppObject();
  zafDocument* document = app != nullptr ? app->GetActiveDocument() : nullptr;
  if (document == nullptr) return nullptr;
  // While the calculator is active its document has no current window:
  // the window last active stands in.
  zafWindowObject* object = document->GetCurrentWindow();
  if (object == nullptr) object = document->GetLastWindow();
  // A null object casts to null, so the test below covers no window, a window of another type and
  // a view whose window is gone.
  auto* view = dynamic_cast<zwdView*>(object);
  if (view == nullptr || !::IsWindow(view->GetSafeHwnd())) return nullptr;
  return view;
}

// The range form passes the command id to the handler. Equals uses a range of one for that reason,
// as 1009 does not adjoin the operators 1001 to 1004.
AFX_BEGIN_MESSAGE_MAP(zafCalculatorDialog, zafDialog)
AFX_ON_COMMAND_RANGE(zafCalculatorDialog::kDigit0, zafCalculatorDialog::kDigit9, OnDigit)
AFX_ON_COMMAND_RANGE(zafCalculatorDialog::kAdd, zafCalculatorDialog::kDivide, OnOperator)
AFX_ON_COMMAND_RANGE(zafCalculatorDialog::kEquals, zafCalculatorDialog::kEquals, OnOperator)
AFX_ON_COMMAND(zafCalculatorDialog::kDecimalPoint, OnDecimalPoint)
AFX_ON_COMMAND(zafCalculatorDialog::kBack, OnBackspace)
AFX_ON_COMMAND(zafCalculatorDialog::kSign, OnToggleSign)
AFX_ON_COMMAND(zafCalculatorDialog::kClearEntry, OnClearEntry)
AFX_ON_COMMAND(zafCalculatorDialog::kClear, OnClearCalculator)
AFX_ON_COMMAND(zafCalculatorDialog::kPaste, OnPaste)
AFX_ON_WM_ACTIVATE()
AFX_ON_WM_PAINT()
AFX_END_MESSAGE_MAP()

zafCalculatorDialog::zafCalculatorDialog(zafCalculator* owner)
    : zafDialog(kTemplate),
      m_owner(owner),
      m_keys(SystemSeparator(), zafLoadText(kIdsOverflow), zafLoadText(kIdsDivideByZero), &SpeakerBeep) {}

bool zafCalculatorDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  // The point button is labelled with the separator that the key logic uses.
  const char point[2] = {m_keys.GetSeparator(), '\0'};
  ::SetDlgItemText(m_hWnd, kDecimalPoint, point);
  UpdatePasteButton();
  m_keys.ClearDisplay();
  Refresh();
  AnimateOpening();
  return true;
}

namespace {
// The caption zoom's fill.
constexpr COLORREF kZoomFill = RGB(0, 128, 128);
}  // namespace

void zafCalculatorDialog::AnimateOpening() {
  // Over the owner (the main window) while it shows.
  HWND owner = ::GetParent(m_hWnd);
  if (owner == nullptr || !::IsWindow(owner) || ::IsIconic(owner) || !::IsWindowVisible(owner)) return;
  CaptionZoom(m_hWnd, kZoomFill, ::GetSysColor(COLOR_CAPTIONTEXT), true);
}

int zafCalculatorDialog::CommandForChar(char ch) const {
  // Only the system's separator counts as the point: where it is ",", a typed "." answers 0.
  if (ch == m_keys.GetSeparator()) return kDecimalPoint;
  if (ch >= '0' && ch <= '9') return kDigit0 + (ch - '0');
  switch (ch) {
    case '\b': return kBack;
    case '\r':
    case '\n':
    case '=': return kEquals;
    case '*': return kMultiply;
    case '+': return kAdd;
    case '-': return kSubtract;
    case '/': return kDivide;
    default: return 0;
  }
}

// Catches keys before the dialog handles them, so typing works whichever button has the focus.
// Enter is taken at key-down and consumed, so it neither presses the focused button nor comes back
// as a character and applies "=" twice.
bool zafCalculatorDialog::PreTranslateMessage(MSG* msg) {
  int command = 0;
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    command = kEquals;
  } else if (msg->message == WM_CHAR) {
    command = CommandForChar(static_cast<char>(msg->wParam));
  }
  if (command != 0) {
    ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), BN_CLICKED), 0);
    return true;
  }
  return zafDialog::PreTranslateMessage(msg);
}

// The base class is not called, since its OnOK would end the dialog.
void zafCalculatorDialog::OnOK() { ::PostMessage(m_hWnd, WM_COMMAND, kEquals, 0); }

void zafCalculatorDialog::Refresh() {
  ::SetDlgItemText(m_hWnd, kDisplay, m_keys.GetDisplay().c_str());
}

void zafCalculatorDialog::OnDigit(UINT id) {
  m_keys.EnterDigit(static_cast<char>('0' + (id - kDigit0)));
  Refresh();
}

void zafCalculatorDialog::OnOperator(UINT id) {
  // Ids 1001 to 1004 map to operators 1 to 4, so both lists must keep the same order: 1003 gives
  // 3, kMultiply. Equals lies outside that run and is mapped by itself.
  m_keys.ApplyOperator(id == kEquals ? zafCalculatorKeys::kEquals : static_cast<int>(id - kAdd) + 1);
  Refresh();
}

void zafCalculatorDialog::OnDecimalPoint() {
  m_keys.EnterDecimalPoint();
  Refresh();
}

void zafCalculatorDialog::OnBackspace() {
  m_keys.Backspace();
  Refresh();
}

void zafCalculatorDialog::OnToggleSign() {
  m_keys.ToggleSign();
  Refresh();
}

void zafCalculatorDialog::OnClearEntry() {
  m_keys.ClearEntry();
  Refresh();
}

void zafCalculatorDialog::OnClearCalculator() {
  m_keys.ClearCalculator();
  Refresh();
}

void zafCalculatorDialog::OnPaste() {
  const std::string text = m_keys.GetDisplay();
  zwdView* view = zafCurrentFieldView();
  // StartPaste is tested first, so an error text is not handed to a field. The display stays as it
  // is, and the next digit starts a new number.
  if (!m_keys.StartPaste() || view == nullptr || !view->CanAcceptValue(1) ||
      view->AcceptValue(1, text.c_str()) != 0)
    SpeakerBeep();
}

void zafCalculatorDialog::UpdatePasteButton() {
  zwdView* view = zafCurrentFieldView();
  ::EnableWindow(::GetDlgItem(m_hWnd, kPaste), view != nullptr && view->CanAcceptValue(1) ? 1 : 0);
}

void zafCalculatorDialog::OnActivate(UINT state, HWND other, BOOL minimized) {
  zafDialog::OnActivate(state, other, minimized);
  // The current field may have changed while another window was active, so the button is checked
  // again on each activation.
  if (state != WA_INACTIVE) UpdatePasteButton();
}

void zafCalculatorDialog::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  HWND display = ::GetDlgItem(m_hWnd, kDisplay);
  RECT box{};
  if (display != nullptr && ::GetWindowRect(display, &box)) {
    POINT a{box.left, box.top};
    POINT b{box.right, box.bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    const RECT rect{a.x, a.y, b.x, b.y};
    RECT meet{};
    // The rings lie outside the display control: for a box 10,10,110,30 the inner ring is
    // 9,9,111,31 and the outer one 8,8,112,32.
    const RECT outer{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2};
    if (::IntersectRect(&meet, &outer, &paint.rcPaint)) {
      // Two one-pixel rings: the inner one grey, the outer one black above
      // and left, cyan below and right.
      auto ring = [dc](const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
        HBRUSH light = ::CreateSolidBrush(topLeft);
        // The previous brush is kept and selected back before the deletes, because GDI does not
        // delete a brush that is still selected.
        HGDIOBJ old = ::SelectObject(dc, light);
        ::PatBlt(dc, r.left, r.top, r.right - r.left, 1, PATCOPY);
        ::PatBlt(dc, r.left, r.top, 1, r.bottom - r.top, PATCOPY);
        HBRUSH dark = ::CreateSolidBrush(bottomRight);
        ::SelectObject(dc, dark);
        ::PatBlt(dc, r.left, r.bottom - 1, r.right - r.left, 1, PATCOPY);
        ::PatBlt(dc, r.right - 1, r.top, 1, r.bottom - r.top, PATCOPY);
        ::SelectObject(dc, old);
        ::DeleteObject(light);
        ::DeleteObject(dark);
      };
      ring(RECT{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1}, RGB(128, 128, 128),
           RGB(192, 192, 192));
      ring(outer, RGB(0, 0, 0), RGB(0, 255, 255));
    }
  }
  ::EndPaint(m_hWnd, &paint);
}

AFX_BEGIN_MESSAGE_MAP(zafCalculator, zafNamedTarget)
AFX_ON_COMMAND(zafCalculator::kCmdShowCalculator, ShowCalculator)
AFX_END_MESSAGE_MAP()

zafCalculator::zafCalculator() : zafNamedTarget("zafCalculator") {}

zafCalculator::~zafCalculator() {
  if (m_dialog != nullptr) m_dialog->DestroyWindow();  // deletes itself with its window
}

// A further command reuses the open window, so its display and waiting operator are kept.
void zafCalculator::ShowCalculator() {
  if (m_dialog == nullptr) {
    zbsStatus status = 0;
    std::unique_ptr<zafCalculatorDialog> dialog = zbs::New<zafCalculatorDialog>(&status, this);
    if (dialog == nullptr) return;
    // Owned by the main window: it stays above it, and opens with the
    // caption zoom over it.
    HWND main = GetThreadMainWnd();
    afxWnd* owner = main != nullptr ? afxWnd::FromHandle(main) : nullptr;
    // The address of m_dialog is passed so that creation fills it in; the test below relies on
    // that.
    if (!dialog->CreateModeless(&m_dialog, owner)) return;  // the object is still ours: freed here
    (void)dialog.release();  // owns itself while its window lives
  }
  if (m_dialog != nullptr && m_dialog->GetSafeHwnd() != nullptr) ::ShowWindow(m_dialog->GetSafeHwnd(), SW_SHOW);
}
