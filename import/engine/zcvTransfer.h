// The rules every value a conversion writes into this year's forms obeys:
// whether a field may be overwritten (a value the user typed never is),
// the marks a written field carries, the forms and copies made on demand,
// supporting details carried along (nested details flattened into lines
// "line - detail"), and the clearing of what an earlier transfer wrote.
//
// Flags of a field entry as the rules read them: 1 holds a value; 2 may
// always be written unless 8 is set as well; the transfer mark (4) written
// by a transfer or update; 0x10 the row's value comes from supporting
// details; 0x100 written by an update.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"

class zcvNameTables;
class zcvSourceForm;
class zfdValueCell;
class ztfField;
class ztfForm;
class ztfFormSet;

namespace zcvFlag {
inline constexpr std::uint16_t kHasValue = 1;
inline constexpr std::uint16_t kWritable = 2;
inline constexpr std::uint16_t kTransferMark = 4;
inline constexpr std::uint16_t kProtected = 8;
inline constexpr std::uint16_t kFromDetails = 0x10;
inline constexpr std::uint16_t kUpdated = 0x100;
// Every entry flag but the value's presence, which the store derives.
inline constexpr std::uint16_t kAllButValue = static_cast<std::uint16_t>(~kHasValue);
}  // namespace zcvFlag

// What a conversion run tells the rules: its mark, whether it is an update,
// and whether the package's routines have switched writing off.
struct zcvTransferState {
  std::uint16_t mark = zcvFlag::kTransferMark;
  bool update = false;
  bool enabled = true;
  // The flags a written value carries: the mark, with 0x100 in an update.
  std::uint16_t WrittenFlags() const {
    return static_cast<std::uint16_t>(mark | (update ? zcvFlag::kUpdated : 0));
  }
};

// A new value cell of the type holding the value (formatted as text and
// read back as the type), its texts in the form's heap; null with the
// status when it cannot be made.
zfdValueCell* zcvConvertCell(zbsStatus* status, const zfdValueCell& value, std::uint8_t type, ztfForm* form);

// Whether the entry of the form's field may be overwritten (1) or not (0).
// A check box (value type 3) answers for the nearest earlier field its
// definition marks (marker 1); the form may be null for other entries.
std::uint16_t zcvMayTransfer(ztfForm* form, const ztfField* entry, const zcvTransferState& state);

// Writes the cell (null: clears) into the field and row under the rules;
// the form takes the cell when it is written, else it is freed. *written
// is 1 when the field was written. The flags stored: none with markFlag 0;
// for a value the state's written flags; for clearing an existing entry the
// mark when clearMark is set; `extra` is or-ed in. A form-reference field
// (type 22) first makes the copy its value names (zcvEnsureCopy).
ZBS_NODISCARD zbsStatus zcvTransferField(std::uint16_t* written, ztfForm* form, std::uint16_t field,
                                         std::uint16_t row, zfdValueCell* cell, bool clearMark, std::uint16_t extra,
                                         bool markFlag, const zcvTransferState& state);

// The form of the name and copy in the form set, made when missing and
// `create` is set (null without a status when it is missing and may not be
// made, or when the library has no such form). A copy that is made, and
// every lower copy made before it, gets the transfer marks on its
// copy-title field (definition text 12). 534 for a copy beyond the
// definition's maximum.
ztfForm* zcvEnsureCopy(zbsStatus* status, ztfFormSet* formSet, const zbsId8& name, std::uint16_t copy, bool create,
                       const zcvTransferState& state);

// One component of a form path of a conversion package: the form's name
// index in the package's name tables and its copy (a child's copy below
// the form before it).
struct zcvPathComponent {
  std::uint16_t nameIndex = 0;
  std::uint16_t copy = 0;
};

// The form a path names in the form set: the first component a form of the
// set, each further one a child form of the form before it, the names taken
// from `names` (the tables of the side the form set lies on). A missing form
// is made when `create` is set (its copy-title field marked as a copy
// zcvEnsureCopy makes), else the answer is null without a status; a name the
// library has no form for is null without a status as well. An empty path
// names nothing.
ztfForm* zcvResolveFormPath(zbsStatus* status, ztfFormSet* formSet, std::uint16_t count,
                            const zcvPathComponent* path, bool create, const zcvNameTables& names,
                            const zcvTransferState& state);

// Carries the supporting details of a source cell (field position and row)
// to the target field and row: only when the source cell holds a value
// with details (flag 0x10 and a details form hanging on it) and the target
// form's definition lacks flag 4. The target's details form is made when
// missing, named by the target field's value type (10 "ITEMI", 11 "ITEM",
// 12 "ITEMD", else the source details form's name), and the details are
// flattened into it (zcvFlattenDetails; only kind-7 fields while writing is
// switched off). 213 when some lines did not fit, as there. With
// `descriptionsOnly` only the details' descriptions are carried.
ZBS_NODISCARD zbsStatus zcvCopyDetails(zcvSourceForm* source, std::uint16_t sourceField, std::uint16_t sourceRow,
                                       ztfForm* target, std::uint16_t targetField, std::uint16_t targetRow,
                                       const zcvTransferState& state, bool descriptionsOnly = false);

// Flattens a source details form into a target details form: each
// description and amount row goes to row `base` + its row, a description
// after `prefix`; a row whose amount has details of its own is replaced by
// their lines, described "line - detail". Rows beyond the target's table
// are not written: the answer is then 213 (zfd::kFieldNotFound), which the
// shell counts as done with some information not transferred. Chains
// deeper than 16 forms give 507. *maxRow gets the highest row written.
// With `onlyText` only text cells (the descriptions) are carried.
ZBS_NODISCARD zbsStatus zcvFlattenDetails(zcvSourceForm* source, ztfForm* target, std::uint16_t* maxRow,
                                          std::uint16_t base, const char* prefix, const zcvTransferState& state,
                                          bool onlyText = false);

// Form definition flags of the forms a transfer leaves alone (a run that
// reads no source works on them alone).
inline constexpr std::int32_t kZcvKeptOnTransfer = 48;

// Clears, on the forms of the form set (details forms through their
// parents' fields), the values whose entries carry every bit of `mask`
// (with 1) and no bit of `spare`: 4 sparing 256 before a transfer, 256
// before an update. Choice fields (types 1 and 2) keep their values. The
// forms are those whose definition lacks flags 48, or with `keptForms`
// (a run without a source) those whose definition carries them.
ZBS_NODISCARD zbsStatus zcvClearTransferred(ztfFormSet* formSet, std::uint16_t mask, std::uint16_t spare,
                                            bool keptForms = false);
