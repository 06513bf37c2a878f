// A movable memory block: a heap block behind a handle, with a lock count.
//
// The block's memory is reached only between Lock and Unlock; the address may
// change when the block is resized. Memory that a subclass marks discardable
// may be taken away while unlocked (here only when SimulateDiscard asks for it)
// and must then be loaded again.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zbsMemBlock : public zbsObject {
 public:
  zbsMemBlock();
  ~zbsMemBlock() override;
  zbsMemBlock(const zbsMemBlock&) = delete;
  zbsMemBlock& operator=(const zbsMemBlock&) = delete;

  // Sets the size, keeping the contents up to the smaller of the two sizes
  // (new bytes are zero); allocates the block when there is none. 3 when
  // memory runs out: the block keeps its previous memory and size.
  ZBS_NODISCARD zbsStatus Resize(std::uint32_t bytes);
  // The size last set, 0 without memory.
  std::uint32_t GetSize() const;
  // Resize to length, then copy length bytes in.
  ZBS_NODISCARD zbsStatus SetData(std::uint32_t length, const void* bytes);

  // The block's address (null without memory or when discarded); each
  // successful lock is counted.
  void* Lock();
  // Drops one lock; nothing when not locked.
  void Unlock();
  bool IsLocked() const { return m_lockCount != 0; }
  std::uint16_t GetLockCount() const { return m_lockCount; }
  bool HasMemory() const { return m_memory != nullptr; }

  // Frees the memory unless the block is locked.
  void Free();
  // Frees this block's memory and takes the other's memory, size and locks;
  // the other is left without memory.
  void TakeOver(zbsMemBlock* other);

  // Does to the block what the system may do to discardable memory that is
  // not locked: releases its bytes but keeps the handle, now discarded.
  // Returns true when the memory was discarded. Tests use it to exercise the
  // reloading paths.
  bool SimulateDiscard();

 protected:
  // Called after the block allocates, reallocates or takes over memory; marks
  // the memory movable (not discardable). Subclasses mark it otherwise.
  virtual void MarkMemory();
  // For MarkMemory overrides and discard queries.
  void SetDiscardable(bool discardable);
  bool IsMemoryDiscarded() const;

 private:
  struct Memory;
  void ReleaseMemory();

  std::unique_ptr<Memory> m_memory;  // the handle; null when none
  std::uint16_t m_lockCount = 0;
  std::uint16_t m_sizeKnown = 0;
  std::uint32_t m_size = 0;
};
