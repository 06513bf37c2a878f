// The desk calculator: its key sequences (with the error states and the
// system's decimal separator), and its window over the program's resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "shell/app/zafCalculator.h"
#include "tests/shell/app/app_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

// Presses the keys of a sequence: digits, the separator, + - * / =, and
// B backspace, S the sign, E clear entry, C clear all.
void Press(zafCalculatorKeys& keys, const std::string& sequence) {
  for (char ch : sequence) {
    if (ch >= '0' && ch <= '9') {
      keys.EnterDigit(ch);
    } else if (ch == keys.GetSeparator()) {
      keys.EnterDecimalPoint();
    } else {
      switch (ch) {
        case '+': keys.ApplyOperator(zafCalculatorKeys::kAdd); break;
        case '-': keys.ApplyOperator(zafCalculatorKeys::kSubtract); break;
        case '*': keys.ApplyOperator(zafCalculatorKeys::kMultiply); break;
        case '/': keys.ApplyOperator(zafCalculatorKeys::kDivide); break;
        case '=': keys.ApplyOperator(zafCalculatorKeys::kEquals); break;
        case 'B': keys.Backspace(); break;
        case 'S': keys.ToggleSign(); break;
        case 'E': keys.ClearEntry(); break;
        case 'C': keys.ClearCalculator(); break;
        // FAIL returns from Press only; the calling test goes on and checks the display as it then
        // stands.
        default: FAIL() << "no key " << ch;
      }
    }
  }
}

// One row of the table: the keys to press on a fresh calculator, and what must hold after the last
// of them.
struct Sequence {
  char separator;
  const char* keys;
  const char* display;
  // In the rows below, 0 follows a result or a clear, 1 an operand being typed, 2 an operator
  // waiting for its second operand, and 3 an error text in the display.
  int state;
  // Total for the whole sequence. "7/0=5+.BS" gives 6: one for the division and one for each of
  // the five keys pressed while the error stands.
  int beeps;
};

TEST(CalculatorKeys, SequencesShowTheirResultStateAndBeeps) {
  // The display holds 13 integer digits. 999999999999+1 gives 1000000000000, which has 13 and
  // fits, while 9999999999999+1 needs 14 and overflows. At most four decimals show, so 10/3 is
  // 3.3333 and 0.0001/10000 comes out as "0.". Backspace takes the decimal point together with the
  // digit beside it: "1.2B" is "1." and the next one leaves "0.".
  const Sequence cases[] = {
      {'.', "", "0.", 0, 0},
      {'.', "12+34=", "46.", 0, 0},
      {'.', "2+3*4=", "20.", 0, 0},             // left to right
      {'.', "2+3*", "5.", 2, 0},                // the running result shows
      {'.', "2.5*2=", "5.", 0, 0},
      {'.', "1/4=", "0.25", 0, 0},
      {'.', "5/2=", "2.50", 0, 0},              // one decimal is padded to two
      {'.', "10/3=", "3.3333", 0, 0},
      {'.', "1-3=", "-2.", 0, 0},
      {'.', "7/0=", "Cannot divide by zero ", 3, 1},
      {'.', "7/0=5+.BS", "Cannot divide by zero ", 3, 6},  // every key but clearing beeps
      {'.', "7/0=E", "0.", 0, 1},
      {'.', "7/0=C3", "3.", 1, 1},
      {'.', "1234567890123", "1234567890123.", 1, 0},
      {'.', "12345678901234", "Overflow ", 3, 1},  // a 14th integer digit
      {'.', "1.2345", "1.2345", 1, 0},
      {'.', "1.23456", "1.2345", 1, 1},            // a fifth decimal beeps
      {'.', "2+=", "2.", 2, 1},                     // the second operator beeps
      {'.', "S5", "-5.", 1, 0},                     // the sign waits for the digit
      {'.', "SS5", "5.", 1, 0},
      {'.', "12S", "-12.", 1, 0},
      {'.', "12SS", "12.", 1, 0},
      {'.', "123B", "12.", 1, 0},
      {'.', "1.25B", "1.2", 1, 0},
      {'.', "1.2B", "1.", 1, 0},
      {'.', "1.2BB", "0.", 1, 0},
      {'.', "12.B", "1.", 1, 0},
      {'.', "1.BB", "0.", 1, 0},
      {'.', "5B", "0.", 1, 0},
      {'.', "S5B", "0.", 1, 0},
      {'.', "2+3B", "0.", 1, 0},
      {'.', "2+B", "0.", 2, 0},
      {'.', "9999999999999*9999999999999=", "Overflow ", 3, 1},  // a result too long
      {'.', "9999999999999*9999999999999=1", "Overflow ", 3, 2},
      {'.', "99999999*99999999=", "Overflow ", 3, 1},
      {'.', "9999999999999+1=", "Overflow ", 3, 1},
      {'.', "999999999999+1=", "1000000000000.", 0, 0},
      {'.', "0.0001/10000=", "0.", 0, 0},
      {',', "", "0,", 0, 0},
      {',', "1,5+1=", "2,50", 0, 0},               // "," is the decimal point
      {',', "1,5*3=", "4,50", 0, 0},
      {',', "10/4=", "2,50", 0, 0},
  };
  for (const Sequence& c : cases) {
    int beeps = 0;
    // A new object for each row, so no operand, operator or error carries over. The error texts
    // are passed in, which lets these tests run without the program's resources.
    zafCalculatorKeys keys(c.separator, "Overflow ", "Cannot divide by zero ", [&beeps] { ++beeps; });
    Press(keys, c.keys);
    EXPECT_EQ(keys.GetDisplay(), c.display) << c.keys;
    EXPECT_EQ(keys.GetState(), c.state) << c.keys;
    EXPECT_EQ(beeps, c.beeps) << c.keys;
  }
}

TEST(CalculatorKeys, ValuesThatAreNotFiniteOverflow) {
  int beeps = 0;
  zafCalculatorKeys keys('.', "Overflow ", "Cannot divide by zero ", [&beeps] { ++beeps; });
  // Besides infinity and NaN, two finite values are too long to show: 1e300, and -1e14 with its 15
  // integer digits.
  for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), 1e300, -1e14}) {
    EXPECT_FALSE(keys.ShowValue(value)) << value;
    EXPECT_EQ(keys.GetDisplay(), "Overflow ");
  }
  // One beep for each of the five refused values.
  EXPECT_EQ(beeps, 5);
  // ShowValue works straight after an overflow, with no clearing first, although the keys stay
  // blocked by an error. The single decimal is padded, so -123.5 shows as "-123.50".
  EXPECT_TRUE(keys.ShowValue(-123.5));
  EXPECT_EQ(keys.GetDisplay(), "-123.50");
}

// Runs the calculator as a real dialog built from the program's resources. Each test opens it
// through target, drives it with command messages and reads the display back as text. The fixture
// holds the application, the resource module and the target, and takes them down in an order that
// lets the window go first.
class CalculatorWindowTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    // Stops here if the resources did not load, before a null module is set as the resource
    // handle.
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
  }
  void TearDown() override {
    // The calculator goes first, while the window system and the resource module it was built from
    // still exist. The module is freed last, after it is no longer the current resource handle.
    target.reset();
    wtWindowTest::TearDown();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
  }
  std::string Display() {
    // Zero-filled, so the result is an empty string if nothing is written to it.
    char text[64] = {};
    GetDlgItemText(target->GetDialog()->GetSafeHwnd(), zafCalculatorDialog::kDisplay, text, sizeof text);
    return text;
  }
  void Click(int id) {
    // Goes straight to the dialog as a command, without passing through the button. A disabled
    // button therefore does not stop it, which is how the Paste check below can click Paste.
    SendMessage(target->GetDialog()->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }

  // Must stay above app, so that the temporary configuration directory is in place when the
  // application object is constructed.
  ConfigDir config;
  TestApp app;
  HINSTANCE module = nullptr;
  std::unique_ptr<zafCalculator> target = std::make_unique<zafCalculator>();
};

TEST_F(CalculatorWindowTest, CommandOpensOneWindowWhoseButtonsAndKeysCalculate) {
  ASSERT_TRUE(target->OnCmdMsg(zafCalculator::kCmdShowCalculator, 0, nullptr, nullptr));
  zafCalculatorDialog* dialog = target->GetDialog();
  ASSERT_NE(dialog, nullptr);
  HWND window = dialog->GetSafeHwnd();
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(Display(), "0.");
  // Paste is off without a field being edited.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, zafCalculatorDialog::kPaste)));
  target->ShowCalculator();
  EXPECT_EQ(target->GetDialog(), dialog);  // the same window

  // Presses 1 2 + 3 . 5 =, that is 12 + 3.5 = 15.5, shown padded as "15.50".
  for (int id : {zafCalculatorDialog::kDigit0 + 1, zafCalculatorDialog::kDigit0 + 2, zafCalculatorDialog::kAdd,
                 zafCalculatorDialog::kDigit0 + 3, zafCalculatorDialog::kDecimalPoint,
                 zafCalculatorDialog::kDigit0 + 5, zafCalculatorDialog::kEquals})
    Click(id);
  EXPECT_EQ(Display(), "15.50");

  // Typed characters stand for the buttons.
  for (char ch : std::string("C7*6\r")) {
    // Only "C" is mapped by the test itself; the other characters go through CommandForChar. The
    // carriage return must act as the equals key, or 7*6 would not show "42.".
    const int command = ch == 'C' ? zafCalculatorDialog::kClear : dialog->CommandForChar(ch);
    ASSERT_NE(command, 0) << ch;
    Click(command);
  }
  EXPECT_EQ(Display(), "42.");
  MSG typed{window, WM_CHAR, static_cast<WPARAM>('-'), 0, 0, {}};
  // TRUE means the dialog took the character for itself. The key may leave a subtraction waiting,
  // so the calculator is cleared before the picture is taken.
  EXPECT_TRUE(dialog->PreTranslateMessage(&typed));
  MSG other{window, WM_CHAR, static_cast<WPARAM>('x'), 0, 0, {}};
  EXPECT_EQ(dialog->CommandForChar('x'), 0);
  (void)other;

  // Paste with no form window open beeps.
  const std::size_t beeps = wcGetBeeps().size();
  Click(zafCalculatorDialog::kPaste);
  EXPECT_EQ(wcGetBeeps().size(), beeps + 1);

  // The picture of the window after 12 + 3.5 =.
  Click(zafCalculatorDialog::kClear);
  for (int id : {zafCalculatorDialog::kDigit0 + 1, zafCalculatorDialog::kDigit0 + 2, zafCalculatorDialog::kAdd,
                 zafCalculatorDialog::kDigit0 + 3, zafCalculatorDialog::kDecimalPoint,
                 zafCalculatorDialog::kDigit0 + 5, zafCalculatorDialog::kEquals})
    Click(id);
  // Paints the window and its children at once, so the capture does not depend on paint messages
  // still waiting.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HBITMAP got = wxCaptureWindow(window);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/shell_app_calculator.png", CALVARIN_TEST_DATA "/shell/app/calculator.png");
  // The captured bitmap belongs to the test, which has to delete it.
  DeleteObject(got);

  // Closing the window clears the target's pointer.
  SendMessage(window, WM_COMMAND, IDCANCEL, 0);
  Pump();
  // Checked through the handle saved earlier; the dialog pointer must not be used any more at this
  // point.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(target->GetDialog(), nullptr);
}

// With a main window the calculator is a window it owns, and opens with the
// caption zoom over it.
TEST_F(CalculatorWindowTest, TheCalculatorIsOwnedByTheMainWindow) {
  afxWnd main;
  main.m_hWnd = CreateWindowObject(
      nullptr, [](HWND window, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(window, m, w, l); });
  ASSERT_NE(main.m_hWnd, nullptr);
  MoveWindow(main.m_hWnd, 0, 0, 640, 480, TRUE);
  ShowWindow(main.m_hWnd, SW_SHOW);
  // Has to be set before ShowCalculator, which takes the owner from it.
  app.m_pMainWnd = &main;
  target->ShowCalculator();
  ASSERT_NE(target->GetDialog(), nullptr);
  HWND window = target->GetDialog()->GetSafeHwnd();
  EXPECT_EQ(GetWindow(window, GW_OWNER), main.m_hWnd);
  EXPECT_TRUE(IsWindowVisible(window));
  // Removes the calculator while its owner still exists. The reset in TearDown then finds an empty
  // pointer and does nothing.
  target.reset();
  // The application object belongs to the fixture and outlives the local main, so the pointer is
  // cleared before main goes out of scope.
  app.m_pMainWnd = nullptr;
  DestroyWindow(main.m_hWnd);
  main.m_hWnd = nullptr;
}

TEST_F(CalculatorWindowTest, TheSystemSeparatorIsTheDecimalPointKey) {
  {
    // The inner block closes the stream, so the setting is on disk before the calculator opens and
    // reads it.
    std::ofstream ini(config.dir / "calvarin" / "WIN.INI");
    ini << "[intl]\nsDecimal=,\n";
  }
  target->ShowCalculator();
  zafCalculatorDialog* dialog = target->GetDialog();
  ASSERT_NE(dialog, nullptr);
  char point[8] = {};
  GetDlgItemText(dialog->GetSafeHwnd(), zafCalculatorDialog::kDecimalPoint, point, sizeof point);
  // The separator shows in three places: the button's caption, the display and the character that
  // stands for the button.
  EXPECT_STREQ(point, ",");
  EXPECT_EQ(Display(), "0,");
  EXPECT_EQ(dialog->CommandForChar(','), zafCalculatorDialog::kDecimalPoint);
  for (char ch : std::string("2,5*2="))
    Click(dialog->CommandForChar(ch));
  // 2,5*2 is exactly 5, so the separator shows with no decimals after it.
  EXPECT_EQ(Display(), "5,");
}

}  // namespace
