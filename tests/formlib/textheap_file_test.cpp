#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStreamReader.h"
#include "formlib/zfdTextHeap.h"
#include "tests/support/memstream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the bytes of a saved heap by hand. `otherOrder` writes them as a
// machine of the other byte order would: stream integers reversed (a swap
// reader turns them back) and slot halves and entry slot numbers high byte
// first.
class HeapBytes {
 public:
  explicit HeapBytes(bool otherOrder) : m_other(otherOrder) {}
  HeapBytes& U16(std::uint16_t v) {
    if (m_other) return Raw({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    return Raw({static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  }
  HeapBytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      const int shift = m_other ? 8 * i : 24 - 8 * i;
      m_bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    return *this;
  }
  // A 16-bit value in the saving machine's own order.
  HeapBytes& Machine16(std::uint16_t v) {
    if (m_other) return Raw({static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    return Raw({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
  }
  HeapBytes& Text(const char* text) {
    for (const char* p = text; *p; ++p) m_bytes.push_back(static_cast<std::uint8_t>(*p));
    m_bytes.push_back(0);
    return *this;
  }
  HeapBytes& Raw(std::initializer_list<std::uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes);
    return *this;
  }
  const Bytes& bytes() const { return m_bytes; }

 private:
  bool m_other;
  Bytes m_bytes;
};

// A heap of four slots: "ab" in slot 0, "c" in slot 1, slots 2 and 3 free,
// in the uncompressed layout of older files.
Bytes SmallHeap(bool otherOrder) {
  HeapBytes b(otherOrder);
  b.U16(2).U32(512).U32(512).U32(64).U32(64).U16(2).U16(4).U16(1);
  b.U32(9).U32(512).U32(0);
  b.Machine16(0).Text("ab").Machine16(1).Text("c");
  b.Machine16(1).Machine16(2).Machine16(1).Machine16(7);
  b.Machine16(0).Machine16(3).Machine16(0).Machine16(0xFFFF);
  return b.bytes();
}

zbsStatus ReadHeap(zfdTextHeap& heap, const Bytes& bytes, std::uint8_t version, std::uint16_t order = 0) {
  zbsStatus status = zbs::kOk;
  testsupport::MemStream stream(&status, zbsStream::kBinary | zbsStream::kInput, bytes);
  zbsSwapStreamReader reader(&status, &stream, order);
  EXPECT_EQ(status, zbs::kOk);
  return heap.Read(&reader, version);
}

void ExpectSameHeap(const zfdTextHeap& a, const zfdTextHeap& b) {
  ASSERT_EQ(a.GetSlotCapacity(), b.GetSlotCapacity());
  EXPECT_EQ(a.GetFreeSlotHead(), b.GetFreeSlotHead());
  EXPECT_EQ(a.GetTextCount(), b.GetTextCount());
  ASSERT_EQ(a.GetBlockCount(), b.GetBlockCount());
  for (std::uint32_t i = 0; i < a.GetBlockCount(); ++i) {
    EXPECT_EQ(a.GetBlock(i)->GetUsed(), b.GetBlock(i)->GetUsed());
    EXPECT_EQ(a.GetBlock(i)->GetCapacity(), b.GetBlock(i)->GetCapacity());
    EXPECT_EQ(a.GetBlock(i)->GetGarbage(), b.GetBlock(i)->GetGarbage());
  }
  for (std::uint32_t s = 0; s < a.GetSlotCapacity(); ++s) {
    const auto slot = static_cast<std::uint16_t>(s);
    EXPECT_EQ(a.GetSlot(slot).block, b.GetSlot(slot).block) << s;
    EXPECT_EQ(a.GetSlot(slot).offset, b.GetSlot(slot).offset) << s;
    const char* ta = a.GetTextPointer(slot);
    const char* tb = b.GetTextPointer(slot);
    EXPECT_EQ(ta ? std::string(ta) : "-", tb ? std::string(tb) : "-") << s;
  }
}

class TextHeapFile : public ::testing::Test {
 protected:
  // Round trips go through packed and raw compressed blocks alike.
  void SetUp() override { m_ownsBuffers = InitCompression() == zbs::kOk; }
  void TearDown() override {
    if (m_ownsBuffers) FreeCompression();
  }
  bool m_ownsBuffers = false;
};

TEST_F(TextHeapFile, WriteAndReadKeepSlotsOffsetsAndTexts) {
  zfdTextHeap heap;
  zbsStatus status = zbs::kOk;
  // Two text blocks, more than one slot block, freed slots on the list.
  for (int i = 0; i < 17000; ++i) {
    const std::string text = "text " + std::to_string(i) + (i % 7 == 0 ? std::string(40, 'x') : "");
    heap.AddText(&status, text.c_str());
  }
  ASSERT_EQ(status, zbs::kOk);
  for (std::uint16_t s = 10; s < 17000; s += 97) heap.FreeSlot(s);
  heap.CompactAll();
  ASSERT_GT(heap.GetBlockCount(), 1u);
  ASSERT_GT(heap.GetSlotCapacity(), zfdTextHeap::kSlotsPerBlock);

  testsupport::MemStream out(&status, zbsStream::kBinary | zbsStream::kOutput);
  EXPECT_EQ(heap.Write(&out), zbs::kOk);
  Bytes bytes = out.Data();
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 2);  // layout version

  zfdTextHeap back(1, 1, 1, 1);
  ASSERT_EQ(ReadHeap(back, bytes, 10), zbs::kOk);
  ExpectSameHeap(heap, back);

  // The heap read back goes on storing where the original would.
  zbsStatus s1 = zbs::kOk, s2 = zbs::kOk;
  EXPECT_EQ(back.AddText(&s1, "new"), heap.AddText(&s2, "new"));
}

TEST_F(TextHeapFile, EmptyHeapRoundTrip) {
  zfdTextHeap heap;
  zbsStatus status = zbs::kOk;
  testsupport::MemStream out(&status, zbsStream::kBinary | zbsStream::kOutput);
  EXPECT_EQ(heap.Write(&out), zbs::kOk);
  EXPECT_EQ(out.Data().size(), 24u);
  zfdTextHeap back;
  EXPECT_EQ(ReadHeap(back, out.Data(), 10), zbs::kOk);
  EXPECT_EQ(back.GetSlotCapacity(), 0);
  EXPECT_EQ(back.GetFreeSlotHead(), zfdTextHeap::kNoSlot);
}

TEST(TextHeapRead, OtherByteOrderReadsTheSame) {
  zfdTextHeap mine, theirs;
  ASSERT_EQ(ReadHeap(mine, SmallHeap(false), 9), zbs::kOk);
  ASSERT_EQ(ReadHeap(theirs, SmallHeap(true), 9, 1), zbs::kOk);
  EXPECT_STREQ(mine.GetTextPointer(0), "ab");
  EXPECT_STREQ(mine.GetTextPointer(1), "c");
  EXPECT_EQ(mine.GetFreeSlotHead(), 2);
  EXPECT_EQ(mine.GetTextCount(), 2u);
  ExpectSameHeap(mine, theirs);
  // The entries' slot numbers were turned round too: freeing and compacting
  // finds the live entry.
  theirs.FreeSlot(0);
  theirs.Compact(0);
  EXPECT_EQ(theirs.GetSlot(1).offset, 2);
  EXPECT_STREQ(theirs.GetTextPointer(1), "c");
}

TEST(TextHeapRead, LayoutOneHasEightByteSlots) {
  HeapBytes b(false);
  b.U16(1).U32(512).U32(512).U32(64).U32(64).U16(1).U16(2).U16(1);
  b.U32(5).U32(64).U32(0);
  b.Machine16(0).Text("ab");
  b.Machine16(1).Raw({9, 9}).Machine16(2).Raw({9, 9});
  b.Machine16(0).Raw({9, 9}).Machine16(0xFFFF).Raw({9, 9});
  zfdTextHeap heap;
  ASSERT_EQ(ReadHeap(heap, b.bytes(), 9), zbs::kOk);
  EXPECT_STREQ(heap.GetTextPointer(0), "ab");
  EXPECT_EQ(heap.GetFreeSlotHead(), 1);
}

TEST(TextHeapRead, OldFormHasOneBlockAndOffsets) {
  for (bool other : {false, true}) {
    HeapBytes b(other);
    b.U16(16).U16(9).U16(512).U16(512);
    b.Machine16(0).Text("ab").Machine16(1).Text("c");
    b.U16(4).U16(2).U16(64).U16(64);
    b.Machine16(2).Machine16(7).Machine16(3).Machine16(0xFFFF);
    zbsStatus status = zbs::kOk;
    testsupport::MemStream stream(&status, zbsStream::kBinary | zbsStream::kInput, b.bytes());
    zbsSwapStreamReader reader(&status, &stream, other ? 1 : 0);
    zfdTextHeap heap;
    ASSERT_EQ(heap.ReadOld(&reader), zbs::kOk);
    EXPECT_STREQ(heap.GetTextPointer(0), "ab");
    EXPECT_STREQ(heap.GetTextPointer(1), "c");
    EXPECT_EQ(heap.GetSlot(2).block, 0);
    EXPECT_EQ(heap.GetSlot(3).block, 0);
    EXPECT_EQ(heap.GetTextCount(), 2u);
    zbsStatus add = zbs::kOk;
    EXPECT_EQ(heap.AddText(&add, "d"), 2);
    EXPECT_EQ(heap.AddText(&add, "e"), 3);
  }
}

// A zero byte inside a stored text (a damaged file) ends the text early and
// leaves bytes no entry owns: the read keeps every text up to its first
// zero, rewrites the block as whole entries and says so, and the heap then
// moves, grows and saves as any other. Sound heaps are read as they are.
TEST_F(TextHeapFile, ATextWithAZeroByteIsKeptUpToIt) {
  struct Case {
    const char* what;
    std::string first;  // slot 0's entry text as stored, zeros included
    std::string second;  // slot 1's
    const char* firstRead;
    const char* secondRead;
    bool cut;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"sound", "Thrift", "c", "Thrift", "c", false},
      {"last character zero", "Thrif\0"s, "c", "Thrif", "c", true},
      {"zero in the middle", "Thr\0ft"s, "c", "Thr", "c", true},
      {"zero at the start", "\0hrift"s, "c", "", "c", true},
      {"last entry's last character zero", "Thrift", "c\0"s, "Thrift", "c", true},
      {"two zeros", "Th\0\0ft"s, "c", "Th", "c", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Slots 0 and 1 in use, 2 and 3 free; the block as stored.
    HeapBytes b(false);
    const std::uint32_t used = static_cast<std::uint32_t>(c.first.size() + c.second.size() + 6);
    b.U16(2).U32(512).U32(512).U32(64).U32(64).U16(2).U16(4).U16(1);
    b.U32(used).U32(512).U32(0);
    b.Machine16(0);
    for (const char ch : c.first) b.Raw({static_cast<std::uint8_t>(ch)});
    b.Raw({0}).Machine16(1);
    for (const char ch : c.second) b.Raw({static_cast<std::uint8_t>(ch)});
    b.Raw({0});
    const std::uint16_t second = static_cast<std::uint16_t>(c.first.size() + 5);
    b.Machine16(1).Machine16(2).Machine16(1).Machine16(second);
    b.Machine16(0).Machine16(3).Machine16(0).Machine16(0xFFFF);
    zfdTextHeap heap;
    ASSERT_EQ(ReadHeap(heap, b.bytes(), 9), zbs::kOk);
    EXPECT_EQ(heap.TextsWereCut(), c.cut);
    EXPECT_STREQ(heap.GetTextPointer(0), c.firstRead);
    EXPECT_STREQ(heap.GetTextPointer(1), c.secondRead);
    EXPECT_EQ(heap.GetTextCount(), 2u);
    if (c.cut) {
      EXPECT_EQ(heap.GetBlock(0)->GetUsed(), std::strlen(c.firstRead) + std::strlen(c.secondRead) + 6);
    }
    // Freeing the first text and moving the second keeps the second whole;
    // the heap saves and reads back the same, without a cut.
    heap.FreeSlot(0);
    heap.CompactAll();
    EXPECT_STREQ(heap.GetTextPointer(1), c.secondRead);
    zbsStatus status = zbs::kOk;
    EXPECT_EQ(heap.AddText(&status, "new"), 0);
    EXPECT_STREQ(heap.GetTextPointer(1), c.secondRead);
    EXPECT_STREQ(heap.GetTextPointer(0), "new");
    testsupport::MemStream out(&status, zbsStream::kBinary | zbsStream::kOutput);
    ASSERT_EQ(heap.Write(&out), zbs::kOk);
    zfdTextHeap back;
    ASSERT_EQ(ReadHeap(back, out.Data(), 10), zbs::kOk);
    EXPECT_FALSE(back.TextsWereCut());
    ExpectSameHeap(heap, back);
  }
}

// A block's garbage count is how much compacting would free; a damaged
// count that promises more than the freed entries hold must not lead a new
// text past the end of a full block.
TEST(TextHeapRead, TheGarbageOfABlockIsCountedFromItsFreedEntries) {
  for (const std::uint32_t stored : {0u, 5u, 14u}) {
    SCOPED_TRACE(stored);
    // "ab" in slot 0, a freed "zz", "c" in slot 1; the block is full.
    HeapBytes b(false);
    b.U16(2).U32(512).U32(512).U32(64).U32(64).U16(2).U16(4).U16(1);
    b.U32(14).U32(14).U32(stored);
    b.Machine16(0).Text("ab").Machine16(0xFFFF).Text("zz").Machine16(1).Text("c");
    b.Machine16(1).Machine16(2).Machine16(1).Machine16(12);
    b.Machine16(0).Machine16(3).Machine16(0).Machine16(0xFFFF);
    zfdTextHeap heap;
    ASSERT_EQ(ReadHeap(heap, b.bytes(), 9), zbs::kOk);
    EXPECT_EQ(heap.GetBlock(0)->GetGarbage(), 5u);
    zbsStatus status = zbs::kOk;
    EXPECT_EQ(heap.AddText(&status, "abcdefgh"), 2);
    EXPECT_EQ(status, zbs::kOk);
    EXPECT_STREQ(heap.GetTextPointer(2), "abcdefgh");
    EXPECT_STREQ(heap.GetTextPointer(0), "ab");
    EXPECT_STREQ(heap.GetTextPointer(1), "c");
  }
}

TEST(TextHeapRead, MalformedHeapsGiveAStatusAndAnEmptyHeap) {
  struct Damage {
    const char* what;
    std::size_t at;
    std::uint8_t value;
    zbsStatus status;  // 0: any failure
  } const damages[] = {
      {"layout version", 1, 3, zfd::kHeapBadLayout},
      {"free head beyond the slots", 18, 9, 0},
      {"used beyond the capacity", 26, 3, 0},
      {"block capacity above 65000", 29, 0xFF, 0},
      {"garbage beyond the used bytes", 35, 10, 0},
      {"entry names another slot", 36, 1, 0},
      {"text without terminator", 44, 'x', 0},
      {"slot in block 2 of 1", 45, 2, 0},
      {"offset beyond the used bytes", 47, 9, 0},
      {"offset not at an entry", 51, 4, 0},
      {"free list into a used slot", 55, 1, 0},
      {"free list loops", 55, 2, 0},
  };
  const Bytes good = SmallHeap(false);
  {
    zfdTextHeap heap;
    ASSERT_EQ(ReadHeap(heap, good, 9), zbs::kOk);
  }
  for (const Damage& d : damages) {
    Bytes bytes = good;
    ASSERT_LT(d.at, bytes.size());
    bytes[d.at] = d.value;
    zfdTextHeap heap;
    const zbsStatus status = ReadHeap(heap, bytes, 9);
    if (d.status) {
      EXPECT_EQ(status, d.status) << d.what;
    } else {
      EXPECT_NE(status, zbs::kOk) << d.what;
    }
    EXPECT_EQ(heap.GetSlotCapacity(), 0) << d.what;
    EXPECT_EQ(heap.GetBlockCount(), 0u) << d.what;
  }
  // Cut short anywhere.
  for (std::size_t n = 0; n < good.size(); ++n) {
    zfdTextHeap heap;
    EXPECT_NE(ReadHeap(heap, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), 9), zbs::kOk) << n;
    EXPECT_EQ(heap.GetTextCount(), 0u);
  }
}

}  // namespace
