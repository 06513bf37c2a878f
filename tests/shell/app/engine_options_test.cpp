// The engine options in the program INI: read from their section wherever
// it sits and however its header is indented, written back in place
// through a temporary file, and never half-written.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "calc/status.h"
#include "shell/app/ztpEngineOptions.h"
#include "tests/shell/app/app_fixture.h"

namespace fs = std::filesystem;

namespace {

// The section as Save writes it, with these folders and AutoCalc.
std::string Section(const std::string& folders, const std::string& autoCalc = "1") {
  return "[EngineOptions]\n\nProgramDir=\nLibraryDir=\n" + folders + "AutoCalc=" + autoCalc +
         "\nCalcTrace=0\nKeepCalcCache=0\nCalcCacheSize=0\nReviewChecks=1\nDebugReview=0\nMaxPending=0\n"
         "StrictDates=0\nShowEstimates=1\nShowOverrides=1\nSharedDataPath=\nTempPath=\nOption1222=0\n"
         "Option1223=0\n\n";
}

class EngineOptionsTest : public ::testing::Test {
 protected:
  fs::path Ini() const { return dir / "calvarin" / "OPTS.INI"; }
  void Write(const std::string& text) const { std::ofstream(Ini(), std::ios::binary) << text; }
  std::string Read() const {
    std::ifstream in(Ini(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  ConfigDir config;
  const fs::path& dir = config.dir;
};

TEST_F(EngineOptionsTest, SectionsAreReadAndRewrittenInPlace) {
  ProductTexts texts;
  const std::string longPath = "/forms/" + std::string(300, 'x');
  struct Case {
    const char* name;
    std::string file;
    zbsStatus load;
    std::uint32_t autoCalc;
    std::vector<std::string> folders;
    std::optional<std::string> saved;  // the file after Save
  };
  const Case cases[] = {
      {"indented header, keys in any case, numbers of any length, unknown keys",
       "[Other]\nA=1\n   [engineoptions]  \nautocalc = 0\nFORMPATH1=/f/a\nFormPath0012=/f/b\nNoSuchKey=9\n\n[Last]\nB=2\n",
       0, 0, {"/f/a", "/f/b"},
       "[Other]\nA=1\n" + Section("FormPath1=/f/a\nFormPath2=/f/b\n", "0") + "[Last]\nB=2\n"},
      {"the section last", "[Other]\nA=1\n[EngineOptions]\nAutoCalc=7\n", 0, 7, {},
       "[Other]\nA=1\n" + Section("", "7")},
      {"no section: appended", "[Other]\nA=1\n", 0, 1, {}, "[Other]\nA=1\n" + Section("")},
      {"a line of the section without '='", "[EngineOptions]\nAutoCalc=0\nbroken\n", zbs::kCorrupt, 0, {},
       std::nullopt},
      {"a line longer than 254 characters is one entry", "[EngineOptions]\nFormPath1=" + longPath + "\n", 0, 1,
       {longPath}, Section("FormPath1=" + longPath + "\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    ztpEngineOptions options("OPTS.INI");
    EXPECT_EQ(options.Load(), c.load);
    EXPECT_EQ(options.GetOption(1212), c.autoCalc);
    EXPECT_EQ(options.GetFolderTexts(), c.folders);
    EXPECT_EQ(options.GetFolders().GetCount(), c.folders.size());
    if (!c.saved) continue;
    ASSERT_EQ(options.Save(), 0);
    EXPECT_EQ(Read(), *c.saved);
    EXPECT_FALSE(fs::exists(dir / "calvarin" / ztpEngineOptions::kTempName));
    // What was saved reads back the same.
    ztpEngineOptions again("OPTS.INI");
    EXPECT_EQ(again.Load(), 0);
    EXPECT_EQ(again.GetFolderTexts(), c.folders);
    EXPECT_EQ(again.GetOption(1212), c.autoCalc);
  }
}

TEST_F(EngineOptionsTest, MissingFilesStringsAndFailedSaves) {
  {
    // Without the product module's section name the file is not touched.
    Write("[EngineOptions]\nAutoCalc=0\n");
    ztpEngineOptions options("OPTS.INI");
    EXPECT_EQ(options.Load(), zcalc::kProductStringMissing);
    EXPECT_EQ(options.Save(), zcalc::kProductStringMissing);
    EXPECT_EQ(Read(), "[EngineOptions]\nAutoCalc=0\n");
  }
  ProductTexts texts;
  {
    // A missing file is a warning; saving makes it.
    fs::remove(Ini());
    ztpEngineOptions options("OPTS.INI");
    EXPECT_EQ(options.Load(), zcalc::kConfigWarning);
    EXPECT_EQ(options.Check(), zcalc::kConfigWarning);
    EXPECT_TRUE(options.IsInitialised());
    EXPECT_EQ(options.Close(), 0);
    EXPECT_EQ(Read(), Section(""));
  }
  {
    // The temporary file cannot be made: the old file stays whole.
    Write("[EngineOptions]\nAutoCalc=0\n[Keep]\nK=1\n");
    fs::create_directories(dir / "calvarin" / ztpEngineOptions::kTempName);
    ztpEngineOptions options("OPTS.INI");
    ASSERT_EQ(options.Load(), 0);
    EXPECT_NE(options.Save(), 0);
    EXPECT_EQ(Read(), "[EngineOptions]\nAutoCalc=0\n[Keep]\nK=1\n");
  }
  {
    // Without a name of its own the file is named by the product module.
    ztpEngineOptions options;
    std::string path;
    ASSERT_EQ(options.GetInitFilePath(&path), 0);
    EXPECT_EQ(path, (dir / "calvarin" / "TPRWIN98.INI").string());
  }
  {
    // A configuration directory far longer than 128 characters is used whole.
    const fs::path deep = dir / std::string(150, 'd');
    fs::create_directories(deep / "calvarin");
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", deep.c_str());
    ztpEngineOptions options("OPTS.INI");
    std::string path;
    ASSERT_EQ(options.GetInitFilePath(&path), 0);
    EXPECT_EQ(path, (deep / "calvarin" / "OPTS.INI").string());
    EXPECT_EQ(options.Save(), 0);
    EXPECT_TRUE(fs::is_regular_file(deep / "calvarin" / "OPTS.INI"));
    EXPECT_EQ(ztpEngineOptions("OPTS.INI").Load(), 0);
  }
}

}  // namespace
