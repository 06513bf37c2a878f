// zCalcFormDataCache: the form outlines (ztfFormOutline) of the form-set
// definitions in use, read from the outline cache file and evicted when no
// longer used.
//
// The environment brings the file up to date with the library when it opens
// (LoadFormSet: rewritten only when the library's stamp changed). A
// definition's outline is loaded when its form set opens (Acquire) and kept
// while it is used; once unused it stays cached until more than two unused
// outlines are cached, the one released longest ago going first. An outline
// the file lacks or holds damaged is built from the library, and the file is
// written again.
//
// Also here: zCalcFormDataHold, which keeps one outline in use while a view
// walks its groups (outline nodes standing for alternative definitions).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/status.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/index/ztfFormOutline.h"

class zfdFormDefBase;
class zfdFormDefSet;
class zfdFormLibrary;
class ztfFormSetBase;
class ztfIndexTreeEntry;

class zCalcFormDataCache : public zbsObject, public ztfFormGroupSource {
 public:
  // How many outlines nobody uses may stay cached.
  static constexpr std::uint16_t kEntryLimit = 2;

  // A cache over the outline file at `path` for the library's form sets.
  zCalcFormDataCache(zbsStatus* status, const std::string& path, zfdFormLibrary* library);
  ~zCalcFormDataCache() override;
  zCalcFormDataCache(const zCalcFormDataCache&) = delete;
  zCalcFormDataCache& operator=(const zCalcFormDataCache&) = delete;

  const std::string& GetPath() const { return m_file.GetPath(); }
  zfdFormLibrary* GetLibrary() const { return m_library; }

  // Brings the outline file up to date with the library whose form files
  // sum to `stamp`: nothing when the file carries the stamp, else every
  // form set's outline is built and the file written whole. 103 when the
  // library lists a null form set, 11354 for a too deep outline, file
  // statuses as they come.
  ZBS_NODISCARD zbsStatus LoadFormSet(zfdFormLibrary* library, std::uint32_t stamp);
  std::uint32_t GetStamp() const { return m_file.GetStamp(); }
  // How many times the file was written by this cache.
  std::uint32_t GetWriteCount() const { return m_writes; }

  // Raises the use count of the definition's outline, loading it when it is
  // not cached; 118 for a null definition, 3 without memory.
  ZBS_NODISCARD zbsStatus Acquire(zfdFormDefSet* definition);
  // Lowers the use count (not below 0); an outline that falls out of use
  // may be evicted.
  void Release(zfdFormDefSet* definition);
  // The use count of the definition's outline; 0 when none is cached.
  std::uint16_t GetUseCount(const zfdFormDefSet* definition) const;
  // The cached outline of the definition, or null.
  ztfFormOutline* GetOutline(const zfdFormDefSet* definition) const;
  std::uint16_t GetEntryCount() const { return static_cast<std::uint16_t>(m_entries.size()); }
  // The outline found by the last lookup (null when it found none).
  ztfFormOutline* GetCurrent() const { return m_current; }

  // Recomputes the form counters of the outline of the form set's
  // definition; 11350 when none is cached.
  ZBS_NODISCARD zbsStatus CountForms(ztfFormSetBase* formSet, ztfFormStateQuestions* questions = nullptr);
  ZBS_NODISCARD zbsStatus RunForForm(ztfFormSetBase* formSet) { return CountForms(formSet); }

  // The first outline node of the set's outline that stands for more than
  // one definition, one of them this one; null when there is none.
  ztfIndexTreeEntry* FindGroup(const zfdFormDefSet* setDefinition, const zfdFormDefBase* definition) const override;

  // The clock of release times (seconds since 1970); tests set their own.
  void SetClock(std::function<std::uint32_t()> clock) { m_clock = std::move(clock); }

 private:
  // Makes the outline current when cached.
  ztfFormOutline* Find(const zfdFormDefSet* definition);
  // Deletes unused outlines, earliest released first, until n remain (or
  // only used ones).
  void Trim(std::size_t n);
  // Builds every form set's outline into the file and writes it.
  ZBS_NODISCARD zbsStatus Rewrite(zfdFormLibrary* library, std::uint32_t stamp);

  ztfFormOutlineFile m_file;
  ztfFormOutline* m_current = nullptr;
  zfdFormLibrary* m_library;
  std::vector<std::unique_ptr<ztfFormOutline>> m_entries;
  bool m_fileSound;  // read whole, or written by this cache
  std::uint32_t m_writes = 0;
  std::function<std::uint32_t()> m_clock;
};

// Keeps the definition's cached outline in use while it lives and walks the
// outline's groups.
class zCalcFormDataHold {
 public:
  // 11350 (in *status) when the cache holds no outline of the definition.
  zCalcFormDataHold(zbsStatus* status, const zfdFormDefSet* definition, zCalcFormDataCache* cache);
  ~zCalcFormDataHold();
  zCalcFormDataHold(const zCalcFormDataHold&) = delete;
  zCalcFormDataHold& operator=(const zCalcFormDataHold&) = delete;

  ztfFormOutline* GetOutline() const { return m_outline; }
  // The groups in outline order; null past the last.
  ztfIndexTreeEntry* First();
  ztfIndexTreeEntry* Next();

 private:
  ztfFormOutline* m_outline = nullptr;
  std::uint16_t m_next = 0;
};
