/*
 * Holds a byte run whose length and capacity are kept apart: Resize alone allocates, and only when
 * the rounded capacity changes. The lock count protects the pointer that Lock hands out, since
 * Resize and Free refuse while it is above zero. Each Lock that returned data therefore needs its
 * Unlock.
 */
#include "formlib/zfdMemBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/alloc.h"

zfdMemBuffer::~zfdMemBuffer() {
  // Free refuses a locked buffer, which would leak the data here.
  m_lockCount = 0;  // a pending lock is dropped
  (void)Free();  // a destructor has no one to tell
}

std::uint16_t zfdMemBuffer::CapacityFor(std::uint16_t n) {
  if (n == 0) return 1;
  // Rounding 65529 up would give 65536, which wraps to 0 in 16 bits.
  if (n > 0xFFF8) return n;
  return static_cast<std::uint16_t>(((n - 1) / 8) * 8 + 8);
}

zbsStatus zfdMemBuffer::Resize(std::uint16_t n) {
  if (IsLocked()) return zfd::kLocked;
  const std::uint16_t capacity = CapacityFor(n);
  if (capacity != m_capacity) {
    zbsStatus st = zbs::kOk;
    std::uint8_t* data = zbs::NewArray<std::uint8_t>(&st, capacity).release();
    if (data == nullptr) return st;
    if (m_data != nullptr) std::memcpy(data, m_data, std::min(n, m_length));
    delete[] m_data;
    m_data = data;
    m_capacity = capacity;
  } else if (n > m_length) {
    // From length 3 to 6 within capacity 8, bytes 3 to 5 are cleared.
    std::memset(m_data + m_length, 0, n - m_length);  // no stale bytes past the old length
  }
  m_length = n;
  return zbs::kOk;
}

zbsStatus zfdMemBuffer::Assign(std::uint16_t n, const void* bytes) {
  zbsStatus status = Resize(n);
  if (status != zbs::kOk) return status;
  void* p = Lock();
  if (p != nullptr && n != 0) std::memcpy(p, bytes, n);
  return Unlock();
}

void* zfdMemBuffer::Lock() {
  if (m_data != nullptr) ++m_lockCount;
  return m_data;
}

zbsStatus zfdMemBuffer::Unlock() {
  if (m_lockCount == 0) return zfd::kNotLocked;
  --m_lockCount;
  return zbs::kOk;
}

zbsStatus zfdMemBuffer::Free() {
  if (IsLocked()) return zfd::kLocked;
  delete[] m_data;
  m_data = nullptr;
  m_capacity = 0;
  m_length = 0;
  return zbs::kOk;
}
