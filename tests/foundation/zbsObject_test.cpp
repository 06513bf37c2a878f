/*
 * Checks the root object class, the block and object pools beneath it, and the debug message box.
 * The pool tests allocate and free blocks and watch the block, chunk and in-use counts, and they
 * rely on freed blocks being reused last in, first out. Pooled classes are then created and
 * deleted through plain new and delete, to show that each block finds its way back to the pool it
 * came from. The message box tests replace the process-wide handler with a lambda that records the
 * message and plays the user's answer.
 */
#include "foundation/zbsObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

TEST(Object, RootTypeIdAndAddressOrder) {
  // Elements of one array lie at rising addresses, which makes the expected address order certain.
  zbsObject objects[2];
  EXPECT_EQ(objects[0].GetTypeId(), 1);
  EXPECT_EQ(objects[0].Compare(&objects[1]), -1);
  EXPECT_EQ(objects[1].Compare(&objects[0]), 1);
  EXPECT_EQ(objects[0].Compare(&objects[0]), 0);
}

TEST(BlockPool, SmallBlocksHoldALinkAndLargeBlocksGetOneChunkEach) {
  // A one-byte request is rounded up to the size of a pointer, since a block has to have room for
  // a link.
  zbsBlockPool tiny(1);
  EXPECT_EQ(tiny.GetBlockSize(), sizeof(void*));

  const std::size_t room = zbsBlockPool::kChunkBytes - sizeof(void*);
  zbsBlockPool large(room);
  EXPECT_EQ(large.GetBlocksPerChunk(), 1u);
  // However large the block, a chunk holds at least one, so two allocations make two chunks.
  zbsBlockPool huge(60000);
  EXPECT_EQ(huge.GetBlocksPerChunk(), 1u);
  void* a = huge.Alloc();
  void* b = huge.Alloc();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(huge.GetChunkCount(), 2u);
  huge.Free(a);
  huge.Free(b);
}

TEST(BlockPool, HandsOutAlignedDistinctBlocksAcrossChunksInAddressOrder) {
  zbsBlockPool pool(12);
  ASSERT_EQ(pool.GetBlockSize() % alignof(void*), 0u);
  const std::size_t perChunk = pool.GetBlocksPerChunk();
  std::vector<void*> blocks;
  std::set<void*> distinct;
  // Two full chunks and one block more, which forces a third chunk.
  for (std::size_t i = 0; i < perChunk * 2 + 1; ++i) {
    void* block = pool.Alloc();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(void*), 0u);
    // Filling each block to its full size while allocation goes on would damage neighbouring
    // blocks or links if the pool kept anything inside blocks it has handed out.
    std::memset(block, 0xAB, pool.GetBlockSize());  // a block may be written whole
    blocks.push_back(block);
    distinct.insert(block);
  }
  EXPECT_EQ(distinct.size(), blocks.size());
  EXPECT_EQ(pool.GetChunkCount(), 3u);
  // Within the first chunk blocks come in address order.
  for (std::size_t i = 1; i < perChunk; ++i) {
    EXPECT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]),
              static_cast<std::ptrdiff_t>(pool.GetBlockSize()));
  }
  EXPECT_EQ(pool.GetInUseCount(), blocks.size());
  // Releases the chunks although no block was freed singly, so the pointers in blocks must not be
  // used after this.
  pool.FreeAll();
  EXPECT_EQ(pool.GetChunkCount(), 0u);
  EXPECT_EQ(pool.GetInUseCount(), 0u);
}

TEST(BlockPool, LastFreedIsFirstReused) {
  zbsBlockPool pool(16);
  void* a = pool.Alloc();
  void* b = pool.Alloc();
  pool.Free(nullptr);  // ignored
  pool.Free(a);
  pool.Free(b);
  EXPECT_EQ(pool.Alloc(), b);
  EXPECT_EQ(pool.Alloc(), a);
  EXPECT_EQ(pool.GetChunkCount(), 1u);
}

namespace {
// The two macros give this class a pool of its own, reached through GetClassPool. The destroyed
// counter shows whether the derived destructor ran when an object is deleted through a base
// pointer.
class Small : public zbsPooledObject {
 public:
  ZBS_POOLED_NEW_DECL
  explicit Small(int v) : value(v) {}
  int value;
  static int destroyed;
  ~Small() override { ++destroyed; }
};
int Small::destroyed = 0;
ZBS_POOLED_NEW_DEF(Small)

// A larger class inheriting Small's allocator gets a heap block.
class Larger : public Small {
 public:
  Larger() : Small(7) {}
  char extra[64] = {};
};

// A pooled class that declares no pool of its own.
class Plain : public zbsPooledObject {
 public:
  int value = 3;
};
}  // namespace

TEST(ObjectPool, PooledObjectsReturnToTheirOwnerPool) {
  zbsObjectPool& pool = Small::GetClassPool();
  // The class pool is shared by the whole process, so the test compares against this starting
  // count and not against zero.
  const std::size_t before = pool.GetInUseCount();
  Small* a = new Small(1);
  Small* b = new Small(2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetOwnerPool(), &pool);
  EXPECT_EQ(a->value, 1);
  EXPECT_EQ(pool.GetInUseCount(), before + 2);

  zbsObject* asRoot = a;
  Small::destroyed = 0;
  delete asRoot;  // virtual destructor, then the block goes back
  delete b;
  EXPECT_EQ(Small::destroyed, 2);
  EXPECT_EQ(pool.GetInUseCount(), before);
  Small* c = new Small(3);
  EXPECT_EQ(static_cast<void*>(c), static_cast<void*>(b));  // last freed, first reused
  delete c;

  Larger* big = new Larger;
  ASSERT_NE(big, nullptr);
  // A null owner marks an object that came from the heap; the pool's count stays as it was.
  EXPECT_EQ(big->GetOwnerPool(), nullptr);
  EXPECT_EQ(pool.GetInUseCount(), before);
  delete big;

  Plain* plain = new Plain;
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetOwnerPool(), nullptr);
  delete plain;
}

TEST(ObjectPool, AllocRecordsOwnerAndRespectsBlockSize) {
  zbsObjectPool pool(20);
  EXPECT_GE(pool.GetBlockSize(), 20u);
  void* a = pool.Alloc(20);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(zbsObjectPool::GetOwner(a), &pool);
  // Overwrites all usable bytes, and Release still finds the pool afterwards, so the owner record
  // must lie outside them.
  std::memset(a, 0x5A, pool.GetBlockSize());
  zbsObjectPool::Release(a);
  EXPECT_EQ(pool.GetInUseCount(), 0u);
  EXPECT_EQ(pool.Alloc(), a);
  zbsObjectPool::Release(a);
}

TEST(NodePool, SharedPoolOfNodeBlocks) {
  zbsBlockPool& pool = zbsNodePool();
  EXPECT_EQ(&pool, &zbsNodePool());
  EXPECT_GE(pool.GetBlockSize(), kNodeBlockSize);
  void* node = pool.Alloc();
  ASSERT_NE(node, nullptr);
  pool.Free(node);
  EXPECT_EQ(pool.Alloc(), node);
  // The pool outlives the test, so the node goes back to leave nothing in use.
  pool.Free(node);
}

namespace {
// Installs a handler for one test and restores the previous one afterwards.
class DebugBoxTest : public ::testing::Test {
 protected:
  // Keeps only one previous handler. A second Install without restoring first would save the
  // test's own handler in its place.
  void Install(zbsDebugMessageHandler handler) { m_saved = zbsSetDebugMessageHandler(std::move(handler)); }
  void TearDown() override { zbsSetDebugMessageHandler(m_saved); }
  zbsDebugMessageHandler m_saved;
};
}  // namespace

TEST_F(DebugBoxTest, LevelsChooseIconAndButtonsAndButtonsMapToAnswers) {
  // One row is a level, the icon and buttons it must produce, the button the fake user presses,
  // and the number returned: 1 for OK or Yes, 0 for No, -1 for Cancel, -2 for any other result.
  struct Case {
    std::uint16_t level;
    zbsMsgIcon icon;
    zbsMsgButtons buttons;
    zbsMsgResult pressed;
    std::int16_t answer;
  };
  const Case cases[] = {
      {0, zbsMsgIcon::kInformation, zbsMsgButtons::kOk, zbsMsgResult::kOk, 1},
      {10, zbsMsgIcon::kInformation, zbsMsgButtons::kOk, zbsMsgResult::kOk, 1},
      {20, zbsMsgIcon::kQuestion, zbsMsgButtons::kOkCancel, zbsMsgResult::kCancel, -1},
      {30, zbsMsgIcon::kQuestion, zbsMsgButtons::kOkCancel, zbsMsgResult::kOk, 1},
      {40, zbsMsgIcon::kQuestion, zbsMsgButtons::kYesNo, zbsMsgResult::kNo, 0},
      {40, zbsMsgIcon::kQuestion, zbsMsgButtons::kYesNo, zbsMsgResult::kYes, 1},
      {50, zbsMsgIcon::kStop, zbsMsgButtons::kYesNoCancel, zbsMsgResult::kCancel, -1},
      {7, zbsMsgIcon::kNone, zbsMsgButtons::kOk, zbsMsgResult::kOther, -2},
  };
  for (const Case& c : cases) {
    zbsDebugMessage seen{};
    std::string text, caption;
    Install([&](const zbsDebugMessage& m) -> std::optional<zbsMsgResult> {
      seen = m;
      text = m.text;
      caption = m.caption;
      return c.pressed;
    });
    zbsStatus status = 0;
    // The last argument is the default answer. No row expects 9, so a default returned by mistake
    // would show. Level 7 passes a null caption to get the standard one.
    EXPECT_EQ(DebugMessageBox(&status, "body", c.level == 7 ? nullptr : "Title", c.level, 9), c.answer)
        << "level " << c.level;
    EXPECT_EQ(seen.icon, c.icon) << "level " << c.level;
    EXPECT_EQ(seen.buttons, c.buttons) << "level " << c.level;
    EXPECT_EQ(text, "body");
    EXPECT_EQ(caption, c.level == 7 ? "Warning" : "Title");
    EXPECT_EQ(status, 0);
    // Must come before the next Install, or m_saved would hold this round's lambda, whose captured
    // locals are gone by the time of TearDown.
    zbsSetDebugMessageHandler(m_saved);
  }
}

TEST_F(DebugBoxTest, SetStatusShowsNothingAndDefaultHandlerTakesTheDefault) {
  int shown = 0;
  Install([&](const zbsDebugMessage&) -> std::optional<zbsMsgResult> {
    ++shown;
    return zbsMsgResult::kYes;
  });
  // A status that already holds an error suppresses the box: the handler is not called, the
  // default answer 0 comes back and the error stays.
  zbsStatus status = zbs::kReadFailed;
  EXPECT_EQ(DebugMessageBox(&status, "text", "caption", 50, 0), 0);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(status, zbs::kReadFailed);

  // The headless default writes to stderr and answers the default.
  zbsSetDebugMessageHandler(nullptr);
  // Cleared again, because with the old error still set the box would be skipped and nothing would
  // reach stderr.
  status = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DebugMessageBox(&status, "disk is full", nullptr, 50, -1), -1);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("Warning"), std::string::npos);
  EXPECT_NE(written.find("disk is full"), std::string::npos);
}
