// The connection progress dialog: the main window disabled while it is up
// (only by the first of two), the status line, and Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "efile/online/zefProgressDialog.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"

namespace {

// Gives each test a real main window, known to the application object, for the dialog to disable.
// The cancel flag is lowered before and after each test because it is not part of any dialog and
// would carry over.
class ProgressDialogTest : public wtWindowTest {
 protected:
  // The resource module has to be in place before a test creates a dialog, as the dialog's
  // template comes from it.
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
    main = std::make_unique<afxWnd>();
    ASSERT_TRUE(main->CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 400}, nullptr, 0));
    app.m_pMainWnd = main.get();
    zefSetConnectionCancelled(false);
  }
  // The application lets go of the window before it is destroyed, and the resources are freed
  // last, once the base class has finished.
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    main->DestroyWindow();
    main.reset();
    zefSetConnectionCancelled(false);
    wtWindowTest::TearDown();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
  }
  std::string Status(HWND dialog) {
    char text[64] = {};
    GetDlgItemText(dialog, zefProgressDialog::kStatus, text, sizeof text);
    return text;
  }

  afxWinApp app;
  std::unique_ptr<afxWnd> main;
  HINSTANCE module = nullptr;
};

TEST_F(ProgressDialogTest, TheFirstDialogDisablesTheMainWindowAndTheLastGivesItBack) {
  HWND frame = main->GetSafeHwnd();
  {
    zefProgressDialog first;
    // The constructor alone has disabled the main window; Create has not run yet.
    EXPECT_TRUE(first.DisabledMainWindow());
    EXPECT_FALSE(IsWindowEnabled(frame));
    ASSERT_TRUE(first.Create(zefProgressDialog::kTemplate, nullptr));
    EXPECT_EQ(Status(first.GetSafeHwnd()), "Connecting...");
    {
      zefProgressDialog second("Sending your return...");
      EXPECT_FALSE(second.DisabledMainWindow());
      ASSERT_TRUE(second.Create(zefProgressDialog::kTemplate, nullptr));
      EXPECT_EQ(Status(second.GetSafeHwnd()), "Sending your return...");
      second.DestroyWindow();
    }
    EXPECT_FALSE(IsWindowEnabled(frame));  // the second one leaves it as it found it
    first.SetStatusText("Receiving...");
    EXPECT_EQ(Status(first.GetSafeHwnd()), "Receiving...");
    first.DestroyWindow();
  }
  // Checked outside the block, when both dialogs are destroyed and their objects are gone.
  EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(ProgressDialogTest, CancelRaisesTheFlagAndDisablesItsButton) {
  zefProgressDialog dialog;
  ASSERT_TRUE(dialog.Create(zefProgressDialog::kTemplate, nullptr));
  HWND window = dialog.GetSafeHwnd();
  HWND cancel = GetDlgItem(window, IDCANCEL);
  // The message a click on the button would send, with the button's handle, so the dialog's own
  // command handling runs.
  SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  EXPECT_TRUE(zefIsConnectionCancelled());
  EXPECT_FALSE(IsWindowEnabled(cancel));
  EXPECT_EQ(Status(window), "Canceling...");
  EXPECT_TRUE(IsWindow(window));  // it stays until its owner destroys it
  // A second Cancel, sent directly although the button is now disabled, must not close the window
  // either.
  SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  EXPECT_TRUE(IsWindow(window));
  dialog.DestroyWindow();
}

}  // namespace
