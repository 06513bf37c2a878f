// Folder loads through the definition cache: reuse, changed, new and removed
// files, damaged caches and the build flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formlib/status.h"
#include "formlib/zfdDefinitionCache.h"
#include "tests/support/library_fixture.h"

namespace {

namespace fs = std::filesystem;
using fltest::LibraryFolder;

class DefinitionCache : public ::testing::Test {
 protected:
  void SetUp() override { folder.Build({LibraryFolder::Fixture("cached.formlib")}); }

  std::unique_ptr<zfdFormLibrary> Open(std::uint16_t buildFlag, zbsStatus* loaded) {
    zbsStatus status = 0;
    auto library =
        std::make_unique<zfdFormLibrary>(&status, zfdFormLibrary::kDefaultPattern, std::vector{folder.root}, folder.root, buildFlag);
    EXPECT_EQ(status, 0);
    *loaded = library->Load();
    return library;
  }
  // Opens with the build flag set and expects success.
  std::unique_ptr<zfdFormLibrary> OpenOk(std::uint16_t buildFlag = 1) {
    zbsStatus status = 0;
    auto library = Open(buildFlag, &status);
    EXPECT_EQ(status, 0);
    return library;
  }
  // Overwrites a library file with other bytes, keeping its time, so that
  // only a read of the file can notice.
  void Scramble(const std::string& name) {
    const auto time = fs::last_write_time(folder.Path(name));
    folder.WriteFile(name, std::vector<std::uint8_t>(64, 0xEE));
    fs::last_write_time(folder.Path(name), time);
  }
  void Touch(const std::string& name, int seconds) {
    fs::last_write_time(folder.Path(name), fs::last_write_time(folder.Path(name)) + std::chrono::seconds(seconds));
  }
  static std::string Sources(const zfdFormDefBase* def) {
    std::string text;
    for (std::uint16_t i = 0; i < def->GetSourceCount(); ++i)
      text += fs::path(def->GetSource(i)->GetFile()->GetPath()).filename().string() + ":" +
              std::to_string(def->GetSource(i)->GetGroup()) + " ";
    return text;
  }

  LibraryFolder folder;
};

TEST_F(DefinitionCache, WarmLoadReadsNoLibraryFile) {
  auto cold = OpenOk();
  EXPECT_EQ(cold->GetFilesReadCount(), 3u);
  ASSERT_TRUE(fs::exists(folder.Path("ctfcache")));
  const std::uint32_t sum = cold->GetFormFileSum();
  EXPECT_NE(sum, 0u);
  cold.reset();

  // Every library file is unreadable now; the cache alone gives the
  // definitions with all their values and sources.
  for (const char* name : {"A.FL1", "B.FL1", "C.FL1"}) Scramble(name);
  auto warm = OpenOk();
  EXPECT_EQ(warm->GetFilesReadCount(), 0u);
  EXPECT_EQ(warm->GetFileCount(), 3);
  EXPECT_EQ(warm->GetFormFileSum(), sum);
  zfdFormDefSet* set = warm->FindForm("US1040");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetNumber(), 2);
  EXPECT_EQ(set->GetRecordId(), 18500);
  EXPECT_EQ(set->GetFormCount(), 3);
  zfdFormDef* form = set->Find("F1040");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetNumber(), 7);
  EXPECT_EQ(form->GetKind(), 2);
  EXPECT_EQ(form->GetMaxCopies(), 3);
  EXPECT_EQ(form->GetFlags(), 0x1000);
  EXPECT_EQ(form->GetRecordId(), 18000);
  EXPECT_EQ(Sources(form), "A.FL1:2 B.FL1:2 ");
  zfdFormDef* range = set->Find("SCHB");
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->GetRangeFlag(), 1);
  EXPECT_EQ(range->GetRecordId(), 11000);
}

TEST_F(DefinitionCache, CachedFormOfThe11000RangeReadsItsDirectory) {
  OpenOk();
  auto warm = OpenOk();
  EXPECT_EQ(warm->GetFilesReadCount(), 0u);
  zfdFormDef* range = warm->FindForm("US1040")->Find("SCHB");
  ASSERT_EQ(range->Lock(), 0);
  EXPECT_EQ(range->GetFieldCount(), 2);
  (void)range->Unlock();
}

TEST_F(DefinitionCache, TouchedFileIsReadAlone) {
  OpenOk();
  Touch("B.FL1", 5);
  Scramble("A.FL1");
  Scramble("C.FL1");
  auto library = OpenOk();
  EXPECT_EQ(library->GetFilesReadCount(), 1u);
  zfdFormDef* form = library->FindForm("US1040")->Find("F1040");
  ASSERT_NE(form, nullptr);
  // The re-read short record attaches again behind the cached full one.
  EXPECT_EQ(Sources(form), "A.FL1:2 B.FL1:2 ");
  EXPECT_NE(library->FindForm("US1040")->Find("SCHA"), nullptr);
  // The cache was rewritten: the next start reads nothing.
  EXPECT_EQ(OpenOk()->GetFilesReadCount(), 0u);
}

TEST_F(DefinitionCache, RemovedFileIsDroppedAndNewFileRead) {
  OpenOk();
  fs::remove(folder.Path("A.FL1"));
  fs::copy_file(folder.Path("C.FL1"), folder.Path("D.FL1"));
  auto library = OpenOk();
  EXPECT_EQ(library->GetFilesReadCount(), 1u);  // D.FL1
  EXPECT_EQ(library->GetFileCount(), 3);
  zfdFormDefSet* set = library->FindForm("US1040");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetRecordId(), 0);  // its record was in the removed file
  zfdFormDef* form = set->Find("F1040");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Sources(form), "B.FL1:2 ");
  EXPECT_EQ(form->GetRecordId(), 0);
  // The full record read last becomes the first source.
  EXPECT_EQ(Sources(set->Find("SCHB")), "D.FL1:1 C.FL1:1 ");

  auto again = OpenOk();
  EXPECT_EQ(again->GetFilesReadCount(), 0u);
  EXPECT_EQ(Sources(again->FindForm("US1040")->Find("F1040")), "B.FL1:2 ");
}

TEST_F(DefinitionCache, DamagedCacheIsRebuilt) {
  OpenOk();
  std::vector<std::uint8_t> good = folder.ReadFile("ctfcache");
  ASSERT_GT(good.size(), 40u);
  std::vector<std::uint8_t> badSignature = good;
  badSignature[3] = '1';
  const std::vector<std::vector<std::uint8_t>> damaged = {
      badSignature, std::vector<std::uint8_t>(good.begin(), good.begin() + 30), {}};
  for (const auto& bytes : damaged) {
    folder.WriteFile("ctfcache", bytes);
    auto library = OpenOk(0);  // a damaged cache is rebuilt even with the flag clear
    EXPECT_EQ(library->GetFilesReadCount(), 3u);
    EXPECT_EQ(library->FindForm("US1040")->GetFormCount(), 3);
    EXPECT_EQ(folder.ReadFile("ctfcache"), good);
  }
}

TEST_F(DefinitionCache, BuildFlagClearStillComparesTheFolderWithTheCache) {
  // Without a cache the folder is read and its cache written, as with the
  // flag set: the next start need not be told to rebuild.
  auto first = OpenOk(0);
  EXPECT_EQ(first->GetFilesReadCount(), 3u);
  EXPECT_TRUE(fs::exists(folder.Path("ctfcache")));
  first.reset();

  // Nothing changed: nothing is read.
  EXPECT_EQ(OpenOk(0)->GetFilesReadCount(), 0u);

  // A removed file is noticed: its definitions go with it.
  fs::remove(folder.Path("C.FL1"));
  auto after = OpenOk(0);
  EXPECT_EQ(after->GetFilesReadCount(), 0u);
  EXPECT_EQ(after->GetFileCount(), 2);
  EXPECT_EQ(after->FindForm("US1040")->Find("SCHB"), nullptr);
}

TEST_F(DefinitionCache, PackedTimesPast2029DoNotForceRebuilds) {
  // A file dated 2031 packs to a wrapped value; as long as the file keeps
  // its time, later starts take it from the cache.
  std::tm local{};
  local.tm_year = 131, local.tm_mon = 6, local.tm_mday = 1, local.tm_isdst = -1;
  const auto when = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&local)));
  for (const char* name : {"A.FL1", "B.FL1", "C.FL1"}) fs::last_write_time(folder.Path(name), when);
  EXPECT_EQ(OpenOk()->GetFilesReadCount(), 3u);
  EXPECT_EQ(OpenOk()->GetFilesReadCount(), 0u);
}

}  // namespace
