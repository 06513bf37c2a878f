// zcvRowMerger copies a table of a source form into a table of a target
// form that may hold an earlier copy, so that the cells the user added to
// the target rows stay with the source rows they came from, even when rows
// were inserted in the source before them or deleted since.
//
// Each source row keeps a zcvPersistentRecordOrder (the target row it went
// to) on the source table's first field, each target row a
// zcvPersistentElement (the source row it came from) on the target table's
// first field, both naming the other side's form set and first-field key.
//
// Use: make the merger (the tables by their keys), Prepare (the target
// table's cells are taken out and kept), CopyColumn for each column to
// bring (written at the source row under the transfer rules), then Finish:
// each kept cell goes back to the row its source row now has (a cell of a
// source row that is gone to the table's first free row, all cells of one
// old row together), the forms and objects hanging on moved rows follow,
// the details of copied cells are carried along (zcvCopyDetails), and the
// records of both sides are renumbered.
//
// The source is last year's form (zcvSourceForm) or a form of this year's
// model (a transfer from another return of this program).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "import/engine/zcvTransfer.h"
#include "returnmodel/model/ztfFormRows.h"

class ztfAbstractForm;
class ztfForm;
class zcvSourceForm;
class zcvPersistentElement;
class zcvPersistentRecordOrder;

class zcvRowMerger {
 public:
  // The tables of the source and target forms by their keys: 213
  // (zfd::kFieldNotFound) when either form has no such table.
  zcvRowMerger(zbsStatus* status, ztfAbstractForm* source, ztfForm* target, const zbsId8& targetTable,
               const zbsId8& sourceTable, const zcvTransferState& state);
  ~zcvRowMerger();
  zcvRowMerger(const zcvRowMerger&) = delete;
  zcvRowMerger& operator=(const zcvRowMerger&) = delete;

  // Takes the target table's cells out of the form and keeps them.
  ZBS_NODISCARD zbsStatus Prepare();
  // Brings one column: every source cell of the source column to the same
  // row of the target column, with `mark` or-ed into its flags.
  ZBS_NODISCARD zbsStatus CopyColumn(const zbsId8& targetColumn, const zbsId8& sourceColumn, std::uint16_t mark);
  // Puts the kept cells back where their rows went and renumbers the
  // records; the first failing status stops it.
  ZBS_NODISCARD zbsStatus Finish();

  std::uint16_t GetHighestCopied() const { return m_highest; }

 private:
  struct Side;
  struct SavedCell {
    std::string text;
    std::uint8_t type = 0;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    std::uint16_t flags = 0;
    std::uint16_t newRow = 0;
  };
  struct PendingDetails {
    std::uint16_t sourceField, targetField, row;
  };

  // The first free row of the target table: no column holds a value there.
  std::uint16_t FirstFreeRow();
  ZBS_NODISCARD zbsStatus ApplyMoves();
  ZBS_NODISCARD zbsStatus RenumberSource(std::map<std::uint16_t, std::vector<std::uint16_t>>* movedTo);
  ZBS_NODISCARD zbsStatus RenumberTarget();

  std::unique_ptr<Side> m_source;
  ztfForm* m_target;
  zcvTransferState m_state;
  std::uint16_t m_targetTable = 0;
  std::uint16_t m_targetFirst = 0;
  std::uint16_t m_targetLast = 0;
  std::uint16_t m_targetMaxRows = 0;
  zbsId8 m_targetTableKey;
  zbsId8 m_targetFirstKey;
  std::vector<SavedCell> m_saved;
  std::vector<zcvPersistentRecordOrder*> m_sourceRecords;  // by row
  std::vector<zcvPersistentElement*> m_targetRecords;      // by row
  std::vector<std::uint16_t> m_copiedColumns;
  // Row moves per target field, and for the whole table.
  std::map<std::uint16_t, std::vector<ztfRowMove>> m_fieldMoves;
  std::vector<ztfRowMove> m_tableMoves;
  std::vector<PendingDetails> m_details;
  std::uint16_t m_highest = 0;
};
