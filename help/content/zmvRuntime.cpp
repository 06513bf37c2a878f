/*
 * Keeps the open titles in one process-wide table and answers questions about them by handle.
 * OpenTitle adds an entry and CloseTitle destroys it; the lookups in between first turn the handle
 * into its entry, so an unknown or closed handle gets the function's "none" answer. A query runs
 * over the title's file and yields a topic list together with a hit record, which TopicHits later
 * uses to run the same query again on a single topic. Nothing here locks the table or the handle
 * counter.
 */
#include "help/content/zmvRuntime.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "help/titles/status.h"
#include "help/titles/zhpTitleFile.h"
#include "help/titles/zhpTitleQuery.h"

namespace {

// One open title: its file, the callback its searches poll, and a topic index filled by the first
// lookup by number.
struct OpenTitleEntry {
  zhpTitleFile file;
  zmvYieldCallback yield = nullptr;
  // Every topic's number, address and name, read at the first need: a
  // search's list names fifty topics at once.
  std::vector<zhpTopicEntry> topics;
  bool indexed = false;

  // The topic of a number, null when the title lacks it or its index
  // cannot be read (it is tried again at the next need).
  const zhpTopicEntry* Topic(std::int32_t number) {
    if (!indexed) indexed = file.ReadTopicIndex(&topics) == zbs::kOk;
    // Topics are numbered from 1 in order: the number is the place.
    if (number >= 1 && static_cast<std::size_t>(number) <= topics.size() &&
        topics[static_cast<std::size_t>(number) - 1].number == number)
      return &topics[static_cast<std::size_t>(number) - 1];
    // Reached when the place does not match the number, as with a gap: for topics 1, 2, 4, number
    // 4 lies past the third place, and the binary search finds it. It relies on ascending numbers.
    auto it = std::lower_bound(topics.begin(), topics.end(), number,
                               [](const zhpTopicEntry& e, std::int32_t n) { return e.number < n; });
    return it != topics.end() && it->number == number ? &*it : nullptr;
  }
};

// The open titles by handle; handles are never used twice in a process.
std::map<std::uint32_t, std::unique_ptr<OpenTitleEntry>>& Titles() {
  // Built at the first call, so the table exists whenever another file's static initialiser needs
  // it.
  static std::map<std::uint32_t, std::unique_ptr<OpenTitleEntry>> titles;
  return titles;
}
// Starts at 1 because 0 means no title.
std::uint32_t g_nextHandle = 1;

// The entry is owned by the table; the pointer is good only until that title is closed.
OpenTitleEntry* Find(std::uint32_t title) {
  auto it = Titles().find(title);
  return it == Titles().end() ? nullptr : it->second.get();
}

std::int32_t Length(const std::string& text) { return static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)); }

}  // namespace

namespace zmvRt {

std::uint32_t OpenTitle(const std::string& path, zmvYieldCallback yield, zbsStatus* status) {
  auto entry = std::make_unique<OpenTitleEntry>();
  *status = entry->file.Open(path);
  // A failed open drops the entry here and uses up no handle.
  if (*status != zbs::kOk) return 0;
  entry->yield = yield;
  std::uint32_t handle = g_nextHandle++;
  Titles().emplace(handle, std::move(entry));
  return handle;
}

bool TitleValid(std::uint32_t title) { return Find(title) != nullptr; }

void CloseTitle(std::uint32_t title) { Titles().erase(title); }

// The file is borrowed from the table and is destroyed by CloseTitle, so callers should look it up
// again rather than keep it.
const zhpTitleFile* TitleFile(std::uint32_t title) {
  OpenTitleEntry* entry = Find(title);
  return entry ? &entry->file : nullptr;
}

std::int32_t TitleInfo(std::uint32_t title, int kind, std::int32_t index, std::string* text) {
  // Cleared first, so that every failing answer leaves an empty text.
  text->clear();
  OpenTitleEntry* entry = Find(title);
  switch (kind) {
    case kInfoCaption:
      if (!entry) return -1;
      *text = entry->file.Caption();
      return Length(*text);
    case kInfoEntry: {
      if (!entry || index < 0 || static_cast<std::size_t>(index) >= entry->file.Entries().size()) return -1;
      *text = entry->file.Entries()[static_cast<std::size_t>(index)];
      return Length(*text);
    }
    case kInfoValue: {
      // A missing entry answers 0, which a stored value may also be; the result alone does not
      // tell them apart.
      if (!entry || index < 0 || static_cast<std::size_t>(index) >= entry->file.Values().size()) return 0;
      const zhpInfoValue& value = entry->file.Values()[static_cast<std::size_t>(index)];
      *text = value.text;
      return value.value;
    }
    case kInfoTopicName: {
      const zhpTopicEntry* topic = entry ? entry->Topic(index) : nullptr;
      if (!topic) return -1;
      *text = topic->name;
      return Length(*text);
    }
    default:
      return -1;
  }
}

std::uint32_t Contents(std::uint32_t title) {
  OpenTitleEntry* entry = Find(title);
  std::uint32_t address = kNoAddress;
  if (!entry || entry->file.ContentsAddress(&address) != zbs::kOk) return kNoAddress;
  return address;
}

std::uint32_t ContextAddress(std::uint32_t title, std::string_view context) {
  OpenTitleEntry* entry = Find(title);
  std::uint32_t address = kNoAddress;
  if (!entry || entry->file.ContextAddress(context, &address) != zbs::kOk) return kNoAddress;
  return address;
}

std::uint32_t TopicNumberAddress(std::uint32_t title, std::int32_t number) {
  OpenTitleEntry* entry = Find(title);
  const zhpTopicEntry* topic = entry ? entry->Topic(number) : nullptr;
  return topic ? topic->address : kNoAddress;
}

std::int32_t TopicOfAddress(std::uint32_t title, std::uint32_t address) {
  OpenTitleEntry* entry = Find(title);
  std::int32_t number = -1;
  if (!entry || address == kNoAddress || entry->file.TopicOfAddress(address, &number) != zbs::kOk) return -1;
  return number;
}

// An address is itself a context's hash, so the check is whether some topic holds it.
std::uint32_t HashAddress(std::uint32_t title, std::uint32_t hash) {
  return TopicOfAddress(title, hash) >= 0 ? hash : kNoAddress;
}

std::unique_ptr<zmvTopicList> ListFromQuery(std::uint32_t title, int mode, std::string_view text,
                                            const zmvTopicList* restrict, std::shared_ptr<const zmvHitList>* hits,
                                            std::uint16_t* error) {
  (void)mode;  // one full-text index serves both modes
  *error = 0;
  hits->reset();
  OpenTitleEntry* entry = Find(title);
  if (!entry) {
    *error = zhp::kNotOpen;
    return nullptr;
  }
  zhpTitleQuery query(entry->file);
  // A list of one topic restricts the search itself; a longer one its result.
  std::int32_t only = restrict && restrict->Length() == 1 ? restrict->Lookup(0) : 0;
  // The yield callback runs while the search does, and may stop it; the
  // title's other reads are short and run to their end.
  if (zmvYieldCallback yield = entry->yield) entry->file.SetProgress([yield] { return yield(0, 0) != 0; });
  zbsStatus status = query.Run(text, false, only);
  // Removed before any return, so that later reads of this file do not call the callback.
  entry->file.SetProgress(nullptr);
  // The error stays 0 and the hits stay null, which sets a stopped search apart from one without
  // matches.
  if (status == zhp::kStopped) return nullptr;
  // Too many topics is no failure: the topics the query holds are still used.
  if (status != zbs::kOk && status != zhp::kTooManyTopics) {
    *error = status;
    return nullptr;
  }
  std::vector<std::int32_t> topics = query.Topics();
  // Both lists must be ascending: 2, 5, 9 found within 5, 9, 12 leaves 5, 9. An empty restricting
  // list leaves nothing.
  if (restrict) {
    std::vector<std::int32_t> within;
    std::set_intersection(topics.begin(), topics.end(), restrict->Topics().begin(), restrict->Topics().end(),
                          std::back_inserter(within));
    topics = std::move(within);
  }
  // The hits are handed out even when no topic is left. The text is copied, as the caller's view
  // may not outlive the call.
  auto found = std::make_shared<zmvHitList>();
  found->title = title;
  found->text.assign(text);
  *hits = std::move(found);
  if (topics.empty()) return nullptr;
  return std::make_unique<zmvTopicList>(std::move(topics));
}

std::unique_ptr<zmvTopicList> ListFromTopicNumber(std::uint32_t title, std::int32_t number) {
  if (TopicNumberAddress(title, number) == kNoAddress) return nullptr;
  return std::make_unique<zmvTopicList>(std::vector<std::int32_t>{number});
}

// The title must still be open, since the hits carry only its handle and the query's text. Any
// status but success, too many topics included, goes back with the words left unread.
zbsStatus TopicHits(const zmvHitList& hits, std::int32_t topic, std::vector<std::string>* words) {
  words->clear();
  OpenTitleEntry* entry = Find(hits.title);
  if (!entry) return zhp::kNotOpen;
  zhpTitleQuery query(entry->file);
  zbsStatus status = query.Run(hits.text, false, topic);
  if (status == zbs::kOk) status = query.Hits(topic, words);
  return status;
}

}  // namespace zmvRt
