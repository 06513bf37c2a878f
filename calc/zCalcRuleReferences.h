// Form paths, copies and table rows named by rule code.
//
// A form-path term lists form-name components, each with an optional copy
// sub-term; a field term adds a field key and an optional row sub-term; a
// table term adds a table key and a row. A component names one copy (its
// sub-term's number), the current copy (the number term 0xFFFF, or the
// component's current-copy flag: the copy at the next level of the running
// frame's copy path) or, without either, every copy. These operations turn
// such terms into form and field references, expand every-copy components
// into the copies that exist and collect the rows of tables.
//
// Every operation takes the caller's status first and does nothing when it
// is set; lists handed out are emptied on failure, so a caller never sees a
// partial expansion.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calc/status.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"

class zCalcConditionEvaluator;
class zCalcScriptValue;
class zfdCodeTerm;
class zfdFormDef;
class zfdFormDefSet;
class zfdTermKind7Body;
class zfdTermKind8Body;
class zfdTermKind9Body;
class zfdTermTableBody;
class zfdTextPairSet;
class zinDisplayText;
class ztfCopyPath;
class ztfFieldReference;
class ztfForm;
class ztfFormBase;
class ztfFormReference;
class ztfFormSetBase;
class ztfObjectList;

namespace zcalc {
inline constexpr int kMaxCopyDepth = 51;
// Most references one expansion may yield (2 beyond).
inline constexpr std::size_t kMaxExpandedForms = 10000;
}  // namespace zcalc

// One component of a path being expanded: a form name and a copy (0: any).
struct zCalcPathEntry {
  zbsId8 key;
  std::uint16_t copy = 0;
};

using zCalcReferenceList = std::vector<std::unique_ptr<ztfFormReference>>;

// zinNodePosition: a form reference, keys and a number. An interview node
// keeps one for its topic (the number is its copy count); a table-row
// position names a form copy, the table key and any extra table keys, and
// the row (0: the form itself).
class zinNodePosition : public zbsObject {
 public:
  zinNodePosition();
  ~zinNodePosition() override;
  zinNodePosition(const zinNodePosition&) = delete;
  zinNodePosition& operator=(const zinNodePosition&) = delete;

  // Takes the reference (the old one is deleted).
  void SetReference(std::unique_ptr<ztfFormReference> reference);
  ztfFormReference* GetReference() const { return m_reference.get(); }
  // The form the reference names; null without a reference.
  ztfForm* ResolveForm(zbsStatus* status);
  // Appends a copy of the key; 3 out of memory.
  void AddKey(zbsStatus* status, const zbsId8& key);
  std::uint16_t GetKeyCount() const { return m_keys ? static_cast<std::uint16_t>(m_keys->size()) : 0; }
  // Key i; a blank key beyond the count.
  zbsId8 GetKeyAt(std::uint16_t i) const;
  void SetNumber(std::uint16_t n) { m_number = n; }
  std::uint16_t GetNumber() const { return m_number; }

 private:
  std::unique_ptr<ztfFormReference> m_reference;
  std::unique_ptr<std::vector<zbsId8>> m_keys;
  std::uint16_t m_number = 0;
};

using zCalcPositionList = std::vector<std::unique_ptr<zinNodePosition>>;

// Fills the form reference from a path, without its last component when
// `dropLast` is set.
void BuildFormReference(zbsStatus* status, zCalcConditionEvaluator& evaluator, zfdTermTableBody& path,
                        ztfFormReference* out, bool dropLast);
// Fills the field reference from a kind-7 body: the path, then the field key
// and row of the field part (a reference that names only the form when the
// body has none).
void BuildFieldReference(zbsStatus* status, zCalcConditionEvaluator& evaluator, const zfdTermKind7Body& body,
                         ztfFieldReference* out);
// The references of every existing form the path names; `current` gives the
// copies of components that ask for the current copy.
void ExpandFormPath(zbsStatus* status, zCalcConditionEvaluator& evaluator, ztfFormReference* current,
                    zfdTermTableBody& path, zCalcReferenceList* out, std::uint16_t defaultCopy);
void EnumerateCopyCombinations(zbsStatus* status, zCalcConditionEvaluator& evaluator, ztfFormReference* current,
                               std::vector<zCalcPathEntry> entries, zCalcReferenceList* out, int depth);
// Positions for the rows of the table a kind-8 body names (see the source).
void CollectTableRows(zbsStatus* status, zCalcConditionEvaluator& evaluator, ztfFormReference* current,
                      const zfdTermKind8Body& table, zCalcPositionList* out, std::uint16_t defaultRow,
                      std::uint16_t onlyRow, const std::vector<zbsId8>& extraTables, bool allRows);
// References of the form set's forms of the key that are related to the
// anchor (every one without an anchor).
void CollectForms(zbsStatus* status, ztfFormSetBase* formSet, ztfFormBase* anchor, const zbsId8& key,
                  zCalcReferenceList* out);
// Whether the form agrees with every fixed copy of the entries.
bool MatchesCopies(ztfFormBase* form, const std::vector<zCalcPathEntry>& entries);
// Kind 2, or kind 4 whose copy limit is not 1.
bool IsMultiCopyDefinition(const zfdFormDef* definition);
// The first form of the key whose copy path is no longer than the given one
// and equal to its beginning.
ztfFormBase* FindFormByCopyPath(ztfFormSetBase* formSet, const zbsId8& key, const ztfCopyPath& path);
// No entered data, copy name "Untitled", and the same for every child.
bool IsUntitledFormTree(zbsStatus* status, ztfFormBase* form);
// 1 when a multi-copy definition from the key's up through its parents has
// a name that the node name (upper case) lacks; 0 when all occur.
int CompareNameAndPrefix(zfdFormDefSet* definitions, const zbsId8& key, const char* nodeName);
// The path components that ask for the current copy, plus 1 for a table.
std::uint16_t CountContextLevels(const zfdTermKind8Body& table);
// The object list a kind-9 record describes, with the caller frame's
// variables and field values.
void BuildRecordList(zbsStatus* status, zCalcConditionEvaluator& evaluator, zfdTermKind9Body& record,
                     ztfObjectList* out, std::uint16_t* flag);
// A new display text from a compiled text-pair set (a screen's help text):
// its pieces with the caller frame's variables and the values of the fields
// its texts name, owned by the evaluator's form set. Null with the status on
// failure.
std::unique_ptr<zinDisplayText> BuildDisplayText(zbsStatus* status, zCalcConditionEvaluator& evaluator,
                                                 const zfdTextPairSet& text, std::uint16_t* flag);
