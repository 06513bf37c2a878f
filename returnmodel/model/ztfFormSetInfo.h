// Descriptors of the form-set records stored in a return file, and the list
// that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"

class ztfFormSetBase;
struct ztfFormSetRecordHead;

class ztfFormSetInfo {
 public:
  ztfFormSetInfo() = default;
  ztfFormSetInfo(zbsStatus* status, const char* name);

  // Takes name and flags from a record head read at entry `index` of the
  // file's form-set table; the record is of the same library when its sum
  // equals the current one.
  ZBS_NODISCARD zbsStatus SetFromRecord(const ztfFormSetRecordHead& head, std::int16_t index, std::uint32_t currentSum);

  ZBS_NODISCARD zbsStatus SetName(const char* text) { return name.SetText(text); }
  void SetFlag10000(std::uint16_t on) { flag10000 = on; }
  void SetFlag20000(std::uint16_t on) { flag20000 = on; }
  void SetFlag40000(std::uint16_t on) { flag40000 = on; }

  std::int16_t index = -1;
  zbsString name;
  ztfFormSetBase* formSet = nullptr;  // the loaded form set of that name
  std::uint16_t flag20000 = 0;        // bit 1 of the record's flags
  std::uint16_t flag10000 = 0;        // bit 0: the form set can be selected
  std::uint16_t flag40000 = 0;        // bit 3
  std::uint16_t sameLibrary = 0;
};

class ztfFormSetInfoList {
 public:
  ztfFormSetInfoList() = default;
  ztfFormSetInfoList(const ztfFormSetInfoList&) = delete;
  ztfFormSetInfoList& operator=(const ztfFormSetInfoList&) = delete;

  // Keeps the descriptor; 6 for a null one, 3 when memory runs out (the
  // descriptor is then deleted).
  ZBS_NODISCARD zbsStatus Add(std::unique_ptr<ztfFormSetInfo> info);
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_items.size()); }
  // Null beyond the count.
  ztfFormSetInfo* GetAt(std::uint16_t i) const;
  // The first descriptor with exactly that name, or null.
  ztfFormSetInfo* FindByName(const char* name) const;
  // The n-th selectable descriptor (flag 0x10000 set), counted from 0; null
  // when there are not that many.
  ztfFormSetInfo* GetNthSelectable(std::uint16_t n) const;
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<std::unique_ptr<ztfFormSetInfo>> m_items;
};
