// Definition caches of library folders that cannot take them are kept in the
// user's cache directory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "formlib/zfdDefinitionCache.h"
#include "tests/support/library_fixture.h"
#include "tests/support/tempdir.h"

using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;
using fltest::LibraryFolder;

class UserCache : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Build({LibraryFolder::Fixture("cached.formlib")});
    // A directory where the cache file belongs: the cache cannot be written
    // there (whoever runs the test, even with every permission).
    fs::create_directories(folder.Path("ctfcache/blocked"));
  }

  std::unique_ptr<zfdFormLibrary> Open(std::uint16_t buildFlag, const std::string& cacheDir, zbsStatus* loaded) {
    zbsStatus status = 0;
    auto library = std::make_unique<zfdFormLibrary>(&status, zfdFormLibrary::kDefaultPattern,
                                                    std::vector{folder.root}, folder.root, buildFlag);
    EXPECT_EQ(status, 0);
    library->SetUserCacheDirectory(cacheDir);
    *loaded = library->Load();
    return library;
  }

  LibraryFolder folder;
  TempDir user;
};

TEST_F(UserCache, UnwritableFolderKeepsItsCacheInTheUserDirectory) {
  const std::string cacheDir = user / "cache/calvarin";
  zbsStatus loaded = 1;
  auto cold = Open(1, cacheDir, &loaded);
  ASSERT_EQ(loaded, 0);
  EXPECT_EQ(cold->GetFilesReadCount(), 3u);
  const std::string copy = cold->GetUserCachePath(folder.root);
  ASSERT_EQ(fs::path(copy).parent_path(), fs::path(cacheDir));
  ASSERT_TRUE(fs::is_regular_file(copy));
  EXPECT_EQ(fs::status(cacheDir).permissions() & fs::perms::all, fs::perms::owner_all);
  cold.reset();

  // A start that trusts the caches finds the definitions in the user's copy.
  auto warm = Open(0, cacheDir, &loaded);
  ASSERT_EQ(loaded, 0);
  EXPECT_EQ(warm->GetFilesReadCount(), 0u);
  ASSERT_NE(warm->FindForm("US1040"), nullptr);
  EXPECT_EQ(warm->FindForm("US1040")->GetFormCount(), 3);
  warm.reset();

  // Once the folder takes its cache again, the user's copy goes.
  fs::remove_all(folder.Path("ctfcache"));
  fs::last_write_time(folder.Path("A.FL1"), fs::last_write_time(folder.Path("A.FL1")) + std::chrono::seconds(5));
  auto again = Open(1, cacheDir, &loaded);
  ASSERT_EQ(loaded, 0);
  EXPECT_EQ(again->GetFilesReadCount(), 1u);
  EXPECT_TRUE(fs::is_regular_file(folder.Path("ctfcache")));
  EXPECT_FALSE(fs::exists(copy));
}

TEST_F(UserCache, WithoutAUserDirectoryTheWriteFailureIsReported) {
  zbsStatus loaded = 0;
  Open(1, "", &loaded);
  EXPECT_NE(loaded, 0);
}

TEST(UserCachePath, DependsOnTheFolderOnly) {
  zbsStatus status = 0;
  zfdFormLibrary library(&status, zfdFormLibrary::kDefaultPattern, std::vector<std::string>{"/x"}, "/x", 0);
  EXPECT_EQ(library.GetUserCachePath("/lib/a"), "");
  library.SetUserCacheDirectory("/home/u/.cache/calvarin");
  const std::string a = library.GetUserCachePath("/lib/a");
  EXPECT_EQ(a.rfind("/home/u/.cache/calvarin/ctfcache-", 0), 0u) << a;
  EXPECT_EQ(a, library.GetUserCachePath("/lib/./a"));
  EXPECT_NE(a, library.GetUserCachePath("/lib/b"));
}

}  // namespace
