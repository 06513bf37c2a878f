/*
 * Finds interview items in the item sets of a definition and, when it reads all sets, keeps each
 * one open only while something taken from it is in use. The constructor opens each set once,
 * records in three indexes which names and key pairs it holds, and lets it close again. Later
 * calls go from an index or a block number to a holder, open its set and bind an item. A bound
 * item raises the holder's use count; its release lowers the count and lets the set close at zero.
 * Several lookups share a current set, so a result can depend on the call before it.
 */
#include "interview/zinItemReader.h"

#include <new>

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "formlib/zfdNamedEntryItem.h"
#include "foundation/alloc.h"

namespace {

// Turns the key into a map key. The length is passed, so a zero byte within the key counts like
// any other and does not end the text.
std::string KeyText(const zbsId8& key) { return std::string(key.GetBytes(), zbsId8::kSize); }

// A name lookup of a set that finds nothing: the name is not indexed (6) or
// its index entry names no record of that kind (1112).
bool IsAbsent(zbsStatus status) { return status == zbs::kBadArgument || status == zfd::kNoSubBlock; }

}  // namespace

// A kNoBlock from Open ends the loop over all sets and is not an error: with sub-ids 0, 1 and 2
// present, opening 3 ends it with three holders. A null definition or an unknown kind leaves the
// reader without holders and sets no status.
zinItemReader::zinItemReader(zbsStatus* status, zfdFormDefBase* definition, std::int32_t kind)
    : m_kind(kind) {
  if (*status != 0 || definition == nullptr) return;
  // The steps report into *status themselves; only running out of memory
  // while the holders are made is turned into a status here.
  const zbsStatus grown = zbs::Try([&] {
    if (kind == zin::kAllSets) {
      for (std::uint16_t sub = 0; sub < 0xFFFF; ++sub) {
        auto holder = std::make_unique<Holder>();
        holder->set = std::make_unique<zfdInterviewItemSetBlock>(definition, zin::kSetBlock3302, sub);
        OpenHolder(status, *holder);
        if (*status == zfd::kNoBlock) {
          *status = 0;
          break;
        }
        if (*status != 0) return;
        // The holder joins the vector before it is indexed, so its position equals its sub-id. The
        // indexes store that number and use it to address m_holders.
        m_holders.push_back(std::move(holder));
        IndexSet(status, *m_holders.back(), sub);
        // Runs before the status is tested, so that a set whose indexing failed is closed as well.
        CloseIfIdle(status, *m_holders.back());
        if (*status != 0) return;
      }
    } else if (kind == zin::kSet3300 || kind == zin::kSet3301) {
      auto holder = std::make_unique<Holder>();
      holder->set = std::make_unique<zfdInterviewItemSetBlock>(
          definition, kind == zin::kSet3300 ? zin::kSetBlock3300 : zin::kSetBlock3301);
      holder->keepOpen = true;
      OpenHolder(status, *holder);
      if (*status != 0) return;
      m_holders.push_back(std::move(holder));
      m_current = m_holders.back().get();
    }
  });
  if (grown != zbs::kOk) *status = grown;
}

zinItemReader::~zinItemReader() {
  for (auto& holder : m_holders) {
    // Closing can only fail for an item-list table that will not close;
    // the set is deleted with the reader all the same.
    if (holder->open) (void)holder->set->Close();
  }
}

void zinItemReader::OpenHolder(zbsStatus* status, Holder& holder) {
  if (*status != 0 || holder.open) return;
  *status = holder.set->Open();
  holder.open = *status == 0;
}

// A set closes only when no bound item counts on it, its named-entry table is not held and it is
// not the single set of kinds 1 and 2. A failed Close leaves the holder marked open, and an
// earlier status is not overwritten.
void zinItemReader::CloseIfIdle(zbsStatus* status, Holder& holder) {
  if (!holder.open || holder.uses != 0 || holder.keepOpen || holder.held) return;
  const zbsStatus closed = holder.set->Close();
  if (closed == 0) holder.open = false;
  if (*status == 0) *status = closed;
}

void zinItemReader::IndexSet(zbsStatus* status, Holder& holder, std::uint16_t number) {
  if (*status != 0) return;
  zfdInterviewItemSetBlock& set = *holder.set;
  const std::uint32_t names = set.CountIndexedNames(status);
  for (std::uint32_t n = 0; *status == 0 && n < names; ++n) {
    *status = set.EnumIndexedName(n, [&](const zfdNameIndexEntry& entry) {
      // The first entry for a name stays. Sets are indexed in rising order, so a name present in
      // sets 0 and 2 leads to set 0.
      m_firstNames.emplace(entry.GetName(), number);
    });
  }
  const std::uint16_t entries = set.CountNamedEntries(status);
  for (std::uint16_t n = 0; *status == 0 && n < entries; ++n) {
    zfdNamedEntryItem entry;
    *status = set.BindNamedEntry(n, entry);
    if (*status == 0 && entry.GetName() != nullptr) m_secondNames.emplace(entry.GetName(), number);
  }
  if (*status == 0) *status = set.CloseEntryTable();
  for (std::uint16_t n = 0; *status == 0 && n < set.GetItemListCount(); ++n) {
    zfdItemListEntry entry;
    set.BindItemListEntry(n, entry);
    if (!entry.IsBound()) {
      *status = zbs::kCorrupt;
      break;
    }
    std::vector<std::uint16_t>& blocks = m_pairs[{KeyText(entry.GetFirstKey()), KeyText(entry.GetSecondKey())}];
    // Comparing with the last number is enough to avoid duplicates, because the sets are indexed
    // one after another. A pair listed twice in set 1 and once in set 4 gives 1, 4.
    if (blocks.empty() || blocks.back() != number) blocks.push_back(number);
  }
}

std::uint16_t zinItemReader::GetBlockCount() const {
  if (m_kind == zin::kSet3300 || m_kind == zin::kSet3301) return 1;
  return static_cast<std::uint16_t>(m_holders.size());
}

std::int32_t zinItemReader::GetCurrentBlockNumber() const {
  if (m_current == nullptr) return -1;
  for (std::size_t i = 0; i < m_holders.size(); ++i)
    if (m_holders[i].get() == m_current) return static_cast<std::int32_t>(i);
  return -1;
}

zinItemReader::Holder* zinItemReader::HolderFor(std::uint16_t blockNumber) {
  if (m_kind != zin::kAllSets || blockNumber == zin::kCurrentBlock) return m_current;
  return blockNumber < m_holders.size() ? m_holders[blockNumber].get() : nullptr;
}

// A single-set reader keeps no index, so the lookup in the set itself decides whether the name
// exists. With all sets, an unknown name is settled here without opening one.
zinItemReader::Holder* zinItemReader::HolderForName(const std::map<std::string, std::uint16_t>& index,
                                                    const char* name) {
  if (m_kind != zin::kAllSets) return m_current;
  if (name == nullptr) return nullptr;
  const auto it = index.find(name);
  return it == index.end() || it->second >= m_holders.size() ? nullptr : m_holders[it->second].get();
}

// The bound header item counts as one use, which the caller gives back with Release. The set
// becomes current before it is opened, so it stays current even when opening or binding fails.
void zinItemReader::SelectBlock(zbsStatus* status, zfdInterviewItemRecord& item, std::uint16_t blockNumber) {
  item.Unbind();
  if (*status != 0) return;
  Holder* holder = HolderFor(blockNumber);
  if (holder == nullptr) {
    *status = zfd::kNoBlock;
    return;
  }
  m_current = holder;
  OpenHolder(status, *holder);
  if (*status != 0) return;
  zbsStatus bound = 0;
  if (!holder->set->BindDefaultItemRecord(&bound, item)) bound = holder->set->BindFirstItemRecord(item);
  if (bound == 0 && item.IsBound()) {
    ++holder->uses;
  } else {
    item.Unbind();
    *status = bound != 0 ? bound : zbs::kCorrupt;
    CloseIfIdle(status, *holder);
  }
}

// Does not change m_current. The first index mixes items and named records, so a name can lead to
// a set that has it only as the other kind; IsAbsent turns that into 0 without a status.
template <class Record, class Find>
int zinItemReader::BindFirstNamed(zbsStatus* status, const char* name, Record& item, Find find) {
  item.Unbind();
  if (*status != 0) return 0;
  Holder* holder = HolderForName(m_firstNames, name);
  if (holder == nullptr) return 0;
  OpenHolder(status, *holder);
  if (*status != 0) return 0;
  const zbsStatus found = find(*holder->set, name, item);
  if (found == 0 && item.IsBound()) {
    ++holder->uses;
    return 1;
  }
  item.Unbind();
  if (!IsAbsent(found)) *status = found != 0 ? found : zbs::kCorrupt;
  CloseIfIdle(status, *holder);
  return 0;
}

int zinItemReader::BindByName(zbsStatus* status, const char* name, zfdInterviewItemRecord& item) {
  return BindFirstNamed(status, name, item, [](zfdInterviewItemSetBlock& set, const char* n, zfdInterviewItemRecord& r) {
    return set.FindItemRecord(n, r);
  });
}

int zinItemReader::BindByNameAlt(zbsStatus* status, const char* name, zfdNamedEntryRecord& item) {
  return BindFirstNamed(status, name, item, [](zfdInterviewItemSetBlock& set, const char* n, zfdNamedEntryRecord& r) {
    return set.FindNamedRecord(n, r);
  });
}

int zinItemReader::BindNext(zbsStatus* status, const zbsId8& formKey, std::uint16_t field,
                            zfdInterviewItemRecord& item, bool fallback) {
  item.Unbind();
  if (*status != 0 || m_current == nullptr) return 0;
  Holder& holder = *m_current;
  OpenHolder(status, holder);
  if (*status != 0) return 0;
  bool found = holder.set->FindItemRecordByKey(status, formKey, field, item, true);
  // Number 0 is asked only after a miss without an error, so the fallback never hides a failed
  // lookup.
  if (!found && *status == 0 && fallback) found = holder.set->FindItemRecordByKey(status, formKey, 0, item, true);
  if (found && *status == 0 && item.IsBound()) {
    ++holder.uses;
    return 1;
  }
  item.Unbind();
  CloseIfIdle(status, holder);
  return 0;
}

// With the fallback, each set tries its own item for number 0 before the next set is asked. An
// item for number 0 in the current set therefore wins over an exact match in another set. When no
// set answers, the earlier current set is put back.
int zinItemReader::BindAtField(zbsStatus* status, const zbsId8& formKey, std::uint16_t field,
                               zfdInterviewItemRecord& item, bool fallback) {
  item.Unbind();
  if (*status != 0) return 0;
  Holder* const start = m_current;
  if (start != nullptr && BindNext(status, formKey, field, item, fallback) != 0) return 1;
  for (auto& holder : m_holders) {
    if (*status != 0) return 0;
    if (holder.get() == start) continue;
    m_current = holder.get();
    if (BindNext(status, formKey, field, item, fallback) != 0) return 1;
  }
  m_current = start;
  return 0;
}

void zinItemReader::FindItemsForForm(zbsStatus* status, const zbsId8& formKey, const zbsId8& tableKey,
                                     ItemList* list, std::uint16_t blockNumber) {
  if (*status != 0 || list == nullptr) return;
  Holder* holder = nullptr;
  if (m_kind == zin::kAllSets) {
    // The pair index is asked first, so a set that does not list the pair is neither opened nor
    // made current.
    const auto it = m_pairs.find({KeyText(formKey), KeyText(tableKey)});
    if (it == m_pairs.end()) return;
    bool listed = false;
    for (std::uint16_t number : it->second) listed = listed || number == blockNumber;
    if (!listed || blockNumber >= m_holders.size()) return;
    holder = m_holders[blockNumber].get();
  } else {
    holder = m_current;
  }
  if (holder == nullptr) return;
  m_current = holder;
  OpenHolder(status, *holder);
  if (*status != 0) return;
  // Each appended item counts as one use: a list that grows from 2 to 5 adds 3, and each of them
  // needs its own Release. On failure the list is cut back to this size, so no uncounted item
  // stays in it.
  const std::size_t before = list->size();
  *status = holder->set->GetItemRecordsFor(formKey, tableKey.IsBlank() ? nullptr : &tableKey, *list);
  if (*status != 0) {
    list->resize(before);
  } else {
    holder->uses += static_cast<std::uint32_t>(list->size() - before);
  }
  CloseIfIdle(status, *holder);
}

// The entry does not raise the use count; the held flag keeps the set open instead. ReleaseHeld
// works on the current set, so it has to be called before another lookup makes a different set
// current.
int zinItemReader::BindBySecondName(zbsStatus* status, const char* name, zfdNamedEntryItem& entry) {
  entry.Unbind();
  if (*status != 0) return 0;
  Holder* holder = HolderForName(m_secondNames, name);
  if (holder == nullptr) return 0;
  m_current = holder;
  OpenHolder(status, *holder);
  if (*status != 0) return 0;
  const zbsStatus found = holder->set->FindNamedEntry(name, entry);
  // The named-entry table is open now, found or not: the set stays held
  // until ReleaseHeld closes the table.
  holder->held = true;
  if (found == 0 && entry.IsBound()) return 1;
  entry.Unbind();
  if (found != zfd::kNotFound) *status = found != 0 ? found : zbs::kCorrupt;
  return 0;
}

// The set itself tells whether the item is its own: kNoSubBlock means it is not, and the search
// goes on. Another result, a failure included, counts as the release and lowers the use count. The
// item ends unbound in each case.
template <class Record, class Give>
void zinItemReader::ReleaseWith(zbsStatus* status, Record& item, Give give) {
  if (!item.IsBound()) return;
  auto tryHolder = [&](Holder* holder) -> bool {
    if (holder == nullptr || !holder->open || holder->uses == 0) return false;
    const zbsStatus given = give(*holder->set, item);
    if (given == zfd::kNoSubBlock) return false;
    --holder->uses;
    if (*status == 0) *status = given;
    CloseIfIdle(status, *holder);
    return true;
  };
  if (!tryHolder(m_current)) {
    for (auto& holder : m_holders)
      if (holder.get() != m_current && tryHolder(holder.get())) break;
  }
  item.Unbind();
}

void zinItemReader::Release(zbsStatus* status, zfdInterviewItemRecord& item) {
  ReleaseWith(status, item, [](zfdInterviewItemSetBlock& set, zfdInterviewItemRecord& record) {
    return set.ReleaseItemRecord(record);
  });
}

void zinItemReader::ReleaseAlt(zbsStatus* status, zfdNamedEntryRecord& item) {
  ReleaseWith(status, item, [](zfdInterviewItemSetBlock& set, zfdNamedEntryRecord& record) {
    return set.ReleaseNamedRecord(record);
  });
}

// The held flag has to be cleared before CloseIfIdle, which leaves a held set open. If items of
// the set are still bound, it stays open until the last of them is released.
void zinItemReader::ReleaseHeld(zbsStatus* status) {
  if (m_current == nullptr || !m_current->held) return;
  const zbsStatus closed = m_current->set->CloseEntryTable();
  if (*status == 0) *status = closed;
  m_current->held = false;
  CloseIfIdle(status, *m_current);
}

std::uint32_t zinItemReader::GetUseCount(std::uint16_t blockNumber) const {
  return blockNumber < m_holders.size() ? m_holders[blockNumber]->uses : 0;
}

bool zinItemReader::IsBlockOpen(std::uint16_t blockNumber) const {
  return blockNumber < m_holders.size() && m_holders[blockNumber]->open;
}
