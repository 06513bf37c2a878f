#include "foundation/zbsMemBlock.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/alloc.h"

// The memory behind a handle. Capacity may exceed the size: shrinking keeps
// the bytes where they are, so a locked block's address stays valid.
struct zbsMemBlock::Memory {
  std::unique_ptr<std::uint8_t[]> bytes;  // null when discarded
  std::uint32_t size = 0;
  std::uint32_t capacity = 0;
  bool discardable = false;
};

namespace {

// At least one byte, so that a block of size 0 still has an address.
std::unique_ptr<std::uint8_t[]> Allocate(std::uint32_t bytes) {
  return zbs::NewArray<std::uint8_t>(nullptr, std::max<std::uint32_t>(bytes, 1));
}

}  // namespace

zbsMemBlock::zbsMemBlock() = default;

zbsMemBlock::~zbsMemBlock() {
  m_lockCount = 0;
  ReleaseMemory();
}

zbsStatus zbsMemBlock::Resize(std::uint32_t bytes) {
  if (m_memory && m_memory->bytes && bytes <= m_memory->capacity) {
    // Shrinking, or growing within the capacity: clear what becomes visible.
    if (bytes > m_memory->size) std::memset(m_memory->bytes.get() + m_memory->size, 0, bytes - m_memory->size);
    m_memory->size = bytes;
  } else {
    auto fresh = Allocate(bytes);
    if (!fresh) return zbs::kNoMemory;
    std::unique_ptr<Memory> memory;
    if (m_memory) {
      if (m_memory->bytes) std::memcpy(fresh.get(), m_memory->bytes.get(), std::min(bytes, m_memory->size));
    } else {
      zbsStatus st = zbs::kOk;
      memory = zbs::New<Memory>(&st);
      if (!memory) return st;
      m_memory = std::move(memory);
    }
    m_memory->bytes = std::move(fresh);
    m_memory->size = bytes;
    m_memory->capacity = std::max<std::uint32_t>(bytes, 1);
  }
  m_sizeKnown = 1;
  m_size = bytes;
  MarkMemory();
  return zbs::kOk;
}

std::uint32_t zbsMemBlock::GetSize() const {
  if (!m_memory) return 0;
  return m_sizeKnown ? m_size : m_memory->size;
}

zbsStatus zbsMemBlock::SetData(std::uint32_t length, const void* bytes) {
  zbsStatus status = Resize(length);
  if (status != zbs::kOk) return status;
  void* p = Lock();
  if (!p) return zbs::kNoMemory;
  if (length != 0) std::memcpy(p, bytes, length);
  Unlock();
  return zbs::kOk;
}

void* zbsMemBlock::Lock() {
  if (!m_memory || !m_memory->bytes) return nullptr;
  ++m_lockCount;
  return m_memory->bytes.get();
}

void zbsMemBlock::Unlock() {
  if (m_lockCount != 0) --m_lockCount;
}

void zbsMemBlock::Free() {
  if (IsLocked()) return;
  ReleaseMemory();
}

void zbsMemBlock::TakeOver(zbsMemBlock* other) {
  if (other == this || other == nullptr) return;
  ReleaseMemory();
  m_memory = std::move(other->m_memory);
  m_sizeKnown = other->m_sizeKnown;
  m_size = other->m_size;
  // Locks belong to the memory: they move with it.
  m_lockCount = other->m_lockCount;
  other->m_lockCount = 0;
  other->m_sizeKnown = 0;
  other->m_size = 0;
  if (m_memory) MarkMemory();
}

bool zbsMemBlock::SimulateDiscard() {
  if (!m_memory || !m_memory->discardable || IsLocked() || !m_memory->bytes) return false;
  m_memory->bytes.reset();
  m_memory->capacity = 0;
  return true;
}

void zbsMemBlock::MarkMemory() { SetDiscardable(false); }

void zbsMemBlock::SetDiscardable(bool discardable) {
  if (m_memory) m_memory->discardable = discardable;
}

bool zbsMemBlock::IsMemoryDiscarded() const { return m_memory && !m_memory->bytes; }

void zbsMemBlock::ReleaseMemory() {
  m_memory.reset();
  m_sizeKnown = 0;
  m_size = 0;
}
