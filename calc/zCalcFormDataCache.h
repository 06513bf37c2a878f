// zCalcFormDataCache: the calculation engine's per-form-set data, kept for
// the form-set definitions whose windows are open.
//
// Each definition in use has an entry with a use count and its groups: index
// tree entries (ztfIndexTreeEntry) whose items name alternative form
// definitions. The form opener asks for the group that holds a definition.
//
// Also here: the process-wide block-index reader, which the environment
// releases when it closes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/status.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/blockindexreader.h"
#include "returnmodel/ztfFormOpener.h"

class zfdFormDefBase;
class zfdFormDefSet;
class zfdFormLibrary;
class ztfIndexTreeEntry;

class zCalcFormDataCache : public zbsObject, public ztfFormGroupSource {
 public:
  // A cache over the data file at `path` for the library's form sets.
  zCalcFormDataCache(zbsStatus* status, const std::string& path, zfdFormLibrary* library);
  ~zCalcFormDataCache() override;
  zCalcFormDataCache(const zCalcFormDataCache&) = delete;
  zCalcFormDataCache& operator=(const zCalcFormDataCache&) = delete;

  const std::string& GetPath() const { return m_path; }
  zfdFormLibrary* GetLibrary() const { return m_library; }

  // Brings the cached data up to date with the library whose form files sum
  // to `stamp`; 103 when the library lists a null form set.
  ZBS_NODISCARD zbsStatus LoadFormSet(zfdFormLibrary* library, std::uint32_t stamp);
  std::uint32_t GetStamp() const { return m_stamp; }

  // Raises the use count of the definition's entry, making the entry when
  // there is none; 118 for a null definition, 3 without memory.
  ZBS_NODISCARD zbsStatus Acquire(zfdFormDefSet* definition);
  // Lowers the use count (not below 0); the entry stays cached.
  void Release(zfdFormDefSet* definition);
  // The use count of the definition's entry; 0 when it has none.
  std::uint16_t GetUseCount(const zfdFormDefSet* definition) const;

  // Gives a group to the entry of a form-set definition, making the entry
  // when there is none; the cache owns the group. 118 for a null definition
  // or group, 3 without memory.
  ZBS_NODISCARD zbsStatus AddGroup(zfdFormDefSet* setDefinition, ztfIndexTreeEntry* group);
  // The first group of the form set's entry with more than one item that
  // lists the definition's name; null when there is none.
  ztfIndexTreeEntry* FindGroup(const zfdFormDefSet* setDefinition, const zfdFormDefBase* definition) const override;

 private:
  struct Entry;
  Entry* FindEntry(const zfdFormDefSet* definition) const;

  std::string m_path;
  zfdFormLibrary* m_library;
  std::uint32_t m_stamp = 0;
  std::vector<std::unique_ptr<Entry>> m_entries;
};

