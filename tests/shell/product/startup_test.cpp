// The start-up of the program over the default library, headless: what the
// command line opens and leaves pending, which box it asks; the form-cache
// decision by [Cache] Build and the Ctrl key; the outcome texts written to
// [Cache]; a missing program INI.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "interviewui/steps/zkcUpdateDialogs.h"
#include "foundation/zbsCompressedBlock.h"
#include "platform/winsvc/winsvc.h"
#include "shell/app/ztfStartupNames.h"
#include "shell/app/ztpInitMsgMgr.h"
#include "shell/product/ztpFileIO.h"
#include "shell/product/ztpOnline.h"
#include "tests/shell/product/startup_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string Arguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& a : arguments) text += "[" + a + "]";
  return text;
}

using producttest::StartupApp;
using producttest::StartupTest;

TEST(StartupCommandLine, SwitchesAndNames) {
  struct Row {
    std::vector<std::string> arguments;
    bool buildCache;
    UINT pending;
    std::vector<std::string> names;
  };
  const Row rows[] = {
      {{}, false, 0, {}},
      {{"/BUILDCACHE"}, true, 0, {}},
      // Only the exact text builds the cache; otherwise it is a name.
      {{"/buildcache"}, false, 0, {"/buildcache"}},
      {{"/BUILDCACHE", "x"}, false, 0, {"/BUILDCACHE", "x"}},
      {{"a.tax"}, false, 0, {"a.tax"}},
      // One argument is one name, dots and blanks in its folders included.
      {{"/home/u/v1.2 returns/my return.tax"}, false, 0, {"/home/u/v1.2 returns/my return.tax"}},
      {{"a.tax", "b.tax"}, false, 0, {"a.tax", "b.tax"}},
      // The switches in any letter case; the name keeps its case.
      {{"/S", "Mine.tax"}, false, ztfApp::kCmdSaveAndClose, {"Mine.tax"}},
      {{"/s", "Mine.tax"}, false, ztfApp::kCmdSaveAndClose, {"Mine.tax"}},
      {{"/PR", "Mine.tax"}, false, ztfApp::kCmdPrintAndClose, {"Mine.tax"}},
      {{"/pR", "Mine.tax"}, false, ztfApp::kCmdPrintAndClose, {"Mine.tax"}},
      {{"/s Mine.tax"}, false, ztfApp::kCmdSaveAndClose, {"Mine.tax"}},
      {{"/PR My Return.tax"}, false, ztfApp::kCmdPrintAndClose, {"My Return.tax"}},
      // A switch without a name is a name.
      {{"/S"}, false, 0, {"/S"}},
      {{"/SAVE", "x"}, false, 0, {"/SAVE", "x"}},
  };
  for (const Row& row : rows) {
    const ztfApp::StartupRequest request = ztfApp::ParseCommandLine(row.arguments, "/BUILDCACHE", "/PR ", "/S ");
    EXPECT_EQ(request.buildCache, row.buildCache) << Arguments(row.arguments);
    EXPECT_EQ(request.pending, row.pending) << Arguments(row.arguments);
    EXPECT_EQ(request.names, row.names) << Arguments(row.arguments);
  }
}

// A return named relative to the folder the program started in is opened
// from there, whatever folder the start-up moves to.
TEST(StartupNames, RelativeNamesAreInTheStartFolder) {
  const struct {
    const char* name;
    const char* folder;
    const char* whole;
  } rows[] = {
      {"sub/r.tax", "/home/u", "/home/u/sub/r.tax"},
      {"r.tax", "/home/u/", "/home/u/r.tax"},
      {"../r.tax", "/home/u", "/home/r.tax"},
      {"my r.tax", "/home/u", "/home/u/my r.tax"},
      {"/srv/r.tax", "/home/u", "/srv/r.tax"},
      {"r.tax", "", "r.tax"},
      {"", "/home/u", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(ztfNameInFolder(row.name, row.folder), row.whole) << row.name;
}

TEST_F(StartupTest, CommandLinesOpenReturnsAndLeaveTheirCommandPending) {
  WriteIni("[Cache]\nBuild=Yes\n");
  const fs::path saved = root / "returns" / "saved.tax";
  const fs::path other = root / "returns" / "other.tax";
  ASSERT_NO_FATAL_FAILURE(SaveReturn(other));
  ASSERT_NO_FATAL_FAILURE(SaveReturn(saved));
  ASSERT_EQ(Read("DOCUMENT", "DataSave"), saved.string());
  const std::string missing = (root / "returns" / "missing.tax").string();

  constexpr UINT kFonts = ztfApp::kCmdCheckFormsFonts;
  constexpr UINT kSave = ztfApp::kCmdSaveAndClose;
  constexpr UINT kPrint = ztfApp::kCmdPrintAndClose;
  constexpr UINT kClose = 0;  // WM_CLOSE
  constexpr UINT kOpened = kCmdInitReturnPass;  // a return was opened or made
  struct Row {
    std::vector<std::string> arguments;
    std::string dataSave;  // [DOCUMENT] DataSave before the start
    std::string opens;     // "" for a new return
    std::vector<UINT> posted;
    std::vector<std::string> boxes;  // the start of each box's text
    int exitCode;
  };
  const std::string several = "Although multiple files were dropped, Calvarin will only\nopen " + other.string();
  const Row rows[] = {
      {{}, "", "", {kOpened, kFonts, kCmdInitFirstPass}, {}, 0},
      {{}, saved, saved, {kOpened, kFonts, kCmdInitFirstPass}, {}, 0},
      {{other}, saved, other, {kOpened, kFonts, kCmdInitFirstPass}, {}, 0},
      {{"\"" + other.string() + "\""}, saved, other, {kOpened, kFonts, kCmdInitFirstPass}, {}, 0},
      {{other, saved}, "", other, {kOpened, kFonts, kCmdInitFirstPass}, {several}, 0},
      // A name that cannot be opened: the file commands say so, then the
      // last return, else a new one.
      {{missing}, saved, saved, {kOpened, kFonts, kCmdInitFirstPass}, {"The file was not found."}, 0},
      {{missing}, "", "", {kOpened, kFonts, kCmdInitFirstPass}, {"The file was not found."}, 0},
      {{"/S", other}, saved, other, {kOpened, kFonts, kSave, kCmdInitFirstPass}, {}, 0},
      {{"/s", other}, saved, other, {kOpened, kFonts, kSave, kCmdInitFirstPass}, {}, 0},
      {{"/PR", other}, saved, other, {kOpened, kFonts, kPrint, kCmdInitFirstPass}, {}, 0},
      // The named return not opened: nothing saved in its place; the run ends.
      {{"/S", missing}, saved, saved, {kOpened, kFonts, kClose, kCmdInitFirstPass}, {"The file was not found."},
       ztfExit::kNotOpened},
      {{"/buildcache"}, "", "", {kOpened, kFonts, kCmdInitFirstPass}, {"The file was not found."}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Arguments(row.arguments));
    ASSERT_NE(WritePrivateProfileString("DOCUMENT", "DataSave", row.dataSave.c_str(), Ini().c_str()), 0);
    ASSERT_TRUE(Start(row.arguments));
    EXPECT_EQ(OpenPath(), row.opens);
    EXPECT_FALSE(app->GetActiveDocument()->IsModified());
    EXPECT_EQ(posted, row.posted);
    ASSERT_EQ(boxes.size(), row.boxes.size()) << ::testing::PrintToString(boxes) << " dataSave " << row.dataSave;
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].rfind(row.boxes[i], 0), 0u) << boxes[i];
    EXPECT_EQ(app->GetNotedExitCode(), row.exitCode);
    EXPECT_EQ(Read("Cache", "Error"), "Successful");
    EXPECT_EQ(Read("Cache", "Build"), "No");
    EXPECT_TRUE(app->IsIdleEnabled());
  }
}

TEST_F(StartupTest, BuildValuesAndCtrlDecideTheCacheBuild) {
  const fs::path cache = root / "cachedir";
  fs::create_directories(cache);
  std::string bytes(32, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  struct Row {
    const char* build;  // null: no key
    bool ctrl;
    bool builds;
  };
  const Row rows[] = {
      {nullptr, false, true}, {"Yes", false, true}, {"No", false, false}, {"No", true, true},
      {"no", false, true},    {"NO", true, true},   {"Force", false, true}, {"", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.build ? row.build : "<none>") + (row.ctrl ? " + Ctrl" : ""));
    std::ofstream(cache / "CTFCACHE", std::ios::binary) << bytes;
    const auto before = fs::last_write_time(cache / "CTFCACHE") - std::chrono::hours(1);
    fs::last_write_time(cache / "CTFCACHE", before);
    WriteIni(std::string("[EngineOptions]\nFormPath1=") + cache.string() + "\n[Cache]\n" +
             (row.build ? std::string("Build=") + row.build + "\n" : std::string()) + "Error=Successful\n");
    StartupApp probe(root);
    probe.ctrl = row.ctrl;
    zbsStatus status = 0;
    EXPECT_EQ(probe.DecideCacheBuild(&status), row.builds);
    EXPECT_EQ(status, 0);
    if (row.builds) {
      EXPECT_EQ(Read("Cache", "Build"), "One moment please...");
      EXPECT_EQ(Read("Cache", "Error"), "One moment please...");
    } else {
      EXPECT_EQ(Read("Cache", "Build"), "No");
      EXPECT_EQ(Read("Cache", "Error"), "Successful");
    }
    // Only "Force" touches the cache, and changes none of its bytes.
    const bool touched = fs::last_write_time(cache / "CTFCACHE") != before;
    EXPECT_EQ(touched, row.build != nullptr && std::string(row.build) == "Force");
    std::ifstream in(cache / "CTFCACHE", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  }
}

TEST_F(StartupTest, OutcomesAreRecordedAsTexts) {
  struct Row {
    zbsStatus status;
    std::uint16_t templateId;
    const char* error;
    const char* build;
  };
  const Row rows[] = {
      {0, 10631, "Successful", "No"},
      {3, 10631, "Insufficient Memory; Close other application and try running Calvarin again", "Yes"},
      {107, 10630, "File I/O Error 107; Contact Technical Support", "Yes"},
      {142, 10631, "File I/O Error 142; Contact Technical Support", "Yes"},
      {120, 10631, "A Calvarin file is corrupted; Please try re-installing the product", "Yes"},
      {122, 10631, "Invalid CachePath Entry; Please re-install Calvarin", "Yes"},
      {131, 10631,
       "Sharing violation, disk full, or program files under construction.  Please check your available disk "
       "space, wait a moment and try again.",
       "Yes"},
      {144, 10631, "Disk Full; Please clear some disk space and try running Calvarin again;", "Yes"},
      {146, 10631, "End of File Error; Possibly Corrupt Form Files, Please re-install Calvarin;", "Yes"},
      {214, 10631, "Invalid FormPath Entry; Please re-install Calvarin", "Yes"},
      {1001, 10631, "Missing Product Family File; Please re-install Calvarin", "Yes"},
      {1008, 10631, "Error Building Cache 1008; Contact Technical Support", "Yes"},
      {25207, 10630, "Application Startup Error 25207; Contact Technical Support", "Yes"},
      // 1004 writes nothing.
      {1004, 10631, "earlier", "Maybe"},
  };
  StartupApp probe(root);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    WriteIni("[Cache]\nBuild=Maybe\nError=earlier\n");
    EXPECT_EQ(probe.RecordStartupOutcome(row.status, row.templateId), row.status == 0);
    EXPECT_EQ(Read("Cache", "Error"), row.error);
    EXPECT_EQ(Read("Cache", "Build"), row.build);
  }
}

TEST_F(StartupTest, AFailedStartLeavesBuildAtYesAndShowsTheRecordedText) {
  // A form folder that is not there: opening the environment fails.
  WriteIni("[EngineOptions]\nFormPath1=" + (root / "nowhere").string() + "\n[Cache]\nBuild=No\n");
  fs::remove(root / "program" / "SCANDIRS.TXT");
  fs::remove_all(root / "program" / "library");
  EXPECT_FALSE(Start({}));
  EXPECT_EQ(Read("Cache", "Build"), "Yes");
  const std::string error = Read("Cache", "Error");
  EXPECT_NE(error, "Successful");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], error);
  EXPECT_EQ(app->GetNotedExitCode(), ztfExit::kStartupFailed);
}

TEST_F(StartupTest, AMissingIniWritesNothingAndSaysSo) {
  EXPECT_FALSE(Start({}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Missing Configuration File; Please re-install Calvarin;");
  EXPECT_FALSE(fs::exists(Ini()));
  EXPECT_TRUE(fs::is_empty(root / "config" / "calvarin"));
  EXPECT_EQ(app->GetNotedExitCode(), ztfExit::kMissingIni);

  // Building the cache with no INI writes nothing either and shows no box.
  // (The program leaves its main window as it is when start-up fails; the
  // test's own end of the window saved its placement.)
  Stop();
  fs::remove(Ini());
  boxes.clear();
  StartupApp cache(root);
  EXPECT_FALSE(cache.BuildFormCache());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(fs::is_empty(root / "config" / "calvarin"));
  EXPECT_EQ(cache.GetNotedExitCode(), ztfExit::kMissingIni);
  (void)cache.ExitInstance();
}

TEST_F(StartupTest, BuildCacheRecordsItsOutcomeWithoutAWindow) {
  WriteIni("[Cache]\nBuild=No\n");
  ASSERT_FALSE(Start({"/BUILDCACHE"}));
  EXPECT_EQ(app->GetMainWnd(), nullptr);
  EXPECT_EQ(Read("Cache", "Error"), "Successful");
  EXPECT_EQ(Read("Cache", "Build"), "No");
  EXPECT_EQ(app->GetNotedExitCode(), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StartupTest, TheProgramRunsItsLoopSavesANewReturnAndExits) {
  WriteIni("[Cache]\nBuild=Yes\n");
  app = std::make_unique<StartupApp>(root);
  ASSERT_TRUE(app->InitApplication());
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(GetCompressionLevel(), 4);
  EXPECT_NE(app->GetScreenResources(), nullptr);
  zafDocument* made = app->GetActiveDocument();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPathName(), "");
  ASSERT_NO_FATAL_FAILURE(SetNumber("L20A", 9000));

  // File Save through the main window: the Save dialog takes a name. Then
  // the loop runs until the window is closed.
  const fs::path path = root / "returns" / "new.tax";
  responder.AnswerWith(wsSaveDialogLoopId, [path](HWND dialog) {
    SetDlgItemText(dialog, edt1, path.c_str());
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  HWND main = app->GetMainWnd();
  SendMessage(main, WM_COMMAND, kCmdSaveReturn, 0);
  EXPECT_TRUE(fs::exists(path));
  PostMessage(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(app->Run(), 0);
  app.reset();
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  EXPECT_EQ(Read("DOCUMENT", "DataSave"), path.string());

  // The next start opens it again, as it was saved.
  ASSERT_TRUE(Start({}));
  EXPECT_EQ(OpenPath(), path.string());
  EXPECT_EQ(Text("L20A"), "9,000");
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The start reopens the last return and works its figures out in idle time;
// exiting at once asks nothing and leaves the file as it was.
TEST_F(StartupTest, TheLastReturnReopenedAndExitedAtOnceAsksNothing) {
  WriteIni("[Cache]\nBuild=Yes\n");
  const fs::path saved = root / "returns" / "saved.tax";
  ASSERT_NO_FATAL_FAILURE(SaveReturn(saved, "L20A", 9000));
  const std::string bytes = Bytes(saved);
  ASSERT_TRUE(Start({}));
  ASSERT_EQ(OpenPath(), saved.string());
  for (int n = 0; app->OnIdle(n) && n < 100000; ++n) {
  }
  EXPECT_EQ(app->GetCalcQueue()->CountPending(nullptr), 0u);
  EXPECT_FALSE(app->GetActiveDocument()->IsModified());
  PostMessage(app->GetMainWnd(), WM_COMMAND, ztfApp::kCmdExit, 0);
  EXPECT_EQ(app->Run(), 0);
  app.reset();
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(Bytes(saved) == bytes) << "the return file was written";
}

// An online client with an update waiting in the update folder; the
// installer only notes the catalog it gets.
class WaitingUpdateClient : public ztpOnlineClient {
 public:
  bool IsInstalled() override { return true; }
  zbsStatus OpenConnection(std::unique_ptr<ztpOnlineConnection>*) override { return zaf::kNotBuilt; }
  bool FindUpdate(const std::string& catalog, const std::string&) override {
    found = catalog;
    return true;
  }
  void StartInstaller(const std::string& catalog, const std::function<void()>& beforeExit) override {
    installed.push_back(catalog);
    if (beforeExit) beforeExit();
  }
  std::string found;
  std::vector<std::string> installed;
};

// The start-up's first pass offers the update that waits in the update
// folder in the update dialog (24601): Skip leaves the new return open and
// installs nothing; Update asks nothing for the untouched return and hands
// the update folder's catalog to the installer, whose exit ends the run.
TEST_F(StartupTest, AnUpdateWaitingAtStartUpIsOffered) {
  const fs::path updates = root / "upd";
  fs::create_directories(updates);
  WriteIni("[Cache]\nBuild=Yes\n[UninstallInfo]\nUpdateDir=" + updates.string() + "\n");
  WaitingUpdateClient online;
  ztpOnlineClient* previous = ztpSetOnlineClient(&online);  // the start keeps a client a test installed
  int offered = 0;
  UINT answer = IDCANCEL;
  responder.AnswerWith(zkcUpdateAvailableDialog::kTemplate, [&](HWND dialog) {
    ++offered;
    SendMessage(dialog, WM_COMMAND, answer, 0);
  });
  auto firstPass = [&] {
    ASSERT_EQ(std::count(posted.begin(), posted.end(), kCmdInitFirstPass), 1) << ::testing::PrintToString(posted);
    SendMessage(app->GetMainWnd(), WM_COMMAND, kCmdInitFirstPass, 0);
    MSG m;
    for (int n = 0; n < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  };
  ASSERT_TRUE(Start({}));
  ASSERT_NO_FATAL_FAILURE(firstPass());
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(online.found, (updates / "Updates.dat").string());
  EXPECT_TRUE(online.installed.empty());
  EXPECT_NE(app->GetActiveDocument(), nullptr);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

  answer = IDOK;
  ASSERT_TRUE(Start({}));
  ASSERT_NO_FATAL_FAILURE(firstPass());
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(online.installed, std::vector<std::string>{(updates / "Updates.dat").string()});
  ASSERT_NE(app->GetActiveDocument(), nullptr);
  EXPECT_FALSE(app->GetActiveDocument()->IsModified());
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  Stop();
  (void)ztpSetOnlineClient(previous);
}

// "/PR": the return is printed and the run ends without saving, even when
// the return differs from its file.
TEST_F(StartupTest, PrintAndCloseNeverSaves) {
  WriteIni("[Cache]\nBuild=Yes\n");
  const fs::path saved = root / "returns" / "saved.tax";
  ASSERT_NO_FATAL_FAILURE(SaveReturn(saved, "L20A", 9000));
  const std::string bytes = Bytes(saved);
  testsupport::ScopedEnv data{"XDG_DATA_HOME", (root / "userdata").c_str()};
  ASSERT_TRUE(Start({"/PR", saved.string()}));
  ASSERT_EQ(std::count(posted.begin(), posted.end(), ztfApp::kCmdPrintAndClose), 1) << ::testing::PrintToString(posted);
  ASSERT_NO_FATAL_FAILURE(SetNumber("L20A", 1234));
  ASSERT_TRUE(app->GetActiveDocument()->IsModified());
  app->OnPrintAndClose();
  EXPECT_EQ(app->GetNotedExitCode(), 0);
  EXPECT_EQ(app->GetActiveDocument(), nullptr) << "the run closed the return";
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(Bytes(saved) == bytes) << "the return file was written";
}

}  // namespace
