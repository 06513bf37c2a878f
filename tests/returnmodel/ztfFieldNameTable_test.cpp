/*
 * Checks a table that pairs eight-byte keys with field numbers: adding, writing, reading back and
 * skipping. Written and ReadInto pass tables through memory streams, so tests can compare exact
 * bytes or feed handmade ones. The layout read depends on the load context: entries come in a
 * block that may be packed, or raw when the context reports data version 9. The packing buffers
 * must exist before a table is written or read.
 */
#include "returnmodel/io/ztfFieldNameTable.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStreamReader.h"
#include "memstream.h"
#include "returnmodel/io/loadcontext.h"

namespace {

using memstream::Bytes;

// The packing buffers are process-wide; these tests allocate them and give
// them back.
class FieldNameTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitCompression(), 0); }
  void TearDown() override {
    FreeCompression();
    // A data version set by one test would otherwise still apply to the next, which expects its
    // entries in a block.
    ClearLoadContext();
  }
};

struct Version : ztfLoadHeader {
  explicit Version(std::uint8_t v) : v_(v) {}
  std::uint8_t GetDataVersion() const override { return v_; }
  std::uint8_t v_;
};

Bytes Written(const ztfFieldNameTable& t) {
  memstream::Out out;
  EXPECT_EQ(t.Write(&out), 0);
  return out.Data();
}

// Order 0 takes the count high byte first, and 1 reverses it. The table's previous content does
// not survive the call.
zbsStatus ReadInto(ztfFieldNameTable& t, const Bytes& bytes, std::uint16_t order = 0) {
  memstream::In in(bytes);
  zbsStatus st = 0;
  zbsSwapStreamReader reader(&st, &in, order);
  return t.Read(&reader);
}

// Keys are padded with blanks to eight bytes, so the length is given explicitly and "TIPS"
// compares as "TIPS    ".
std::string Key(const ztfFieldNameEntry* e) { return std::string(e->key.GetBytes(), 8); }

TEST_F(FieldNameTable, EntriesRoundTripThroughACompressedBlock) {
  ztfFieldNameTable t;
  ASSERT_EQ(t.Add(zbsId8("WAGES"), 12), 0);
  ASSERT_EQ(t.Add(zbsId8("TIPS"), 0x1234), 0);
  ASSERT_EQ(t.Add(zbsId8("OTHER"), 12), 0);  // number already present: unchanged
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.GetCapacity(), 16);
  zbsStatus st = 0;
  EXPECT_EQ(Key(t.FindByNumber(&st, 12)), "WAGES   ");
  EXPECT_EQ(t.FindByNumber(&st, 13), nullptr);
  // Two entries have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(t.GetAt(&st, 2), nullptr);
  EXPECT_EQ(st, zbs::kRange);

  const Bytes bytes = Written(t);
  // The tag 210, then the count 2 in two bytes, high byte first. The next byte tells whether the
  // block is packed or raw; either is accepted.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{210, 0, 2}));
  EXPECT_TRUE(bytes[3] == zbs::kBlockPacked || bytes[3] == zbs::kBlockRaw);

  ztfFieldNameTable back;
  ASSERT_EQ(back.Add(zbsId8("STALE"), 1), 0);  // reading replaces what was there
  EXPECT_EQ(ReadInto(back, bytes), zbs::kOk);
  ASSERT_EQ(back.GetCount(), 2);
  st = 0;
  EXPECT_EQ(Key(back.GetAt(&st, 1)), "TIPS    ");
  EXPECT_EQ(back.GetAt(&st, 1)->number, 0x1234);
  EXPECT_EQ(back.IsOldFormat(), 0);

  // An empty table is the tag and a zero count.
  EXPECT_EQ(Written(ztfFieldNameTable()), (Bytes{210, 0, 0}));
  EXPECT_EQ(ReadInto(back, Bytes{210, 0, 0, 0xC1}), 0);
  EXPECT_EQ(back.GetCount(), 0);
}

TEST_F(FieldNameTable, HoldsAtMostTheMaximum) {
  ztfFieldNameTable t;
  for (std::uint16_t i = 1; i <= ztfFieldNameTable::kMaxEntries; ++i) {
    ASSERT_EQ(t.Add(zbsId8("F"), i), 0) << i;
  }
  EXPECT_EQ(t.GetCapacity(), ztfFieldNameTable::kMaxEntries);
  // The loop used the numbers from 1 up, so 0 is new. A number already present would not test the
  // limit, because adding it changes nothing and succeeds.
  EXPECT_EQ(t.Add(zbsId8("F"), 0), zbs::kCapacity);
  EXPECT_EQ(t.Grow(1), zbs::kCapacity);

  ztfFieldNameTable back;
  ASSERT_EQ(ReadInto(back, Written(t)), 0);
  ASSERT_EQ(back.GetCount(), ztfFieldNameTable::kMaxEntries);
  zbsStatus st = 0;
  // The last entry: index 6550 holds number 6551, as numbering began at 1.
  EXPECT_EQ(back.GetAt(&st, 6550)->number, 6551);

  // 6552 stored: refused before anything else is read.
  EXPECT_EQ(ReadInto(back, Bytes{210, 0x19, 0x98}), ztf::kTooManyFieldNames);
  EXPECT_EQ(back.GetCount(), 0);

  zbsStatus made = 0;
  ztfFieldNameTable tooBig(6552, &made);
  EXPECT_EQ(made, zbs::kCapacity);
  EXPECT_EQ(tooBig.GetCapacity(), 0);
}

TEST_F(FieldNameTable, OlderFormsAndTheOtherByteOrder) {
  // Data version 9: entries raw. Tag 211 holds keys only.
  Version nine(9);
  SetLoadContext(&nine, 0, 0);
  ztfFieldNameTable t;
  // Each entry is just the eight bytes of its key, so the numbers read as 0. Two entries may share
  // that 0, although Add would not store the same number twice.
  ASSERT_EQ(ReadInto(t, Bytes{211, 0, 2, 'A', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              'B', 'C', ' ', ' ', ' ', ' ', ' ', ' ', 0xC1}), 0);
  ASSERT_EQ(t.GetCount(), 2);
  zbsStatus st = 0;
  EXPECT_EQ(Key(t.GetAt(&st, 1)), "BC      ");
  EXPECT_EQ(t.GetAt(&st, 0)->number, 0);
  EXPECT_EQ(t.GetAt(&st, 1)->number, 0);
  EXPECT_EQ(t.IsOldFormat(), 1);

  // A file of the other byte order: the count and the numbers are reversed.
  ASSERT_EQ(ReadInto(t, Bytes{210, 1, 0, 'X', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0x01, 0x02, 0xC1}, 1), 0);
  ASSERT_EQ(t.GetCount(), 1);
  EXPECT_EQ(t.GetAt(&st, 0)->number, 0x0102);
  EXPECT_EQ(t.IsOldFormat(), 0);

  // Raw entries cut short.
  EXPECT_EQ(ReadInto(t, Bytes{210, 0, 1, 'X', ' ', ' '}), zbs::kReadFailed);
}

TEST_F(FieldNameTable, SkipPassesOverEitherFormAndRefusesOthers) {
  ztfFieldNameTable t;
  ASSERT_EQ(t.Add(zbsId8("KEY"), 5), 0);
  memstream::Out out;
  ASSERT_EQ(t.Write(&out), 0);
  // A marker behind the table: reading it next proves that Skip consumed the table exactly,
  // neither a byte less nor more.
  out.PutChar(0x77);
  memstream::In in(out.Data());
  zbsStatus st = 0;
  zbsStreamReader reader(&st, &in);
  EXPECT_EQ(ztfFieldNameTable::Skip(&reader), 0);
  std::uint8_t next = 0;
  reader.GetUChar(&next);
  EXPECT_EQ(next, 0x77);

  struct Case {
    Bytes bytes;
    zbsStatus status;
  };
  // After tag and count come the block kind, a four-byte length and the data. One entry needs 8
  // bytes under tag 211 and 10 under 210, so a length of 4 is too small and 12 too large.
  const Case cases[] = {
      {{212, 0, 0}, ztf::kBadRecordTag},
      {{211, 0, 1, zbs::kBlockRaw, 0, 0, 0, 8, 'K', 'E', 'Y', ' ', ' ', ' ', ' ', ' ', 0}, 0},
      {{210, 0, 1, zbs::kBlockRaw, 0, 0, 0, 4, 'K', 'E', 'Y', ' ', 0}, zbs::kCorrupt},  // block too short
      {{210, 0, 1, zbs::kBlockRaw, 0, 0, 0, 12}, zbs::kCorrupt},  // block longer than the table
  };
  for (const Case& k : cases) {
    memstream::In bad(k.bytes);
    zbsStreamReader r(&st, &bad);
    EXPECT_EQ(ztfFieldNameTable::Skip(&r), k.status);
  }
}

}  // namespace
