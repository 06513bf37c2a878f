/*
 * Turns the form-path, field and table terms of rule code into references, working out copy and
 * row numbers with the evaluator. BuildFormReference and BuildFieldReference produce one
 * reference, in which an open copy stays 0. ExpandFormPath reduces a path to key and copy entries,
 * EnumerateCopyCombinations recurses over those to find the existing forms, and CollectTableRows
 * adds rows on top. The record and display-text builders first gather the caller frame's variables
 * and field values. The evaluator supplies the shared state: copy path, form set and caller frame.
 */
#include "calc/zCalcRuleReferences.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>

#include "calc/status.h"
#include "calc/valuelib.h"
#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcFrames.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTermKind9Body.h"
#include "formlib/zfdTextPart.h"
#include "foundation/alloc.h"
#include "foundation/zbsPtrArray.h"
#include "formlib/zfdTextPairSet.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfNumberedValueList.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// Whether the term is the number term 0xFFFF, which asks for the current
// copy or row.
bool IsCurrentTerm(const zfdCodeTerm& term) {
  // The kind is tested before the number body is bound. A bind that fails also means "not
  // current", so callers then evaluate the term as an ordinary number.
  if (term.GetKind() != 2) return false;
  zfdTermKind2Body body;
  return term.BindBody(body) && body.GetNumber() == 0xFFFF;
}

// The copy at a level of the evaluator's copy path (0 without one).
std::uint16_t CopyAt(const zCalcConditionEvaluator& evaluator, std::uint16_t level) {
  const ztfCopyPath* path = evaluator.GetCopyPath();
  return path != nullptr ? path->GetAt(level) : 0;
}

// The last level of the evaluator's copy path (0 without one).
std::uint16_t LastCopy(const zCalcConditionEvaluator& evaluator) {
  // The count is tested first because count - 1 on an empty path would wrap to 65535 in the cast.
  const ztfCopyPath* path = evaluator.GetCopyPath();
  return path != nullptr && path->GetCount() != 0 ? path->GetAt(static_cast<std::uint16_t>(path->GetCount() - 1)) : 0;
}

// Evaluates a copy or row sub-term into a number.
std::uint16_t EvaluateNumber(zbsStatus* status, zCalcConditionEvaluator& evaluator, const zfdCodeTerm& term) {
  zCalcScriptValue value;
  // A failed evaluation returns 0, which is also a possible result, so callers must test the
  // status before using the number.
  evaluator.Evaluate(status, &term, &value);
  return *status == 0 ? static_cast<std::uint16_t>(value.GetSlotNumber(1)) : 0;
}

ztfFormBase* AsFormBase(ztfFormSetMember* member) { return ztfForm::AsForm(member); }

// The walk starts at the parent, so the form's own copy number does not count.
bool HasNumberedParent(ztfFormBase* form) {
  for (ztfFormBase* p = form->GetParent(); p != nullptr; p = p->GetParent()) {
    if (p->GetCopyNumber() != 0) return true;
  }
  return false;
}

// Strict: a form is not its own ancestor, which is why CollectForms tests equality separately.
bool IsAncestor(ztfFormBase* ancestor, ztfFormBase* form) {
  for (ztfFormBase* p = form->GetParent(); p != nullptr; p = p->GetParent()) {
    if (p == ancestor) return true;
  }
  return false;
}

// Upper-cases a copy of the text and cuts trailing spaces: "Main  " gives "MAIN". Null gives an
// empty string.
std::string Upper(const char* text) {
  std::string s = text != nullptr ? text : "";
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The value cell and flags of the field a reference names; a zeroed cell
// when there is no form or no value.
void MakeFieldValue(zbsStatus* status, ztfFieldReference* reference, zfdValueCell* cell, std::uint16_t* flags) {
  cell->Zero();
  *flags = 0;
  if (*status != 0 || reference == nullptr) return;
  // Resolving uses its own status, so a reference to a form that is not there yields the zeroed
  // cell without failing the caller.
  zbsStatus st = 0;
  ztfForm* form = reference->Resolve(&st);
  if (form == nullptr) return;
  // The entry is looked up and its value copied while the form is locked. A failed lock is
  // reported to the caller, unlike a failed lookup.
  if ((*status = form->Lock()) != 0) return;
  zbsStatus lookup = 0;
  const ztfField* entry = form->FindField(&lookup, reference->GetFieldKey(), reference->GetRow(), false);
  if (lookup == 0 && entry != nullptr) {
    // A copy that fails leaves the cell without a value and says so.
    const zbsStatus copied = cell->InitCopy(entry->GetValue());
    if (copied != 0) {
      cell->Zero();
      *status = copied;
    } else {
      *flags = entry->GetFlags();
    }
  }
  // Reached after a failed copy as well, so the lock is released on every path that took it. The
  // first error wins over an unlock error.
  const zbsStatus unlocked = form->Unlock();
  if (*status == 0) *status = unlocked;
}

}  // namespace

// --- zinNodePosition ---------------------------------------------------------------------

zinNodePosition::zinNodePosition() = default;
// Defined here because the header only forward-declares ztfFormReference, and the unique_ptr
// member needs the complete type to delete it.
zinNodePosition::~zinNodePosition() = default;

void zinNodePosition::SetReference(std::unique_ptr<ztfFormReference> reference) { m_reference = std::move(reference); }

ztfForm* zinNodePosition::ResolveForm(zbsStatus* status) {
  return m_reference ? m_reference->Resolve(status) : nullptr;
}

void zinNodePosition::AddKey(zbsStatus* status, const zbsId8& key) {
  if (*status != 0) return;
  // The vector is created with the first key, so a position without keys holds none. A failure
  // inside Try is reported as out of memory.
  if (zbs::Try([&] {
        if (!m_keys) m_keys = std::make_unique<std::vector<zbsId8>>();
        m_keys->push_back(key);
      }) != zbs::kOk) {
    *status = zbs::kNoMemory;
  }
}

zbsId8 zinNodePosition::GetKeyAt(std::uint16_t i) const {
  return m_keys && i < m_keys->size() ? (*m_keys)[i] : zbsId8();
}

// --- references --------------------------------------------------------------------------

void BuildFormReference(zbsStatus* status, zCalcConditionEvaluator& evaluator, zfdTermTableBody& path,
                        ztfFormReference* out, bool dropLast) {
  if (*status != 0) return;
  out->Reset();
  std::uint16_t count = path.GetCount();
  if (dropLast && count != 0) --count;
  zfdTermKind10Body component;
  // Advances only for components with a sub-term or the current-copy flag; a plain component uses
  // up no level. With copy path 3, 2 and the components plain, current, current, the copies become
  // 0, 3, 2. A component with an explicit number also advances it.
  std::uint16_t level = 0;
  path.StartWalk();
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!path.Next(component)) {
      *status = zbs::kCorrupt;
      return;
    }
    zbsId8 key;
    component.GetName(&key);
    std::uint16_t copy = 0;
    zfdCodeTerm sub;
    // A sub-term takes precedence: the component's flag is looked at only when there is none. With
    // neither, copy 0 is appended.
    if (component.BindIndexTerm(sub)) {
      copy = IsCurrentTerm(sub) ? CopyAt(evaluator, level) : EvaluateNumber(status, evaluator, sub);
      if (*status != 0) return;
      ++level;
    } else if (component.GetCopyFromPath() != 0) {
      copy = CopyAt(evaluator, level);
      ++level;
    }
    if ((*status = out->AppendForm(key, copy)) != 0) return;
  }
}

void BuildFieldReference(zbsStatus* status, zCalcConditionEvaluator& evaluator, const zfdTermKind7Body& body,
                         ztfFieldReference* out) {
  if (*status != 0) return;
  zfdTermTableBody path;
  body.BindPath(path);
  if (!path.IsBound()) {
    *status = zbs::kCorrupt;
    return;
  }
  BuildFormReference(status, evaluator, path, out, false);
  if (*status != 0) return;
  zfdTermKind7Head head;
  // No field part is a valid case: the reference then names just the form and the status stays
  // clear. A part that is announced but does not bind is corrupt.
  if (body.BindHead(head) == 0) return;
  if (!head.IsBound()) {
    *status = zbs::kCorrupt;
    return;
  }
  zbsId8 key;
  head.GetName(&key);
  std::uint16_t row = 0;
  zfdCodeTerm sub;
  if (head.BindIndexTerm(sub)) {
    // A current row is the last level of the copy path, not the next unused one as for form
    // components: with copy path 3, 2, 5 the row is 5.
    row = IsCurrentTerm(sub) ? LastCopy(evaluator) : EvaluateNumber(status, evaluator, sub);
    if (*status != 0) return;
  } else if (head.GetCopyFromPath() != 0) {
    row = LastCopy(evaluator);
  }
  *status = out->SetField(key, row);
}

void ExpandFormPath(zbsStatus* status, zCalcConditionEvaluator& evaluator, ztfFormReference* current,
                    zfdTermTableBody& path, zCalcReferenceList* out, std::uint16_t defaultCopy) {
  if (*status != 0) return;
  out->clear();
  std::vector<zCalcPathEntry> entries;
  // The default copy is handed out once, to the first current component for which `current` has no
  // copy. With two such components and default 4, the entries get 4 and 0, and the 0 is then
  // treated as open.
  bool defaultTaken = false;
  zfdTermKind10Body component;
  const std::uint16_t count = path.GetCount();
  path.StartWalk();
  zbs::Try(status, [&] {
    for (std::uint16_t i = 0; i < count; ++i) {
      if (!path.Next(component)) {
        *status = zbs::kCorrupt;
        return;
      }
      zCalcPathEntry entry;
      component.GetName(&entry.key);
      bool current_copy = component.GetCopyFromPath() != 0;
      zfdCodeTerm sub;
      if (component.BindIndexTerm(sub)) {
        // A sub-term overrides the flag read above: an explicit number switches the current copy
        // off even when the flag is set. A number that evaluates to 0 leaves the entry open to
        // every copy.
        current_copy = IsCurrentTerm(sub);
        if (!current_copy) entry.copy = EvaluateNumber(status, evaluator, sub);
        if (*status != 0) return;
      }
      if (current_copy) {
        entry.copy = current != nullptr ? current->GetCopyNumberOf(entry.key) : 0;
        if (entry.copy == 0 && !defaultTaken) {
          entry.copy = defaultCopy;
          defaultTaken = true;
        }
      }
      entries.push_back(entry);
    }
  });
  if (*status != 0) return;
  // The status is checked before this call, so only a completely read path is expanded.
  EnumerateCopyCombinations(status, evaluator, current, std::move(entries), out, 0);
  if (*status != 0) out->clear();
}

// Each call fixes the first open multi-copy entry to the copy of every matching form and recurses;
// a call with none left appends one reference. For path A, B, both open, where A1 holds B1 and A2
// holds B1 and B2, the results are A1 B1, A2 B1 and A2 B2.
void EnumerateCopyCombinations(zbsStatus* status, zCalcConditionEvaluator& evaluator, ztfFormReference* current,
                               std::vector<zCalcPathEntry> entries, zCalcReferenceList* out, int depth) {
  if (*status != 0) return;
  // Each level fixes one entry, so depths 0 to 50 allow 50 open entries. The limit also ends the
  // recursion when a matching form has copy number 0, since its entry would stay open.
  if (depth >= zcalc::kMaxCopyDepth) {
    *status = zcalc::kCopyExpansionTooDeep;
    out->clear();
    return;
  }
  ztfFormSetBase* formSet = evaluator.GetFormSet();
  zfdFormDefSet* definitions = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (const zbsStatus grown = zbs::Try([&] {
        for (std::size_t i = 0; i < entries.size(); ++i) {
          const zCalcPathEntry& entry = entries[i];
          const zfdFormDef* definition = definitions != nullptr ? definitions->Find(entry.key) : nullptr;
          // The loop below deals with all remaining entries through recursion, so the call returns
          // after it. When no copy of the form exists, nothing is appended and the status stays
          // clear.
          if (entry.copy == 0 && IsMultiCopyDefinition(definition)) {
            // A definition was found, so the form set it came from cannot be null here.
            for (ztfFormSetMember* member : formSet->GetFormList()) {
              ztfFormBase* form = AsFormBase(member);
              if (form == nullptr || !(form->GetNameKey() == entry.key) || !MatchesCopies(form, entries)) continue;
              // Every candidate gets its own copy of the entries, because the next candidate must
              // start with this entry still open.
              std::vector<zCalcPathEntry> clone = entries;
              clone[i].copy = form->GetCopyNumber();
              EnumerateCopyCombinations(status, evaluator, current, std::move(clone), out, depth + 1);
              if (*status != 0) {
                out->clear();
                return;
              }
            }
            return;
          }
          // Drops combinations that contradict the current reference: if it holds copy 2 of this
          // key, an entry with copy 1 yields nothing. A 0 in the current reference does not
          // restrict.
          if (entry.copy != 0 && current != nullptr) {
            const std::uint16_t given = current->GetCopyNumberOf(entry.key);
            if (given != 0 && given != entry.copy) return;
          }
        }
        // Reaching the limit empties the list and fails the whole expansion instead of returning
        // the first 10000.
        if (out->size() >= zcalc::kMaxExpandedForms) {
          *status = zbs::kCapacity;
          out->clear();
          return;
        }
        std::unique_ptr<ztfFormReference> reference = zbs::New<ztfFormReference>(status, status, formSet);
        if (!reference) *status = zbs::kNoMemory;
        for (const zCalcPathEntry& entry : entries) {
          if (*status != 0) break;
          *status = reference->AppendForm(entry.key, entry.copy);
        }
        if (*status != 0) {
          out->clear();
          return;
        }
        out->push_back(std::move(reference));
      })) {
    *status = grown;
    out->clear();
  }
}

bool MatchesCopies(ztfFormBase* form, const std::vector<zCalcPathEntry>& entries) {
  for (const zCalcPathEntry& entry : entries) {
    if (entry.copy == 0) continue;
    ztfFormBase* holder = form->FindSelfOrAncestor(entry.key);
    // An entry whose key is neither the form's nor an ancestor's says nothing about the form, so
    // it does not exclude it.
    if (holder != nullptr && holder->GetCopyNumber() != entry.copy) return false;
  }
  return true;
}

bool IsMultiCopyDefinition(const zfdFormDef* definition) {
  if (definition == nullptr) return false;
  // Just a limit of exactly 1 makes a child single-copy; a limit of 0 counts as multi-copy.
  return definition->GetKind() == zfdFormDef::kMultiCopy ||
         (definition->GetKind() == zfdFormDef::kChild && definition->GetMaxCopies() != 1);
}

ztfFormBase* FindFormByCopyPath(ztfFormSetBase* formSet, const zbsId8& key, const ztfCopyPath& path) {
  if (formSet == nullptr) return nullptr;
  for (ztfFormSetMember* member : formSet->GetFormList()) {
    ztfFormBase* form = AsFormBase(member);
    if (form == nullptr || !(form->GetNameKey() == key)) continue;
    const ztfCopyPath& own = form->GetCopyPath();
    // Keeps the comparison below within the given path. For path 2, 1 a form with own path 2
    // matches, while 1 or 2, 1, 3 does not; a form with an empty path matches any path.
    if (own.GetCount() > path.GetCount()) continue;
    bool prefix = true;
    for (std::uint16_t level = 0; level < own.GetCount() && prefix; ++level) {
      prefix = own.GetAt(level) == path.GetAt(level);
    }
    if (prefix) return form;
  }
  return nullptr;
}

void CollectForms(zbsStatus* status, ztfFormSetBase* formSet, ztfFormBase* anchor, const zbsId8& key,
                  zCalcReferenceList* out) {
  if (*status != 0) return;
  out->clear();
  if (formSet == nullptr) return;
  if (const zbsStatus grown = zbs::Try([&] {
        for (ztfFormSetMember* member : formSet->GetFormList()) {
          ztfFormBase* form = AsFormBase(member);
          if (form == nullptr || !(form->GetNameKey() == key)) continue;
          // Directly related forms are the anchor itself and those below or above it. A null
          // anchor makes this true, so the test below can use the anchor without a check.
          bool include = anchor == nullptr || form == anchor || IsAncestor(anchor, form) || IsAncestor(form, anchor);
          if (!include) {
            // An unrelated form still counts when neither it nor the anchor lies under a numbered
            // copy and at most one of the two is numbered. With anchor copy 2, an unnumbered
            // top-level form is taken but copy 1 of another form is not.
            include = !HasNumberedParent(form) && !HasNumberedParent(anchor) &&
                      !(form->GetCopyNumber() != 0 && anchor->GetCopyNumber() != 0);
          }
          if (!include) continue;
          std::unique_ptr<ztfFormReference> reference = zbs::New<ztfFormReference>(status, status, form);
          if (!reference && *status == 0) *status = zbs::kNoMemory;
          if (*status != 0) {
            out->clear();
            return;
          }
          out->push_back(std::move(reference));
        }
      })) {
    *status = grown;
    out->clear();
  }
}

// Produces one of three results per form the path expands to. A blank table key gives one position
// with number 0; a row sub-term gives one position with that row, without checking that it exists
// or applying `onlyRow`; otherwise there is one position per row, which also carries the extra
// table keys.
void CollectTableRows(zbsStatus* status, zCalcConditionEvaluator& evaluator, ztfFormReference* current,
                      const zfdTermKind8Body& table, zCalcPositionList* out, std::uint16_t defaultRow,
                      std::uint16_t onlyRow, const std::vector<zbsId8>& extraTables, bool allRows) {
  if (*status != 0) return;
  out->clear();
  zfdTermTableBody path;
  table.BindPath(path);
  if (!path.IsBound()) {
    *status = zbs::kCorrupt;
    return;
  }
  zCalcReferenceList references;
  // The default row doubles as the default copy for the first current path component that
  // `current` does not settle.
  ExpandFormPath(status, evaluator, current, path, &references, defaultRow);
  if (*status != 0) return;
  zbsId8 key;
  table.GetName(&key);
  std::uint16_t row = 0;
  bool rowGiven = false;
  if (!key.IsBlank()) {
    zfdCodeTerm sub;
    if (table.BindIndexTerm(sub) != 0) {
      if (!sub.IsBound()) {
        *status = zbs::kCorrupt;
        return;
      }
      rowGiven = true;
      row = IsCurrentTerm(sub) ? defaultRow : EvaluateNumber(status, evaluator, sub);
      if (*status != 0) return;
    }
  }
  // Takes over the reference and appends the position only if every key was added, so no
  // half-filled position reaches the list.
  auto add = [&](std::unique_ptr<ztfFormReference> reference, std::uint16_t number, bool withExtras) {
    std::unique_ptr<zinNodePosition> position = zbs::New<zinNodePosition>(nullptr);
    if (!position || !reference) {
      *status = zbs::kNoMemory;
      return;
    }
    position->SetReference(std::move(reference));
    if (!key.IsBlank()) position->AddKey(status, key);
    if (withExtras) {
      for (const zbsId8& extra : extraTables) position->AddKey(status, extra);
    }
    position->SetNumber(number);
    if (*status == 0) out->push_back(std::move(position));
  };
  zbs::Try(status, [&] {
    for (auto& reference : references) {
      if (*status != 0) break;
      if (key.IsBlank()) {
        add(std::move(reference), 0, false);
        continue;
      }
      // A form that cannot be resolved is skipped; its lookup status is dropped on purpose of
      // continuing with the other references.
      zbsStatus lookup = 0;
      ztfForm* form = reference->Resolve(&lookup);
      if (form == nullptr) continue;
      if (rowGiven) {
        add(std::move(reference), row, false);
        continue;
      }
      std::uint16_t count = form->GetRowCountByKey(status, key, 0);
      for (const zbsId8& extra : extraTables) {
        if (*status != 0) break;
        // The longest table decides: with 3 rows in the main table and 5 in an extra one, rows 1
        // to 5 are visited.
        count = std::max(count, form->GetRowCountByKey(status, extra, 0));
      }
      if (*status != 0) break;
      // The r != 0 test ends the loop when the count is 65535, where the 16-bit counter wraps to 0
      // and would never exceed the count.
      for (std::uint16_t r = 1; r <= count && r != 0 && *status == 0; ++r) {
        if (onlyRow != 0 && r != onlyRow) continue;
        if (!allRows) {
          zbsStatus st = 0;
          // A row counts as used when the main table or any extra table reports a nonzero state
          // for it. A failed state query counts as unused and does not reach the caller's status.
          bool used = form->GetRowStateByKey(&st, key, r) != 0 && st == 0;
          for (std::size_t e = 0; e < extraTables.size() && !used; ++e) {
            st = 0;
            used = form->GetRowStateByKey(&st, extraTables[e], r) != 0 && st == 0;
          }
          if (!used) continue;
        }
        zbsStatus made = 0;
        // Each position owns its reference, so every row needs its own copy of the form's.
        std::unique_ptr<ztfFormReference> copy = zbs::New<ztfFormReference>(nullptr, *reference);
        if (!copy) made = zbs::kNoMemory;
        if (made != 0) {
          *status = made;
          break;
        }
        add(std::move(copy), r, true);
        // Tested after the add, so 10000 positions pass and one more fails.
        if (out->size() > zcalc::kMaxExpandedForms) *status = zbs::kCapacity;
      }
    }
  });
  if (*status != 0) out->clear();
}

std::uint16_t CountContextLevels(const zfdTermKind8Body& table) {
  zfdTermTableBody path;
  table.BindPath(path);
  std::uint16_t levels = 0;
  if (path.IsBound()) {
    zfdTermKind10Body component;
    const std::uint16_t count = path.GetCount();
    path.StartWalk();
    for (std::uint16_t i = 0; i < count && path.Next(component); ++i) {
      zfdCodeTerm sub;
      // Same precedence as when references are built: a sub-term decides alone, and the flag
      // counts only without one. A path of current, number 2 and flagged components gives 2
      // levels, or 3 with a table name.
      if (component.BindIndexTerm(sub) ? IsCurrentTerm(sub) : component.GetCopyFromPath() != 0) ++levels;
    }
  }
  zbsId8 key;
  if (table.GetName(&key) != 0) ++levels;
  return levels;
}

bool IsUntitledFormTree(zbsStatus* status, ztfFormBase* form) {
  // A null form or one that is not a ztfForm gives false, so such a child makes the whole tree
  // fail the test. Since errors also give false, the status must be checked to tell them apart.
  if (*status != 0 || form == nullptr) return false;
  ztfForm* concrete = ztfForm::AsForm(form);
  if (concrete == nullptr) return false;
  const bool entered = concrete->HasEnteredDataBesides(status, 1);
  if (*status != 0 || entered) return false;
  zbsString name;
  form->GetCopyName(name);
  // The null test must come first, because std::string cannot be built from a null pointer.
  if (name.GetText() == nullptr || std::string(name.GetText()) != "Untitled") return false;
  for (std::uint16_t i = 0; i < form->GetChildCount(); ++i) {
    if (!IsUntitledFormTree(status, form->GetChildAt(i))) return false;
  }
  return true;
}

int CompareNameAndPrefix(zfdFormDefSet* definitions, const zbsId8& key, const char* nodeName) {
  if (definitions == nullptr) return 0;
  const std::string node = Upper(nodeName);
  zfdFormDef* definition = definitions->Find(key);
  // A chain of parents longer than the definitions could form is a loop.
  for (int steps = 0; definition != nullptr && steps < 64; ++steps) {
    // Matches anywhere in the node name: definition "Form" occurs in "My Form 2". Single-copy
    // definitions are passed over, but the walk still goes on to their parents.
    if (IsMultiCopyDefinition(definition) && node.find(Upper(definition->GetName())) == std::string::npos) return 1;
    // The returned text serves as the key of the parent definition; a blank one ends the chain.
    const zbsId8 parent = definition->GetText11();
    if (parent.IsBlank()) break;
    definition = definitions->Find(parent);
  }
  return 0;
}

namespace {

// The variables (by key, from the caller frame; 0 for a missing one) and the
// field values (by index, through the caller frame's field sub-records) that
// a text names through its ids and field indices. Both lists are taken over
// and deleted.
void CollectTextValues(zbsStatus* status, zCalcConditionEvaluator& evaluator, zbsPtrArray& ids,
                       zbsPtrArray& fieldIndices, ztfNumberedValueList& variables, ztfNumberedValueList& fields) {
  zCalcEntry2500* caller = evaluator.GetCaller();
  for (int i = 0; i < ids.GetCount() && *status == 0; ++i) {
    const std::uint16_t id = static_cast<zfdIdCell*>(static_cast<zbsObject*>(ids.GetAt(i)))->GetValue();
    zCalcScriptValue scratch;
    if (caller != nullptr) *status = caller->AssignEntry(static_cast<std::uint8_t>(id), scratch, nullptr, 0);
    if (*status != 0) break;
    const zfdValueCell* cell = scratch.GetSlotValue(1);
    zfdValueCell zero;
    // A missing variable is stored as integer 0. The substitute is declared outside this block so
    // that the pointer stays valid until the value is set.
    if (cell == nullptr) {
      zero.Init(zfd::kTypeInteger, 0, 0);
      cell = &zero;
    }
    *status = variables.Set(id, *cell);
  }
  for (int i = 0; i < fieldIndices.GetCount() && *status == 0; ++i) {
    const std::uint16_t n = static_cast<zfdIdCell*>(static_cast<zbsObject*>(fieldIndices.GetAt(i)))->GetValue();
    std::unique_ptr<ztfFieldReference> reference;
    // Field indices count from 1 in the text and from 0 in the frame, so 3 asks for entry 2. Index
    // 0, a missing caller or an unresolved reference stores a zeroed value under the same number.
    if (caller != nullptr && n != 0) {
      zbsStatus st = 0;
      reference = caller->ResolveFieldReference(&st, static_cast<std::uint16_t>(n - 1));
    }
    zfdValueCell cell;
    std::uint16_t flags = 0;
    MakeFieldValue(status, reference.get(), &cell, &flags);
    if (*status == 0) *status = fields.Set(n, cell, flags);
    cell.Release();
  }
  // The loops above leave by break, not return, so both lists are emptied on failure too.
  ids.DeleteAll();
  fieldIndices.DeleteAll();
}

}  // namespace

void BuildRecordList(zbsStatus* status, zCalcConditionEvaluator& evaluator, zfdTermKind9Body& record,
                     ztfObjectList* out, std::uint16_t* flag) {
  if (flag != nullptr) *flag = 0;
  if (*status != 0) return;
  // The copy is made and indexed on first use, before the ids and values are collected; a record
  // that already has one goes straight to collecting.
  if (!record.HasCopy()) {
    if ((*status = record.AllocCopy(nullptr)) != 0) return;
    if ((*status = record.Index()) != 0) return;
  }
  zbsPtrArray ids(true);
  zbsPtrArray fieldIndices(true);
  *status = record.CollectIds(ids);
  if (*status == 0) *status = record.CollectValues(fieldIndices);
  ztfNumberedValueList variables;
  ztfNumberedValueList fields;
  // Called even when collecting failed: with the status set it reads nothing but still empties
  // both lists.
  CollectTextValues(status, evaluator, ids, fieldIndices, variables, fields);
  if (*status != 0) return;
  out->SetFormSet(evaluator.GetFormSet());
  out->AddFromCommand(status, record, &variables, &fields, 1);
}

std::unique_ptr<zinDisplayText> BuildDisplayText(zbsStatus* status, zCalcConditionEvaluator& evaluator,
                                                 const zfdTextPairSet& text, std::uint16_t* flag) {
  if (flag != nullptr) *flag = 0;
  if (*status != 0) return nullptr;
  zbsPtrArray ids(true);
  zbsPtrArray fieldIndices(true);
  text.CollectIds(status, ids);
  text.CollectValues(status, fieldIndices);
  ztfNumberedValueList variables;
  ztfNumberedValueList fields;
  CollectTextValues(status, evaluator, ids, fieldIndices, variables, fields);
  if (*status != 0) return nullptr;
  auto made = zbs::New<zinDisplayText>(status, status, text, evaluator.GetFormSet(), &variables, &fields, nullptr);
  // Construction can fail through the status even though the object was allocated; dropping it
  // here means a returned object implies success.
  if (made && *status != 0) made.reset();
  return made;
}
