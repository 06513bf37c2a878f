// The update check over the real catalog with offers in a local folder
// (no network), and the dialog of an update that waits in the update
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefUpdateCatalog.h"
#include "interviewui/steps/zkcUpdateDialogs.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winctl/winctl.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "shell/framework/zafApp.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The check's session opens no connection: the offers lie in a folder.
class CheckDialog : public zkcUpdateCheckDialog {
 public:
  using zkcUpdateCheckDialog::zkcUpdateCheckDialog;
  std::unique_ptr<zefOnlineSession> CreateSession(std::uint16_t*) override {
    return std::make_unique<zefOnlineSession>(1, true);
  }
};

// The program installed with two components; offers in a local folder.
class UpdateDialogsTest : public wtWindowTest {
 protected:
  // Builds an installed program in a temporary folder. The folders come before the files written
  // into them, and the resource module is checked before it becomes the source of the dialog
  // templates.
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    module = LoadResourceModule(CALVARIN_PROGRAM_RES);
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
    for (const char* dir : {"config/calvarin", "inst", "upd", "offers"}) fs::create_directories(home / dir);
    // This folder is the one that XDG_CONFIG_HOME is pointed at below, so the settings are found
    // here. They direct the offers, the waiting updates and the installed files to folders under
    // the temporary home.
    home.Write("config/calvarin/TPRWIN98.INI", "[OnLine]\nUpdate=" + (home / "offers") +
                                                   "\n[UninstallInfo]\nUpdateDir=" + (home / "upd") +
                                                   "\nInstDir=" + (home / "inst") + "\n");
    // One line for each installed component, its fields parted by tabs and the first one holding
    // name and version: tax at 1-2 and fed at 3-1. Offers are measured against these.
    home.Write("inst/group.ver", "tax:1-2\t" + (home / "inst") + "\tTax\t1\t\nfed:3-1\t" + (home / "inst") +
                                     "\tFederal\t1\t\n");
  }
  void TearDown() override {
    // The handle is withdrawn before the module is freed, so that no resource is looked up in an
    // unloaded module.
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    wtWindowTest::TearDown();
  }

  // What the dialog showed, copied into plain values, because its window and controls are gone by
  // the time the test compares them.
  struct Outcome {
    std::string text;
    bool update = false;
    bool details = false;
    bool updateIsDefault = false;
    bool printable = false;
  };
  // Runs the check dialog; what it showed once the check had run.
  Outcome Run() {
    // Catalog and dialog are made anew for each run, so changes to the files between two runs take
    // effect.
    Outcome out;
    zbsStatus status = 0;
    zefUpdateCatalog catalog(&status, home / "upd/Updates.dat", "TPRWIN98");
    CheckDialog dialog(&catalog);
    // The answer registered by AnswerTheCheck reads these members while DoModal runs. They have to
    // be set before it, and they point to locals of this method.
    m_out = &out;
    m_dialog = &dialog;
    m_catalog = &catalog;
    (void)dialog.DoModal();
    m_dialog = nullptr;
    return out;
  }
  // Called once for several runs: the answer captures the fixture rather than one run's objects
  // and finds the current ones through the members.
  void AnswerTheCheck() {
    responder.AnswerWith(zefUpdateUi::kCheckTemplate, [this](HWND window) {
      char text[512] = {};
      GetDlgItemText(window, zefUpdateUi::kText, text, sizeof text);
      m_out->text = text;
      m_out->update = IsWindowEnabled(GetDlgItem(window, zefUpdateUi::kUpdate));
      m_out->details = IsWindowEnabled(GetDlgItem(window, zefUpdateUi::kDetails));
      // The low four bits of a button's style hold its type, so the mask removes the other style
      // bits before the comparison.
      m_out->updateIsDefault =
          (GetWindowLongPtr(GetDlgItem(window, zefUpdateUi::kUpdate), GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
      // The details dialog is created just to learn its type and is destroyed at the end of the
      // statement without being shown.
      m_out->printable = dynamic_cast<zefPrintableUpdateDetailsDialog*>(
                             m_dialog->CreateDetailsDialog(zefUpdateUi::kDetailsTemplate, m_catalog).get()) != nullptr;
      SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    });
  }

  zafApp app;
  HINSTANCE module = nullptr;
  // Declared before the environment setting, which is built from its path. Members are destroyed
  // in reverse order, so the setting goes before the folder does.
  testsupport::TempDir home;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").c_str()};

 private:
  Outcome* m_out = nullptr;
  CheckDialog* m_dialog = nullptr;
  zefUpdateCatalog* m_catalog = nullptr;
};

TEST_F(UpdateDialogsTest, TheDialogTextsAndTheTransferStatesReadAsTheUserSeesThem) {
  const char* const texts[] = {
      "Checking for updates ...",
      "Dod-arudu ridovud problem ...",
      "TPRWIN98.INI",
      ("No updates are currently available. For more information on Dod-arudu ridovud, select Online Support "
       "Solutions from the Help menu. Click Cancel to continue."),
      "An update is available for your product.  To install the update, just press the update button.",
      "Downloading updates ...",
      "Update cancelled",
  };
  // Never opened, so it can do without a catalog; the texts are looked up by number alone.
  CheckDialog dialog(nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(dialog.GetText(i), texts[i]) << i;
  // Number 7 is one past the last text and gives an empty string.
  EXPECT_EQ(dialog.GetText(7), "");

  const char* const states[] = {"Looking up name...",   "Contacting host...",   "Uploading data...",
                                "Downloading data...",  "Processing request...", "Request cancelled",
                                "",                     ""};
  // States 0 to 5 have a text. The first number past them and the largest possible one both have
  // to give an empty line.
  const std::uint32_t numbers[] = {0, 1, 2, 3, 4, 5, 6, 0xFFFFFFFFu};
  for (std::size_t i = 0; i < std::size(numbers); ++i) EXPECT_EQ(zkc::ProgressText(numbers[i]), states[i]) << i;
}

// Three runs over the same folders, with the files changed in between: no offer, then an offer,
// then no list of installed components. The order matters, because each run inherits the files of
// the one before.
TEST_F(UpdateDialogsTest, TheCheckTurnsItsResultIntoTheTextAndTheButtons) {
  AnswerTheCheck();
  // Every component current.
  Outcome out = Run();
  EXPECT_EQ(out.text,
            "No updates are currently available. For more information on Dod-arudu ridovud, select Online Support "
            "Solutions from the Help menu. Click Cancel to continue.");
  EXPECT_FALSE(out.update || out.details || out.updateIsDefault);

  // One offered.
  home.Write("offers/fed.ver", "[General]\nVersion=fed:3-4\nDescription=Federal forms\n");
  // The offer is fed 3-4 against the installed 3-1, so there is something to update; tax has no
  // offer and doesn't prevent it.
  out = Run();
  EXPECT_EQ(out.text, "An update is available for your product.  To install the update, just press the update button.");
  EXPECT_TRUE(out.update && out.details && out.updateIsDefault);
  EXPECT_TRUE(out.printable);

  // Nothing installed: the problem text.
  fs::remove(home / "inst/group.ver");
  // The fed offer still lies in its folder, but without the list of installed components the
  // problem text is shown and the buttons stay off.
  out = Run();
  EXPECT_EQ(out.text, "Dod-arudu ridovud problem ...");
  EXPECT_FALSE(out.update || out.details);
  // Once the dialogs have closed, none of them may remain registered as the running check.
  EXPECT_EQ(zkcUpdateCheckDialog::GetRunning(), nullptr);
}

TEST_F(UpdateDialogsTest, TheProgressLineFollowsTheTransferStates) {
  std::vector<std::string> lines;
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, home / "upd/Updates.dat", "TPRWIN98");
  CheckDialog dialog(&catalog);
  responder.AnswerWith(zefUpdateUi::kCheckTemplate, [&](HWND window) {
    // State 9 has no text and stands between two that do. The line must go empty there rather than
    // keep "Downloading data...".
    for (std::uint32_t phase : {0u, 1u, 3u, 9u, 5u}) {
      ICTransferStatus record{};
      record.phase = phase;
      // Called from inside the answer, because the progress line exists only while the dialog is
      // open.
      dialog.SetProgressText(record);
      char text[128] = {};
      GetDlgItemText(window, zkc::kProgress, text, sizeof text);
      lines.push_back(text);
    }
    // The line holds "Request cancelled" at this point, so the empty text read next shows that it
    // was really cleared.
    dialog.ClearProgressText();
    char text[128] = {};
    GetDlgItemText(window, zkc::kProgress, text, sizeof text);
    lines.push_back(text);
    SendMessage(window, WM_COMMAND, IDCANCEL, 0);
  });
  (void)dialog.DoModal();
  EXPECT_EQ(lines, (std::vector<std::string>{"Looking up name...", "Contacting host...", "Downloading data...", "",
                                             "Request cancelled", ""}));
}

TEST_F(UpdateDialogsTest, AWaitingUpdateAsksUnderTheProgramsNameAndShowsItsDetails) {
  struct Item : zkcUpdateItem {
    std::unique_ptr<zafDialog> CreateDetailsDialog(std::uint32_t value) override {
      asked = value;
      return std::make_unique<zefUpdateDetailsDialog>(zefUpdateUi::kDetailsTemplate, nullptr);
    }
    std::uint32_t asked = 0;
  };
  struct Source : zkcUpdateSource {
    // The value 0 stands for no waiting update and gives null. Otherwise the caller owns the item
    // returned.
    std::unique_ptr<zkcUpdateItem> FindItem(std::uint32_t value) override {
      ++finds;
      if (value == 0) return nullptr;
      auto item = std::make_unique<Item>();
      last = item.get();
      return item;
    }
    int finds = 0;
    Item* last = nullptr;
  } source;
  int detailsShown = 0;
  // The details open on top of the waiting dialog, so they need an answer of their own that closes
  // them before the outer one can go on.
  responder.AnswerWith(zefUpdateUi::kDetailsTemplate, [&](HWND dialog) {
    ++detailsShown;
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  struct Answer {
    std::uint32_t value;
    int button;
    INT_PTR result;
    int details;
  };
  std::string caption;
  int button = IDOK;
  // Takes the button by reference, so one registered answer serves both rows of the loop below.
  // Details is pressed first, while the dialog is still open.
  responder.AnswerWith(zkcUpdateAvailableDialog::kTemplate, [&](HWND dialog) {
    char text[128] = {};
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    SendMessage(dialog, WM_COMMAND, zkcUpdateAvailableDialog::kDetailsButton, 0);
    SendMessage(dialog, WM_COMMAND, button, 0);
  });
  // With 7 an item is found and pressing Details shows its dialog once. With 0 there is no item,
  // and the same press must show nothing.
  for (const Answer& a : {Answer{7, IDOK, IDOK, 1}, Answer{0, IDCANCEL, IDCANCEL, 0}}) {
    detailsShown = 0;
    // Reset to a text that is no title, so the caption of the first row can't satisfy the check of
    // the second.
    caption = "none";
    button = a.button;
    zkcUpdateAvailableDialog dialog(&source, a.value);
    EXPECT_EQ(dialog.DoModal(), a.result);
    EXPECT_EQ(caption, afxGetAppTitle());
    EXPECT_EQ(detailsShown, a.details) << a.value;
  }
  // Two dialogs, two lookups: pressing Details doesn't search for the item again.
  EXPECT_EQ(source.finds, 2);
}

}  // namespace
