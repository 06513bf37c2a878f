/*
 * Reads the text blocks of a numbered container and finds texts and text-pair sets in them by
 * eight-character key or by name. The concrete blocks' Open fetches the bytes and checks the
 * counted parts with a Cursor, closing the block when one runs past the end. Apart from a sorted
 * name list no index is built: lookups walk the same bytes again with a fresh Cursor, so they
 * depend on a successful Open. The two text indexes turn a hit into a block id and record number
 * for zfdLoadContainerText, whose result keeps its own working copy after the record block is
 * closed.
 */
#include "formlib/zfdCalcNamedBlock.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formlib/status.h"
#include "formlib/textorder.h"
#include "formlib/zfdStampedBlock8001.h"
#include "foundation/alloc.h"

namespace {

// Reads numbers and runs from a block's bytes; any read past the end makes
// it fail for good and answer zeros and nulls.
class Cursor {
 public:
  // A null start, or one past the end, begins in the failed state, so the first read answers zero
  // or null without touching memory.
  Cursor(const std::uint8_t* at, const std::uint8_t* end) : m_at(at), m_end(end), m_ok(at != nullptr && at <= end) {}
  bool Ok() const { return m_ok; }
  const std::uint8_t* At() const { return m_ok ? m_at : nullptr; }
  const std::uint8_t* End() const { return m_end; }
  // Compares n with the bytes left instead of forming m_at + n, which could leave the block. With
  // 6 bytes left Take(8) fails, and from then on even Take(0) answers null.
  const std::uint8_t* Take(std::uint64_t n) {
    if (!m_ok || static_cast<std::uint64_t>(m_end - m_at) < n) {
      m_ok = false;
      return nullptr;
    }
    const std::uint8_t* at = m_at;
    m_at += n;
    return at;
  }
  // A failed read answers 0, so a loop over a count read past the end runs zero times. A stored 0
  // looks the same; only Ok() tells them apart.
  std::uint16_t Word() {
    const std::uint8_t* at = Take(2);
    return at ? zfdReadWord(at) : 0;
  }
  // A run of n keys.
  const std::uint8_t* Keys(std::uint16_t n) { return Take(8 * std::uint64_t{n}); }
  // Binds the item at the cursor and steps over it.
  bool Item(zfdBlockItem& item) {
    if (!m_ok) return false;
    // The item gets the whole rest of the block as its limit, because its size is known only once
    // it is bound.
    item.Bind(m_at, m_end);
    if (!item.IsBound()) {
      m_ok = false;
      return false;
    }
    m_at += item.GetSize();
    return true;
  }

 private:
  const std::uint8_t* m_at;
  const std::uint8_t* m_end;
  // Goes from true to false but never back, so one Ok() after a long walk covers every read in it.
  bool m_ok;
};

// Compares raw bytes one key after another, so the keys need no order. Callers check the cursor
// first, because a failed one gives null keys beside a count that may not be 0.
bool HasKey(const std::uint8_t* keys, std::uint16_t n, const zbsId8& key) {
  for (std::uint16_t i = 0; i < n; ++i) {
    if (std::memcmp(keys + 8 * std::uint32_t{i}, key.GetBytes(), 8) == 0) return true;
  }
  return false;
}

// Adds to whatever the list already holds and keeps duplicates; the keys must have been read
// successfully, as for HasKey.
void AppendKeys(const std::uint8_t* keys, std::uint16_t n, std::vector<zbsId8>& out) {
  for (std::uint16_t i = 0; i < n; ++i) {
    zbsId8 key;
    key.SetBytes(keys + 8 * std::uint32_t{i});
    out.push_back(key);
  }
}

std::unique_ptr<zfdTermKind9Body> LoadText(zbsStatus* status, zfdFormDefBase* form, std::uint16_t container,
                                           std::uint16_t blockId, std::uint16_t record, zfdTextUnpacker* decoder) {
  return zfdLoadContainerText(status, form, container, blockId, record, decoder);
}

}  // namespace

// The steps depend on their order: the body is bound to bytes of the fetched block, so its copy
// must be made before the block closes. The incoming status is overwritten, not tested; the
// GetText methods test it before they call.
std::unique_ptr<zfdTermKind9Body> zfdLoadContainerText(zbsStatus* status, zfdFormDefBase* form,
                                                       std::uint16_t container, std::uint16_t blockId,
                                                       std::uint16_t record, zfdTextUnpacker* decoder) {
  zfdTextRecordBlock block(form, blockId, container);
  auto body = zbs::New<zfdTermKind9Body>(nullptr);
  if (!body) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  *status = block.Open();
  if (*status != zbs::kOk) return nullptr;
  block.BindRecord(record, *body);
  *status = body->IsBound() ? body->AllocCopy(decoder) : zbs::kCorrupt;
  if (*status == zbs::kOk) *status = body->Index();
  (void)block.Close();  // the working copy is made: closing the block loses nothing
  // A half-made body is dropped, so a non-null result goes with kOk.
  if (*status != zbs::kOk) body.reset();
  return body;
}

// --- container blocks ------------------------------------------------------------------

zfdContainerBlock::zfdContainerBlock(zfdFormDefBase* form, std::uint16_t blockId, std::uint16_t container)
    : zfdDataBlock(form, blockId), m_container(container) {
  // The container number and the enclosing block id tell the fetch which nested block is meant, so
  // both are set before any Open.
  SetSubId(container);
  SetOuterBlockId(zfdStampedBlock8001::kBlockId);
}

zbsStatus zfdContainerBlock::Open() {
  const zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  // A fetch can succeed and still give no data; turning that into kNoData lets the derived Opens
  // read GetData() without a null test.
  return GetData() ? zbs::kOk : zfd::kNoData;
}

zbsStatus zfdCalcNamedBlock::Open() {
  // Cleared first, so that a failed reopening cannot leave a pointer into the earlier bytes.
  m_payload = nullptr;
  zbsStatus status = zfdContainerBlock::Open();
  if (status != zbs::kOk) return status;
  Cursor c(GetData(), GetDataEnd());
  // A name of 3 characters takes bytes 2 to 4 after its length word, and the payload starts at
  // byte 5.
  const std::uint16_t length = c.Word();
  const std::uint8_t* name = c.Take(length);
  if (!c.Ok()) {
    (void)Close();  // the corrupt record is what is reported
    return zbs::kCorrupt;
  }
  status = m_name.SetText(reinterpret_cast<const char*>(name), length);
  if (status != zbs::kOk) {
    (void)Close();  // the failure above is what is reported
    return status;
  }
  // Not null even when the name fills the block exactly, so a null payload means that the block is
  // not open.
  m_payload = c.At();
  return zbs::kOk;
}

zbsStatus zfdCalcNamedBlock::Close() {
  // The pointer goes before the bytes it points into are released; the name itself is a copy and
  // stays.
  m_payload = nullptr;
  return Release();
}

// --- 8003 -------------------------------------------------------------------------------

zbsStatus zfdKeyedTextIndexBlock::Open() {
  zbsStatus status = zfdCalcNamedBlock::Open();
  if (status != zbs::kOk) return status;
  Cursor c(Payload(), GetDataEnd());
  // A group with 2 first keys and 3 entries takes 2 + 16 + 4 + 2 + 30 = 54 bytes. A failed cursor
  // ends the loop, whatever group count the block claims.
  for (std::uint16_t g = c.Word(); g > 0 && c.Ok(); --g) {
    // The inner call runs first, so the count is read before the keys it measures.
    c.Keys(c.Word());
    c.Take(4);
    c.Take(10 * std::uint64_t{c.Word()});
  }
  if (!c.Ok()) {
    (void)Close();  // the corrupt record is what is reported
    return zbs::kCorrupt;
  }
  return zbs::kOk;
}

bool zfdKeyedTextIndexBlock::Find(const zbsId8& key1, const zbsId8* key2, std::uint16_t* x, std::uint16_t* y,
                                  std::uint16_t* z) const {
  if (Payload() == nullptr) return false;
  Cursor c(Payload(), GetDataEnd());
  for (std::uint16_t g = c.Word(); g > 0 && c.Ok(); --g) {
    const std::uint16_t n = c.Word();
    const std::uint8_t* keys = c.Keys(n);
    const std::uint16_t gx = c.Word();
    const std::uint16_t gy = c.Word();
    const std::uint16_t m = c.Word();
    const std::uint8_t* entries = c.Take(10 * std::uint64_t{m});
    // The whole group has been read by now, so skipping it leaves the cursor at the next group.
    if (!c.Ok() || !HasKey(keys, n, key1)) continue;
    std::uint16_t found = 0;
    // Without key2 the group counts as matched at once, the entry loop does not run and Z stays 0.
    bool match = key2 == nullptr;
    for (std::uint16_t e = 0; !match && e < m; ++e) {
      const std::uint8_t* entry = entries + 10 * std::uint32_t{e};
      if (std::memcmp(entry, key2->GetBytes(), 8) == 0) {
        match = true;
        found = zfdReadWord(entry + 8);
      }
    }
    // A group that lists key1 but not key2 does not end the search, since a later group may list
    // both.
    if (!match) continue;
    if (x) *x = gx;
    if (y) *y = gy;
    if (z) *z = found;
    return true;
  }
  return false;
}

std::unique_ptr<zfdTermKind9Body> zfdKeyedTextIndexBlock::GetText(zbsStatus* status, zfdTextUnpacker* decoder,
                                                                  const zbsId8& key1, const zbsId8* key2,
                                                                  std::uint16_t* z) const {
  if (*status != zbs::kOk) return nullptr;
  std::uint16_t x = 0, y = 0;
  // Null with an unchanged kOk means not listed. On a hit z is already filled in, even if loading
  // the text then fails.
  if (!Find(key1, key2, &x, &y, z)) return nullptr;
  return LoadText(status, GetPrimaryOwner(), GetContainer(), x, y, decoder);
}

void zfdKeyedTextIndexBlock::CollectFirstKeys(std::vector<zbsId8>& keys) const {
  if (Payload() == nullptr) return;
  Cursor c(Payload(), GetDataEnd());
  for (std::uint16_t g = c.Word(); g > 0 && c.Ok(); --g) {
    const std::uint16_t n = c.Word();
    const std::uint8_t* first = c.Keys(n);
    c.Take(4);
    c.Take(10 * std::uint64_t{c.Word()});
    // Keys are added only after their whole group was read, and a key found in several groups is
    // added once for each.
    if (c.Ok()) AppendKeys(first, n, keys);
  }
}

// --- 8004 -------------------------------------------------------------------------------

namespace {
// Steps over one group of a grouped index, answering its first keys.
const std::uint8_t* SkipGroup(Cursor& c, std::uint16_t* n) {
  *n = c.Word();
  const std::uint8_t* keys = c.Keys(*n);
  // Each list has its own key count, so the lists can only be stepped over one by one.
  for (std::uint16_t k = c.Word(); k > 0 && c.Ok(); --k) c.Keys(c.Word());
  return keys;
}
}  // namespace

zbsStatus zfdGroupedTextIndexBlock::Open() {
  zbsStatus status = zfdCalcNamedBlock::Open();
  if (status != zbs::kOk) return status;
  Cursor c(Payload(), GetDataEnd());
  std::uint16_t n = 0;
  // Only the cursor's movement matters here; the keys and n are ignored.
  for (std::uint16_t g = c.Word(); g > 0 && c.Ok(); --g) SkipGroup(c, &n);
  if (!c.Ok()) {
    (void)Close();  // the failure above is what is reported
    return zbs::kCorrupt;
  }
  return zbs::kOk;
}

bool zfdGroupedTextIndexBlock::Find(const zbsId8& key1, const zbsId8& key2, std::uint16_t* blockId,
                                    std::uint16_t* record) const {
  if (Payload() == nullptr) return false;
  Cursor c(Payload(), GetDataEnd());
  const std::uint16_t groups = c.Word();
  for (std::uint16_t i = 0; i < groups && c.Ok(); ++i) {
    const std::uint16_t n = c.Word();
    const std::uint8_t* keys = c.Keys(n);
    // The lists of a group without key1 are still walked, because that is the only way to reach
    // the next group.
    const bool candidate = c.Ok() && HasKey(keys, n, key1);
    const std::uint16_t lists = c.Word();
    for (std::uint16_t j = 0; j < lists && c.Ok(); ++j) {
      const std::uint16_t count = c.Word();
      const std::uint8_t* second = c.Keys(count);
      if (candidate && c.Ok() && HasKey(second, count, key2)) {
        // The position in the block is the address: key2 in list 1 of group 2 gives block 8102,
        // record 1.
        if (blockId) *blockId = static_cast<std::uint16_t>(zfdTextRecordBlock::kFirstBlockId + i);
        if (record) *record = j;
        return true;
      }
    }
  }
  return false;
}

std::unique_ptr<zfdTermKind9Body> zfdGroupedTextIndexBlock::GetText(zbsStatus* status, zfdTextUnpacker* decoder,
                                                                    const zbsId8& key1, const zbsId8& key2) const {
  if (*status != zbs::kOk) return nullptr;
  std::uint16_t blockId = 0, record = 0;
  if (!Find(key1, key2, &blockId, &record)) return nullptr;
  return LoadText(status, GetPrimaryOwner(), GetContainer(), blockId, record, decoder);
}

void zfdGroupedTextIndexBlock::CollectFirstKeys(std::vector<zbsId8>& keys) const {
  if (Payload() == nullptr) return;
  Cursor c(Payload(), GetDataEnd());
  std::uint16_t n = 0;
  for (std::uint16_t g = c.Word(); g > 0 && c.Ok(); --g) {
    const std::uint8_t* first = SkipGroup(c, &n);
    if (c.Ok()) AppendKeys(first, n, keys);
  }
}

// --- 8005 -------------------------------------------------------------------------------

zbsStatus zfdCalcEntryListBlock::Open() {
  m_count = 0;
  const zbsStatus status = zfdContainerBlock::Open();
  if (status != zbs::kOk) return status;
  Cursor c(GetData(), GetDataEnd());
  const std::uint16_t count = c.Word();
  // Checks the entry table only; the text offsets are checked one at a time in GetEntry.
  c.Take(8 * std::uint64_t{count});
  if (!c.Ok()) {
    (void)Close();  // the failure above is what is reported
    return zbs::kCorrupt;
  }
  // Set only once the table is known to fit, so any i below the count can be read without another
  // check.
  m_count = count;
  return zbs::kOk;
}

zbsStatus zfdCalcEntryListBlock::Close() {
  m_count = 0;
  return Release();
}

zbsStatus zfdCalcEntryListBlock::GetEntry(std::uint16_t i, zbsString& text, std::uint16_t* first,
                                          std::uint16_t* second, std::uint16_t* third) const {
  if (i >= m_count) return zbs::kRange;
  const std::uint8_t* entry = GetData() + 2 + 8 * std::uint32_t{i};
  // The numbers are handed out before the text is checked, so they are set even when kCorrupt
  // follows.
  if (first) *first = zfdReadWord(entry + 2);
  if (second) *second = zfdReadWord(entry + 4);
  if (third) *third = zfdReadWord(entry + 6);
  // Offsets count from the end of the entry table: with 3 entries and offset 5 the text starts at
  // byte 2 + 24 + 5 = 31.
  const std::uint64_t at = 2 + 8 * std::uint64_t{m_count} + zfdReadWord(entry);
  if (at >= GetDataSize()) return zbs::kCorrupt;
  // The search stops at the block's end, so an unterminated text is refused; a zero at the first
  // byte gives an empty text.
  const void* zero = std::memchr(GetData() + at, 0, GetDataSize() - at);
  if (zero == nullptr) return zbs::kCorrupt;
  return text.SetText(reinterpret_cast<const char*>(GetData() + at),
                      static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - (GetData() + at)));
}

// --- 8010 -------------------------------------------------------------------------------

zbsStatus zfdKeyedTextSetBlock::Open() {
  const zbsStatus status = zfdContainerBlock::Open();
  if (status != zbs::kOk) return status;
  Cursor c(GetData(), GetDataEnd());
  c.Keys(c.Word());
  // One set object is bound again and again, merely to learn each set's size and step over it.
  zfdTextPairSet set;
  c.Item(set);
  for (std::uint16_t g = c.Word(); g > 0 && c.Ok(); --g) {
    c.Keys(c.Word());
    c.Item(set);
  }
  if (!c.Ok()) {
    (void)Close();  // the failure above is what is reported
    return zbs::kCorrupt;
  }
  return zbs::kOk;
}

bool zfdKeyedTextSetBlock::IsFirstKey(const zbsId8& key) const {
  if (GetData() == nullptr) return false;
  Cursor c(GetData(), GetDataEnd());
  const std::uint16_t n = c.Word();
  const std::uint8_t* keys = c.Keys(n);
  // Tests Ok() before searching, since keys that do not fit come back as null.
  return c.Ok() && HasKey(keys, n, key);
}

const std::uint8_t* zfdKeyedTextSetBlock::Groups() const {
  if (GetData() == nullptr) return nullptr;
  Cursor c(GetData(), GetDataEnd());
  c.Keys(c.Word());
  zfdTextPairSet main;
  c.Item(main);
  // Points at the group count, or is null when the keys or the main set could not be read.
  return c.At();
}

void zfdKeyedTextSetBlock::CollectFirstKeys(std::vector<zbsId8>& keys) const {
  if (GetData() == nullptr) return;
  Cursor c(GetData(), GetDataEnd());
  const std::uint16_t n = c.Word();
  const std::uint8_t* first = c.Keys(n);
  if (c.Ok()) AppendKeys(first, n, keys);
}

// Walks the block once: first keys, main set, then the groups if key2 is given. The first keys
// only gate the search; the groups are chosen by key2 alone. On failure the lists may already hold
// what was added before it.
void zfdKeyedTextSetBlock::FindSets(zbsStatus* status, const zbsId8& key1, const zbsId8* key2, bool onlyMatching,
                                    std::vector<std::unique_ptr<zfdTextPairSet>>& sets,
                                    std::vector<std::vector<zbsId8>>& keyLists, std::uint32_t* count) const {
  if (*status != zbs::kOk) return;
  if (count) *count = 0;
  if (!IsFirstKey(key1)) {
    *status = zfd::kNoTextSet;
    return;
  }
  auto newSet = [&]() -> std::unique_ptr<zfdTextPairSet> {
    auto set = zbs::New<zfdTextPairSet>(nullptr, GetPrimaryOwner(), GetContainer());
    if (!set) *status = zbs::kNoMemory;
    return set;
  };
  auto add = [&](std::unique_ptr<zfdTextPairSet> set) {
    // The pairs are counted before the move, after which the list owns the set.
    if (count) *count += set->GetPairCount();
    sets.push_back(std::move(set));
  };
  Cursor c(GetData(), GetDataEnd());
  c.Keys(c.Word());
  std::unique_ptr<zfdTextPairSet> main = newSet();
  if (!main) return;
  // The main set is bound even when it is not wanted, because its size leads to the groups.
  if (!c.Item(*main)) {
    *status = zbs::kCorrupt;
    return;
  }
  if (!onlyMatching) add(std::move(main));
  bool matched = false;
  // Without key2 the groups are not visited, so the main set is the only one that can be added.
  if (key2 != nullptr) {
    for (std::uint16_t g = c.Word(); g > 0 && c.Ok() && !matched; --g) {
      const std::uint16_t n = c.Word();
      const std::uint8_t* keys = c.Keys(n);
      if (!c.Ok()) break;
      // Added before the match is tested: when only matching sets are wanted and the third group
      // lists key2, keyLists grows by three and sets by one.
      keyLists.emplace_back();
      AppendKeys(keys, n, keyLists.back());
      const bool matches = HasKey(keys, n, *key2);
      std::unique_ptr<zfdTextPairSet> set = newSet();
      if (!set) return;
      if (!c.Item(*set)) break;
      if (!onlyMatching || matches) add(std::move(set));
      // Ends the walk at the first hit, but only when matching sets alone are wanted.
      matched = onlyMatching && matches;
    }
    if (!c.Ok()) {
      *status = zbs::kCorrupt;
      return;
    }
  }
  // Asking for matching sets without key2 also ends here, as no group was looked at.
  if (onlyMatching && !matched) *status = zfd::kNoTextSet;
}

std::unique_ptr<zfdTextPairSet> zfdKeyedTextSetBlock::FindSet(zbsStatus* status, const zbsId8& key1,
                                                              const zbsId8* key2) const {
  if (*status != zbs::kOk) return nullptr;
  std::vector<std::unique_ptr<zfdTextPairSet>> sets;
  std::vector<std::vector<zbsId8>> keyLists;
  // Passing key2 != nullptr as onlyMatching leaves at most one set: the main set without key2,
  // else that of the first group listing it.
  FindSets(status, key1, key2, key2 != nullptr, sets, keyLists, nullptr);
  // No selected set is an ordinary answer here, so the caller sees null with kOk and can tell it
  // from a failure.
  if (*status == zfd::kNoTextSet) *status = zbs::kOk;
  if (*status != zbs::kOk || sets.size() != 1) return nullptr;
  return std::move(sets.front());
}

bool zfdKeyedTextSetBlock::Matches(const zbsId8& key1, const zbsId8* key2) const {
  // With key2 given key1 is not looked at, whereas FindSets also requires it to be a first key.
  if (key2 == nullptr) return IsFirstKey(key1);
  const std::uint8_t* groups = Groups();
  if (groups == nullptr) return false;
  Cursor c(groups, GetDataEnd());
  zfdTextPairSet set;
  for (std::uint16_t g = c.Word(); g > 0 && c.Ok(); --g) {
    const std::uint16_t n = c.Word();
    const std::uint8_t* keys = c.Keys(n);
    if (c.Ok() && HasKey(keys, n, *key2)) return true;
    // The group's set lies between its keys and the next group, so it must be stepped over.
    c.Item(set);
  }
  return false;
}

// --- 8011 -------------------------------------------------------------------------------

zbsStatus zfdNamedTextSetBlock::Open() {
  m_names.clear();
  m_sets = nullptr;
  zbsStatus status = zfdContainerBlock::Open();
  if (status != zbs::kOk) return status;
  Cursor c(GetData(), GetDataEnd());
  const std::uint16_t n = c.Word();
  // Ends on a cursor failure or a failed copy; the second keeps its own status, the first becomes
  // kCorrupt below.
  for (std::uint16_t i = 0; i < n && c.Ok() && status == zbs::kOk; ++i) {
    zfdCountedText text;
    if (!c.Item(text)) break;
    auto name = zbs::New<zbsString>(nullptr);
    status = name ? text.AssignTo(*name) : zbs::kNoMemory;
    if (status == zbs::kOk) m_names.push_back(std::move(name));
  }
  // The sets begin where the names end. The address stays local until every set has been checked,
  // so m_sets is not null only after a full success.
  const std::uint8_t* sets = c.At();
  zfdTextPairSet set;
  for (std::uint16_t i = 0; i < n && c.Ok(); ++i) c.Item(set);
  if (status == zbs::kOk && !c.Ok()) status = zbs::kCorrupt;
  if (status != zbs::kOk) {
    (void)Close();  // the failure above is what is reported
    return status;
  }
  // The sets are stored in sorted name order, not in the order of the names in the block. With
  // names "b" and "A" stored, the sorted list is "A", "b" and the first set belongs to "A". Names
  // that compare equal keep their stored order.
  std::stable_sort(m_names.begin(), m_names.end(),
                   [](const auto& a, const auto& b) { return CompareStringsNoCase(*a, *b) < 0; });
  m_sets = sets;
  return zbs::kOk;
}

zbsStatus zfdNamedTextSetBlock::Close() {
  m_names.clear();
  m_sets = nullptr;
  return Release();
}

zbsStatus zfdNamedTextSetBlock::GetName(std::uint16_t i, zbsString& name) const {
  if (i >= m_names.size()) return zbs::kRange;
  return name.SetText(m_names[i]->GetText());
}

std::unique_ptr<zfdTextPairSet> zfdNamedTextSetBlock::FindSet(const zbsString& name) const {
  if (m_sets == nullptr) return nullptr;
  // Must use the same comparison as the sort in Open, or the binary search could miss listed
  // names. Among equal names it finds the first.
  const auto at = std::lower_bound(m_names.begin(), m_names.end(), name, [](const auto& entry, const zbsString& key) {
    return CompareStringsNoCase(*entry, key) < 0;
  });
  if (at == m_names.end() || CompareStringsNoCase(**at, name) != 0) return nullptr;
  const auto index = static_cast<std::size_t>(at - m_names.begin());
  auto set = zbs::New<zfdTextPairSet>(nullptr, GetPrimaryOwner(), GetContainer());
  if (!set) return nullptr;
  Cursor c(m_sets, GetDataEnd());
  // Sets vary in size, so each one before the wanted set is bound and stepped over; index 2 takes
  // three bindings, and the last one stays.
  for (std::size_t i = 0; i <= index; ++i) {
    if (!c.Item(*set)) return nullptr;
  }
  return set;
}
