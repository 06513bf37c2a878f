/*
 * Opens small indexed record files through handles and checks what the handles share. A test
 * writes its files into a temporary directory, opens them and reads records back, while the use
 * counts and the cache count show what stays open behind the handles. The cache is reached through
 * static functions and outlives a single test, so the fixture empties it before and after a test
 * body. Handles have to be closed before CloseUnused, or their files stay in the cache.
 */
#include "foundation/zbsResourceFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/zbsMemBlock.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsPtrArray.h"
#include "xprf_fixture.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

class ResourceFileTest : public ::testing::Test {
 protected:
  // The tests compare the cache count with exact numbers such as 39 and 41, which hold only from
  // an empty start.
  void SetUp() override {
    ASSERT_EQ(zbsResourceFile::CloseUnused(), 0);
    ASSERT_EQ(zbsResourceFile::GetCachedCount(), 0);
  }
  void TearDown() override { EXPECT_EQ(zbsResourceFile::CloseUnused(), 0); }

  // The ofstream is a temporary that is destroyed at the end of its statement, so the bytes are
  // flushed and the file is closed before the caller opens the path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = (fs::path(dir) / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The record's text is the file's own name, so a later read tells which file served it.
  std::string WriteSimple(const std::string& name) { return Write(name, XprfBytes::Make(0, {{1, 1, name}})); }

  // Uses EXPECT_EQ because ASSERT_EQ returns without a value and so cannot be used in a function
  // that returns one.
  static zbsPath PathOf(const std::string& text) {
    zbsStatus st = 0;
    zbsPath p(&st, text.c_str());
    EXPECT_EQ(st, 0);
    return p;
  }

  static bool IsCached(const std::string& path) {
    for (std::uint16_t i = 0; i < zbsResourceFile::GetCachedCount(); ++i) {
      if (zbsResourceFile::GetCachedAt(i)->GetFullPathText() == path) return true;
    }
    return false;
  }

  // The bytes are copied out between Lock and Unlock, and a null pointer from Lock gives an empty
  // string.
  static std::string Text(zbsMemBlock& b) {
    const char* p = static_cast<const char*>(b.Lock());
    std::string s = p ? std::string(p, b.GetSize()) : std::string();
    b.Unlock();
    return s;
  }

  // Must stay above dir, whose initializer calls temp.path(); members are initialized in
  // declaration order.
  testsupport::TempDir temp;
  std::string dir = temp.path();
};

TEST_F(ResourceFileTest, HandlesShareOneCachedFileInEitherByteOrder) {
  // The flag on {5, 2} makes a key that the index lists but that has no record behind it.
  const std::vector<XprfTestRecord> records = {{5, 1, "alpha"}, {5, 2, "", true}, {6, 0, std::string(250, 'z')}};
  for (std::uint8_t order : {0, 1}) {
    SCOPED_TRACE(order);
    const std::string path = Write("order" + std::to_string(order) + ".bin", XprfBytes::Make(order, records, 77));
    zbsStatus st = 0;
    zbsResourceFile a(&st, PathOf(path));
    zbsResourceFile b(&st, PathOf(path));
    ASSERT_EQ(st, 0);
    zbsMemBlock block;
    std::uint16_t found = 9;
    // A handle built with a path is not open yet: reads, queries and Close report kResourceNotOpen
    // until Open succeeds.
    EXPECT_EQ(a.ReadRecord(&block, 5, 1), zbs::kResourceNotOpen);
    EXPECT_EQ(a.HasRecord(&found, 5, 1), zbs::kResourceNotOpen);
    EXPECT_EQ(a.Close(), zbs::kResourceNotOpen);

    ASSERT_EQ(a.Open(), 0);
    EXPECT_EQ(a.Open(), zbs::kAlreadyOpen);
    ASSERT_EQ(b.Open(), 0);
    // Both handles were given the same path, so they must point to one data object with a use
    // count of 2, not to two copies.
    ASSERT_EQ(a.GetData(), b.GetData());
    EXPECT_EQ(a.GetData()->GetUseCount(), 2);
    EXPECT_EQ(a.GetData()->GetHeaderValue(), 77);
    // Order 1 is the swapped one. The other checks are the same in both rounds, so the byte order
    // must not show in keys, header value or records.
    EXPECT_EQ(a.GetData()->IsSwapped(), order == 1);

    ASSERT_EQ(a.ReadRecord(&block, 5, 1), 0);
    EXPECT_EQ(Text(block), "alpha");
    ASSERT_EQ(b.ReadRecord(&block, 6, 0), 0);
    EXPECT_EQ(Text(block), std::string(250, 'z'));
    EXPECT_EQ(a.ReadRecord(&block, 5, 2), zbs::kRecordNotFound);
    EXPECT_EQ(a.ReadRecord(&block, 7, 0), zbs::kRecordNotFound);
    ASSERT_EQ(a.HasRecord(&found, 5, 1), 0);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(a.HasRecord(&found, 5, 2), 0);
    EXPECT_EQ(found, 0);  // listed without a record

    zbsPtrArray keys;
    ASSERT_EQ(a.GetData()->GetKeys(&keys), 0);
    ASSERT_EQ(keys.GetCount(), 3);
    auto* k = static_cast<zbsResourceKey*>(keys.GetAt(1));
    EXPECT_EQ(k->id, 5);
    EXPECT_EQ(k->subId, 2);
    keys.DeleteAll();
    EXPECT_EQ(a.GetData()->WriteIndex(), zbs::kAccessDenied);

    ASSERT_EQ(a.Close(), 0);
    ASSERT_EQ(b.Close(), 0);
    // Released but kept open for reuse, until unused files are closed.
    ASSERT_TRUE(IsCached(path));
    // Index 0 is this round's file because the round started with an empty cache: SetUp emptied it
    // for the first round and CloseUnused for the second.
    EXPECT_EQ(zbsResourceFile::GetCachedAt(0)->GetUseCount(), 0);
    ASSERT_EQ(zbsResourceFile::CloseUnused(), 0);
    EXPECT_FALSE(IsCached(path));
  }
}

// The numbers turn on a limit of 40 entries. A released file stays cached only when fewer than 40
// are present; an Open at 40 closes the unused file released longest ago, and if there is none the
// cache grows past the limit.
TEST_F(ResourceFileTest, FullCacheClosesTheFileReleasedLongestAgo) {
  std::vector<std::string> paths;
  std::vector<std::unique_ptr<zbsResourceFile>> handles;
  for (int i = 0; i < 44; ++i) {
    paths.push_back(WriteSimple("f" + std::to_string(i)));
    handles.push_back(std::make_unique<zbsResourceFile>());
    zbsStatus st = 0;
    zbsPath p = PathOf(paths.back());
    ASSERT_EQ(handles.back()->SetPath(p), 0);
    ASSERT_EQ(st, 0);
  }
  for (int i = 0; i <= 40; ++i) ASSERT_EQ(handles[i]->Open(), 0);
  EXPECT_EQ(zbsResourceFile::GetCachedCount(), 41);  // all in use: the cache grows

  ASSERT_EQ(handles[5]->Close(), 0);  // 41 entries: closed at once
  EXPECT_FALSE(IsCached(paths[5]));
  // Exactly 40 entries are left here, still too many to keep a released file, so the count falls
  // to 39.
  ASSERT_EQ(handles[7]->Close(), 0);
  EXPECT_FALSE(IsCached(paths[7]));
  ASSERT_EQ(handles[3]->Close(), 0);  // 39 entries: kept
  ASSERT_EQ(handles[9]->Close(), 0);
  EXPECT_TRUE(IsCached(paths[3]));
  EXPECT_TRUE(IsCached(paths[9]));
  EXPECT_EQ(zbsResourceFile::GetCachedCount(), 39);

  ASSERT_EQ(handles[41]->Open(), 0);  // 40 entries
  ASSERT_EQ(handles[42]->Open(), 0);  // room made: 3 was released before 9
  EXPECT_FALSE(IsCached(paths[3]));
  EXPECT_TRUE(IsCached(paths[9]));
  EXPECT_EQ(zbsResourceFile::GetCachedCount(), 40);

  // Taking 9 back into use leaves no released file in the cache, which is what forces the next
  // Open to grow it to 41.
  ASSERT_EQ(handles[9]->Open(), 0);  // reused from the cache, in use again
  EXPECT_EQ(zbsResourceFile::GetCachedCount(), 40);
  ASSERT_EQ(handles[43]->Open(), 0);  // nothing unused to close: grows
  EXPECT_EQ(zbsResourceFile::GetCachedCount(), 41);
  zbsMemBlock block;
  ASSERT_EQ(handles[9]->ReadRecord(&block, 1, 1), 0);
  EXPECT_EQ(Text(block), "f9");

  // Handles 3, 5 and 7 are already closed, and a second Close would report kResourceNotOpen.
  for (auto& h : handles) {
    if (h->IsOpen()) {
      ASSERT_EQ(h->Close(), 0);
    }
  }
  ASSERT_EQ(zbsResourceFile::CloseUnused(), 0);
  EXPECT_EQ(zbsResourceFile::GetCachedCount(), 0);
}

TEST_F(ResourceFileTest, BadFilesGiveStatusesAndStayOutOfTheCache) {
  const auto good = XprfBytes::Make(1, {{5, 1, "abc"}});
  auto badSignature = good;
  badSignature[1] = 'Q';
  auto badOrder = good;  // the first key becomes {0, 0}
  for (std::size_t i = 16; i < 20; ++i) badOrder[i] = 0;
  // The two cut files differ in status. Ten bytes end before the first key at byte 16 and give
  // kEndOfFile; 24 bytes include that key but cut the index after it, which gives kCorrupt.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    zbsStatus status;
  } cases[] = {
      {"short", std::vector<std::uint8_t>(good.begin(), good.begin() + 10), zbs::kEndOfFile},
      {"signature", badSignature, zbs::kCorrupt},
      {"first key {0, 0}", badOrder, zbs::kCorrupt},
      {"index cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 24), zbs::kCorrupt},
  };
  for (const auto& c : cases) {
    zbsStatus st = 0;
    zbsResourceFile f(&st, PathOf(Write(c.name, c.bytes)));
    EXPECT_EQ(f.Open(), c.status) << c.name;
    EXPECT_FALSE(f.IsOpen());
  }
  zbsStatus st = 0;
  zbsResourceFile missing(&st, PathOf(dir + "/missing.bin"));
  EXPECT_EQ(missing.Open(), zbs::kFileNotFound);
  // Covers the four bad files and the missing one together: a failed Open must leave no entry
  // behind.
  EXPECT_EQ(zbsResourceFile::GetCachedCount(), 0);
}

}  // namespace
