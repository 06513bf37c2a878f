// The search for last year's returns over INI files and folders made in a
// temporary folder: drive C's folder, the recent-file lists and the default
// folders; what is counted, what is listed once, and which values can
// never name a file.
#include "interviewui/navigation/ztrPriorYearReturns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

class PriorYearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp / "windows");
    fs::create_directories(temp / "c");
    inputs.iniFolder = temp / "windows";
    inputs.driveRoot = temp / "c";
    inputs.folders = "CALV97,TAX97";
  }
  // A file under drive C's folder (relative path with "/").
  std::string Return(const std::string& path) {
    const fs::path file = fs::path(temp / "c") / path;
    fs::create_directories(file.parent_path());
    return temp.Write("c/" + path, "return");
  }
  void Ini(const std::string& name, const std::string& recent) {
    temp.Write("windows/" + name, "[Recent File List]\n" + recent);
  }
  std::vector<std::string> Names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& p : paths) names.push_back(fs::path(p).lexically_relative(temp / "c").string());
    return names;
  }

  testsupport::TempDir temp;
  ztrPriorYearInputs inputs;
};

TEST_F(PriorYearTest, RecentFilesCountOneAndEveryMatchOfASearchedFolderOneMore) {
  Return("Returns/smith.tax");
  Return("Returns/jones.tax");
  Return("CALV97/a.tax");
  Return("CALV97/B.TAX");
  Return("TAX97/c.tax");
  Return("TAX97/notes.txt");
  // Names differ in case from the folders on disk; a missing file is
  // passed over without ending the list.
  Ini("tprwin97.ini", "File1=C:\\RETURNS\\SMITH.TAX\nFile2=c:\\returns\\missing.tax\nFile3=c:\\Returns\\jones.tax\n");

  std::vector<std::string> list;
  // 1 for the two recent files, 2 + 1 in the default folders, 2 in the
  // recent file's own folder.
  EXPECT_EQ(ztrFindPriorYearReturns(inputs, &list, true), 6);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Returns/smith.tax", "Returns/jones.tax", "CALV97/a.tax",
                                                    "CALV97/B.TAX", "TAX97/c.tax"}));
  // Without a list (or without collect) the answer is only whether any was found.
  EXPECT_EQ(ztrFindPriorYearReturns(inputs, nullptr, true), 1);
  list.clear();
  EXPECT_EQ(ztrFindPriorYearReturns(inputs, &list, false), 1);
  EXPECT_TRUE(list.empty());
}

TEST_F(PriorYearTest, AnEmptyKeyEndsThatFilesListEvenWhenALaterKeyIsSet) {
  Return("A/one.tax");
  Return("B/three.tax");
  Ini("perwin97.ini", "File1=c:\\A\\one.tax\nFile2=\nFile3=c:\\B\\three.tax\n");
  std::vector<std::string> list;
  EXPECT_EQ(ztrFindPriorYearReturns(inputs, &list, true), 2);  // the recent files, then one.tax in A
  EXPECT_EQ(Names(list), std::vector<std::string>{"A/one.tax"});
}

TEST_F(PriorYearTest, TheSameReturnFoundTwiceIsListedOnceAndItsFolderSearchedOnce) {
  Return("TAX97/SMITH.TAX");
  Ini("tprwin97.ini", "File1=c:\\tax97\\smith.tax\n");
  Ini("buswty97.ini", "File1=C:\\TAX97\\SMITH.TAX\n");
  std::vector<std::string> list;
  // The recent file's folder is the default folder TAX97: searched once.
  EXPECT_EQ(ztrFindPriorYearReturns(inputs, &list, true), 2);
  EXPECT_EQ(Names(list), std::vector<std::string>{"TAX97/SMITH.TAX"});
}

TEST_F(PriorYearTest, ADefaultFolderAloneIsEnoughAndNothingFoundAnswersZero) {
  std::vector<std::string> list;
  EXPECT_EQ(ztrFindPriorYearReturns(inputs, &list, true), 0);
  EXPECT_EQ(ztrFindPriorYearReturns(inputs, nullptr, false), 0);
  Return("CALV97/a.tax");
  Return("CALV97/b.tax");
  Return("CALV97/c.tax");
  EXPECT_EQ(ztrFindPriorYearReturns(inputs, nullptr, false), 1);
  EXPECT_EQ(ztrFindPriorYearReturns(inputs, &list, true), 3);
}

TEST_F(PriorYearTest, OnlyDriveCAndPlainPathsCanNameAFile) {
  const std::string root = inputs.driveRoot;
  const std::string inDrive = Return("Tax/x.tax");
  struct Case {
    const char* value;
    std::string expected;
  } cases[] = {
      {"c:\\TAX\\X.TAX", inDrive},
      {"  C:/tax/x.tax ", inDrive},
      {"c:\\tax\\.\\x.tax", inDrive},
      {"c:\\tax\\..\\..\\x.tax", ""},  // never above the drive's folder
      {"d:\\tax\\x.tax", ""},
      {"tax\\x.tax", ""},
      {"c:", ""},
      {"", ""},
      {"/srv/returns/y.tax", "/srv/returns/y.tax"},
      {"c:\\tax\\new.tax", root + "/Tax/new.tax"},  // a missing name is kept as written
  };
  for (const Case& c : cases) EXPECT_EQ(ztrMapPriorYearPath(c.value, root), c.expected) << c.value;
  EXPECT_EQ(ztrMapPriorYearPath("c:\\tax\\x.tax", ""), "");  // no drive folder: nothing on drive C
}

}  // namespace
