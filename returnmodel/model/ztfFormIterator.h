// ztfFormIterator: walks the forms of a form set, or the children of a form,
// that match a set of conditions, optionally sorted.
//
// Conditions: a name key, a mask of kinds (bit 0 kind 1, bit 1 kind 2, bit 2
// kind 4, bit 3 kind 8; 0 means all), a mask of definition flags that the
// form's definition must carry (exclude 0) or must not carry (exclude not 0),
// a mask of form flags that must all be set, and a field key whose value
// (row 0) must be non-zero.
//
// Before it walks, the iterator marks the forms it considers top-level: over
// a form set the forms of kinds 1 and 2, over a form's descendants the direct
// children. Modes 1 and 2 sort each form after its top-level form (a
// top-level form before the forms below it); mode 3 lets the conditions look
// at the top-level form instead of the form itself. A sort field orders the
// forms by the number their field holds.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"

class ztfFormBase;
class ztfFormSetBase;

class ztfFormIterator : public zbsObject {
 public:
  // A sort field meaning the definition's naming field of copies.
  static constexpr std::uint16_t kDefaultSortField = 18000;

  struct Conditions {
    const zbsId8* nameKey = nullptr;  // null or blank: any
    std::uint16_t kindMask = 0;       // 0: all kinds
    std::uint32_t definitionFlags = 0;
    std::uint16_t exclude = 0;
    std::uint16_t attributeMask = 0;
    const zbsId8* fieldKey = nullptr;  // null or blank: no test
  };

  // Over the form set's forms; without descendants only kinds 1 and 2 are
  // taken.
  ztfFormIterator(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t includeDescendants,
                  std::uint16_t mode, std::uint16_t sortField, std::uint16_t sortRow, const Conditions& conditions);
  // Over the form's children, or with descendants over every form below it
  // (the direct children first, then each child's descendants in turn).
  ztfFormIterator(zbsStatus* status, ztfFormBase* form, std::uint16_t includeDescendants, std::uint16_t mode,
                  std::uint16_t sortField, std::uint16_t sortRow, const Conditions& conditions);
  ztfFormIterator(const ztfFormIterator&) = delete;
  ztfFormIterator& operator=(const ztfFormIterator&) = delete;
  ~ztfFormIterator() override = default;

  // Replaces the conditions.
  void Reconfigure(const Conditions& conditions);
  // Replaces the sort and sorts again.
  void SetSort(std::uint16_t sortField, std::uint16_t sortRow);
  // Replaces the mode; takes effect at the next walk or sort.
  void SetMode(std::uint16_t mode) { m_mode = mode; }
  std::uint16_t GetMode() const { return m_mode; }

  // The matching forms in order; null past either end. First and Last take
  // the forms as they are now.
  ztfFormBase* First();
  ztfFormBase* Last();
  ztfFormBase* Next();
  ztfFormBase* Prev();
  // Moves to the form among the matches; null when it does not match.
  ztfFormBase* SeekTo(ztfFormBase* form);
  // The number of matching forms as of the last First, Last or SeekTo.
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_matches.size()); }

  // The top-level mark the iterator gave the form (0 when none).
  std::uint16_t GetTopLevelMark(const ztfFormBase* form) const;

 protected:
  // Whether the form is walked; the conditions above. Derived iterators
  // narrow it and call this one for the conditions.
  virtual bool Filter(ztfFormBase* form) { return Matches(form); }
  // The order of two matching forms (negative: a first); the sort above.
  virtual int CompareForms(ztfFormBase* a, ztfFormBase* b);

 private:
  void SetConditions(const Conditions& conditions);
  // Collects the candidates, marks them, filters and sorts.
  void Refresh();
  void CollectDescendants(ztfFormBase* form, std::vector<ztfFormBase*>* out);
  bool Matches(ztfFormBase* form);
  // The form itself when marked top-level, else its nearest marked
  // ancestor, else the form.
  ztfFormBase* TopLevelOf(ztfFormBase* form) const;
  bool Before(ztfFormBase* a, ztfFormBase* b);
  // The number the sort field of the form holds; false when it cannot be
  // read.
  bool SortValue(ztfFormBase* form, std::int64_t* value);

  ztfFormSetBase* m_formSet = nullptr;
  ztfFormBase* m_parent = nullptr;
  std::uint16_t m_descendants = 0;
  std::uint16_t m_mode = 0;
  std::uint16_t m_sortField = 0;
  std::uint16_t m_sortRow = 0;
  zbsId8 m_nameKey;
  std::uint16_t m_kindMask = 15;
  std::uint32_t m_definitionFlags = 0;
  std::uint16_t m_exclude = 0;
  std::uint16_t m_attributeMask = 0;
  zbsId8 m_fieldKey;
  std::unordered_map<const ztfFormBase*, std::uint16_t> m_marks;
  std::vector<ztfFormBase*> m_matches;
  std::size_t m_position = 0;
};
