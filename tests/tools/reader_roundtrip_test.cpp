// Libraries compiled by the tool read back through the program's own
// indexed-resource-file reader: every record of every fixture, in both byte
// orders, comes back as the compiler wrote it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/xprf.h"
#include "foundation/zbsMemBlock.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceFile.h"
#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

// Two readers are set against each other: the helpers' ParseXprf gives the expected index and
// data, and the program's functions must find the same in the same bytes.
TEST(ReaderRoundTrip, EveryFixtureRecordReadsBackThroughTheProgramsReader) {
  const BuildResult result = BuildOk({Fixture("two_folders.formlib"), Fixture("replace_low.formlib"),
                                      Fixture("replace_high.formlib"), Fixture("all_set.formlib"),
                                      Fixture("spread.formlib"), Fixture("versions.formlib"),
                                      Fixture("tables.formlib"), Fixture("simple_blocks.formlib")});
  // Guards the coverage: a fixture that gave fewer files would otherwise just shorten the loop.
  ASSERT_EQ(result.files.size(), 13u);
  for (const OutputFile& file : result.files) {
    SCOPED_TRACE(file.path);
    XprfFile mine;
    ASSERT_EQ(ParseXprf(file.bytes, &mine), "");

    zbsXprfMemorySource source(file.bytes.data(), file.bytes.size());
    zbsXprfHeader header;
    std::vector<zbsXprfIndexEntry> index;
    ASSERT_EQ(LoadXprfIndex(source, &header, &index), 0);
    // The flag is also handed to each record read below, so it has to be right before the contents
    // are compared.
    EXPECT_EQ(header.IsSwapped(), mine.order == ByteOrder::kBig);
    // With equal counts, finding each expected key below also shows that the program's index has
    // no extra entries.
    ASSERT_EQ(index.size(), mine.index.size());
    for (std::size_t n = 0; n < index.size(); ++n) {
      const XprfEntry& entry = mine.index[n];
      // Looked up by id and sub-id, so the two indexes need not be in the same order.
      const zbsXprfIndexEntry* found = FindXprfEntry(index, entry.key.id, entry.key.subId);
      ASSERT_NE(found, nullptr) << entry.key.id << "/" << entry.key.subId;
      zbsMemBlock block;
      ASSERT_EQ(ReadXprfRecord(source, header.IsSwapped(), found->offset, &block), 0);
      const Bytes expected = ReadXprfRecord(file.bytes, mine, entry).data;
      ASSERT_EQ(block.GetSize(), expected.size());
      // An empty record ends with the size check; there are no bytes to lock, and memcmp must not
      // be given a null pointer.
      if (!expected.empty()) {
        const void* data = block.Lock();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0)
            << "record " << entry.key.id << "/" << entry.key.subId;
        block.Unlock();
      }
    }
  }
}

// Written to disk and opened by path: a big-endian file in a subfolder.
TEST(ReaderRoundTrip, WrittenLibraryFileOpensAsAResourceFile) {
  namespace fs = std::filesystem;
  const auto folder = TempFolder("formlib_roundtrip");
  const BuildResult result = BuildOk({Fixture("two_folders.formlib")});
  ASSERT_EQ(WriteLibrary(result, folder.string()), "");

  zbsStatus status = 0;
  const zbsPath path(&status, (folder / "two/deeper/more/EXTRA.FLA").string().c_str());
  ASSERT_EQ(status, 0);
  {
    // The inner scope destroys the file object before CloseUnused is called.
    zbsResourceFile file(&status, path);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(file.Open(), 0);
    std::uint16_t found = 0;
    // The return value is only the status; whether the record exists is told by `found`, so an
    // absent record also returns 0.
    EXPECT_EQ(file.HasRecord(&found, 18000, 1), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(file.HasRecord(&found, 18001, 1), 0);
    EXPECT_EQ(found, 0);
    zbsMemBlock block;
    ASSERT_EQ(file.ReadRecord(&block, 2100, 1), 0);
    const Bytes expected = RecordOf(FindFile(result, "two/deeper/more/EXTRA.FLA"), 2100, 1);
    ASSERT_EQ(block.GetSize(), expected.size());
    EXPECT_EQ(std::memcmp(block.Lock(), expected.data(), expected.size()), 0);
    block.Unlock();
    // Reading an absent record is an error, unlike asking for it: block 2100 has no sub-id 2 here,
    // and the status is 149.
    EXPECT_EQ(file.ReadRecord(&block, 2100, 2), 149);
    EXPECT_EQ(file.Close(), 0);
  }
  EXPECT_EQ(zbsResourceFile::CloseUnused(), 0);
}

}  // namespace
}  // namespace formlibtool::testing
