#include "foundation/zbsMemBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Text(zbsMemBlock& b) {
  const char* p = static_cast<const char*>(b.Lock());
  std::string s = p ? std::string(p, b.GetSize()) : std::string();
  b.Unlock();
  return s;
}

TEST(zbsMemBlock, ResizeKeepsContentsAndZeroFillsGrowth) {
  zbsMemBlock b;
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_EQ(b.Lock(), nullptr);
  EXPECT_FALSE(b.IsLocked());  // a failed lock is not counted

  ASSERT_EQ(b.SetData(5, "hello"), 0);
  ASSERT_EQ(b.Resize(3), 0);
  EXPECT_EQ(Text(b), "hel");
  ASSERT_EQ(b.Resize(6), 0);  // grows again within the old bytes: no stale "lo"
  EXPECT_EQ(Text(b), std::string("hel\0\0\0", 6));
  ASSERT_EQ(b.Resize(4000), 0);
  EXPECT_EQ(b.GetSize(), 4000u);
  EXPECT_EQ(Text(b).substr(0, 4), std::string("hel\0", 4));

  ASSERT_EQ(b.Resize(0), 0);  // an empty block still has an address
  EXPECT_NE(b.Lock(), nullptr);
  b.Unlock();
}

TEST(zbsMemBlock, LocksAreCountedAndProtectTheMemory) {
  zbsMemBlock b;
  ASSERT_EQ(b.SetData(2, "ab"), 0);
  void* p = b.Lock();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(b.Lock(), p);
  EXPECT_EQ(b.GetLockCount(), 2);
  b.Free();  // locked: nothing freed
  EXPECT_TRUE(b.HasMemory());
  EXPECT_EQ(std::memcmp(p, "ab", 2), 0);
  b.Unlock();
  b.Unlock();
  b.Unlock();  // nothing when not locked
  EXPECT_EQ(b.GetLockCount(), 0);
  b.Free();
  EXPECT_FALSE(b.HasMemory());
  EXPECT_EQ(b.GetSize(), 0u);
  // Destroying a locked block frees it (the sanitizer checks for a leak).
  zbsMemBlock locked;
  ASSERT_EQ(locked.SetData(1, "x"), 0);
  locked.Lock();
}

TEST(zbsMemBlock, TakeOverMovesMemorySizeAndLocks) {
  zbsMemBlock a, b;
  ASSERT_EQ(a.SetData(3, "old"), 0);
  ASSERT_EQ(b.SetData(4, "new!"), 0);
  void* p = b.Lock();
  a.TakeOver(&b);
  EXPECT_FALSE(b.HasMemory());
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_FALSE(b.IsLocked());
  EXPECT_EQ(a.GetSize(), 4u);
  EXPECT_EQ(a.GetLockCount(), 1);
  EXPECT_EQ(a.Lock(), p);  // the same memory
  a.Unlock();
  a.Unlock();
  EXPECT_EQ(Text(a), "new!");
}

TEST(zbsMemBlock, MovableMemoryIsNeverDiscarded) {
  zbsMemBlock movable;
  ASSERT_EQ(movable.SetData(1, "m"), 0);
  EXPECT_FALSE(movable.SimulateDiscard());
  EXPECT_NE(movable.Lock(), nullptr);
  movable.Unlock();
}

}  // namespace
