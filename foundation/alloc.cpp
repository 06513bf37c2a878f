/*
 * Counts allocations in plain globals without locking and picks from the count which ones to
 * refuse. Allocate asks RefuseAllocation before it calls malloc, and reports any null result,
 * refused or real, to NoteAllocationFailure.
 */
#include "foundation/alloc.h"

#include <cstdlib>

namespace zbs {
namespace {
std::uint32_t g_failAt = 0;  // 0: no failure asked for
bool g_failOn = false;       // every allocation from g_failAt on fails
std::uint32_t g_count = 0;
bool g_given = false;
bool g_globalNewCounts = false;
std::uint32_t g_failures = 0;
}  // namespace

void FailNthAllocation(std::uint32_t n) {
  g_failAt = n;
  g_failOn = false;
  g_count = 0;
  g_given = false;
}

void FailAllocationsFrom(std::uint32_t n) {
  // This call clears g_failOn, so the flag must be set after it.
  FailNthAllocation(n);
  g_failOn = true;
}

std::uint32_t AllocationCount() { return g_count; }

bool AllocationFailureGiven() { return g_given; }

std::uint32_t AllocationFailures() { return g_failures; }

void* Allocate(std::size_t bytes) {
  void* block = detail::RefuseAllocation() ? nullptr : std::malloc(bytes);
  if (block == nullptr) detail::NoteAllocationFailure();
  return block;
}

namespace detail {
bool RefuseAllocation() {
  // The count sticks at its maximum, since a wrap would reach g_failAt a second time.
  if (g_count != UINT32_MAX) ++g_count;
  if (g_failAt == 0 || g_count < g_failAt || (g_count > g_failAt && !g_failOn)) return false;
  g_given = true;
  return true;
}

void SetGlobalNewCounts(bool on) { g_globalNewCounts = on; }
bool GlobalNewCounts() { return g_globalNewCounts; }
void NoteAllocationFailure() { ++g_failures; }
}  // namespace detail

}  // namespace zbs
