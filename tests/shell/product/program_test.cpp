// The program itself, run from the build tree's program folder as a child
// process on a fresh configuration directory: its switches, exit codes and
// what it leaves in the program INI and in a saved return.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/app/ztfApp.h"
#include "tests/support/tempdir.h"
#include "tests/shell/product/startup_fixture.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int code = -1;
  std::string log;  // what the program wrote on stderr
};

// The program's runs share the test's configuration directory and library
// copy with the application the test starts itself.
class ProgramTest : public producttest::StartupTest {
 protected:
  // The template, as scripts/run seeds it, with the test's library and a
  // folder for the program's data files.
  void SeedIni() {
    fs::create_directories(root / "data");
    std::ifstream in(CALVARIN_PROGRAM_DIR "/template/TPRWIN98.INI");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(Ini()) << text << "[EngineOptions]\nFormPath1=" << (root / "program" / "library").string()
                         << "\nProgramDir=" << (root / "data").string() << "\n";
  }
  // Runs the program with the arguments, without a display.
  RunResult Run(const std::vector<std::string>& arguments) {
    const std::string program = CALVARIN_PROGRAM_DIR "/calvarin";
    const fs::path log = root / "stderr.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
          entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
        continue;
      env.push_back(entry);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    RunResult result;
    const pid_t child = fork();
    if (child == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) dup2(fd, 2);
      if (chdir(root.c_str()) != 0) _exit(127);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.code = WEXITSTATUS(status);
    std::ifstream in(log);
    result.log.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(log);
    return result;
  }
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // The main window's placement the program keeps in its INI.
  std::string Placement() {
    std::string text;
    for (const char* key : {"FrameX", "FrameY", "FrameW", "FrameH", "FrameM"})
      text += std::string(key) + "=" + Read("Preferences", key) + " ";
    return text;
  }
};

// The program finds its parts in its own folder wherever it is installed:
// nothing of it names the build's program folder (the media library, for
// one, is looked for beside the program only).
TEST_F(ProgramTest, NoPathOfTheBuildFolderIsWrittenIntoTheProgram) {
  // Whether the file holds the text, read a block at a time.
  auto holds = [](const fs::path& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::string block(1 << 20, '\0');
    std::string window;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
      window.append(block.data(), static_cast<std::size_t>(in.gcount()));
      if (window.find(text) != std::string::npos) return true;
      window.erase(0, window.size() - std::min(window.size(), text.size() - 1));
    }
    return false;
  };
  const fs::path program = CALVARIN_PROGRAM_DIR "/calvarin";
  ASSERT_GT(fs::file_size(program), 1000000u);
  EXPECT_FALSE(holds(program, CALVARIN_PROGRAM_DIR));
  EXPECT_TRUE(holds(program, "calvarin-media.so"));
}

// A run that saves or prints without a screen leaves the window placement
// the user's last session wrote where it was: the next start opens the
// window as the user left it.
TEST_F(ProgramTest, SwitchRunsKeepTheWindowPlacement) {
  SeedIni();
  ASSERT_EQ(Run({"/BUILDCACHE"}).code, 0);
  const fs::path saved = root / "returns" / "mine.tax";
  ASSERT_NO_FATAL_FAILURE(SaveReturn(saved, "L20A", 9000));
  for (const auto& [key, value] : {std::pair{"FrameX", "40"}, std::pair{"FrameY", "30"},
                                   std::pair{"FrameW", "1100"}, std::pair{"FrameH", "760"},
                                   std::pair{"FrameM", "0"}})
    ASSERT_NE(WritePrivateProfileString("Preferences", key, value, Ini().c_str()), 0);
  const std::string placement = Placement();
  ASSERT_EQ(placement, "FrameX=40 FrameY=30 FrameW=1100 FrameH=760 FrameM=0 ");
  for (const char* which : {"/S", "/PR"}) {
    SCOPED_TRACE(which);
    testsupport::ScopedEnv data{"XDG_DATA_HOME", (root / "userdata").c_str()};
    const RunResult run = Run({which, saved.string()});
    EXPECT_EQ(run.code, ztfExit::kOk) << run.log;
    EXPECT_EQ(Placement(), placement);
  }
}

TEST_F(ProgramTest, BuildCacheRecordsSuccess) {
  SeedIni();
  const RunResult run = Run({"/BUILDCACHE"});
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_EQ(Read("Cache", "Error"), "Successful");
  EXPECT_EQ(Read("Cache", "Build"), "No");
  bool cached = false;
  for (const auto& entry : fs::recursive_directory_iterator(root / "program" / "library"))
    cached = cached || entry.path().filename() == "ctfcache";
  EXPECT_TRUE(cached) << "the form cache was not written";
}

TEST_F(ProgramTest, SwitchRunsEndWithTheirCodes) {
  SeedIni();
  ASSERT_EQ(Run({"/BUILDCACHE"}).code, 0);
  // A return saved by the application, saved again by the program, reopens
  // equal.
  const fs::path saved = root / "returns" / "mine.tax";
  ASSERT_NO_FATAL_FAILURE(SaveReturn(saved, "L20A", 9000));
  const auto before = fs::last_write_time(saved) - std::chrono::hours(1);
  fs::last_write_time(saved, before);

  RunResult run = Run({"/s", saved.string()});
  EXPECT_EQ(run.code, ztfExit::kOk) << run.log;
  EXPECT_NE(fs::last_write_time(saved), before) << "the return was not written again";
  ASSERT_TRUE(Start({saved.string()}));
  EXPECT_EQ(OpenPath(), saved.string());
  EXPECT_EQ(Text("L20A"), "9,000");
  Stop();

  // "/PR" prints the return for the records on the default printer, the
  // PDF printer, whose file goes to the user's data folder. Printing never
  // saves: the return file is left as it was, byte for byte and in time.
  const std::string kept = Bytes(saved);
  fs::last_write_time(saved, before);
  {
    testsupport::ScopedEnv data{"XDG_DATA_HOME", (root / "userdata").c_str()};
    run = Run({"/PR", saved.string()});
  }
  EXPECT_EQ(run.code, ztfExit::kOk) << run.log;
  EXPECT_TRUE(Bytes(saved) == kept) << "the return file was written";
  EXPECT_EQ(fs::last_write_time(saved), before);
  EXPECT_EQ(run.log.find("dialog 8000"), std::string::npos) << "nothing was asked: " << run.log;
  const std::string printed = "the return was printed to ";
  const std::size_t at = run.log.find(printed);
  ASSERT_NE(at, std::string::npos) << run.log;
  const std::string pdf = run.log.substr(at + printed.size(), run.log.find('\n', at) - at - printed.size());
  EXPECT_EQ(pdf.rfind((root / "userdata" / "calvarin").string(), 0), 0u) << pdf;
  EXPECT_TRUE(fs::exists(pdf)) << pdf;
  EXPECT_GT(fs::file_size(pdf), 10000u);

  run = Run({"/S", (root / "returns" / "missing.tax").string()});
  EXPECT_EQ(run.code, ztfExit::kNotOpened) << run.log;
  // The file commands' message, titled with the file's name, was answered
  // with its default, and the log says what it told.
  EXPECT_NE(run.log.find("dialog 8000 [missing.tax] \""), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("\": answered "), std::string::npos) << run.log;
  EXPECT_FALSE(fs::exists(root / "returns" / "missing.tax"));

  // A file that is not a return: the message's own text, under its name.
  std::ofstream(root / "returns" / "notes.tax") << "Groceries: 38,050\n";
  run = Run({"/S", (root / "returns" / "notes.tax").string()});
  EXPECT_EQ(run.code, ztfExit::kNotOpened) << run.log;
  EXPECT_NE(run.log.find("dialog 8000 [notes.tax] \"This file is not a Calvarin tax return, or it is damaged. "
                         "Please select another file.\": answered"),
            std::string::npos)
      << run.log;
}

// What a switch run meets that it cannot work on ends the run at once with
// its code and a message that says why; the return's file stays as it was.
TEST_F(ProgramTest, SwitchRunsOnInputTheyCannotUseSayWhy) {
  SeedIni();
  ASSERT_EQ(Run({"/BUILDCACHE"}).code, 0);
  // A pipe named as the return is refused, not waited on.
  const fs::path pipe = root / "returns" / "pipe.tax";
  fs::create_directories(pipe.parent_path());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const char* which : {"/S", "/PR"}) {
    SCOPED_TRACE(which);
    const RunResult run = Run({which, pipe.string()});
    EXPECT_EQ(run.code, ztfExit::kNotOpened) << run.log;
    EXPECT_NE(run.log.find("dialog 8000 [pipe.tax]"), std::string::npos) << run.log;
  }

  // A library file damaged after the cache was built (cut short, its time
  // kept): the calculation before the save fails, nothing is saved, and
  // the run says a program file is damaged.
  const fs::path saved = root / "returns" / "mine.tax";
  ASSERT_NO_FATAL_FAILURE(SaveReturn(saved, "L20A", 9000));
  const std::string before = Bytes(saved);
  fs::path f1040;
  for (const auto& entry : fs::recursive_directory_iterator(root / "program" / "library"))
    if (entry.path().filename() == "F1040.FL1") f1040 = entry.path();
  ASSERT_FALSE(f1040.empty());
  const auto time = fs::last_write_time(f1040);
  const std::string whole = Bytes(f1040);
  std::ofstream(f1040, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
  fs::last_write_time(f1040, time);
  const RunResult run = Run({"/S", saved.string()});
  EXPECT_EQ(run.code, ztfExit::kNotSaved) << run.log;
  EXPECT_NE(run.log.find("[Save Tax Return] \"A Calvarin file is corrupted"), std::string::npos) << run.log;
  EXPECT_EQ(Bytes(saved), before);
}

TEST_F(ProgramTest, MissingIniAndMissingDisplayHaveTheirCodes) {
  RunResult run = Run({"/S", (root / "mine.tax").string()});
  EXPECT_EQ(run.code, ztfExit::kMissingIni) << run.log;
  EXPECT_FALSE(fs::exists(Ini()));
  run = Run({"/BUILDCACHE"});
  EXPECT_EQ(run.code, ztfExit::kMissingIni) << run.log;
  EXPECT_FALSE(fs::exists(Ini()));

  SeedIni();
  run = Run({});
  EXPECT_EQ(run.code, ztfExit::kNoDisplay);
  EXPECT_NE(run.log.find("no display"), std::string::npos) << run.log;
}

}  // namespace
