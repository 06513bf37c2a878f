/*
 * Builds a small form library and checks the list of state sets reachable from a form set, which
 * is kept in a profile-style cache file. A new list either accepts the cache, when its checksum
 * and version match, or rebuilds it from the library's search entries. That the cache is valid is
 * remembered statically, across list objects, so the tests reset it before they start.
 * CollectConversions then walks the cached names and turns them into the library's definitions.
 */
#include "interviewui/navigation/ztrStateReturnList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "platform/winini/profile.h"
#include "tests/support/library_fixture.h"
#include "tests/support/tempdir.h"

namespace {

// A federal form set and two state sets whose search entries lead from it.
std::string StateSet(const char* name, const char* title) {
  // The link is stored with the state, not with the federal set: the block names "FED" as the set
  // it leads from and carries the title that later appears as ConvName.
  return std::string("file \"") + name + "/" + name + ".FL1\"\n  group\n    formset " + name +
         "\n      number 2\n    end\n    block 3200 data word 7 byte 1 text \"FED\" text \"" + title +
         "\" byte 0 byte 0\n  end\nend\n";
}
const char* kFederal = R"(file "FED/FED.FL1"
  group
    formset FED
      number 1
      flags 0x10000
    end
  end
end
)";

class StateReturnListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The valid flag outlives each list object; without the reset, a test would take over the
    // state left by the one before and skip the check of its own file.
    ztrStateReturnList::Reset();
    folder.Build({fltest::LibraryFolder::Inline(kFederal), fltest::LibraryFolder::Inline(StateSet("CA", "California")),
                  fltest::LibraryFolder::Inline(StateSet("NY", "New York"))});
    zbsStatus loaded = 0;
    library = folder.Load({""}, &loaded);
    ASSERT_EQ(loaded, 0);
    ASSERT_NE(library->FindForm("CA"), nullptr);
  }
  void TearDown() override { ztrStateReturnList::Reset(); }

  std::string CachePath() const { return cache.path() + "/RNCACHE."; }
  std::string Value(const char* section, const char* key) const {
    char buffer[256] = {};
    GetPrivateProfileString(section, key, "", buffer, sizeof buffer, CachePath().c_str());
    return buffer;
  }
  // A cache file written by hand, with the library's own checksum unless
  // told otherwise.
  void WriteCache(const std::string& body, const std::string& version = "1", long sum = -1) const {
    // A negative sum stands for the library's real checksum. The stream is a temporary that closes
    // at the end of the statement, so the file is complete before a list reads it.
    std::ofstream(CachePath()) << "[Return Navigation]\nCheckSum="
                               << (sum < 0 ? std::to_string(library->GetFormFileSum()) : std::to_string(sum))
                               << "\nVersion=" << version << "\n" << body;
  }
  std::vector<std::string> Collect(const ztrStateReturnList& list, const char* name, bool follow) const {
    std::vector<zfdFormDefBase*> definitions;
    EXPECT_EQ(list.CollectConversions(name, &definitions, follow), 0);
    std::vector<std::string> names;
    for (zfdFormDefBase* d : definitions) names.push_back(d->GetName());
    return names;
  }

  fltest::LibraryFolder folder;
  std::unique_ptr<zfdFormLibrary> library;
  testsupport::TempDir cache;
};

TEST_F(StateReturnListTest, AMissingCacheIsBuiltFromTheLibrarysSearchEntries) {
  zbsStatus status = 0;
  ztrStateReturnList list(&status, library.get(), cache.path());
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(ztrStateReturnList::IsValid());
  EXPECT_EQ(ztrStateReturnList::GetCachePath(), CachePath());
  EXPECT_EQ(Value("Return Navigation", "CheckSum"), std::to_string(library->GetFormFileSum()));
  EXPECT_EQ(Value("Return Navigation", "Version"), "1");
  EXPECT_EQ(Value("FED", "NumConv"), "2");
  EXPECT_EQ(Value("CA", "ConvName"), "California");
  EXPECT_EQ(list.GetConversionCount("FED"), 2);
  EXPECT_EQ(Collect(list, "FED", true), (std::vector<std::string>{"CA", "NY"}));
  // A form set that leads nowhere.
  EXPECT_EQ(list.GetConversionCount("CA"), 0);
  EXPECT_TRUE(Collect(list, "CA", true).empty());
}

TEST_F(StateReturnListTest, AMatchingCacheIsTrustedAndAnyOtherIsRebuilt) {
  struct Case {
    const char* what;
    std::string version;
    long sum;
    bool trusted;
  } cases[] = {
      {"matching", "1", -1, true},
      {"checksum off", "1", 12345, false},
      {"version 2", "2", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ztrStateReturnList::Reset();
    // The handwritten file names only NY while the library would give CA and NY, so the collected
    // names show whether the file was used or rebuilt.
    WriteCache("[FED]\nNumConv=1\nConv0=NY\n", c.version, c.sum);
    zbsStatus status = 0;
    ztrStateReturnList list(&status, library.get(), cache.path());
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(ztrStateReturnList::IsValid());
    std::vector<std::string> expected = c.trusted ? std::vector<std::string>{"NY"} : std::vector<std::string>{"CA", "NY"};
    EXPECT_EQ(Collect(list, "FED", false), expected);
  }
  // Once valid, a run never checks the file again: it is not rebuilt.
  WriteCache("[FED]\nNumConv=1\nConv0=NY\n", "1", 12345);
  zbsStatus status = 0;
  ztrStateReturnList again(&status, library.get(), cache.path());
  // The wrong checksum is still in the file, which proves that the second list neither compared
  // nor rewrote it.
  EXPECT_EQ(Value("Return Navigation", "CheckSum"), "12345");
  EXPECT_EQ(Collect(again, "FED", false), (std::vector<std::string>{"NY"}));
}

// A set is not followed again while it is on the current path, but it may be followed anew on
// another branch. From FED the walk lists CA, then CA's FED and CA; it skips ZZ, lists NY, then
// NY's CA, and follows that CA once more to FED and CA, seven names in all.
TEST_F(StateReturnListTest, CyclesUnknownNamesAndOverlargeCountsEndTheWalk) {
  WriteCache(
      "[FED]\nNumConv=3\nConv0=CA\nConv1=ZZ\nConv2=NY\n"
      "[CA]\nNumConv=2\nConv0=FED\nConv1=CA\n"
      "[NY]\nNumConv=4294967295\nConv0=CA\n");
  zbsStatus status = 0;
  ztrStateReturnList list(&status, library.get(), cache.path());
  ASSERT_EQ(status, 0);
  // The stored 4294967295 is cut to 65535, the largest 16-bit value, instead of wrapping round.
  EXPECT_EQ(list.GetConversionCount("NY"), 65535);
  // ZZ is unknown; CA leads back to FED and to itself, which are listed
  // but not followed again; NY's count promises more than it holds.
  EXPECT_EQ(Collect(list, "FED", true), (std::vector<std::string>{"CA", "FED", "CA", "NY", "CA", "FED", "CA"}));
  EXPECT_EQ(Collect(list, "FED", false), (std::vector<std::string>{"CA", "NY"}));
  // A count that is no number reads as none.
  ztrStateReturnList::Reset();
  // Checksum and version match by default, so the file is accepted and its count of -3 is really
  // read, not replaced by a rebuild.
  WriteCache("[FED]\nNumConv=-3\nConv0=CA\n");
  ztrStateReturnList negative(&status, library.get(), cache.path());
  EXPECT_EQ(negative.GetConversionCount("FED"), 0);
}

}  // namespace
