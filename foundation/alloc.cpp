#include "foundation/alloc.h"

#include <cstdlib>

namespace zbs {
namespace {
std::uint32_t g_failAt = 0;  // 0: no failure asked for
std::uint32_t g_count = 0;
bool g_given = false;
std::uint32_t g_failures = 0;
}  // namespace

void FailNthAllocation(std::uint32_t n) {
  g_failAt = n;
  g_count = 0;
  g_given = false;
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
  ++g_count;
  if (g_failAt == 0 || g_count != g_failAt) return false;
  g_given = true;
  return true;
}

void NoteAllocationFailure() { ++g_failures; }
}  // namespace detail

}  // namespace zbs
