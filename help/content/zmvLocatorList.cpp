/*
 * Keeps owned lists of places and moves them to and from a stream. Reading goes through one
 * template for both kinds of entry and appends to what the list already holds. Writing sends the
 * entries without checking each one and asks the stream for its status at the end. The history
 * grows at the front, and bookmarks are filtered as they are written.
 */
#include "help/content/zmvLocatorList.h"

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "help/content/status.h"

std::unique_ptr<zmvTopicLocator> zmvLocatorList::RemoveAt(std::uint16_t index) {
  if (index >= m_items.size()) return nullptr;
  std::unique_ptr<zmvTopicLocator> entry = std::move(m_items[index]);
  // The entries behind it move down one index, so a loop that removes must not step on after a
  // removal.
  m_items.erase(m_items.begin() + index);
  return entry;
}

namespace {

// A count, then that many entries of the kind, each read and appended; the
// first failure ends the list with its status.
template <class Entry>
zbsStatus ReadEntries(zbsStream* stream, std::vector<std::unique_ptr<zmvTopicLocator>>* items) {
  std::uint16_t count = 0;
  stream->GetUShort(&count);
  if (const zbsStatus got = zmvText::Got(stream)) return got;
  for (std::uint16_t i = 0; i < count; ++i) {
    zbsStatus status = 0;
    auto entry = zbs::New<Entry>(&status);
    if (entry == nullptr) return status;
    if ((status = entry->Read(stream)) != 0) return status;
    if ((status = zbs::Try([&] { items->push_back(std::move(entry)); })) != 0) return status;
  }
  return 0;
}

}  // namespace

zbsStatus zmvLocatorList::Read(zbsStream* stream) { return ReadEntries<zmvTopicLocator>(stream, &m_items); }

zbsStatus zmvLocatorList::Write(zbsStream* stream) const {
  stream->PutUShort(GetCount());
  // The plain places: a locator's own part always writes.
  for (const auto& entry : m_items) (void)entry->zmvTopicLocator::Write(stream);  // the stream keeps the status
  return stream->GetStatus();
}

zbsStatus zmvHistoryList::Add(std::unique_ptr<zmvTopicLocator> entry, bool updateOnly) {
  if (entry == nullptr) return zmv::kNoPlace;
  if (m_capacity == 0) return 0;
  // Only the newest entry is compared: visiting A, B, A keeps three entries, while A, A keeps one.
  if (!m_items.empty() && m_items.front()->IsSamePlace(*entry)) {
    m_items.front()->TakePlace(*entry);
    return 0;
  }
  if (updateOnly) return 0;
  // With a capacity of 40, the 41st place pushes out the one at the back before it goes in.
  if (m_items.size() >= m_capacity) {
    if (m_items.empty()) return zmv::kNoPlace;
    m_items.pop_back();
  }
  return zbs::Try([&] { m_items.insert(m_items.begin(), std::move(entry)); });
}

zbsStatus zmvBookmarkEntry::Read(zbsStream* stream) {
  const zbsStatus status = zmvPersistentLocator::Read(stream);
  return status != 0 ? status : zmvText::Read(stream, &bookmarkName);
}

zbsStatus zmvBookmarkEntry::Write(zbsStream* stream) const {
  const zbsStatus status = zmvPersistentLocator::Write(stream);
  if (status != 0) return status;
  zmvText::Write(stream, bookmarkName);
  return stream->GetStatus();
}

zbsStatus zmvBookmarkList::Read(zbsStream* stream) { return ReadEntries<zmvBookmarkEntry>(stream, &m_items); }

zbsStatus zmvBookmarkList::Write(zbsStream* stream) const {
  // The count stands before the entries, so they are tested twice; both loops must use the same
  // test or a reader would lose its place in the stream.
  std::uint16_t count = 0;
  for (const auto& entry : m_items) count = static_cast<std::uint16_t>(count + (entry->CanWrite() ? 1 : 0));
  stream->PutUShort(count);
  for (const auto& entry : m_items) {
    if (entry->CanWrite()) (void)entry->Write(stream);  // the stream keeps the status
  }
  return stream->GetStatus();
}
