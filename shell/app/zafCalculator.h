// The desk calculator: command 8000 opens a small modeless four-function
// calculator (template 8001) whose result can be pasted into the field being
// edited. The application's "zafCalculator" target owns its one window.
//
// zafCalculatorKeys holds the arithmetic and the display text without a
// window, so every key sequence can be checked on its own; the dialog shows
// its display in static 1000 and beeps where it beeps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/status.h"
#include "platform/afx/afxCmdTarget.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class zwdView;

class zafCalculatorKeys {
 public:
  enum State : int { kStartNumber = 0, kEntering = 1, kOperatorApplied = 2, kError = 3 };
  enum Operator : int { kNone = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4, kEquals = 5 };
  // The longest integer part the display holds.
  static constexpr std::size_t kMaxIntegerDigits = 13;
  // The most digits after the separator.
  static constexpr std::size_t kMaxDecimals = 4;

  // separator: the decimal separator; overflow and divideByZero: the texts
  // of those errors; beep: the speaker (may be empty).
  zafCalculatorKeys(char separator, std::string overflow, std::string divideByZero, std::function<void()> beep);

  void EnterDigit(char digit);
  void ApplyOperator(int op);
  void EnterDecimalPoint();
  void Backspace();
  void ToggleSign();
  void ClearEntry();
  void ClearCalculator();
  // The paste leaves the error state alone and otherwise starts a new
  // number; answers false in the error state (nothing to paste).
  bool StartPaste();

  // Shows the text; unless noCheck, a text whose part before the separator
  // is longer than 13 characters is refused: the overflow text shows, the
  // speaker beeps and the answer is false.
  bool ShowText(const std::string& text, bool noCheck = false);
  // The value with four decimals at most, trailing zeros dropped but one
  // decimal digit padded to two ("2.50"), none leaving the bare separator
  // ("2."). A value that is not finite, or too large for the display, is
  // refused as ShowText refuses a long text.
  bool ShowValue(double value);
  void ClearDisplay();
  bool IsZeroDisplay() const;
  double GetDisplayValue() const;

  const std::string& GetDisplay() const { return m_display; }
  int GetState() const { return m_state; }
  char GetSeparator() const { return m_separator; }
  double GetAccumulator() const { return m_accumulator; }

 private:
  void Beep() const;
  void Refuse();

  int m_state = kStartNumber;
  bool m_decimal = false;
  int m_pending = kNone;
  char m_separator;
  bool m_negative = false;
  double m_accumulator = 0;
  std::string m_display;
  std::string m_overflow;
  std::string m_divideByZero;
  std::function<void()> m_beep;
};

class zafCalculator;

// The calculator window of template 8001.
class zafCalculatorDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 8001;
  static constexpr std::uint16_t kIdsOverflow = 9015;
  static constexpr std::uint16_t kIdsDivideByZero = 9016;
  static constexpr int kDisplay = 1000;
  static constexpr int kAdd = 1001;
  static constexpr int kSubtract = 1002;
  static constexpr int kMultiply = 1003;
  static constexpr int kDivide = 1004;
  static constexpr int kPaste = 1005;
  static constexpr int kClear = 1006;
  static constexpr int kBack = 1007;
  static constexpr int kClearEntry = 1008;
  static constexpr int kEquals = 1009;
  static constexpr int kSign = 1010;
  static constexpr int kDigit0 = 1011;
  static constexpr int kDigit9 = 1020;
  static constexpr int kDecimalPoint = 1021;

  explicit zafCalculatorDialog(zafCalculator* owner);

  bool OnInitDialog() override;
  bool PreTranslateMessage(MSG* msg) override;
  // The default action: "=" (posted to the dialog).
  void OnOK() override;

  zafCalculatorKeys& GetKeys() { return m_keys; }
  // The command a character stands for (the decimal separator, backspace,
  // Enter, "=", the operators and the digits); 0 for any other.
  int CommandForChar(char ch) const;
  // Button 1005 is enabled exactly when the current field takes a value.
  void UpdatePasteButton();

 protected:
  void OnDigit(UINT id);
  void OnOperator(UINT id);
  void OnDecimalPoint();
  void OnBackspace();
  void OnToggleSign();
  void OnClearEntry();
  void OnClearCalculator();
  void OnPaste();
  void OnActivate(UINT state, HWND other, BOOL minimized);
  void OnPaint();
  // Shows the logic's display in static 1000.
  void Refresh();
  // The opening animation over the owner: the caption zoom from the
  // dialog's right (CaptionZoom).
  void AnimateOpening();

 private:
  [[maybe_unused]] zafCalculator* m_owner;
  zafCalculatorKeys m_keys;
};

// The view of the active document's current field (its current window,
// else its last one) when it is a window; null otherwise.
zwdView* zafCurrentFieldView();

class zafCalculator : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kCmdShowCalculator = 8000;

  zafCalculator();
  ~zafCalculator() override;

  // Makes the window when there is none (modeless), then shows it.
  void ShowCalculator();
  zafCalculatorDialog* GetDialog() const { return static_cast<zafCalculatorDialog*>(m_dialog); }

 private:
  zafDialog* m_dialog = nullptr;  // cleared when the window goes
};
