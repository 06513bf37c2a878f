// The forms fonts: the nine files made at build time are installed for the
// run time, and the start-up check finds each forms font by its full name.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/product/zafFontsInstalledTarget.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Runs the start-up font check against a private copy of the font files, with a real main window
// and a scripted message box. SetUp copies the files, opens the window and registers the box's
// answer. A test then builds a target on the folder and sends it the check command through Check.
// What the box asked collects in asked, and answer decides which button is pressed.
class FormsFontsTest : public wtWindowTest {
 protected:
  void SetUp() override {
    m_module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(m_module, nullptr);
    afxSetResourceHandle(m_module);
    // Each test gets its own copies, so one can delete a file without touching the build's output.
    for (const auto& file : zafFontsInstalledTarget::kFontFiles)
      fs::copy(fs::path(CALVARIN_PROGRAM_DIR) / file.trueType, fs::path(folder.path()) / file.trueType);
    auto* main = new afxFrameWnd();  // deletes itself when its window goes
    ASSERT_TRUE(main->Create(nullptr, "Calvarin"));
    mainWindow = main->m_hWnd;
    app.m_pMainWnd = main;
    // The box's button of the answer is pressed by its text.
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[1024] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      asked.push_back(text);
      // Read when the box opens, not when SetUp runs, so a test can change answer between two
      // checks.
      const std::string press = answer == IDYES ? "&Yes" : "&No";
      for (int id = kMessageBoxFirstButton; id < kMessageBoxFirstButton + 4; ++id) {
        char label[64] = {};
        HWND button = GetDlgItem(box, id);
        if (button != nullptr && GetWindowText(button, label, sizeof label) > 0 && press == label) {
          SendMessage(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
          return;
        }
      }
      ADD_FAILURE() << "no button " << press;
    });
  }
  void TearDown() override {
    // The test that answers Yes has already lost this window, hence the guard. The window goes
    // before the resource module it was created under is freed.
    if (IsWindow(mainWindow)) DestroyWindow(mainWindow);
    app.m_pMainWnd = nullptr;
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    wtWindowTest::TearDown();
  }
  void Check(zafFontsInstalledTarget& target) {
    EXPECT_TRUE(target.OnCmdMsg(zafFontsInstalledTarget::kCmdCheckFonts, CN_COMMAND, nullptr, nullptr));
    Pump();
  }

  testsupport::TempDir folder;
  afxWinApp app;
  HWND mainWindow = nullptr;
  HINSTANCE m_module = nullptr;
  std::vector<std::string> asked;
  int answer = IDYES;
};

TEST_F(FormsFontsTest, WithTheBuiltFilesTheCheckFindsEveryFontAndShowsNothing) {
  HWND mainHwnd = mainWindow;
  {
    // The inner scope ends this target's life before the next one counts, since its destructor
    // takes the fonts out again.
    zafFontsInstalledTarget target(0, true, folder.path());
    EXPECT_TRUE(target.IsInstalled());
    int checked = 0;
    EXPECT_EQ(target.CountPresentFonts(&checked), 9);
    EXPECT_EQ(checked, 9);
    Check(target);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(IsWindow(mainHwnd));
  }
  // Removed again when the target goes.
  zafFontsInstalledTarget notInstalled(0, false, folder.path());
  EXPECT_FALSE(notInstalled.IsInstalled());
  // Asks only for fewer than nine, so a font found from elsewhere does not fail the test.
  EXPECT_LT(notInstalled.CountPresentFonts(), 9);
}

TEST_F(FormsFontsTest, WithOneFileMissingTheCheckAsksAndYesClosesTheMainWindow) {
  // Must come before the target is built on the folder: nine files less one gives the 8 counted
  // below.
  fs::remove(fs::path(folder.path()) / "WPVCB_TT.TTF");  // "Parvane Condensed Bold"
  HWND mainHwnd = mainWindow;
  zafFontsInstalledTarget target(0, true, folder.path());
  EXPECT_EQ(target.CountPresentFonts(), 8);

  answer = IDNO;  // go on without them
  Check(target);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("Calvarin has detected that fonts are missing.", 0), 0u) << asked[0];
  EXPECT_NE(asked[0].find("Would you like to quit Calvarin now?"), std::string::npos);
  EXPECT_TRUE(IsWindow(mainHwnd));

  answer = IDYES;
  Check(target);
  // The list is not cleared between checks, so 2 means the second check asked once more.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(IsWindow(mainHwnd));
}

}  // namespace
