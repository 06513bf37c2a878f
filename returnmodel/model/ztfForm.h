// Forms: one filled-in instance of a form definition inside a form set.
//
// Three classes are layered. ztfAbstractForm is the bare form interface the
// form set and the record code work with; ztfFormBase holds everything that
// does not depend on how values are kept (identity, definition, parent and
// children, copy and serial numbers, titles, the event hub); ztfForm is the
// concrete form with its field value table, its own text heap, the table row
// list and the links of other forms that refer to it. Every form the program
// creates is a ztfForm; code handed some form goes through AsForm before it
// uses the operations of that level.
//
// Kinds (from the definition): 1 single form (copy 0), 2 multi-copy form
// (copies 1, 2, ... in the form set), 4 child form (copies under a parent),
// 8 supporting details (attached to one field and row of the parent).
//
// Where each responsibility lives:
//   ztfForm.cpp        identity and order, place in the model, definition
//                      locking and field lookup, children and copy numbers,
//                      the user's position, lifecycle (Initialise, Teardown)
//   ztfFormTitles.cpp  titles, copy names, the title field of supporting
//                      details, row labels of table fields
//   ztfFormValues.cpp  the value store: StoreValue and StoreValueCore (flags,
//                      entry, groups, change events), entered-data questions
//   ztfFormTables.cpp  field entries and their walks, tables and rows: shape,
//                      row state, moving, swapping, sorting, deleting rows
//                      and the forms that follow rows
//   ztfFormRecord.cpp  the form's record in a forms section of the return
//                      file and its lines in the text export
//   ztfFormOpener.cpp  opening forms through copy selectors (ztfFormOpener.h)
//   ztfFieldLink.*     links of other forms that refer to this one
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formlib/zfdBaseObject.h"
#include "formlib/zfdTextHeap.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfFieldValueTable.h"
#include "returnmodel/model/ztfFormRows.h"
#include "returnmodel/model/ztfFormSetMember.h"
#include "returnmodel/model/ztfTableRowList.h"

class zccPersistentBase;
class zfdFormDef;
class zfdValueCell;
class ztfEngine;
class ztfField;
class ztfFieldLink;
class ztfFieldNameTable;
class ztfLinkBase;
class ztfForm;
class ztfFormSet;
class ztfFormSetBase;
class ztfTaxReturnBase;

// Definition flags a form looks at.
namespace ztfFormDefFlag {
inline constexpr std::int32_t kDiscardable = 4;   // may be dropped when it holds nothing
inline constexpr std::int32_t kRowCopies = 8;     // copies follow the rows of a table elsewhere
inline constexpr std::int32_t kLinkedPart = 16;   // sharing class 1
inline constexpr std::int32_t kSharedPart = 32;   // sharing class 2
}  // namespace ztfFormDefFlag

// Form flags word.
namespace ztfFormFlag {
inline constexpr std::uint16_t kEntryForm = 0x08;  // the form set's entry form
}

// ---------------------------------------------------------------------------
class ztfAbstractForm : public zfdBaseObject, public ztfFormSetMember {
 public:
  static constexpr std::uint16_t kClassId = 303;

  ztfAbstractForm() = default;
  ztfAbstractForm(const ztfAbstractForm&) = delete;
  ztfAbstractForm& operator=(const ztfAbstractForm&) = delete;

  std::uint16_t GetTypeId() const override { return kClassId; }

  virtual std::uint16_t GetFlags() const { return 0; }
  virtual void SetFlags(std::uint16_t) {}
  // Clears the status and deletes the form.
  virtual void Delete(zbsStatus* status);
  virtual std::uint16_t GetPorField() { return 0; }
  virtual void SetPorField(std::uint16_t) {}
  virtual std::uint16_t GetCopyNameField() { return 0; }
  virtual void SetCopyNameField(std::uint16_t) {}

  // 1 while the form's text export has written the form, else 0.
  std::uint16_t GetExported() const { return m_exported; }
  void SetExported(std::uint16_t word) { m_exported = word; }

 private:
  std::uint16_t m_exported = 0;
};

// ---------------------------------------------------------------------------
class ztfFormBase : public ztfAbstractForm {
 public:
  static constexpr std::uint16_t kClassId = 301;

  // An empty form on the form set (null: taken from the parent when it is
  // initialised): no key, kind 0, copy 0, no definition; its hub hangs
  // under the form set's.
  ztfFormBase(zbsStatus* status, ztfFormSetBase* formSet);
  ~ztfFormBase() override;

  std::uint16_t GetTypeId() const override { return kClassId; }
  // Name key, copy number, parent (none first), parent field, parent row.
  int Compare(const zbsObject* other) const override;

  std::uint16_t GetFlags() const override { return m_flags; }
  void SetFlags(std::uint16_t flags) override { m_flags = flags; }
  void SetFlagBits(std::uint16_t bits) { m_flags |= bits; }
  void ClearFlagBits(std::uint16_t bits) { m_flags &= static_cast<std::uint16_t>(~bits); }
  // Sets the being-deleted mark, tears the form down and deletes it.
  void Delete(zbsStatus* status) override;

  // --- identity
  zbsId8 GetNameKey() override { return m_nameKey; }
  const zbsId8* GetNameKeyAddress() const { return &m_nameKey; }
  void CopyNameKey(zbsId8* key) const { *key = m_nameKey; }
  // Sets the key and looks the definition up (FindDefinition).
  ZBS_NODISCARD virtual zbsStatus SetNameKey(const zbsId8& key);
  std::uint16_t GetKind() override { return m_kind; }
  std::uint16_t GetCopyNumber() override { return m_copy; }
  // Stores the number, rebuilds the copy path, re-sorts the lists the form
  // sits in when an earlier non-zero number changed, and posts kind 17.
  void SetCopyNumber(std::uint16_t copy) override;
  std::uint32_t GetSerial() override { return m_serial; }
  void SetSerial(std::uint32_t serial) { m_serial = serial; }
  // A new serial from the form set, past its sharing class's offset (a form
  // whose serial its form set held while a section was read).
  void TakeSerial();
  // 2 for definition flag 32, 1 for flag 16, else 0.
  std::uint16_t GetSharingClass() override;
  std::uint16_t GetCopyNameField() override;
  void SetCopyNameField(std::uint16_t field) override { m_copyNameField = field; }

  // --- place in the model
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  ztfFormSet* GetConcreteFormSet() const;
  ztfFormBase* GetParent() const { return m_parent; }
  ztfTaxReturnBase* GetReturn() const;
  ztfEngine* GetEngine() const;
  zfdFormDef* GetDefinition() const { return m_definition; }
  const ztfCopyPath& GetCopyPath() const { return m_copyPath; }

  // --- ztfFormNode and the form set's view
  ztfEventHub* GetEventHub() override { return m_hub.get(); }
  ztfFormSetNode* GetFormSetNode() override;
  ztfFormNode* GetParentNode() override { return m_parent; }
  const zfdFormDef* GetFormDefinition() override { return m_definition; }
  zbsObArray* GetFormObjectList() override { return &m_formObjects; }
  zbsObArray* GetFieldObjectList() override { return &m_fieldObjects; }
  int CompareOrder(ztfFormSetMember* other) override;
  void GetCurrentPosition(std::uint16_t* field, std::uint16_t* row) override;

  // --- the definition's fields (each under LockDefinition)
  ZBS_NODISCARD zbsStatus LockDefinition();
  ZBS_NODISCARD zbsStatus UnlockDefinition();
  // The key of a field number; blank when there is none.
  void GetFieldKey(std::uint16_t field, zbsId8* key);
  // The number of the key; 0 when the definition has no such field.
  std::uint16_t FindFieldNumber(const zbsId8& key, zbsStatus* status);
  // The field record's value type; 213 when the field does not exist.
  std::uint8_t GetFieldType(zbsStatus* status, std::uint16_t field);

  // --- children
  std::uint16_t GetChildCount() const { return m_children.GetCount(); }
  ztfFormBase* GetChildAt(std::uint16_t index) const;
  bool HasChildren() const { return m_children.GetCount() != 0; }
  ztfFormBase* FindChildForm(const zbsId8& key, std::uint16_t copy) const;
  ztfFormBase* FindChildFormFor(const zfdFormDef* definition, std::uint16_t copy) const;
  ztfFormBase* FindChildByKey(const zbsId8& key) const;
  ztfFormBase* FindChildBySerial(const zbsId8& key, std::uint32_t serial) const;
  // This form or the nearest ancestor whose key matches, else null.
  ztfFormBase* FindSelfOrAncestor(const zbsId8& key);
  // The highest copy number among the children of the key; their count when
  // all are numbered 0; 0 when there are none.
  std::uint16_t GetNextChildCopyNumber(const zbsId8& key) const;
  std::uint16_t GetNextChildCopyNumberFor(const zfdFormDef* definition) const;
  // Takes the child out of the child list; see the source.
  void RemoveChild(ztfFormBase* child, bool deleting);
  // Moves a child of another form under this form (a form converted to
  // another definition keeps its supporting details this way). The child
  // keeps its copy number and parent field and row; no value changes.
  ZBS_NODISCARD zbsStatus AdoptChild(ztfFormBase* child);
  // Closes the gap a removed kind-4 copy leaves among its siblings.
  virtual void RenumberChildCopies(ztfFormBase* removed);
  // Moves this child form (kind 4), with its own children, under another
  // form of the form set as that form's next copy; the copies after it under
  // the old parent close the gap. 534 when the new parent already holds the
  // most copies allowed; a form without a parent, a copy bound to a table
  // row, or a new parent inside this form's own tree is refused (101).
  ZBS_NODISCARD zbsStatus MoveToParent(ztfFormBase* parent);

  // --- the user's position
  void SetCurrentField(std::uint16_t field, std::uint16_t row);
  // 500 before any SetCurrentField.
  ZBS_NODISCARD zbsStatus GetCurrentField(std::uint16_t* field, std::uint16_t* row) const;

  // --- lifecycle
  // Stores the identity, finds the definition, numbers the form and adds it
  // to its form set (and parent).
  ZBS_NODISCARD virtual zbsStatus Initialise(ztfFormBase* parent, zfdFormDef* definition, const zbsId8& key,
                                             std::uint16_t copy);
  // Deletes the attached objects and the children, posts kind 16 and takes
  // the form out of its parent and form set.
  void Teardown() override;
  void Remove() override;
  bool IsBeingDeleted() const { return m_beingDeleted != 0; }
  // Nested locks of the form.
  bool IsLocked() const { return m_lockCount != 0; }
  // The position of the form's own walk over its field entries.
  std::uint16_t GetWalkIndex() const { return m_walkIndex; }
  void SetWalkIndex(std::uint16_t index) { m_walkIndex = index; }
  std::uint16_t GetLockCount() const { return m_lockCount; }
  ZBS_NODISCARD virtual zbsStatus Lock();
  ZBS_NODISCARD virtual zbsStatus Unlock();
  ZBS_NODISCARD zbsStatus LockForm() override { return Lock(); }

  // --- titles and copy names
  // A display title: the parents' titles first when asked, the form's own
  // title (long unless short is asked), the copy name for numbered copies.
  void GetTitle(zbsString& text, bool shortTitle, bool withParents);
  // The title with parents and the definition's description after ": ".
  void GetTitleWithDescription(zbsString& text, bool shortTitle);
  // The text of the copy-name field, "Untitled" when it is empty or absent.
  void GetCopyName(zbsString& text);
  // The definition's label of the field, with "-" and the row label for a row.
  void GetFieldLabel(zbsString& text, std::uint16_t field, std::uint16_t row);
  // Fills the "TTL" field of a supporting-details form from its parent.
  ZBS_NODISCARD zbsStatus SetTitleField(ztfFormBase* parent);
  // SetTitleField on every supporting-details form below this one.
  void RefreshDetailTitles();
  // Stores a text as the copy name; with onlyIfEmpty a copy name that is set
  // stays.
  ZBS_NODISCARD zbsStatus SetCopyName(const char* text, bool onlyIfEmpty);
  // "Untitled" as the copy name of a numbered copy.
  ZBS_NODISCARD zbsStatus SetDefaultCopyName(bool onlyIfEmpty);

  // --- row labels of table fields
  // Unchanged for a field outside any table.
  ZBS_NODISCARD zbsStatus GetRowLabel(std::uint16_t field, std::uint16_t row, zbsString& text);
  ZBS_NODISCARD static zbsStatus GetRowLabelOf(std::uint16_t field, std::uint16_t row, zbsString& text,
                                               zfdFormDef* definition);
  // The row that a label names.
  std::uint16_t RowFromLabel(zbsStatus* status, std::uint16_t field, const zbsString& text);

  // The heap that cells made for this form's values take their texts into.
  virtual std::uint16_t GetValueHeapIndex() const { return 0xFFFF; }

  // --- value access the layers above rely on (ztfForm implements them)
  virtual ztfField* GetField(zbsStatus* status, std::uint16_t field, std::uint16_t row, bool any);
  // The value store: the cell (null: no value) with flags under masks. The
  // form takes the cell and frees it.
  ZBS_NODISCARD virtual zbsStatus StoreValue(std::uint16_t field, std::uint16_t row, zfdValueCell* cell,
                                             std::uint16_t entryFlags, ztfEventListener* source, std::uint8_t cellFlags,
                                             std::uint16_t entryMask, std::uint8_t cellMask);
  using ztfFormSetMember::StoreValue;
  // Whether the form or one of its children holds entered data.
  virtual bool HasEnteredData(zbsStatus* status);

  // --- removal questions
  // From the field down, the nearest field of value type 1 or 2.
  ZBS_NODISCARD zbsStatus FindPreviousMarkedField(std::uint16_t field, std::uint16_t row, std::uint8_t* type,
                                                  std::uint16_t* head);
  bool CanAddSupportingDetails(std::uint16_t field, std::uint16_t row, zbsStatus* status);
  bool CanBeDiscarded(zbsStatus* status);
  // Whether every form and field object allows the form to be discarded.
  bool CanDiscardObjects();
  // reasons: 1 entry form, 2 has children, 4 one is supporting details, 8 a
  // child that must stay.
  void GetRemovalState(bool* allowed, std::uint16_t* reasons);
  // Deletes the supporting-details or child form of that field and row.
  void DeleteChildFor(std::uint16_t field, std::uint16_t row);
  virtual ztfFormBase* FindSupportingDetails(std::uint16_t field, std::uint16_t row,
                                             zbsStatus* status);

  // Finds the definition by the name key when there is none yet, refreshes
  // the entry-form flag, the kind and the "__POR__" field.
  ZBS_NODISCARD zbsStatus FindDefinition();

  // The form set's change counter of the form's sharing class and its
  // modified mark.
  void MarkFormSetModified();
  bool IsFormSetLoading() const;

  // Which table of a target form the copies of this definition follow
  // (texts 14 and 15): the target and the table index, false when none.
  bool FindRowTarget(ztfForm** target, std::uint16_t* table);

 protected:
  virtual std::uint16_t GetParentFieldNumber() const { return 0; }
  virtual std::uint16_t GetParentRowNumber() const { return 0; }
  // Tells the target's row list that the row of this copy has a form.
  void NotifyRowTarget();
  void RefreshEntryFlag();
  std::uint16_t m_porField = 0;
  // Set once the form's arrival was posted: its removal is then posted too,
  // a load or not, so that no listener keeps state for a form that is gone.
  bool m_announced = false;

 private:
  // Moves a new serial into its sharing class's range.
  void AddSerialOffset();
  ZBS_NODISCARD zbsStatus NextCopy(std::uint16_t* copy);
  ZBS_NODISCARD zbsStatus NextChildCopy(std::uint16_t* copy);
  ZBS_NODISCARD zbsStatus NextRowCopy(std::uint16_t* copy, bool* found);
  ZBS_NODISCARD zbsStatus FillCopies(std::uint16_t copy);
  void ResortLists();
  // Builds the copy paths of this form and every form below it again and
  // puts each back in its place in the sorted lists.
  void RebuildCopyPaths();

  ztfFormSetBase* m_formSet;
  ztfFormBase* m_parent = nullptr;
  zfdFormDef* m_definition = nullptr;
  zbsObArray m_children;
  zbsId8 m_nameKey;
  std::uint16_t m_kind = 0;
  std::uint16_t m_copy = 0;
  std::uint32_t m_serial = 0;
  std::uint16_t m_flags = 0;
  std::uint16_t m_copyNameField = 0;
  std::uint16_t m_currentField = 0;
  std::uint16_t m_currentRow = 0;
  bool m_currentSet = false;
  std::uint16_t m_lockCount = 0;
  std::uint16_t m_walkIndex = 0;
  zbsObArray m_formObjects;
  zbsObArray m_fieldObjects;
  ztfCopyPath m_copyPath;
  std::unique_ptr<ztfEventHub> m_hub;
  std::uint16_t m_beingDeleted = 0;
};

// ---------------------------------------------------------------------------
class ztfForm : public ztfFormBase, public ztfRowListOwner {
 public:
  static constexpr std::uint16_t kClassId = 314;

  ztfForm(zbsStatus* status, ztfFormSetBase* formSet);
  ~ztfForm() override;

  // An empty form on the form set; what ztfFormSet::CreateForm makes.
  static ztfFormSetMember* Make(zbsStatus* status, ztfFormSet* formSet);
  // The object as a ztfForm when it is one, else null.
  static ztfForm* AsForm(zbsObject* object);
  static ztfForm* AsForm(ztfFormSetMember* form);
  static ztfForm* AsForm(ztfFormBase* form) { return AsForm(static_cast<zbsObject*>(form)); }

  std::uint16_t GetTypeId() const override { return kClassId; }

  // The base steps, then the parent field and row, the text heap, the row
  // list, the title of supporting details, events 15 and 19 and the default
  // copy name.
  ZBS_NODISCARD zbsStatus Initialise(ztfFormBase* parent, zfdFormDef* definition, const zbsId8& key, std::uint16_t copy,
                                     std::uint16_t parentField, std::uint16_t parentRow);
  ZBS_NODISCARD zbsStatus Initialise(ztfFormBase* parent, zfdFormDef* definition, const zbsId8& key,
                                     std::uint16_t copy) override {
    return Initialise(parent, definition, key, copy, 0, 0);
  }
  ZBS_NODISCARD zbsStatus Initialize(const zbsId8& nameKey, std::uint16_t copy, std::uint16_t flag) override;
  void Teardown() override;

  // A new child initialised under this form; null with the status when it
  // cannot be made (nothing is left of it then).
  ztfForm* CreateChildForm(zbsStatus* status, const zbsId8& key, std::uint16_t copy,
                           std::uint16_t parentField, std::uint16_t parentRow);
  ztfForm* CreateChildFormFor(zbsStatus* status, const zfdFormDef* definition, std::uint16_t copy,
                              std::uint16_t parentField, std::uint16_t parentRow);

  // --- parent field of supporting details
  std::uint16_t GetParentField() const { return m_parentField; }
  std::uint16_t GetParentRow() const { return m_parentRow; }
  void SetParentField(std::uint16_t field, std::uint16_t row) {
    m_parentField = field;
    m_parentRow = row;
  }
  void GetParentFieldKey(zbsId8* key) const { *key = m_parentFieldKey; }
  void SetParentFieldKey(const zbsId8& key) { m_parentFieldKey = key; }
  std::uint16_t GetPorField() override { return m_porField; }
  void SetPorField(std::uint16_t field) override { m_porField = field; }

  // --- storage
  ZBS_NODISCARD zbsStatus Lock() override;
  ZBS_NODISCARD zbsStatus Unlock() override;
  ztfFieldValueTable* GetFieldValueTable() { return m_values.get(); }
  zfdTextHeap* GetTextHeap() { return &m_heap; }
  std::uint16_t GetTextHeapIndex() const { return m_heapIndex; }
  void SetTextHeapIndex(std::uint16_t index) { m_heapIndex = index; }
  std::uint16_t GetValueHeapIndex() const override { return m_heapIndex; }
  ztfTableRowList* GetTableRowList() { return m_rows.get(); }
  bool AreRowEventsSuppressed() const { return m_suppressRowEvents != 0; }
  void SetRowEventsSuppressed(bool on) { m_suppressRowEvents = on ? 1 : 0; }
  // Whether some field of the table holds a value in the row.
  bool RowHoldsValue(std::uint16_t table, std::uint16_t row);

  // --- what the row list asks of the form
  zfdFormDef* GetRowListDefinition() override { return GetDefinition(); }
  // 1 when a field of the table holds a value in the row or the row has a
  // copy of the table's row form; 6 above the table's rows, 213 for no such
  // table.
  std::uint16_t GetRowState(zbsStatus* status, std::uint16_t table, std::uint16_t row) override;
  // Mode other than 1: the row list's count when it has one. Otherwise the
  // highest row holding a value or numbering a copy of the row form.
  std::uint16_t GetRowCount(zbsStatus* status, std::uint16_t table, std::uint16_t mode) override;
  ZBS_NODISCARD zbsStatus LockRows() override { return Lock(); }
  void UnlockRows() override { (void)Unlock(); }  // giving back a lock held cannot fail

  // --- values
  ztfField* GetField(zbsStatus* status, std::uint16_t field, std::uint16_t row, bool any) override;
  bool HasFieldEntry(std::uint16_t field) override;
  ZBS_NODISCARD zbsStatus StoreValue(std::uint16_t field, std::uint16_t row, zfdValueCell* cell,
                                     std::uint16_t entryFlags, ztfEventListener* source, std::uint8_t cellFlags,
                                     std::uint16_t entryMask, std::uint8_t cellMask) override;
  // The text parsed by the field's type into row 0; an empty text clears.
  ZBS_NODISCARD zbsStatus StoreValue(std::uint16_t field, const char* text) override;
  // Changes only the flags of the field's entry; its value stays.
  ZBS_NODISCARD zbsStatus SetEntryFlags(std::uint16_t field, std::uint16_t row, std::uint16_t entryFlags,
                                        std::uint8_t cellFlags, std::uint16_t entryMask, std::uint8_t cellMask,
                                        ztfEventListener* source);
  // The common core of the stores; release frees the old entry's text when
  // no cell is given.
  ZBS_NODISCARD zbsStatus StoreValueCore(std::uint16_t field, std::uint16_t row, zfdValueCell* cell,
                                         std::uint16_t entryFlags, ztfEventListener* source, std::uint8_t cellFlags,
                                         bool release, bool validate, std::uint16_t entryMask, std::uint8_t cellMask,
                                         bool rowEvents);
  bool HasEnteredData(zbsStatus* status) override;
  // This form alone; mode 1 leaves the naming field out.
  bool HasEnteredDataBesides(zbsStatus* status, std::uint16_t mode);
  // No value carries the estimate or the error mark.
  bool HasNoMarkedValues();
  // The "__POR__" field holds a value other than 0.
  bool IsPorSet(zbsStatus* status);
  bool IsPrintable(zbsStatus* status) { return IsPorSet(status); }
  bool IsMarkedForPrint(zbsStatus* status) { return IsPorSet(status); }
  // The field's value as a new cell (the caller releases and frees it); null
  // when the field holds no value.
  zfdValueCell* GetFieldCell(zbsStatus* status, std::uint16_t field, std::uint16_t row, bool any);
  // Stores the cell (taken) into the field row through the value store: 213
  // when the definition has no such field, 6 when the type differs.
  ZBS_NODISCARD zbsStatus SetFieldValue(std::uint16_t field, std::uint16_t row, zfdValueCell* cell,
                                        std::uint16_t entryFlags = 0, ztfEventListener* source = nullptr,
                                        std::uint8_t cellFlags = 0, std::uint16_t entryMask = 0xFFFF,
                                        std::uint8_t cellMask = 0xFF) {
    return StoreValue(field, row, cell, entryFlags, source, cellFlags, entryMask, cellMask);
  }
  // False when a value of the form carries the estimate (0x10) or the error
  // (0x80) mark.
  bool IsComplete(zbsStatus* /*status*/) { return HasNoMarkedValues(); }
  // 1 when a field of this form holds a typed value (not calculated) or an
  // overridden one; with mode 1 an estimated value counts too. 0 with the
  // status set when the form cannot be read.
  std::uint16_t HasEntries(zbsStatus* status, std::uint16_t mode);
  // Clears every value of the form.
  ZBS_NODISCARD zbsStatus ClearAllValues();
  ztfFormBase* FindSupportingDetails(std::uint16_t field, std::uint16_t row,
                                     zbsStatus* status) override;
  // Whether the object is this form.
  bool IsSameForm(const zbsObject* object) const { return object == this; }

  // --- entries, tables and rows (ztfFormTables.cpp)
  // The entry of the field of that key; null when the definition has none.
  ztfField* FindField(zbsStatus* status, const zbsId8& key, std::uint16_t row, bool any);
  // A new cell copied from the entry (its text in the default heap), a blank
  // cell of the entry's type for an entry without value, null without
  // entry; 3 when no cell can be had. The caller releases and frees it.
  zfdValueCell* GetValueCell(zbsStatus* status, std::uint16_t field, std::uint16_t row, bool any);
  zfdValueCell* GetValueCellByKey(zbsStatus* status, const zbsId8& key, std::uint16_t row, bool any);
  zfdValueCell* GetValueCellByName(zbsStatus* status, const zbsId8& key, std::uint16_t row, bool any) {
    return GetValueCellByKey(status, key, row, any);
  }
  // Steps a walk position through the entries: false at the end; 505 when a
  // form with entries is not locked, 213 for an entry without field record.
  bool NextEntry(zbsStatus* status, std::uint16_t* field, std::uint16_t* row, ztfField** entry,
                 std::uint16_t* walk);
  bool NextEntryWithKey(zbsStatus* status, zbsId8* key, std::uint16_t* row, ztfField** entry,
                        std::uint16_t* walk, zfdFormDef* definition);
  std::uint16_t GetEntryCount();
  // The entry in slot `index` of the value table (null for an empty slot or
  // an index past the end); 505 when the form is not locked.
  ztfField* GetEntryAt(zbsStatus* status, std::uint16_t index);
  // The form's own walk over the entries that hold a value or any flag.
  void StartEntryWalk();
  bool NextDisplayEntry(zbsStatus* status, ztfDisplayEntry* record);

  // Tables are 1-based positions in the definition's table directory.
  bool GetTableShape(std::uint16_t table, ztfTableShape* shape);
  // 118 without definition, 213 when no table has the key.
  ZBS_NODISCARD zbsStatus FindTableByKey(const zbsId8& key, std::uint16_t* table);
  void GetTableKey(std::uint16_t table, zbsId8* key);
  // The maximum rows of the table that holds the field (0: in no table).
  std::uint16_t GetTableRowsOfField(zbsStatus* status, std::uint16_t field);
  std::uint16_t GetTableRowsOfFieldKey(zbsStatus* status, const zbsId8& key);
  // The form whose copies follow the rows of the table; false when none.
  bool GetLinkedFormKey(std::uint16_t table, zbsId8* key) { return GetRowFormKey(table, key); }
  // The row list's Refresh; 4 when the list was not set up for the form.
  ZBS_NODISCARD zbsStatus RefreshRowList(std::uint16_t mode);
  // The first row up to the row count not in use (the count plus 1 when all
  // are), 0 above the table's maximum.
  std::uint16_t GetFirstFreeRow(zbsStatus* status, std::uint16_t table);
  std::uint16_t GetUsedRowCount(zbsStatus* status, std::uint16_t table);
  std::uint16_t GetRowCountByKey(zbsStatus* status, const zbsId8& key, std::uint16_t mode);
  std::uint16_t GetFirstFreeRowByKey(zbsStatus* status, const zbsId8& key);
  std::uint16_t GetUsedRowCountByKey(zbsStatus* status, const zbsId8& key);
  std::uint16_t GetRowStateByKey(zbsStatus* status, const zbsId8& key, std::uint16_t row);
  // Whether a field of the row in use holds a value carrying all the flags.
  bool RowHasFlaggedField(zbsStatus* status, std::uint16_t table, std::uint16_t row, std::uint16_t flags);
  bool RowHasCalculatedField(zbsStatus* status, std::uint16_t table, std::uint16_t row);
  // Clears rows first..last and moves the rows below up (events 22, 23).
  ZBS_NODISCARD zbsStatus DeleteRows(std::uint16_t table, std::uint16_t first, std::uint16_t last);
  ZBS_NODISCARD zbsStatus DeleteRowByKey(const zbsId8& tableKey, std::uint16_t row);
  // Moves a row's values, references, details and objects to another row.
  ZBS_NODISCARD zbsStatus MoveRow(std::uint16_t table, std::uint16_t from, std::uint16_t to, bool keepForms);
  // Exchanges two rows.
  ZBS_NODISCARD zbsStatus SwapRows(std::uint16_t table, std::uint16_t a, std::uint16_t b);
  // Sorts rows 1..count in place.
  ZBS_NODISCARD zbsStatus SortRows(std::uint16_t table, ztfRowComparator* comparator);
  // Appends the supporting-details forms of the row's fields.
  ZBS_NODISCARD zbsStatus CollectRowForms(std::uint16_t table, std::uint16_t row, std::vector<ztfFormBase*>* list);
  // After the caller moved rows: the supporting-details forms, the field
  // objects and the row forms of each moved row follow it.
  ZBS_NODISCARD zbsStatus ReassignRowForms(std::uint16_t table, const std::vector<ztfRowMove>& moves);
  ZBS_NODISCARD zbsStatus ReassignRowObjects(std::uint16_t table, const std::vector<ztfRowMove>& moves);
  ZBS_NODISCARD zbsStatus ReassignRowCopies(std::uint16_t table, const std::vector<ztfRowMove>& moves);
  // The text of the row's naming field (block 1510), "Untitled" when empty;
  // 5 for a table beyond the naming fields.
  ZBS_NODISCARD zbsStatus GetRowName(zbsString& text, const zbsId8& tableKey, std::uint16_t row);
  // The copy of the table's row form that belongs to the row, or null.
  ztfForm* FindRowForm(zbsStatus* status, std::uint16_t table, std::uint16_t row);
  // A reference field names the target (null: none); 526 for another type.
  ZBS_NODISCARD zbsStatus SetReference(std::uint16_t field, std::uint16_t row, ztfForm* target);
  ztfForm* GetReferencedForm(zbsStatus* status, std::uint16_t field, std::uint16_t row);
  // The objects attached to fields of the form.
  zccPersistentBase* FindFieldObject(std::uint16_t classId, std::uint16_t field, std::uint16_t row);
  // Field 0 matches any field (within first..last when given).
  bool HasFieldObject(std::uint16_t field, std::uint16_t row, std::uint16_t first = 0, std::uint16_t last = 0);
  zccPersistentBase* FindFormObject(std::uint16_t classId);
  void DeleteFieldObjects(std::uint16_t field, std::uint16_t row);
  ZBS_NODISCARD zbsStatus MoveFieldObjects(std::uint16_t fromField, std::uint16_t fromRow, std::uint16_t toField,
                                           std::uint16_t toRow);
  ZBS_NODISCARD zbsStatus SwapFieldObjects(std::uint16_t field, std::uint16_t a, std::uint16_t b);

  // --- the record in a forms section (written by the record code)
  ZBS_NODISCARD zbsStatus WriteForm(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadForm(zbsStreamReader* reader) override;
  // The record for a record type (0 return file, 1 linked part, 2 shared
  // part): head, values, children, rows and links only when the type is the
  // form's sharing class; object sections only for type 0.
  ZBS_NODISCARD zbsStatus WriteFormRecord(zbsStream* stream, std::uint16_t type);
  // After a library change: the stored entries, by their field numbers
  // through the stored field-name table, moved to the fields of the same key
  // in the current definition; entries of fields that are gone are dropped,
  // calculated ones unless the load keeps them. 4 when a value's field
  // cannot be named.
  ZBS_NODISCARD zbsStatus RemapEntries(const ztfFieldNameTable& names);
  // The parent field's number taken again from the parent by its key; 527
  // without a parent.
  ZBS_NODISCARD zbsStatus RefreshParentField();
  // Whether the text export and the shared-data writer have anything of the
  // form to write for the type.
  bool IsWorthWriting(zbsStatus* status, std::uint16_t type);
  // The form's lines in the text export, then its children's.
  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream, std::uint16_t type);
  ZBS_NODISCARD static zbsStatus WriteTextCounts(zbsStream* stream);
  ZBS_NODISCARD static zbsStatus WriteTextEnd(zbsStream* stream);

  // --- links of other forms that refer to this one
  // A new link owned by this form and nothing else; null when the status is
  // set or memory runs out.
  ztfFieldLink* CreateBackReference(zbsStatus* status);
  ZBS_NODISCARD zbsStatus AddBackReference(ztfLinkBase* link);
  void RemoveBackReference(ztfLinkBase* link);
  std::uint16_t GetBackReferenceCount() const { return m_backReferences.GetCount(); }
  ztfFieldLink* GetBackReferenceAt(std::uint16_t index) const;
  // Every link stores this form's copy number again into its field.
  ZBS_NODISCARD zbsStatus RefreshLinks();
  // links that cannot be refreshed now are resolved when next read.
  void RefreshBackReferences() override { (void)RefreshLinks(); }
  ztfFieldLink* FindBackReference(ztfForm* source, std::uint16_t field, std::uint16_t row) const;
  // The links of other forms whose source is this form, counted by the
  // links as they take and let go of their source: a form that is the
  // source of none has nothing to look for among the other forms'
  // back-references when it goes, which keeps tearing down a form set
  // linear in its forms.
  void AddSourcedLink() { ++m_sourcedLinks; }
  void RemoveSourcedLink() {
    if (m_sourcedLinks != 0) --m_sourcedLinks;
  }

 protected:
  std::uint16_t GetParentFieldNumber() const override { return m_parentField; }
  std::uint16_t GetParentRowNumber() const override { return m_parentRow; }

 private:
  struct FieldShape {
    std::uint8_t type = 0;
    std::uint8_t display = 0;
    std::uint16_t table = 0;
  };
  // Writes one entry as the store rules say; *entry is the entry afterwards
  // (null when none exists).
  ZBS_NODISCARD zbsStatus StoreEntry(const FieldShape& shape, std::uint16_t field, std::uint16_t row,
                                     zfdValueCell* cell, std::uint16_t entryFlags, std::uint8_t cellFlags,
                                     ztfField* existing, ztfEventListener* source, bool release, bool validate,
                                     std::uint16_t entryMask, std::uint8_t cellMask, bool rowEvents, ztfField** entry);
  // Keeps a check-box group consistent after a store into one of its fields.
  ZBS_NODISCARD zbsStatus SyncGroup(std::uint16_t field, std::uint16_t row, const FieldShape& shape, ztfField* entry,
                                    ztfEventListener* source, bool validate, std::uint16_t entryMask,
                                    std::uint8_t cellMask, bool rowEvents);
  // --- tables and rows (ztfFormTables.cpp)
  // The key of the form definition whose copies follow the table's rows.
  bool GetRowFormKey(std::uint16_t table, zbsId8* key);
  std::uint16_t GetHighestRowFormCopy(std::uint16_t table);
  std::uint16_t TableOfKey(zbsStatus* status, const zbsId8& key);
  // Stores a copy of an entry's value and flags into another row.
  ZBS_NODISCARD zbsStatus StoreMovedValue(std::uint16_t field, std::uint16_t row, const ztfField* from);
  // The form named by block 2150 for a reference field.
  ZBS_NODISCARD zbsStatus GetReferencedFormKey(std::uint16_t field, zbsId8* key);
  bool IsOwnRowForm(ztfForm* candidate);
  // GetRowState, 0 when the row cannot be asked about.
  std::uint16_t RowState(std::uint16_t table, std::uint16_t row);
  // Tells the error counter to drop its records of an entry that carried an
  // error or estimate mark.
  void NoteMarkedEntry(ztfField* existing);
  // The error code of an entry's value, 0 when it is fine; a code goes to
  // the engine's error counter, whose answer is the status.
  ZBS_NODISCARD zbsStatus CheckEntry(std::uint16_t* code, ztfField* entry);
  // The field whose value names rows of the table (block 1510), 0 when none.
  std::uint16_t GetTableKeyField(std::uint16_t table);
  bool ShapeOf(std::uint16_t field, FieldShape* shape);
  // The body of ReadForm (ztfFormRecord.cpp).
  ZBS_NODISCARD zbsStatus ReadRecord(zbsStreamReader* reader);
  // 120 when a stored entry names a field the definition does not have.
  ZBS_NODISCARD zbsStatus CheckStoredFields();

  std::uint16_t m_parentField = 0;
  std::uint16_t m_parentRow = 0;
  zbsId8 m_parentFieldKey;
  std::unique_ptr<ztfFieldValueTable> m_values;
  zfdTextHeap m_heap{512, 512, 64, 64};
  std::uint16_t m_heapIndex = 0xFFFF;
  std::unique_ptr<ztfTableRowList> m_rows;
  zbsPtrArray m_backReferences;
  std::uint32_t m_sourcedLinks = 0;
  std::uint16_t m_suppressRowEvents = 0;
  bool m_tornDown = false;
  bool m_tableKeysLoaded = false;
  std::vector<std::uint16_t> m_tableKeyFields;
  // Stored records of children that could not be read, written back as
  // they came.
  std::vector<std::vector<std::uint8_t>> m_keptChildren;
};

// ---------------------------------------------------------------------------
// Orders and matchers of forms, shared with the form set's lists and the
// form iterator. Keys compare as eight-character strings; copy numbers and
// serials as unsigned numbers.
struct ztfFormKeyAndCopy {
  zbsId8 key;
  std::uint16_t copy;
};
int CompareFormsByKeyAndCopy(ztfFormSetMember* a, ztfFormSetMember* b);
int CompareFormWithKeyAndCopy(ztfFormSetMember* form, const ztfFormKeyAndCopy& key);
int CompareFormsBySerial(ztfFormSetMember* a, ztfFormSetMember* b);
int CompareFormWithSerial(ztfFormSetMember* form, std::uint32_t serial);
bool MatchFormKeyAndCopy(ztfFormSetMember* form, const zbsId8& key, std::uint16_t copy);
bool MatchFormKey(ztfFormSetMember* form, const zbsId8& key);
bool MatchFormKeySerial(ztfFormSetMember* form, const zbsId8& key, std::uint32_t serial);
