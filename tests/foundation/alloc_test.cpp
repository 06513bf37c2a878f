#include "foundation/alloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/zbsObject.h"

namespace {

struct Pooled : zbsPooledObject {
  int value = 7;
};

// The hook counts every helper allocation and fails exactly the one asked for.
TEST(Allocation, TheNthHelperAllocationFailsWithNoMemoryAndTheRestSucceed) {
  zbs::FailNthAllocation(3);
  zbsStatus st = zbs::kOk;
  auto first = zbs::New<int>(&st, 1);
  auto second = zbs::NewArray<char>(&st, 16);
  EXPECT_TRUE(first && second);
  EXPECT_EQ(st, zbs::kOk);
  EXPECT_FALSE(zbs::AllocationFailureGiven());

  std::vector<int> grown;
  EXPECT_EQ(zbs::Try([&] { grown.push_back(1); }), zbs::kNoMemory);  // the third
  EXPECT_TRUE(grown.empty());
  EXPECT_TRUE(zbs::AllocationFailureGiven());

  auto fourth = zbs::New<int>(&st, 4);
  ASSERT_TRUE(fourth);
  EXPECT_EQ(*fourth, 4);
  EXPECT_EQ(zbs::AllocationCount(), 4u);
  zbs::FailNthAllocation(0);
}

TEST(Allocation, AFailedNewKeepsAnEarlierStatusAndRawMemoryFailsToo) {
  zbs::FailNthAllocation(1);
  zbsStatus st = zbs::kCorrupt;
  EXPECT_EQ(zbs::New<int>(&st, 1), nullptr);
  EXPECT_EQ(st, zbs::kCorrupt);  // the first failure stays the one reported

  zbs::FailNthAllocation(1);
  EXPECT_EQ(zbs::Allocate(8), nullptr);
  void* p = zbs::Allocate(8);
  EXPECT_NE(p, nullptr);
  std::free(p);

  // A pooled class is made by its own allocator, which answers null when the
  // hook refuses its memory.
  zbs::FailNthAllocation(1);
  st = zbs::kOk;
  EXPECT_EQ(zbs::New<Pooled>(&st), nullptr);
  EXPECT_EQ(st, zbs::kNoMemory);
  st = zbs::kOk;
  auto pooled = zbs::New<Pooled>(&st);
  ASSERT_TRUE(pooled);
  EXPECT_EQ(pooled->value, 7);
  zbs::FailNthAllocation(0);
}

TEST(Allocation, TryAnswersNoMemoryForBadAlloc) {
  zbs::FailNthAllocation(0);
  EXPECT_EQ(zbs::Try([] { throw std::bad_alloc(); }), zbs::kNoMemory);
  zbsStatus st = zbs::kOk;
  zbs::Try(&st, [] {});
  EXPECT_EQ(st, zbs::kOk);
  st = zbs::kCorrupt;
  bool ran = false;
  zbs::Try(&st, [&] { ran = true; });
  EXPECT_FALSE(ran);  // a status already set stops the chain
}

}  // namespace
