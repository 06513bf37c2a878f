// ztfFieldCursor: walks the fields of a form in the order the form shows
// them (the definition's field order block), forward or backward, and
// reports the fields that its filter accepts.
//
// The field order lists positions. A plain position names one field and row.
// A list position names the columns of a table and stands for every row of
// it, walked row by row and, within a row, column by column; its rows are the
// table's maximum number of rows, or for an open-ended table (0xFFF0) the
// form's current row count, at least 1.
//
// For a field it accepts, a move reports the field and row, the table the
// field belongs to (0 outside tables) and its check-box group head: the field
// itself for value types 1 and 2, for a check mark (type 3) the nearest
// preceding field that is not a check mark, else 0.
#pragma once

#include <cstdint>

#include "formlib/zfdTableBlock.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"

class ztfForm;
class ztfFormBase;

// The form's next-field answer for a field: 1 or 2 (the field's value type)
// for the head of a check-box group, which has no box of its own, so that
// a caret sent to it goes on to the following field, the group's first
// box; 0 for any other field and for a field the definition does not have.
std::uint16_t ztfGetNextFieldAnswer(ztfFormBase* form, std::uint16_t field);

// Decides which fields a cursor reports; the base accepts every field.
class ztfFieldFilter : public zbsObject {
 public:
  ZBS_NODISCARD virtual zbsStatus Accept(std::uint16_t field, std::uint16_t row, bool* accept);
};

// Accepts the fields whose entry carries a bit of the entry mask (when it is
// not 0) and of the cell-flag mask (when it is not 0); with both masks 0
// every field, with or without an entry.
class ztfFlagFilter : public ztfFieldFilter {
 public:
  explicit ztfFlagFilter(ztfForm* form) : m_form(form) {}
  ztfFlagFilter(ztfForm* form, std::uint8_t cellMask, std::uint16_t entryMask)
      : m_form(form), m_cellMask(cellMask), m_entryMask(entryMask) {}

  void SetMasks(std::uint8_t cellMask, std::uint16_t entryMask) {
    m_cellMask = cellMask;
    m_entryMask = entryMask;
  }
  // Under the form's lock; a failing lookup answers its status.
  ZBS_NODISCARD zbsStatus Accept(std::uint16_t field, std::uint16_t row, bool* accept) override;

 private:
  ztfForm* m_form;
  std::uint8_t m_cellMask = 0;
  std::uint16_t m_entryMask = 0;
};

// What a move found.
struct ztfCursorPlace {
  std::uint16_t found = 0;  // 1 when a field was accepted
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  std::uint16_t head = 0;   // check-box group head
  std::uint16_t table = 0;  // 1-based table index, 0 outside tables
};

class ztfFieldCursor : public zbsObject {
 public:
  // Without form: empty until Attach.
  ztfFieldCursor() = default;
  // Attach (form, filter).
  ztfFieldCursor(ztfForm* form, ztfFieldFilter* filter);
  ztfFieldCursor(const ztfFieldCursor&) = delete;
  ztfFieldCursor& operator=(const ztfFieldCursor&) = delete;

  // Points the cursor at the form's field order and takes the filter (the
  // accept-all filter for null). Answers the status of opening the block
  // (118 without a form or definition); the cursor has no place afterwards.
  ZBS_NODISCARD zbsStatus Attach(ztfForm* form, ztfFieldFilter* filter);

  // Each answers a status (the field order block's, the filter's or the
  // definition's) and what it found.
  ZBS_NODISCARD zbsStatus MoveFirst(ztfCursorPlace* place);
  ZBS_NODISCARD zbsStatus MoveLast(ztfCursorPlace* place);
  // One step on from the current place; found 0 without a place.
  ZBS_NODISCARD zbsStatus MoveNext(ztfCursorPlace* place);
  // From the position of the field and row, one step forward or backward.
  ZBS_NODISCARD zbsStatus MoveNextAfter(std::uint16_t field, std::uint16_t row, ztfCursorPlace* place);
  ZBS_NODISCARD zbsStatus MovePreviousBefore(std::uint16_t field, std::uint16_t row, ztfCursorPlace* place);

  // The rows of a list position over the table (1-based index).
  ZBS_NODISCARD virtual zbsStatus GetListRows(std::uint16_t table, std::uint16_t* rows);

 private:
  enum class Start { kFirst, kLast, kNext, kAfter, kBefore };
  ZBS_NODISCARD zbsStatus Move(Start start, std::uint16_t field, std::uint16_t row, ztfCursorPlace* place);
  // Enters position p from the given direction; false when p lies outside
  // the block.
  bool Enter(zbsStatus* status, std::uint32_t p, bool forward);
  // One step in the direction; false at the end of the block.
  bool Step(zbsStatus* status, bool forward);
  // The field and row of the current place.
  void Current(std::uint16_t* field, std::uint16_t* row) const;
  // The table of a list position's first column, its rows and columns.
  ZBS_NODISCARD zbsStatus ListShape(std::uint16_t p, std::uint16_t* columns, std::uint16_t* rows);
  ZBS_NODISCARD zbsStatus Describe(ztfCursorPlace* place);

  static constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

  ztfForm* m_form = nullptr;
  ztfFieldFilter m_acceptAll;
  ztfFieldFilter* m_filter = &m_acceptAll;
  zfdFieldOrderBlock m_order{nullptr};
  std::uint32_t m_position = kNoPlace;
  std::uint16_t m_column = 0;
  std::uint16_t m_row = 0;
  // The shape of the current list position.
  std::uint16_t m_columns = 0;
  std::uint16_t m_rows = 0;
};
