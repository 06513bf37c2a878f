/*
 * Checks where texts land in a text heap and how heaps are registered by index in a table. A
 * stored text becomes an entry in a block: a two-byte slot number, the characters and a closing
 * zero, so n characters take n + 3 bytes. The slot records the block and the offset of the
 * characters, and callers keep only the slot number, which lets compacting move entries. Most
 * expected sizes below follow from that n + 3, and the tests read used bytes, capacity and garbage
 * to tell which way the heap made room.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/zbsString.h"
#include "formlib/zfdTextHeap.h"

namespace {

// Expects success, so tests of a refused text call AddText directly and look at the status
// themselves.
std::uint16_t Add(zfdTextHeap& heap, const std::string& text) {
  zbsStatus status = zbs::kOk;
  const std::uint16_t slot = heap.AddText(&status, text.c_str());
  EXPECT_EQ(status, zbs::kOk);
  return slot;
}

// Building a std::string from a null pointer is undefined, so a slot without a text gives a marker
// that shows up in the failure message.
std::string TextOf(const zfdTextHeap& heap, std::uint16_t slot) {
  const char* p = heap.GetTextPointer(slot);
  return p ? p : "<none>";
}

TEST(TextHeap, FirstStoreMakesSlotsAndBlockAndLaysOutTheEntry) {
  zfdTextHeap heap;
  EXPECT_EQ(Add(heap, "abc"), 0);
  EXPECT_EQ(heap.GetSlotCapacity(), 64);
  ASSERT_EQ(heap.GetBlockCount(), 1u);
  const zfdHeapTextBlock* block = heap.GetBlock(0);
  EXPECT_EQ(block->GetCapacity(), 512u);
  // Two bytes of slot number, three characters and the zero make 6.
  EXPECT_EQ(block->GetUsed(), 6u);
  const std::uint8_t expected[] = {0, 0, 'a', 'b', 'c', 0};
  EXPECT_EQ(std::memcmp(block->GetData(), expected, sizeof expected), 0);
  // Block numbers in slots start at 1, since 0 marks a free slot; GetBlock counts from 0. The
  // offset of 2 points past the slot number, at the first character.
  EXPECT_EQ(heap.GetSlot(0).block, 1);
  EXPECT_EQ(heap.GetSlot(0).offset, 2);
  EXPECT_EQ(heap.GetFreeSlotHead(), 1);

  // The second entry follows, its slot number low byte first.
  EXPECT_EQ(Add(heap, "xy"), 1);
  EXPECT_EQ(block->GetData()[6], 1);
  EXPECT_EQ(block->GetData()[7], 0);
  EXPECT_EQ(TextOf(heap, 1), "xy");
  EXPECT_EQ(heap.GetTextCount(), 2u);
}

TEST(TextHeap, BlocksGrowByTheirRules) {
  zfdTextHeap big;
  Add(big, std::string(600, 'a'));  // larger than the initial size
  // The entry needs 600 + 3 = 603 bytes, more than the usual 512, and the new block is made
  // exactly that large.
  EXPECT_EQ(big.GetBlock(0)->GetCapacity(), 603u);

  zfdTextHeap heap;
  Add(heap, std::string(509, 'a'));  // fills 512 bytes exactly
  ASSERT_EQ(heap.GetBlock(0)->GetUsed(), 512u);
  // Four more bytes do not fit in the full block, which grows by a whole step of 512 instead of to
  // the 516 needed.
  const std::uint16_t slot = Add(heap, "b");
  ASSERT_EQ(heap.GetBlockCount(), 1u);
  EXPECT_EQ(heap.GetBlock(0)->GetCapacity(), 1024u);  // capacity + growth
  EXPECT_EQ(TextOf(heap, slot), "b");
}

TEST(TextHeap, FullBlockMakesANewBlock) {
  zfdTextHeap heap;
  // 64997 + 3 = 65000, the largest size a block may have, so the next text cannot be met by
  // growing it.
  Add(heap, std::string(64997, 'a'));  // a block of exactly 65000 bytes
  EXPECT_EQ(heap.GetBlock(0)->GetCapacity(), 65000u);
  const std::uint16_t slot = Add(heap, "next");
  EXPECT_EQ(heap.GetBlockCount(), 2u);
  EXPECT_EQ(heap.GetSlot(slot).block, 2);

  zbsStatus status = zbs::kOk;
  // With its 3 extra bytes this text needs 65003 and fits in no block, not even a new one. The
  // refused text leaves the count at 2.
  const std::string tooLong(65000, 'x');
  EXPECT_EQ(heap.AddText(&status, tooLong.c_str()), zfdTextHeap::kNoSlot);
  EXPECT_EQ(status, zfd::kHeapNoRoom);
  EXPECT_EQ(heap.GetTextCount(), 2u);
}

TEST(TextHeap, FreeingShrinksOrCountsGarbageAndCompactMovesEntries) {
  zfdTextHeap heap;
  const std::uint16_t a = Add(heap, "first");
  const std::uint16_t b = Add(heap, "second");
  const std::uint16_t c = Add(heap, "third");
  const zfdHeapTextBlock* block = heap.GetBlock(0);
  // The entries take 8, 9 and 8 bytes, 25 in all, with their texts at offsets 2, 10 and 19.
  const std::uint32_t used = block->GetUsed();

  heap.FreeSlot(c);  // the last entry: the block shrinks
  EXPECT_EQ(block->GetUsed(), used - 8);
  EXPECT_EQ(block->GetGarbage(), 0u);
  const std::uint16_t c2 = Add(heap, "third");
  EXPECT_EQ(c2, c);  // freed slots are reused first

  heap.FreeSlot(a);  // an earlier entry: counted as garbage
  EXPECT_EQ(block->GetGarbage(), 8u);
  EXPECT_EQ(heap.GetTextCount(), 2u);
  EXPECT_EQ(heap.GetSlot(a).block, 0);
  // A freed slot goes to the head of the free list, so it is the next one handed out.
  EXPECT_EQ(heap.GetFreeSlotHead(), a);

  // Closes the 8-byte gap: "second" moves from offset 10 to 2 and 17 bytes remain in use. Slot
  // numbers do not change, but a text pointer fetched before compacting no longer points at its
  // text.
  heap.Compact(0);
  EXPECT_EQ(block->GetGarbage(), 0u);
  EXPECT_EQ(block->GetUsed(), used - 8);
  EXPECT_EQ(heap.GetSlot(b).offset, 2);
  EXPECT_EQ(TextOf(heap, b), "second");
  EXPECT_EQ(TextOf(heap, c2), "third");
  EXPECT_EQ(heap.GetTextPointer(a), nullptr);
}

TEST(TextHeap, ATextWithAZeroByteIsStoredUpToIt) {
  zfdTextHeap heap;
  zbsStatus status = zbs::kOk;
  // Five characters are passed, but the entry ends at the first zero: 2 + 3 = 5 bytes, not 8.
  // Entries are measured by their terminator, so storing the rest would leave bytes that belong to
  // no entry.
  const std::uint16_t a = heap.AddText(&status, "ab\0cd", 5);
  const std::uint16_t b = heap.AddText(&status, "next", 4);
  ASSERT_EQ(status, zbs::kOk);
  const zfdHeapTextBlock* block = heap.GetBlock(0);
  EXPECT_EQ(block->GetUsed(), 5u + 7u);
  EXPECT_EQ(TextOf(heap, a), "ab");
  // Freeing and compacting measure the entry as it was stored.
  heap.FreeSlot(a);
  EXPECT_EQ(block->GetGarbage(), 5u);
  heap.Compact(0);
  EXPECT_EQ(block->GetUsed(), 7u);
  EXPECT_EQ(TextOf(heap, b), "next");
}

TEST(TextHeap, GarbageIsReclaimedBeforeTheBlockGrows) {
  zfdTextHeap heap;
  const std::uint16_t a = Add(heap, std::string(300, 'a'));
  Add(heap, std::string(200, 'b'));
  heap.FreeSlot(a);
  // The entries of 303 and 203 bytes leave only 6 of 512 free, and this one needs 253. Dropping
  // the freed entry brings the use down to 203, and 203 + 253 = 456 fits.
  const std::uint16_t c = Add(heap, std::string(250, 'c'));
  EXPECT_EQ(heap.GetBlock(0)->GetCapacity(), 512u);  // compacted, not grown
  EXPECT_EQ(TextOf(heap, c), std::string(250, 'c'));
}

TEST(TextHeap, SlotLimitGivesStatus2) {
  zfdTextHeap heap;
  zbsStatus status = zbs::kOk;
  // Slots run from 0 to 65534, since 0xFFFF is kept to mean no slot. Even empty texts take 3 bytes
  // each, so these spread over several blocks.
  for (std::uint32_t i = 0; i < 65535; ++i) {
    ASSERT_EQ(heap.AddText(&status, "", 0), i) << status;
  }
  EXPECT_EQ(heap.GetSlotCapacity(), 0xFFFF);
  EXPECT_EQ(heap.AddText(&status, "x"), zfdTextHeap::kNoSlot);
  EXPECT_EQ(status, zfd::kHeapFull);
  // A freed slot can be stored again.
  heap.FreeSlot(100);
  // The status still holds kHeapFull from the refused text, so it is cleared before the next call.
  status = zbs::kOk;
  EXPECT_EQ(heap.AddText(&status, "x"), 100);
}

TEST(TextHeap, ResetAndLocking) {
  zfdTextHeap heap;
  Add(heap, "abc");
  zbsStatus status = zbs::kOk;
  heap.Lock(&status);
  heap.Lock(&status);
  heap.Unlock(&status);
  // Locks are counted: two locks and one unlock leave the heap locked once.
  EXPECT_EQ(heap.GetLockCount(), 1);
  heap.Unlock(&status);
  EXPECT_EQ(heap.GetLockCount(), 0);
  (void)heap.LockAll();
  EXPECT_TRUE(heap.IsLocked());
  heap.UnlockAll();
  EXPECT_FALSE(heap.IsLocked());

  heap.Reset();
  EXPECT_EQ(heap.GetBlockCount(), 0u);
  EXPECT_EQ(heap.GetSlotCapacity(), 0);
  EXPECT_EQ(heap.GetFreeSlotHead(), zfdTextHeap::kNoSlot);
  // After a reset the heap builds its slots and first block anew, starting again at slot 0.
  EXPECT_EQ(Add(heap, "again"), 0);
}

TEST(TextHeapTable, AddFindRemove) {
  zfdTextHeapTable table;
  zfdTextHeap h1, h2, h3;
  zbsStatus status = zbs::kOk;
  EXPECT_EQ(table.NextIndex(), 1);
  EXPECT_EQ(table.Add(&status, &h1, -1), 1);
  EXPECT_EQ(table.Add(&status, &h2, 7), 7);
  // An index of -1 lets the table choose: one above the highest in use, here 8 after 7, and not
  // the gap at 2.
  EXPECT_EQ(table.Add(&status, &h3, -1), 8);
  EXPECT_EQ(table.Add(&status, &h3, 1), -1);
  EXPECT_EQ(status, zfd::kHeapIndexTaken);

  status = zbs::kOk;
  EXPECT_EQ(table.Get(7), &h2);
  EXPECT_EQ(table.Get(2), nullptr);
  EXPECT_EQ(table.Remove(1), &h1);  // the last entry takes its place
  // Find answers a position in the table, not an index. Heap 8 stood at position 2 and now fills
  // position 0, so positions must not be kept across a Remove.
  EXPECT_EQ(table.Find(8), 0);
  EXPECT_EQ(table.Get(1), nullptr);
  EXPECT_EQ(table.Remove(1), nullptr);
  EXPECT_EQ(table.GetCount(), 2);
  // 0xFFFF means the default heap in calls: it cannot be registered.
  EXPECT_EQ(table.Add(&status, &h1, 0xFFFF), -1);
  EXPECT_NE(status, zbs::kOk);
}

TEST(TextHeapTable, GrowsBy16UpToItsLimit) {
  zfdTextHeapTable table;
  zfdTextHeap heap;
  zbsStatus status = zbs::kOk;
  // One heap is registered under every index, since the table refuses a repeated index and not a
  // repeated heap. The limit of 8176 is 511 steps of 16.
  for (int i = 1; i <= 8176; ++i) ASSERT_EQ(table.Add(&status, &heap, i), i);
  EXPECT_EQ(table.GetCapacity(), 8176);
  EXPECT_EQ(table.Add(&status, &heap, -1), -1);
  EXPECT_EQ(status, zfd::kHeapFull);
}

}  // namespace
