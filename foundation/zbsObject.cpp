/*
 * Orders objects by address, serves small blocks from chunked free lists and passes diagnostic
 * messages to a replaceable handler. The object pool sits on the block pool: it asks for one
 * pointer more per block, stores its own address there and hands out the address just behind it,
 * so Release can find the owner from the block alone. Heap blocks use the same layout with a null
 * owner, so one release path serves both. The pools change their lists and counters without
 * locking, so calls on one pool must not overlap.
 */
#include "foundation/zbsObject.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>

#include "foundation/alloc.h"

// ---------------------------------------------------------------------------
// zbsObject

std::uint16_t zbsObject::GetTypeId() const { return 1; }

int zbsObject::Compare(const zbsObject* other) const { return zbsCompareAddresses(this, other); }

int zbsCompareAddresses(const void* a, const void* b) {
  // std::less gives a total order even for pointers into unrelated objects, which the built-in <
  // does not promise.
  std::less<const void*> less;
  if (less(a, b)) return -1;
  if (less(b, a)) return 1;
  return 0;
}

// ---------------------------------------------------------------------------
// zbsBlockPool

namespace {
constexpr std::size_t kLinkAlign = alignof(void*);

std::size_t RoundBlockSize(std::size_t size) {
  if (size < sizeof(void*)) size = sizeof(void*);
  // Rounds up to the next multiple: with 8-byte pointers a size of 20 gives (20 + 7) / 8 * 8 = 24,
  // and a size of 5 was already raised to 8.
  return (size + kLinkAlign - 1) / kLinkAlign * kLinkAlign;
}

// The chunk header occupies one aligned slot before the blocks.
constexpr std::size_t kChunkHeader = sizeof(void*);
}  // namespace

zbsBlockPool::zbsBlockPool(std::size_t blockSize) : m_blockSize(RoundBlockSize(blockSize)) {}

zbsBlockPool::~zbsBlockPool() { FreeAll(); }

std::size_t zbsBlockPool::GetBlocksPerChunk() const {
  // With 8-byte pointers and 24-byte blocks this is 2040 / 24 = 85. A block larger than 2040 bytes
  // gives 0, and the chunk then grows past kChunkBytes to hold that one block.
  std::size_t n = (kChunkBytes - kChunkHeader) / m_blockSize;
  return n == 0 ? 1 : n;
}

std::size_t zbsBlockPool::GetChunkCount() const {
  std::size_t n = 0;
  for (const Chunk* c = m_chunks; c; c = c->previous) ++n;
  return n;
}

// Must run only while the free list is empty, because it replaces the list head instead of
// appending to it. When memory is exhausted it returns before changing any member.
bool zbsBlockPool::AddChunk() {
  const std::size_t n = GetBlocksPerChunk();
  auto* raw = static_cast<unsigned char*>(zbs::Allocate(kChunkHeader + n * m_blockSize));
  if (!raw) return false;
  auto* chunk = reinterpret_cast<Chunk*>(raw);
  chunk->previous = m_chunks;
  m_chunks = chunk;
  // Thread the blocks in address order; the last one's link stays null.
  unsigned char* first = raw + kChunkHeader;
  for (std::size_t i = 0; i < n; ++i) {
    auto* block = reinterpret_cast<FreeBlock*>(first + i * m_blockSize);
    block->next = i + 1 < n ? reinterpret_cast<FreeBlock*>(first + (i + 1) * m_blockSize) : nullptr;
  }
  m_freeList = reinterpret_cast<FreeBlock*>(first);
  return true;
}

void* zbsBlockPool::Alloc() {
  if (!m_freeList && !AddChunk()) return nullptr;
  FreeBlock* block = m_freeList;
  // The link has to be read here, since the caller will overwrite these bytes.
  m_freeList = block->next;
  ++m_inUse;
  return block;
}

// The block must come from this pool and be handed out at the moment; its first bytes are
// overwritten with the free-list link.
void zbsBlockPool::Free(void* block) {
  if (!block) return;
  auto* free = static_cast<FreeBlock*>(block);
  free->next = m_freeList;
  m_freeList = free;
  // The test keeps the unsigned count from wrapping below zero.
  if (m_inUse > 0) --m_inUse;
}

void zbsBlockPool::FreeAll() {
  while (m_chunks) {
    // The link lies inside the chunk, so it is read before the chunk is freed.
    Chunk* previous = m_chunks->previous;
    std::free(m_chunks);
    m_chunks = previous;
  }
  // The free blocks lay in the chunks just released, so the list must go too; the next Alloc then
  // adds a new chunk.
  m_freeList = nullptr;
  m_inUse = 0;
}

// ---------------------------------------------------------------------------
// zbsObjectPool
//
// Each block handed out carries its owner pool in a pointer-sized header just
// in front of the address given to the caller; heap blocks carry null there.

namespace {
constexpr std::size_t kOwnerHeader = sizeof(void*);

// Valid only for addresses that Alloc or AllocHeap returned, because it reads the pointer just in
// front of them.
zbsObjectPool** OwnerSlot(const void* block) {
  return reinterpret_cast<zbsObjectPool**>(
      const_cast<unsigned char*>(static_cast<const unsigned char*>(block)) - kOwnerHeader);
}
}  // namespace

// m_blockSize is declared before m_pool and so is ready when the pool is built from it. With
// 8-byte pointers a request for 20 gives 24 usable bytes and raw blocks of 32.
zbsObjectPool::zbsObjectPool(std::size_t blockSize)
    : m_blockSize(RoundBlockSize(blockSize)), m_pool(m_blockSize + kOwnerHeader) {}

zbsObjectPool::~zbsObjectPool() { m_pool.FreeAll(); }

void* zbsObjectPool::Alloc(std::size_t size) {
  // An oversized block gets a null owner and does not count in this pool's in-use number.
  if (size > m_blockSize) return AllocHeap(size);
  void* raw = m_pool.Alloc();
  if (!raw) return nullptr;
  *static_cast<zbsObjectPool**>(raw) = this;
  return static_cast<unsigned char*>(raw) + kOwnerHeader;
}

// Does not read the owner slot; Release is the call that reads it and chooses between pool and
// heap.
void zbsObjectPool::Free(void* block) {
  if (!block) return;
  m_pool.Free(static_cast<unsigned char*>(block) - kOwnerHeader);
}

zbsObjectPool* zbsObjectPool::GetOwner(const void* block) { return block ? *OwnerSlot(block) : nullptr; }

void zbsObjectPool::Release(void* block) {
  if (!block) return;
  if (zbsObjectPool* owner = GetOwner(block)) {
    owner->Free(block);
  } else {
    // The allocation began at the owner slot, so that address goes to free, not the one the caller
    // held.
    std::free(static_cast<unsigned char*>(block) - kOwnerHeader);
  }
}

void* zbsObjectPool::AllocHeap(std::size_t size) {
  // A size of zero still reserves one byte, so the returned address lies inside the allocation.
  auto* raw = static_cast<unsigned char*>(zbs::Allocate(kOwnerHeader + (size ? size : 1)));
  if (!raw) return nullptr;
  *reinterpret_cast<zbsObjectPool**>(raw) = nullptr;
  return raw + kOwnerHeader;
}

// ---------------------------------------------------------------------------
// The shared node pool. The pool object itself lives for the whole run so
// that lists destroyed late at exit can still give their nodes back; its
// chunks are freed at exit when no node is in use any more.

namespace {
zbsBlockPool& CreateNodePool() {
  static zbsBlockPool* const pool = new zbsBlockPool(kNodeBlockSize);
  static zbsPoolExitRelease<zbsBlockPool> release(pool);
  return *pool;
}

// Created at start-up.
[[maybe_unused]] zbsBlockPool& g_nodePoolAtStart = CreateNodePool();
}  // namespace

// Goes through the function-local static, so a static initializer in another source file can use
// the pool before g_nodePoolAtStart is set.
zbsBlockPool& zbsNodePool() { return CreateNodePool(); }

// ---------------------------------------------------------------------------
// DebugMessageBox

namespace {
std::optional<zbsMsgResult> WriteToStderr(const zbsDebugMessage& message) {
  std::fprintf(stderr, "%s: %s\n", message.caption, message.text);
  return std::nullopt;
}

zbsDebugMessageHandler& CurrentHandler() {
  static zbsDebugMessageHandler handler = WriteToStderr;
  return handler;
}
}  // namespace

zbsDebugMessageHandler zbsSetDebugMessageHandler(zbsDebugMessageHandler handler) {
  // Calling an empty std::function throws, so an empty handler is never stored.
  if (!handler) handler = WriteToStderr;
  return std::exchange(CurrentHandler(), std::move(handler));
}

std::int16_t DebugMessageBox(zbsStatus* status, const char* text, const char* caption,
                             std::uint16_t level, std::int16_t defaultAnswer) {
  if (status && *status) return defaultAnswer;

  // The message borrows the caller's strings; a handler that keeps the text must copy it.
  zbsDebugMessage message{text ? text : "", caption ? caption : "Warning", level,
                          zbsMsgIcon::kNone, zbsMsgButtons::kOk, defaultAnswer};
  switch (level) {
    case 0:
    case 10:
      message.icon = zbsMsgIcon::kInformation;
      break;
    case 20:
    case 30:
      message.icon = zbsMsgIcon::kQuestion;
      message.buttons = zbsMsgButtons::kOkCancel;
      break;
    case 40:
      message.icon = zbsMsgIcon::kQuestion;
      message.buttons = zbsMsgButtons::kYesNo;
      break;
    case 50:
      message.icon = zbsMsgIcon::kStop;
      message.buttons = zbsMsgButtons::kYesNoCancel;
      break;
    // An unlisted level, such as 25, keeps the preset of no icon and a single OK button.
    default:
      break;
  }

  std::optional<zbsMsgResult> result = CurrentHandler()(message);
  if (!result) return defaultAnswer;
  switch (*result) {
    case zbsMsgResult::kOk:
    case zbsMsgResult::kYes:
      return kAnswerYes;
    case zbsMsgResult::kNo:
      return kAnswerNo;
    case zbsMsgResult::kCancel:
      return kAnswerCancel;
    default:
      return kAnswerOther;
  }
}
