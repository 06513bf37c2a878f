// A growable heap buffer of at most 65535 bytes with a lock count. It holds
// the small library blocks and short byte runs of the return model; its
// capacity grows in steps of 8 bytes so that small changes of length do not
// reallocate.
#pragma once

#include <cstdint>

#include "formlib/status.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zfdMemBuffer : public zbsObject {
 public:
  zfdMemBuffer() = default;
  ~zfdMemBuffer() override;
  zfdMemBuffer(const zfdMemBuffer&) = delete;
  zfdMemBuffer& operator=(const zfdMemBuffer&) = delete;

  // The capacity that holds n bytes: 1 for 0, n itself above 65528, else n
  // rounded up to a multiple of 8.
  static std::uint16_t CapacityFor(std::uint16_t n);

  // Sets the length to n, reallocating when the capacity changes (the first
  // min(n, old length) bytes are kept). 161 when locked, 3 without memory
  // (the buffer is then unchanged).
  ZBS_NODISCARD zbsStatus Resize(std::uint16_t n);
  // Resize to n, then copy n bytes in.
  ZBS_NODISCARD zbsStatus Assign(std::uint16_t n, const void* bytes);

  // The data, null when empty; the lock is counted only when there is data.
  void* Lock();
  // zfd::kNotLocked when not locked.
  ZBS_NODISCARD zbsStatus Unlock();
  bool IsLocked() const { return m_lockCount != 0; }
  bool IsEmpty() const { return m_data == nullptr; }
  std::uint16_t GetLength() const { return m_length; }
  std::uint16_t GetCapacity() const { return m_capacity; }

  // zfd::kLocked when locked; else frees the data, capacity and length become 0.
  ZBS_NODISCARD zbsStatus Free();

 private:
  std::uint8_t* m_data = nullptr;
  std::uint16_t m_capacity = 0;
  std::uint16_t m_length = 0;
  std::int16_t m_lockCount = 0;
};
