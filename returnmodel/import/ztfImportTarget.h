// The return side of imported data. Values imported from the finance
// products, TXF files and last year's return land in fields marked, in their
// field flags, with the source they came from. ztfImportTarget is the base of
// every import pass over one form set: the field-flag mask of the pass's
// sources, the problems met (item number and status) and the two walks over
// the form set's forms. The import code derives from it and supplies the
// per-form work (ProcessFields, HoldsImportedData, OnForm).
//
// The import code's lookups by form name take its link context
// (ztfImportLinkContext): what the link targets, which forms belong to its
// source and how a link is written into a form.
//
// Also here: the rules of import items that need no import code (categories,
// sign adjustment, the split of an item number over a group and a position)
// and DetectReturnType, the kind of return a form set holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "formlib/status.h"
#include "returnmodel/base/status.h"

class zbsString;
class zfdFormDef;
class ztfForm;
class ztfFormBase;
class ztfFormSetBase;

namespace ztfImport {
// The import source bits of a source set.
inline constexpr std::uint8_t kSourceBits[5] = {1, 2, 4, 8, 16};

// The field-flag mask that marks the fields of a source set; the first rule
// that matches wins: bits 2 or 4 0x80, bit 8 0x200, bit 1 0x20, bit 16 0x400.
std::uint16_t MaskForSources(std::uint8_t sources);
// The position of the first source bit of the set at or after position
// `from` in the walk order 1, 2, 4, 8, 16; -1 after the last.
int NextSourcePosition(std::uint8_t sources, int from);
// An item's accumulation code: 'A' 2, 'C' 1, 'P' 3, any other 0.
std::uint16_t CategoryOfCode(char code);
// '+' removes the first "-"; '-' puts "-" in front unless the text holds
// one; 'R' removes the "-" when there is one, else puts one in front; any
// other code leaves the text.
void AdjustSign(char signCode, std::string* text);

// An item number split over a group and a position within it.
struct ItemSplit {
  std::uint32_t group = 0;
  std::uint32_t position = 0;
  std::string target;  // the text that selects the target
};
// The digits of the item text read as n; with the column count c and both
// non-zero: position n mod c, group n div c (a remainder of 0 with a
// quotient gives position c and one group less), then group + 1; the target
// is the group followed by the suffix. Otherwise group n and position 0 (both
// 0 for n 0), and the target is the item text followed by the suffix.
ItemSplit SplitItemNumber(const std::string& itemText, std::uint32_t columns, const std::string& suffix);
}  // namespace ztfImport

// The return type of a form set: "1040", "1065", "1120S", "1120" or "990"
// by its name (tested in that order); a 990 set whose FINFOWKS form lacks an
// entry for FORM0 is "990PF" with an entry for FORMPF, else "990T" with one
// for FORMT. Empty when no pattern is found.
ZBS_NODISCARD zbsStatus DetectReturnType(ztfFormSetBase* formSet, std::string* type);
ZBS_NODISCARD inline zbsStatus GetFormSetKindName(ztfFormSetBase* formSet, std::string* type) {
  return DetectReturnType(formSet, type);
}

// The link context of the import code: one link being applied (the form
// name and copy it targets, the source item it comes from) and the form
// found or made for it. The import code derives from it: it decides which
// existing forms belong to the link's source, writes the link into a form
// and links a new form to the source. The lookups of ztfImportTarget store
// the form they find in the context.
class ztfImportLinkContext {
 public:
  // A copy number meaning the first form of the name, whatever its copy.
  static constexpr std::uint16_t kAnyCopy = 0xFFFF;

  virtual ~ztfImportLinkContext() = default;

  // The form the link goes to; null until a lookup finds one.
  ztfFormBase* GetForm() const { return m_form; }
  void SetForm(ztfFormBase* form) { m_form = form; }
  // The target the link names, which ApplyToContext looks up.
  const zbsId8& GetTargetName() const { return m_targetName; }
  std::uint16_t GetTargetCopy() const { return m_targetCopy; }
  void SetTarget(const zbsId8& name, std::uint16_t copy) {
    m_targetName = name;
    m_targetCopy = copy;
  }

  // Whether an existing form is already linked to the link's source item.
  virtual bool IsLinkedToSource(ztfFormBase* form) = 0;
  // Whether an existing form's data matches the link's source item (a copy
  // of the same name or number, not yet linked).
  virtual bool MatchesSource(ztfFormBase* form) = 0;
  // Whether an existing form is the one the link's current source record
  // selects.
  virtual bool IsFormForRecord(ztfFormBase* form) = 0;
  // Writes the link into the form: in the first manner, or the second (the
  // import code's second way of writing, a copy-keyed link, say).
  ZBS_NODISCARD virtual zbsStatus Process(ztfFormBase* form, bool second) = 0;
  // Links a form made for the link to its source, marking it with the
  // pass's field-flag mask.
  ZBS_NODISCARD virtual zbsStatus LinkNewForm(ztfFormBase* form, std::uint16_t mask) = 0;
  // The number of copies of the form the import itself asks for, which the
  // requested-copies limit check compares with the definition's limit.
  virtual std::uint16_t GetRequestedCopies() const { return 0; }

 private:
  ztfFormBase* m_form = nullptr;
  zbsId8 m_targetName;
  std::uint16_t m_targetCopy = kAnyCopy;
};

// How CreateForm checks a definition's copy limit before it makes a form.
enum class ztfImportCopyLimit {
  kNone,            // no check: the import asked for the copy
  kNextCopy,        // the next copy number the form set would give
  kRequestedCopies  // the number of copies the link context asks for
};

class ztfImportTarget {
 public:
  struct Problem {
    std::uint32_t item = 0;
    zbsStatus status = 0;
  };

  ztfImportTarget(ztfFormSetBase* formSet, std::uint8_t sources)
      : m_formSet(formSet), m_mask(ztfImport::MaskForSources(sources)) {}
  virtual ~ztfImportTarget() = default;
  ztfImportTarget(const ztfImportTarget&) = delete;
  ztfImportTarget& operator=(const ztfImportTarget&) = delete;

  std::uint16_t GetMask() const { return m_mask; }
  ztfFormSetBase* GetFormSet() const { return m_formSet; }

  // For each source bit of the set in walk order, lets ProcessFields work
  // on every form of the form set with that bit's mask. Stops at the first
  // failing status.
  ZBS_NODISCARD zbsStatus RunOnItems(std::uint8_t sources);
  // From the last form to the first: OnForm for every form that holds
  // imported data. Stops at the first failing status.
  ZBS_NODISCARD zbsStatus RunOnForms();

  // Lookups the import code makes by form name. Those that take the
  // caller's status do nothing (false, null) when it is already set.
  // The first form of the name, or null.
  ztfFormBase* FindFormByName(const zbsId8& formName) const;
  // The first form of the name, stored in the context; true when found.
  bool FindFormByName(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName);
  // Looks the context's target (name and copy) up; when found it is stored
  // in the context and written through the context's Process, in the first
  // or second manner; its status goes to *status. True when found.
  bool ApplyToContext(zbsStatus* status, ztfImportLinkContext& context, bool second);
  // The first existing form of the name, in the form set's order, that the
  // context says is linked to its source / matches its source / is the one
  // for its current record; stored in the context. True when one is found.
  bool FindLinkedForm(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName);
  bool FindMatchingForm(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName);
  bool FindFormForRecord(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName);
  // The number of rows of the table that holds the field (0 when the field
  // is in no table), under the definition's lock: zfd::kFormNotFound for a
  // definition the form set lacks, zfd::kFieldNotFound for a field key the
  // definition lacks.
  std::uint16_t GetTableRows(zbsStatus* status, const zbsId8& formName, const zbsId8& fieldKey) const;
  // The definition's title; zfd::kFormNotFound when the form set has no
  // definition of that name.
  ZBS_NODISCARD zbsStatus GetDefinitionTitle(const zbsId8& formName, zbsString& title) const;
  // Whether the definition is of kind 1 (one copy at the top level).
  bool IsTopLevelForm(const zbsId8& formName) const;
  // A new form of the name at the top level, linked to the context's
  // source with the pass's mask and stored in the context. With a limit
  // check a copy is made only while the number it checks (the next copy
  // number, or the copies the context asks for) stays below the
  // definition's copy limit when one is set: ztf::kImportCopyLimit
  // otherwise, and when the definition is missing. A form whose link fails
  // is removed again and the link's status answered.
  ztfForm* CreateForm(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName,
                      ztfImportCopyLimit limit);

  // kNoMemory when the problem cannot be kept.
  ZBS_NODISCARD zbsStatus AddProblem(std::uint32_t item, zbsStatus status);
  const std::vector<Problem>& GetProblems() const { return m_problems; }

 protected:
  // The import code's per-form work on the fields a mask marks.
  ZBS_NODISCARD virtual zbsStatus ProcessFields(ztfFormBase* form, std::uint16_t mask) = 0;
  virtual bool HoldsImportedData(ztfFormBase* form) = 0;
  // The per-form operation of RunOnForms; nothing by default.
  ZBS_NODISCARD virtual zbsStatus OnForm(ztfFormBase*) { return 0; }

 private:
  // The first form of the name that the context's test accepts.
  bool FindAccepted(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName,
                    bool (ztfImportLinkContext::*accepts)(ztfFormBase*));

  ztfFormSetBase* m_formSet;
  std::uint16_t m_mask;
  std::vector<Problem> m_problems;
};
