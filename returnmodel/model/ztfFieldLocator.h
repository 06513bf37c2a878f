// Field locators: how the form views and the interview screens name the
// field being edited without holding the form. A locator names a form by a
// form reference and resolves it on demand, keeps a field cursor over the
// form's field order and describes fields. The table-cell locator (class
// 501) adds the view's table object, cursors over table cells and the
// layout index, for tables on forms and caret moves by the arrow keys.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/zfdCellIterator.h"
#include "returnmodel/model/ztfFieldCursor.h"
#include "returnmodel/model/ztfLayoutIndex.h"

class zfdFormDef;
class zfdFormDefSet;
class ztfForm;
class ztfFormReference;
class ztfFormSetBase;
class ztfTableGeometry;

// What Describe and Step tell of a field. Kinds: 0 a table cell, 1 any other
// field, 2 a link to another form (type 22), 3 type 23, 4 a check mark of a
// group (first: the group's head), 5 the head of a group (first: itself).
// The smart-worksheet mark is the field record's (Describe only).
struct ztfFieldDescription {
  std::int32_t kind = 1;
  std::uint16_t table = 0;  // kind 0 only
  std::uint16_t first = 0;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  bool smartWorksheet = false;
};

// Position records exchanged with the form editor.
class ztfCaretPoint : public zbsObject {
 public:
  std::uint16_t first = 0;  // the group's first field as the cursor answers it
  std::uint16_t field = 0;
  std::uint16_t row = 0;
};

class ztfCaretTarget : public zbsObject {
 public:
  std::int32_t kind = 0;
  std::uint16_t first = 0;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
};

class ztfCaretMove : public zbsObject {
 public:
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  std::uint16_t a = 0;
  std::uint16_t b = 0;
};

class ztfStepTarget : public zbsObject {
 public:
  std::int32_t kind = 0;
  std::uint16_t a = 0;
  std::uint16_t b = 0;
  std::uint16_t c = 0;
};

class ztfFieldLocator : public zbsObject {
 public:
  ztfFieldLocator();
  // Copies the reference; when its form exists it is resolved and the
  // cursor made (3 without memory). A form that cannot be had yet is left
  // to Ensure.
  ztfFieldLocator(zbsStatus* status, const ztfFormReference& reference);
  ~ztfFieldLocator() override;
  ztfFieldLocator(const ztfFieldLocator&) = delete;
  ztfFieldLocator& operator=(const ztfFieldLocator&) = delete;

  // Works on a form and a cursor owned by the caller; an owned cursor is
  // dropped.
  void Attach(ztfForm* form, ztfFieldCursor* cursor);

  // Resolves the reference when no form is held, creating the form through
  // it when it does not exist yet, and makes the cursor. 10250 when there is
  // neither form nor reference, or the reference leads nowhere.
  ZBS_NODISCARD zbsStatus Ensure();
  // The form, resolved (or created) when needed; null with the status.
  ztfForm* GetForm(zbsStatus* status);
  // The held form, without resolving.
  ztfForm* GetHeldForm() const { return m_form; }
  // The held form, or the form the reference names when it exists now
  // (then held from here on); null when there is none yet. Creates nothing.
  ztfForm* FindExistingForm(zbsStatus* status);
  zfdFormDef* GetFormDefinition(zbsStatus* status);
  ztfFormSetBase* GetFormSet() const;
  zfdFormDefSet* GetFormSetDefinition() const;
  const ztfFormReference* GetReference() const { return m_reference.get(); }
  ztfFieldCursor* GetCursor() const { return m_cursor; }

  // The first (last, backward) field of the form's order when field and row
  // are 0, else the next (previous) after them. A table cell gives kind 0
  // with its table and the caret point; another field the kind Describe
  // gives.
  ZBS_NODISCARD virtual zbsStatus Step(std::uint16_t field, std::uint16_t row, bool backward, bool* found,
                         ztfFieldDescription* description, ztfCaretPoint* position);
  // Reads the field's definition entry with the form locked.
  ZBS_NODISCARD virtual zbsStatus Describe(std::uint16_t field, std::uint16_t row, ztfFieldDescription* description);

 protected:
  // The step over a cursor.
  ZBS_NODISCARD zbsStatus StepWith(ztfFieldCursor* cursor, std::uint16_t field, std::uint16_t row, bool backward,
                                   bool* found, ztfFieldDescription* description, ztfCaretPoint* position);

 private:
  ztfForm* m_form = nullptr;
  ztfFieldCursor* m_cursor = nullptr;
  std::unique_ptr<ztfFieldCursor> m_ownedCursor;
  std::unique_ptr<ztfFormReference> m_reference;
};

// Accepts the cells of one table whose rows lie in a range (last 0: no
// end).
class ztfTableCellFilter : public ztfFieldFilter {
 public:
  explicit ztfTableCellFilter(ztfForm* form = nullptr) : m_form(form) {}
  void Set(ztfForm* form, std::uint16_t table, std::uint16_t firstRow, std::uint16_t lastRow);
  ZBS_NODISCARD zbsStatus Accept(std::uint16_t field, std::uint16_t row, bool* accept) override;

 private:
  ztfForm* m_form;
  std::uint16_t m_table = 0;
  std::uint16_t m_firstRow = 1;
  std::uint16_t m_lastRow = 0;
};

// A field cursor limited to the cells of one table and a range of rows.
class ztfTableCursor : public ztfFieldCursor {
 public:
  ztfTableCursor() = default;
  // Points the cursor at the form and limits it to the table's rows.
  ZBS_NODISCARD zbsStatus SetRange(ztfForm* form, std::uint16_t table, std::uint16_t firstRow, std::uint16_t lastRow);
  std::uint16_t GetTable() const { return m_table; }

 private:
  ztfTableCellFilter m_filter;
  std::uint16_t m_table = 0;
};

// A table cursor bound to the table object of a locator.
class ztfTableRangeCursor : public ztfTableCursor {
 public:
  void SetTableObject(ztfTableGeometry* table) { m_tableObject = table; }
  ztfTableGeometry* GetTableObject() const { return m_tableObject; }

 private:
  ztfTableGeometry* m_tableObject = nullptr;
};

// A walk over the form's cells that asks the layout index whether each
// cell it finds is hidden: a hidden cell is passed over when skipping is on
// and the table object does not show hidden cells; otherwise it is found
// and its hidden flag kept.
class ztfTableCellCursor : public zfdCellIterator {
 public:
  ztfTableCellCursor() : zfdCellIterator(nullptr, 0, 0, 0, 0) {}
  void Set(ztfTableGeometry* table, ztfLayoutIndex* index, std::uint16_t tableNumber, bool skipHidden);
  ztfField* Next(zbsStatus* status) override;
  ztfField* Prev(zbsStatus* status) override;
  bool WasHidden() const { return m_hidden; }

 private:
  // Whether the found entry is to be passed over.
  bool Skip(zbsStatus* status, ztfField* entry);

  ztfTableGeometry* m_table = nullptr;
  ztfLayoutIndex* m_index = nullptr;
  std::uint16_t m_tableNumber = 0;
  bool m_skipHidden = true;
  bool m_hidden = false;
};

class ztfTableCellLocator : public ztfFieldLocator {
 public:
  static constexpr std::uint16_t kClassId = 501;

  ztfTableCellLocator() = default;
  ztfTableCellLocator(zbsStatus* status, const ztfFormReference& reference)
      : ztfFieldLocator(status, reference) {}
  std::uint16_t GetTypeId() const override { return kClassId; }

  // Takes the view's table object and resets the cursors and the layout
  // index on it with the row range.
  void BindTable(ztfTableGeometry* table, bool backward, std::uint16_t rangeStart, std::uint16_t rangeEnd);
  ztfTableGeometry* GetTableObject() const { return m_table; }
  ztfLayoutIndex& GetLayoutIndex() { return m_index; }
  ztfTableRangeCursor& GetRangeCursor() { return m_rangeCursor; }
  ztfTableCellCursor& GetCellCursor() { return m_cellCursor; }

  // Limits the table cursor to the table and rows, then steps inside it.
  ZBS_NODISCARD virtual zbsStatus StepInTable(std::uint16_t table, std::uint16_t firstRow, std::uint16_t lastRow,
                                std::uint16_t field, std::uint16_t row, bool backward, bool* found,
                                ztfFieldDescription* description, ztfCaretPoint* position);
  // The table's row count, plus one when it has room for another row; with
  // include-visible at least the scroll offset plus the visible rows.
  ZBS_NODISCARD virtual zbsStatus GetRowLimit(std::uint16_t table, std::uint16_t* rows, bool includeVisible);
  // The neighbour of (field, row, table) in a direction by the layout:
  // a field stop gives a table description of its table, an item stop the
  // description of the field it names.
  ZBS_NODISCARD zbsStatus Locate(int direction, std::uint16_t field, std::uint16_t row, std::uint16_t table,
                                 bool* found, ztfFieldDescription* description);

 private:
  ztfTableGeometry* m_table = nullptr;
  ztfTableRangeCursor m_rangeCursor;
  ztfTableCellCursor m_cellCursor;
  ztfLayoutIndex m_index;
  bool m_backward = false;
  std::uint16_t m_rangeStart = 0;
  std::uint16_t m_rangeEnd = 0;
};
