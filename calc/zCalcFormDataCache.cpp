/*
 * Caches form outlines by definition pointer and guards each with a use count, backed by one
 * outline file that holds the outlines of the whole library. Acquire looks in memory first, then
 * in the file, and builds from the library as the last resort; Release and Trim then decide what
 * may leave memory. A hold raises the same count directly on the outline, so Trim passes over it
 * as well. The current outline is only a borrowed pointer into the entries, so each path that
 * removes an entry or looks one up also has to settle it.
 */
#include "calc/zCalcFormDataCache.h"

#include <new>

#include "calc/zCalcBillingClock.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/index/ztfIndexTreeEntry.h"

// The open status is read from m_file, which works because members are built in declaration order
// and m_file is declared first.
zCalcFormDataCache::zCalcFormDataCache(zbsStatus* status, const std::string& path, zfdFormLibrary* library)
    : m_file(status, path.c_str()),
      m_library(library),
      m_fileSound(m_file.GetOpenStatus() == 0),
      m_clock(zCalcClockSeconds) {}

zCalcFormDataCache::~zCalcFormDataCache() = default;

zbsStatus zCalcFormDataCache::LoadFormSet(zfdFormLibrary* library, std::uint32_t stamp) {
  if (library == nullptr) return zbs::kNullItem;
  m_library = library;
  // A matching stamp counts only for a sound file; after a failed open or a failed rewrite the
  // file is written again even if the stamp agrees.
  if (m_fileSound && m_file.HasStamp(stamp)) return 0;
  return Rewrite(library, stamp);
}

zbsStatus zCalcFormDataCache::Rewrite(zfdFormLibrary* library, std::uint32_t stamp) {
  m_file.Reset();
  m_file.SetStamp(stamp);
  zbsStatus status = 0;
  for (std::uint16_t i = 0; status == 0 && i < library->GetFormSetCount(); ++i) {
    zfdFormDefSet* definition = library->GetFormSet(i);
    if (definition == nullptr) {
      status = zbs::kNotFound;
      break;
    }
    ztfFormOutline outline;
    status = outline.Build(definition);
    if (status == 0) status = m_file.Store(outline);
  }
  if (status == 0) status = m_file.Save();
  m_fileSound = status == 0;
  if (status == 0) {
    ++m_writes;
  } else {
    // Nothing half-built is taken for the library's outlines.
    m_file.Reset();
  }
  return status;
}

ztfFormOutline* zCalcFormDataCache::GetOutline(const zfdFormDefSet* definition) const {
  for (const auto& entry : m_entries) {
    if (entry->GetDefinition() == definition) return entry.get();
  }
  return nullptr;
}

// A miss also moves the current outline, to null. Const lookups call GetOutline instead and leave
// it alone.
ztfFormOutline* zCalcFormDataCache::Find(const zfdFormDefSet* definition) {
  m_current = GetOutline(definition);
  return m_current;
}

zbsStatus zCalcFormDataCache::Acquire(zfdFormDefSet* definition) {
  if (definition == nullptr) return zbs::kNullItem;
  if (ztfFormOutline* outline = Find(definition)) {
    if (outline->GetUseCount() < 0xFF) outline->SetUseCount(static_cast<std::uint8_t>(outline->GetUseCount() + 1));
    return 0;
  }
  // Makes room before the new outline is added: Trim(1) leaves one entry, so the cache ends at
  // two. Outlines in use are not removed, so with two in use the third is simply added.
  Trim(kEntryLimit - 1u);
  std::unique_ptr<ztfFormOutline> outline = zbs::New<ztfFormOutline>(nullptr, definition);
  if (!outline) return zbs::kNoMemory;
  zbsStatus status = m_file.Load(outline.get());
  if (status == zfd::kFieldNotFound || status == zbs::kCorrupt) {
    // Not in the file, or damaged there: built from the library, and the
    // file made whole again for the next start. A file that cannot be
    // written costs only that rebuild.
    status = outline->Build(definition);
    if (status == 0 && m_library != nullptr) (void)Rewrite(m_library, m_library->GetFormFileSum());
  }
  if (status != 0) return status;
  outline->SetUseCount(1);
  // The pointer is taken before the move empties the local owner. If the list cannot grow, the
  // outline dies with that owner, so the current pointer is cleared again.
  m_current = outline.get();
  if (zbs::Try([&] { m_entries.push_back(std::move(outline)); }) != zbs::kOk) {
    m_current = nullptr;
    return zbs::kNoMemory;
  }
  return 0;
}

void zCalcFormDataCache::Release(zfdFormDefSet* definition) {
  // Remembered here because Find overwrites the current outline.
  ztfFormOutline* before = m_current;
  ztfFormOutline* outline = Find(definition);
  if (outline != nullptr && outline->GetUseCount() > 0) {
    outline->SetUseCount(static_cast<std::uint8_t>(outline->GetUseCount() - 1));
    if (outline->GetUseCount() == 0) {
      // Trim ranks by release time, so the time must be set before it runs.
      outline->SetReleaseTime(m_clock());
      Trim(kEntryLimit);
    }
  }
  // The outline current before stays current when it is another (and still
  // cached).
  if (before != nullptr && before != outline) {
    // Only addresses are compared, since Trim may have deleted the outline that was current
    // before.
    for (const auto& entry : m_entries) {
      if (entry.get() == before) m_current = before;
    }
  }
  if (m_current != nullptr && GetOutline(m_current->GetDefinition()) != m_current) m_current = nullptr;
}

void zCalcFormDataCache::Trim(std::size_t n) {
  while (m_entries.size() > n) {
    std::size_t victim = m_entries.size();
    // The list size stands for no victim yet. The walk runs from the newest entry down and
    // replaces the victim only for a strictly earlier time, so on a tie the entry added last goes:
    // times 50, 40, 40 evict index 2.
    for (std::size_t i = m_entries.size(); i-- > 0;) {
      const ztfFormOutline* entry = m_entries[i].get();
      if (entry->GetUseCount() != 0) continue;
      if (victim == m_entries.size() || entry->GetReleaseTime() < m_entries[victim]->GetReleaseTime()) victim = i;
    }
    if (victim == m_entries.size()) return;  // every outline is in use
    if (m_current == m_entries[victim].get()) m_current = nullptr;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(victim));
  }
}

std::uint16_t zCalcFormDataCache::GetUseCount(const zfdFormDefSet* definition) const {
  const ztfFormOutline* outline = GetOutline(definition);
  return outline != nullptr ? outline->GetUseCount() : 0;
}

zbsStatus zCalcFormDataCache::CountForms(ztfFormSetBase* formSet, ztfFormStateQuestions* questions) {
  if (formSet == nullptr) return zbs::kNullItem;
  // Found by the form set's name: a definition of that name.
  ztfFormOutline* outline = nullptr;
  // The loop does not stop at a match, so the last cached outline of that name is used.
  for (const auto& entry : m_entries) {
    if (entry->GetDefinitionName() == formSet->GetName()) outline = entry.get();
  }
  if (outline == nullptr) return zcalc::kNoCachedEntry;
  return outline->CountForms(formSet, questions);
}

ztfIndexTreeEntry* zCalcFormDataCache::FindGroup(const zfdFormDefSet* setDefinition,
                                                 const zfdFormDefBase* definition) const {
  const ztfFormOutline* outline = GetOutline(setDefinition);
  if (outline == nullptr || definition == nullptr) return nullptr;
  return outline->FindGroup(zbsId8(definition->GetName()));
}

// --- holding an outline -----------------------------------------------------------

zCalcFormDataHold::zCalcFormDataHold(zbsStatus* status, const zfdFormDefSet* definition, zCalcFormDataCache* cache) {
  if (*status != 0) return;
  m_outline = cache != nullptr ? cache->GetOutline(definition) : nullptr;
  if (m_outline == nullptr) {
    *status = zcalc::kNoCachedEntry;
    return;
  }
  // Raised without Acquire: a hold never loads an outline and does not change the cache's current
  // one.
  if (m_outline->GetUseCount() < 0xFF) {
    m_outline->SetUseCount(static_cast<std::uint8_t>(m_outline->GetUseCount() + 1));
  } else {
    m_outline = nullptr;  // a count that cannot rise cannot guard the outline
    *status = zcalc::kNoCachedEntry;
  }
}

zCalcFormDataHold::~zCalcFormDataHold() {
  // Nothing is trimmed here; an outline that falls to 0 waits for the cache's next Trim. The cache
  // owns the outline, so it must outlive the hold.
  if (m_outline != nullptr && m_outline->GetUseCount() > 0)
    m_outline->SetUseCount(static_cast<std::uint8_t>(m_outline->GetUseCount() - 1));
}

ztfIndexTreeEntry* zCalcFormDataHold::First() {
  m_next = 0;
  return Next();
}

ztfIndexTreeEntry* zCalcFormDataHold::Next() {
  if (m_outline == nullptr || m_next >= m_outline->GetNodeCount()) return nullptr;
  return m_outline->GetNode(m_next++);
}
