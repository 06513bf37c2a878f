// zCalcFormIndexEntry: one form definition of a form-set definition while
// its outline is built (ztfFormOutline): the form's keys, numbers and texts,
// the definition records it stands for and the entries attached below it.
//
// Values: 0 the alternative sort key (the number in the definition's text 6),
// 1 and 2 the marks of an entry without that number (1: no group form,
// 2: a group form named), 3 and 4 the marks of an entry with it (3: no group
// form, 4: a group form named), 5 is 1 when the definition carries flag
// 1024. An entry sorts by value 0 when value 3 or 4 is set, else by its
// order number.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"

class ztfDefinitionRecord;

class zCalcFormIndexEntry {
 public:
  static constexpr int kValueCount = 6;

  zCalcFormIndexEntry() = default;
  zCalcFormIndexEntry(const zCalcFormIndexEntry&) = delete;
  zCalcFormIndexEntry& operator=(const zCalcFormIndexEntry&) = delete;

  const zbsId8& GetName() const { return m_name; }
  void SetName(const zbsId8& name) { m_name = name; }
  std::uint32_t GetKind() const { return m_kind; }
  void SetKind(std::uint32_t kind) { m_kind = kind; }
  const zbsId8& GetParentName() const { return m_parent; }
  void SetParentName(const zbsId8& name) { m_parent = name; }
  std::uint32_t GetOrder() const { return m_order; }
  void SetOrder(std::uint32_t order) { m_order = order; }
  const zbsId8& GetThirdKey() const { return m_third; }
  void SetThirdKey(const zbsId8& key) { m_third = key; }
  const zbsId8& GetFourthKey() const { return m_fourth; }
  void SetFourthKey(const zbsId8& key) { m_fourth = key; }
  std::uint16_t GetValue(int i) const { return i >= 0 && i < kValueCount ? m_values[i] : 0; }
  void SetValue(int i, std::uint16_t value) {
    if (i >= 0 && i < kValueCount) m_values[i] = value;
  }
  const zbsString& GetFirstText() const { return m_texts[0]; }
  const zbsString& GetSecondText() const { return m_texts[1]; }
  const zbsString& GetFurtherText() const { return m_texts[2]; }
  ZBS_NODISCARD zbsStatus SetFirstText(const char* text) { return m_texts[0].SetText(text); }
  ZBS_NODISCARD zbsStatus SetSecondText(const char* text) { return m_texts[1].SetText(text); }
  ZBS_NODISCARD zbsStatus SetFurtherText(const char* text) { return m_texts[2].SetText(text); }

  // The order among siblings (see above).
  std::uint32_t GetSortKey() const { return m_values[3] != 0 || m_values[4] != 0 ? m_values[0] : m_order; }

  // Inserts a definition reference (not owned) in position order; one
  // already held is not added again. 3 without memory.
  ZBS_NODISCARD zbsStatus AddDependency(ztfDefinitionRecord* record);
  const std::vector<ztfDefinitionRecord*>& GetDependencies() const { return m_references; }
  // Takes the child and keeps the children in ascending sort key (equal keys
  // in the order they came). 3 without memory (the child is deleted).
  ZBS_NODISCARD zbsStatus AddFormEntry(std::unique_ptr<zCalcFormIndexEntry> child);
  std::vector<std::unique_ptr<zCalcFormIndexEntry>>& GetChildren() { return m_children; }
  const std::vector<std::unique_ptr<zCalcFormIndexEntry>>& GetChildren() const { return m_children; }

 private:
  zbsId8 m_name;
  std::uint32_t m_kind = 0;
  zbsId8 m_parent;
  std::uint32_t m_order = 0;
  zbsId8 m_third;
  zbsId8 m_fourth;
  std::uint16_t m_values[kValueCount] = {};
  zbsString m_texts[3];
  std::vector<ztfDefinitionRecord*> m_references;
  std::vector<std::unique_ptr<zCalcFormIndexEntry>> m_children;
};
