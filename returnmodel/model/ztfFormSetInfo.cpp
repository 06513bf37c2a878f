/*
 * Turns stored form-set record heads into descriptors and keeps them in an owning list, searched
 * from the front by name or by rank among the selectable ones; pointers it returns stay the list's
 * property.
 */
#include "returnmodel/model/ztfFormSetInfo.h"

#include <cstring>
#include <utility>

#include "foundation/alloc.h"
#include "returnmodel/io/ztfReturnFileHeader.h"

ztfFormSetInfo::ztfFormSetInfo(zbsStatus* status, const char* name) : name(status, name) {}

zbsStatus ztfFormSetInfo::SetFromRecord(const ztfFormSetRecordHead& head, std::int16_t entry,
                                        std::uint32_t currentSum) {
  index = entry;
  // Each flag becomes 0 or 1: head flags 9 set flag10000 and flag40000 and clear flag20000.
  flag10000 = (head.flags & 1) != 0 ? 1 : 0;
  flag20000 = (head.flags & 2) != 0 ? 1 : 0;
  flag40000 = (head.flags & 8) != 0 ? 1 : 0;
  // A head without a sum never counts as the same library.
  sameLibrary = head.hasFormFileSum && head.formFileSum == currentSum ? 1 : 0;
  // If this fails, the fields above have already changed.
  return name.SetText(head.name.c_str(), static_cast<std::uint32_t>(head.name.size()));
}

zbsStatus ztfFormSetInfoList::Add(std::unique_ptr<ztfFormSetInfo> info) {
  if (!info) return zbs::kBadArgument;
  return zbs::Try([&] { m_items.push_back(std::move(info)); });
}

ztfFormSetInfo* ztfFormSetInfoList::GetAt(std::uint16_t i) const {
  return i < m_items.size() ? m_items[i].get() : nullptr;
}

ztfFormSetInfo* ztfFormSetInfoList::FindByName(const char* name) const {
  for (const auto& item : m_items) {
    if (std::strcmp(item->name.GetText(), name) == 0) return item.get();
  }
  return nullptr;
}

ztfFormSetInfo* ztfFormSetInfoList::GetNthSelectable(std::uint16_t n) const {
  for (const auto& item : m_items) {
    if (item->flag10000 == 0) continue;
    if (n == 0) return item.get();
    // Only selectable items use up n: for flags 1, 0, 1, n = 1 gives the third.
    --n;
  }
  return nullptr;
}
