/*
 * Checks how a path is split into directory, name and extension, joined again, moved upwards,
 * compared and looked up on disk. The text tests run from tables and need no files. The tests of
 * relative paths take their expected values from the current working directory, and those that
 * touch the disk create their files below a TempDir.
 */
#include "foundation/zbsPath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/zbsString.h"
#include "tests/support/tempdir.h"

using testsupport::TempDir;

namespace {

std::string Cwd() { return std::filesystem::current_path().string(); }

struct Parts {
  std::string directory, name, extension;
};

Parts Of(const zbsPath& p) { return {p.GetDirectory(), p.GetName(), p.GetExtension()}; }

// Must stay in the same namespace as Parts, so that EXPECT_EQ finds it by argument-dependent
// lookup; the same holds for PrintTo, which shows the parts when a check fails.
bool operator==(const Parts& a, const Parts& b) {
  return a.directory == b.directory && a.name == b.name && a.extension == b.extension;
}

void PrintTo(const Parts& p, std::ostream* os) {
  *os << "{" << p.directory << " | " << p.name << " | " << p.extension << "}";
}

TEST(Path, ResolvesTextOnTopOfADirectory) {
  struct Case {
    const char* base_dir;
    const char* text;
    Parts expected;
  };
  // The text is applied component by component: from /a/b, "c/../../e" enters c, climbs twice to
  // /a and leaves e as the name. A leading slash discards the base, repeated slashes count as one,
  // and the last dot starts the extension, so ".profile" has an empty name.
  const Case cases[] = {
      {"/a/b", "../x.txt", {"/a", "x", ".txt"}},
      {"/a/b", "./c/./d.tar.gz", {"/a/b/c", "d.tar", ".gz"}},
      {"/a/b", "c/../../e", {"/a", "e", ""}},
      {"/a/b", "/p/q/", {"/p", "q", ""}},
      {"/a/b", "//p//q", {"/p", "q", ""}},
      {"/a", "..", {"/", "", ""}},
      {"/", "x", {"/", "x", ""}},
      {"", "rel/dir/f.c", {"rel/dir", "f", ".c"}},
      {"/home/u", ".profile", {"/home/u", "", ".profile"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base_dir) + " + " + c.text);
    zbsStatus st = 0;
    // Starts with a name and extension that no row expects, to show that Resolve replaces both,
    // even with empty text.
    zbsPath p(&st, nullptr, c.base_dir, "old", ".nm");
    EXPECT_EQ(p.Resolve(c.text), 0);
    EXPECT_EQ(Of(p), c.expected);
  }
}

TEST(Path, FullTextJoinsThePartsOnce) {
  struct Case {
    const char* dir;
    const char* name;
    const char* ext;
    const char* text;
  };
  const Case cases[] = {
      {"/a/b", "x", ".txt", "/a/b/x.txt"},
      {"/", "x", "", "/x"},
      {"/a", "", "", "/a"},
      {"", "x", ".y", "x.y"},
      {"/home/u", "", ".profile", "/home/u/.profile"},
  };
  for (const Case& c : cases) {
    zbsStatus st = 0;
    zbsPath p(&st, nullptr, c.dir, c.name, c.ext);
    EXPECT_EQ(p.GetText(), c.text);
    zbsString s;
    EXPECT_EQ(p.GetFullPath(s), 0);
    EXPECT_STREQ(s.GetText(), c.text);
    // Resolving the text gives the parts back (a final directory component
    // comes back as the name).
    zbsPath again(&st, c.text);
    // Without a name the round trip differs: directory "/a" comes back as directory "/" with the
    // name "a".
    if (p.HasName()) {
      EXPECT_TRUE(again.Equals(p)) << c.text;
    }
  }

  zbsStatus st = 0;
  zbsPath p(&st, "/abc/def.txt");
  // Room for seven characters and the terminator: the text is cut, but still ends properly.
  char small[8];
  EXPECT_EQ(p.GetFullPathText(small, sizeof small), zbs::kTruncated);
  EXPECT_STREQ(small, "/abc/de");
  char big[64];
  EXPECT_EQ(p.GetFullPathText(big, sizeof big), 0);
  EXPECT_STREQ(big, "/abc/def.txt");
}

TEST(Path, ParentStopsAtTheRoot) {
  zbsStatus st = 0;
  zbsPath p(&st, "/a/b.c");
  EXPECT_EQ(p.GoToParent(), 0);  // drops the name
  EXPECT_EQ(p.GetText(), "/a");
  EXPECT_EQ(p.GoToParent(), 0);
  EXPECT_EQ(p.GetText(), "/");
  // At the root the call fails and leaves the path unchanged.
  EXPECT_EQ(p.GoToParent(), zbs::kAtRoot);
  EXPECT_EQ(p.GetText(), "/");

  // Too many ".." in a text fails with the same status.
  zbsPath q(&st, "/a/../..");
  EXPECT_EQ(st, zbs::kAtRoot);
}

TEST(Path, RelativeTextsGoAboveTheWorkingDirectory) {
  const std::filesystem::path cwd = Cwd();
  zbsStatus st = 0;
  // A relative path has nothing left to climb, so the working directory is put in front and the
  // path becomes absolute.
  zbsPath up(&st, "..");
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(up.IsAbsolute());
  EXPECT_EQ(up.GetText(), cwd.parent_path().string());

  // The first ".." only cancels x; the second climbs above the working directory.
  zbsPath sibling(&st, "x/../../y.z");
  EXPECT_EQ(sibling.GetText(), (cwd.parent_path() / "y.z").string());

  zbsPath rel(&st, "d/f.txt");
  EXPECT_FALSE(rel.IsAbsolute());
  EXPECT_EQ(rel.MakeAbsolute(), 0);
  EXPECT_EQ(rel.GetText(), (cwd / "d" / "f.txt").string());
  // Folds name and extension into the directory, which leaves both empty.
  EXPECT_EQ(rel.MakeDirectory(), 0);
  EXPECT_EQ(Of(rel), (Parts{(cwd / "d" / "f.txt").string(), "", ""}));
}

TEST(Path, CompareIgnoresCaseEqualsDoesNot) {
  zbsStatus st = 0;
  zbsPath a(&st, "/Dir/File.TXT");
  zbsPath b(&st, "/dir/file.txt");
  zbsPath c(&st, "/dir/filf.txt");
  // A Compare result of 0 therefore does not imply Equals. A null argument orders before any path.
  EXPECT_EQ(a.Compare(&b), 0);
  EXPECT_FALSE(a.Equals(b));
  EXPECT_LT(b.Compare(&c), 0);
  EXPECT_GT(a.Compare(nullptr), 0);
}

TEST(Path, CheckExists) {
  TempDir tmp;
  tmp.Write("Data.Bin", "x");
  struct Case {
    std::string text;
    bool exists, is_dir;
  };
  const Case cases[] = {
      {tmp.path(), true, true},
      {tmp / "Data.Bin", true, false},
      {tmp / "DATA.BIN", true, false},  // found without regard to case
      {tmp / "missing", false, false},
      {tmp / "missing/deeper", false, false},
  };
  for (const Case& c : cases) {
    zbsStatus st = 0;
    zbsPath p(&st, c.text.c_str());
    // Both outputs start as the opposite of what is expected, so the check passes only if the call
    // writes them.
    bool exists = !c.exists;
    bool is_dir = !c.is_dir;
    EXPECT_EQ(p.CheckExists(&exists, &is_dir), 0) << c.text;
    EXPECT_EQ(exists, c.exists) << c.text;
    EXPECT_EQ(is_dir, c.is_dir) << c.text;
  }
  zbsPath empty;
  bool exists = true;
  // Even when it fails, the call sets exists to false, and it accepts null for the answer not
  // wanted.
  EXPECT_EQ(empty.CheckExists(&exists, nullptr), zbs::kEmptyPath);
  EXPECT_FALSE(exists);
}

TEST(Path, ResolvePathCaseMatchesEachComponent) {
  TempDir tmp;
  std::filesystem::create_directory(tmp / "Forms");
  tmp.Write("Forms/ctfcache", "");
  // Each component is matched in turn: FORMS finds Forms, and CTFCACHE is then looked up inside
  // it.
  EXPECT_EQ(ResolvePathCase(tmp / "FORMS/CTFCACHE"), tmp / "Forms/ctfcache");
  // Missing components are kept as given, below a matched directory.
  EXPECT_EQ(ResolvePathCase(tmp / "forms/New.Dat"), tmp / "Forms/New.Dat");
  EXPECT_EQ(ResolvePathCase(tmp / "none/x"), tmp / "none/x");
}

}  // namespace
