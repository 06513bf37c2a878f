// The low-memory dialog: Enter and Escape only beep; its buttons end it
// and post the switch to the forms or the program's exit to the main
// window. Its template's size in dialog units converts through the base
// of the substituted "MS Sans Serif" font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interviewui/resources/ztrLowMemoryDialog.h"
#include "interviewui_fixture.h"

namespace {

class MainWindow : public afxWnd {
 public:
  bool OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return afxWnd::OnCommand(wParam, lParam);
  }
  std::vector<UINT> commands;
};

class LowMemoryDialogTest : public interviewtest::InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    ASSERT_TRUE(main.CreateEx(0, afxRegisterWndClass(0), "Calvarin", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600},
                              nullptr, 0));
    app.m_pMainWnd = &main;
  }
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    InterviewTest::TearDown();
  }
  MainWindow main;
};

TEST_F(LowMemoryDialogTest, EnterAndEscapeBeepAndTheButtonsEndItWithTheirCommands) {
  struct Case {
    UINT button;
    UINT command;
  } cases[] = {{ztrLowMemoryDialog::kGoToForms, 21002}, {ztrLowMemoryDialog::kLeave, 57665}};
  RECT client{};
  bool stillOpen = false, iconShown = false;
  std::string caption;
  for (const Case& c : cases) {
    responder.AnswerWith(ztrLowMemoryDialog::kTemplate, [&, button = c.button](HWND dialog) {
      ::GetClientRect(dialog, &client);
      char text[64] = {};
      ::GetWindowText(dialog, text, sizeof text);
      caption = text;
      iconShown = ::SendMessage(::GetDlgItem(dialog, ztrLowMemoryDialog::kIconControl), STM_GETICON, 0, 0) != 0;
      ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
      ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      stillOpen = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
      ::SendMessage(dialog, WM_COMMAND, button, 0);
    });
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    main.commands.clear();
    std::size_t beeps = wcGetBeeps().size();
    ztrLowMemoryDialog dialog;
    EXPECT_EQ(dialog.RunModal(), static_cast<INT_PTR>(c.button));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(iconShown);
    EXPECT_FALSE(caption.empty());
    ASSERT_EQ(wcGetBeeps().size(), beeps + 2);
    EXPECT_EQ(wcGetBeeps().back(), MB_ICONINFORMATION);
    // 278 x 233 dialog units on the substituted face's base.
    EXPECT_EQ(client.right, 417);
    EXPECT_EQ(client.bottom, 350);
    Pump();
    EXPECT_EQ(main.commands, (std::vector<UINT>{c.command}));
  }
}

}  // namespace
