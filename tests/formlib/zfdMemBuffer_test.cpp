/*
 * Pins down the rules of a small byte buffer and of a block whose memory may vanish while
 * unlocked. The buffer cases drive Resize and Assign and read the bytes back between Lock and
 * Unlock, since a held lock makes Resize, Assign and Free fail. The block case follows the same
 * locking, but its unlocked memory can be dropped and then has to be stored again with SetData.
 */
#include "formlib/zfdMemBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formlib/zfdDiscardableBlock.h"

namespace {

TEST(zfdMemBuffer, CapacityGrowsInStepsOfEight) {
  // A length rounds up to the next multiple of eight, so 9 gives 16, while 0 still gives one byte.
  // From 65529 on the next multiple would be 65536, past a 16-bit count, so the capacity equals
  // the length.
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {0, 1}, {1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 24}, {65528, 65528}, {65529, 65529}, {65535, 65535}};
  for (auto [n, capacity] : cases) {
    EXPECT_EQ(zfdMemBuffer::CapacityFor(n), capacity) << n;
    zfdMemBuffer b;
    ASSERT_EQ(b.Resize(n), 0);
    EXPECT_EQ(b.GetCapacity(), capacity);
    EXPECT_EQ(b.GetLength(), n);
  }
}

TEST(zfdMemBuffer, ResizeKeepsContentsAcrossSteps) {
  zfdMemBuffer b;
  EXPECT_TRUE(b.IsEmpty());
  ASSERT_EQ(b.Resize(0), 0);
  EXPECT_EQ(b.GetCapacity(), 1);
  void* p = b.Lock();
  EXPECT_NE(p, nullptr);
  ASSERT_EQ(b.Unlock(), 0);

  ASSERT_EQ(b.Assign(9, "abcdefghi"), 0);
  EXPECT_EQ(b.GetCapacity(), 16);
  ASSERT_EQ(b.Resize(16), 0);
  EXPECT_EQ(b.GetCapacity(), 16);
  ASSERT_EQ(b.Assign(16, "0123456789ABCDEF"), 0);
  ASSERT_EQ(b.Resize(17), 0);  // reallocates to 24, keeping the 16 bytes
  EXPECT_EQ(b.GetCapacity(), 24);
  const char* q = static_cast<const char*>(b.Lock());
  EXPECT_EQ(std::string(q, 17), std::string("0123456789ABCDEF\0", 17));
  ASSERT_EQ(b.Unlock(), 0);

  ASSERT_EQ(b.Resize(3), 0);  // shrinking to another step reallocates
  EXPECT_EQ(b.GetCapacity(), 8);
  // Length 3 already has a capacity of 8, so this growth stays inside the step; bytes 3 to 7 must
  // still read as zero.
  ASSERT_EQ(b.Resize(8), 0);  // growing inside the step shows no stale bytes
  q = static_cast<const char*>(b.Lock());
  EXPECT_EQ(std::string(q, 8), std::string("012\0\0\0\0\0", 8));
  ASSERT_EQ(b.Unlock(), 0);
}

TEST(zfdMemBuffer, LocksGuardResizeAndFree) {
  zfdMemBuffer b;
  EXPECT_EQ(b.Lock(), nullptr);  // no data: not counted
  EXPECT_EQ(b.Unlock(), zfd::kNotLocked);

  ASSERT_EQ(b.Assign(3, "xyz"), 0);
  ASSERT_NE(b.Lock(), nullptr);
  EXPECT_TRUE(b.IsLocked());
  EXPECT_EQ(b.Resize(40), zfd::kLocked);
  EXPECT_EQ(b.Assign(2, "no"), zfd::kLocked);
  EXPECT_EQ(b.Free(), zfd::kLocked);
  EXPECT_EQ(b.GetLength(), 3);
  ASSERT_EQ(b.Unlock(), 0);
  EXPECT_EQ(b.Unlock(), zfd::kNotLocked);
  ASSERT_EQ(b.Free(), 0);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.GetCapacity(), 0);
  EXPECT_EQ(b.GetLength(), 0);

  // Destroyed while locked: the data is freed all the same (the sanitizer
  // reports a leak otherwise).
  zfdMemBuffer locked;
  ASSERT_EQ(locked.Assign(5, "hello"), 0);
  locked.Lock();
}

TEST(zfdDiscardableBlock, UnlockedMemoryMayBeDiscardedAndReloaded) {
  zfdDiscardableBlock d;
  EXPECT_TRUE(d.IsDiscarded());  // no memory yet
  ASSERT_EQ(d.SetData(3, "abc"), 0);
  EXPECT_FALSE(d.IsDiscarded());
  d.Lock();
  EXPECT_FALSE(d.SimulateDiscard());  // locked memory stays
  d.Unlock();
  EXPECT_TRUE(d.SimulateDiscard());
  EXPECT_TRUE(d.IsDiscarded());
  EXPECT_EQ(d.Lock(), nullptr);
  // A Lock that returned null is not counted, so no Unlock belongs to it.
  EXPECT_FALSE(d.IsLocked());
  ASSERT_EQ(d.SetData(2, "xy"), 0);  // reloaded, still discardable
  EXPECT_FALSE(d.IsDiscarded());
  EXPECT_EQ(std::memcmp(d.Lock(), "xy", 2), 0);
  d.Unlock();
  EXPECT_TRUE(d.SimulateDiscard());
}

}  // namespace
