/*
 * Holds the per-form passes of one form set and answers which forms a form has to look at.
 * m_passes owns the passes, while m_byForm and m_keys hold plain pointers to them, one for lookup
 * by form and one sorted by path key for binary search. Forms also join a counted index of the
 * names they read; GetLinkNames merges it with the name pairs of the dependency index, which
 * HasIndex opens on first use. A pass whose path key changes has to go through InsertKey or Rekey,
 * or the searches in m_keys can miss it.
 */
#include "calc/zCalcFormSetState.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "calc/zCalcFormPass.h"
#include "calc/zCalcItemData.h"
#include "calc/zCalcSupport.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdNameListBlock3100.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {
bool g_linkThroughNames = true;
}  // namespace

void zCalcFormSetState::SetLinkThroughNames(bool on) { g_linkThroughNames = on; }

// With keys A/1,B/2 and A/1,B/3, mode 0 gives -1 and mode 1 gives 0. The last copy number is the
// last thing compared, so a list sorted in mode 0 is in order for mode 1 too, with the keys that
// mode 1 calls equal side by side.
int zCalcComparePathKeys(const std::vector<zCalcPathElement>& a, const std::vector<zCalcPathElement>& b,
                         std::uint16_t mode) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The whole name field is compared as raw bytes, so bytes behind a shorter name count and have
    // to be filled alike in both keys.
    const int names = std::memcmp(a[i].name, b[i].name, sizeof a[i].name);
    if (names != 0) return names < 0 ? -1 : 1;
    if (mode != 0 && i + 1 == a.size()) break;
    if (a[i].copy != b[i].copy) return a[i].copy < b[i].copy ? -1 : 1;
  }
  return 0;
}

zCalcFormSetState::zCalcFormSetState(ztfFormSetBase* formSet) : m_formSet(formSet) {}

zCalcFormSetState::~zCalcFormSetState() {
  // The passes go while every member still exists, because their teardown may call back into this
  // state.
  RemoveAll();
  if (m_index != nullptr) (void)m_index->Close();  // a destructor: a read-only block goes either way
}

bool zCalcFormSetState::HasIndex() {
  if (m_indexState != 0) return m_indexState > 0;
  // The failure is noted before anything is tried, so each early return below leaves -1 behind and
  // the opening is not tried again.
  m_indexState = -1;
  zfdFormDefSet* definition = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
  if (definition == nullptr) return false;
  m_index = zbs::New<zfdNameIndexBlock3110>(nullptr, definition);
  if (m_index == nullptr) return false;
  if (m_index->Open() != 0) {
    m_index.reset();
    return false;
  }
  m_indexState = 1;
  // Losing the names does not close the index: GetIndexPairs can still read it, and only
  // GetLinkNames gives up.
  if (IndexNames() != 0) m_linkIndexLost = true;
  return true;
}

// Table A with the lists S and T gives (A,S) and (A,T) in m_indexReads, and (S,A) and (T,A) in
// m_indexReadBy. Both are sorted because GetLinkNames finds the pairs of a name by binary search.
zbsStatus zCalcFormSetState::IndexNames() {
  // A record that does not read leaves the pairs incomplete: the caller then
  // visits every form.
  return zbs::TryStatus([&]() -> zbsStatus {
    zfdNamedWordListTable table;
    zfdNamedWordList list;
    for (std::uint16_t t = 0; t < m_index->GetCount(); ++t) {
      if (!m_index->GetTable(t, table)) return zbs::kCorrupt;
      for (std::uint16_t l = 0; l < table.GetCount(); ++l) {
        if (!table.GetList(l, list)) return zbs::kCorrupt;
        m_indexReads.emplace_back(table.GetKey(), list.GetKey());
        m_indexReadBy.emplace_back(list.GetKey(), table.GetKey());
      }
    }
    std::sort(m_indexReads.begin(), m_indexReads.end());
    std::sort(m_indexReadBy.begin(), m_indexReadBy.end());
    return 0;
  });
}

// Counts are kept, not flags, because forms can share a name: two forms B reading A make the count
// of (A,B) 2, and the pair stays until both have left. The name read comes first in the pair, so
// that all readers of one name lie together in the map.
void zCalcFormSetState::JoinLinkIndex(const zbsId8& name, const std::vector<zbsId8>& reads, bool always,
                                      bool excludes) {
  if (excludes) ++m_excluding;
  if (zbs::Try([&] {
        for (const zbsId8& read : reads) ++m_readers[{read, name}];
        if (always) ++m_visitAlways[name];
      }) != zbs::kOk) {
    m_linkIndexLost = true;  // what was put in stays: the index only ever names too many forms
  }
}

void zCalcFormSetState::LeaveLinkIndex(const zbsId8& name, const std::vector<zbsId8>& reads, bool always,
                                       bool excludes) {
  if (excludes && m_excluding != 0) --m_excluding;
  auto leave = [](auto& counts, const auto& key) {
    const auto it = counts.find(key);
    // A key that is not there is passed over, since a join that ran out of memory may not have put
    // it in. A count of zero is erased, so that GetLinkNames stops naming the form.
    if (it != counts.end() && --it->second == 0) counts.erase(it);
  };
  for (const zbsId8& read : reads) leave(m_readers, NamePair{read, name});
  if (always) leave(m_visitAlways, name);
}

bool zCalcFormSetState::GetLinkNames(const zbsId8& name, const std::vector<zbsId8>& reads,
                                     std::vector<zbsId8>* names) {
  if (!g_linkThroughNames || !HasIndex() || m_linkIndexLost) return false;
  return zbs::Try([&] {
           names->assign(reads.begin(), reads.end());
           names->push_back(zbsId8());
           for (const auto& [always, count] : m_visitAlways) names->push_back(always);
           zbsId8 lowest;
           const unsigned char zeros[zbsId8::kSize] = {};
           // The search starts at the pair whose second name is all zero bytes; it relies on that
           // name sorting before any other, so that no pair of this name is skipped.
           lowest.SetBytes(zeros);
           const NamePair from{name, lowest};
           for (auto it = m_readers.lower_bound(from); it != m_readers.end() && it->first.first == name; ++it) {
             names->push_back(it->first.second);
           }
           // The index pairs whose first name is `name`: their second names.
           for (const std::vector<NamePair>* pairs : {&m_indexReads, &m_indexReadBy}) {
             for (auto it = std::lower_bound(pairs->begin(), pairs->end(), from);
                  it != pairs->end() && it->first == name; ++it) {
               names->push_back(it->second);
             }
           }
           // The same name can come from several of the sources above, so duplicates are dropped
           // after sorting.
           std::sort(names->begin(), names->end());
           names->erase(std::unique(names->begin(), names->end()), names->end());
         }) == zbs::kOk;
}

// No index, no table for A and no list for S all give status 0 with no pairs; the one error is
// running out of memory, which can leave some pairs in the output.
zbsStatus zCalcFormSetState::GetIndexPairs(const zbsId8& a, const zbsId8& s,
                                           std::vector<std::pair<std::uint8_t, std::uint8_t>>* pairs) {
  pairs->clear();
  if (!HasIndex()) return 0;
  zfdNamedWordListTable table;
  if (!m_index->FindList(a, table)) return 0;
  zfdNamedWordList list;
  if (!table.Find(s, list)) return 0;
  list.ResetWalk();
  zfdBytePairItem item;
  if (zbs::Try([&] {
        while (list.Next(item) != 0) {
          std::uint8_t first = 0;
          std::uint8_t second = 0;
          item.GetBytes(&first, &second);
          pairs->emplace_back(first, second);
        }
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

void zCalcFormSetState::ResetGraphs() {
  for (const std::unique_ptr<zCalcFormPass>& pass : m_passes) pass->DropGraph();
  zCalcClearReferenceCache();
}

void zCalcFormSetState::RemoveAll() {
  m_tearingDown = true;
  while (!m_passes.empty()) {
    // The pass leaves the list and the map before it is deleted, so that a lookup made during its
    // teardown does not find a half-destroyed pass.
    std::unique_ptr<zCalcFormPass> pass = std::move(m_passes.back());
    m_passes.pop_back();
    m_byForm.erase(pass->GetForm());
    zCalcFormPass::NoteReadsChanged();
    pass.reset();
  }
  // Every pass is deleted by now, so a pointer still in this list would dangle.
  m_keys.clear();
  m_tearingDown = false;
}

// The form must not have a pass yet, as its map entry would be replaced; AddForm checks this.
zbsStatus zCalcFormSetState::AddFormPass(std::unique_ptr<zCalcFormPass> pass) {
  if (!pass) return zbs::kBadArgument;
  zCalcFormPass* kept = pass.get();
  if (zbs::Try([&] {
        m_byForm[kept->GetForm()] = kept;
        zCalcFormPass::NoteReadsChanged();
        m_passes.push_back(std::move(pass));
      }) != zbs::kOk) {
    // If the push failed, the pass was not moved from and is still alive here, so its form can be
    // asked for; the argument then deletes it on return.
    m_byForm.erase(kept->GetForm());
    return zbs::kNoMemory;
  }
  return 0;
}

// A form that already has a pass gives 0 without running it again. The new pass is entered before
// Run, so that it can be found by its form meanwhile, and nothing here takes it out when Run
// fails.
zbsStatus zCalcFormSetState::AddForm(ztfFormBase* form, std::uint16_t flag, std::uint16_t build) {
  if (form == nullptr) return zbs::kBadArgument;
  if (FindFormPass(form) != nullptr) return 0;
  std::unique_ptr<zCalcFormPass> made = zbs::New<zCalcFormPass>(nullptr, form, this);
  if (!made) return zbs::kNoMemory;
  zCalcFormPass* pass = made.get();
  const zbsStatus status = AddFormPass(std::move(made));
  if (status != 0) return status;
  return pass->Run(form, flag != 0 ? 0 : 1, build);
}

void zCalcFormSetState::RemoveFormPass(const ztfFormSetMember* form) {
  for (auto it = m_passes.begin(); it != m_passes.end(); ++it) {
    if (static_cast<const ztfFormSetMember*>((*it)->GetForm()) != form) continue;
    std::unique_ptr<zCalcFormPass> pass = std::move(*it);
    m_passes.erase(it);
    m_byForm.erase(form);
    zCalcFormPass::NoteReadsChanged();
    pass.reset();  // teardown may look at the other states
    return;
  }
}

zCalcFormPass* zCalcFormSetState::FindFormPass(const ztfFormSetMember* form) const {
  const auto it = m_byForm.find(form);
  return it != m_byForm.end() ? it->second : nullptr;
}

// Taking the pass out first lets a caller use this again after a key change without a double
// entry. When memory runs out, the pass is in the list no more.
zbsStatus zCalcFormSetState::InsertKey(zCalcFormPass* pass) {
  RemoveKey(pass);
  const auto at =
      std::lower_bound(m_keys.begin(), m_keys.end(), pass, [](const zCalcFormPass* a, const zCalcFormPass* b) {
        return zCalcComparePathKeys(a->GetPathKey(), b->GetPathKey(), 0) < 0;
      });
  return zbs::Try([&] { m_keys.insert(at, pass); });
}

void zCalcFormSetState::RemoveKey(zCalcFormPass* pass) {
  // The search goes by address, not by key, because the pass's key may have changed since it was
  // put in.
  const auto it = std::find(m_keys.begin(), m_keys.end(), pass);
  if (it != m_keys.end()) m_keys.erase(it);
}

// Among keys that match in mode 1, the first is returned, which is the one with the lowest copy
// number.
zCalcFormPass* zCalcFormSetState::FindByKey(const std::vector<zCalcPathElement>& key, std::uint16_t mode) const {
  const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key,
                                   [mode](const zCalcFormPass* a, const std::vector<zCalcPathElement>& k) {
                                     return zCalcComparePathKeys(a->GetPathKey(), k, mode) < 0;
                                   });
  if (at == m_keys.end() || zCalcComparePathKeys((*at)->GetPathKey(), key, mode) != 0) return nullptr;
  return *at;
}

// With A/1, A/2 and B/1 in the list, counting A/9 gives 2, as the last copy number is left out.
std::uint16_t zCalcFormSetState::CountByKey(const std::vector<zCalcPathElement>& key) const {
  auto less = [](const zCalcFormPass* a, const std::vector<zCalcPathElement>& k) {
    return zCalcComparePathKeys(a->GetPathKey(), k, 1) < 0;
  };
  auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key, less);
  std::uint16_t count = 0;
  for (; at != m_keys.end() && zCalcComparePathKeys((*at)->GetPathKey(), key, 1) == 0; ++at) ++count;
  return count;
}

zbsStatus zCalcFormSetState::Rekey() {
  for (zCalcFormPass* pass : m_keys) {
    const zbsStatus status = pass->BuildPathKey();
    if (status != 0) return status;
  }
  // Sorting waits until all keys are rebuilt, since a mix of old and new keys has no useful order.
  // Equal keys keep their places.
  std::stable_sort(m_keys.begin(), m_keys.end(), [](const zCalcFormPass* a, const zCalcFormPass* b) {
    return zCalcComparePathKeys(a->GetPathKey(), b->GetPathKey(), 0) < 0;
  });
  return 0;
}

// Looks in this form set's map, then at the data kept on the definition, and loads only when both
// fail. The status is written on failure only, so the caller sets it to 0 beforehand.
std::shared_ptr<const zCalcDefinitionData> zCalcFormSetState::GetDefinitionData(zbsStatus* status,
                                                                                zfdFormDef* definition) {
  const auto it = m_data.find(definition);
  if (it != m_data.end()) return it->second;
  // Read once per definition: every later form set finds it there.
  if (definition != nullptr) {
    if (auto kept = std::dynamic_pointer_cast<const zCalcDefinitionData>(definition->GetDerivedData())) {
      (void)zbs::Try([&] { m_data[definition] = kept; });  // no memory to keep it: the next form set reads it again
      return kept;
    }
  }
  std::shared_ptr<zCalcDefinitionData> data;
  if (zbs::Try([&] { data = std::make_shared<zCalcDefinitionData>(); }) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  const zbsStatus loaded = data->Load(definition);
  if (loaded != 0) {
    *status = loaded;
    return nullptr;
  }
  // The data is kept for the next caller when memory allows; without it the
  // next caller loads it again.
  (void)zbs::Try([&] { m_data[definition] = data; });
  if (definition != nullptr) definition->SetDerivedData(data);
  return data;
}
