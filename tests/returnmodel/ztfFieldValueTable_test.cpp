#include "returnmodel/model/ztfFieldValueTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdTextHeap.h"
#include "foundation/alloc.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStreamReader.h"
#include "foundation/zbsString.h"
#include "memstream.h"
#include "returnmodel/io/loadcontext.h"

namespace {

using memstream::Bytes;

struct Version : ztfLoadHeader {
  explicit Version(std::uint8_t v) : v_(v) {}
  std::uint8_t GetDataVersion() const override { return v_; }
  std::uint8_t v_;
};

// The packing buffers are process-wide; level 0 writes every block raw, so
// the bytes of a written table can be read off directly.
class FieldValueTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitCompression(), 0);
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  }
  void TearDown() override {
    SetCompressionLevel(4);
    FreeCompression();
    ClearLoadContext();
  }
};

zfdValueCell Number(std::uint8_t type, std::uint32_t payload) {
  zfdValueCell c;
  c.Init(type, payload, 0);
  return c;
}

Bytes Written(ztfFieldValueTable& t, std::uint16_t compact) {
  memstream::Out out;
  EXPECT_EQ(t.Write(&out, compact), 0);
  return out.Data();
}

// A byte follows the table, as the rest of a form record would.
zbsStatus ReadInto(ztfFieldValueTable& t, Bytes bytes, std::uint16_t order = 0) {
  bytes.push_back(0xC1);
  memstream::In in(bytes);
  zbsStatus st = 0;
  zbsSwapStreamReader reader(&st, &in, order);
  return t.Read(&reader);
}

ztfField* Add(ztfFieldValueTable& t, std::uint16_t field, std::uint16_t row, const zfdValueCell* cell = nullptr) {
  zbsStatus st = 0;
  ztfField* f = t.FindOrAdd(&st, field, row, cell, 7, nullptr, zfd::kDefaultHeap);
  EXPECT_EQ(st, 0);
  return f;
}

// A raw table image of data version 9: 128 bucket bytes, 216, page count, and
// per page its size and entries. `entries` are 16-byte images.
Bytes RawImage(const std::uint16_t (&buckets)[64], std::uint8_t pages, const std::vector<Bytes>& pageEntries,
               bool bigEndian = false, std::uint8_t end = '^') {
  Bytes out;
  for (std::uint16_t b : buckets) {
    if (bigEndian) {
      out.push_back(static_cast<std::uint8_t>(b >> 8));
      out.push_back(static_cast<std::uint8_t>(b));
    } else {
      out.push_back(static_cast<std::uint8_t>(b));
      out.push_back(static_cast<std::uint8_t>(b >> 8));
    }
  }
  out.push_back(216);
  out.push_back(pages);
  for (const Bytes& page : pageEntries) {
    const auto n = static_cast<std::uint16_t>(page.size() / 16);
    if (bigEndian) {  // the size goes through the stream, reversed for that file
      out.push_back(static_cast<std::uint8_t>(n));
      out.push_back(static_cast<std::uint8_t>(n >> 8));
    } else {
      out.push_back(static_cast<std::uint8_t>(n >> 8));
      out.push_back(static_cast<std::uint8_t>(n));
    }
    out.insert(out.end(), page.begin(), page.end());
  }
  out.push_back(end);
  return out;
}

void AllEmpty(std::uint16_t (&buckets)[64]) {
  for (auto& b : buckets) b = 0xFFFF;
}

TEST_F(FieldValueTable, BucketsChainEntriesInOrderOfAddition) {
  EXPECT_EQ(ztfFieldValueTable::BucketOf(1, 0), 3);
  EXPECT_EQ(ztfFieldValueTable::BucketOf(0, 1), 5);
  EXPECT_EQ(ztfFieldValueTable::BucketOf(21, 0), 63);
  EXPECT_EQ(ztfFieldValueTable::BucketOf(0, 39), 3);

  ztfFieldValueTable t;
  EXPECT_EQ(t.Find(1, 0), nullptr);
  EXPECT_EQ(t.GetPageCount(), 0);
  ztfField* a = Add(t, 1, 0);
  ztfField* b = Add(t, 0, 39);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(t.GetBucket(3), 0);
  EXPECT_EQ(t.GetNextIndex(0), 1);
  EXPECT_EQ(t.GetNextIndex(1), ztfFieldValueTable::kNoEntry);
  EXPECT_EQ(t.Find(0, 39), b);
  EXPECT_EQ(t.Find(1, 0), a);
  EXPECT_EQ(Add(t, 1, 0), a);  // found, not added again
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.GetAt(1), b);
  EXPECT_EQ(t.GetAt(2), nullptr);
  EXPECT_EQ(t.GetPageCount(), 1);
  EXPECT_EQ(t.GetPageCapacity(0), 16);

  // A new entry is empty apart from its identity; no cell leaves it so.
  EXPECT_EQ(b->GetFieldNumber(), 0);
  EXPECT_EQ(b->GetRow(), 39);
  EXPECT_EQ(b->GetDisplayKind(), 7);
  EXPECT_EQ(b->GetReserved(), 0xCC);
  EXPECT_EQ(b->GetFlags(), 0);
  EXPECT_EQ(b->GetValue().GetType(), 0);
}

TEST_F(FieldValueTable, StoringAValueSetsTheFlagWordByWhetherItIsEmpty) {
  zfdTextHeap heap;
  zbsStatus st = 0;
  const auto index = static_cast<std::uint16_t>(GetTextHeapTable().Add(&st, &heap, -1));
  ASSERT_EQ(st, 0);

  zfdValueCell text;
  text.Zero();
  ASSERT_EQ(text.SetText(zfd::kTypeText, "Smith", 0, zfd::kDefaultHeap), 0);
  zfdValueCell noText;
  noText.Init(zfd::kTypeText, 0, 0);
  struct Case {
    zfdValueCell cell;
    std::uint16_t flags;
  } cases[] = {
      {Number(zfd::kTypeMoney, 0), 1},  // a zero amount is a value
      {Number(zfd::kTypeCheck, 0), 0},  // an unchecked box is not
      {Number(zfd::kTypeCheck, 1), 1},
      {Number(zfd::kTypeSmallInt2, 0), 0},
      {Number(zfd::kTypeNone, 5), 0},
      {text, 1},
      {noText, 0},
  };
  ztfFieldValueTable t;
  for (std::uint16_t i = 0; i < std::size(cases); ++i) {
    st = 0;
    ztfField* f = t.FindOrAdd(&st, 10, i, &cases[i].cell, 3, nullptr, index);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(f->GetFlags(), cases[i].flags) << i;
    EXPECT_EQ(f->GetDisplayKind(), 3);
  }
  // The text went into the form's heap, not the caller's cell's slot.
  const ztfField* stored = t.Find(10, 5);
  EXPECT_EQ(stored->GetValue().GetHeapIndex(), index);
  zbsString out;
  ASSERT_EQ(stored->GetValue().GetText(out), 0);
  EXPECT_STREQ(out.GetText(), "Smith");

  // Moving the values to another heap index keeps the slots; entries without
  // text are left alone.
  t.SetTextHeapIndex(999);
  EXPECT_EQ(t.Find(10, 5)->GetValue().GetHeapIndex(), 999);
  EXPECT_EQ(t.Find(10, 5)->GetValue().GetSlot(), stored->GetValue().GetSlot());
  EXPECT_EQ(t.Find(10, 6)->GetValue().GetHeapIndex(), index);
  EXPECT_EQ(t.Find(10, 6)->GetValue().GetSlot(), zfdValueCell::kNone);
  t.SetTextHeapIndex(index);

  // An existing entry given by the caller is used as it is.
  st = 0;
  const zfdValueCell one = Number(zfd::kTypeInteger, 1);
  EXPECT_EQ(t.FindOrAdd(&st, 99, 99, &one, 0, t.Find(10, 0), index), t.Find(10, 0));
  EXPECT_EQ(t.Find(99, 99), nullptr);
  st = 5;
  EXPECT_EQ(t.FindOrAdd(&st, 50, 0, nullptr, 0, nullptr, index), nullptr);
  EXPECT_EQ(t.Find(50, 0), nullptr);

  t.Find(10, 5)->GetValue().Release();
  text.Release();
  GetTextHeapTable().Remove(index);
}

// Entries keep their addresses and values while the table grows across the
// chunks that hold them, is compacted, and runs out of memory halfway.
TEST_F(FieldValueTable, EntriesStayPutAsTheTableGrowsAndShrinks) {
  ztfFieldValueTable t;
  std::vector<ztfField*> made;
  for (std::uint16_t i = 0; i < 300; ++i) {
    const zfdValueCell amount = Number(zfd::kTypeMoney, 1000u + i);
    ztfField* f = Add(t, static_cast<std::uint16_t>(i + 1), 0, &amount);
    ASSERT_NE(f, nullptr) << i;
    made.push_back(f);
  }
  EXPECT_EQ(t.GetPageCapacity(0), 304);
  auto intact = [&](std::uint16_t count) {
    for (std::uint16_t i = 0; i < count; ++i) {
      ASSERT_EQ(t.Find(static_cast<std::uint16_t>(i + 1), 0), made[i]) << i;
      ASSERT_EQ(t.GetAt(i), made[i]) << i;
      EXPECT_EQ(made[i]->GetValue().GetPayload(), 1000u + i) << i;
    }
  };
  intact(300);

  // Growth that runs out of memory at a chunk boundary leaves the table as
  // it was; the next try grows it.
  for (std::uint16_t i = 300; i < 320; ++i) ASSERT_NE(Add(t, static_cast<std::uint16_t>(i + 1), 0), nullptr);
  zbs::FailNthAllocation(1);
  zbsStatus st = 0;
  EXPECT_EQ(t.FindOrAdd(&st, 999, 0, nullptr, 0, nullptr, zfd::kDefaultHeap), nullptr);
  EXPECT_EQ(st, zbs::kNoMemory);
  EXPECT_EQ(t.GetCount(), 320);
  EXPECT_EQ(t.GetPageCapacity(0), 320);
  intact(300);
  EXPECT_NE(Add(t, 999, 0), nullptr);
  EXPECT_EQ(t.GetCount(), 321);

  // Compacting keeps the entries where they are; the written bytes are those
  // of the entries in order.
  const Bytes written = Written(t, 1);
  EXPECT_EQ(t.GetPageCapacity(0), 321);
  intact(300);
  ztfFieldValueTable back;
  Version ten(10);
  SetLoadContext(&ten, 0, 0);
  ASSERT_EQ(ReadInto(back, written), 0);
  EXPECT_EQ(back.GetCount(), 321);
  EXPECT_EQ(Written(back, 0), written);
  EXPECT_EQ(back.Find(300, 0)->GetValue().GetPayload(), 1299u);
}

TEST_F(FieldValueTable, PagesFillInOrderUntilAllAreFull) {
  ztfFieldValueTable t;
  ASSERT_EQ(t.LockAll(), 0);
  zbsStatus st = 0;
  const ztfField* first = nullptr;
  for (std::uint16_t i = 0; i <= 4062; ++i) {
    ztfField* f = t.FindOrAdd(&st, static_cast<std::uint16_t>(i % 100 + 1), i / 100, nullptr, 0, nullptr,
                              zfd::kDefaultHeap);
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(t.GetAt(i), f);
    if (i == 0) first = f;
  }
  EXPECT_EQ(t.GetAt(0), first);
  // The 4063rd entry opened page 1 and got index 4062.
  EXPECT_EQ(t.GetPageCount(), 2);
  EXPECT_EQ(t.GetPageCapacity(0), 4062);
  EXPECT_EQ(t.GetPageUsed(1), 1);
  EXPECT_EQ(t.GetPageCapacity(1), 16);
  EXPECT_EQ(t.GetCount(), 4063);
  t.UnlockAll();
  EXPECT_EQ(t.Find(63, 40)->GetFieldNumber(), 63);  // reached unlocked as well

  // Sixteen full pages (read back from a file image of empty slots) take
  // no further entry.
  Version nine(9);
  SetLoadContext(&nine, 0, 0);
  std::uint16_t buckets[64];
  AllEmpty(buckets);
  Bytes emptyPage(4062 * 16, 0);
  for (std::size_t i = 0; i < emptyPage.size(); i += 16) emptyPage[i] = emptyPage[i + 1] = 0xFF;
  ASSERT_EQ(ReadInto(t, RawImage(buckets, 16, std::vector<Bytes>(16, emptyPage))), 0);
  EXPECT_EQ(t.GetCount(), 16 * 4062);
  EXPECT_EQ(t.FindOrAdd(&st, 1, 0, nullptr, 0, nullptr, zfd::kDefaultHeap), nullptr);
  EXPECT_EQ(st, zfd::kHeapNoRoom);
}

TEST_F(FieldValueTable, WritesEntriesLowByteFirstAndReadsThemBack) {
  SetCompressionLevel(0);  // raw blocks
  ztfFieldValueTable t;
  const zfdValueCell amount = Number(zfd::kTypeMoney, 0x01020304);
  ztfField* f = Add(t, 0x0102, 3, &amount);
  f->AddFlags(0x0A00);
  Add(t, 8, 0);

  // Without compaction the page's whole capacity is written.
  const Bytes full = Written(t, 0);
  // Buckets: a raw block of 128 bytes (tag 15, length 128).
  ASSERT_EQ(full.size(), 5u + 128 + 2 + 2 + 5 + 16 * 16 + 1);
  EXPECT_EQ(Bytes(full.begin(), full.begin() + 5), (Bytes{15, 0, 0, 0, 128}));
  const std::uint16_t bucket = ztfFieldValueTable::BucketOf(0x0102, 3);
  EXPECT_EQ(full[5 + 2 * bucket], 0);
  EXPECT_EQ(full[5 + 2 * bucket + 1], 0);
  EXPECT_EQ(full[5 + 128], 216);
  EXPECT_EQ(full[5 + 129], 1);
  EXPECT_EQ(Bytes(full.begin() + 135, full.begin() + 137), (Bytes{0, 16}));  // u16 of the stream
  const std::size_t entry = 137 + 5;
  EXPECT_EQ(Bytes(full.begin() + entry, full.begin() + entry + 16),
            (Bytes{0xFF, 0xFF, 0, 11, 4, 3, 2, 1, 3, 0, 2, 1, 7, 0xCC, 0x01, 0x0A}));
  EXPECT_EQ(full.back(), '^');

  ztfFieldValueTable back;
  ASSERT_EQ(ReadInto(back, full), 0);
  EXPECT_EQ(back.GetCount(), 16);  // the empty slots count as entries
  ASSERT_NE(back.Find(0x0102, 3), nullptr);
  EXPECT_EQ(back.Find(0x0102, 3)->GetValue().GetPayload(), 0x01020304u);
  EXPECT_EQ(back.Find(0x0102, 3)->GetFlags(), 0x0A01);
  EXPECT_EQ(back.Find(8, 0), back.GetAt(1));

  // Compacted, the page shrinks to its two entries; the table written again
  // from what was read is the same.
  SetCompressionLevel(4);
  const Bytes compact = Written(t, 1);
  EXPECT_EQ(t.GetPageCapacity(0), 2);
  EXPECT_EQ(t.Find(0x0102, 3), f);  // compaction moves no entry
  ASSERT_EQ(ReadInto(back, compact), 0);
  EXPECT_EQ(back.GetCount(), 2);
  EXPECT_EQ(Written(back, 0), compact);

  // Data version 9 keeps buckets and pages raw.
  Version nine(9);
  SetLoadContext(&nine, 0, 0);
  std::uint16_t buckets[64];
  AllEmpty(buckets);
  buckets[3] = 0;
  ASSERT_EQ(ReadInto(back, RawImage(buckets, 1, {{0xFF, 0xFF, 0, 10, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0xCC, 1, 0}})), 0);
  EXPECT_EQ(back.Find(1, 0)->GetValue().GetPayload(), 9u);
}

TEST_F(FieldValueTable, ReadsTheOtherByteOrder) {
  Version nine(9);
  SetLoadContext(&nine, 0, 0);
  std::uint16_t buckets[64];
  AllEmpty(buckets);
  buckets[3] = 0;
  buckets[ztfFieldValueTable::BucketOf(2, 0)] = 1;
  // A number: one 32-bit value; a text: heap index and slot as 16-bit
  // halves, each most significant byte first.
  const Bytes image = RawImage(buckets, 1,
                               {{0xFF, 0xFF, 0, 11, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 1, 0, 0xCC, 0, 1,
                                 0xFF, 0xFF, 0, 7, 0x00, 0x05, 0x00, 0x09, 0, 0, 0, 2, 0, 0xCC, 0x0A, 0x01}},
                               true);
  ztfFieldValueTable t;
  ASSERT_EQ(ReadInto(t, image, 1), 0);
  ASSERT_NE(t.Find(1, 0), nullptr);
  EXPECT_EQ(t.Find(1, 0)->GetValue().GetPayload(), 0x01020304u);
  const ztfField* text = t.Find(2, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetValue().GetHeapIndex(), 5);
  EXPECT_EQ(text->GetValue().GetSlot(), 9);
  EXPECT_EQ(text->GetFlags(), 0x0A01);
}

TEST_F(FieldValueTable, DamagedTablesLeaveItEmpty) {
  std::uint16_t buckets[64];
  AllEmpty(buckets);
  const Bytes one = {0xFF, 0xFF, 0, 10, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0xCC, 1, 0};
  std::uint16_t toSecond[64];
  AllEmpty(toSecond);
  toSecond[3] = 1;  // entry 1 of a one-entry page
  std::uint16_t loop[64];
  AllEmpty(loop);
  loop[3] = 0;
  Bytes selfLinked = one;
  selfLinked[0] = 0;
  selfLinked[1] = 0;
  Bytes oversized = RawImage(buckets, 1, {});
  oversized.insert(oversized.end() - 1, {0x0F, 0xDF});  // 4063 entries
  Bytes truncated = RawImage(buckets, 1, {one});
  truncated.resize(truncated.size() - 9);

  struct Case {
    const char* name;
    std::uint8_t version;
    Bytes bytes;
    zbsStatus expected;
  } cases[] = {
      {"data version 4", 4, RawImage(buckets, 0, {}), ztf::kBadDataVersion},
      {"section byte", 9, [&] {
         Bytes b = RawImage(buckets, 0, {});
         b[128] = 215;
         return b;
       }(), ztf::kBadSection},
      {"17 pages", 9, RawImage(buckets, 17, {}), ztf::kBadSection},
      {"end mark", 9, RawImage(buckets, 1, {one}, false, '#'), ztf::kBadSection},
      {"chain beyond the entries", 9, RawImage(toSecond, 1, {one}), ztf::kBadSection},
      {"chain in a loop", 9, RawImage(loop, 1, {selfLinked}), ztf::kBadSection},
      {"page beyond 4062 entries", 9, oversized, ztf::kBadSection},
      {"cut short", 9, truncated, zbs::kReadFailed},
      {"bad block", 10, RawImage(buckets, 0, {}), zbs::kBadBlockTag},
  };
  for (const Case& c : cases) {
    Version v(c.version);
    SetLoadContext(&v, 0, 0);
    ztfFieldValueTable t;
    Add(t, 1, 0);
    ASSERT_EQ(t.LockAll(), 0);
    EXPECT_EQ(ReadInto(t, c.bytes), c.expected) << c.name;
    EXPECT_EQ(t.GetCount(), 0) << c.name;
    EXPECT_EQ(t.GetPageCount(), 0) << c.name;
    EXPECT_EQ(t.GetBucket(3), ztfFieldValueTable::kNoEntry) << c.name;
    EXPECT_TRUE(t.IsLocked()) << c.name;
    EXPECT_NE(Add(t, 1, 0), nullptr) << c.name;  // still usable
  }
}

TEST_F(FieldValueTable, CopiesAndFindsTheHighestRowInUse) {
  ztfFieldValueTable t;
  const zfdValueCell amount = Number(zfd::kTypeMoney, 5);
  Add(t, 4, 2, &amount);
  Add(t, 5, 6, &amount);
  Add(t, 5, 9);  // flags only: not a row in use
  Add(t, 8, 12, &amount);
  EXPECT_EQ(t.GetHighestRow(4, 6), 6);
  EXPECT_EQ(t.GetHighestRow(4, 4), 2);
  EXPECT_EQ(t.GetHighestRow(6, 7), 0);

  ztfFieldValueTable copy;
  Add(copy, 30, 0);
  Add(copy, 31, 0);
  Add(copy, 32, 0);
  Add(copy, 33, 0);
  Add(copy, 34, 0);
  ASSERT_EQ(copy.CopyFrom(t), 0);
  EXPECT_EQ(copy.GetCount(), 4);
  EXPECT_EQ(copy.GetPageCapacity(0), 4);
  EXPECT_EQ(copy.Find(30, 0), nullptr);
  ASSERT_NE(copy.Find(8, 12), nullptr);
  EXPECT_EQ(copy.Find(8, 12)->GetValue().GetPayload(), 5u);
  // The copy grows on its own.
  EXPECT_NE(Add(copy, 9, 0), nullptr);
  EXPECT_EQ(t.Find(9, 0), nullptr);
  EXPECT_EQ(copy.GetHighestRow(1, 100), 12);
}

}  // namespace
