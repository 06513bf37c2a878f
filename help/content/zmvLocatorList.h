// The help window's lists of places: the history (newest first, at most 40
// places) and the bookmarks, whose entries are persistent locators with a
// name the user sees.
//
// Stream forms, big-endian through zbsStream: a history is a u16 count and
// that many plain locators; a bookmark entry is its persistent locator, then
// the bookmark name (u16 length, bytes); a bookmark list is a u16 count and
// its entries. A bookmark list leaves out the entries it cannot keep (a
// panel link, a named link without a name) and counts only what it writes,
// so writing a list never fails on an entry and a bookmark never stops a
// return's save.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "help/content/zmvTopicLocator.h"

class zbsStream;

class zmvLocatorList {
 public:
  virtual ~zmvLocatorList() = default;
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_items.size()); }
  zmvTopicLocator* GetAt(std::uint16_t index) const {
    return index < m_items.size() ? m_items[index].get() : nullptr;
  }
  // Takes the entry out; null when there is none at the index.
  std::unique_ptr<zmvTopicLocator> RemoveAt(std::uint16_t index);
  void Clear() { m_items.clear(); }

  // A u16 count, then each plain locator.
  ZBS_NODISCARD virtual zbsStatus Read(zbsStream* stream);
  ZBS_NODISCARD virtual zbsStatus Write(zbsStream* stream) const;

 protected:
  std::vector<std::unique_ptr<zmvTopicLocator>> m_items;
};

class zmvHistoryList : public zmvLocatorList {
 public:
  static constexpr std::uint32_t kViewerCapacity = 40;
  explicit zmvHistoryList(std::uint32_t capacity = kViewerCapacity) : m_capacity(capacity) {}

  // Takes the entry. None: 10250. Capacity 0: nothing is kept (0). When
  // the newest entry is the same place, it takes the new one's address and
  // scroll offset and the new entry goes; otherwise, update-only drops the
  // new entry, and a real add removes the oldest entry of a full list and
  // puts the new one in front.
  ZBS_NODISCARD zbsStatus Add(std::unique_ptr<zmvTopicLocator> entry, bool updateOnly);
  // The newest entry, taken out; null when empty.
  std::unique_ptr<zmvTopicLocator> RemoveNewest() { return RemoveAt(0); }
  std::uint32_t GetCapacity() const { return m_capacity; }

 private:
  std::uint32_t m_capacity;
};

class zmvBookmarkEntry final : public zmvPersistentLocator {
 public:
  using zmvPersistentLocator::zmvPersistentLocator;
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const override;

  zbsString bookmarkName;
};

class zmvBookmarkList final : public zmvLocatorList {
 public:
  // At most this many bookmarks; names in menus are cut to kMenuChars.
  static constexpr std::uint16_t kMaxBookmarks = 19;
  static constexpr std::uint32_t kMenuChars = 65;

  void Append(std::unique_ptr<zmvBookmarkEntry> entry) { m_items.push_back(std::move(entry)); }
  zmvBookmarkEntry* GetEntry(std::uint16_t index) const { return static_cast<zmvBookmarkEntry*>(GetAt(index)); }

  // The count, then each entry (a failing entry's status is answered and
  // the entries read before it are kept).
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream) override;
  // The count of the entries that can be kept, then those.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const override;
};
