// The pixel memory of bitmaps: a vector whose growth leaves the new pixels
// unwritten, so that the pages of a store are touched only where its rows
// are made (a large store drawn on in part costs only the rows drawn on).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <typename T>
struct wgRawAllocator : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = wgRawAllocator<U>;
  };
  wgRawAllocator() = default;
  template <typename U>
  wgRawAllocator(const wgRawAllocator<U>&) noexcept {}
  // Default construction writes nothing; any other construction as usual.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Rows of 0xAARRGGBB values (see wgBitmapPixels).
using wgPixels = std::vector<std::uint32_t, wgRawAllocator<std::uint32_t>>;
