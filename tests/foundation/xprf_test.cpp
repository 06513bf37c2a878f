/*
 * Checks the reader of indexed resource files against files that XprfBytes builds in memory. The
 * header and index are loaded through a memory source; the record tests then look up an entry by
 * its two ids and read the record at its offset into a block. Malformed files come from records
 * listed out of order, or from a well-formed file with bytes changed or its end cut off, so the
 * byte positions in the tables depend on the layout XprfBytes writes.
 */
#include "foundation/xprf.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsMemBlock.h"
#include "xprf_fixture.h"

namespace {

// Copies the bytes out while the block is locked. A null pointer from Lock gives an empty string,
// so an empty record compares equal to "" either way.
std::string BlockText(zbsMemBlock& block) {
  const char* p = static_cast<const char*>(block.Lock());
  std::string s = p ? std::string(p, block.GetSize()) : std::string();
  block.Unlock();
  return s;
}

struct Loaded {
  zbsStatus status;
  zbsXprfHeader header;
  std::vector<zbsXprfIndexEntry> index;
};

Loaded Load(const std::vector<std::uint8_t>& bytes) {
  zbsXprfMemorySource source(bytes.data(), bytes.size());
  Loaded l;
  l.status = LoadXprfIndex(source, &l.header, &l.index);
  return l;
}

// Loads the index, finds the entry and reads its record, as a caller would. A load failure is
// returned unchanged; an absent entry and one with offset 0 both give kRecordNotFound before the
// block is touched.
zbsStatus ReadRecord(const std::vector<std::uint8_t>& bytes, std::uint16_t id, std::uint16_t sub,
                     zbsMemBlock* block) {
  zbsXprfMemorySource source(bytes.data(), bytes.size());
  zbsXprfHeader header;
  std::vector<zbsXprfIndexEntry> index;
  zbsStatus s = LoadXprfIndex(source, &header, &index);
  if (s != 0) return s;
  const zbsXprfIndexEntry* e = FindXprfEntry(index, id, sub);
  if (!e || e->offset == 0) return zbs::kRecordNotFound;
  return ReadXprfRecord(source, header.IsSwapped(), e->offset, block);
}

// Longer than 255, so its length does not fit in one byte and a mix-up of byte order shows.
const std::string kLong(300, 'q');

// Keys must stay in rising order or the index is refused. 0x8001 would be negative as a signed
// 16-bit number and sort before 5, so it also checks that ids compare as unsigned.
std::vector<XprfTestRecord> SampleRecords() {
  return {{5, 1, "first"}, {5, 2, ""}, {6, 0, kLong}, {0x8001, 0x10, "high id"}, {0x8001, 0x11, "", true}};
}

TEST(Xprf, BothByteOrdersGiveTheSameRecords) {
  for (std::uint8_t order : {0, 1}) {
    SCOPED_TRACE(order);
    auto bytes = XprfBytes::Make(order, SampleRecords());
    Loaded l = Load(bytes);
    ASSERT_EQ(l.status, 0);
    EXPECT_EQ(l.header.IsSwapped(), order == 1);
    EXPECT_EQ(l.header.value, 0x1234);
    ASSERT_EQ(l.index.size(), 5u);
    EXPECT_EQ(l.index[3].id, 0x8001);
    EXPECT_EQ(l.index[3].subId, 0x10);
    for (const XprfTestRecord& r : SampleRecords()) {
      zbsMemBlock block;
      zbsStatus s = ReadRecord(bytes, r.id, r.subId, &block);
      if (r.missing) {
        EXPECT_EQ(s, zbs::kRecordNotFound);
        EXPECT_FALSE(block.HasMemory());
      } else {
        ASSERT_EQ(s, 0) << r.id << "," << r.subId;
        EXPECT_EQ(BlockText(block), r.data);
      }
    }
    zbsMemBlock block;
    // {5, 3} would fall between two entries and {4, 1} before the first one.
    EXPECT_EQ(ReadRecord(bytes, 5, 3, &block), zbs::kRecordNotFound);
    EXPECT_EQ(ReadRecord(bytes, 4, 1, &block), zbs::kRecordNotFound);
  }
}

// Keys must rise strictly, by id and then sub-id. The first key must also be above {0, 0}, so {0,
// 1} may start an index and {0, 0} may not.
TEST(Xprf, IndexOrderIsChecked) {
  struct Case {
    std::vector<XprfTestRecord> records;
    zbsStatus status;
  };
  const Case cases[] = {
      {{{5, 1, "a"}, {5, 1, "b"}}, zbs::kCorrupt},  // repeated key
      {{{5, 2, "a"}, {5, 1, "b"}}, zbs::kCorrupt},  // sub-id going down
      {{{6, 0, "a"}, {5, 9, "b"}}, zbs::kCorrupt},  // id going down
      {{{0, 0, "a"}}, zbs::kCorrupt},               // first at {0, 0}
      {{{5, 2, "a"}, {6, 0, "b"}}, zbs::kOk},
      {{{0, 1, "a"}}, zbs::kOk},
      {{}, zbs::kOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(XprfBytes::Make(1, c.records)).status, c.status);
    EXPECT_EQ(Load(XprfBytes::Make(0, c.records)).status, c.status);
  }
}

TEST(Xprf, MalformedHeadersAndIndexesAreRefused) {
  const auto good = XprfBytes::Make(0, {{5, 1, "abc"}});
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  // Positions are offsets in the 16-byte header. The last case sets the high byte of the
  // little-endian count, making it 0x40000001; times 12 bytes an entry, that wraps to 12 in 32
  // bits, exactly the index present, so the size check needs wider arithmetic.
  const Case cases[] = {{"signature", 0, 'x'},   {"byte order 2", 4, 2},  {"version", 5, 2},
                        {"header size", 6, 17}, {"entry size", 7, 8},   {"record header size", 8, 12},
                        {"reserved byte", 9, 1}, {"count beyond the file", 15, 0x40}};
  for (const Case& c : cases) {
    auto bytes = good;
    bytes[c.at] = c.value;
    EXPECT_EQ(Load(bytes).status, zbs::kCorrupt) << c.what;
  }
  // A count that needs more index than the file holds is refused before any
  // memory is taken for it.
  auto huge = good;
  huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
  EXPECT_EQ(Load(huge).status, zbs::kCorrupt);
  // Shorter than a header: end of file.
  EXPECT_EQ(Load(std::vector<std::uint8_t>(good.begin(), good.begin() + 15)).status, zbs::kEndOfFile);
  EXPECT_EQ(Load({}).status, zbs::kEndOfFile);
  // Index cut short.
  EXPECT_EQ(Load(std::vector<std::uint8_t>(good.begin(), good.begin() + 20)).status, zbs::kCorrupt);
}

TEST(Xprf, MalformedRecordsGiveStatuses) {
  // Record of "abcdef" at offset 28 (16 header + one 12-byte entry).
  const auto good = XprfBytes::Make(0, {{5, 1, "abcdef"}});
  ASSERT_EQ(good.size(), 28u + 16u);
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
    zbsStatus status;
  };
  // Little-endian positions: 20 is the low byte of the entry's offset, 28 and 31 the low and high
  // bytes of the total, 36 and 37 the record header's last two bytes. The total should be 16, so 9
  // and 17 both break total = data + 10.
  const Case cases[] = {
      {"total below 10", 28, 9, zbs::kCorrupt},
      {"total not data + 10", 28, 17, zbs::kCorrupt},
      {"reserved byte 8", 36, 1, zbs::kCorrupt},
      {"reserved byte 9", 37, 1, zbs::kCorrupt},
      {"offset past the end", 20, 200, zbs::kCorrupt},
      {"huge lengths", 31, 0x7F, zbs::kCorrupt},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    bytes[c.at] = c.value;
    zbsMemBlock block;
    EXPECT_EQ(ReadRecord(bytes, 5, 1, &block), c.status) << c.what;
    EXPECT_FALSE(block.HasMemory()) << c.what;
  }
  // Both lengths raised together past the end of the file: truncated.
  for (std::uint8_t total : {17, 200}) {
    // The lengths still agree, so only the end of the file gives the damage away: a total of 17
    // asks for 7 bytes of data where 6 remain.
    auto bytes = good;
    bytes[28] = total;
    bytes[32] = static_cast<std::uint8_t>(total - 10);
    zbsMemBlock block;
    EXPECT_EQ(ReadRecord(bytes, 5, 1, &block), zbs::kEndOfFile) << int(total);
    EXPECT_FALSE(block.HasMemory());
  }
  // A long record cut inside its data, read into a block that already had
  // memory: the block keeps its memory.
  auto longFile = XprfBytes::Make(1, {{5, 1, kLong}});
  longFile.resize(longFile.size() - 1);
  zbsMemBlock block;
  ASSERT_EQ(block.SetData(3, "old"), 0);
  EXPECT_EQ(ReadRecord(longFile, 5, 1, &block), zbs::kEndOfFile);
  EXPECT_TRUE(block.HasMemory());
}

}  // namespace
