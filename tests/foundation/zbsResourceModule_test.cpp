/*
 * Opens a module on either a resource library or an indexed record file and checks that each kind
 * answers only its own requests. A library gives strings and raw resources, an indexed file gives
 * records, and the other kind's calls report that nothing is open or return null. The tests also
 * cover replacing one file by another in the same module and the statuses for files of neither
 * kind.
 */
#include "foundation/zbsResourceModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/fixtures/res/test_ids.h"
#include "foundation/zbsMemBlock.h"
#include "foundation/zbsResFile.h"
#include "foundation/zbsString.h"
#include "xprf_fixture.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const std::string kTestRes = CALVARIN_BUILD_DIR "/fixtures/res/test.res";

zbsPath PathOf(const std::string& text) {
  zbsStatus st = 0;
  zbsPath p(&st, text.c_str());
  EXPECT_EQ(st, 0);
  return p;
}

// Takes ownership of the returned string. A null result becomes "<null>", which keeps "no library
// open" apart from the empty text that a missing id gives.
std::string Load(const zbsResourceModule& m, std::uint16_t id, const char* insert = nullptr) {
  std::unique_ptr<zbsString> s(m.LoadString(id, insert));
  return s ? std::string(s->GetText()) : std::string("<null>");
}

class ResourceModuleTest : public ::testing::Test {
 protected:
  // Indexed files that a module has released stay in the shared cache, so they are closed here
  // before the next test.
  void TearDown() override { (void)zbsResourceFile::CloseUnused(); }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  testsupport::TempDir temp;
  std::string dir = temp.path();
};

TEST_F(ResourceModuleTest, LibraryGivesStringsWithInsertsButNoRecords) {
  zbsStatus st = 0;
  zbsResourceModule m(&st, PathOf(kTestRes));
  ASSERT_EQ(st, 0);
  ASSERT_TRUE(m.IsLibrary());
  // IsOpen speaks for the indexed file only and stays false for a library, so a caller has to ask
  // IsLibrary as well.
  EXPECT_FALSE(m.IsOpen());

  // Without an insert the %1 marks are left in the text; with one, both are replaced.
  EXPECT_EQ(Load(m, IDS_GREETING), "Hello %1, again %1!");
  EXPECT_EQ(Load(m, IDS_GREETING, "Pat"), "Hello Pat, again Pat!");
  EXPECT_EQ(Load(m, IDS_SECOND, "unused"), "Second");
  EXPECT_EQ(Load(m, 4000), "");  // a missing id gives an empty text
  const std::string longText = Load(m, IDS_LONG);
  // A long string arrives with exactly kMaxStringChars characters, and its beginning is intact.
  EXPECT_EQ(longText.size(), zbsResourceModule::kMaxStringChars);
  EXPECT_EQ(longText.substr(0, 8), "000 001 ");
  EXPECT_EQ(Load(m, IDS_ACCENTED), "caf\xC3\xA9 \xE2\x82\xAC");

  zbsMemBlock block;
  std::uint16_t found = 7;
  EXPECT_EQ(m.ReadRecord(&block, 1, 1), zbs::kResourceNotOpen);
  EXPECT_EQ(m.HasRecord(&found, 1, 1), zbs::kResourceNotOpen);
  std::span<const std::uint8_t> table;
  ASSERT_NE(m.GetLibrary(), nullptr);
  EXPECT_TRUE(m.GetLibrary()->FindData(zbsResName(zbsResType::kRcData), zbsResName("TABLE"), &table));

  ASSERT_EQ(m.Close(), 0);
  EXPECT_EQ(Load(m, IDS_SECOND), "<null>");
  EXPECT_EQ(m.Close(), zbs::kResourceNotOpen);
}

TEST_F(ResourceModuleTest, LibraryNameIsFoundWithoutRegardToCase) {
  fs::copy_file(kTestRes, dir + "/tprw98.dll");
  zbsResourceModule m;
  // The file on disk has a lower-case name, so on a case-sensitive file system this succeeds only
  // if the module looks for a name that differs in case.
  ASSERT_EQ(m.Open(PathOf(dir + "/TPRW98.DLL")), 0);
  EXPECT_EQ(Load(m, IDS_SECOND), "Second");
}

TEST_F(ResourceModuleTest, IndexedFileGivesRecordsButNoStrings) {
  const std::string path = Write("lib.bin", XprfBytes::Make(1, {{18000, 2, "form record"}}));
  zbsResourceModule m;
  ASSERT_EQ(m.Open(PathOf(path)), 0);
  EXPECT_FALSE(m.IsLibrary());
  zbsMemBlock block;
  ASSERT_EQ(m.ReadRecord(&block, 18000, 2), 0);
  // "form record" has 11 characters, and the block is exactly that long, with no terminator added.
  EXPECT_EQ(block.GetSize(), 11u);
  EXPECT_EQ(Load(m, IDS_SECOND), "<null>");

  // The same path again changes nothing; another path replaces the file.
  zbsResourceFileData* data = m.GetData();
  // Opening the same path must not take a second use: the data pointer stays the same and the
  // count stays at 1.
  ASSERT_EQ(m.Open(PathOf(path)), 0);
  EXPECT_EQ(m.GetData(), data);
  EXPECT_EQ(data->GetUseCount(), 1);
  ASSERT_EQ(m.Open(PathOf(kTestRes)), 0);
  EXPECT_TRUE(m.IsLibrary());
  // The data object can still be read here because a released file stays in the cache until unused
  // files are closed.
  EXPECT_EQ(data->GetUseCount(), 0);
  ASSERT_EQ(m.Open(PathOf(path)), 0);
  EXPECT_FALSE(m.IsLibrary());
}

// For a file of neither kind the caller sees the status of the indexed reader: 3 bytes are too
// short and give kEndOfFile, while 64 bytes without a valid signature give kCorrupt.
TEST_F(ResourceModuleTest, FilesThatAreNeitherGiveTheResourceFileStatus) {
  zbsResourceModule m;
  EXPECT_EQ(m.Open(PathOf(dir + "/TPRW98.DLL")), zbs::kFileNotFound);
  EXPECT_EQ(m.Open(PathOf(Write("tiny", {1, 2, 3}))), zbs::kEndOfFile);
  EXPECT_EQ(m.Open(PathOf(Write("text", std::vector<std::uint8_t>(64, 'x')))), zbs::kCorrupt);
  EXPECT_FALSE(m.IsOpen());
  EXPECT_FALSE(m.IsLibrary());
}

}  // namespace
