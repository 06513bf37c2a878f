#include "foundation/userdirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/tempdir.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// The documents folder: user-dirs.dirs's entry, else ~/Documents, else the
// home itself; a folder named but missing falls through to the next.
TEST(UserDirs, TheDocumentsFolderIsTheFirstThatExists) {
  struct Case {
    const char* dirsFile;  // user-dirs.dirs, null for none
    const char* folders[2];
    const char* expected;  // under the home
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n", {"Papiers", "Documents"}, "/Papiers"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n", {"Documents", nullptr}, "/Documents"},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n", {"Papiers", nullptr}, ""},
      {nullptr, {"Documents", nullptr}, "/Documents"},
      {nullptr, {nullptr, nullptr}, ""},
  };
  for (const Case& c : cases) {
    TempDir home;
    ScopedEnv homeVar("HOME", home.path().c_str());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    std::filesystem::create_directory(home / ".config");
    if (c.dirsFile != nullptr) home.Write(".config/user-dirs.dirs", c.dirsFile);
    for (const char* folder : c.folders)
      if (folder != nullptr) std::filesystem::create_directory(home / folder);
    EXPECT_EQ(zbsUserDocumentsDirectory(), home.path() + c.expected) << (c.dirsFile ? c.dirsFile : "(none)");
  }
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(zbsUserDocumentsDirectory(), "");
}

}  // namespace
