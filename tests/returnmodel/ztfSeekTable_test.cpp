#include "returnmodel/io/ztfSeekTable.h"

#include <gtest/gtest.h>

#include "foundation/zbsStreamReader.h"
#include "memstream.h"

namespace {

using memstream::Bytes;

TEST(ztfSeekTable, RecordsPositionsRelativeToItselfAndRewritesInPlace) {
  memstream::Out out;
  out.PutChar(0xAA).PutChar(0xBB);  // the table does not start the file
  zbsStatus st = 0;
  ztfSeekTable table(&st, 200, 2);
  EXPECT_EQ(table.Rewrite(&out), ztf::kNeverWritten);
  ASSERT_EQ(table.Write(&out), 0);
  EXPECT_EQ(table.RecordCurrent(&st, &out), 0);
  out.PutULong(7);
  EXPECT_EQ(table.RecordCurrent(&st, &out), 1);
  table.Record(&st, 99);
  EXPECT_EQ(st, zbs::kCapacity);
  ASSERT_EQ(table.Rewrite(&out), 0);
  out.PutChar(0xC1);  // writing goes on at the end
  EXPECT_EQ(out.Data(), (Bytes{0xAA, 0xBB, 200, 0, 2, 0, 2, 13, 0, 0, 0, 17, 0, 0, 0, 0, 0, 0, 7, 0xC1}));

  memstream::In in(out.Data());
  st = 0;
  zbsStreamReader reader(&st, &in);
  ASSERT_EQ(in.Seek(2), 0);
  ztfSeekTable back(200);
  ASSERT_EQ(back.Read(&reader), 0);
  EXPECT_EQ(back.GetUsed(), 2);
  EXPECT_EQ(back.GetAt(0), 15);
  EXPECT_EQ(back.GetAt(1), 19);
  EXPECT_EQ(back.GetAt(2), -1);
  EXPECT_EQ(back.SeekTo(&in, 2), zbs::kRange);
  ASSERT_EQ(back.SeekToEnd(&in), 0);
  EXPECT_EQ(in.Tell(), 19);
}

TEST(ztfSeekTable, EmptyAndReversedTables) {
  // Created with capacity 0, stored with capacity 1; reading it, SeekToEnd
  // goes to the table itself.
  memstream::Out out;
  zbsStatus st = 0;
  ztfSeekTable table(&st, 205, 0);
  ASSERT_EQ(table.Write(&out), 0);
  EXPECT_EQ(out.Data(), (Bytes{205, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  {
    memstream::In in(Bytes{1, 2, 3, 205, 0, 0, 0, 0, 9});
    zbsStreamReader reader(&st, &in);
    ASSERT_EQ(in.Seek(3), 0);
    ztfSeekTable back(205);
    EXPECT_EQ(back.Read(&reader), 0);
    EXPECT_EQ(back.GetUsed(), 0);
    ASSERT_EQ(back.SeekToEnd(&in), 0);
    EXPECT_EQ(in.Tell(), 3);
  }
  // A file of the opposite order: counts and entries are both reversed.
  {
    memstream::In in(Bytes{199, 1, 0, 1, 0, 0, 0, 1, 2});
    zbsSwapStreamReader reader(&st, &in, 1);
    ztfSeekTable back(199);
    const zbsStatus read = back.Read(&reader);  // the table ends the file
    EXPECT_TRUE(read == 0 || read == zbs::kEndOfFile) << read;
    EXPECT_EQ(back.GetUsed(), 1);
    EXPECT_EQ(back.GetAt(0), 0x102);
  }
  // Wrong tag, a used count above the capacity, a table cut short.
  const std::pair<Bytes, zbsStatus> bad[] = {
      {{198, 0, 1, 0, 0, 0, 0, 0, 0}, ztf::kBadRecordTag},
      {{199, 0, 1, 0, 2, 0, 0, 0, 0, 0}, ztf::kBadRecordTag},
      {{199, 0, 2, 0, 1, 0, 0, 0, 0}, zbs::kReadFailed},
  };
  for (const auto& [bytes, status] : bad) {
    memstream::In in(bytes);
    zbsStreamReader reader(&st, &in);
    ztfSeekTable back(199);
    EXPECT_EQ(back.Read(&reader), status);
    EXPECT_EQ(back.GetUsed(), 0);
  }
}

}  // namespace
