#include "foundation/alloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "foundation/zbsObject.h"

namespace {

struct Pooled : zbsPooledObject {
  int value = 7;
};

// Lets the compiler assume the memory is looked at, so that it cannot leave
// out an allocation whose object it sees go unused (clang does).
void Keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// The hook counts every helper allocation and fails exactly the one asked for.
TEST(Allocation, TheNthHelperAllocationFailsWithNoMemoryAndTheRestSucceed) {
  zbs::FailNthAllocation(3);
  zbsStatus st = zbs::kOk;
  auto first = zbs::New<int>(&st, 1);
  auto second = zbs::NewArray<char>(&st, 16);
  Keep(first.get());
  Keep(second.get());
  EXPECT_TRUE(first && second);
  EXPECT_EQ(st, zbs::kOk);
  EXPECT_FALSE(zbs::AllocationFailureGiven());

  std::vector<int> grown;
  EXPECT_EQ(zbs::Try([&] {
              grown.push_back(1);
              Keep(grown.data());
            }),
            zbs::kNoMemory);  // the third
  EXPECT_TRUE(grown.empty());
  EXPECT_TRUE(zbs::AllocationFailureGiven());

  auto fourth = zbs::New<int>(&st, 4);
  Keep(fourth.get());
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

// In a program with the counting operator new every allocation counts once,
// through the helpers or not, and fails when the hook says so.
TEST(Allocation, EveryAllocationCountsOnceAndFailsThroughTheSameHook) {
  ASSERT_TRUE(zbs::detail::GlobalNewCounts());
  zbs::FailNthAllocation(1000);
  zbsStatus st = zbs::kOk;
  auto one = zbs::New<int>(&st, 1);
  Keep(one.get());
  EXPECT_EQ(zbs::AllocationCount(), 1u);  // not once by the helper and once by new
  auto* plain = new int(2);
  Keep(plain);
  EXPECT_EQ(zbs::AllocationCount(), 2u);
  delete plain;

  zbs::FailNthAllocation(2);
  std::string text;
  EXPECT_EQ(zbs::Try([&] {
              text.assign(100, 'x');
              Keep(text.data());
            }),
            zbs::kOk);  // the first
  EXPECT_EQ(zbs::Try([&] {
              text.assign(200, 'y');
              Keep(text.data());
            }),
            zbs::kNoMemory);  // the second
  EXPECT_EQ(text, std::string(100, 'x'));
  bool thrown = false;
  zbs::FailNthAllocation(1);
  try {
    plain = new int(3);
    Keep(plain);
  } catch (const std::bad_alloc&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  int* four = new (std::nothrow) int(4);  // the hook failed only the first: this one succeeds
  Keep(four);
  EXPECT_NE(four, nullptr);
  delete four;
  zbs::FailNthAllocation(0);
}

// A constructor that runs out of memory makes no object.
TEST(Allocation, AConstructorOutOfMemoryMakesNoObject) {
  struct Holder {
    Holder() : text(100, 'z') {}
    std::string text;
  };
  zbs::FailNthAllocation(2);  // the holder's memory, then its text's
  zbsStatus st = zbs::kOk;
  EXPECT_EQ(zbs::New<Holder>(&st), nullptr);
  EXPECT_EQ(st, zbs::kNoMemory);
  zbs::FailNthAllocation(0);
}

// From the Nth on every allocation fails until the hook is turned off.
TEST(Allocation, FailingFromTheNthOnFailsEveryLaterAllocation) {
  zbs::FailAllocationsFrom(2);
  zbsStatus st = zbs::kOk;
  auto first = zbs::New<int>(&st, 1);
  EXPECT_NE(first, nullptr);
  EXPECT_FALSE(zbs::AllocationFailureGiven());
  for (int i = 0; i < 3; ++i) {
    st = zbs::kOk;
    EXPECT_EQ(zbs::New<int>(&st, i), nullptr) << i;
    EXPECT_EQ(zbs::Allocate(8), nullptr) << i;
  }
  EXPECT_TRUE(zbs::AllocationFailureGiven());
  zbs::FailNthAllocation(0);
  void* p = zbs::Allocate(8);
  EXPECT_NE(p, nullptr);
  std::free(p);
}

}  // namespace
