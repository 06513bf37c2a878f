// The Help menu's online commands: enabled with the client library, the
// reset tool with Ctrl, the save question before Dod-arudu Ridovud, and
// the installation of what was downloaded (own updaters at once, the rest
// through the update program with its argv, each payload checked).
#include "efile/online/zkcBrowserTarget.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "efile/client/fzrclient.h"
#include "efile/online/zefUpdateCatalog.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/wincore/wincore.h"
#include "tests/efile/online/online_fixture.h"

namespace {

namespace fs = std::filesystem;

// Drives the online commands without a real online dialog, browser or update program. Target
// answers the command code's questions itself: it counts the save question, hands out browser
// choices and notes when the changed mark is cleared. Commands enter through OnCmdMsg or
// InstallDownloadedUpdates, while the fixture's runner records each argv in place of starting it
// and boxes collects the messages. The installation tests add an install list and an update folder
// on disk, which Offer and UpdateProgram fill before the catalog is installed.
class Target : public zkcBrowserTarget {
 public:
  Target() : zkcBrowserTarget("https://www.calvarin.example/", 14, 11457, 0) {}
  std::unique_ptr<zafDialog> CreateOnlineDialog() override { return nullptr; }
  bool OfferToSave() override {
    ++saveAsked;
    return saveAnswer;
  }
  void ClearModified() override { modified = false; }
  // Each call uses up one choice. The false on an empty list matters: a setup that asks until a
  // browser can be run would otherwise never end.
  bool ChooseBrowser(std::string* path) override {
    if (chosen.empty()) return false;
    *path = chosen.front();
    chosen.erase(chosen.begin());
    return true;
  }
  std::vector<std::string> chosen;  // the user's choices, then Cancel
  bool saveAnswer = true;
  int saveAsked = 0;
  bool modified = true;
};

// Gives 1 for enabled, 0 for disabled and -1 when nothing called Enable, so a command without an
// update handler cannot pass for a disabled one.
int Enabled(afxCmdTarget* target, UINT id) {
  struct Probe : afxCmdUI {
    void Enable(bool on) override { enabled = on ? 1 : 0; }
    void SetText(const char*) override {}
    int enabled = -1;
  } probe;
  probe.m_nID = id;
  (void)probe.DoUpdate(target, false);
  return probe.enabled;
}

class BrowserTargetTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The runner keeps a pointer to this fixture, so TearDown has to put the previous one back
    // before the fixture is gone.
    previousRunner = wsSetProgramRunner([this](const std::vector<std::string>& argv) {
      runs.push_back(argv);
      return runResult;
    });
  }
  void TearDown() override {
    (void)wsSetProgramRunner(previousRunner);
    // The key state outlives a test; a Ctrl left down would turn the next test's setup command
    // into the reset tool.
    wcSeedKeyState(VK_CONTROL, false);
    OnlineTest::TearDown();
  }
  bool Command(afxCmdTarget* target, UINT id) { return target->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  // Replaces the whole INI, so a second call in one test drops the settings of the first.
  void Ini(const std::string& text) {
    fs::create_directories(config / "calvarin");
    config.Write("calvarin/TPRWIN98.INI", text);
  }

  std::vector<std::vector<std::string>> runs;
  // What the runner reports for a start: the tests use 33 for a program that ran and 8 for one
  // that failed.
  UINT runResult = 33;
  wsProgramRunner previousRunner;
};

TEST_F(BrowserTargetTest, TheCommandsFollowTheLibraryLookedForAgainAfterTheSetup) {
  UseLibrary("");
  Target target;
  for (UINT id : {11400u, 11401u, 11402u, 11403u}) EXPECT_EQ(Enabled(&target, id), 0) << id;
  // The target has already looked and found nothing, so the new library alone changes no command;
  // the setup command makes it look again.
  UseLibrary("online-fake");
  EXPECT_EQ(Enabled(&target, 11402), 0);  // looked for once
  EXPECT_TRUE(Command(&target, zkcBrowserTarget::kCmdConnectionSetup));
  for (UINT id : {11400u, 11401u, 11402u, 11403u}) EXPECT_EQ(Enabled(&target, id), 1) << id;
  EXPECT_TRUE(runs.empty());
}

// A desktop without an opener of web pages: the setup says so and lets the
// user choose a browser until one can be run, or Cancel.
TEST_F(BrowserTargetTest, TheSetupLetsTheUserChooseABrowserWhenNoneIsFound) {
  Target target;
  Set("setupResult", IC_NO_BROWSER);
  // One choice, then Cancel. The first box asks for a browser, notes.txt is passed to the setup
  // and refused in the second box, and the empty list ends the asking without a third.
  target.chosen = {"/home/ann/notes.txt"};
  EXPECT_TRUE(Command(&target, zkcBrowserTarget::kCmdConnectionSetup));
  EXPECT_EQ(boxes, (std::vector<std::string>{zafLoadText(zkcBrowserTarget::kIdsChooseBrowser),
                                             "/home/ann/notes.txt is not a program that can be run. Choose a web "
                                             "browser."}));
  const std::vector<std::string> calls = Calls();
  // Searched for rather than compared with the whole list, so other library calls before or after
  // it do not matter.
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "ICRunInternetSetup 0 1 1 [/home/ann/notes.txt] [/fzrsetup.htm] 0 Calvarin"),
            calls.end())
      << testing::PrintToString(calls);
}

TEST_F(BrowserTargetTest, CtrlWithTheSetupRunsTheResetTool) {
  Target target;
  wcSeedKeyState(VK_CONTROL, true);
  testsupport::TempDir tools;
  // The blank in the name shows that the path reaches the runner as one argument and is not split.
  const std::string tool = tools / "reset tool";
  std::ofstream(tool) << "#!/bin/sh\n";
  fs::permissions(tool, fs::perms::owner_all);
  struct Case {
    std::string tool;
    UINT result;
    const char* message;
    // Whether the runner is reached at all. A tool that starts and fails (8) gives the same
    // message as an empty or relative path, so only the recorded argv tells them apart.
    bool runs;
  };
  const Case cases[] = {
      {tool, 33, "Your Internet connection has been reset.", true},
      {tool, 8, "Unable to reset your Internet connection.", true},
      {"", 33, "Unable to reset your Internet connection.", false},
      {"relative/rst", 33, "Unable to reset your Internet connection.", false},
  };
  for (const Case& c : cases) {
    // The same target serves all the cases, so the tool has to be read again at each command; a
    // remembered path would run in the empty case.
    Ini("[OnLine]\nResetTool=" + c.tool + "\n");
    runs.clear();
    boxes.clear();
    runResult = c.result;
    EXPECT_TRUE(Command(&target, zkcBrowserTarget::kCmdConnectionSetup));
    EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.tool;
    if (c.runs) {
      EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{c.tool, "-u"}})) << c.tool;
    } else {
      EXPECT_TRUE(runs.empty()) << c.tool;
    }
  }
}

TEST_F(BrowserTargetTest, CancelAtTheSaveQuestionEndsTheCommand) {
  Target target;
  target.saveAnswer = false;
  // The command counts as handled although it was cancelled, hence the true.
  EXPECT_TRUE(Command(&target, zkcBrowserTarget::kCmdOneClickUpdates));
  EXPECT_EQ(target.saveAsked, 1);
  EXPECT_TRUE(boxes.empty());  // no check, no problem text
}

// The program installed with tax (its own updater) and fed; the update
// folder's name has a blank.
class InstallingTest : public BrowserTargetTest {
 protected:
  void SetUp() override {
    BrowserTargetTest::SetUp();
    fs::create_directories(Inst());
    fs::create_directories(Upd());
    // The base SetUp has to come first, since the INI goes into its config folder.
    Ini("[UninstallInfo]\nInstDir=" + Inst() + "\nUpdateDir=" + Upd() + "\n");
    // One line for each component, split by tabs: name and version, folder, description, a 1 and
    // the options. Only tax has an UpdaterFile, which is what separates the two ways of
    // installing.
    std::ofstream(Inst() + "/group.ver") << "tax:1-2\t" << Inst() << "\tTax\t1\tUpdaterFile:tax.bin\nfed:3-1\t" << Inst()
                                         << "\tFederal\t1\t\n";
  }
  std::string Inst() const { return root / "inst"; }
  std::string Upd() const { return root / "update folder"; }
  std::string Catalog() const { return Upd() + "/Updates.dat"; }
  void Offer(const std::string& name, const std::string& version, const std::string& payload,
             std::string digest = std::string()) {
    const std::string rtp = Upd() + "/" + name + ".rtp";
    std::ofstream(rtp) << payload;
    // Without a digest the payload's own is computed, which makes a valid offer; a test passes
    // another one to get a payload that does not match. The stream above is a temporary, closed by
    // now, so the digest covers the complete file.
    if (digest.empty()) {
      ASSERT_TRUE(zefUpdate::FileDigest(rtp, &digest));
    }
    std::ofstream(Upd() + "/" + name + ".ver") << "[General]\nVersion=" << version << "\nSHA256=" << digest << "\n";
  }
  void UpdateProgram() {
    // The script's content never runs, because the runner only records; the file has to exist and
    // be executable to be found.
    std::ofstream(Upd() + "/Update32") << "#!/bin/sh\n";
    fs::permissions(Upd() + "/Update32", fs::perms::owner_all);
  }
  testsupport::TempDir root;
};

TEST_F(InstallingTest, UpdatesWithTheirOwnUpdaterInstallAndTheProgramKeepsRunning) {
  Offer("tax", "tax:1-5", "tax updater");
  Target target;
  EXPECT_TRUE(target.InstallDownloadedUpdates(Catalog()));
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(target.modified);  // nothing leaves: the return stays changed
  // The payload lands under the name given by UpdaterFile in the install list, not as tax.rtp.
  EXPECT_EQ(testsupport::TempDir::ReadFile(Inst() + "/tax.bin"), "tax updater");
  // The user hears what was installed.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("installed"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("tax"), std::string::npos) << boxes[0];
  // Version Details lists the installed components with the new version.
  EXPECT_EQ(zefListInstalledComponents(), (std::vector<std::string>{"tax=1-5 (Tax)", "fed=3-1 (Federal)"}));
}

TEST_F(InstallingTest, TheRestGoToTheUpdateProgramWithItsArgvWhole) {
  Offer("tax", "tax:1-5", "tax updater");
  Offer("fed", "fed:3-2", "fed payload");
  UpdateProgram();
  Target target;
  EXPECT_TRUE(target.InstallDownloadedUpdates(Catalog()));
  // Only fed needs the update program, and one run covers it. The blank in the folder's name stays
  // inside the first and last arguments.
  EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{Upd() + "/Update32", "TPRWIN98.INI", Catalog()}}));
  EXPECT_FALSE(target.modified);  // cleared just before the exit
  EXPECT_EQ(testsupport::TempDir::ReadFile(Inst() + "/tax.bin"), "tax updater");
}

TEST_F(InstallingTest, AMissingOrFailingUpdateProgramIsNamedAndTheReturnStaysChanged) {
  Offer("fed", "fed:3-2", "fed payload");
  Target target;
  EXPECT_FALSE(target.InstallDownloadedUpdates(Catalog()));
  EXPECT_EQ(boxes, std::vector<std::string>{"The application for Updates, Update32, could not be found."});
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(target.modified);

  // The same catalog is tried again: the first failure leaves the offer in place, so now only the
  // runner's 8 stops it.
  UpdateProgram();
  boxes.clear();
  runResult = 8;
  EXPECT_FALSE(target.InstallDownloadedUpdates(Catalog()));
  EXPECT_EQ(boxes, std::vector<std::string>{"Low system resource, please close all other applications and try again."});
  EXPECT_TRUE(target.modified);
}

TEST_F(InstallingTest, APayloadNotTheOffersIsDeletedAndNothingStarts) {
  // 64 characters is the length of a SHA-256 in hex, so the digest is well formed and fails only
  // by its value.
  Offer("fed", "fed:3-2", "tampered", std::string(64, 'c'));
  // With the update program present, an empty run list can only come from the payload check.
  UpdateProgram();
  Target target;
  EXPECT_FALSE(target.InstallDownloadedUpdates(Catalog()));
  EXPECT_EQ(boxes, std::vector<std::string>{"Update cancelled"});
  EXPECT_TRUE(runs.empty());
  EXPECT_FALSE(fs::exists(Upd() + "/fed.rtp"));
}

}  // namespace
