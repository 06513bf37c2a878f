#include "calc/zCalcFormDataCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"
#include "formlib/zfdFormLibrary.h"
#include "returnmodel/ztfIndexTreeEntry.h"

using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

class FormDataCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(ENV_LIBRARY, dir.path(), fs::copy_options::recursive);
    zbsStatus st = 0;
    library = std::make_unique<zfdFormLibrary>(&st, zfdFormLibrary::kDefaultPattern, std::vector{dir.path()},
                                               dir.path(), 1);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(library->Load(), 0);
    set = library->FindForm("US1040");
    ASSERT_NE(set, nullptr);
  }
  // A group listing the named items.
  ztfIndexTreeEntry* Group(const std::vector<std::size_t>& which) {
    zbsStatus st = 0;
    ztfIndexTreeEntry* group = ztfIndexTreeEntry::Allocate(&st);
    EXPECT_EQ(st, 0);
    for (std::size_t i : which) EXPECT_EQ(group->AddItem(&items[i]), 0);
    return group;
  }

  TempDir dir;
  std::unique_ptr<zfdFormLibrary> library;
  zfdFormDefSet* set = nullptr;
  ztfIndexItem items[3] = {{0, "F1040"}, {1, "SCHA"}, {2, "SCHB"}};
};

TEST_F(FormDataCacheTest, FindGroupWantsMoreThanOneItemListingTheName) {
  zbsStatus st = 0;
  zCalcFormDataCache cache(&st, dir / "calc.cch", library.get());
  ASSERT_EQ(st, 0);
  const zfdFormDef* scha = set->Find("SCHA");
  ASSERT_NE(scha, nullptr);
  EXPECT_EQ(cache.FindGroup(set, scha), nullptr);

  ASSERT_EQ(cache.AddGroup(set, Group({1})), 0);  // alone: not a group
  ztfIndexTreeEntry* pair = Group({0, 2});
  ztfIndexTreeEntry* withScha = Group({2, 1});
  ASSERT_EQ(cache.AddGroup(set, pair), 0);
  ASSERT_EQ(cache.AddGroup(set, withScha), 0);
  EXPECT_EQ(cache.FindGroup(set, scha), withScha);
  EXPECT_EQ(cache.FindGroup(set, set->Find("F1040")), pair);
  EXPECT_EQ(cache.AddGroup(set, nullptr), zbs::kNullItem);
}

TEST_F(FormDataCacheTest, AcquireAndReleaseCountUses) {
  zbsStatus st = 0;
  zCalcFormDataCache cache(&st, dir / "calc.cch", library.get());
  EXPECT_EQ(cache.LoadFormSet(library.get(), 42), 0);
  EXPECT_EQ(cache.GetStamp(), 42u);
  EXPECT_EQ(cache.Acquire(nullptr), zbs::kNullItem);
  ASSERT_EQ(cache.Acquire(set), 0);
  ASSERT_EQ(cache.Acquire(set), 0);
  EXPECT_EQ(cache.GetUseCount(set), 2);
  cache.Release(set);
  cache.Release(set);
  cache.Release(set);
  EXPECT_EQ(cache.GetUseCount(set), 0);
}

}  // namespace
