// The value store of a form: every change of a field's value or flags goes
// through StoreValueCore, which merges the flags, writes the entry, keeps
// check-box groups consistent and posts the change events.
#include <cctype>
#include <new>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedRecordBlock.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/base/ztfErrorCounter.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// The bits of a group mask stay each entry's own when SyncGroup spreads flags through a group; the
// bits outside it are shared between the head and its members.
constexpr std::uint16_t kSingleChoiceMask = 0x0800;
constexpr std::uint16_t kCountGroupMask = 0x1FAE;
// Exact complement of kCountGroupMask (0x1FAE + 0xE051 = 0xFFFF). StoreEntry cuts the entry mask
// of a count down to these bits, so the count's own group bits keep their old state whatever the
// caller passes.
constexpr std::uint16_t kCountHeadEntryMask = 0xE051;

// The engine's error counter; null when none is installed.
ztfErrorCounter* ErrorCounter() {
  const ztfEngine* engine = ztfEngine::GetEngine();
  return engine != nullptr ? engine->GetErrorCounter() : nullptr;
}
const zbsId8 kTitleFieldKey("TTL");

// The digits of a social security or employer number.
constexpr int kIdNumberDigits = 9;

// A social security or employer number (value types 8, 9) kept as a text
// that does not fit its mask, as a file or an import may bring (typing
// cannot make one): a character other than digits, "-" and blanks, or
// another count of digits than the number has, is a number text out of its
// syntax.
void CheckIdNumber(zbsStatus* status, const ztfField& entry) {
  // The checks run as a chain on one status: a code reported by an earlier check is kept and this
  // one does nothing.
  if (*status != 0) return;
  const zfdValueCell& value = entry.GetValue();
  const std::uint8_t type = value.GetType();
  if (type != zfd::kTypeSsn && type != zfd::kTypeEin) return;
  zbsString text;
  // A value whose text cannot be loaded is passed over, not reported.
  if (value.LoadText(text) != 0 || text.GetText() == nullptr) return;
  int digits = 0;
  // Stays true for an empty text or one of blanks only, which is accepted. A lone "-" ends it, so
  // that text fails with 0 digits.
  bool blank = true;
  for (const char* p = text.GetText(); *p != '\0'; ++p) {
    // isdigit is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    const auto c = static_cast<unsigned char>(*p);
    if (std::isdigit(c) != 0) {
      ++digits;
      blank = false;
    } else if (c == '-') {
      blank = false;
    } else if (c != ' ') {
      *status = zfd::kBadNumberText;
      return;
    }
  }
  // Where the hyphens stand is not checked, only the number of digits: "12-3456789" passes,
  // "12-345678" has 8 digits and is reported.
  if (!blank && digits != kIdNumberDigits) *status = zfd::kBadNumberText;
}

// The types that make up check-box groups: a head of type kTypeSmallInt (one choice) or
// kTypeSmallInt2 (a count), followed by members of type kTypeCheck. For all three a payload of 0
// means no value.
bool IsGroupType(std::uint8_t type) {
  return type == zfd::kTypeSmallInt || type == zfd::kTypeSmallInt2 || type == zfd::kTypeCheck;
}

bool HoldsValue(const ztfField* entry) {
  return entry != nullptr && (entry->GetFlags() & ztfEntryFlag::kHasValue) != 0;
}

// Gives 0 for a missing entry and for one without a value, so callers can treat "absent",
// "cleared" and "unchecked" alike. An entry that was cleared may still carry an old payload, which
// is why the flag is asked first.
std::uint32_t PayloadOf(ztfField* entry) { return HoldsValue(entry) ? entry->GetValue().GetPayload() : 0; }

void FreeCell(zfdValueCell* cell) {
  if (cell == nullptr) return;
  cell->Release();
  FreeValueCell(cell);
}

// A pool cell freed when the scope ends.
struct OwnedCell {
  explicit OwnedCell(zfdValueCell* c) : cell(c) {}
  ~OwnedCell() { FreeCell(cell); }
  // A copy would free the same cell a second time.
  OwnedCell(const OwnedCell&) = delete;
  OwnedCell& operator=(const OwnedCell&) = delete;
  zfdValueCell* cell;
};

// A cell of the type holding a plain payload; null when the pool is empty.
zfdValueCell* MakeCell(std::uint8_t type, std::uint32_t payload, std::uint8_t flags) {
  zfdValueCell* cell = AllocValueCell();
  if (cell != nullptr) cell->Init(type, payload, flags);
  return cell;
}

}  // namespace

// Needs a form with a definition. False means the definition has no such field, and the shape is
// then left unset; SyncGroup also relies on this to find the end of a group. The table is 0 for a
// field outside tables.
bool ztfForm::ShapeOf(std::uint16_t field, FieldShape* shape) {
  const zfdFieldRecordView record = GetDefinition()->GetFieldView(field);
  if (!record.IsPresent()) return false;
  shape->type = record.GetValueType();
  shape->display = record.GetDisplayKind();
  shape->table = record.IsInTable() ? GetDefinition()->FindTableOfField(field) : 0;
  return true;
}

// A failed lookup reads as 0, the same answer as for table 0 or an unused row.
std::uint16_t ztfForm::RowState(std::uint16_t table, std::uint16_t row) {
  zbsStatus st = 0;
  const std::uint16_t state = table != 0 ? GetRowState(&st, table, row) : 0;
  return st == 0 ? state : 0;
}

// Loads the list on the first call and keeps it. Word n belongs to table n, so table 1 is found at
// index 0; a table outside the list gives 0.
std::uint16_t ztfForm::GetTableKeyField(std::uint16_t table) {
  if (!m_tableKeysLoaded) {
    // Set before the block is opened, so a failed load is not tried again and later calls answer
    // 0.
    m_tableKeysLoaded = true;
    zfdWordListBlock block(GetDefinition());
    if (block.Open() == 0) {
      for (std::uint16_t n = 1; n <= block.GetWordCount(); ++n) m_tableKeyFields.push_back(block.GetWord(n));
      (void)block.Close();  // closing after a read loses nothing
    }
  }
  return table >= 1 && table <= m_tableKeyFields.size() ? m_tableKeyFields[table - 1u] : 0;
}

// Takes over the cell on success and on failure alike, so the caller must not free it afterwards.
// A null cell clears the value. Checks and row events are on.
zbsStatus ztfForm::StoreValue(std::uint16_t field, std::uint16_t row, zfdValueCell* cell,
                              std::uint16_t entryFlags, ztfEventListener* source, std::uint8_t cellFlags,
                              std::uint16_t entryMask, std::uint8_t cellMask) {
  return StoreValueCore(field, row, cell, entryFlags, source, cellFlags, false, true, entryMask, cellMask,
                        true);
}

// Stores in row 0, so it serves only fields outside tables; StoreValueCore refuses row 0 for a
// table field. A null or empty text leaves the cell null, which clears the value and its flags.
zbsStatus ztfForm::StoreValue(std::uint16_t field, const char* text) {
  zbsStatus st = 0;
  const std::uint8_t type = GetFieldType(&st, field);
  if (st != 0) return st;
  zfdValueCell* cell = nullptr;
  if (text != nullptr && *text != 0) {
    if ((cell = MakeCell(type, 0, 0)) == nullptr) return zbs::kNoMemory;
    zbsString parsed;
    if ((st = parsed.SetText(text)) != 0 || (st = cell->ParseText(type, parsed, GetValueHeapIndex())) != 0) {
      // The cell has not been handed to StoreValueCore yet, so it must be freed here.
      FreeCell(cell);
      return st;
    }
  }
  return StoreValue(field, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF);
}

// Changes flags and keeps the value. Since a null cell means "clear" to StoreValueCore, an entry
// with a value is stored again from a copy of that value; only an entry without one is passed as
// null.
zbsStatus ztfForm::SetEntryFlags(std::uint16_t field, std::uint16_t row, std::uint16_t entryFlags,
                                 std::uint8_t cellFlags, std::uint16_t entryMask, std::uint8_t cellMask,
                                 ztfEventListener* source) {
  zbsStatus st = 0;
  ztfField* existing = GetField(&st, field, row, true);
  zfdValueCell* cell = nullptr;
  if (HoldsValue(existing)) {
    if ((cell = AllocValueCell()) == nullptr) return zbs::kNoMemory;
    // A copy that fails (a text with no room) stores nothing: the entry
    // keeps its value and the failure is answered.
    cell->Zero();
    if ((st = cell->CopyFrom(existing->GetValue(), zfd::kDefaultHeap)) != 0) {
      FreeCell(cell);
      return st;
    }
    // StoreEntry reads the flags from the cell whenever there is one and ignores its argument, so
    // without this line the old flags copied with the value would be stored again.
    cell->SetFlags(cellFlags);
  }
  // A cell mask of exactly 0x80 turns validation off: the entry is then neither checked nor are
  // its error records withdrawn. Row used and unused events are off for every flag change.
  return StoreValueCore(field, row, cell, entryFlags, source, cellFlags, false, cellMask != 0x80, entryMask,
                        cellMask, false);
}

// Checks field, type and row, stores the entry and then brings its group in line. The definition
// is locked before the form and released after it; the form is locked only when the checks have
// passed, so its unlock is always paired.
zbsStatus ztfForm::StoreValueCore(std::uint16_t field, std::uint16_t row, zfdValueCell* cell,
                                  std::uint16_t entryFlags, ztfEventListener* source, std::uint8_t cellFlags,
                                  bool release, bool validate, std::uint16_t entryMask, std::uint8_t cellMask,
                                  bool rowEvents) {
  // Freed when the method returns, on every path, including the early failures below.
  OwnedCell owned(cell);  // the form takes the cell
  // Callers cannot set this bit: StoreEntry works it out from the cell.
  entryFlags &= static_cast<std::uint16_t>(~ztfEntryFlag::kHasValue);
  zfdFormDef* definition = GetDefinition();
  if (definition == nullptr) return zfd::kFormNotFound;
  zbsStatus st = definition->Lock();
  if (st != 0) return st;
  FieldShape shape;
  if (!ShapeOf(field, &shape)) {
    st = zfd::kFieldNotFound;
  } else if (cell != nullptr && cell->GetType() != shape.type) {
    st = zbs::kBadArgument;
  } else {
    const zfdFieldRecordView record = definition->GetFieldView(field);
    const bool inTable = record.IsInTable();
    // Rows count from 1 in a table, and row 0 stands for a field outside tables. A table field
    // with row 0 and a plain field with row 2 are both refused.
    if (inTable ? row == 0 : row != 0) st = zbs::kBadArgument;
  }
  if (st == 0 && (st = Lock()) == 0) {
    ztfField* existing = GetField(&st, field, row, true);
    // A cell that repeats the present count must pass, because SetEntryFlags stores a copy of it:
    // with a count of 3, payload 3 goes through and payload 4 is refused. SyncGroup changes counts
    // through StoreEntry, which has no such test.
    if (shape.type == zfd::kTypeSmallInt2 && cell != nullptr && cell->GetPayload() != 0 &&
        PayloadOf(existing) != cell->GetPayload()) {
      st = zbs::kBadArgument;  // a count is kept by its members, never set directly
    }
    ztfField* entry = nullptr;
    if (st == 0) {
      st = StoreEntry(shape, field, row, cell, entryFlags, cellFlags, existing, source, release, validate,
                      entryMask, cellMask, rowEvents, &entry);
    }
    // Also runs when StoreEntry found nothing to change, so the entry may be null here.
    if (st == 0 && IsGroupType(shape.type)) {
      st = SyncGroup(field, row, shape, entry, source, validate, entryMask, cellMask, rowEvents);
    }
    (void)Unlock();  // giving back the lock taken above cannot fail
  }
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  return st;
}

// Writes one entry: merges the flags, leaves early if nothing changes, stores the value, marks the
// form set as modified, checks the entry and posts the events. It needs both locks held and does
// not look at groups, so SyncGroup can call it for heads and members without starting another
// synchronisation. An error after the write leaves the new value stored.
zbsStatus ztfForm::StoreEntry(const FieldShape& shape, std::uint16_t field, std::uint16_t row,
                              zfdValueCell* cell, std::uint16_t entryFlags, std::uint8_t cellFlags,
                              ztfField* existing, ztfEventListener* source, bool release, bool validate,
                              std::uint16_t entryMask, std::uint8_t cellMask, bool rowEvents,
                              ztfField** out) {
  *out = existing;
  // With a cell, its own flags count; the argument matters only when the value is cleared or
  // absent.
  if (cell != nullptr) cellFlags = cell->GetFlags();
  const std::uint8_t oldCell = existing != nullptr ? existing->GetValue().GetFlags() : 0;
  const std::uint16_t oldEntry = existing != nullptr ? existing->GetFlags() : 0;
  if (shape.type == zfd::kTypeSmallInt2) entryMask &= kCountHeadEntryMask;

  // Bits in the mask come from the caller, the others from the old entry. With mask 0x0F, new
  // flags 0x05 and old flags 0x31 the result is 0x05 | 0x30 = 0x35.
  const auto newCell = static_cast<std::uint8_t>((cellMask & cellFlags) | (~cellMask & oldCell));
  auto newEntry = static_cast<std::uint16_t>(((entryMask & entryFlags) | (~entryMask & oldEntry)) &
                                             ~ztfEntryFlag::kHasValue);
  if (cell != nullptr) {
    // An empty text or a zero choice is stored as "no value", so it does not make a row used or
    // count as entered data.
    const bool emptyText = IsTextValueType(shape.type) && !cell->HasText();
    const bool emptyChoice = IsGroupType(shape.type) && cell->GetPayload() == 0;
    if (!emptyText && !emptyChoice) newEntry |= ztfEntryFlag::kHasValue;
  }
  const bool presenceChanged = ((newEntry ^ oldEntry) & ztfEntryFlag::kHasValue) != 0;
  const bool valueDiffers =
      cell != nullptr && existing != nullptr && cell->IsEqual(existing->GetValue(), 0) != 1;
  // Storing the same again must leave no trace: no modified mark, no checks, no events. An empty
  // value for a field that has no entry also ends here, and no entry is made.
  if (newEntry == oldEntry && newCell == oldCell && !valueDiffers && !presenceChanged) return 0;

  const std::uint16_t table = row != 0 ? shape.table : 0;
  // Has to be read before the write, which may change the row's state.
  const std::uint16_t usedBefore = table != 0 && presenceChanged ? RowState(table, row) : 0;

  // Must come before the flags are overwritten, because it looks at the old error and estimate
  // marks.
  if (validate && !IsFormSetLoading()) NoteMarkedEntry(existing);

  zbsStatus st = 0;
  ztfField* entry = existing;
  // Clearing keeps the entry and changes only its flags; the stored text is freed only on request.
  if (cell == nullptr && existing != nullptr) {
    if (release) existing->GetValue().FreeText();
  } else if (cell == nullptr && newEntry == 0 && newCell == 0) {
    return 0;
  } else {
    zfdValueCell* value = cell;
    OwnedCell blank(nullptr);
    // Flags without a value still need an entry to carry them, so a blank cell of the field's type
    // stands in for the value.
    if (value == nullptr) {
      if ((blank.cell = MakeCell(shape.type, 0, newCell)) == nullptr) return zbs::kNoMemory;
      value = blank.cell;
    }
    entry = m_values->FindOrAdd(&st, field, row, value, shape.display, existing, m_heapIndex);
    if (st != 0) return st;
    if (entry == nullptr) return zbs::kNoMemory;
  }
  *out = entry;
  entry->GetValue().SetFlags(newCell);
  entry->SetFlags(newEntry);

  // While a form set loads or the form is being deleted, the bare value is enough: no modified
  // mark, no checks and no events.
  if (IsFormSetLoading() || IsBeingDeleted()) return 0;

  // A value makes the row used without a lookup. After a clearing the row is asked again, since
  // another of its fields may keep it in use.
  const std::uint16_t usedAfter =
      table != 0 && presenceChanged ? (HoldsValue(entry) ? 1 : RowState(table, row)) : usedBefore;
  ztfFormSetBase* formSet = GetFormSet();
  formSet->BumpCounter(GetSharingClass());
  // A value the calculation works out follows from the entries, and a
  // change of an entry marked the set already: the first calculation of a
  // new return, and the recalculation of a return just read, leave it
  // unchanged. Clearing a worked-out value (as a formula does with its
  // targets before it runs) is no change either. A calculated value that
  // replaces an entry or an override is a change.
  constexpr std::uint16_t kUserFlags = ztfEntryFlag::kOverride | ztfEntryFlag::kFromDetails;
  // A formula filling an empty field goes from worked to worked and leaves the set unmodified.
  // Typing over a calculated value, or calculating over a typed one, has only one side worked and
  // marks the set.
  const bool wasWorked =
      oldEntry == 0 || ((oldEntry & ztfEntryFlag::kCalculated) != 0 && (oldEntry & kUserFlags) == 0);
  // Counts as worked only together with wasWorked, so clearing a typed value still marks the set
  // as modified.
  const bool cleared = (newEntry & (ztfEntryFlag::kHasValue | kUserFlags)) == 0;
  const bool isWorked =
      ((newEntry & ztfEntryFlag::kCalculated) != 0 && (newEntry & kUserFlags) == 0) || (wasWorked && cleared);
  if (!wasWorked || !isWorked) formSet->SetModified();
  const bool usageChanged = table != 0 && usedAfter != usedBefore;
  if (usageChanged) (void)m_rows->NoteRow(field, row);  // the row list is rebuilt from the values on its next refresh

  // Only entered values and overrides are checked; a plain calculated value is not.
  if (validate && ((HoldsValue(entry) && (newEntry & ztfEntryFlag::kCalculated) == 0) ||
                   (newEntry & ztfEntryFlag::kOverride) != 0)) {
    std::uint16_t code = 0;
    if ((st = CheckEntry(&code, entry)) != 0) return st;
    // Added after the merged flags are written, so it is not lost. NoteMarkedEntry looks for this
    // mark when the entry is next changed.
    if (code != 0) entry->GetValue().AddFlags(zfd::kFlagError);
  }

  {
    // Posted for every change that gets this far, flag changes included; the last argument tells
    // whether the value appeared or went away. A listener's failure ends the method and the later
    // events are not sent.
    ztfFieldStoredEvent event(source, this, table, field, row, entry, presenceChanged ? 1 : 0);
    if ((st = PostEvent(&event)) != 0) return st;
  }
  if (valueDiffers || presenceChanged) {
    const std::uint16_t kind = GetKind();
    // The titles of supporting details contain the copy name, so they are renewed before listeners
    // hear of the new name.
    if ((kind == zfdFormDef::kMultiCopy || kind == zfdFormDef::kChild) && GetCopyNameField() == field) {
      RefreshDetailTitles();
      ztfCopyNameChangedEvent event(source, this);
      if ((st = PostEvent(&event)) != 0) return st;
    }
    if (table != 0) {
      if (usageChanged && rowEvents && !AreRowEventsSuppressed()) {
        if (usedAfter != 0) {
          ztfRowUsedEvent event(source, this, table, row);
          st = PostEvent(&event);
        } else {
          ztfRowUnusedEvent event(source, this, table, row);
          st = PostEvent(&event);
        }
        if (st != 0) return st;
      }
      // The key field names its row, so this event does not depend on rowEvents or on the
      // suppression of row events.
      if (GetTableKeyField(table) == field) {
        ztfRowNameChangedEvent event(source, this, table, row);
        if ((st = PostEvent(&event)) != 0) return st;
      }
    }
  }
  if ((oldEntry & ztfEntryFlag::kOverride) != 0 && (newEntry & ztfEntryFlag::kOverride) == 0) {
    ztfOverrideClearedEvent event(source, this, table, field, row);
    if ((st = PostEvent(&event)) != 0) return st;
  }
  return 0;
}

// Keeps a head and the check boxes that follow it in step, whichever was stored. With a one-choice
// head 40 and members 41 to 44, storing 3 in the head checks 43 and clears the rest; checking 42
// clears the rest and sets the head to 2. Under a count head, the head holds how many members are
// checked.
zbsStatus ztfForm::SyncGroup(std::uint16_t field, std::uint16_t row, const FieldShape& shape, ztfField* entry,
                             ztfEventListener* source, bool validate, std::uint16_t entryMask,
                             std::uint8_t cellMask, bool rowEvents) {
  std::uint16_t head = field;
  std::uint8_t headType = shape.type;
  zbsStatus st = 0;
  // A check box does not know its group, so the head and its type are looked up first.
  if (shape.type == zfd::kTypeCheck && (st = FindPreviousMarkedField(field, row, &headType, &head)) != 0) {
    return st;
  }
  const std::uint16_t groupMask = headType == zfd::kTypeSmallInt ? kSingleChoiceMask : kCountGroupMask;
  const bool storedHead = field == head;

  // Others are cleared when a one-choice head is stored, when a member of such a group is checked,
  // or when a count is emptied. Unchecking a member, or any change of a member under a count,
  // leaves the others alone.
  bool clearOthers = true;
  std::uint32_t checkedMember = 0;  // none
  if (storedHead && headType == zfd::kTypeSmallInt) {
    // Computed in 32 bits, so a large position cannot wrap round to a lower field number.
    const std::uint32_t position = PayloadOf(entry);
    if (position != 0) checkedMember = head + position;
  } else if (storedHead) {
    if (HoldsValue(entry)) clearOthers = false;
  } else if (headType == zfd::kTypeSmallInt2 || !HoldsValue(entry)) {
    clearOthers = false;
  }

  std::uint8_t sharedCell = 0;
  std::uint16_t sharedEntry = 0;
  // In a one-choice group the stored entry's shared flags go to all the others. Under a count the
  // stored member's flags are only the start of a union that ends up in the head.
  if (entry != nullptr && (headType == zfd::kTypeSmallInt || !storedHead)) {
    sharedCell = entry->GetValue().GetFlags();
    sharedEntry = static_cast<std::uint16_t>(entry->GetFlags() & ~groupMask & ~ztfEntryFlag::kHasValue);
  }

  std::uint16_t position = 0;
  std::uint16_t count = 0;
  // A 32-bit counter lets the loop end after field 0xFFFF; a 16-bit one would wrap to 0 and go on.
  for (std::uint32_t n = head + 1u; n <= 0xFFFF; ++n) {
    const auto member = static_cast<std::uint16_t>(n);
    FieldShape memberShape;
    // Nothing records the size of a group: the first field that is missing or is no check box ends
    // it.
    if (!ShapeOf(member, &memberShape) || memberShape.type != zfd::kTypeCheck) break;
    ztfField* current = GetField(&st, member, row, true);
    // The member just stored is not written again but is still counted below.
    if (member != field) {
      const bool checked = PayloadOf(current) != 0;
      const std::uint8_t cellFlags = current != nullptr ? current->GetValue().GetFlags() : 0;
      const std::uint16_t entryFlags =
          current != nullptr ? static_cast<std::uint16_t>(current->GetFlags() & ~ztfEntryFlag::kHasValue) : 0;
      std::uint16_t newEntry = entryFlags;
      std::uint8_t newCell = cellFlags;
      if (headType == zfd::kTypeSmallInt) {
        newEntry = static_cast<std::uint16_t>((entryFlags & groupMask) | sharedEntry);
        newCell = sharedCell;
      } else {
        sharedEntry |= static_cast<std::uint16_t>(entryFlags & ~groupMask);
        sharedCell |= cellFlags;
      }
      // A checked box stays checked only if others are not cleared; the member chosen by the head
      // is checked in any case.
      const bool target = (!clearOthers && checked) || member == checkedMember;
      if (target != checked || newEntry != entryFlags || newCell != cellFlags) {
        zfdValueCell* cell = nullptr;
        if (target && (cell = MakeCell(zfd::kTypeCheck, 1, newCell)) == nullptr) return zbs::kNoMemory;
        OwnedCell owned(cell);
        // Updates current as well, so the counting below sees the box as it is now.
        if ((st = StoreEntry(memberShape, member, row, cell, newEntry, newCell, current, source, false, validate,
                             entryMask, cellMask, rowEvents, &current)) != 0) {
          return st;
        }
      }
    }
    if (PayloadOf(current) != 0) {
      if (headType == zfd::kTypeSmallInt) position = static_cast<std::uint16_t>(member - head);
      ++count;
    }
  }
  // The head was stored by the caller and needs no result written back.
  if (storedHead) return 0;

  FieldShape headShape;
  if (!ShapeOf(head, &headShape)) return zfd::kFieldNotFound;
  ztfField* headEntry = GetField(&st, head, row, true);
  const std::uint32_t value = headType == zfd::kTypeSmallInt ? position : count;
  const std::uint16_t ownEntry = headEntry != nullptr ? headEntry->GetFlags() : 0;
  // The head takes the shared flags but keeps its own bits inside the group mask.
  const auto newEntry = static_cast<std::uint16_t>(sharedEntry | (ownEntry & groupMask & ~ztfEntryFlag::kHasValue));
  const std::uint8_t oldCell = headEntry != nullptr ? headEntry->GetValue().GetFlags() : 0;
  // Most useful when a member changes only its own flags: the head is left alone and posts no
  // event.
  if (PayloadOf(headEntry) == value && oldCell == sharedCell &&
      static_cast<std::uint16_t>(ownEntry & ~ztfEntryFlag::kHasValue) == newEntry) {
    return 0;
  }
  zfdValueCell* cell = nullptr;
  // With nothing checked the cell stays null, which clears the head.
  if (value != 0 && (cell = MakeCell(headType, value, sharedCell)) == nullptr) return zbs::kNoMemory;
  OwnedCell owned(cell);
  return StoreEntry(headShape, head, row, cell, newEntry, sharedCell, headEntry, source, false, validate,
                    entryMask, cellMask, rowEvents, &headEntry);
}

void ztfForm::NoteMarkedEntry(ztfField* existing) {
  if (existing == nullptr || (existing->GetValue().GetFlags() & (zfd::kFlagError | zfd::kFlagEstimate)) == 0) {
    return;
  }
  ztfErrorCounter* counter = ErrorCounter();
  // The entry's mark goes with its value; a count the counter cannot lower
  // stays too high, never too low, until it counts again.
  if (counter != nullptr) (void)counter->RemoveFieldRecords(this, existing->GetFieldNumber(), existing->GetRow());
}

zbsStatus ztfForm::CheckEntry(std::uint16_t* code, ztfField* entry) {
  // The entry's own checks, each only while none has reported.
  zbsStatus found = 0;
  entry->CheckLimits(&found, this);
  entry->CheckDateText(&found);
  CheckIdNumber(&found, *entry);
  entry->CheckAllowedValues(&found, this);
  *code = found;
  const zfdFormDef* definition = GetDefinition();
  // The estimate mark is reported only when no other check found anything, and an override gets a
  // code of its own.
  if (*code == 0 && (entry->GetValue().GetFlags() & zfd::kFlagEstimate) != 0 && definition != nullptr &&
      !definition->HasFlag(ztfFormDefFlag::kDiscardable)) {
    *code = (entry->GetFlags() & ztfEntryFlag::kOverride) != 0 ? ztf::kEstimateOverride : ztf::kEstimate;
  }
  if (*code == 0) return 0;
  ztfErrorCounter* counter = ErrorCounter();
  // Without a counter the code stays set, and StoreEntry marks the entry with the error flag.
  if (counter == nullptr) return 0;
  const zbsStatus st = counter->CheckField(this, entry->GetFieldNumber(), entry->GetRow(), entry, *code);
  if (st != ztf::kAlertTookIt) return st;
  *code = 0;  // the counter took care of it: no mark
  return 0;
}

// Empties every entry through StoreValueCore, so groups, rows and events follow as for single
// changes. The locks are held for the whole walk, and StoreValueCore takes them again inside, so
// they must nest.
zbsStatus ztfForm::ClearAllValues() {
  zfdFormDef* definition = GetDefinition();
  if (definition == nullptr) return zfd::kFormNotFound;
  zbsStatus st = definition->Lock();
  if (st != 0) return st;
  if ((st = Lock()) != 0) {
    (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
    return st;
  }
  for (std::uint16_t i = 0; i < m_values->GetCount() && st == 0; ++i) {
    ztfField* entry = m_values->GetAt(i);
    if (entry == nullptr) {
      st = zbs::kNotSupported;  // an entry vanished during the walk
      break;
    }
    // Field and row are kept as numbers because deleting the details or storing may change the
    // entry list; the entry is fetched again by index after each such step.
    const std::uint16_t field = entry->GetFieldNumber();
    const std::uint16_t row = entry->GetRow();
    if (!IsFormSetLoading()) {
      zbsStatus ignored = 0;
      ztfFormBase* details = FindSupportingDetails(field, row, &ignored);
      if (details != nullptr) details->Delete(&ignored);
    }
    entry = m_values->GetAt(i);
    if (!HoldsValue(entry)) continue;
    // A reference loses the referenced form's link first, which empties the
    // field; a value left without a link is cleared like any other.
    if (entry->GetValue().GetType() == zfd::kTypeFormRef) st = SetReference(field, row, nullptr);
    if (st == 0 && HoldsValue(m_values->GetAt(i))) {
      // Flags of 0 under full masks also remove overrides, and release is on so that stored texts
      // are freed.
      st = StoreValueCore(field, row, nullptr, 0, nullptr, 0, true, true, 0xFFFF, 0xFF, true);
    }
  }
  (void)Unlock();  // giving back the lock taken above cannot fail
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  return st;
}

// True if this form or a form below it holds an entered value or an override. A failed lock sets
// the status, unless it already holds an error, and the search still goes on in the children of
// the other forms.
bool ztfForm::HasEnteredData(zbsStatus* status) {
  // Values that cannot be locked cannot be read: the failure is the answer.
  if (Lock() != 0) {
    if (status != nullptr && *status == 0) *status = zfd::kHeapLockFailed;
    return false;
  }
  bool entered = false;
  for (std::uint16_t i = 0; i < m_values->GetCount() && !entered; ++i) {
    ztfField* entry = m_values->GetAt(i);
    // A count only mirrors its members, and they are examined themselves.
    if (entry == nullptr || entry->GetValue().GetType() == zfd::kTypeSmallInt2) continue;
    const std::uint16_t flags = entry->GetFlags();
    entered = ((flags & ztfEntryFlag::kHasValue) != 0 && (flags & ztfEntryFlag::kCalculated) == 0) ||
              (flags & ztfEntryFlag::kOverride) != 0;
  }
  (void)Unlock();  // giving back the lock taken above cannot fail
  for (std::uint16_t i = 0; i < GetChildCount() && !entered; ++i) entered = GetChildAt(i)->HasEnteredData(status);
  return entered;
}

// Asks for the cell only once the field is known to have an entry. A status already set on entry
// is kept and gives null.
zfdValueCell* ztfForm::GetFieldCell(zbsStatus* status, std::uint16_t field, std::uint16_t row, bool /*any*/) {
  if (*status != 0) return nullptr;
  if (GetField(status, field, row, false) == nullptr || *status != 0) return nullptr;
  return GetValueCell(status, field, row, false);
}

std::uint16_t ztfForm::HasEntries(zbsStatus* status, std::uint16_t mode) {
  if (*status != 0) return 0;
  if ((*status = Lock()) != 0) return 0;
  bool found = false;
  for (std::uint16_t i = 0; i < m_values->GetCount() && !found; ++i) {
    ztfField* entry = m_values->GetAt(i);
    if (entry == nullptr || !entry->HasValue()) continue;
    const std::uint16_t flags = entry->GetFlags();
    // False only for a value that is calculated and not overridden. Mode 1 also accepts such a
    // value when it carries the estimate mark.
    found = (flags & (ztfEntryFlag::kCalculated | ztfEntryFlag::kOverride)) != ztfEntryFlag::kCalculated ||
            (mode == 1 && (entry->GetValue().GetFlags() & zfd::kFlagEstimate) != 0);
  }
  *status = Unlock();
  return found && *status == 0 ? 1 : 0;
}

// Looks at this form only, not at its children, and also counts values that come from details.
// Mode 1 leaves out the field that names the form, so a form with just a title or copy name counts
// as empty.
bool ztfForm::HasEnteredDataBesides(zbsStatus* status, std::uint16_t mode) {
  std::uint16_t naming = 0;
  if (mode == 1) {
    naming = GetKind() == zfdFormDef::kSupportingDetails ? FindFieldNumber(kTitleFieldKey, nullptr)
                                                         : GetCopyNameField();
  }
  if (Lock() != 0) {
    if (status != nullptr && *status == 0) *status = zfd::kHeapLockFailed;
    return false;
  }
  bool entered = false;
  for (std::uint16_t i = 0; i < m_values->GetCount() && !entered; ++i) {
    ztfField* entry = m_values->GetAt(i);
    if (entry == nullptr || entry->GetValue().GetType() == zfd::kTypeSmallInt2) continue;
    // A naming field of 0 means there is none, and nothing is left out.
    if (naming != 0 && entry->GetFieldNumber() == naming) continue;
    const std::uint16_t flags = entry->GetFlags();
    entered = ((flags & ztfEntryFlag::kHasValue) != 0 && (flags & ztfEntryFlag::kCalculated) == 0) ||
              (flags & (ztfEntryFlag::kFromDetails | ztfEntryFlag::kOverride)) != 0;
  }
  (void)Unlock();  // giving back the lock taken above cannot fail
  return entered;
}

bool ztfForm::HasNoMarkedValues() {
  // Values that cannot be locked cannot be shown free of marks.
  if (Lock() != 0) return false;
  bool marked = false;
  for (std::uint16_t i = 0; i < m_values->GetCount() && !marked; ++i) {
    ztfField* entry = m_values->GetAt(i);
    marked = entry != nullptr && (entry->GetValue().GetFlags() & (zfd::kFlagEstimate | zfd::kFlagError)) != 0;
  }
  (void)Unlock();  // giving back the lock taken above cannot fail
  return !marked;
}

// False when m_porField is 0, when the field has no entry and when its value is 0.
bool ztfForm::IsPorSet(zbsStatus* status) {
  if (m_porField == 0) return false;
  return PayloadOf(GetField(status, m_porField, 0, false)) != 0;
}
