// ztfTableEntry: a handle on one table of a form, reached through a field
// locator, for the row commands of the form views ("Sort Data in Table",
// "Delete Line in Table") and the caret moves inside tables. While it holds
// its table, that table is the active one of the view's table object.
//
// ztfTableCellReference (class 502) binds one cell of a table for its
// format and rectangle, without its value.
#pragma once

#include <cstdint>

#include "formlib/zfdPageMapper.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfFieldBinding.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfTableGeometry.h"

class ztfForm;

class ztfTableEntry : public zbsObject {
 public:
  static constexpr std::uint16_t kClassId = 500;
  static constexpr std::uint16_t kNoMaximum = 0xFFF0;
  static constexpr std::uint16_t kDiagnosticMark = 0x80;

  ztfTableEntry() = default;
  // Gives the table back.
  ~ztfTableEntry() override;
  ztfTableEntry(const ztfTableEntry&) = delete;
  ztfTableEntry& operator=(const ztfTableEntry&) = delete;
  std::uint16_t GetTypeId() const override { return kClassId; }

  // Releases a table held before, reads the table's directory record,
  // linked form and settings (block 2165; none is no error) and holds it.
  ZBS_NODISCARD zbsStatus Open(ztfFieldLocator* locator, std::uint16_t table);
  // On: the table becomes the active table of the table object (remembering
  // whether it was already); off: the former state comes back.
  void Hold(bool on);

  std::uint16_t GetRowCount(zbsStatus* status);
  // Deletable, no supporting-details form on a field of the row and no
  // field of the row marked 0x80.
  bool CanDeleteRow(zbsStatus* status, std::uint16_t row);
  // Refused with 11422 when a row of the range holds a calculated value
  // that is neither overridden nor a total of supporting details.
  ZBS_NODISCARD zbsStatus DeleteRows(std::uint16_t first, std::uint16_t last, std::uint16_t* firstDeleted,
                                     std::uint16_t* newCount);
  // Sorts the rows by the sort column (11421 without one).
  ZBS_NODISCARD zbsStatus Sort();
  // The table object's scroll offset is row - 1 (10250 when the table is
  // not the active one); GetScroll answers offset + 1.
  ZBS_NODISCARD zbsStatus SetScroll(std::uint16_t row);
  std::uint16_t GetScroll() const;
  std::uint16_t GetVisibleRowCount() const;
  std::uint16_t GetFirstVisibleRow() const;
  std::uint16_t GetLastVisibleRow() const;
  bool IsScrolled() const { return GetFirstVisibleRow() < GetLastVisibleRow(); }
  // The table object's cell ranges of this table (10250 without a table
  // object).
  ZBS_NODISCARD zbsStatus GetCellRanges(ztfCellRange* shown, ztfCellRange* whole) const;

  // The caret move of the form editor inside this table: kind 0 no move
  // (found 0), 3 a target (found 1), 1 leaves found as it was.
  ZBS_NODISCARD zbsStatus MoveCaret(std::uint16_t field, std::uint16_t row, std::uint16_t fieldTable, int direction,
                                    bool* found, ztfCaretTarget* target);
  // The caret target of a field: kind 4 for a group head, 3 for a member of
  // a group, else 1 for type 22, 2 for type 23, 0 otherwise.
  ZBS_NODISCARD zbsStatus DescribeTarget(std::uint16_t field, std::uint16_t row, ztfCaretTarget* target);

  // --- what the form windows' table handler reads (its current table)
  // The maximum row count; 0 for a table without a limit.
  std::uint16_t GetMaxRowCount() const { return HasMaximum() ? m_maxRows : 0; }
  // The rows the page shows at once (the table object's visible rows; Open
  // takes them from the renderer's place when the table object has none).
  std::uint16_t GetShownRowCount() const { return GetVisibleRowCount(); }
  std::uint16_t GetUsedRowCount(zbsStatus* status);
  bool IsRowInUse(zbsStatus* status, std::uint16_t row);
  // The first (last false) or last used row, 0 when no row is in use; the
  // column is the table's first field.
  std::uint16_t FindUsedRow(zbsStatus* status, bool last, std::uint16_t* column);
  // The first shown row (1-based); setting it scrolls the table object and
  // the renderer's place alike.
  std::uint16_t GetFirstShownRow() const { return GetFirstVisibleRow(); }
  ZBS_NODISCARD zbsStatus SetFirstShownRow(std::uint16_t row);
  // The table draws a frame when its place on the page scrolls over its rows.
  bool DrawsFrame() const;
  // Device rectangles through the table object's renderer (10250 without
  // one): the rows the place shows, and one row (scrolled).
  ZBS_NODISCARD zbsStatus GetTableRect(zfdRect* rect) const;
  ZBS_NODISCARD zbsStatus GetRowRect(std::uint16_t row, zfdRect* rect) const;
  // The current-row area: the band of the place's row cell above its first
  // row (the column headings); false when the place has none.
  bool GetCurrentRowArea(zfdRect* rect) const;
  // The field whose key is the table's key (its place on the page); 0 when
  // the directory has none.
  std::uint16_t GetTableField() const { return m_tableField; }

  ztfFieldLocator* GetLocator() const { return m_locator; }
  std::uint16_t GetTableNumber() const { return m_table; }
  std::uint16_t GetFirstField() const { return m_first; }
  std::uint16_t GetLastField() const { return m_last; }
  std::uint16_t GetMaxRows() const { return m_maxRows; }
  bool HasMaximum() const { return m_maxRows != kNoMaximum; }
  bool HasLinkedForm() const { return m_hasLinkedForm != 0; }
  const zbsId8& GetLinkedFormName() const { return m_linkedForm; }
  bool IsDeletable() const { return m_deletable != 0; }
  std::uint16_t GetExtraFlag() const { return m_extraFlag; }
  bool IsSortable() const { return m_sortable != 0; }
  std::uint16_t GetSortColumn() const { return m_sortColumn; }
  bool IsHolding() const { return m_holding != 0; }

 private:
  ztfTableGeometry* TableObject() const;
  ztfForm* Form(zbsStatus* status) const;

  ztfFieldLocator* m_locator = nullptr;  // not owned
  std::uint16_t m_table = 0;
  std::uint16_t m_first = 0;
  std::uint16_t m_last = 0;
  std::uint16_t m_maxRows = 0;
  std::uint16_t m_hasLinkedForm = 0;
  zbsId8 m_linkedForm;
  std::uint16_t m_deletable = 0;
  std::uint16_t m_extraFlag = 0;
  std::uint16_t m_sortable = 0;
  std::uint16_t m_sortColumn = 0;
  std::uint16_t m_holding = 0;
  std::uint16_t m_tableField = 0;
  std::uint16_t m_wasActive = 0;
};

// A table cell bound for its format and rectangle; no value is kept.
class ztfTableCellReference : public zbsObject {
 public:
  static constexpr std::uint16_t kClassId = 502;

  ztfTableCellReference() : m_binding(&m_format), m_geometry(&m_binding) {}
  ztfTableCellReference(const ztfTableCellReference&) = delete;
  ztfTableCellReference& operator=(const ztfTableCellReference&) = delete;
  std::uint16_t GetTypeId() const override { return kClassId; }

  ZBS_NODISCARD zbsStatus Bind(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row);
  ZBS_NODISCARD zbsStatus Bind(ztfTableEntry* entry, std::uint16_t field, std::uint16_t row);

  const ztfFieldFormat& GetFormat() const { return m_format; }
  ztfFieldBinding& GetBinding() { return m_binding; }
  const ztfCellGeometry& GetGeometry() const { return m_geometry; }

 private:
  ztfFieldFormat m_format;
  ztfFieldBinding m_binding;
  ztfCellGeometry m_geometry;
};
