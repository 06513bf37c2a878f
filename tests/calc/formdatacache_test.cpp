/*
 * Checks a cache of form-set outlines that is backed by a file and stamped with the state of the
 * form library. Each test builds a small library in a folder and opens caches over one file path,
 * so a second cache in the same test acts as a later program start. LoadFormSet brings the file in
 * line with a stamp, Acquire and Release count the users of an outline, and a hold adds a user for
 * the length of a scope. Time comes from a counter in the fixture, which makes the order of
 * eviction repeatable.
 */
#include "calc/zCalcFormDataCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "returnmodel/index/ztfIndexTreeEntry.h"
#include "tests/support/library_fixture.h"

namespace {

namespace fs = std::filesystem;

// Three form sets; FED has two alternative wage forms (one outline node).
const char* const kLibrary = R"(file "CACHE.FL1"
  group
    formset FED
      number 1
    end
  end
  group
    formset ST1
      number 2
    end
  end
  group
    formset ST2
      number 3
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      kind 1
    end
    block 5000 texts
      "Main"
    end
  end
  group
    form WAGEA
      set FED 1
      number 2
      kind 2
    end
    block 5000 texts
      "Wages"
    end
  end
  group
    form WAGEB
      set FED 1
      number 3
      kind 2
    end
    block 5000 texts
      "Wages"
    end
  end
  group
    form STA
      set ST1 2
      number 1
      kind 1
    end
  end
  group
    form STB
      set ST2 3
      number 1
      kind 1
    end
  end
end
)";

// Owns the library and the folder that the caches work on. A cache gets a raw library pointer and
// a clock that captures the fixture, so it must end before the fixture does; the tests keep their
// caches local for that reason.
class FormDataCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Build({fltest::LibraryFolder::Inline(kLibrary)});
    zbsStatus loaded = 0;
    library = folder.Load({""}, &loaded);
    ASSERT_EQ(loaded, 0);
    fed = library->FindForm("FED");
    st1 = library->FindForm("ST1");
    st2 = library->FindForm("ST2");
    ASSERT_NE(fed, nullptr);
    ASSERT_NE(st1, nullptr);
    ASSERT_NE(st2, nullptr);
    path = folder.Path("calc.cch");
  }
  // Opens a new cache over the same path each time. Nothing stays in memory from an earlier one,
  // so whatever a second cache knows without writing came from the file.
  std::unique_ptr<zCalcFormDataCache> Cache() {
    zbsStatus st = 0;
    auto cache = std::make_unique<zCalcFormDataCache>(&st, path, library.get());
    EXPECT_EQ(st, 0);
    // The clock reads the member at the moment of the call, so a test moves time on by raising the
    // counter after the cache exists.
    cache->SetClock([this] { return now; });
    return cache;
  }

  fltest::LibraryFolder folder;
  std::unique_ptr<zfdFormLibrary> library;
  zfdFormDefSet* fed = nullptr;
  zfdFormDefSet* st1 = nullptr;
  zfdFormDefSet* st2 = nullptr;
  std::string path;
  std::uint32_t now = 1000;
};

TEST_F(FormDataCacheTest, TheFileIsWrittenOncePerLibraryStampAndRebuiltWhenDamaged) {
  {
    auto cache = Cache();
    ASSERT_EQ(cache->LoadFormSet(library.get(), 42), 0);
    EXPECT_EQ(cache->GetWriteCount(), 1u);
    EXPECT_EQ(cache->GetStamp(), 42u);
  }
  // Taken while the stamp is 42 and compared at the end with a file stamped 43, so the check also
  // relies on the stamp not altering the file's length.
  const auto size = fs::file_size(path);
  {
    // A second start with the same library writes nothing.
    auto cache = Cache();
    ASSERT_EQ(cache->LoadFormSet(library.get(), 42), 0);
    EXPECT_EQ(cache->GetWriteCount(), 0u);
    ASSERT_EQ(cache->Acquire(fed), 0);
    // MAIN makes one node, and WAGEA and WAGEB share the other, so three forms give a count of 2.
    EXPECT_EQ(cache->GetOutline(fed)->GetNodeCount(), 2);
    EXPECT_EQ(cache->GetWriteCount(), 0u);
  }
  {
    // Another library stamp: written again.
    auto cache = Cache();
    ASSERT_EQ(cache->LoadFormSet(library.get(), 43), 0);
    EXPECT_EQ(cache->GetWriteCount(), 1u);
  }
  // A cut file is not trusted: written again, and whole.
  fs::resize_file(path, size - 3);
  {
    auto cache = Cache();
    ASSERT_EQ(cache->LoadFormSet(library.get(), 43), 0);
    EXPECT_EQ(cache->GetWriteCount(), 1u);
  }
  EXPECT_EQ(fs::file_size(path), size);
}

// Acquire alone is enough to build the outline and write the file; a caller need not have loaded
// the form set first.
TEST_F(FormDataCacheTest, AnOutlineMissingFromTheFileIsBuiltAndTheFileWritten) {
  auto cache = Cache();  // no file yet, and LoadFormSet not called
  ASSERT_EQ(cache->Acquire(fed), 0);
  EXPECT_EQ(cache->GetUseCount(fed), 1);
  EXPECT_EQ(cache->GetWriteCount(), 1u);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(cache->Acquire(nullptr), zbs::kNullItem);
}

// Outlines in use are kept however many there are, while those out of use are dropped by time of
// release, not by time of acquiring.
TEST_F(FormDataCacheTest, UnusedOutlinesAreEvictedEarliestReleasedFirst) {
  auto cache = Cache();
  ASSERT_EQ(cache->LoadFormSet(library.get(), 7), 0);
  for (zfdFormDefSet* set : {fed, st1, st2}) ASSERT_EQ(cache->Acquire(set), 0);
  EXPECT_EQ(cache->GetEntryCount(), 3);  // all in use: none goes
  // The releases fall at 1001, 1002 and 1003 for ST1, FED and ST2. The order differs from that of
  // the acquiring loop, so an eviction by age of entry would drop FED and fail the checks below.
  for (zfdFormDefSet* set : {st1, fed, st2}) {
    ++now;
    cache->Release(set);
  }
  // ST1 was released first and went when the third fell out of use.
  EXPECT_EQ(cache->GetEntryCount(), 2);
  EXPECT_EQ(cache->GetOutline(st1), nullptr);
  EXPECT_NE(cache->GetOutline(fed), nullptr);
  EXPECT_NE(cache->GetOutline(st2), nullptr);

  // Acquired twice, released once: stays, and makes room by dropping the
  // earliest released of the others.
  ASSERT_EQ(cache->Acquire(st1), 0);
  ASSERT_EQ(cache->Acquire(st1), 0);
  // With ST1 back there would be three outlines again. FED was released at 1002 and ST2 at 1003,
  // so FED is the one to go.
  EXPECT_EQ(cache->GetOutline(fed), nullptr);
  cache->Release(st1);
  EXPECT_EQ(cache->GetUseCount(st1), 1);
  EXPECT_EQ(cache->GetEntryCount(), 2);
  EXPECT_EQ(cache->GetCurrent(), cache->GetOutline(st1));
}

TEST_F(FormDataCacheTest, GroupsHoldsAndCounts) {
  auto cache = Cache();
  ASSERT_EQ(cache->LoadFormSet(library.get(), 7), 0);
  EXPECT_EQ(cache->FindGroup(fed, fed->Find("WAGEA")), nullptr);  // not cached yet
  {
    zbsStatus st = 0;
    // A hold does not load anything: over a form set that is not cached it reports a status and
    // its walk is empty.
    zCalcFormDataHold none(&st, fed, cache.get());
    EXPECT_EQ(st, zcalc::kNoCachedEntry);
    EXPECT_EQ(none.First(), nullptr);
  }
  ASSERT_EQ(cache->Acquire(fed), 0);
  // The group is found through either member; WAGEB leads to the node that also holds WAGEA, hence
  // two items.
  ztfIndexTreeEntry* group = cache->FindGroup(fed, fed->Find("WAGEB"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetItemCount(), 2);
  EXPECT_EQ(cache->FindGroup(fed, fed->Find("MAIN")), nullptr);  // stands alone

  {
    zbsStatus st = 0;
    zCalcFormDataHold hold(&st, fed, cache.get());
    ASSERT_EQ(st, 0);
    // One use comes from Acquire and one from the hold.
    EXPECT_EQ(cache->GetUseCount(fed), 2);
    int groups = 0;
    for (ztfIndexTreeEntry* g = hold.First(); g != nullptr; g = hold.Next()) ++groups;
    EXPECT_EQ(groups, 2);
    // Released by the form set, yet kept while held.
    cache->Release(fed);
    // After the release above, the hold is FED's last user. Bringing two more outlines in and out
    // of use gives the cache reason to evict, and FED must survive it.
    for (zfdFormDefSet* set : {st1, st2}) {
      ASSERT_EQ(cache->Acquire(set), 0);
      cache->Release(set);
    }
    EXPECT_NE(cache->GetOutline(fed), nullptr);
  }
  // The end of the scope gave back the hold's use, which was the last one.
  EXPECT_EQ(cache->GetUseCount(fed), 0);
  EXPECT_EQ(cache->CountForms(nullptr), zbs::kNullItem);
}

}  // namespace
