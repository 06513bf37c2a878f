/*
 * Checks directory listing, path handling and file name patterns. The scan tests fill a temporary
 * directory with real files, subdirectories, a dangling link and a pipe, then compare the names
 * found. A zbsDirectory holds a path and the list from its last scan; iterators attach to that
 * list, so a successful Scan must come first, and a failed one empties it.
 */
#include "foundation/zbsDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/zbsPtrArray.h"
#include "tests/support/tempdir.h"

using testsupport::TempDir;

namespace {

// Keeps the list order, so one comparison checks both contents and sorting.
std::vector<std::string> Names(const zbsDirectory& d) {
  std::vector<std::string> out;
  for (int i = 0; i < d.GetCount(); ++i) out.push_back(d.GetEntry(i)->GetFileNameText());
  return out;
}

class DirectoryScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each file holds two bytes, which the size check relies on, and the names are created out of
    // order and in mixed case.
    for (const char* f : {"b.txt", "A.TXT", "a.dat", "c", ".hidden"}) tmp.Write(f, "12");
    for (const char* d : {"Zeta", "alpha", "beta.d"}) std::filesystem::create_directory(tmp / d);
    // The link and the pipe end in .txt, so they match "*.txt" and only their kind can keep them
    // out.
    ASSERT_EQ(symlink((tmp / "nowhere").c_str(), (tmp / "dangling.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((tmp / "pipe.txt").c_str(), 0600), 0);
  }
  TempDir tmp;
};

TEST_F(DirectoryScan, ListsFilesOrDirectoriesSorted) {
  zbsStatus st = 0;
  zbsDirectory d(&st, tmp.path().c_str());
  ASSERT_EQ(st, 0);
  // Construction does not scan.
  EXPECT_EQ(d.GetCount(), 0);

  // Plain files only: no directories, dangling links or pipes. Sorted by
  // name, then extension, without regard to case.
  EXPECT_EQ(d.Scan("", false), 0);
  EXPECT_EQ(Names(d), (std::vector<std::string>{".hidden", "a.dat", "A.TXT", "b.txt", "c"}));

  EXPECT_EQ(d.Scan("*.txt", false), 0);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(d.GetEntry(0)->GetSize(), 2u);

  // Directories only, never "." or "..".
  EXPECT_EQ(d.Scan("*.*", true), 0);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"alpha", "beta.d", "Zeta"}));
  EXPECT_EQ(d.GetEntry(0)->IsDirectory(), 1);

  // The pattern may name a subdirectory.
  tmp.Write("alpha/inner.c", "");
  // The subdirectory is found without regard to case as well, and the entry carries the bare file
  // name.
  EXPECT_EQ(d.Scan("ALPHA/*.C", false), 0);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"inner.c"}));

  zbsPtrArrayIter it;
  EXPECT_EQ(d.AttachIterator(it), 0);
  // The iterator yields the very object that GetEntry returns, not a copy.
  EXPECT_EQ(it.First(), static_cast<zbsObject*>(const_cast<zbsDirEntry*>(d.GetEntry(0))));
  EXPECT_EQ(it.Next(), nullptr);
}

TEST_F(DirectoryScan, FailureDiscardsTheList) {
  zbsStatus st = 0;
  zbsDirectory d(&st, (tmp / "missing").c_str());
  // A missing directory is no error until it is scanned.
  ASSERT_EQ(st, 0);
  EXPECT_EQ(d.Exists(), 0);
  zbsPtrArrayIter it;
  EXPECT_EQ(d.AttachIterator(it), zbs::kFileNotFound);
  EXPECT_EQ(d.Scan(nullptr, false), zbs::kFileNotFound);
  EXPECT_EQ(d.GetCount(), 0);
  EXPECT_EQ(d.AttachIterator(it), zbs::kFileNotFound);

  // A good scan followed by a failing one leaves no stale entries.
  EXPECT_EQ(d.SetPath(tmp.path().c_str()), 0);
  EXPECT_EQ(d.Exists(), 1);
  EXPECT_EQ(d.Scan("*", false), 0);
  EXPECT_GT(d.GetCount(), 0);
  // The directory itself still exists; a missing subdirectory in the pattern is enough to drop the
  // earlier list.
  EXPECT_EQ(d.Scan("missing/*", false), zbs::kFileNotFound);
  EXPECT_EQ(d.GetCount(), 0);
}

TEST(Directory, PathsAreAbsoluteAndWhole) {
  const std::string cwd = std::filesystem::current_path().string();
  zbsStatus st = 0;
  zbsDirectory here(&st);
  EXPECT_EQ(here.GetFullPathText(), cwd);
  zbsDirectory named(&st, "sub/dir.d");
  EXPECT_EQ(named.GetFullPathText(), cwd + "/sub/dir.d");
  // The whole path is the directory part: ".d" is not split off as an extension.
  EXPECT_STREQ(named.GetDirPart(), (cwd + "/sub/dir.d").c_str());
  EXPECT_EQ(named.GoToParent(), 0);
  EXPECT_EQ(named.GetFullPathText(), cwd + "/sub");
  zbsDirectory copy(named);
  EXPECT_EQ(copy.GetFullPathText(), cwd + "/sub");
  EXPECT_EQ(st, 0);

  zbsDirectory root(&st, "/");
  EXPECT_EQ(root.GoToParent(), zbs::kAtRoot);
}

TEST(Directory, EntryOrderPutsDirectoriesFirst) {
  zbsDirEntry dir("zz", true, 0, 0);
  zbsDirEntry file("aa", false, 0, 0);
  zbsDirEntry upper("AA.b", false, 0, 0);
  // The kind decides before the name, so "zz" sorts ahead of "aa".
  EXPECT_LT(dir.Compare(&file), 0);
  EXPECT_GT(file.Compare(&dir), 0);
  EXPECT_LT(file.Compare(&upper), 0);  // same name, shorter extension
  char buf[4];
  EXPECT_EQ(upper.GetFileName(buf, sizeof buf), zbs::kTruncated);
  // Four bytes hold three characters and the terminating zero, so a cut name is still a valid
  // string.
  EXPECT_STREQ(buf, "AA.");
}

TEST(Directory, PatternMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "*.*" also matches a name without a dot, and letter case is ignored. Text after the last star
  // must end the name, so "a*b*c" rejects "aXXbYY".
  const Case cases[] = {
      {"*.*", "noext", true},     {"*.ALC", "forms.alc", true}, {"*.alc", "forms.alcx", false},
      {"?.c", "a.c", true},       {"?.c", "ab.c", false},       {"TPRW98.DLL", "tprw98.dll", true},
      {"a*b*c", "aXXbYYc", true}, {"a*b*c", "aXXbYY", false},   {"*", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchFilePattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
