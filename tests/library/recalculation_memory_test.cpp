// Memory running out during a recalculation of a default-library return:
// the recalculation stops with "no memory", the work left stays queued, and
// no line is ever left with a figure computed from a value that could not be
// had (a built-in taking "no memory" for "no value" once turned line 40
// into 0 with status 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/alloc.h"
#include "tests/library/default_return.h"

namespace {

class RecalculationWithoutMemory : public DefaultReturnTest {};

TEST_F(RecalculationWithoutMemory, StopsWithTheStatusAndTheFiguresComeOutRight) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 F1040.L6A=1 W2#1.EIN=123456789 W2#1.BOX1=30000 W2#1.BOX2=4000"));
  ASSERT_EQ(Drain(), 0);
  // Two sets of wages and the lines they give (30,000: see the single
  // return of the returns test; 31,000 - 4,250 - 2,700 = 24,050, row
  // 24,050-24,100: 24,075 x 15% = 3,611.25).
  const std::string wages[] = {"W2#1.BOX1=31000", "W2#1.BOX1=30000"};
  const std::string lines[] = {"F1040.L7=31000 F1040.L39=24050 F1040.L40=3611 F1040.L65=389",
                               "F1040.L7=30000 F1040.L39=23050 F1040.L40=3461 F1040.L65=539"};
  // How many allocations one recalculation makes; a sample of them fails.
  ASSERT_NO_FATAL_FAILURE(Enter(wages[0]));
  zbs::FailNthAllocation(0);
  ASSERT_EQ(Drain(), 0);
  const std::uint32_t count = zbs::AllocationCount();
  ASSERT_GT(count, 0u);
  const std::uint32_t step = std::max<std::uint32_t>(1, count / 120);
  int failed = 0;
  for (std::uint32_t n = 1, turn = 1; n <= count; n += step, turn ^= 1) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
    ASSERT_NO_FATAL_FAILURE(Enter(wages[turn]));
    zbs::FailNthAllocation(n);
    ztfFormBase* done = nullptr;
    const zbsStatus first = queue->Calculate(&done, 1, 1);
    const bool given = zbs::AllocationFailureGiven();
    zbs::FailNthAllocation(0);
    if (given && first != 0) {
      EXPECT_EQ(first, zbs::kNoMemory);
      ++failed;
    }
    // What is left runs once memory is there again; every line comes out
    // as the wages give it.
    ASSERT_EQ(Drain(), 0);
    Expect(lines[turn]);
  }
  EXPECT_GT(failed, 0);
}

}  // namespace
