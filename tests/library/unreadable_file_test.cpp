// A library file that cannot be read (its read permission taken away) while
// the folder's definition cache is current: the library names it when it
// opens, and a return loaded after it became unreadable says which form's
// definition could not be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "tests/library/default_return.h"
#include "tests/support/memstream.h"

namespace {

constexpr uid_t kUser = 65534;  // nobody

// The superuser reads any file: the test runs as an ordinary user for the
// scope, given back on leaving it.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() : m_changed(geteuid() == 0 && seteuid(kUser) == 0) {}
  ~AsOrdinaryUser() {
    if (m_changed) {
      EXPECT_EQ(seteuid(0), 0);
    }
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
  // False when the permission bits would not stop the test's reads.
  bool Effective() const { return geteuid() != 0; }
  // False when a folder above `folder` is closed to the user, so that the
  // library cannot be reached at all.
  static bool Reaches(const std::filesystem::path& folder) { return access(folder.c_str(), X_OK) == 0; }

 private:
  bool m_changed;
};

class UnreadableLibraryFile : public DefaultReturnTest {
 protected:
  void SetUp() override {
    DefaultReturnTest::SetUp();
    w2 = folder / "FED" / "W2.FL1";
    ASSERT_TRUE(std::filesystem::exists(w2));
    ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 F1040.L6A=1 W2#1.BOX1=30000"));
    ASSERT_EQ(Drain(), 0);
    testsupport::BinaryOut out;
    ASSERT_EQ(ret->Save(&out, nullptr, 0, 1), 0);
    saved.assign(out.Data().begin(), out.Data().end());
    queue.reset();
    engine.reset();
    // The library belongs to the ordinary user, who may read (and write the
    // caches of) all of it but the one file.
    if (geteuid() == 0) {
      // The test's own temporary folder is the superuser's: the ordinary
      // user may pass through it to the library.
      std::filesystem::permissions(folder.parent_path(),
                                   std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
                                   std::filesystem::perm_options::add);
      ASSERT_EQ(chown(folder.c_str(), kUser, kUser), 0);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        ASSERT_EQ(chown(entry.path().c_str(), kUser, kUser), 0);
    }
  }
  void TearDown() override {
    std::filesystem::permissions(w2, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    DefaultReturnTest::TearDown();
  }
  void TakeReadPermission() { ASSERT_EQ(chmod(w2.c_str(), 0), 0); }

  std::filesystem::path w2;
  std::vector<std::uint8_t> saved;
};

TEST_F(UnreadableLibraryFile, TheLibraryNamesItWhenItOpens) {
  ASSERT_NO_FATAL_FAILURE(TakeReadPermission());
  AsOrdinaryUser user;
  if (!user.Effective()) GTEST_SKIP() << "the permission bits do not stop this user's reads";
  if (!user.Reaches(folder)) GTEST_SKIP() << "a folder above the library is closed to an ordinary user";
  testsupport::LibraryReturn opened;
  EXPECT_EQ(testsupport::OpenLibraryReturn(folder, &opened), zbs::kAccessDenied);
  ASSERT_NE(opened.engine, nullptr);
  ASSERT_NE(opened.engine->GetFormLibrary(), nullptr);
  EXPECT_EQ(opened.engine->GetFormLibrary()->GetFailedFile(), w2.string());
  opened.engine.reset();
}

// The file goes unreadable after the library opened: the load of a return
// with the queue listening fails cleanly and names the form.
TEST_F(UnreadableLibraryFile, TheReturnsLoadNamesTheFormWhoseDefinitionCannotBeRead) {
  AsOrdinaryUser user;
  if (!user.Effective()) GTEST_SKIP() << "the permission bits do not stop this user's reads";
  if (!user.Reaches(folder)) GTEST_SKIP() << "a folder above the library is closed to an ordinary user";
  testsupport::LibraryReturn opened;
  ASSERT_EQ(testsupport::OpenLibraryReturn(folder, &opened), 0);
  engine = std::move(opened.engine);
  zbsStatus st = 0;
  queue = std::make_unique<zCalcQueue>(&st, engine.get());
  ASSERT_EQ(st, 0);
  ASSERT_EQ(queue->Listen(engine.get()), 0);
  ASSERT_NO_FATAL_FAILURE(TakeReadPermission());

  auto* loaded = new ztfTaxReturn(&st, engine.get());
  testsupport::BinaryIn in(testsupport::Bytes(saved.begin(), saved.end()));
  ASSERT_EQ(loaded->AttachFile(&in), 0);
  ASSERT_EQ(loaded->LoadFromFile(), 0);
  ztfFormSetInfoList infos;
  ASSERT_EQ(loaded->ReadFormSetInfos(&infos), 0);
  ASSERT_EQ(infos.GetCount(), 1);
  zbsId8 failed;
  EXPECT_FALSE(ztf::IsFormSetLoaded(loaded->LoadFormSet(infos.GetAt(0), &failed, 0, 0)));
  EXPECT_EQ(failed, zbsId8("W2"));
  EXPECT_EQ(loaded->GetFormSetCount(), 0);
  loaded->DetachFile(&st);
  delete loaded;
  queue.reset();
  engine.reset();
}

}  // namespace
