#include "calc/zCalcFormDataCache.h"

#include <new>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "returnmodel/ztfIndexTreeEntry.h"

struct zCalcFormDataCache::Entry {
  struct GroupDeleter {
    void operator()(ztfIndexTreeEntry* group) const { delete group; }
  };
  const zfdFormDefSet* definition = nullptr;
  std::uint16_t useCount = 0;
  std::vector<std::unique_ptr<ztfIndexTreeEntry, GroupDeleter>> groups;
};

zCalcFormDataCache::zCalcFormDataCache(zbsStatus* status, const std::string& path, zfdFormLibrary* library)
    : m_library(library) {
  if (*status != 0) return;
  m_path = path;
}

zCalcFormDataCache::~zCalcFormDataCache() = default;

zbsStatus zCalcFormDataCache::LoadFormSet(zfdFormLibrary* library, std::uint32_t stamp) {
  if (library == nullptr) return zbs::kNullItem;
  for (std::uint16_t i = 0; i < library->GetFormSetCount(); ++i) {
    if (library->GetFormSet(i) == nullptr) return zbs::kNotFound;
  }
  m_stamp = stamp;
  return zbs::kOk;
}

zCalcFormDataCache::Entry* zCalcFormDataCache::FindEntry(const zfdFormDefSet* definition) const {
  for (const auto& entry : m_entries) {
    if (entry->definition == definition) return entry.get();
  }
  return nullptr;
}

zbsStatus zCalcFormDataCache::Acquire(zfdFormDefSet* definition) {
  if (definition == nullptr) return zbs::kNullItem;
  if (Entry* entry = FindEntry(definition)) {
    ++entry->useCount;
    return zbs::kOk;
  }
  std::unique_ptr<Entry> entry = zbs::New<Entry>(nullptr);
  if (!entry) return zbs::kNoMemory;
  entry->definition = definition;
  entry->useCount = 1;
  m_entries.push_back(std::move(entry));
  return zbs::kOk;
}

void zCalcFormDataCache::Release(zfdFormDefSet* definition) {
  Entry* entry = FindEntry(definition);
  if (entry != nullptr && entry->useCount > 0) --entry->useCount;
}

std::uint16_t zCalcFormDataCache::GetUseCount(const zfdFormDefSet* definition) const {
  const Entry* entry = FindEntry(definition);
  return entry != nullptr ? entry->useCount : 0;
}

zbsStatus zCalcFormDataCache::AddGroup(zfdFormDefSet* setDefinition, ztfIndexTreeEntry* group) {
  if (setDefinition == nullptr || group == nullptr) return zbs::kNullItem;
  Entry* entry = FindEntry(setDefinition);
  if (entry == nullptr) {
    std::unique_ptr<Entry> made = zbs::New<Entry>(nullptr);
    if (!made) return zbs::kNoMemory;
    made->definition = setDefinition;
    entry = made.get();
    m_entries.push_back(std::move(made));
  }
  entry->groups.emplace_back(group);
  return zbs::kOk;
}

ztfIndexTreeEntry* zCalcFormDataCache::FindGroup(const zfdFormDefSet* setDefinition,
                                                 const zfdFormDefBase* definition) const {
  const Entry* entry = FindEntry(setDefinition);
  if (entry == nullptr || definition == nullptr) return nullptr;
  const zbsId8 name(definition->GetName());
  for (const auto& group : entry->groups) {
    if (group->GetItemCount() > 1 && group->HasItemNamed(name)) return group.get();
  }
  return nullptr;
}
