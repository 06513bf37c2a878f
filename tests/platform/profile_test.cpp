/*
 * Checks how INI settings are read and written, using real files in a temporary directory. The
 * fixture points XDG_CONFIG_HOME at that directory before each test and restores it afterwards, so
 * the profile calls work on the file that Path names. Tests usually lay down exact text with
 * WriteFile, make the profile calls, then check the outcome through Get or the raw text from
 * ReadFile. The calls spell the file name in varying case and still have to reach the same file.
 */
#include "platform/winini/profile.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    saved = old ? old : "";
    // Kept apart from the saved text so that TearDown can tell an unset variable from one set to
    // an empty string.
    hadOld = old != nullptr;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  std::string Path() const { return (dir / "calvarin" / "Test.ini").string(); }
  void WriteFile(const std::string& text) {
    fs::create_directories(dir / "calvarin");
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // any profile call reads it.
    std::ofstream(Path(), std::ios::binary) << text;
  }
  std::string ReadFile() const {
    std::ifstream in(Path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string Get(const char* section, const char* key, const char* def = "dflt") {
    char buf[300];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, "TEST.INI");
    return buf;
  }
  testsupport::TempDir temp;
  // Initialised from temp, so temp has to be declared first. The config directory itself is not
  // created here.
  fs::path dir = fs::path(temp.path()) / "config";
  std::string saved;
  bool hadOld = false;
};

TEST_F(ProfileTest, ReadsWithoutRegardToCaseAndFallsBackToTheDefault) {
  WriteFile("; comment\r\n[Prefs]\r\n  IconButtons = 0 \r\nQuoted=\"a b\"\r\n[Other]\r\nx=1\r\n");
  EXPECT_EQ(Get("PREFS", "iconbuttons"), "0");
  EXPECT_EQ(Get("prefs", "quoted"), "a b");
  EXPECT_EQ(Get("Prefs", "x"), "dflt");
  EXPECT_EQ(Get("Missing", "x", nullptr), "");
  EXPECT_EQ(GetPrivateProfileInt("Other", "X", 9, "test.ini"), 1);
  EXPECT_EQ(GetPrivateProfileInt("Other", "Y", 9, "test.ini"), 9);
  char buf[32];
  // A size of 1 leaves room for the terminator only, so no characters are copied.
  EXPECT_EQ(GetPrivateProfileString("Prefs", "IconButtons", "", buf, 1, "test.ini"), 0u);
  // A null section lists the section names: "Prefs" and "Other" with their terminators make 6 + 6
  // = 12, and the closing extra null is not counted.
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "test.ini"), 12u);
  EXPECT_EQ(std::string(buf, 13), std::string("Prefs\0Other\0\0", 13));
}

TEST_F(ProfileTest, WritesKeepOtherLinesAndCreateMissingParts) {
  WriteFile("; keep me\n[A]\nk=1\n\n[B]\nz=2\n");
  EXPECT_EQ(WritePrivateProfileString("a", "K", "5", "test.ini"), 1);
  EXPECT_EQ(WritePrivateProfileString("A", "new", "6", "test.ini"), 1);
  EXPECT_EQ(WritePrivateProfileString("C", "c", "7", "test.ini"), 1);
  // A null value removes the key but leaves its [B] header.
  EXPECT_EQ(WritePrivateProfileString("B", "z", nullptr, "test.ini"), 1);
  // The existing line keeps its spelling of the key.
  EXPECT_EQ(ReadFile(), "; keep me\n[A]\nk=5\nnew=6\n\n[B]\n[C]\nc=7\n");
  // A null key removes the whole section, including the blank line after it.
  EXPECT_EQ(WritePrivateProfileString("A", nullptr, nullptr, "test.ini"), 1);
  EXPECT_EQ(ReadFile(), "; keep me\n[B]\n[C]\nc=7\n");
}

// A write that leaves the file's text as it was does not write it again
// (each write flushes the file and its folder to the disk); a write that
// changes it replaces the file.
TEST_F(ProfileTest, AWriteOfTheSameValueLeavesTheFileAlone) {
  WriteFile("[A]\nk=1\n");
  const auto inode = [this] {
    struct stat st {};
    return ::stat(Path().c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto first = inode();
  EXPECT_EQ(WritePrivateProfileString("a", "K", "1", "test.ini"), 1);
  EXPECT_EQ(inode(), first);
  EXPECT_EQ(WritePrivateProfileString("A", "k", "2", "test.ini"), 1);
  // A rewrite in place would keep the inode, so a new number shows the file was replaced.
  EXPECT_NE(inode(), first);
  EXPECT_EQ(ReadFile(), "[A]\nk=2\n");
  // Line ends of another system are written again as the program's.
  WriteFile("[A]\r\nk=2\r\n");
  EXPECT_EQ(WritePrivateProfileString("A", "k", "2", "test.ini"), 1);
  EXPECT_EQ(ReadFile(), "[A]\nk=2\n");
}

TEST_F(ProfileTest, AValueCannotAddLinesOfItsOwn) {
  // The configuration directory does not exist yet: the write creates it.
  EXPECT_EQ(WritePrivateProfileString("A", "k", "v\n[Evil]\nx=1", "test.ini"), 1);
  // The value ends at its first line break.
  EXPECT_EQ(Get("A", "k"), "v");
  EXPECT_EQ(Get("Evil", "x"), "dflt");
}

}  // namespace
