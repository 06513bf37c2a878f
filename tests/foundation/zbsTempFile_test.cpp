// Temporary files: unguessable names in $TMPDIR (of any length), mode 0600
// whatever the umask, removed when the scope ends by any path, adopted and
// released files.
#include "foundation/zbsTempFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// The mask keeps only the nine permission bits, so the file type bits in st_mode don't get into
// the comparison with 0600. The check on stat is an EXPECT because gtest's ASSERT macros return
// without a value and can't be used in a function that returns one.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 0777;
}

TEST(TempFile, TempDirIsTmpdirWithoutClosingSlashElseTmp) {
  // Declared before the table because one row keeps a pointer into this string, which has to stay
  // alive for the whole loop.
  const std::string longDir = "/x/" + std::string(400, 'd');
  const struct {
    const char* value;
    std::string expected;
  } cases[] = {{nullptr, "/tmp"}, {"", "/tmp"}, {"/var/t/", "/var/t"}, {"/", "/"}, {longDir.c_str(), longDir}};
  for (const auto& c : cases) {
    ScopedEnv env("TMPDIR", c.value);
    EXPECT_EQ(GetTempDir(), c.expected);
  }
}

TEST(TempFile, CreatesPrivateUniqueFilesAndRemovesThemOnEveryPath) {
  TempDir dir;
  // A directory name past 260 characters.
  const std::string deep = dir / (std::string(150, 'n') + "/" + std::string(150, 'm'));
  fs::create_directories(deep);
  ScopedEnv env("TMPDIR", deep.c_str());
  // With the umask cleared, the 0600 seen below can come only from Create itself. Under a umask of
  // 077, a file asked for as 0666 would also show 0600 and the check would prove nothing.
  const mode_t old = ::umask(0);
  // The paths are copied out to strings that outlive the inner block, so they can be tested once
  // the objects are gone.
  std::string first;
  std::string second;
  {
    zbsTempFile a;
    zbsTempFile b;
    ASSERT_EQ(a.Create("trn"), 0);
    ASSERT_EQ(b.Create("trn"), 0);
    first = a.GetPath();
    second = b.GetPath();
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), deep);
    // rfind with position 0 can match only at the start, so this tests that the file name begins
    // with the prefix.
    EXPECT_EQ(fs::path(first).filename().string().rfind("trn", 0), 0u);
    EXPECT_EQ(ModeOf(first), 0600u);
    EXPECT_EQ(fs::file_size(first), 0u);
  }
  ::umask(old);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  // An exception leaves the scope: the file goes all the same.
  try {
    // Declared inside the try block, so unwinding destroys it before the handler is entered.
    zbsTempFile c;
    ASSERT_EQ(c.Create("trn"), 0);
    first = c.GetPath();
    throw std::runtime_error("handler failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::is_empty(deep));
}

TEST(TempFile, AdoptsReleasesMovesAndRefusesBadPlaces) {
  TempDir dir;
  const std::string reply = dir.Write("reply", "R");
  std::string kept;
  {
    zbsTempFile adopted;
    adopted.Adopt(reply);
    zbsTempFile moved(std::move(adopted));
    // The move leaves the source empty, so the file has a single owner and only moved removes it.
    EXPECT_TRUE(adopted.IsEmpty());
    EXPECT_EQ(moved.GetPath(), reply);
    zbsTempFile released;
    ASSERT_EQ(released.Create("trn", dir.path()), 0);
    kept = released.Release();
    EXPECT_TRUE(released.IsEmpty());
    // Creating anew drops the file held before.
    zbsTempFile again;
    ASSERT_EQ(again.Create("a", dir.path()), 0);
    const std::string before = again.GetPath();
    ASSERT_EQ(again.Create("b", dir.path()), 0);
    EXPECT_FALSE(fs::exists(before));
  }
  EXPECT_FALSE(fs::exists(reply));
  EXPECT_TRUE(fs::exists(kept));
  zbsTempFile bad;
  // A prefix with a slash would name a place in another directory. It gets its own status,
  // distinct from that of a directory that does not exist.
  EXPECT_EQ(bad.Create("a/b", dir.path()), zbs::kBadArgument);
  EXPECT_EQ(bad.Create("trn", dir / "missing"), zbs::kPathNotFound);
  EXPECT_TRUE(bad.IsEmpty());
}

}  // namespace
