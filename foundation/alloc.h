// The one allocation policy of the program.
//
// An object whose failed allocation the caller answers with a status is made
// through zbs::New (or zbs::NewArray for a buffer): the result is owned by a
// std::unique_ptr, null when the memory is not there, and the caller's status
// is then kNoMemory. Growth of a standard container whose failure must be a
// status runs inside zbs::Try, the only place that turns std::bad_alloc into
// kNoMemory. Nothing else calls a nothrow `new` or catches std::bad_alloc.
//
// Tests can make the Nth allocation through these helpers fail
// (zbs::FailNthAllocation), or every allocation from the Nth on
// (zbs::FailAllocationsFrom), to walk every failure path of an operation. A
// test program that replaces the global operator new with the counting one
// of tests/support makes every allocation of any kind count and fail
// through the same hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/status.h"

namespace zbs {

// Test hook: the Nth allocation through New, NewArray or Try from now on
// (1 is the next one) fails as if the memory were exhausted; every later one
// succeeds again. 0 turns the hook off. Either way the count starts afresh.
void FailNthAllocation(std::uint32_t n);
// Test hook: the Nth allocation from now on and every one after it fails,
// until the hook is turned off (FailNthAllocation(0)).
void FailAllocationsFrom(std::uint32_t n);
// How many allocations were counted since the hook was last set.
std::uint32_t AllocationCount();
// True once a failure asked for by the hook has been given.
bool AllocationFailureGiven();
// How many allocations through the helpers have failed since the program
// started, for real or through the hook: a step that must not go on with
// less than it asked for compares it before and after.
std::uint32_t AllocationFailures();

namespace detail {
// Counts one allocation; true when the hook says this one fails.
bool RefuseAllocation();
// Set by a program whose global operator new counts through
// RefuseAllocation: the helpers then leave the memory they take through
// `new` to it, so that no allocation is counted twice.
void SetGlobalNewCounts(bool on);
bool GlobalNewCounts();
// Counts an allocation the helpers make through `new` when nothing else
// counts it.
inline bool RefuseHelperAllocation() { return !GlobalNewCounts() && RefuseAllocation(); }
// Counts an allocation that failed.
void NoteAllocationFailure();
}  // namespace detail

// A new T made from the arguments, or null with kNoMemory stored into
// *status. A status already set is left as it is. A constructor that runs
// out of memory itself (std::bad_alloc) makes no object either.
template <class T, class... Args>
std::unique_ptr<T> New(zbsStatus* status, Args&&... args) {
  static_assert(!std::is_array_v<T>, "use NewArray for buffers");
  T* made = nullptr;
  try {
    if constexpr (requires { T::operator new (std::size_t{}); }) {
      // A pooled class: its own operator new answers null when it has no block.
      static_assert(noexcept(T::operator new (std::size_t{})), "a class allocator must answer null, not throw");
      made = new T(std::forward<Args>(args)...);
    } else {
      made = detail::RefuseHelperAllocation() ? nullptr : new (std::nothrow) T(std::forward<Args>(args)...);
    }
  } catch (const std::bad_alloc&) {
    made = nullptr;
  }
  if (made == nullptr) {
    detail::NoteAllocationFailure();
    if (status != nullptr && *status == kOk) *status = kNoMemory;
  }
  return std::unique_ptr<T>(made);
}

// A zero-filled array of `count` Ts, or null with kNoMemory as for New.
template <class T>
std::unique_ptr<T[]> NewArray(zbsStatus* status, std::size_t count) {
  T* made = detail::RefuseHelperAllocation() ? nullptr : new (std::nothrow) T[count]();
  if (made == nullptr) {
    detail::NoteAllocationFailure();
    if (status != nullptr && *status == kOk) *status = kNoMemory;
  }
  return std::unique_ptr<T[]>(made);
}

// `bytes` of raw memory from std::malloc (to be given back with std::free),
// or null; for the few buffers that are reallocated or carry a header.
void* Allocate(std::size_t bytes);

// Runs `grow` (code that may throw std::bad_alloc, such as a container's
// growth) and answers kNoMemory when it throws, else kOk.
template <class F>
ZBS_NODISCARD zbsStatus Try(F&& grow) {
  if (detail::RefuseHelperAllocation()) {
    detail::NoteAllocationFailure();
    return kNoMemory;
  }
  try {
    std::forward<F>(grow)();
  } catch (const std::bad_alloc&) {
    detail::NoteAllocationFailure();
    return kNoMemory;
  }
  return kOk;
}

// Try for a step that answers a status of its own: kNoMemory when it throws,
// else the step's status.
template <class F>
ZBS_NODISCARD zbsStatus TryStatus(F&& step) {
  zbsStatus result = kOk;
  const zbsStatus grown = Try([&] { result = std::forward<F>(step)(); });
  return grown != kOk ? grown : result;
}

// Try for the caller's status: does nothing when *status is already set.
// A status the step stores into *status itself is kept; running out of
// memory replaces it.
template <class F>
void Try(zbsStatus* status, F&& grow) {
  if (*status != kOk) return;
  const zbsStatus grown = Try(std::forward<F>(grow));
  if (grown != kOk) *status = grown;
}

}  // namespace zbs
