#include "foundation/zbsFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/doserror.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsString.h"
#include "tests/support/tempdir.h"

using testsupport::TempDir;

namespace {

TEST(DosError, MapsErrorsAndFallsBack) {
  struct Case {
    int err;
    zbsStatus status;
  };
  const Case cases[] = {
      {ENOENT, zbs::kFileNotFound}, {ENOTDIR, zbs::kPathNotFound}, {EMFILE, zbs::kTooManyOpenFiles},
      {EACCES, zbs::kAccessDenied}, {ENOMEM, zbs::kNoMemory},      {EROFS, zbs::kWriteProtected},
      {EEXIST, zbs::kFileExists},   {ESPIPE, zbs::kSeekFailed},     {ENOSPC, 999},
      {0, 999},
  };
  for (const Case& c : cases) EXPECT_EQ(MapDosError(DosErrorFromErrno(c.err), 999), c.status) << c.err;
  EXPECT_EQ(MapDosError(65, 1), zbs::kAccessDenied);
  EXPECT_EQ(MapDosError(80, 1), zbs::kFileExists);
  EXPECT_EQ(MapDosError(12345, 7), 7);
}

TEST(File, OpenCodesCheckExistence) {
  TempDir tmp;
  zbsStatus st = 0;
  zbsFile missing(&st, (tmp / "none.dat").c_str());
  for (std::uint16_t code : {zbsFile::kRead, zbsFile::kUpdate, zbsFile::kAppend})
    EXPECT_EQ(missing.Open(code, true), zbs::kFileNotFound) << code;
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Exists(), 0);

  // Creating codes make the file; a second Open is refused while open.
  EXPECT_EQ(missing.Open(zbsFile::kCreate, true), 0);
  EXPECT_EQ(missing.Open(zbsFile::kRead, true), zbs::kAlreadyOpen);
  EXPECT_EQ(missing.Close(), 0);
  EXPECT_EQ(missing.Exists(), 1);

  // A directory, or a file in a missing directory, cannot be opened.
  zbsFile dir(&st, tmp.path().c_str());
  EXPECT_EQ(dir.Open(zbsFile::kCreate, true), zbs::kOpenRefused);
  EXPECT_EQ(dir.Open(zbsFile::kRead, true), zbs::kFileNotFound);
  zbsFile deep(&st, (tmp / "no/such.dat").c_str());
  EXPECT_EQ(deep.Open(zbsFile::kCreate, true), zbs::kOpenRefused);
  EXPECT_EQ(st, 0);
}

// A pipe at the path (a return named on the command line, say) is refused
// at once by every open code, instead of blocking until someone writes.
TEST(File, APipeIsRefusedWithoutWaiting) {
  TempDir tmp;
  const std::string path = tmp / "return.tax";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  zbsStatus st = 0;
  zbsFile pipe(&st, path.c_str());
  for (std::uint16_t code : {zbsFile::kRead, zbsFile::kUpdate, zbsFile::kAppend, zbsFile::kCreate,
                             zbsFile::kUpdateCreate}) {
    EXPECT_EQ(pipe.Open(code, true), zbs::kOpenRefused) << code;
    EXPECT_FALSE(pipe.IsOpen());
  }
  struct stat info{};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // A regular file opened to be written anew is cut; appending keeps it.
  const std::string file = tmp / "text.dat";
  tmp.Write("text.dat", "old");
  zbsFile regular(&st, file.c_str());
  ASSERT_EQ(regular.Open(zbsFile::kAppend, true), 0);
  ASSERT_EQ(regular.Write("+", 1), 0);
  ASSERT_EQ(regular.Close(), 0);
  EXPECT_EQ(tmp.Read("text.dat"), "old+");
  ASSERT_EQ(regular.Open(zbsFile::kCreate, true), 0);
  ASSERT_EQ(regular.Write("new", 3), 0);
  ASSERT_EQ(regular.Close(), 0);
  EXPECT_EQ(tmp.Read("text.dat"), "new");
}

// A file rewritten in place holds exactly what was written, whatever it
// held before: shorter, longer or nothing; a device is written as it is.
TEST(File, RewrittenFileEndsWhereTheWritingEnded) {
  TempDir tmp;
  const std::string file = tmp / "request.txt";
  zbsStatus st = 0;
  zbsFile rewritten(&st, file.c_str());
  for (const std::string text : {"a longer first text", "short", "", "the third text, longest of all"}) {
    ASSERT_EQ(rewritten.Open(zbsFile::kRewrite, true), 0);
    ASSERT_EQ(rewritten.Write(text.data(), static_cast<std::uint32_t>(text.size())), 0);
    ASSERT_EQ(rewritten.Close(), 0);
    EXPECT_EQ(tmp.Read("request.txt"), text);
  }
  zbsFile null(&st, "/dev/null");
  ASSERT_EQ(null.Open(zbsFile::kRewrite, true), 0);
  ASSERT_EQ(null.Write("x", 1), 0);
  EXPECT_EQ(null.Close(), 0);
  EXPECT_EQ(st, 0);
}

TEST(File, FixedNamesAreFoundWhateverTheirCase) {
  TempDir tmp;
  tmp.Write("tprw98.dll", "lower");
  zbsStatus st = 0;
  zbsFile f(&st, (tmp / "TPRW98.DLL").c_str());
  EXPECT_EQ(f.Exists(), 1);
  ASSERT_EQ(f.Open(zbsFile::kRead, true), 0);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "lower");
  EXPECT_EQ(f.GetSize(), 5u);
  (void)f.Close();

  // Rewriting under another case replaces the existing file, not a twin.
  zbsFile w(&st, (tmp / "Tprw98.Dll").c_str());
  ASSERT_EQ(w.Open(zbsFile::kCreate, true), 0);
  EXPECT_EQ(w.Write("new", 3), 0);
  EXPECT_EQ(w.Close(), 0);
  EXPECT_EQ(tmp.Read("tprw98.dll"), "new");
  EXPECT_FALSE(std::filesystem::exists(tmp / "Tprw98.Dll"));
}

TEST(File, ReplaceFileSwapsWholeContentsAndLeavesNoTemporary) {
  TempDir tmp;
  tmp.Write("cache", "old contents");
  const std::string path = tmp / "cache";
  ASSERT_EQ(zbsReplaceFile(path.c_str(), "new", 3), 0);
  EXPECT_EQ(tmp.Read("cache"), "new");
  // A file that did not exist is created.
  ASSERT_EQ(zbsReplaceFile((tmp / "fresh").c_str(), "x", 1), 0);
  EXPECT_EQ(tmp.Read("fresh"), "x");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path())) ++entries;
  EXPECT_EQ(entries, 2);
  // A directory that does not exist fails and leaves nothing behind.
  EXPECT_NE(zbsReplaceFile((tmp / "missing/cache").c_str(), "x", 1), 0);
  EXPECT_EQ(zbsReplaceFile("", "x", 1), zbs::kEmptyPath);
  // A path ending in a separator names a folder, never a file.
  EXPECT_EQ(zbsReplaceFile((tmp.path() + "/").c_str(), "x", 1), zbs::kAccessDenied);
  EXPECT_EQ(zbsReplaceFile((tmp / "missing/").c_str(), "x", 1), zbs::kPathNotFound);
}

// A user with the right to save over another user's file (here the
// superuser) leaves it with its owner and group, as with its mode.
TEST(File, ReplaceFileKeepsTheOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
  TempDir tmp;
  tmp.Write("return.cv", "old");
  const std::string path = tmp / "return.cv";
  ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  ASSERT_EQ(zbsReplaceFile(path.c_str(), "new", 3), 0);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(tmp.Read("return.cv"), "new");
}

// A replacement keeps what the user set up around the file: its permission
// bits, a symbolic link to it, and a read-only file stays read-only; the
// temporary files of replacements that were stopped are cleared away.
TEST(File, ReplaceFileKeepsModeLinksAndReadOnlyFilesAndClearsStaleTemporaries) {
  TempDir tmp;
  tmp.Write("return.cv", "old");
  const std::string path = tmp / "return.cv";
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(zbsReplaceFile(path.c_str(), "new", 3), 0);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // Written through the link: the link stays, its target changes.
  const std::string link = tmp / "link.cv";
  ASSERT_EQ(symlink("return.cv", link.c_str()), 0);
  ASSERT_EQ(zbsReplaceFile(link.c_str(), "linked", 6), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(tmp.Read("return.cv"), "linked");

  // A read-only file is refused and left as it was.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(zbsReplaceFile(path.c_str(), "lost", 4), zbs::kAccessDenied);
  EXPECT_EQ(tmp.Read("return.cv"), "linked");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);

  // Temporaries of stopped replacements of this file go; others stay.
  tmp.Write(".return.cv.AbC123.tmp", "half");
  tmp.Write(".other.cv.AbC123.tmp", "not ours");
  tmp.Write(".return.cv.keep.tmp", "not our naming");
  ASSERT_EQ(zbsReplaceFile(path.c_str(), "again", 5), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp / ".return.cv.AbC123.tmp"));
  EXPECT_TRUE(std::filesystem::exists(tmp / ".other.cv.AbC123.tmp"));
  EXPECT_TRUE(std::filesystem::exists(tmp / ".return.cv.keep.tmp"));
  EXPECT_EQ(tmp.Read("return.cv"), "again");
}

// A new file is made only where none is: an existing one (or a link in its
// place) is refused and left alone. A written temporary then replaces a file
// whole, keeping its mode; a read-only file or a folder is refused before
// anything is renamed, and both files stay as they were.
TEST(File, NewFilesAndReplacementByAWrittenTemporary) {
  TempDir tmp;
  tmp.Write("~1234567.tmp", "someone else's");
  zbsStatus st = 0;
  zbsFile clash(&st, (tmp / "~1234567.tmp").c_str());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(clash.Open(zbsFile::kCreateNew, true), zbs::kFileExists);
  EXPECT_EQ(tmp.Read("~1234567.tmp"), "someone else's");
  ASSERT_EQ(symlink("elsewhere", (tmp / "~link.tmp").c_str()), 0);
  zbsFile link(&st, (tmp / "~link.tmp").c_str());
  EXPECT_EQ(link.Open(zbsFile::kCreateNew, true), zbs::kFileExists);
  zbsFile nowhere(&st, (tmp / "missing/~1.tmp").c_str());
  EXPECT_EQ(nowhere.Open(zbsFile::kCreateNew, true), zbs::kPathNotFound);
  zbsFile fresh(&st, (tmp / "~7654321.tmp").c_str());
  ASSERT_EQ(fresh.Open(zbsFile::kCreateNew, true), 0);
  struct stat made;
  ASSERT_EQ(stat((tmp / "~7654321.tmp").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  ASSERT_EQ(fresh.Write("new", 3), 0);
  ASSERT_EQ(fresh.SyncToDisk(), 0);
  ASSERT_EQ(fresh.Close(), 0);

  tmp.Write("return.tax", "old");
  const std::string path = tmp / "return.tax";
  const std::string temporary = tmp / "~7654321.tmp";
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(zbsReplaceWithFile(temporary.c_str(), path.c_str()), zbs::kAccessDenied);
  EXPECT_EQ(tmp.Read("return.tax"), "old");
  EXPECT_EQ(tmp.Read("~7654321.tmp"), "new");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  std::filesystem::create_directory(tmp / "folder.tax");
  EXPECT_EQ(zbsReplaceWithFile(temporary.c_str(), (tmp / "folder.tax").c_str()), zbs::kAccessDenied);
  EXPECT_EQ(zbsReplaceWithFile(temporary.c_str(), (tmp / "missing/r.tax").c_str()), zbs::kPathNotFound);
  EXPECT_EQ(tmp.Read("~7654321.tmp"), "new");
  ASSERT_EQ(zbsReplaceWithFile(temporary.c_str(), path.c_str()), 0);
  EXPECT_EQ(tmp.Read("return.tax"), "new");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(File, ReadExactReportsTheEnd) {
  TempDir tmp;
  tmp.Write("ten", "0123456789");
  zbsStatus st = 0;
  zbsFile f(&st, (tmp / "ten").c_str());
  ASSERT_EQ(f.Open(zbsFile::kRead, true), 0);
  char buf[16];
  std::uint32_t n = 0;
  EXPECT_EQ(f.ReadExact(buf, 4, &n), 0);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(f.Tell(), 4);
  EXPECT_EQ(f.ReadExact(buf, 16, &n), zbs::kEndOfFile);
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_EQ(f.ReadExact(buf, 1, &n), zbs::kEndOfFile);
  EXPECT_EQ(n, 0u);
  (void)f.Close();
  EXPECT_EQ(f.Tell(), 0);
  EXPECT_EQ(f.GetSize(), 10u);  // from the directory entry when closed
}

TEST(File, CopyFromCopiesBetweenTheHandlesPositions) {
  TempDir tmp;
  tmp.Write("src", "0123456789");
  zbsStatus st = 0;
  zbsFile src(&st, (tmp / "src").c_str());
  zbsFile dst(&st, (tmp / "dst").c_str());
  ASSERT_EQ(src.Open(zbsFile::kRead, true), 0);
  ASSERT_EQ(dst.Open(zbsFile::kCreate, true), 0);
  char buf[4];
  std::uint32_t n = 0;
  // Bytes still in either handle's buffer stay in order around the copy.
  ASSERT_EQ(src.ReadExact(buf, 2, &n), 0);
  ASSERT_EQ(dst.Write("ab", 2), 0);
  EXPECT_EQ(dst.CopyFrom(src, 5, &n), 0);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(dst.CopyFrom(src, 0, &n), 0);
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(dst.Write("cd", 2), 0);
  ASSERT_EQ(src.ReadExact(buf, 3, &n), 0);
  EXPECT_EQ(std::string(buf, 3), "789");
  // The source ends first.
  ASSERT_EQ(src.Seek(8, zbsFile::kFromStart), 0);
  EXPECT_EQ(dst.CopyFrom(src, 4, &n), zbs::kEndOfFile);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(dst.Close(), 0);
  EXPECT_EQ(tmp.Read("dst"), "ab23456cd89");
  EXPECT_EQ(dst.CopyFrom(src, 1, &n), zbs::kWriteFailed);  // closed

  // An appending handle is one the system does not copy into: nothing is
  // copied and the caller copies by itself.
  ASSERT_EQ(dst.Open(zbsFile::kAppend, true), 0);
  ASSERT_EQ(src.Seek(0, zbsFile::kFromStart), 0);
  EXPECT_EQ(dst.CopyFrom(src, 4, &n), zbs::kNotSupported);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(dst.Close(), 0);
  EXPECT_EQ(tmp.Read("dst"), "ab23456cd89");
}

TEST(File, TextModeReadsCrLfAsLf) {
  TempDir tmp;
  // 4095 bytes of filler put a CR LF pair across the run-time's first read.
  std::string body = std::string(4095, 'a') + "\r\nb\r\rc\r\n";
  tmp.Write("t.txt", body);
  zbsStatus st = 0;
  zbsFile f(&st, (tmp / "t.txt").c_str());
  ASSERT_EQ(f.Open(zbsFile::kRead, false), 0);
  std::string got(5000, '\0');
  std::uint32_t n = 0;
  EXPECT_EQ(f.ReadExact(got.data(), 5000, &n), zbs::kEndOfFile);
  got.resize(n);
  EXPECT_EQ(got, std::string(4095, 'a') + "\nb\r\rc\n");
}

TEST(File, UpdateModeSwitchesBetweenWritingAndReading) {
  TempDir tmp;
  zbsStatus st = 0;
  zbsFile f(&st, (tmp / "u.bin").c_str());
  ASSERT_EQ(f.Open(zbsFile::kUpdateCreate, true), 0);
  EXPECT_EQ(f.Write("abcdef", 6), 0);
  EXPECT_EQ(f.Seek(2, zbsFile::kFromStart), 0);
  char buf[2];
  std::uint32_t n = 0;
  EXPECT_EQ(f.ReadExact(buf, 2, &n), 0);
  EXPECT_EQ(std::string(buf, 2), "cd");
  EXPECT_EQ(f.Write("XY", 2), 0);  // switches direction without an explicit seek
  EXPECT_EQ(f.GetSize(), 6u);
  EXPECT_EQ(f.Seek(-3, zbsFile::kFromEnd), 0);
  EXPECT_EQ(f.Truncate(), 0);
  EXPECT_EQ(f.GetSize(), 3u);
  EXPECT_EQ(f.Seek(-1, zbsFile::kFromStart), zbs::kSeekFailed);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(tmp.Read("u.bin"), "abc");
}

TEST(File, DestructorClosesAndKeepsWrittenBytes) {
  TempDir tmp;
  {
    zbsStatus st = 0;
    zbsFile f(&st, (tmp / "left-open").c_str());
    ASSERT_EQ(f.Open(zbsFile::kCreate, true), 0);
    ASSERT_EQ(f.Write("kept", 4), 0);
  }
  EXPECT_EQ(tmp.Read("left-open"), "kept");
}

TEST(File, PathsAndEntries) {
  TempDir tmp;
  tmp.Write("r.tax", "12345");
  zbsStatus st = 0;
  zbsPath p(&st, (tmp / "r.tax").c_str());
  zbsFile f(&st, p);
  EXPECT_STREQ(f.GetDirectory(), tmp.path().c_str());
  EXPECT_STREQ(f.GetFileName(), "r.tax");
  zbsString full;
  EXPECT_EQ(f.GetFullPath(full), 0);
  EXPECT_EQ(std::string(full.GetText()), tmp / "r.tax");

  zbsDirEntry e;
  EXPECT_EQ(f.GetEntry(e), 0);
  EXPECT_STREQ(e.GetName(), "r");
  EXPECT_STREQ(e.GetExtension(), ".tax");
  EXPECT_EQ(e.GetSize(), 5u);
  EXPECT_EQ(e.IsDirectory(), 0);
  EXPECT_GT(e.GetTime().GetYear(), 2000);

  zbsFile gone(&st, (tmp / "gone").c_str());
  EXPECT_EQ(gone.GetEntry(e), zbs::kFileNotFound);

  zbsFile a(&st, "/x/Name"), b(&st, "/X/name"), c(&st, "/x/other");
  EXPECT_EQ(a.Compare(&b), 0);
  EXPECT_LT(a.Compare(&c), 0);
}

TEST(File, RenameRemoveAndCreateDirectory) {
  TempDir tmp;
  tmp.Write("old", "previous");
  tmp.Write("~new.tmp", "complete");
  // Renaming over an existing file replaces it in one step.
  EXPECT_EQ(RenameFile((tmp / "~new.tmp").c_str(), (tmp / "old").c_str()), 0);
  EXPECT_EQ(tmp.Read("old"), "complete");
  EXPECT_EQ(SyncDirectory(tmp.path().c_str()), 0);

  EXPECT_EQ(RenameFile((tmp / "absent").c_str(), (tmp / "x").c_str()), zbs::kFileNotFound);
  EXPECT_EQ(RemoveFile((tmp / "OLD").c_str()), 0);  // found without regard to case
  EXPECT_EQ(RemoveFile((tmp / "old").c_str()), zbs::kFileNotFound);

  EXPECT_EQ(CreateDirectoryPath((tmp / "sub").c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "sub"));
  EXPECT_EQ(CreateDirectoryPath((tmp / "sub").c_str()), zbs::kFileExists);
  // Only the last level is created.
  EXPECT_EQ(CreateDirectoryPath((tmp / "a/b").c_str()), zbs::kFileNotFound);
}

TEST(File, ReplacementThroughAUniqueTemporaryFile) {
  TempDir tmp;
  tmp.Write("return.tax", "old contents");
  zbsStatus st = 0;
  zbsFile a, b;
  ASSERT_EQ(a.CreateUnique(tmp.path().c_str(), "~", ".tmp"), 0);
  ASSERT_EQ(b.CreateUnique(tmp.path().c_str(), "~", ".tmp"), 0);
  EXPECT_STRNE(a.GetFileName(), b.GetFileName());
  EXPECT_EQ(a.CreateUnique(tmp.path().c_str(), "~", ".tmp"), zbs::kAlreadyOpen);
  EXPECT_STREQ(a.GetDirectory(), tmp.path().c_str());
  EXPECT_EQ(a.GetFileName()[0], '~');
  EXPECT_EQ(std::string(a.GetFileName()).substr(7), ".tmp");
  struct stat info;
  ASSERT_EQ(stat(a.GetFullPathText().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(a.Write("new contents", 12), 0);
  EXPECT_EQ(a.SyncToDisk(), 0);
  EXPECT_EQ(a.Close(), 0);
  EXPECT_EQ(tmp.Read("return.tax"), "old contents");  // untouched until the rename
  EXPECT_EQ(RenameFile(a.GetFullPathText().c_str(), (tmp / "return.tax").c_str()), 0);
  EXPECT_EQ(SyncDirectory(tmp.path().c_str()), 0);
  EXPECT_EQ(tmp.Read("return.tax"), "new contents");

  zbsFile bad;
  EXPECT_EQ(bad.CreateUnique((tmp / "missing").c_str(), "x", ""), zbs::kFileNotFound);
  EXPECT_EQ(bad.CreateUnique(tmp.path().c_str(), "a/b", ""), zbs::kBadArgument);
  EXPECT_EQ(st, 0);
}

TEST(File, PermissionErrorsMapToStatuses) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  TempDir tmp;
  std::filesystem::create_directory(tmp / "ro");
  tmp.Write("ro/f", "x");
  chmod((tmp / "ro").c_str(), 0555);
  EXPECT_EQ(RemoveFile((tmp / "ro/f").c_str()), zbs::kAccessDenied);
  zbsStatus st = 0;
  zbsFile f(&st, (tmp / "ro/new").c_str());
  EXPECT_EQ(f.Open(zbsFile::kCreate, true), zbs::kOpenRefused);
}

}  // namespace
