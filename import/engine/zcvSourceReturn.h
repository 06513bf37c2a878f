// Last year's return read without last year's library. zcvSourceReturn (on
// the return base) reads the stored form-set records of a return file into
// zcvSourceFormSet objects (on the abstract form set), whose forms are
// zcvSourceForm objects (on the abstract form): each holds its cells by the
// field positions of its entry in the source side of a conversion package
// (zcvNameTables), so that a form and a field are named as the package
// names them, whatever numbers last year's library gave them.
//
// Reading a form: the record's values and texts are read with the return
// model's own readers; each cell that holds a value goes by its stored field
// number through the record's own field-name table to its key, and by the
// key to its position in the form's name entry; a key the entry does not
// list drops the cell. Dates with two-digit years get "19" (below). Child
// forms (supporting details) are read as children of their parent's cell.
//
// Writing: a conversion may write into source forms (SetCell, StoreValue,
// new forms and detail forms) and write the form set back as a form-set
// record in the return model's layout. Only the cells to be transferred
// (flag 2) are written with flags: the conversion's transfer mark with
// flag 1 (and 0x100 in an update); the others go with flags 0 and so do
// not read back. Cell records carry a cell between forms by its field key
// and row label (NextExportCell, ImportCell).
//
// A return file is outside input: every count, length and offset is bound
// by the bytes present (the readers of the return model check them), child
// forms nest at most 16 deep, and a damaged file answers ztf::kBadSection
// (507), kBadRecordTag (510) or kBadDataVersion (511).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formlib/zfdTextHeap.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsPtrArray.h"
#include "import/engine/zcvNameTables.h"
#include "returnmodel/model/ztfFieldValueTable.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormRows.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfTaxReturn.h"

class zfdFormDefBase;
class zfdValueCell;
class zcvSourceFormSet;
class zcvSourceReturn;

// Cell flags of a source cell.
namespace zcvCellFlag {
inline constexpr std::uint16_t kHasValue = 1;
inline constexpr std::uint16_t kTransfer = 2;     // to be transferred
inline constexpr std::uint16_t kHasDetails = 0x10;
}  // namespace zcvCellFlag

// Row labels of a table whose name entry gives the row-label byte `base`:
// a digit '1'-'9' numbers the rows from that digit, any other byte letters
// them from it ('a' labels row 1 "a", row 2 "b"). The row a label names (0
// for none: an empty label, one before the base, a letter label of a digit
// base); the label of a row (the number for a digit base, else the letter
// base + row - 1, "5" past "z"; "" for row 0).
std::uint16_t zcvRowOfLabel(std::uint8_t base, std::string_view label);
std::string zcvLabelOfRow(std::uint8_t base, std::uint16_t row);

class zcvSourceForm : public ztfAbstractForm {
 public:
  static constexpr std::uint16_t kMaxNesting = 16;

  // An empty form of the form set, for reading (the form set owns it).
  explicit zcvSourceForm(zcvSourceFormSet* formSet);
  // A new form of the package's form `nameIndex` (zcvSourceFormSet::NewForm
  // and AddDetails make them): its key and kind come from the name entry,
  // its serial from the form set; 118 when the package does not list the
  // form.
  ZBS_NODISCARD zbsStatus TakeNameIndex(std::uint16_t nameIndex);
  ~zcvSourceForm() override;

  // --- identity
  zbsId8 GetNameKey() override { return m_key; }
  std::uint32_t GetSerial() override { return m_serial; }
  std::uint16_t GetKind() override { return m_kind; }
  std::uint16_t GetCopyNumber() override { return m_copy; }
  void SetCopyNumber(std::uint16_t copy) override { m_copy = copy; }
  // The form's index in the package's source names (zcvNameTables::kNoIndex
  // when the package does not list the form).
  std::uint16_t GetNameIndex() const { return m_nameIndex; }
  const zfdNameTableEntry* GetNameEntry() const { return m_entry; }
  // The index of the form's text heap in the process-wide table.
  std::uint16_t GetTextHeapIndex() const { return m_heapIndex; }
  zcvSourceFormSet* GetSourceFormSet() const { return m_formSet; }
  zcvSourceForm* GetParent() const { return m_parent; }
  // The position of the parent's cell this detail form hangs on, and its row.
  std::uint16_t GetParentField() const { return m_parentField; }
  std::uint16_t GetParentRow() const { return m_parentRow; }
  std::uint16_t GetChildCount() const { return static_cast<std::uint16_t>(m_children.size()); }
  zcvSourceForm* GetChildAt(std::uint16_t index) const {
    return index < m_children.size() ? m_children[index] : nullptr;
  }
  // The child of kind 8 on a cell, or null.
  zcvSourceForm* FindDetails(std::uint16_t field, std::uint16_t row) const;
  // Takes a child out of the children (the form set deletes it).
  void ForgetChild(zcvSourceForm* child);

  // --- cells, by field position (from 1) in the name entry
  // The cell of a field and row, or null.
  const ztfField* GetCell(std::uint16_t field, std::uint16_t row);
  std::uint16_t GetCellCount() const { return m_cells.GetCount(); }
  // The cell at an index of the store (empty slots give null).
  const ztfField* GetCellAt(std::uint16_t index);
  // The position of a field key, 0 when the entry does not list it.
  std::uint16_t FieldOfKey(const zbsId8& key) const;
  // Row labels and counts of a table field (by position); 0 outside a table.
  std::uint16_t GetRowCount(std::uint16_t field);
  // The row a label names in the table of the field, and a row's label
  // there (outside a table: the label as a number, the row's number).
  std::uint16_t RowOfLabel(std::uint16_t field, std::string_view label) const;
  std::string LabelOfRow(std::uint16_t field, std::uint16_t row) const;
  std::uint16_t GetFirstFreeRow(std::uint16_t field);
  std::uint16_t GetUsedRowCount(std::uint16_t field);

  // --- writing into the form
  // Stores a copy of the value at the field (a position of the name entry)
  // and row with flag 2 (to be transferred) and the given flags; without a
  // value the cell's value and flags 1 and 2 are removed. 213 for a field
  // the entry does not list.
  ZBS_NODISCARD zbsStatus SetCell(std::uint16_t field, std::uint16_t row, const zfdValueCell* value,
                                  std::uint16_t flags);
  // A new detail form of the package's form `nameIndex` hanging on the cell
  // (field, row): copy `copy`, or with 0 one above the children of that key.
  zcvSourceForm* AddDetails(zbsStatus* status, std::uint16_t nameIndex, std::uint16_t copy, std::uint16_t field,
                            std::uint16_t row);
  // The flags a cell to be transferred is written with: the conversion's
  // transfer mark with flag 1, and 0x100 in an update.
  std::uint16_t GetWrittenFlags() const;
  // Cell records: the next cell after *walk (0 starts) that carries flag 2
  // as {field key, row label, value, written flags}; false at the end. The
  // value stays the form's while the cell is unchanged.
  bool NextExportCell(std::uint16_t* walk, ztfDisplayEntry* record);
  // Stores a cell record's value: the field by its key (213 when the entry
  // does not list it), the row by its label (a label that names no row of
  // the field's table: 213 as well).
  ZBS_NODISCARD zbsStatus ImportCell(const ztfDisplayEntry& record);

  // --- the abstract form
  ZBS_NODISCARD zbsStatus ReadForm(zbsStreamReader* reader) override;
  // The form's record in the return model's layout, its detail forms
  // inside it: cells to be transferred carry the written flags, every
  // other cell flags 0 (and so does not read back); the field names are
  // the keys of the marked cells. The cells keep their own flags.
  ZBS_NODISCARD zbsStatus WriteForm(zbsStream* stream) override;
  void Remove() override;
  std::uint16_t GetSharingClass() override { return 0; }
  void RefreshBackReferences() override {}
  int CompareOrder(ztfFormSetMember* other) override;
  void GetCurrentPosition(std::uint16_t* field, std::uint16_t* row) override;
  ZBS_NODISCARD zbsStatus Initialize(const zbsId8& nameKey, std::uint16_t copy, std::uint16_t flag) override;
  void Teardown() override {}
  bool HasFieldEntry(std::uint16_t field) override;
  ZBS_NODISCARD zbsStatus LockForm() override { return zbs::kOk; }
  // A text into row 0 of the field as a text cell, to be transferred; an
  // empty text removes the value.
  ZBS_NODISCARD zbsStatus StoreValue(std::uint16_t field, const char* text) override;
  ztfFormSetNode* GetFormSetNode() override { return nullptr; }
  ztfFormNode* GetParentNode() override { return m_parent; }
  const zfdFormDef* GetFormDefinition() override { return nullptr; }
  zbsObArray* GetFormObjectList() override { return &m_objects; }
  zbsObArray* GetFieldObjectList() override { return &m_objects; }
  ztfEventHub* GetEventHub() override { return nullptr; }

 private:
  // Reads the record's values into the store, by their stored numbers.
  ZBS_NODISCARD zbsStatus ReadValues(zbsStreamReader* reader, ztfFieldValueTable* stored);
  ZBS_NODISCARD zbsStatus ReadChildren(zbsStreamReader* reader);
  // Moves the stored cells to the entry's positions through the key map.
  ZBS_NODISCARD zbsStatus MapCells(ztfFieldValueTable* stored, const ztfFieldNameTable& names);
  void TakeEntry();
  const zfdNameTableEntry::Table* TableOf(std::uint16_t field) const;

  zcvSourceFormSet* m_formSet;
  zcvSourceForm* m_parent = nullptr;
  std::vector<zcvSourceForm*> m_children;  // owned by the form set
  zbsId8 m_key;
  std::uint32_t m_serial = 0;
  std::uint16_t m_copy = 0;
  std::uint16_t m_kind = 0;
  std::uint16_t m_nameIndex = zcvNameTables::kNoIndex;
  const zfdNameTableEntry* m_entry = nullptr;
  zbsId8 m_parentFieldKey;
  std::uint16_t m_parentField = 0;
  std::uint16_t m_parentRow = 0;
  ztfFieldValueTable m_cells;
  zfdTextHeap m_heap{512, 512, 64, 64};
  std::uint16_t m_heapIndex = 0xFFFF;
  zbsObArray m_objects;
};

class zcvSourceFormSet : public ztfAbstractFormSet {
 public:
  // A form set of the return for the package `programId` of the target
  // definition: it joins the return's list (which owns it from then on; 3
  // when it cannot) and opens its source names (zbs::kNotFound without a
  // definition, else the name tables' status).
  zcvSourceFormSet(zbsStatus* status, zfdFormDefBase* definition, std::uint16_t programId, zcvSourceReturn* ret);
  // Leaves the return's list.
  ~zcvSourceFormSet() override;

  const char* GetName() const override { return m_name.c_str(); }
  ZBS_NODISCARD zbsStatus Rename(const char* name) override;
  std::uint32_t NextSerial() override { return ++m_serial; }
  void RaiseSerial(std::uint32_t n) override {
    if (n > m_serial) m_serial = n;
  }
  ztfFormSetMember* CreateForm(zbsStatus* status) override;
  ztfTaxReturnBase* GetReturn() const override;
  ztfFormSetMember* FindFormMatching(const zbsId8& nameKey, std::uint32_t serial) const override;
  std::uint16_t GetFormCount() const override { return static_cast<std::uint16_t>(m_forms.size()); }
  ztfFormSetMember* GetFormAt(std::uint16_t index) const override { return GetSourceFormAt(index); }
  ZBS_NODISCARD zbsStatus WriteText(zbsStream*, std::uint16_t, std::uint16_t, std::uint16_t) override {
    return zbs::kNotSupported;
  }

  zcvSourceForm* GetSourceFormAt(std::uint16_t index) const {
    return index < m_forms.size() ? m_forms[index].get() : nullptr;
  }
  // The form of a name index and copy, or null.
  zcvSourceForm* FindForm(std::uint16_t nameIndex, std::uint16_t copy) const;
  // The form of a name index and copy; with `create` a missing one is made
  // (NewForm, given the copy when it is not 0).
  zcvSourceForm* FindOrCreateForm(zbsStatus* status, std::uint16_t nameIndex, std::uint16_t copy, bool create);
  // A new form of the package's form `nameIndex`: copy 0 for a single form
  // (kind 1), else one above the highest copy of that name; 118 when the
  // package does not list the form.
  zcvSourceForm* NewForm(zbsStatus* status, std::uint16_t nameIndex);
  // Writes the form set as a form-set record to the stream (null: the
  // owning return's attached stream; 543 without one) after the pending
  // calculations have run, and flushes it.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream);
  zcvSourceReturn* GetSourceReturn() const { return m_return; }
  // The highest copy number among the forms of a name index (0: none).
  std::uint16_t GetHighestCopy(std::uint16_t nameIndex) const;
  const zcvNameTables& GetNames() const { return m_names; }
  std::uint16_t GetProgramId() const { return m_programId; }
  // Takes a form out of the list and deletes it with its children.
  void DeleteForm(zcvSourceForm* form);
  // The nesting of the child records being read.
  std::uint16_t& ReadingDepth() { return m_depth; }

 private:
  std::string m_name;
  zcvSourceReturn* m_return;
  std::vector<std::unique_ptr<zcvSourceForm>> m_forms;
  std::uint32_t m_serial = 1;
  std::uint16_t m_programId;
  zcvNameTables m_names;
  std::uint16_t m_depth = 0;
};

class zcvSourceReturn : public ztfTaxReturnBase {
 public:
  // Over the engine, whose library holds the package's target definition.
  zcvSourceReturn(zbsStatus* status, ztfEngine* engine, zfdFormDefBase* target, std::uint16_t programId);
  ~zcvSourceReturn() override;

  // Attaches the file to read: the return base's AttachFile, an empty file
  // (a stream at its end) being no return file (511).
  ZBS_NODISCARD zbsStatus Attach(zbsStream* stream);
  // Reads a form-set record of the attached file (the first without a
  // descriptor) into a new source form set, which the return owns; null
  // with the status when it cannot be read. A file that is not a return
  // file, or a damaged one, gives 507, 510 or 511.
  zcvSourceFormSet* ReadFormSet(zbsStatus* status, const ztfFormSetInfo* info);
  std::uint16_t GetSourceSetCount() const { return static_cast<std::uint16_t>(m_sets.size()); }
  zcvSourceFormSet* GetSourceSetAt(std::uint16_t index) const {
    return index < m_sets.size() ? m_sets[index] : nullptr;
  }

  // The transfer mark and the update flag of the conversion that writes
  // into the return's forms: a cell to be transferred is written with the
  // mark and flag 1, and 0x100 in an update.
  void SetTransferMark(std::uint16_t mark, bool update) {
    m_mark = mark;
    m_update = update;
  }
  std::uint16_t GetTransferMark() const { return m_mark; }
  bool IsUpdate() const { return m_update; }

  // Source form sets are no form sets of the model's own kind.
  std::uint16_t HasLibraryChanged() const override { return 1; }
  std::uint16_t GetFormSetCount() const override { return 0; }
  ztfFormSetBase* GetFormSetAt(std::uint16_t) const override { return nullptr; }
  // A new, empty source form set for the target definition and program id,
  // in the return's list (103 without a definition, 3 out of memory); a
  // form set deleted by its holder leaves the list.
  zcvSourceFormSet* CreateFormSet(zbsStatus* status) override;

 private:
  zfdFormDefBase* m_target;
  std::uint16_t m_programId;
  std::uint16_t m_mark = 0;
  bool m_update = false;
  friend class zcvSourceFormSet;  // joins and leaves m_sets
  std::vector<zcvSourceFormSet*> m_sets;  // owned
};

// Whether the return file at the path holds a form set of that name: 1
// yes, 0 no (and for a file that cannot be read).
std::uint16_t zcvFileHasFormSet(ztfEngine* engine, const char* path, const char* formSetName);

// Turns a two-digit year of a stored date text into a four-digit one: for
// type 4 "m/d/yy" (separators "-", "." or "/"), for type 6 "m/yy". False
// when the text has no two-digit year.
bool zcvRepairYear(std::uint8_t type, std::string* text);
// The same on a stored cell (its text in `heap`), and a year field (type
// 21) of display kind 0 or 3 whose text is one or two digits: "97" becomes
// "1997", "7" "1907", and the display kind 3.
ZBS_NODISCARD zbsStatus zcvRepairCell(zfdValueCell* cell, std::uint8_t* display, std::uint16_t heap);
