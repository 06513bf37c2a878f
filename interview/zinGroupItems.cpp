/*
 * Loads group items, whose nested entries become child items, and table items, whose children are
 * columns that serve as patterns for cell edits. A table with a key shows rows of one form's
 * table; with a blank key, each row is a whole copy of the form. Load settles this, and the row
 * methods then branch on the key or on m_copyRows. Callers count rows from 0, while form rows and
 * copies count from 1, hence the row + 1 conversions.
 */
#include "interview/zinGroupItems.h"

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcEvalContext.h"
#include "calc/zCalcFrames.h"
#include "calc/zCalcRuleReferences.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "foundation/alloc.h"
#include "interview/status.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormRows.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {
// One hook for the whole program. While it is null, loading a topic-check entry that is shown
// fails with kNoTopicGroupMaker.
zinTopicGroupMaker g_topicGroupMaker = nullptr;
}  // namespace

void zinSetTopicGroupMaker(zinTopicGroupMaker maker) { g_topicGroupMaker = maker; }
zinTopicGroupMaker zinGetTopicGroupMaker() { return g_topicGroupMaker; }

void zinItem1423::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  const auto* entry = dynamic_cast<const zfdItemEntryType1*>(&record);
  if (entry == nullptr) {
    *status = zin::kWrongItemRecord;
    return;
  }
  LoadChildren(status, *entry, context);
}

// Turns each nested entry into a child, in record order, for both the plain group and the table.
// The first failure ends the loop, and children added before it stay until Clear. The base
// attributes are read only after every entry went through.
void zinItem1423::LoadChildren(zbsStatus* status, const zfdItemEntryType1& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  const std::uint16_t count = record.GetNestedCount();
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
    const std::uint8_t type = record.GetNestedType(i);
    std::unique_ptr<zfdItemEntryHead> view = zfdCreateItemEntry(type);
    if (view == nullptr) {
      // An entry type outside 1-16 (or no memory for its view).
      *status = type == 0 ? zin::kWrongItemRecord : zbs::kNoMemory;
      break;
    }
    if (!record.BindNested(*view, i)) {
      *status = zin::kWrongItemRecord;
      break;
    }
    // The condition is evaluated once, at load time, and a hidden entry makes no child. Child
    // numbers can therefore differ from entry numbers: with entry 1 of 0 to 2 hidden, entry 2
    // becomes child 1.
    if (view->HasCode()) {
      const zfdCodeTerm condition(view->GetCodeAddress(), view->GetEnd());
      const bool shown = context.EvaluateCondition(condition, status);
      if (*status != 0 || !shown) continue;
    }
    std::unique_ptr<zinItem> child;
    if (type == zin::kItemTopicChecks) {
      if (g_topicGroupMaker == nullptr) {
        *status = zin::kNoTopicGroupMaker;
        break;
      }
      child = g_topicGroupMaker(status, *view, context, GetOwner());
      // A null result without an error just leaves the entry out; with an error, the loop
      // condition ends the loop.
      if (*status != 0 || child == nullptr) continue;
    } else {
      child = CreateInterviewItem(status, type);
      if (child == nullptr) break;
      // The owner is set before Load because a nested group hands its own owner on to its children
      // while loading.
      child->SetOwner(GetOwner());
      child->Load(status, *view, context);
      if (*status != 0) break;
    }
    *status = AddChild(std::move(child));
  }
  if (*status == 0) LoadBase(record);
}

zbsStatus zinItem1423::AddChild(std::unique_ptr<zinItem> child) {
  if (child == nullptr) return 0;
  return zbs::Try([&] { m_children.push_back(std::move(child)); });
}

void zinItem1423::Clear() {
  m_children.clear();
  zinItem::Clear();
}

// ---------------------------------------------------------------------------
// zinItem1425

namespace {

// Appends copy index 1 to the running frame's copy path while the columns
// load, so that they evaluate for the first row; removed again at the end.
class FirstRowCopy {
 public:
  FirstRowCopy(zbsStatus* status, ztfCopyPath* path) {
    if (*status != 0 || path == nullptr) return;
    // The path is remembered only when the append succeeded, so the destructor never drops an
    // index this object did not add.
    if ((*status = path->Append(1)) == 0) m_path = path;
  }
  ~FirstRowCopy() {
    if (m_path != nullptr) m_path->DropLast();
  }
  // A copy would drop the last index a second time.
  FirstRowCopy(const FirstRowCopy&) = delete;
  FirstRowCopy& operator=(const FirstRowCopy&) = delete;

 private:
  ztfCopyPath* m_path = nullptr;
};

}  // namespace

zinItem1425::zinItem1425() = default;
zinItem1425::~zinItem1425() = default;

// Loads the columns first, then the key, the table's form reference, the limits and the captions.
// The order matters: ReadLimits needs both m_key and m_table.
void zinItem1425::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  const auto* entry = dynamic_cast<const zfdItemEntryType2*>(&record);
  if (entry == nullptr) {
    *status = zin::kWrongItemRecord;
    return;
  }
  zCalcConditionEvaluator* evaluator = context.GetEvaluator();
  if (evaluator == nullptr) {
    *status = zcalc::kNoEvalService;
    return;
  }
  {
    ztfCopyPath* path = context.GetSource() != nullptr ? context.GetSource()->GetCopyPath() : nullptr;
    // The inner scope ends the first-row index before the table's own form path is evaluated
    // below; otherwise that path would be built with the extra copy index in place.
    FirstRowCopy first(status, path);
    LoadChildren(status, *entry, context);
  }
  if (*status != 0) return;

  const zfdTermKind8Body& key = entry->GetBody();
  m_first = entry->GetExtraNumber(0);
  m_second = entry->GetExtraNumber(1);
  m_third = entry->GetExtraNumber(2);
  m_key = zbsId8();
  // A result of 0 resets the key to blank, which makes the rows copies of the form.
  if (key.GetName(&m_key) == 0) m_key = zbsId8();
  m_owner = context.GetOwner();
  m_table = zbs::New<ztfFormReference>(status, status, m_owner);
  if (m_table == nullptr) return;
  zfdTermTableBody path;
  key.BindPath(path);
  if (!path.IsBound()) {
    *status = zin::kWrongItemRecord;
    return;
  }
  evaluator->Bind(context.GetOwner(), context.GetSource());
  BuildFormReference(status, *evaluator, path, m_table.get(), false);
  ReadLimits(status);

  m_captions.clear();
  for (std::uint16_t i = 0; i < entry->GetNestedCount() && *status == 0; ++i) {
    std::unique_ptr<zfdItemEntryHead> column = zfdCreateItemEntry(entry->GetNestedType(i));
    if (column == nullptr || !entry->BindNested(*column, i) || !column->HasText()) continue;
    zbsString caption;
    if ((*status = column->GetText(caption)) != 0) return;
    *status = zbs::Try([&] { m_captions.push_back(caption); });
  }
}

// Finds how many rows the table may have, where 0 stands for no limit. With a blank key the limit
// is the form's maximum number of copies and copy mode is switched on; otherwise it is the row
// limit of the table that holds the key, with kOpenEnded turned into 0.
void zinItem1425::ReadLimits(zbsStatus* status) {
  m_rowLimit = 0;
  m_copyRows = 0;
  zfdFormDef* definition = *status == 0 ? m_table->FindFormDefinition(status) : nullptr;
  if (*status != 0) return;
  if (definition == nullptr) {
    *status = zfd::kFormNotFound;
    return;
  }
  if (m_key.IsBlank()) {
    m_rowLimit = definition->GetMaxCopies();
    m_copyRows = 1;
    return;
  }
  // The table is looked up and its limit read under the lock. A missing table is reported only
  // after Unlock, so that path releases the lock too.
  if ((*status = definition->Lock()) != 0) return;
  const std::uint16_t table = definition->FindTableOfKey(m_key);
  const zfdTableRecordView shape = definition->GetTableView(table);
  const std::uint16_t rows = shape.IsPresent() ? shape.GetRowLimit() : 0;
  *status = definition->Unlock();
  if (*status == 0 && !shape.IsPresent()) *status = zfd::kFieldNotFound;
  if (*status == 0) m_rowLimit = rows == kOpenEnded ? 0 : rows;
}

// Counts the filled rows, without the empty row below them. With a key this is the form's own row
// count, and 0 when the form does not exist. In copy mode it is the highest copy number, less one
// when that copy is untitled: if copy 3 is the highest and untitled, the answer is 2.
std::uint16_t zinItem1425::GetTableRowCount(zbsStatus* status) {
  if (*status != 0 || m_table == nullptr) return 0;
  std::uint16_t count = 0;
  if (!m_key.IsBlank()) {
    ztfForm* form = m_table->Resolve(status);
    if (*status != 0 || form == nullptr) return 0;
    count = form->GetRowCountByKey(status, m_key, 0);
    if (*status != 0) return 0;
  } else {
    zbsId8 name;
    std::uint16_t copy = 0;
    if ((*status = m_table->GetLastComponent(&name, &copy)) != 0) return 0;
    count = m_owner != nullptr ? m_owner->GetHighestCopyNumber(name) : 0;
    if (count > 0) {
      // A last copy that is still untitled is the empty row below the rows.
      std::unique_ptr<ztfFormReference> last = CopyReference(status, static_cast<std::uint16_t>(count - 1));
      ztfForm* form = last != nullptr ? last->Resolve(status) : nullptr;
      if (*status != 0) return 0;
      if (form != nullptr && IsUntitledFormTree(status, form)) --count;
      if (*status != 0) return 0;
    }
  }
  // Keeps the empty row inside the limit. With a limit of 5 and 5 rows the count becomes 4, so the
  // extra row has index 4, the last one BuildItemRecordEdit accepts.
  if (m_rowLimit != 0 && count >= m_rowLimit) count = static_cast<std::uint16_t>(m_rowLimit - 1);
  return count;
}

// Only rows of a keyed table can be deleted; copies of a form are refused. When the form does not
// exist there is nothing to delete, and the status is returned as Resolve left it. Row 0 deletes
// the form's row 1.
zbsStatus zinItem1425::DeleteTableRow(std::uint16_t row) {
  if (m_key.IsBlank() || m_table == nullptr) return zin::kTableWithoutKey;
  zbsStatus st = 0;
  ztfForm* form = m_table->Resolve(&st);
  if (st != 0 || form == nullptr) return st;
  return form->DeleteRowByKey(m_key, static_cast<std::uint16_t>(row + 1));
}

// With a key, the label is that of the form's row, asked for through the first field of the
// table's shape. In copy mode it is the name of the form copy. A form that does not exist leaves
// the text alone in the first case and empties it in the second.
void zinItem1425::GetTableRowLabel(zbsStatus* status, std::uint16_t row, zbsString& text) {
  if (*status != 0 || m_table == nullptr) return;
  if (!m_key.IsBlank()) {
    ztfForm* form = m_table->Resolve(status);
    if (*status != 0 || form == nullptr) return;
    std::uint16_t table = 0;
    ztfTableShape shape;
    if ((*status = form->FindTableByKey(m_key, &table)) != 0) return;
    if (!form->GetTableShape(table, &shape)) {
      *status = zfd::kFieldNotFound;
      return;
    }
    *status = form->GetRowLabel(shape.first, static_cast<std::uint16_t>(row + 1), text);
    return;
  }
  std::unique_ptr<ztfFormReference> copy = CopyReference(status, row);
  ztfForm* form = copy != nullptr ? copy->Resolve(status) : nullptr;
  if (*status != 0) return;
  if (form == nullptr) {
    text.Empty();
    return;
  }
  form->GetCopyName(text);
}

// Rebuilds the table's form path component by component, changing only the copy number of the last
// one. For a path of form A copy 1 and form B copy 1, row 2 gives A copy 1, B copy 3. Null is
// returned on failure.
std::unique_ptr<ztfFormReference> zinItem1425::CopyReference(zbsStatus* status, std::uint16_t row) const {
  if (*status != 0 || m_table == nullptr) return nullptr;
  std::unique_ptr<ztfFormReference> copy = zbs::New<ztfFormReference>(status, status, m_owner);
  const std::uint16_t count = m_table->GetComponentCount();
  for (std::uint16_t i = 0; copy != nullptr && i < count && *status == 0; ++i) {
    zbsId8 name;
    std::uint16_t index = 0;
    if ((*status = m_table->GetComponent(i, &name, &index)) != 0) break;
    if (i + 1 == count) index = static_cast<std::uint16_t>(row + 1);
    *status = copy->AppendForm(name, index);
  }
  return *status == 0 ? std::move(copy) : nullptr;
}

// Makes a new edit item for one cell, using the column's child as the pattern for type, layout and
// binding. The caller owns the result; it is not added to the children. Null with a zero status
// means that the cell has no edit, for instance when the row or column is out of range.
std::unique_ptr<zinItem> zinItem1425::BuildItemRecordEdit(zbsStatus* status, std::uint16_t row,
                                                           std::uint16_t column) {
  if (*status != 0) return nullptr;
  if ((m_rowLimit != 0 && row >= m_rowLimit) || column >= GetChildCount()) return nullptr;
  auto* cell = dynamic_cast<zinItem1414*>(GetChild(column));
  if (cell == nullptr) return nullptr;
  const std::uint16_t type = cell->GetItemType();
  // The switch below relies on this check: its default branch casts to the choice item without
  // testing.
  if (type != zin::kItemFieldEntry && type != zin::kItemCheckBox && type != zin::kItemChoice) return nullptr;

  std::unique_ptr<ztfFieldReference> reference;
  ztfFieldReference* columnField = cell->GetBoundReference();
  if (columnField != nullptr) {
    // In copy mode the edit refers to the same field number and row in another copy of the form.
    // With a key it stays in the column's form and only the row changes, so row 0 gives field row
    // 1.
    if (m_copyRows != 0) {
      std::unique_ptr<ztfFormReference> form = CopyReference(status, row);
      if (form == nullptr) return nullptr;
      reference = zbs::New<ztfFieldReference>(status, status, *form);
      const std::uint16_t number = reference != nullptr ? columnField->GetFieldNumber(status) : 0;
      if (*status == 0) *status = reference->SetFieldByNumber(number, columnField->GetRow());
    } else {
      reference = zbs::New<ztfFieldReference>(status, *columnField);
      if (reference != nullptr) *status = reference->SetField(columnField->GetFieldKey(), static_cast<std::uint16_t>(row + 1));
    }
    if (*status != 0) return nullptr;
  }

  const zinItemLayout& layout = cell->GetLayout();
  std::unique_ptr<zinItem> made;
  switch (type) {
    case zin::kItemFieldEntry:
      made = zbs::New<zinItem1415>(status, status, cell->IsBound(), reference.get(), layout, GetOwner());
      break;
    case zin::kItemCheckBox:
      made = zbs::New<zinItem1416>(status, status, cell->IsBound(), reference.get(), layout, GetOwner());
      break;
    default: {
      auto* choices = static_cast<zinItem1417*>(cell);
      std::unique_ptr<zinItem1418> list = zbs::New<zinItem1418>(status, status, cell->IsBound(), reference.get(),
                                                                choices->GetChoiceKind(), layout, GetOwner());
      // Only text choices are handed over here: the new list gets the column's texts, and its
      // values only when there are some.
      if (list != nullptr && choices->GetChoiceKind() == zin::kChoiceTexts) {
        zinTextList texts;
        (void)choices->CollectItemEntries(status, &texts);  // only the texts are wanted here
        const zinTextList& values = choices->GetChoiceValues();
        list->BuildChoiceLists(status, texts, values.empty() ? nullptr : &values);
      }
      made = std::move(list);
      break;
    }
  }
  if (*status != 0) return nullptr;
  if (made != nullptr && cell->GetAnswerKey() != 0) {
    static_cast<zinItem1414*>(made.get())->SetAnswerSlot(cell->GetAnswerKey(), cell->GetAnswerNumber());
  }
  // Remembers the highest row an edit was requested for; it only grows here, and Clear sets it
  // back to 0.
  if (row > m_highest) m_highest = row;
  return made;
}

// Direction 0 moves forward and any other value moves back, wrapping at the row ends. It returns 1
// with the new cell, or 0 with the outputs untouched when there is nowhere to go. With 3 columns,
// forward from row 0 column 2 leads to row 1 column 0, and back from there to row 0 column 2.
int zinItem1425::NextTableCell(std::uint16_t row, std::uint16_t column, int direction, std::uint16_t* outRow,
                               std::uint16_t* outColumn) {
  zbsStatus st = 0;
  const std::uint16_t rows = GetTableRowCount(&st);
  const std::uint16_t columns = GetChildCount();
  if (st != 0 || row > rows || columns == 0) return 0;
  if (direction == 0) {
    if (column + 1u < columns) {
      *outRow = row;
      *outColumn = static_cast<std::uint16_t>(column + 1);
      return 1;
    }
    // The count leaves out the empty row, so moving on from the last filled row lands on it: with
    // 2 rows, row index 2 can be reached, and its last column is the end.
    if (row < rows) {
      *outRow = static_cast<std::uint16_t>(row + 1);
      *outColumn = 0;
      return 1;
    }
    return 0;
  }
  if (column > 0) {
    *outRow = row;
    *outColumn = static_cast<std::uint16_t>(column - 1);
    return 1;
  }
  if (row > 0) {
    *outRow = static_cast<std::uint16_t>(row - 1);
    *outColumn = static_cast<std::uint16_t>(columns - 1);
    return 1;
  }
  return 0;
}

zbsString zinItem1425::GetTableColumnCaption(std::uint16_t column) const {
  return column < m_captions.size() ? m_captions[column] : zbsString();
}

// Puts the table's own state back to its unloaded values, then lets the group drop the column
// items.
void zinItem1425::Clear() {
  m_table.reset();
  m_owner = nullptr;
  m_first = 0;
  m_second = 0;
  m_third = 0;
  m_rowLimit = 0;
  m_highest = 0;
  m_copyRows = 0;
  m_captions.clear();
  m_key = zbsId8();
  zinItem1423::Clear();
}
