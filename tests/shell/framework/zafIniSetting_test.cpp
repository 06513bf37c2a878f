/*
 * Checks that a setting object reads a key from an INI file with a default and a length limit, and
 * writes it back, also under another key. The fixture points XDG_CONFIG_HOME at a temporary
 * folder, so the user's own settings are neither read nor changed, and puts the old value back
 * afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/winini/profile.h"
#include "shell/framework/zafIniSetting.h"
#include "shell_fixture.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

class IniSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "calvarin");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Kept apart from the text, because a variable that was unset must be unset again, not set to
    // nothing.
    hadOld = old != nullptr;
    saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  TestResources res;
  // Must stay above dir, which is initialised from it.
  testsupport::TempDir temp;
  fs::path dir = temp.path();
  std::string saved;
  bool hadOld = false;
};

TEST_F(IniSettingTest, ReadsTheProgramIniWithDefaultsAndALengthLimit) {
  std::ofstream(dir / "calvarin" / "tprwin98.ini") << "[Preferences]\nLong=" << std::string(300, 'z')
                                                     << "\nNum=42abc\n";
  zafIniSetting missing("", "Preferences", "IconButtons", 102);
  EXPECT_STREQ(missing.GetText(), "1");
  EXPECT_EQ(missing.GetFileName(), "TPRWIN98.INI");
  zafIniSetting none("", "Preferences", "IconButtons");
  EXPECT_STREQ(none.GetText(), "");
  zafIniSetting longValue("", "preferences", "long");
  // The 300 characters in the file are cut to 254; section and key are found whatever their case.
  EXPECT_EQ(longValue.GetLength(), 254u);
  zafIniSetting num("", "Preferences", "Num");
  EXPECT_EQ(num.GetInt(), 42);
  EXPECT_EQ(num.GetLong(), 42);
  EXPECT_EQ(none.GetInt(), 0);
}

TEST_F(IniSettingTest, StoreWritesAndCanMoveTheKeyForGood) {
  zafIniSetting s("", "Preferences", "Count");
  EXPECT_EQ(s.SetNumber(65535), 65535);
  EXPECT_STREQ(s.GetText(), "65535");
  EXPECT_EQ(s.Store(), 1);
  EXPECT_EQ(zafIniSetting("", "Preferences", "count").GetInt(), 65535);

  EXPECT_EQ(s.SetLong(4000000000u), 4000000000u);
  EXPECT_EQ(s.Store(103, 100), 1);  // "OtherKey" of "Preferences"
  EXPECT_EQ(s.GetKey(), "OtherKey");
  (void)s.SetText("x");
  EXPECT_EQ(s.Store(), 1);
  EXPECT_STREQ(zafIniSetting("", "Preferences", "OtherKey").GetText(), "x");
  // The second Store went to OtherKey, so Count keeps its first number.
  EXPECT_EQ(zafIniSetting("", "Preferences", "Count").GetInt(), 65535);

  // A file that cannot be written reports failure.
  std::ofstream(dir / "plain") << "x";
  // plain is a file, so no folder of that name can hold y.ini and the write fails.
  zafIniSetting bad((dir / "plain" / "y.ini").c_str(), "A", "b");
  EXPECT_EQ(bad.Write(), 0);
}

}  // namespace
