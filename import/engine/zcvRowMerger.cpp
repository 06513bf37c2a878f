/*
 * Copies the columns of a source table into a target table again while keeping what the target
 * held besides. The constructor finds both tables and their pairing records, Prepare sets the
 * target's cells aside and blanks them, CopyColumn writes source row n to target row n, and Finish
 * puts the kept cells back beside the source rows they belonged to. The calls must come in that
 * order: Prepare after a CopyColumn would set aside the new values, and Finish relies on the
 * columns, highest row and details noted by CopyColumn. Finish then moves attached objects and
 * renumbers the records for the next transfer.
 */
#include "import/engine/zcvRowMerger.h"

#include <algorithm>

#include "formlib/status.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormLock.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// One value of a source column with its row. The value is borrowed from the source form's cell and
// must not be freed.
struct SourceCell {
  std::uint16_t row;
  const zfdValueCell* value;
};

// The text form in which Prepare keeps a value, to be parsed again in Finish. A value that cannot
// be formatted gives an empty text.
std::string TextOf(const zfdValueCell& cell) {
  zbsString text;
  if (cell.Format(text, 3) != 0 || text.GetText() == nullptr) return "";
  return text.GetText();
}

// The records of a class on a field of a form, paired with the other side.
template <class Record>
zbsStatus CollectRecords(ztfFormNode* form, std::uint16_t field, const char* otherSet, const zbsId8& otherKey,
                         std::vector<Record*>* out) {
  // The list holds the objects of all fields of the form, so field number, class and pairing are
  // tested here.
  zbsObArray* objects = form->GetFieldObjectList();
  zbsStatus st = zbs::Try([&] {
    for (std::uint16_t i = 0; objects != nullptr && i < objects->GetCount(); ++i) {
      auto* record = dynamic_cast<Record*>(objects->GetAt(i));
      if (record != nullptr && record->GetFieldNumber() == field && record->Pairs(otherSet, otherKey))
        out->push_back(record);
    }
  });
  // The renumbering walks the records by ascending row. The stable sort keeps list order among
  // records on one row, so the first of them is the one that gets renumbered.
  std::stable_sort(out->begin(), out->end(), [](const Record* a, const Record* b) { return a->GetRow() < b->GetRow(); });
  return st;
}

template <class Record>
Record* NewRecord(zbsStatus* status, ztfFormNode* form, std::uint16_t field, std::uint16_t row, const char* otherSet,
                  const zbsId8& otherKey, std::uint16_t mapped) {
  std::unique_ptr<Record> made = zbs::New<Record>(status, status, form, field, row);
  // A null result does not always come with a status, so one is supplied; callers look only at the
  // status.
  if (made == nullptr && *status == 0) *status = zbs::kNoMemory;
  if (*status != 0) return nullptr;
  Record* record = made.release();  // the field's object list owns it
  *status = zbs::Try([&] { record->SetOther(otherSet, otherKey); });
  record->mapped = mapped;
  return record;
}

}  // namespace

// The source form as the merger reads it: last year's form by the package's
// field positions, or a form of this year's model by its field numbers.
struct zcvRowMerger::Side {
  ztfAbstractForm* form = nullptr;
  // After a successful construction exactly one of old and current is set, and the methods choose
  // their way by testing old.
  zcvSourceForm* old = nullptr;
  ztfForm* current = nullptr;
  std::string setName;
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  // Key of the table's first field. The pairing records name the table by this key, not by the
  // table key used to look it up.
  zbsId8 firstKey;

  // Fills first, last and firstKey. For a form of this year's model the caller must hold the
  // definition lock; last year's form is answered from its name entry alone.
  zbsStatus FindTable(const zbsId8& key) {
    if (old != nullptr) {
      const zfdNameTableEntry* entry = old->GetNameEntry();
      if (entry == nullptr) return zfd::kFieldNotFound;
      for (const zfdNameTableEntry::Table& table : entry->tables) {
        // Field positions count from 1, so the first field is read at index first - 1: position 7
        // is fields[6]. The range test keeps a position of 0 or past the list from being used.
        if (table.key == key && table.first >= 1 && table.first <= entry->fields.size()) {
          first = table.first;
          last = table.last;
          firstKey = entry->fields[table.first - 1];
          return zbs::kOk;
        }
      }
      return zfd::kFieldNotFound;
    }
    std::uint16_t table = 0;
    zbsStatus st = current->FindTableByKey(key, &table);
    ztfTableShape shape;
    if (st != 0) return st;
    if (!current->GetTableShape(table, &shape)) return zfd::kFieldNotFound;
    first = shape.first;
    last = shape.last;
    current->GetFieldKey(first, &firstKey);
    return zbs::kOk;
  }

  std::uint16_t FieldOf(const zbsId8& key) {
    if (old != nullptr) return old->FieldOfKey(key);
    zbsStatus st = 0;
    return current->FindFieldNumber(key, &st);
  }

  std::uint8_t TypeOf(std::uint16_t field) {
    if (old != nullptr) {
      for (std::uint16_t i = 0; i < old->GetCellCount(); ++i) {
        const ztfField* cell = old->GetCellAt(i);
        if (cell != nullptr && cell->GetFieldNumber() == field) return cell->GetValue().GetType();
      }
      return 0;
    }
    zbsStatus st = 0;
    return current->GetFieldType(&st, field);
  }

  // The cells of a column that hold values, by row.
  zbsStatus Cells(std::uint16_t field, std::vector<SourceCell>* out) {
    ztfFormLock lock(current);
    // For last year's form current is null, and the lock's status is then of no interest.
    if (current != nullptr && lock.GetStatus() != 0) return lock.GetStatus();
    zbsStatus walked = 0;
    zbsStatus st = zbs::Try([&] {
      if (old != nullptr) {
        for (std::uint16_t i = 0; i < old->GetCellCount(); ++i) {
          const ztfField* cell = old->GetCellAt(i);
          if (cell != nullptr && cell->GetFieldNumber() == field && cell->HasValue() && cell->GetRow() != 0)
            out->push_back({cell->GetRow(), &cell->GetValue()});
        }
        return;
      }
      // The walk ends at the first entry that cannot be fetched, and its status is passed on
      // below. Cells on row 0 are left out because table rows start at 1.
      for (std::uint16_t i = 0; i < current->GetEntryCount() && walked == 0; ++i) {
        const ztfField* entry = current->GetEntryAt(&walked, i);
        if (entry != nullptr && entry->GetFieldNumber() == field && entry->HasValue() && entry->GetRow() != 0)
          out->push_back({entry->GetRow(), &entry->GetValue()});
      }
    });
    // A failure of the collecting itself takes precedence over one met in the walk.
    if (st == 0) st = walked;
    std::sort(out->begin(), out->end(), [](const SourceCell& a, const SourceCell& b) { return a.row < b.row; });
    return st;
  }
};

zcvRowMerger::zcvRowMerger(zbsStatus* status, ztfAbstractForm* source, ztfForm* target, const zbsId8& targetTable,
                           const zbsId8& sourceTable, const zcvTransferState& state)
    : m_target(target), m_state(state), m_targetTableKey(targetTable) {
  // A failed status on entry is left alone. Whenever the status is not 0 afterwards, the object is
  // only partly set up and must not be used.
  if (*status != 0) return;
  if (source == nullptr || target == nullptr || target->GetFormSet() == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  m_source = zbs::New<Side>(status);
  if (*status != 0) return;
  m_source->form = source;
  m_source->old = dynamic_cast<zcvSourceForm*>(source);
  // The form is tried as last year's first; only if it is not that is it taken as a form of this
  // year's model.
  m_source->current = m_source->old == nullptr ? ztfForm::AsForm(static_cast<ztfFormSetMember*>(source)) : nullptr;
  if (m_source->old == nullptr && m_source->current == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  ztfAbstractFormSet* sourceSet = m_source->old != nullptr
                                      ? static_cast<ztfAbstractFormSet*>(m_source->old->GetSourceFormSet())
                                      : static_cast<ztfAbstractFormSet*>(m_source->current->GetFormSet());
  if ((*status = zbs::Try([&] { m_source->setName = sourceSet != nullptr ? sourceSet->GetName() : ""; })) != 0) return;

  // Both tables, the definitions locked while they are read.
  {
    // The braces end the lock on the target's definition before the source's is taken.
    ztfDefinitionLock lock(target);
    if ((*status = lock.GetStatus()) != 0) return;
    if ((*status = target->FindTableByKey(targetTable, &m_targetTable)) != 0) return;
    ztfTableShape shape;
    if (!target->GetTableShape(m_targetTable, &shape)) {
      *status = zfd::kFieldNotFound;
      return;
    }
    m_targetFirst = shape.first;
    m_targetLast = shape.last;
    m_targetMaxRows = shape.maxRows;
    target->GetFieldKey(m_targetFirst, &m_targetFirstKey);
  }
  if (m_source->current != nullptr) {
    ztfDefinitionLock lock(m_source->current);
    if ((*status = lock.GetStatus()) != 0) return;
    if ((*status = m_source->FindTable(sourceTable)) != 0) return;
  } else if ((*status = m_source->FindTable(sourceTable)) != 0) {
    return;
  }
  const char* targetSet = target->GetFormSet()->GetName();
  *status = CollectRecords(source, m_source->first, targetSet, m_targetFirstKey, &m_sourceRecords);
  // The two sets mirror each other: records on the source name the target's form set and first
  // field, those on the target name the source's.
  if (*status == 0)
    *status = CollectRecords(target, m_targetFirst, m_source->setName.c_str(), m_source->firstKey, &m_targetRecords);
}

zcvRowMerger::~zcvRowMerger() = default;

// Sets aside each cell of the target table that has a value or flags, then blanks it. Without
// this, FirstFreeRow would take the old rows for occupied, and old values would remain in rows
// that now belong to other source rows.
zbsStatus zcvRowMerger::Prepare() {
  ztfDefinitionLock definition(m_target);
  if (definition.GetStatus() != 0) return definition.GetStatus();
  struct Place {
    std::uint16_t field, row;
  };
  // The cells to blank are gathered first and stored to only after the walk and its form lock have
  // ended, so that storing cannot disturb the walk by index.
  std::vector<Place> places;
  zbsStatus st = 0;
  {
    ztfFormLock lock(m_target);
    if ((st = lock.GetStatus()) != 0) return st;
    zbsStatus walk = 0;
    st = zbs::Try([&] {
      for (std::uint16_t i = 0; i < m_target->GetEntryCount() && walk == 0; ++i) {
        const ztfField* entry = m_target->GetEntryAt(&walk, i);
        if (entry == nullptr || entry->GetFieldNumber() < m_targetFirst || entry->GetFieldNumber() > m_targetLast)
          continue;
        // An entry with neither value nor flags holds nothing to put back.
        if (!entry->HasValue() && entry->GetFlags() == 0) continue;
        SavedCell saved;
        saved.field = entry->GetFieldNumber();
        saved.row = entry->GetRow();
        saved.flags = entry->GetFlags();
        // A cell with flags alone keeps type 0 and an empty text, by which Finish knows that there
        // is no value to rebuild.
        if (entry->HasValue()) {
          saved.type = entry->GetValue().GetType();
          saved.text = TextOf(entry->GetValue());
        }
        m_saved.push_back(std::move(saved));
        places.push_back({entry->GetFieldNumber(), entry->GetRow()});
      }
    });
    if (st == 0) st = walk;
  }
  for (const Place& place : places) {
    // If the collecting failed, this stops before the first cell is blanked, so the table is left
    // as it was.
    if (st != 0) break;
    st = m_target->StoreValue(place.field, place.row, nullptr, 0, nullptr, 0, zcvFlag::kAllButValue, 0);
  }
  return st;
}

// May be called for several columns, after Prepare and before Finish. Rows keep their numbers: a
// value on source row 4 goes to row 4 of the target, which is why Finish moves the kept cells and
// not the copied ones.
zbsStatus zcvRowMerger::CopyColumn(const zbsId8& targetColumn, const zbsId8& sourceColumn, std::uint16_t mark) {
  zbsStatus st = 0;
  const std::uint16_t targetField = m_target->FindFieldNumber(targetColumn, &st);
  // The target column has to lie within the table found by the constructor; a field elsewhere on
  // the form is refused.
  if (targetField == 0 || targetField < m_targetFirst || targetField > m_targetLast) return zfd::kFieldNotFound;
  const std::uint16_t sourceField = m_source->FieldOf(sourceColumn);
  if (sourceField == 0) return zfd::kFieldNotFound;
  const std::uint8_t targetType = m_target->GetFieldType(&st, targetField);
  if (st != 0) return st;
  std::vector<SourceCell> cells;
  if ((st = m_source->Cells(sourceField, &cells)) != 0) return st;
  for (const SourceCell& cell : cells) {
    // A limit of 0 means none. With a limit of 10, row 11 is passed over and does not raise
    // m_highest either.
    if (m_targetMaxRows != 0 && cell.row > m_targetMaxRows) continue;  // beyond this year's table
    zfdValueCell* value = zcvConvertCell(&st, *cell.value, targetType, m_target);
    if (value == nullptr) return st;
    std::uint16_t written = 0;
    if ((st = zcvTransferField(&written, m_target, targetField, cell.row, value, true, mark, true, m_state)) != 0)
      return st;
    // Details are only noted here and copied in Finish, after the old rows and what hangs on them
    // have moved. Cells that were not written get none.
    if (written != 0 && m_source->old != nullptr && m_source->old->FindDetails(sourceField, cell.row) != nullptr) {
      if ((st = zbs::Try([&] { m_details.push_back({sourceField, targetField, cell.row}); })) != 0) return st;
    }
    // Raised even when the cell was not written, since the source row exists all the same. Finish
    // creates pairing records up to this row.
    m_highest = std::max(m_highest, cell.row);
  }
  // Each target column is listed once, also when two source columns go to it, so RenumberSource
  // does not record its moves twice.
  if (std::find(m_copiedColumns.begin(), m_copiedColumns.end(), targetField) == m_copiedColumns.end())
    return zbs::Try([&] { m_copiedColumns.push_back(targetField); });
  return zbs::kOk;
}

// A row is free when no column of the table has a value in it; flags alone do not count. Returns 0
// when the table is full.
std::uint16_t zcvRowMerger::FirstFreeRow() {
  // Without a limit of its own the table is searched up to 0xFFF0 (65520), which ends the loop
  // before the 16-bit row could wrap to 0.
  const std::uint16_t limit = m_targetMaxRows != 0 ? m_targetMaxRows : 0xFFF0;
  for (std::uint16_t row = 1; row <= limit; ++row) {
    bool used = false;
    for (std::uint16_t f = m_targetFirst; f <= m_targetLast && !used; ++f) {
      zbsStatus st = 0;
      const ztfField* entry = m_target->GetField(&st, f, row, false);
      used = entry != nullptr && entry->HasValue();
    }
    if (!used) return row;
  }
  return 0;
}

zbsStatus zcvRowMerger::Finish() {
  zbsStatus st = 0;
  auto copied = [&](std::uint16_t field) {
    return std::find(m_copiedColumns.begin(), m_copiedColumns.end(), field) != m_copiedColumns.end();
  };
  // Per target field, the rows a kept cell was moved to.
  std::map<std::uint16_t, std::vector<std::uint16_t>> movedTo;
  // 1. The kept cells, to the rows their source rows now have.
  std::map<std::uint16_t, std::uint16_t> given;  // old row -> new row of unmatched cells
  // The new row is found through both sets of records. Take a kept cell on row 3 whose target
  // record maps to 3: if the source record with mapped row 3 now sits on row 2, the cell goes to
  // row 2, beside the values copied from there.
  for (SavedCell& saved : m_saved) {
    // Without a target record on its row, the cell is looked up by its own row number.
    std::uint16_t key = saved.row;
    for (const zcvPersistentElement* record : m_targetRecords) {
      if (record->GetRow() == saved.row) {
        key = record->mapped;
        break;
      }
    }
    zcvPersistentRecordOrder* match = nullptr;
    for (zcvPersistentRecordOrder* record : m_sourceRecords) {
      // Mapped row 0 means that a record is paired with nothing, so a key of 0 must not match it.
      if (key != 0 && record->mapped == key) {
        match = record;
        break;
      }
    }
    std::uint16_t newRow = 0;
    // A source row above m_highest gave no value in this run, so its kept cells are treated like
    // those without a match.
    if (match != nullptr && match->GetRow() <= m_highest) {
      newRow = match->GetRow();
    } else {
      if (match != nullptr) match->Remap(0);  // its source row is gone
      // Cells from the same old row must stay together. The first one picks a free row and the
      // others find it in the map, also after Remap(0) has made their source record unmatchable.
      const auto found = given.find(saved.row);
      if (found != given.end()) {
        newRow = found->second;
      } else {
        newRow = FirstFreeRow();
        if (newRow == 0) return ztf::kCopyLimit;
        if ((st = zbs::Try([&] { given[saved.row] = newRow; })) != 0) return st;
      }
    }
    saved.newRow = newRow;
    // A value an earlier transfer wrote into a column this run copied again
    // is replaced by this run's value, not put back over it.
    if ((saved.flags & m_state.mark) != 0 && copied(saved.field)) continue;
    zfdValueCell* value = nullptr;
    // A cell that had only flags is put back with a null value.
    if (!saved.text.empty() || saved.type != 0) {
      value = AllocValueCell();
      if (value == nullptr) return zbs::kNoMemory;
      value->Init(saved.type, 0, 0);
      zbsString parsed;
      if ((st = parsed.SetText(saved.text.c_str())) == 0)
        st = value->ParseText(saved.type, parsed, m_target->GetValueHeapIndex());
      if (st != 0) {
        // Until it is handed to zcvTransferField, the new cell belongs to this loop and has to be
        // freed on failure.
        FreeValueCell(value);
        return st;
      }
    }
    std::uint16_t written = 0;
    if ((st = zcvTransferField(&written, m_target, saved.field, newRow, value, true, saved.flags, false, m_state)) != 0)
      return st;
    if (newRow != saved.row) {
      st = zbs::Try([&] {
        m_fieldMoves[saved.field].push_back({saved.row, newRow});
        // One move for each old row is enough for the table, however many of its cells have moved.
        if (std::none_of(m_tableMoves.begin(), m_tableMoves.end(),
                         [&](const ztfRowMove& m) { return m.from == saved.row; }))
          m_tableMoves.push_back({saved.row, newRow});
        movedTo[saved.field].push_back(newRow);
      });
      if (st != 0) return st;
    }
  }
  // 2. The source records, renumbered by their rows.
  if ((st = RenumberSource(&movedTo)) != 0) return st;
  // 3. Forms and objects hanging on moved rows follow them.
  if ((st = ApplyMoves()) != 0) return st;
  // 4. The details of the copied cells.
  bool lost = false;
  for (const PendingDetails& pending : m_details) {
    const ztfField* entry = m_target->GetField(&st, pending.targetField, pending.row, false);
    // A failed lookup of the cell is not an error here; the copy below decides.
    st = 0;
    // The cell no longer carries this transfer's mark, so its value is not the copied one and the
    // source's details do not belong to it.
    if (entry != nullptr && !entry->HasAllFlags(m_state.mark)) continue;
    st = zcvCopyDetails(m_source->old, pending.sourceField, pending.row, m_target, pending.targetField, pending.row,
                        m_state);
    if (st == zfd::kFieldNotFound) {
      // Details without a matching field do not stop the rest. The loss is reported only after the
      // target records are renumbered.
      lost = true;
    } else if (st != 0) {
      return st;
    }
  }
  // 5. The target records.
  if ((st = RenumberTarget()) != 0) return st;
  return lost ? zfd::kFieldNotFound : zbs::kOk;
}

// Brings the source records to one for each row from 1 to m_highest, mapped to that same row. With
// records on rows 1 and 4 and a highest row of 5, row 1 is remapped, 2 and 3 are made, 4 is
// remapped, and the last call makes 5.
zbsStatus zcvRowMerger::RenumberSource(std::map<std::uint16_t, std::vector<std::uint16_t>>* movedTo) {
  zbsStatus st = 0;
  const char* targetSet = m_target->GetFormSet()->GetName();
  std::uint16_t i = 1;
  // Makes records for the rows from i up to the given one and leaves i behind them, never going
  // past m_highest.
  auto addMissing = [&](std::uint16_t upTo) -> zbsStatus {
    for (; i <= upTo && i <= m_highest; ++i) {
      zbsStatus made = 0;
      NewRecord<zcvPersistentRecordOrder>(&made, m_source->form, m_source->first, i, targetSet, m_targetFirstKey, i);
      if (made != 0) return made;
    }
    return zbs::kOk;
  };
  for (zcvPersistentRecordOrder* record : m_sourceRecords) {
    const std::uint16_t row = record->GetRow();
    if (row > m_highest) {
      // Its row got nothing in this run, so it is paired with no target row from now on.
      record->Remap(0);
      continue;
    }
    if (row < i) continue;  // a second record on a row already numbered
    if ((st = addMissing(static_cast<std::uint16_t>(row - 1))) != 0) return st;
    const std::uint16_t before = record->mapped;
    // The source row has changed its place since the last transfer, so what hangs on the copied
    // columns must follow: mapped 3 on row 2 adds a move from 3 to 2.
    if (before != 0 && before != row) {
      for (std::uint16_t column : m_copiedColumns) {
        const std::vector<std::uint16_t>& moved = (*movedTo)[column];
        // A kept cell of this column has already been moved to the row and has noted its own move.
        if (std::find(moved.begin(), moved.end(), row) != moved.end()) continue;
        if ((st = zbs::Try([&] { m_fieldMoves[column].push_back({before, row}); })) != 0) return st;
      }
    }
    record->Remap(row);
    i = static_cast<std::uint16_t>(row + 1);
  }
  return addMissing(m_highest);
}

// The same walk for the target's records. Row n now comes from source row n, so the mapped row is
// the record's own; no previous row is kept on this side.
zbsStatus zcvRowMerger::RenumberTarget() {
  const char* sourceSet = m_source->setName.c_str();
  std::uint16_t i = 1;
  auto addMissing = [&](std::uint16_t upTo) -> zbsStatus {
    for (; i <= upTo && i <= m_highest; ++i) {
      zbsStatus made = 0;
      NewRecord<zcvPersistentElement>(&made, m_target, m_targetFirst, i, sourceSet, m_source->firstKey, i);
      if (made != 0) return made;
    }
    return zbs::kOk;
  };
  // New records are attached to the form but not added to this vector, so the loop sees only those
  // found by the constructor.
  for (zcvPersistentElement* record : m_targetRecords) {
    const std::uint16_t row = record->GetRow();
    if (row > m_highest) {
      // Nothing was copied to this row, so a later transfer must not link it to a source row.
      record->mapped = 0;
      continue;
    }
    if (row < i) continue;
    const zbsStatus st = addMissing(static_cast<std::uint16_t>(row - 1));
    if (st != 0) return st;
    record->mapped = row;
    i = static_cast<std::uint16_t>(row + 1);
  }
  return addMissing(m_highest);
}

zbsStatus zcvRowMerger::ApplyMoves() {
  // Field by field: the details forms and the objects of the moved rows,
  // all found before any moves, so that each moves once.
  for (const auto& entry : m_fieldMoves) {
    // Named copies: a lambda may not capture a structured binding here.
    const auto field = entry.first;
    const auto& moves = entry.second;
    struct Found {
      ztfForm* details;
      zccPersistentBase* object;
      std::uint16_t row;
    };
    // With moves 1 to 2 and 2 to 3, moving at once would carry an object from row 1 on to row 3.
    // Finding all of them first takes it to row 2 only.
    std::vector<Found> found;
    zbsObArray* objects = m_target->GetFieldObjectList();
    zbsStatus st = zbs::Try([&] {
      for (const ztfRowMove& move : moves) {
        zbsStatus ignored = 0;
        if (ztfForm* details = ztfForm::AsForm(m_target->FindSupportingDetails(field, move.from, &ignored)))
          found.push_back({details, nullptr, move.to});
        for (std::uint16_t i = 0; i < objects->GetCount(); ++i) {
          auto* object = static_cast<zccPersistentBase*>(objects->GetAt(i));
          // The pairing records stay on their rows: they are renumbered.
          if (object == nullptr || dynamic_cast<zcvRowRecord*>(object) != nullptr) continue;
          if (object->GetFieldNumber() == field && object->GetRow() == move.from)
            found.push_back({nullptr, object, move.to});
        }
      }
    });
    if (st != 0) return st;
    for (const Found& f : found) {
      if (f.details != nullptr) {
        // A details form follows by a change of its parent field and row; other objects are
        // attached anew at the target row.
        f.details->SetParentField(field, f.row);
      } else {
        f.object->Attach(&st, nullptr, nullptr, m_target, field, f.row);
        if (st != 0) return st;
      }
    }
  }
  // The whole table: the copies that follow its rows.
  const zbsStatus st = m_target->ReassignRowCopies(m_targetTable, m_tableMoves);
  // kNotFound is not treated as an error for the move of the row copies; any other status goes
  // back to Finish.
  return st == zfd::kNotFound ? zbs::kOk : st;
}
