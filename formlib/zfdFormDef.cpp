/*
 * Serves the records of a form definition from an ordered list of sources and keeps what was read
 * in m_held, sorted by id and occurrence. Occurrence n is the nth source that has the id; 0 is the
 * first source that yields it. GetBlock and FetchNestedBlock search m_held first and only then
 * walk the sources, filing placeholders and end markers so that later lookups resume where the
 * last one stopped. Both hand out locked blocks that the caller must release, since PurgeBlocks
 * drops unlocked ones. Built on this are the record texts, parsed from one block and cached, and a
 * sorted set of forms that finds related sets through the library.
 */
#include "formlib/zfdFormDef.h"

#include <algorithm>
#include <cstring>

#include "formlib/bisect.h"
#include "formlib/status.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/alloc.h"

ZBS_POOLED_NEW_DEF(zfdFormDef)
ZBS_POOLED_NEW_DEF(zfdFormDefSet)

namespace {
// As a subId this asks GetBlock for occurrence 0. Other values are zero-based, so subId 0 becomes
// occurrence 1 and subId 2 becomes occurrence 3.
constexpr std::uint16_t kNoSubId = 0xFFFF;
// With kLocalLimit this splits records by size in MakeBlock: 0 to 13 bytes go inline, 14 to 256
// into a local block, 257 and up into a global block.
constexpr std::uint32_t kInlineLimit = 13;
constexpr std::uint32_t kLocalLimit = 256;
}  // namespace

// Increments before returning, so the first tick is 1 and 0 is not handed out unless the counter
// wraps.
zfdChangeTick zfdNextChangeTick() {
  static zfdChangeTick counter = 0;
  return ++counter;
}

// On kCorrupt or kNoMemory the texts gathered so far stay in the vector, and GetRecordText relies
// on that. With range11000 set, the table starts after a 4-byte prefix: a 20-byte record is parsed
// as 16 bytes from offset 4.
zbsStatus zfdReadRecordTexts(const std::uint8_t* data, std::uint32_t size, bool range11000,
                             std::vector<zbsString>* texts) {
  texts->clear();
  if (range11000) {
    if (size < 4) return zbs::kCorrupt;
    data += 4;
    size -= 4;
  }
  zfdRecordTable table(zfdRecordTable::kPlain, false, false);
  table.Bind(data, data + size);
  if (!table.IsBound()) return zbs::kCorrupt;
  zfdCountedText text;
  table.StartWalk();
  while (table.Next(text)) {
    // The entry is appended first and filled in place, so a failed AssignTo still leaves an entry
    // for this text at the end of the vector.
    zbsStatus status = zbs::Try([&] { texts->emplace_back(); });
    if (status != zbs::kOk) return status;
    status = text.AssignTo(texts->back());
    if (status != zbs::kOk) return status;
  }
  // A walk that ends early gives fewer texts than the table's own count, and this comparison is
  // what reports it.
  return texts->size() == table.GetCount() ? zbs::kOk : zbs::kCorrupt;
}

// --- zfdFormDefBase: identity and record ------------------------------------------

zfdFormDefBase::~zfdFormDefBase() = default;

// maxLength leaves out the terminator, so m_name must have room for maxLength + 1 bytes. Longer
// names are cut and a null name becomes empty.
void zfdFormDefBase::SetName(const char* name, std::size_t maxLength) {
  std::size_t length = name ? std::min(std::strlen(name), maxLength) : 0;
  std::memcpy(m_name, name ? name : "", length);
  m_name[length] = 0;
}

// n is a zero-based index into the parsed texts. An index past the end gives an empty text, the
// same result as a missing record.
void zfdFormDefBase::GetRecordText(std::uint16_t n, zbsString& text) {
  text.Empty();
  if (m_recordId == 0) return;
  if (!m_textsKnown) {
    zfdLibraryBlock* block = GetBlockById(m_recordId);
    // m_textsKnown stays false here, so a record that could not be fetched is looked up again on
    // the next call.
    if (block == nullptr) return;
    // Copy the record out before unlocking: the texts are parsed from the copy.
    // Without memory for the copy the text is empty this time, and the next
    // reader tries again.
    std::vector<std::uint8_t> copy;
    const zbsStatus copied =
        zbs::Try([&] { copy.assign(block->GetDataAddress(), block->GetDataAddress() + block->GetSize()); });
    ReleaseBlock(block);
    if (copied != 0) return;
    // The texts of a damaged table, as far as they go, are what every reader
    // gets, this time and the next; a copy that ran out of memory is tried
    // again by the next reader.
    const zbsStatus read = zfdReadRecordTexts(copy.data(), static_cast<std::uint32_t>(copy.size()),
                                              zfdRecord::IsRangeId(m_recordId), &m_recordTexts);
    m_textsKnown = read != zbs::kNoMemory;
  }
  if (n < m_recordTexts.size()) {
    const zbsString& kept = m_recordTexts[n];
    (void)text.SetText(kept.GetText(), kept.GetLength());  // left empty without memory
  }
}

void zfdFormDefBase::GetLongTitle(zbsString& text) {
  GetRecordText(7, text);
  if (text.GetLength() == 0) GetRecordText(6, text);
}

// Looks at text 7 alone, so it can be false while GetLongTitle still returns text 6.
bool zfdFormDefBase::HasLongTitle() {
  zbsString text;
  GetRecordText(7, text);
  return text.GetLength() != 0;
}

std::int32_t zfdFormDefBase::GetNumber9() {
  zbsString text;
  GetRecordText(9, text);
  return text.ToLong();
}

zbsId8 zfdFormDefBase::GetText11() {
  zbsString text;
  GetRecordText(11, text);
  return zbsId8(text);
}

// Either pointer may be null when the caller wants only one of the two.
void zfdFormDefBase::GetTexts14And15(zbsId8* form, zbsId8* table) {
  zbsString text;
  GetRecordText(14, text);
  if (form) form->Set(text);
  GetRecordText(15, text);
  if (table) table->Set(text);
}

zbsStatus zfdFormDefBase::GetFormFileName(zfdFormFileName* name) {
  zbsString text;
  GetFormFileText(text);
  zbsStatus status = zbs::kOk;
  ParseFormFileName(&status, text.GetText(), name);
  return status;
}

// --- sources ---------------------------------------------------------------------------

zbsStatus zfdFormDefBase::AppendSource(std::unique_ptr<zfdLibrarySource> source) {
  if (source == nullptr) return zbs::kNoMemory;
  // Only the flag is cleared: the next GetRecordText parses again, and zfdReadRecordTexts empties
  // the old list first. A new source may change which record is found, so cached texts and derived
  // data cannot be kept.
  m_textsKnown = false;
  m_derived.reset();
  return zbs::Try([&] { m_sources.push_back(std::move(source)); });
}

// Puts the source ahead of the others, so a fresh lookup of occurrence 0 asks it first.
zbsStatus zfdFormDefBase::PrependSource(std::unique_ptr<zfdLibrarySource> source) {
  if (source == nullptr) return zbs::kNoMemory;
  m_textsKnown = false;
  m_derived.reset();
  return zbs::Try([&] { m_sources.insert(m_sources.begin(), std::move(source)); });
}

// Returns m_sources.size() for a source that is not listed, null included; callers must check for
// that before indexing.
std::size_t zfdFormDefBase::SourceIndex(const zfdLibrarySource* source) const {
  for (std::size_t i = 0; i < m_sources.size(); ++i)
    if (m_sources[i].get() == source) return i;
  return m_sources.size();
}

// --- held blocks --------------------------------------------------------------------------

std::size_t zfdFormDefBase::LowerBound(std::uint16_t id, std::uint16_t occurrence) const {
  auto it = std::lower_bound(m_held.begin(), m_held.end(), std::pair{id, occurrence},
                             [](const Held& b, const std::pair<std::uint16_t, std::uint16_t>& key) {
                               return b->GetId() < key.first ||
                                      (b->GetId() == key.first && b->GetOccurrence() < key.second);
                             });
  return static_cast<std::size_t>(it - m_held.begin());
}

// Takes ownership and keeps m_held sorted, which LowerBound depends on. A null block counts as a
// failed allocation, so callers can pass the result of zbs::New directly.
zbsStatus zfdFormDefBase::Insert(Held block) {
  if (block == nullptr) return zbs::kNoMemory;
  std::size_t at = LowerBound(block->GetId(), block->GetOccurrence());
  return zbs::Try([&] { m_held.insert(m_held.begin() + static_cast<std::ptrdiff_t>(at), std::move(block)); });
}

// Records that nothing exists at this position, so the sources need not be asked again. For
// occurrences it closes the list: with two real entries the marker sits at 3.
zbsStatus zfdFormDefBase::AddEmptyMarker(std::uint16_t id, std::uint16_t occurrence) {
  return Insert(zbs::New<zfdEmptyBlock>(nullptr, id, occurrence));
}

// Holds the place of an occurrence that was passed over, remembering its source without reading
// the record. Without it, later occurrences would be numbered wrongly.
zbsStatus zfdFormDefBase::AddPlaceholder(std::uint16_t id, std::uint16_t occurrence, zfdLibrarySource* source) {
  return Insert(zbs::New<zfdInlineBlock>(nullptr, id, occurrence, source));
}

zbsStatus zfdFormDefBase::MakeBlock(std::uint16_t blockId, std::uint16_t occurrence, zfdLibrarySource* source,
                                    zbsMemBlock* memory, Held* made) {
  const std::uint32_t size = memory->GetSize();
  zbsStatus status = zbs::kOk;
  if (size <= kInlineLimit)
    *made = zbs::New<zfdInlineBlock>(&status, blockId, occurrence, source);
  else if (size > kLocalLimit)
    *made = zbs::New<zfdGlobalBlock>(&status, blockId, occurrence, source);
  else
    *made = zbs::New<zfdLocalBlock>(&status, blockId, occurrence, source);
  if (!*made) return status;
  status = (*made)->Load(memory);
  if (status != zbs::kOk) made->reset();
  return status;
}

zbsStatus zfdFormDefBase::NewBlock(std::uint16_t blockId, std::uint16_t occurrence, zfdLibrarySource* source,
                                   zbsMemBlock* memory, zfdLibraryBlock** block) {
  *block = nullptr;
  Held made;
  zbsStatus status = MakeBlock(blockId, occurrence, source, memory, &made);
  if (status != zbs::kOk) return status;
  // The raw pointer is taken before ownership moves into m_held, and is given to the caller only
  // once the insert has succeeded.
  zfdLibraryBlock* const placed = made.get();
  status = Insert(std::move(made));
  if (status != zbs::kOk) return status;
  *block = placed;
  return zbs::kOk;
}

// The occurrence only decides where the block is filed; the source itself is asked by id.
zbsStatus zfdFormDefBase::ReadFrom(zfdLibrarySource* source, std::uint16_t id, std::uint16_t occurrence,
                                   zfdLibraryBlock** block) {
  zbsMemBlock memory;
  zbsStatus status = source->ReadBlock(&memory, id, 0);
  if (status != zbs::kOk) return status;
  return NewBlock(id, occurrence, source, &memory, block);
}

// block is both input and output: it may come back unchanged, null, or pointing to a replacement.
// Callers must use the value left in it, because a replaced block is destroyed.
zbsStatus zfdFormDefBase::Reload(zfdLibraryBlock** block) {
  zfdLibraryBlock* old = *block;
  zfdLibrarySource* source = old->GetSource();
  if (source == nullptr) {
    *block = nullptr;
    return zbs::kOk;
  }
  // A locked block is in use and keeps what it holds (a record of no bytes).
  if (old->IsLocked()) return zbs::kOk;
  zbsMemBlock memory;
  zbsStatus status = source->ReadBlock(&memory, old->GetId(), 0);
  if (status != zbs::kOk) return status;
  // New content that fits is loaded into the same object, so pointers to the block stay valid.
  if (memory.GetSize() <= old->GetCapacity()) return old->Load(&memory);
  // Grown past what this kind holds: replace it by a block of the right
  // kind. The old one keeps its place until the new one is made, so that a
  // failure leaves the occurrences as they were (the old block is reloaded
  // by the next reader).
  const std::size_t at = LowerBound(old->GetId(), old->GetOccurrence());
  Held made;
  status = MakeBlock(old->GetId(), old->GetOccurrence(), source, &memory, &made);
  if (status != zbs::kOk) {
    *block = nullptr;
    return status;
  }
  *block = made.get();
  if (at < m_held.size() && m_held[at].get() == old) {
    // This assignment destroys old, so its id, occurrence and source have to be read before this
    // point.
    m_held[at] = std::move(made);
    return zbs::kOk;
  }
  status = Insert(std::move(made));
  if (status != zbs::kOk) *block = nullptr;
  return status;
}

zbsStatus zfdFormDefBase::Occurrences(std::uint16_t id, std::vector<zfdLibraryBlock*>* found) const {
  return zbs::Try([&] {
    for (std::size_t i = LowerBound(id, 1); i < m_held.size() && m_held[i]->GetId() == id; ++i)
      found->push_back(m_held[i].get());
  });
}

// Finds occurrence n, which must be at least 1, and sets index to n or, if there are fewer, to the
// number that exist. Take sources A, B, C where B and C have the id. Asking for 2 skips A, files a
// placeholder for B as 1 and reads C as 2. Asking then for 3 finds no further source, files a
// marker at 3 and gives index 2 with a null block.
zbsStatus zfdFormDefBase::WalkOccurrences(std::uint16_t id, std::uint16_t n, zfdLibraryBlock** block,
                                          std::uint16_t* index) {
  *block = nullptr;
  std::vector<zfdLibraryBlock*> cached;
  if (const zbsStatus listed = Occurrences(id, &cached); listed != zbs::kOk) return listed;
  // Cached entries run from 1 without gaps, so occurrence n is at position n - 1.
  if (cached.size() >= n) {
    zfdLibraryBlock* b = cached[n - 1];
    *index = n;
    if (b->IsEmptyMarker()) {
      *index = static_cast<std::uint16_t>(n - 1);
      return zbs::kOk;
    }
    *block = b;
    return b->NeedsReload() ? Reload(block) : zbs::kOk;
  }
  std::size_t next = 0;
  if (!cached.empty()) {
    zfdLibraryBlock* last = cached.back();
    if (last->IsEmptyMarker()) {
      *index = static_cast<std::uint16_t>(cached.size() - 1);
      return zbs::kOk;
    }
    // The last cached entry tells how far the earlier walk came; sources up to and including its
    // own are already accounted for.
    next = SourceIndex(last->GetSource()) + 1;
  }
  std::uint16_t occurrence = static_cast<std::uint16_t>(cached.size() + 1);
  for (; next < m_sources.size(); ++next) {
    zfdLibrarySource* source = m_sources[next].get();
    if (!source->HasBlock(id, 0)) continue;
    if (occurrence == n) {
      *index = n;
      return ReadFrom(source, id, n, block);
    }
    zbsStatus status = AddPlaceholder(id, occurrence, source);
    if (status != zbs::kOk) return status;
    ++occurrence;
  }
  *index = static_cast<std::uint16_t>(occurrence - 1);
  // Reached only when the sources have run out, so the marker is a true end of list.
  return AddEmptyMarker(id, occurrence);
}

// Returns kOk with a null block when the record does not exist; other statuses are failures.
zbsStatus zfdFormDefBase::FindOrCreate(std::uint16_t id, std::uint16_t occurrence, zfdLibraryBlock** block) {
  *block = nullptr;
  std::size_t at = LowerBound(id, occurrence);
  if (at < m_held.size() && m_held[at]->GetId() == id && m_held[at]->GetOccurrence() == occurrence) {
    zfdLibraryBlock* found = m_held[at].get();
    if (found->IsEmptyMarker()) return zbs::kOk;
    *block = found;
    return found->NeedsReload() ? Reload(block) : zbs::kOk;
  }
  if (occurrence > 0) {
    std::uint16_t index = 0;
    return WalkOccurrences(id, occurrence, block, &index);
  }
  // Occurrence 0 takes the first source that yields the record. Only kRecordNotFound moves on to
  // the next one, so a read error is reported and not hidden by a later source.
  for (auto& source : m_sources) {
    zbsMemBlock memory;
    zbsStatus status = source->ReadBlock(&memory, id, 0);
    if (status == zbs::kRecordNotFound) continue;
    if (status != zbs::kOk) return status;
    return NewBlock(id, 0, source.get(), &memory, block);
  }
  return AddEmptyMarker(id, 0);
}

// Returns the block locked, or null when it is absent, unreadable or cannot be locked; these cases
// look alike to the caller.
zfdLibraryBlock* zfdFormDefBase::GetBlock(std::uint16_t blockId, std::uint16_t subId) {
  std::uint16_t occurrence = subId == kNoSubId ? 0 : static_cast<std::uint16_t>(subId + 1);
  zfdLibraryBlock* block = nullptr;
  if (FindOrCreate(blockId, occurrence, &block) != zbs::kOk || block == nullptr) return nullptr;
  return block->Lock() != nullptr ? block : nullptr;
}

// Drops the status, so a 0 from here can also mean that the walk failed.
std::uint16_t zfdFormDefBase::CountOccurrences(std::uint16_t blockId) {
  zbsStatus ignored = zbs::kOk;
  return CountOccurrences(&ignored, blockId);
}

std::uint16_t zfdFormDefBase::CountOccurrences(zbsStatus* status, std::uint16_t blockId) {
  zfdLibraryBlock* block = nullptr;
  std::uint16_t index = 0;
  // Asking for occurrence 0xFFFF makes the walk run through the remaining sources and end at the
  // marker. A second count is then answered from m_held.
  const zbsStatus walked = WalkOccurrences(blockId, 0xFFFF, &block, &index);
  // Keeps the first error when one status is passed through several calls.
  if (walked != zbs::kOk && *status == zbs::kOk) *status = walked;
  return index;
}

// Fetches blockId from the same source that supplied the outer block, not from whichever source
// comes first. If that source lacks it, the result is kOk with a null block; kNoBlock means the
// outer block was not available or the found one could not be locked.
zbsStatus zfdFormDefBase::FetchNestedBlock(zfdLibraryBlock** block, std::uint16_t blockId, std::uint16_t outerId,
                                           std::uint16_t outerSubId) {
  *block = nullptr;
  zfdLibraryBlock* outer = GetBlock(outerId, outerSubId);
  if (outer == nullptr) return zfd::kNoBlock;
  zfdLibrarySource* outerSource = outer->GetSource();
  // The source belongs to m_sources, so its pointer outlives the release of the outer block.
  ReleaseBlock(outer);
  std::size_t outerIndex = SourceIndex(outerSource);
  if (outerIndex >= m_sources.size()) return zbs::kOk;

  zfdLibraryBlock* found = nullptr;
  zbsStatus status = zbs::kOk;
  std::vector<zfdLibraryBlock*> cached;
  if ((status = Occurrences(blockId, &cached)) != zbs::kOk) return status;
  bool resolved = false;
  for (zfdLibraryBlock* b : cached) {
    if (b->GetSource() == outerSource) {
      resolved = true;
      if (!b->IsEmptyMarker()) {
        found = b;
        if (b->NeedsReload()) status = Reload(&found);
      }
      break;
    }
  }
  // A marker at the end means every source has been walked and the outer one had no such block. If
  // the last cached entry lies beyond outerIndex, the loop below does not run, for the same
  // reason.
  if (!resolved && !(cached.empty() ? false : cached.back()->IsEmptyMarker())) {
    std::size_t next = cached.empty() ? 0 : SourceIndex(cached.back()->GetSource()) + 1;
    std::uint16_t occurrence = static_cast<std::uint16_t>(cached.size() + 1);
    // Stops at outerIndex and files no marker, because later sources have not been asked. With
    // outerIndex 2 and sources 0 and 2 holding the id, 0 becomes placeholder 1 and 2 is read as
    // occurrence 2.
    for (; next <= outerIndex && next < m_sources.size(); ++next) {
      zfdLibrarySource* source = m_sources[next].get();
      if (!source->HasBlock(blockId, 0)) continue;
      if (next == outerIndex) {
        status = ReadFrom(source, blockId, occurrence, &found);
        break;
      }
      status = AddPlaceholder(blockId, occurrence, source);
      if (status != zbs::kOk) break;
      ++occurrence;
    }
  }
  if (status != zbs::kOk) return status;
  if (found == nullptr) return zbs::kOk;
  if (found->Lock() == nullptr) return zfd::kNoBlock;
  *block = found;
  return zbs::kOk;
}

void zfdFormDefBase::PurgeBlocks() {
  bool freed = false;
  // Runs backwards so that erasing does not shift entries still to be visited, and so that end
  // markers go before the occurrences they close.
  for (std::size_t i = m_held.size(); i-- > 0;) {
    zfdLibraryBlock* b = m_held[i].get();
    if (b->IsEmptyMarker() || !b->IsLocked()) {
      m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
      freed = true;
      continue;
    }
    // A locked occurrence keeps every entry before it, so that counting
    // occurrences still finds 1 to n in place.
    if (b->GetOccurrence() > 0) break;
  }
  // The stamp moves only if something was dropped, since pointers to those blocks are no longer
  // valid.
  if (freed) m_changeStamp = zfdNextChangeTick();
}

// --- zfdFormDef ------------------------------------------------------------------------------

zfdFormDef::zfdFormDef(const char* name) { SetName(name, 8); }

// --- zfdFormDefSet ---------------------------------------------------------------------------

namespace {
// Orders by name text, the same comparison Find bisects with; the two must stay in step or lookups
// miss forms.
int CompareFormNames(const void* item, const void* key, void*) {
  auto* a = dynamic_cast<const zfdFormDef*>(static_cast<const zbsObject*>(item));
  auto* b = dynamic_cast<const zfdFormDef*>(static_cast<const zbsObject*>(key));
  return a->GetNameText().Compare(b->GetNameText());
}
}  // namespace

zfdFormDefSet::zfdFormDefSet(const char* name, zfdFormLibrary* library)
    : m_forms(5, 5, CompareFormNames), m_library(library) {
  SetName(name, 15);
  (void)m_forms.Sort();  // an empty list sorts without growing
}

zfdFormDefSet::~zfdFormDefSet() {
  // Forms listed from another set (the "ALL" set) belong to that set.
  for (int i = m_forms.GetCount() - 1; i >= 0; --i) {
    // A form listed here but owned elsewhere is left alone, which prevents it from being deleted
    // twice.
    auto* form = static_cast<zfdFormDef*>(m_forms.GetAt(i));
    if (form->GetOwnerSet() == this) delete form;
  }
  m_forms.RemoveAll();
}

// The set is itself a definition with held blocks, so it purges its forms and then its own.
void zfdFormDefSet::PurgeBlocks() {
  for (std::uint16_t i = 0; i < m_forms.GetCount(); ++i) GetForm(i)->PurgeBlocks();
  zfdFormDefBase::PurgeBlocks();
}

zfdFormDef* zfdFormDefSet::Find(const zbsId8& name) const {
  auto probe = [&](std::uint16_t i, int* order) {
    *order = GetForm(i)->GetNameText().Compare(name);
    return true;
  };
  std::uint16_t found = 0;
  return zfdBisect(m_forms.GetCount(), probe, &found) == zfdBisectResult::kFound ? GetForm(found) : nullptr;
}

// Claims ownership only of a form that has no owner yet. One owned by another set is merely listed
// here and will not be deleted by this set.
zbsStatus zfdFormDefSet::AddForm(zfdFormDef* form) {
  if (form == nullptr) return zbs::kNullItem;
  if (form->GetOwnerSet() == nullptr) form->SetOwnerSet(this);
  return m_forms.InsertSorted(form);
}

// Takes the form off the list without changing its owner. The destructor frees only listed forms,
// so this set no longer frees it.
zfdFormDef* zfdFormDefSet::RemoveForm(zfdFormDef* form) {
  return static_cast<zfdFormDef*>(m_forms.RemoveItem(form));
}

// Counterpart of GetMasterSet: both read block 1400, but this one uses text 1 and applies only
// when RefersToMasterSet is false, while the other uses text 0 and needs it true. A null library
// gives kNoLinkedSet.
zbsStatus zfdFormDefSet::GetLinkedSet(zfdFormDefSet** set) {
  *set = nullptr;
  if (RefersToMasterSet()) return zfd::kNotMasterKind;
  zfdTextBlock block(this, 1400);
  zbsString name;
  zbsStatus status = block.Open();
  if (status == zbs::kOk) status = block.GetText(1, name);
  (void)block.Close();  // giving back a held block cannot fail
  // An unreadable block and an empty name are reported alike.
  if (status != zbs::kOk || name.GetLength() == 0) return zfd::kNoLinkText;
  *set = m_library ? m_library->FindForm(name.GetText()) : nullptr;
  return *set ? zbs::kOk : zfd::kNoLinkedSet;
}

zbsStatus zfdFormDefSet::GetMasterSet(zfdFormDefSet** set) {
  *set = nullptr;
  if (!RefersToMasterSet()) return zfd::kNotLinkedKind;
  zfdTextBlock block(this, 1400);
  zbsString name;
  zbsStatus status = block.Open();
  if (status == zbs::kOk) status = block.GetText(0, name);
  (void)block.Close();  // giving back a held block cannot fail
  if (status != zbs::kOk || name.GetLength() == 0) return zfd::kNoLinkText;
  *set = m_library ? m_library->FindForm(name.GetText()) : nullptr;
  return *set ? zbs::kOk : zfd::kNoMasterSet;
}

// Performs the full lookup, so true means the set was found in the library, not just that a name
// is recorded.
bool zfdFormDefSet::HasLinkedSet() {
  zfdFormDefSet* set = nullptr;
  return !RefersToMasterSet() && GetLinkedSet(&set) == zbs::kOk;
}

zbsStatus GetItemKindName(std::uint8_t kind, zbsId8* name) {
  switch (kind) {
    case 10: name->Set("ITEMI"); return zbs::kOk;
    case 11: name->Set("ITEM"); return zbs::kOk;
    case 12: name->Set("ITEMD"); return zbs::kOk;
    // Clearing the name keeps a caller that ignores the status from using an earlier value.
    default: name->Clear(); return zfd::kUnknownItemKind;
  }
}
