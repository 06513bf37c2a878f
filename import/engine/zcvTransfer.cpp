/*
 * Decides whether a field entry may be overwritten, stores values with their flags, makes the
 * forms and copies they need, and clears what earlier runs wrote. zcvTransferField asks
 * zcvMayTransfer before it stores, and sends form references through zcvEnsureCopy, from which
 * zcvResolveFormPath starts too. zcvCopyDetails finds or makes a target details form and passes it
 * to zcvFlattenDetails, which recurses through nested details. The entry flags are the shared
 * state: those set by the writers are what zcvMayTransfer and zcvClearTransferred test later.
 */
#include "import/engine/zcvTransfer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsDecimal.h"
#include "foundation/zbsString.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormLock.h"
#include "returnmodel/navigation/ztfFieldDrill.h"

namespace {

// The keys of the description and amount fields of a details form (the
// product module's strings 2101 and 2100).
const zbsId8 kDescKey("DESC");
const zbsId8 kAmountKey("AMOUNT");
// The marker of a field that answers for the check boxes after it.
constexpr std::uint8_t kHeadMarker = 1;

// A cell that cannot be formatted and one without text both give "", so callers cannot tell a
// failure from an empty value.
std::string TextOf(const zfdValueCell& cell) {
  zbsString text;
  if (cell.Format(text, 3) != 0 || text.GetText() == nullptr) return "";
  return text.GetText();
}

// A new cell of the type holding the text, its texts in the form's heap.
zfdValueCell* CellFromText(zbsStatus* status, std::uint8_t type, const std::string& text, ztfForm* form) {
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  cell->Init(type, 0, 0);
  zbsString parsed;
  // Parsing runs only if the text was copied, so the status holds the first failure and the check
  // below frees the cell for either step. Parsed texts go into the heap of `form`, so pass the
  // form that will store the cell.
  if ((*status = parsed.SetText(text.c_str())) == 0) *status = cell->ParseText(type, parsed, form->GetValueHeapIndex());
  if (*status != 0) {
    FreeValueCell(cell);
    return nullptr;
  }
  return cell;
}

// Marks the copy-title field of a copy the transfer made.
zbsStatus MarkCopy(ztfForm* form, const zcvTransferState& state) {
  // The early exits all answer kOk: a form without a copy number, a definition or a title field
  // has nothing to mark, and the copy still counts as made.
  if (form->GetCopyNumber() == 0 || form->GetDefinition() == nullptr) return zbs::kOk;
  zbsString key;
  form->GetDefinition()->GetRecordText(12, key);
  if (key.GetText() == nullptr || *key.GetText() == 0) return zbs::kOk;
  zbsStatus st = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8(key.GetText()), &st);
  if (field == 0) return zbs::kOk;
  return form->SetEntryFlags(field, 0, state.WrittenFlags(), 0, state.WrittenFlags(), 0, nullptr);
}

// Moves the values and flags of row `from` of the fields to row `to`.
zbsStatus MoveRow(ztfForm* form, const std::uint16_t (&fields)[2], std::uint16_t from, std::uint16_t to) {
  for (std::uint16_t field : fields) {
    zbsStatus st = 0;
    const ztfField* entry = form->GetField(&st, field, from, false);
    zfdValueCell* cell = nullptr;
    std::uint16_t flags = 0;
    // An empty source leaves the cell null and the flags 0, so the store below clears row `to`: a
    // gap moves like a filled line. Row `from` keeps its value; clearing it is left to the caller.
    if (entry != nullptr && entry->HasValue()) {
      flags = entry->GetFlags();
      cell = CellFromText(&st, entry->GetValue().GetType(), TextOf(entry->GetValue()), form);
      if (cell == nullptr) return st;
    }
    if ((st = form->StoreValue(field, to, cell, flags, nullptr, 0, zcvFlag::kAllButValue, 0)) != 0) return st;
  }
  return zbs::kOk;
}

zbsStatus Flatten(zcvSourceForm* source, ztfForm* target, std::uint16_t* maxRow, std::uint16_t base,
                  const std::string& prefix, const zcvTransferState& state, bool onlyText, std::uint16_t depth) {
  // Bounds the recursion. The calling level takes kFieldNotFound as lost lines, but this status
  // ends the whole flattening.
  if (depth > zcvSourceForm::kMaxNesting) return ztf::kBadSection;
  zbsStatus st = 0;
  const std::uint16_t descSource = source->FieldOfKey(kDescKey);
  const std::uint16_t amountSource = source->FieldOfKey(kAmountKey);
  const std::uint16_t fields[2] = {target->FindFieldNumber(kDescKey, &st), target->FindFieldNumber(kAmountKey, &st)};
  // The source may lack a description field but not an amount field; the target needs both.
  if (fields[0] == 0 || fields[1] == 0 || amountSource == 0) return zfd::kFieldNotFound;
  if ((st = target->LockDefinition()) != 0) return st;
  const std::uint16_t rows = target->GetDefinition()->GetRowLimitOfField(fields[1]);
  (void)target->UnlockDefinition();  // the lock taken above is held, so its release succeeds
  bool lost = false;

  for (std::uint16_t i = 0; i < source->GetCellCount(); ++i) {
    const ztfField* cell = source->GetCellAt(i);
    if (cell == nullptr || !cell->HasValue()) continue;
    const bool description = descSource != 0 && cell->GetFieldNumber() == descSource;
    if (!description && cell->GetFieldNumber() != amountSource) continue;
    if (onlyText && cell->GetValue().GetType() != zfd::kTypeText) continue;
    // The sum is kept in 32 bits so that it cannot wrap: base 65530 and row 10 give 65540, which
    // fails the limit test, where 16 bits would give row 4. Past the test the row fits 16 bits
    // again.
    const std::uint32_t row = base + cell->GetRow();
    if (cell->GetRow() == 0 || row > rows) {
      lost = true;  // a line the details table has no row for
      continue;
    }
    // An amount gets no prefix, since its text is parsed back as the cell's own type.
    const std::string text = (description ? prefix : std::string()) + TextOf(cell->GetValue());
    zfdValueCell* value = CellFromText(&st, cell->GetValue().GetType(), text, target);
    if (value == nullptr) return st;
    if ((st = target->StoreValue(fields[description ? 0 : 1], static_cast<std::uint16_t>(row), value,
                                 state.WrittenFlags(), nullptr, 0, zcvFlag::kAllButValue, 0)) != 0) {
      return st;
    }
    *maxRow = std::max(*maxRow, static_cast<std::uint16_t>(row));
  }

  // Lines with details of their own: their details follow, described
  // "line - detail", and take the line's place.
  bool nested = false;
  for (std::uint16_t c = 0; c < source->GetChildCount(); ++c) {
    zcvSourceForm* child = source->GetChildAt(c);
    if (child->GetKind() != zfdFormDef::kSupportingDetails || child->GetParentField() != amountSource) continue;
    const std::uint16_t parentRow = child->GetParentRow();
    if (parentRow == 0 || base + parentRow > rows) {
      lost = true;
      continue;
    }
    const ztfField* described = descSource != 0 ? source->GetCell(descSource, parentRow) : nullptr;
    const std::string line = described != nullptr ? TextOf(described->GetValue()) : "";
    // The closing pass finds the lines to remove by this flag on the amount, so it has to be set
    // before that pass runs.
    if ((st = target->SetEntryFlags(fields[1], static_cast<std::uint16_t>(base + parentRow), zcvFlag::kFromDetails,
                                    0, zcvFlag::kFromDetails, 0, nullptr)) != 0) {
      return st;
    }
    nested = true;
    // The current *maxRow goes in by value as the child's base, so the child's rows follow those
    // already written and its own closing pass starts below them. Prefix "A - " and line "B"
    // become "A - B - "; an empty description adds nothing.
    st = Flatten(child, target, maxRow, *maxRow, prefix + line + (line.empty() ? "" : " - "), state, onlyText,
                 static_cast<std::uint16_t>(depth + 1));
    if (st == zfd::kFieldNotFound) {
      lost = true;
    } else if (st != 0) {
      return st;
    }
  }
  if (nested) {
    // After a removal `row` stays where it is, because the next line has moved into its place and
    // may be a parent line too.
    for (std::uint16_t row = static_cast<std::uint16_t>(base + 1); row <= *maxRow;) {
      const ztfField* amount = target->GetField(&st, fields[1], row, false);
      st = 0;
      if (amount == nullptr || (amount->GetFlags() & zcvFlag::kFromDetails) == 0) {
        ++row;
        continue;
      }
      // Rows move up lowest first, so each is read before it is overwritten. If the parent line is
      // the last row, nothing moves and the clearing below removes it.
      for (std::uint16_t r = row; r < *maxRow; ++r) {
        if ((st = MoveRow(target, fields, static_cast<std::uint16_t>(r + 1), r)) != 0) return st;
      }
      for (std::uint16_t field : fields) {
        if ((st = target->StoreValue(field, *maxRow, nullptr, 0, nullptr, 0, zcvFlag::kAllButValue, 0)) != 0) return st;
      }
      --*maxRow;
    }
  }
  // The lines that fitted are already in the target when kFieldNotFound is returned.
  return lost ? zfd::kFieldNotFound : zbs::kOk;
}

// Clears the entries with the mask and without the spare bits; the details
// of a cleared line first.
void ClearEntries(ztfForm* form, std::uint16_t mask, std::uint16_t spare, zbsStatus* status) {
  ztfFormLock lock(form);
  if ((*status = lock.GetStatus()) != 0) return;
  // The entries first, then the clearing: clearing changes the table.
  struct Cleared {
    // Field, row and type are copied out so that the second loop needs no entry pointers, which
    // clearing could invalidate.
    std::uint16_t field, row;
    std::uint8_t type;
  };
  std::vector<Cleared> cleared;
  for (std::uint16_t i = 0; i < form->GetEntryCount() && *status == 0; ++i) {
    const ztfField* entry = form->GetEntryAt(status, i);
    if (entry == nullptr || entry->GetFieldNumber() == 0) continue;
    // With mask 5 and spare 0x100, flags 0x15 are taken, 0x105 is spared, and 4 fails because it
    // holds no value.
    if (!entry->HasAllFlags(mask) || (entry->GetFlags() & spare) != 0) continue;
    *status = zbs::Try([&] { cleared.push_back({entry->GetFieldNumber(), entry->GetRow(), entry->GetValue().GetType()}); });
  }
  for (const Cleared& c : cleared) {
    if (*status != 0) return;
    // Having no details is normal, so the status of this search is dropped after the block; only a
    // failure inside the details is passed on. Detail lines are tested with the same mask and
    // spare, so unmarked ones stay.
    if (ztfForm* details = ztfForm::AsForm(form->FindSupportingDetails(c.field, c.row, status))) {
      ClearEntries(details, mask, spare, status);
      if (*status != 0) return;
    }
    *status = 0;
    // Choices keep their values.
    if (c.type == zfd::kTypeSmallInt || c.type == zfd::kTypeSmallInt2) continue;
    *status = form->StoreValue(c.field, c.row, nullptr, 0, nullptr, 0, 0, 0);
  }
}

}  // namespace

// With the mark at 4, flags 5 may be overwritten by a transfer or an update. Flags 0x105 yield to
// an update, but to a plain transfer only if kWritable is set without kProtected. Flags 3 pass;
// 0xB and a bare 1 are refused.
std::uint16_t zcvMayTransfer(ztfForm* form, const ztfField* entry, const zcvTransferState& state) {
  if (entry == nullptr) return 1;
  std::uint16_t flags = entry->GetFlags();
  if (entry->GetValue().GetType() == zfd::kTypeCheck && form != nullptr) {
    std::uint8_t marker = 0;
    std::uint16_t head = 0;
    // A failed search refuses the write. A marker other than kHeadMarker leaves the box to its own
    // flags.
    if (form->FindPreviousMarkedField(entry->GetFieldNumber(), entry->GetRow(), &marker, &head) != 0) return 0;
    if (marker == kHeadMarker) {
      zbsStatus st = 0;
      const ztfField* headEntry = form->GetField(&st, head, entry->GetRow(), false);
      if (headEntry == nullptr) return 1;
      flags = headEntry->GetFlags();
    }
  }
  if ((flags & zcvFlag::kHasValue) == 0) return 1;
  if (state.update && (flags & state.mark) != 0) return 1;
  if (!state.update && (flags & state.mark) != 0 && (flags & zcvFlag::kUpdated) == 0) return 1;
  if ((flags & zcvFlag::kWritable) != 0 && (flags & zcvFlag::kProtected) == 0) return 1;
  return 0;
}

// A write the rules refuse is not an error: the answer is kOk with *written 0, so callers must
// look at both.
zbsStatus zcvTransferField(std::uint16_t* written, ztfForm* form, std::uint16_t field, std::uint16_t row,
                           zfdValueCell* cell, bool clearMark, std::uint16_t extra, bool markFlag,
                           const zcvTransferState& state) {
  *written = 0;
  // Frees the cell on every return before the store. It is disarmed just ahead of the store call,
  // so the cell is not freed here even if the store fails.
  struct Owned {
    zfdValueCell* cell;
    ~Owned() {
      if (cell != nullptr) FreeValueCell(cell);
    }
  } owned{cell};
  if (form == nullptr) return zbs::kNullItem;
  zbsStatus st = 0;
  const std::uint8_t type = form->GetFieldType(&st, field);
  if (st != 0) return st;
  ztfFormLock lock(form);
  if ((st = lock.GetStatus()) != 0) return st;
  const ztfField* entry = form->GetField(&st, field, row, true);
  st = 0;
  if (entry != nullptr && zcvMayTransfer(form, entry, state) == 0) return zbs::kOk;
  if (entry == nullptr && type == zfd::kTypeCheck) {
    // A check box is made only where its head field may be written.
    std::uint8_t marker = 0;
    std::uint16_t head = 0;
    if (form->FindPreviousMarkedField(field, row, &marker, &head) != 0) return zbs::kOk;
    const ztfField* headEntry = marker == kHeadMarker ? form->GetField(&st, head, row, false) : nullptr;
    st = 0;
    // Stricter than zcvMayTransfer, which allows the write when the head field has no entry: here
    // a new box needs an existing head entry.
    if (headEntry == nullptr || zcvMayTransfer(form, headEntry, state) == 0) return zbs::kOk;
  }
  if (cell == nullptr && type == zfd::kTypeCheck && entry != nullptr && !entry->HasValue()) return zbs::kOk;
  if (type == zfd::kTypeFormRef && cell != nullptr) {
    std::uint16_t index = 0;
    zfdFormDef* referenced = FindReferencedForm(&st, form, field, &index);
    // A reference to a form that is not found is no error; the value is stored and no copy is
    // made.
    if (st == zfd::kFormNotFound) st = 0;
    if (st != 0) return st;
    zbsDecimal copy;
    ztfFormSet* formSet = dynamic_cast<ztfFormSet*>(form->GetFormSet());
    if (referenced != nullptr && formSet != nullptr && cell->GetAsDecimal(copy) == 0 && copy.GetMantissa() > 0) {
      (void)zcvEnsureCopy(&st, formSet, zbsId8(referenced->GetName()),
                          static_cast<std::uint16_t>(copy.GetMantissa()), true, state);  // the status says it all
      // A failure such as kCopyLimit returns before the store, so the field does not end up naming
      // a copy that could not be made.
      if (st != 0) return st;
    }
  }
  // With the mark at 4, a value gets 4 in a transfer and 0x104 in an update. Clearing with
  // clearMark gives 4 in both, without kUpdated.
  std::uint16_t flags = 0;
  if (markFlag) {
    if (cell != nullptr) {
      flags = state.WrittenFlags();
    } else if (entry != nullptr && clearMark) {
      flags = state.mark;
    }
  }
  flags = static_cast<std::uint16_t>(flags | extra);
  owned.cell = nullptr;  // the store takes the cell
  if ((st = form->StoreValue(field, row, cell, flags, nullptr, 0, zcvFlag::kAllButValue, 0)) != 0) return st;
  *written = 1;
  return zbs::kOk;
}

ztfForm* zcvEnsureCopy(zbsStatus* status, ztfFormSet* formSet, const zbsId8& name, std::uint16_t copy, bool create,
                       const zcvTransferState& state) {
  *status = 0;
  if (formSet == nullptr) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  // A copy that exists is returned as it is, with no new marks and no check against the maximum.
  if (ztfForm* found = ztfForm::AsForm(formSet->FindForm(name, copy))) return found;
  if (!create) return nullptr;
  zfdFormDefSet* definitions = formSet->GetFormDefinition();
  zfdFormDef* definition = definitions != nullptr ? definitions->Find(name) : nullptr;
  if (definition == nullptr) return nullptr;  // no such form this year: nothing is made
  if (definition->GetMaxCopies() != 0 && copy > definition->GetMaxCopies()) {
    *status = ztf::kCopyLimit;
    return nullptr;
  }
  // The copies below it first, unless the form has one copy only.
  const bool single = (definition->GetFlags() & ztfFormDefFlag::kRowCopies) != 0 || definition->GetMaxCopies() == 1;
  // For copy 3 with copy 1 present, this loop skips 1, makes and marks 2, and leaves 3 to the call
  // below.
  for (std::uint16_t lower = 1; copy > 1 && !single && lower < copy; ++lower) {
    if (formSet->FindForm(name, lower) != nullptr) continue;
    ztfForm* made = ztfForm::AsForm(formSet->CreateFormCopy(status, name, lower, 0));
    if (*status == zfd::kFormNotFound) {
      *status = 0;
      return nullptr;
    }
    if (made == nullptr || *status != 0 || (*status = MarkCopy(made, state)) != 0) return nullptr;
  }
  ztfForm* made = ztfForm::AsForm(formSet->CreateFormCopy(status, name, copy, 0));
  if (*status == zfd::kFormNotFound) {
    *status = 0;
    return nullptr;
  }
  if (made == nullptr || *status != 0 || (*status = MarkCopy(made, state)) != 0) return nullptr;
  return made;
}

zbsStatus zcvFlattenDetails(zcvSourceForm* source, ztfForm* target, std::uint16_t* maxRow, std::uint16_t base,
                            const char* prefix, const zcvTransferState& state, bool onlyText) {
  if (source == nullptr || target == nullptr) return zbs::kNullItem;
  *maxRow = base;
  // One lock covers the whole recursion, since nested details are written into this same target.
  ztfFormLock lock(target);
  if (lock.GetStatus() != 0) return lock.GetStatus();
  return Flatten(source, target, maxRow, base, prefix != nullptr ? prefix : "", state, onlyText, 0);
}

zfdValueCell* zcvConvertCell(zbsStatus* status, const zfdValueCell& value, std::uint8_t type, ztfForm* form) {
  *status = 0;
  if (form == nullptr) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  return CellFromText(status, type, TextOf(value), form);
}

zbsStatus zcvClearTransferred(ztfFormSet* formSet, std::uint16_t mask, std::uint16_t spare, bool keptForms) {
  if (formSet == nullptr) return zbs::kNullItem;
  // The value bit keeps entries that carry the mark but hold nothing out of the clearing.
  mask = static_cast<std::uint16_t>(mask | zcvFlag::kHasValue);
  // A copy of the list: clearing may change the forms' order.
  std::vector<ztfFormSetMember*> forms;
  zbsStatus st = zbs::Try([&] { forms = formSet->GetFormList(); });
  for (ztfFormSetMember* member : forms) {
    if (st != 0) break;
    ztfForm* form = ztfForm::AsForm(member);
    if (form == nullptr) return zbs::kNullItem;
    // ClearEntries reaches details through the parent line. Taking them here as well would clear
    // lines whose parent value is spared.
    if (form->GetKind() == zfdFormDef::kSupportingDetails) continue;
    const bool kept = form->GetDefinition() != nullptr && form->GetDefinition()->HasFlag(kZcvKeptOnTransfer);
    if (kept != keptForms) continue;
    ClearEntries(form, mask, spare, &st);
  }
  return st;
}

ztfForm* zcvResolveFormPath(zbsStatus* status, ztfFormSet* formSet, std::uint16_t count,
                            const zcvPathComponent* path, bool create, const zcvNameTables& names,
                            const zcvTransferState& state) {
  *status = 0;
  if (count == 0 || path == nullptr) return nullptr;
  const zfdNameTableEntry* entry = names.GetEntry(path[0].nameIndex);
  if (entry == nullptr) {
    *status = zbs::kRange;
    return nullptr;
  }
  // The copy limit and the making of lower copies apply to this first component; child forms below
  // are made directly with the copy number given.
  ztfForm* form = zcvEnsureCopy(status, formSet, entry->form, path[0].copy, create, state);
  for (std::uint16_t n = 1; n < count && form != nullptr; ++n) {
    entry = names.GetEntry(path[n].nameIndex);
    if (entry == nullptr) {
      *status = zbs::kRange;
      return nullptr;
    }
    ztfForm* child = ztfForm::AsForm(form->FindChildForm(entry->form, path[n].copy));
    if (child == nullptr && create) {
      child = form->CreateChildForm(status, entry->form, path[n].copy, 0, 0);
      if (*status == zfd::kFormNotFound) {
        *status = 0;  // no such form this year: nothing is made
        return nullptr;
      }
      if (child == nullptr || *status != 0 || (*status = MarkCopy(child, state)) != 0) return nullptr;
    }
    // A missing child that may not be made leaves null here, which ends the loop and is returned
    // with status 0.
    form = child;
  }
  return form;
}

zbsStatus zcvCopyDetails(zcvSourceForm* source, std::uint16_t sourceField, std::uint16_t sourceRow,
                         ztfForm* target, std::uint16_t targetField, std::uint16_t targetRow,
                         const zcvTransferState& state, bool descriptionsOnly) {
  if (source == nullptr || target == nullptr) return zbs::kNullItem;
  const ztfField* cell = source->GetCell(sourceField, sourceRow);
  if (cell == nullptr || !cell->HasValue() || (cell->GetFlags() & zcvFlag::kFromDetails) == 0) return zbs::kOk;
  zcvSourceForm* details = source->FindDetails(sourceField, sourceRow);
  if (details == nullptr) return zbs::kOk;
  if (target->GetDefinition() == nullptr) return zfd::kFormNotFound;
  if ((target->GetDefinition()->GetFlags() & ztfFormDefFlag::kDiscardable) != 0) return zbs::kOk;

  zbsStatus st = 0;
  ztfForm* into = ztfForm::AsForm(target->FindSupportingDetails(targetField, targetRow, &st));
  // A null form is what tells that details must be made, so the status of the search is dropped.
  st = 0;
  if (into == nullptr) {
    zbsId8 name = details->GetNameKey();
    switch (target->GetFieldType(&st, targetField)) {
      case zfd::kTypeInteger: name = zbsId8("ITEMI"); break;
      case zfd::kTypeMoney: name = zbsId8("ITEM"); break;
      case zfd::kTypeWhole: name = zbsId8("ITEMD"); break;
      default: break;
    }
    // Checks the field type read in the switch, before a name chosen from it is used.
    if (st != 0) return st;
    into = target->CreateChildForm(&st, name, 0, targetField, targetRow);
    // Null without a status is turned into kNoMemory, so the caller cannot take it for success.
    if (into == nullptr) return st != 0 ? st : zbs::kNoMemory;
  }
  std::uint16_t maxRow = 0;
  // While writing is switched off, text cells are still carried and other types are not. The
  // highest row is not handed on.
  return zcvFlattenDetails(details, into, &maxRow, 0, nullptr, state, descriptionsOnly || !state.enabled);
}
