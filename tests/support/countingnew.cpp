// The global operator new and new[] of a test program that walks allocation
// failures: every allocation, of any kind, counts through the allocation
// hook of foundation/alloc.h and fails when the hook says so (std::bad_alloc,
// or null for the nothrow forms). A program links this file through the
// `countingnew` library.
#include <cstdlib>
#include <new>

#include "foundation/alloc.h"

namespace {

void* Take(std::size_t bytes) noexcept {
  if (zbs::detail::RefuseAllocation()) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void* TakeAligned(std::size_t bytes, std::align_val_t align) noexcept {
  if (zbs::detail::RefuseAllocation()) return nullptr;
  const auto a = static_cast<std::size_t>(align);
  const std::size_t rounded = (bytes + a - 1) / a * a;
  return std::aligned_alloc(a, rounded == 0 ? a : rounded);
}

void* TakeOrThrow(std::size_t bytes) {
  void* p = Take(bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* TakeAlignedOrThrow(std::size_t bytes, std::align_val_t align) {
  void* p = TakeAligned(bytes, align);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Tells the helpers that this operator new counts their memory.
struct Installed {
  Installed() { zbs::detail::SetGlobalNewCounts(true); }
} g_installed;

}  // namespace

void* operator new(std::size_t bytes) { return TakeOrThrow(bytes); }
void* operator new[](std::size_t bytes) { return TakeOrThrow(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return Take(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return Take(bytes); }
void* operator new(std::size_t bytes, std::align_val_t align) { return TakeAlignedOrThrow(bytes, align); }
void* operator new[](std::size_t bytes, std::align_val_t align) { return TakeAlignedOrThrow(bytes, align); }
void* operator new(std::size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept {
  return TakeAligned(bytes, align);
}
void* operator new[](std::size_t bytes, std::align_val_t align, const std::nothrow_t&) noexcept {
  return TakeAligned(bytes, align);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
