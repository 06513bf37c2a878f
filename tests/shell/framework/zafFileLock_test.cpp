// The lock file that keeps a return to one program, and the stamp of a file
// as it was read.
#include "shell/framework/zafFileLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// One program holds the return; another (a second lock object: flock locks
// belong to an open file, so it stands for a second process) learns who,
// and takes it once the first let go; the lock file goes with the lock.
TEST(FileLockTest, OneProgramHoldsAReturnAndTheNextLearnsWho) {
  testsupport::TempDir temp;
  const std::string path = temp.Write("return.tax", "a return");
  const std::string lockPath = temp / ".~lock.return.tax#";
  EXPECT_EQ(zafFileLock::LockPathOf(path), lockPath);
  EXPECT_EQ(zafFileLock::LockPathOf("return.tax"), ".~lock.return.tax#");

  zafFileLock first;
  ASSERT_EQ(first.Acquire(path), zafFileLock::Result::kHeld);
  EXPECT_TRUE(first.IsHeld());
  EXPECT_EQ(first.GetPath(), path);
  EXPECT_TRUE(fs::exists(lockPath));
  zafFileLock second;
  EXPECT_EQ(second.Acquire(path), zafFileLock::Result::kHeldElsewhere);
  EXPECT_FALSE(second.IsHeld());
  EXPECT_EQ(second.GetHolder().rfind("process " + std::to_string(getpid()) + " ", 0), 0u) << second.GetHolder();

  // Handed to the document that replaces the first (a reopen).
  zafFileLock moved;
  moved.TakeFrom(first);
  EXPECT_FALSE(first.IsHeld());
  EXPECT_TRUE(moved.IsHeld());
  EXPECT_EQ(second.Acquire(path), zafFileLock::Result::kHeldElsewhere);
  moved.Release();
  EXPECT_FALSE(fs::exists(lockPath));
  EXPECT_EQ(second.Acquire(path), zafFileLock::Result::kHeld);
  second.Release();
  EXPECT_FALSE(fs::exists(lockPath));
}

// A return named relative to the current folder keeps its lock file when
// the program moves to another folder, and takes it away on release.
TEST(FileLockTest, ALockTakenByARelativeNameGoesAfterAChangeOfFolder) {
  testsupport::TempDir temp;
  fs::create_directory(temp / "sub");
  temp.Write("sub/r.tax", "a return");
  const fs::path before = fs::current_path();
  fs::current_path(temp.path());
  zafFileLock lock;
  const zafFileLock::Result result = lock.Acquire("sub/r.tax");
  fs::current_path(temp / "sub");
  lock.Release();
  fs::current_path(before);
  EXPECT_EQ(result, zafFileLock::Result::kHeld);
  EXPECT_FALSE(fs::exists(temp / "sub/.~lock.r.tax#"));
}

// A program that crashed leaves its lock file without a flock: the next
// program takes it over without asking anybody, also when a process that
// is gone held it for real.
TEST(FileLockTest, ALockLeftByAProgramThatIsGoneIsTakenOver) {
  testsupport::TempDir temp;
  const std::string path = temp.Write("return.tax", "a return");
  temp.Write(".~lock.return.tax#", "999999\nsomewhere\nsomeone\n");
  zafFileLock lock;
  EXPECT_EQ(lock.Acquire(path), zafFileLock::Result::kHeld);
  EXPECT_EQ(temp.Read(".~lock.return.tax#").rfind(std::to_string(getpid()) + "\n", 0), 0u);
  lock.Release();

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    zafFileLock held;
    _exit(held.Acquire(path) == zafFileLock::Result::kHeld ? 0 : 1);  // killed with it held: nothing released
  }
  int code = 0;
  ASSERT_EQ(waitpid(child, &code, 0), child);
  ASSERT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0);
  EXPECT_TRUE(fs::exists(temp / ".~lock.return.tax#"));
  EXPECT_EQ(lock.Acquire(path), zafFileLock::Result::kHeld);
}

// A folder nobody may write to gets no lock file: the return opens as
// before, without one.
TEST(FileLockTest, AFolderThatCannotBeWrittenGivesNoLock) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  testsupport::TempDir temp;
  const std::string path = temp.Write("return.tax", "a return");
  ASSERT_EQ(chmod(temp.path().c_str(), 0555), 0);
  zafFileLock lock;
  EXPECT_EQ(lock.Acquire(path), zafFileLock::Result::kUnavailable);
  EXPECT_FALSE(lock.IsHeld());
  ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
}

// A lock file name that is not a lock of this user's alone is never
// written: a second name of another return (a hard link) stays as it was,
// and a FIFO does not stall the open. No lock is taken then.
TEST(FileLockTest, ALockNameThatIsNotALockFileIsLeftAlone) {
  testsupport::TempDir temp;
  const std::string path = temp.Write("return.tax", "a return");
  const std::string other = temp.Write("other.tax", "another return");
  const std::string lockPath = zafFileLock::LockPathOf(path);
  struct Case {
    const char* what;
    std::function<void()> make;
  } const cases[] = {
      {"a hard link to another return", [&] { fs::create_hard_link(other, lockPath); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(lockPath.c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    zafFileLock lock;
    EXPECT_EQ(lock.Acquire(path), zafFileLock::Result::kUnavailable);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(temp.Read("other.tax"), "another return");
    EXPECT_TRUE(fs::exists(fs::symlink_status(lockPath)));
    fs::remove(lockPath);
  }
}

// A return whose name leaves no room for the lock's additions gets a lock
// of a shortened name all the same, one for each return, that a second
// program finds.
TEST(FileLockTest, AReturnOfTheLongestNameIsLockedToo) {
  testsupport::TempDir temp;
  for (const std::size_t length : {std::size_t{247}, std::size_t{248}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'r') + ".tax";
    const std::string path = temp.Write(name, "a return");
    const std::string sibling = temp.Write(std::string(length - 5, 'r') + "s.tax", "another");
    const std::string lockName = fs::path(zafFileLock::LockPathOf(path)).filename().string();
    EXPECT_LE(lockName.size(), 255u);
    EXPECT_EQ(lockName.rfind(".~lock.rrr", 0), 0u) << lockName;
    EXPECT_NE(zafFileLock::LockPathOf(path), zafFileLock::LockPathOf(sibling));
    zafFileLock first;
    ASSERT_EQ(first.Acquire(path), zafFileLock::Result::kHeld);
    EXPECT_TRUE(fs::exists(temp / lockName));
    zafFileLock second;
    EXPECT_EQ(second.Acquire(path), zafFileLock::Result::kHeldElsewhere);
    zafFileLock third;
    EXPECT_EQ(third.Acquire(sibling), zafFileLock::Result::kHeld);
  }
  // Names that fit keep the plain form.
  EXPECT_EQ(zafFileLock::LockPathOf("/f/" + std::string(247, 'n')), "/f/.~lock." + std::string(247, 'n') + "#");
}

// A stamp tells a file rewritten or replaced since from the same file
// untouched; a file that is not there has an empty stamp.
TEST(FileLockTest, AStampTellsAChangedFile) {
  testsupport::TempDir temp;
  const std::string path = temp.Write("return.tax", "a return");
  const zafFileStamp read = zafFileStamp::Of(path);
  ASSERT_FALSE(read.IsEmpty());
  EXPECT_TRUE(zafFileStamp::Of(path).SameAs(read));
  temp.Write("return.tax", "a return changed");
  EXPECT_FALSE(zafFileStamp::Of(path).SameAs(read));
  const zafFileStamp written = zafFileStamp::Of(path);
  temp.Write("other.tax", "a return changed");
  fs::rename(temp / "other.tax", path);
  EXPECT_FALSE(zafFileStamp::Of(path).SameAs(written));
  EXPECT_TRUE(zafFileStamp::Of(temp / "gone.tax").IsEmpty());
}

}  // namespace
