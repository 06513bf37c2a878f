// The root of the program's plain classes, the fixed-size block pools that
// serve small objects, and the foundation's diagnostic message box.
#pragma once

#include "foundation/status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// ---------------------------------------------------------------------------
// zbsObject: every plain class of the program derives from it. It holds no
// data, only the virtual operations below; derived classes add theirs after.
class zbsObject {
 public:
  zbsObject() = default;
  zbsObject(const zbsObject&) = default;
  zbsObject& operator=(const zbsObject&) = default;
  virtual ~zbsObject() = default;

  // The class's 16-bit type id: 1 for the root, 2 for zbsString, persistent
  // classes their class id.
  virtual std::uint16_t GetTypeId() const;

  // Three-way comparison used by sorted containers when no comparator is
  // given. The root orders objects by address: -1, 0 or 1.
  virtual int Compare(const zbsObject* other) const;
};

// Orders two addresses as the root's Compare does: -1, 0 or 1.
int zbsCompareAddresses(const void* a, const void* b);

// ---------------------------------------------------------------------------
// zbsBlockPool: hands out blocks of one fixed size, carved from chunks of
// about 2 KB. A free block keeps the link to the next free block in its first
// bytes, so the block size is at least one pointer; it is also rounded up to
// a multiple of the pointer alignment so every block is suitably aligned.
// Freed blocks are reused last freed, first reused. Chunks are released only
// by FreeAll (and the destructor).
class zbsBlockPool {
 public:
  // Bytes of a chunk: the chunk header (the link to the previous chunk) plus
  // as many blocks as fit, at least one.
  static constexpr std::size_t kChunkBytes = 2048;

  explicit zbsBlockPool(std::size_t blockSize);
  ~zbsBlockPool();
  zbsBlockPool(const zbsBlockPool&) = delete;
  zbsBlockPool& operator=(const zbsBlockPool&) = delete;

  // A block, or null when memory is exhausted.
  void* Alloc();
  // Gives a block back to the pool; a null block is ignored.
  void Free(void* block);
  // Frees every chunk; blocks still handed out become invalid.
  void FreeAll();

  std::size_t GetBlockSize() const { return m_blockSize; }
  // Blocks carved from each chunk.
  std::size_t GetBlocksPerChunk() const;
  // Blocks handed out and not yet given back.
  std::size_t GetInUseCount() const { return m_inUse; }
  std::size_t GetChunkCount() const;

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Chunk {
    Chunk* previous;
  };

  bool AddChunk();

  std::size_t m_blockSize;
  FreeBlock* m_freeList = nullptr;
  Chunk* m_chunks = nullptr;
  std::size_t m_inUse = 0;
};

// ---------------------------------------------------------------------------
// zbsObjectPool: the pool of one class of small objects. Every block it hands
// out remembers the pool that gave it, so zbsPooledObject's operator delete
// can give the block back to the right pool.
class zbsObjectPool : public zbsObject {
 public:
  explicit zbsObjectPool(std::size_t blockSize);
  ~zbsObjectPool() override;  // frees all chunks

  // A block of at least `size` bytes recorded as coming from this pool; null
  // when memory is exhausted. A size larger than the pool's block size (a
  // larger derived class inheriting the allocator) gets a plain heap block.
  void* Alloc(std::size_t size = 0);
  // Gives back a block handed out by Alloc.
  void Free(void* block);
  void FreeAll() { m_pool.FreeAll(); }

  std::size_t GetBlockSize() const { return m_blockSize; }
  std::size_t GetInUseCount() const { return m_pool.GetInUseCount(); }

  // The pool that handed out a block from Alloc or from zbsPooledObject's
  // allocators; null for a plain heap block.
  static zbsObjectPool* GetOwner(const void* block);
  // Releases a block to its owner pool, or to the heap when it has none.
  static void Release(void* block);
  // A plain heap block with no owner pool, in the same layout; null when
  // memory is exhausted.
  static void* AllocHeap(std::size_t size);

 private:
  std::size_t m_blockSize;
  zbsBlockPool m_pool;
};

// ---------------------------------------------------------------------------
// zbsPoolObjectBase: the empty base of pooled classes.
class zbsPoolObjectBase : public zbsObject {};

// zbsPooledObject: an object whose storage may come from a zbsObjectPool.
// Deleting it returns its block to the pool that gave it out. A class that
// wants its own pool declares ZBS_POOLED_NEW_DECL in its body and
// ZBS_POOLED_NEW_DEF(Class) in its source file; a class that declares nothing
// is allocated on the heap in the same block layout. Allocation never throws:
// `new` gives null when memory is exhausted.
class zbsPooledObject : public zbsPoolObjectBase {
 public:
  // The pool that gave out this object's block; null for a heap block or an
  // object that was not allocated with new.
  zbsObjectPool* GetOwnerPool() const { return zbsObjectPool::GetOwner(this); }

  static void* operator new(std::size_t size) noexcept { return zbsObjectPool::AllocHeap(size); }
  static void operator delete(void* block) noexcept { zbsObjectPool::Release(block); }

  static void* operator new[](std::size_t) = delete;
  static void operator delete[](void*) = delete;
};

// In the class body of a pooled class.
#define ZBS_POOLED_NEW_DECL                                    \
  static zbsObjectPool& GetClassPool();                        \
  static void* operator new(std::size_t size) noexcept;        \
  static void operator delete(void* block) noexcept { zbsObjectPool::Release(block); }

// Frees a process-wide pool's chunks at exit when none of its blocks is still
// in use. The pool object itself is never destroyed, so objects that static
// destructors delete later still find their pool.
template <typename Pool>
class zbsPoolExitRelease {
 public:
  explicit zbsPoolExitRelease(Pool* pool) : m_pool(pool) {}
  zbsPoolExitRelease(const zbsPoolExitRelease&) = delete;
  zbsPoolExitRelease& operator=(const zbsPoolExitRelease&) = delete;
  ~zbsPoolExitRelease() {
    if (m_pool->GetInUseCount() == 0) m_pool->FreeAll();
  }

 private:
  Pool* m_pool;
};

// In the class's source file: one pool per class, created on first use and
// freed at exit.
#define ZBS_POOLED_NEW_DEF(Class)                                                     \
  zbsObjectPool& Class::GetClassPool() {                                              \
    static zbsObjectPool* const pool = new zbsObjectPool(sizeof(Class));              \
    static zbsPoolExitRelease<zbsObjectPool> release(pool);                           \
    return *pool;                                                                     \
  }                                                                                   \
  void* Class::operator new(std::size_t size) noexcept { return GetClassPool().Alloc(size); }

// ---------------------------------------------------------------------------
// The shared pool of list nodes: blocks of kNodeBlockSize bytes (room for the
// next and previous links and the item pointer). Created on first use; its
// chunks are freed at exit when no node is still in use.
inline constexpr std::size_t kNodeBlockSize = 3 * sizeof(void*);
zbsBlockPool& zbsNodePool();

// ---------------------------------------------------------------------------
// Diagnostic message box.

enum class zbsMsgIcon { kNone, kInformation, kQuestion, kStop };
enum class zbsMsgButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class zbsMsgResult { kOk, kCancel, kYes, kNo, kOther };

// What the box shows.
struct zbsDebugMessage {
  const char* text;     // never null
  const char* caption;  // never null ("Warning" when none was given)
  std::uint16_t level;
  zbsMsgIcon icon;
  zbsMsgButtons buttons;
  std::int16_t defaultAnswer;
};

// Shows the box and gives the button chosen, or nothing to take the default
// answer. The user interface installs one that shows a modal box; the default
// one writes the caption and text to stderr and takes the default answer.
using zbsDebugMessageHandler = std::function<std::optional<zbsMsgResult>(const zbsDebugMessage&)>;

// Installs a handler and returns the previous one; an empty handler restores
// the default.
zbsDebugMessageHandler zbsSetDebugMessageHandler(zbsDebugMessageHandler handler);

// Answers of DebugMessageBox.
inline constexpr std::int16_t kAnswerYes = 1;  // OK or Yes
inline constexpr std::int16_t kAnswerNo = 0;
inline constexpr std::int16_t kAnswerCancel = -1;
inline constexpr std::int16_t kAnswerOther = -2;

// Shows a diagnostic box with icon and buttons by level (0 and 10:
// information, OK; 20 and 30: question, OK and Cancel; 40: question, Yes and
// No; 50: stop, Yes, No and Cancel; any other: no icon, OK) and answers 1 for
// OK or Yes, 0 for No, -1 for Cancel, -2 for anything else. With the status
// already set it shows nothing and answers the default.
std::int16_t DebugMessageBox(zbsStatus* status, const char* text, const char* caption,
                             std::uint16_t level, std::int16_t defaultAnswer);
