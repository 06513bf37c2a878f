/*
 * Fills an item's parallel lists of texts, values and topic locators from an entry record, and
 * turns a chosen index into a stored answer and back. Loading sets the binding first, then runs
 * one loader by choice kind, then looks for the current answer in the lists. SelectChoice and
 * FindSelection are inverses and must agree on how an index is encoded: an entry's text, a number
 * counted along a check series, or a 1-based position. Errors travel through the shared status
 * argument, and most steps do nothing once it is nonzero.
 */
#include "interview/zinChoiceItems.h"

#include <string>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcEvalContext.h"
#include "calc/zCalcRuleReferences.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "interview/status.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinNodeItemPosition.h"
#include "interview/zinNodeLocator.h"
#include "returnmodel/model/ztfFieldBinding.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormFieldEditContext.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormRows.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/base/ztfTreeNode.h"

namespace {

// The definition locked for reading its field records.
class DefinitionLock {
 public:
  DefinitionLock(zbsStatus* status, zfdFormDef* definition) : m_definition(definition) {
    // When Lock fails the pointer is dropped, so Held answers false and the destructor does not
    // unlock a definition that was never locked.
    if (*status == 0 && m_definition != nullptr && (*status = m_definition->Lock()) != 0) m_definition = nullptr;
  }
  ~DefinitionLock() {
    if (m_definition != nullptr) (void)m_definition->Unlock();  // only reads were made under it
  }
  DefinitionLock(const DefinitionLock&) = delete;
  DefinitionLock& operator=(const DefinitionLock&) = delete;
  bool Held() const { return m_definition != nullptr; }

 private:
  zfdFormDef* m_definition;
};

// The type of the field's record; 0 when there is no such field.
std::uint8_t FieldType(const zfdFormDef& definition, std::uint16_t field) {
  const zfdFieldRecordView record = definition.GetFieldView(field);
  return record.GetValueType();
}

// A push_back that throws comes back as a status, which lets the loaders end their loops on it.
zbsStatus Append(zinTextList* list, const zbsString& text) {
  return zbs::Try([&] { list->push_back(text); });
}

// Returns the form only when this call locked it, and the caller must then unlock it. A null form
// gives null with the status still 0, so callers can tell "no form" from a failed lock.
ztfForm* LockedForm(zbsStatus* status, ztfForm* form) {
  if (*status != 0 || form == nullptr) return nullptr;
  *status = form->Lock();
  return *status == 0 ? form : nullptr;
}

}  // namespace

// Counts forward from the field until the first one that is not a check field. If field 40 is
// followed by check fields 41 to 43 and a text field 44, the result is 3. A null definition gives
// 0.
std::uint16_t CountCheckSeries(zbsStatus* status, zfdFormDef* definition, std::uint16_t field) {
  if (*status != 0 || definition == nullptr) return 0;
  DefinitionLock lock(status, definition);
  if (!lock.Held()) return 0;
  std::uint16_t count = 0;
  // The counter is 32 bits wide so that the loop can pass 0xFFFF and end. A 16-bit counter would
  // wrap to 0 and never fail the test.
  for (std::uint32_t n = field + 1u; n <= 0xFFFF; ++n) {
    if (FieldType(*definition, static_cast<std::uint16_t>(n)) != zfd::kTypeCheck) break;
    ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------
zinItem1417::zinItem1417() = default;
zinItem1417::~zinItem1417() = default;

zinItem1417::zinItem1417(zbsStatus* status, bool bound, const ztfFieldReference* reference, std::uint32_t kind,
                         const zinItemLayout& layout, zinItemOwner* owner)
    : zinItem1414(status, bound, reference, layout), m_kind(kind) {
  // The owner is set before the selection is looked up, because an unbound item reaches its answer
  // through the owner.
  SetOwner(owner);
  // For the other kinds the lists start empty and the selection stays -1 until BuildChoiceLists or
  // Load fills them.
  if (kind == zin::kChoiceFieldList) {
    LoadTableChoices(status);
    RefreshSelection(status);
  }
}

void zinItem1417::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  const auto* entry = dynamic_cast<const zfdItemEntryType14*>(&record);
  if (entry == nullptr) {
    *status = zin::kWrongItemRecord;
    return;
  }
  LoadChoices(status, *entry, context);
}

// Shared by the Load methods of this class and its subclasses. The binding comes first because the
// field's own list and the check-series test in BuildChoiceLists both read the bound field.
void zinItem1417::LoadChoices(zbsStatus* status, const zfdItemEntryType14& record, zCalcEvalContext& context) {
  LoadBinding(status, record, context);
  if (*status != 0) return;
  // The loaders for kinds 2 to 5 append to these lists, so without clearing them a second load
  // would add its choices after the old ones.
  m_texts.clear();
  m_values.clear();
  m_topics.clear();
  const zfdItemTypedValue& value = record.GetValue();
  m_kind = value.GetValueKind();
  switch (m_kind) {
    case zin::kChoiceTexts: LoadTexts(status, record, context); break;
    case zin::kChoiceForms: LoadForms(status, record, context); break;
    case zin::kChoiceRows: LoadRows(status, record, context); break;
    case zin::kChoiceFieldList: LoadTableChoices(status); break;
    case zin::kChoiceTopics:
      // The three numbers of a topic entry are the levels to skip below the current node, the
      // levels to take after that, and whether closed topics are left out.
      m_levelOffset = static_cast<std::uint8_t>(value.GetNumber(0));
      m_levelCount = static_cast<std::uint8_t>(value.GetNumber(1));
      m_openOnly = value.GetNumber(2);
      LoadTopics(status);
      break;
    default: *status = zin::kWrongItemRecord; return;
  }
  // If a loader failed, this call only resets the selection to -1, since RefreshSelection stops on
  // a nonzero status.
  RefreshSelection(status);
}

void zinItem1417::LoadTexts(zbsStatus* status, const zfdItemEntryType14& record, zCalcEvalContext& context) {
  const zfdItemTypedValue& value = record.GetValue();
  // Runs each code term of a list through the evaluator and keeps the text of its result. The walk
  // ends at the first error, and that term's text is not added.
  auto evaluate = [&](zfdRecordTable& table, zinTextList* out) {
    table.StartWalk();
    zfdCodeTerm term;
    while (*status == 0 && table.Next(term) != 0) {
      zCalcScriptValue result;
      context.EvaluateCode(term, status, &result);
      zbsString text;
      result.GetSlotText(status, 1, text);
      if (*status == 0) *status = Append(out, text);
    }
  };
  zfdRecordTable first{zfdRecordTable::kPlain, false, false};
  zfdRecordTable second{zfdRecordTable::kPlain, false, false};
  // Both lists are gathered in locals, so an evaluation error leaves the members as LoadChoices
  // cleared them.
  zinTextList texts;
  zinTextList values;
  if (value.BindFirstList(first)) evaluate(first, &texts);
  // Null is passed on when the entry has no second list, and only then may BuildChoiceLists derive
  // values for a check series.
  const bool hasValues = value.GetListCount() != 0 && value.BindSecondList(second);
  if (hasValues) evaluate(second, &values);
  if (*status != 0) return;
  BuildChoiceLists(status, texts, hasValues ? &values : nullptr);
}

void zinItem1417::LoadForms(zbsStatus* status, const zfdItemEntryType14& record, zCalcEvalContext& context) {
  zinRecordPart part;
  zfdTermTableBody path;
  if (record.GetValue().VisitBody(part)) path.Bind(part.GetAddress(), part.GetEnd());
  zCalcConditionEvaluator* evaluator = context.GetEvaluator();
  // The two failures get different statuses: a record without a usable path is a wrong record,
  // while a missing evaluator is a missing service.
  if (!path.IsBound() || evaluator == nullptr) {
    *status = path.IsBound() ? zcalc::kNoEvalService : zin::kWrongItemRecord;
    return;
  }
  // Without an owner or a current node the position is null, and the path is expanded with no
  // current form.
  zinInterviewNode* node = GetOwner() != nullptr ? GetOwner()->GetItemCurrentNode() : nullptr;
  ztfFormReference* current = node != nullptr ? node->GetPositionReference() : nullptr;
  evaluator->Bind(context.GetOwner(), context.GetSource());
  zCalcReferenceList references;
  ExpandFormPath(status, *evaluator, current, path, &references, 0);
  for (auto& reference : references) {
    if (*status != 0) return;
    // The lookup has its own status, so a form that can't be resolved ends the list without
    // failing the load. Skipping it instead would shift the later entries, whose 1-based positions
    // are what SelectChoice stores.
    zbsStatus lookup = 0;
    ztfForm* form = reference->Resolve(&lookup);
    if (form == nullptr) break;
    zbsString name;
    form->GetCopyName(name);
    *status = Append(&m_texts, name);
  }
}

void zinItem1417::LoadRows(zbsStatus* status, const zfdItemEntryType14& record, zCalcEvalContext& context) {
  zinRecordPart part;
  zfdTermKind8Body table;
  if (record.GetValue().VisitBody(part)) table.Bind(part.GetAddress(), part.GetEnd());
  zCalcConditionEvaluator* evaluator = context.GetEvaluator();
  if (!table.IsBound() || evaluator == nullptr) {
    *status = table.IsBound() ? zcalc::kNoEvalService : zin::kWrongItemRecord;
    return;
  }
  zinInterviewNode* node = GetOwner() != nullptr ? GetOwner()->GetItemCurrentNode() : nullptr;
  ztfFormReference* current = node != nullptr ? node->GetPositionReference() : nullptr;
  evaluator->Bind(context.GetOwner(), context.GetSource());
  zCalcPositionList rows;
  // Rows are handled like the forms in LoadForms: one entry per row in the order collected, ending
  // quietly at the first row whose form can't be resolved.
  CollectTableRows(status, *evaluator, current, table, &rows, 0, 0, {}, false);
  for (auto& row : rows) {
    if (*status != 0) return;
    zbsStatus lookup = 0;
    ztfForm* form = row->ResolveForm(&lookup);
    if (form == nullptr) break;
    zbsString label;
    std::uint16_t number = 0;
    ztfTableShape shape;
    // A row whose table isn't found still gets an entry, with an empty label, so the entries after
    // it keep their positions. An error from GetRowLabel, by contrast, fails the load.
    if (form->FindTableByKey(row->GetKeyAt(0), &number) == 0 && form->GetTableShape(number, &shape)) {
      if ((*status = form->GetRowLabel(shape.first, row->GetNumber(), label)) != 0) return;
    }
    *status = Append(&m_texts, label);
  }
}

// Appends without clearing, so the lists must be empty on entry, as they are in the constructor
// and after LoadChoices has cleared them. An unbound item gets no choices and no error.
void zinItem1417::LoadTableChoices(zbsStatus* status) {
  ztfFieldReference* field = GetBoundField();
  if (*status != 0 || field == nullptr) return;
  const std::uint16_t number = field->GetFieldNumber(status);
  if (*status != 0) return;
  ztfFieldLocator locator(status, *field);
  zfdFormDef* definition = locator.GetFormDefinition(status);
  if (*status != 0) return;
  ztfFieldChoiceView view;
  if ((*status = view.Open(definition, number)) != 0) return;
  for (std::uint16_t i = 0; i < view.GetCount() && *status == 0; ++i) {
    zbsString display;
    zbsString value;
    // Display text and stored value are added in pairs, so one index serves both lists. The user
    // sees the first and the answer is matched against the second.
    if ((*status = view.ReadChoice(i, display, value)) != 0) return;
    if ((*status = Append(&m_texts, display)) != 0) return;
    *status = Append(&m_values, value);
  }
}

void zinItem1417::LoadTopics(zbsStatus* status) {
  zinInterviewNode* current = GetOwner() != nullptr ? GetOwner()->GetItemCurrentNode() : nullptr;
  if (*status != 0 || current == nullptr) return;
  const int base = current->GetLevel();
  ztfTreeIterator walk(current);
  for (ztfTreeNode* node = walk.First(); node != nullptr && *status == 0; node = walk.Next()) {
    // Depth is counted from the current node. With an offset of 1 and a count of 2, nodes at
    // depths 2 and 3 are taken, and those at depth 1 or 4 are passed over.
    const int depth = node->GetLevel() - base;
    if (depth <= m_levelOffset || depth > m_levelOffset + m_levelCount) continue;
    if (m_openOnly == 1 && !node->IsOpen(false)) continue;
    zinInterviewNode* topic = zinInterviewNode::From(node);
    if (topic == nullptr) continue;
    // A topic is kept as a locator, not as a node pointer, which is also the form in which the
    // owner's answer store holds it. The locator is made before the text is added, so a failure
    // here leaves the two lists equally long.
    std::unique_ptr<zinNodeLocator> locator = zinNodeItemPosition::MakeLocator(status, *topic);
    if (*status != 0) return;
    if ((*status = Append(&m_texts, node->GetNameText())) != 0) return;
    *status = zbs::Try([&] { m_topics.push_back(std::move(locator)); });
  }
}

void zinItem1417::BuildChoiceLists(zbsStatus* status, const zinTextList& texts, const zinTextList* values) {
  if (*status != 0) return;
  bool replaced = false;
  zbsString none;
  ztfFieldReference* field = GetBoundField();
  // Only a bound item without separate values is tested for a check series. Given values, even an
  // empty list of them, switch the replacement below off.
  if (values == nullptr && field != nullptr && !texts.empty()) {
    std::uint16_t series = 0;
    const std::uint8_t type = BoundFieldType(status, &series);
    if (*status != 0) return;
    // One text more than there are check fields means that the first text stands for no selection.
    // With 3 check fields and 4 texts, text 0 is replaced by the product string and texts 1 to 3
    // belong to the check fields.
    if (type == zfd::kTypeSmallInt && series + 1u == texts.size()) {
      if ((*status = ztfLoadProductString(zin::kNoSelectionText, none)) != 0) return;
      replaced = true;
    }
  }
  *status = zbs::Try([&] {
    m_texts = texts;
    if (replaced) m_texts.front() = none;
    if (values != nullptr) {
      m_values = *values;
    } else if (replaced) {
      // The no-selection entry gets an empty value, which is how FindSelection matches a missing
      // answer to it and SelectChoice knows to store nothing. The other values repeat their texts,
      // so four texts give "", text 1, text 2, text 3.
      m_values.assign(1, zbsString());
      m_values.insert(m_values.end(), m_texts.begin() + 1, m_texts.end());
    } else {
      m_values.clear();
    }
  });
  RefreshSelection(status);
}

// Returns 0 when the item is unbound, the field has no number or its definition isn't found. The
// series count stays 0 for every type but the small integer.
std::uint8_t zinItem1417::BoundFieldType(zbsStatus* status, std::uint16_t* series) {
  *series = 0;
  ztfFieldReference* field = GetBoundField();
  if (*status != 0 || field == nullptr) return 0;
  const std::uint16_t number = field->GetFieldNumber(status);
  zfdFormDef* definition = *status == 0 && number != 0 ? field->FindFormDefinition(status) : nullptr;
  if (definition == nullptr) return 0;
  std::uint8_t type = 0;
  {
    DefinitionLock lock(status, definition);
    if (!lock.Held()) return 0;
    type = FieldType(*definition, number);
  }
  // The lock taken above has been released by now, as CountCheckSeries takes its own.
  if (type == zfd::kTypeSmallInt) *series = CountCheckSeries(status, definition, number);
  return type;
}

void zinItem1417::RefreshSelection(zbsStatus* status) {
  // Reset first, so every early return below, whether for an error or for no answer, leaves no
  // selection.
  m_selection = -1;
  if (*status != 0) return;
  if (IsBound()) {
    // The form is looked up but not made, since merely showing a list must not add a form to the
    // return.
    ztfForm* form = ResolveBoundForm(status, false);
    if (*status != 0 || form == nullptr) return;
    ztfForm* locked = LockedForm(status, form);
    if (locked == nullptr) return;
    ztfFieldReference* field = GetBoundField();
    const std::uint16_t number = field->GetFieldNumber(status);
    const zfdValueCell* cell = *status == 0 ? form->GetValueCell(status, number, field->GetRow(), false) : nullptr;
    std::int16_t found = -1;
    // The search runs while the form is locked, because it reads the cell through a pointer into
    // the form's values.
    if (*status == 0) found = FindSelection(status, cell);
    // The form is unlocked even when the search failed. The unlock status is reported only if
    // there was no earlier error.
    const zbsStatus unlocked = locked->Unlock();
    if (*status == 0) *status = unlocked;
    if (*status == 0) m_selection = found;
    return;
  }
  if (GetOwner() == nullptr) return;
  if (m_kind == zin::kChoiceTopics) {
    const zinNodeLocator* stored = GetOwner()->GetItemAnswerLocator(GetAnswerKey(), GetAnswerNumber());
    if (stored == nullptr) return;
    for (std::size_t i = 0; i < m_topics.size(); ++i) {
      // Topics are compared by locator, not by name, so two topics with the same name stay
      // distinct. The first match wins.
      if (zinNodeLocator::CompareLocators(m_topics[i].get(), stored) == 0) {
        m_selection = static_cast<std::int16_t>(i);
        return;
      }
    }
    return;
  }
  std::uint16_t storeType = 32;
  ztfCellPtr answer = FetchAnswer(&storeType);
  const std::int16_t found = FindSelection(status, answer.get());
  if (*status == 0) m_selection = found;
}

// Tries the readings of an answer in turn: its text, then for a bound field the series number or
// the parsed value, then for an unbound item a 1-based position. Returns -1 when none fits.
std::int16_t zinItem1417::FindSelection(zbsStatus* status, const zfdValueCell* answer) {
  if (*status != 0) return -1;
  const zinTextList& list = Answers();
  const bool none = answer == nullptr || answer->GetType() == zfd::kTypeNone;
  // A missing answer is compared as empty text, so it selects the first entry with an empty value
  // if there is one.
  if (none || answer->HasText()) {
    zbsString text;
    if (!none && (*status = answer->GetText(text)) != 0) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].Compare(text.GetText()) == 0) return static_cast<std::int16_t>(i);
  }
  const auto count = static_cast<std::int32_t>(list.size());
  if (IsBound()) {
    std::uint16_t series = 0;
    const std::uint8_t type = BoundFieldType(status, &series);
    if (*status != 0) return -1;
    if (type == zfd::kTypeSmallInt) {
      // The head field holds the number of the checked field, counted from 1. With 3 check fields
      // and the value 2, a list of 4 with a no-selection entry gives index 2, and a list of 3
      // gives index 1. A value of 0 in the shorter list gives -1.
      const bool withNone = count == series + 1;
      if (none) return withNone ? 0 : -1;
      const auto v = static_cast<std::int32_t>(answer->GetPayload());
      const std::int32_t index = withNone ? v : v - 1;
      return index >= 0 && index < count ? static_cast<std::int16_t>(index) : -1;
    }
    if (none) return -1;
    for (std::int32_t i = 0; i < count; ++i) {
      zfdValueCell parsed;
      parsed.Zero();
      // Each entry is parsed into the answer's own type, so values are compared rather than
      // spellings. An entry that can't be parsed is passed over and is not an error.
      if (parsed.ParseText(answer->GetType(), list[static_cast<std::size_t>(i)], zfd::kDefaultHeap) != 0) continue;
      const bool equal = parsed.IsEqual(*answer, 0) != 0;
      parsed.Release();
      if (equal) return static_cast<std::int16_t>(i);
    }
    return -1;
  }
  // Reads back what SelectChoice stores for forms and rows in an unbound item: a stored 3 selects
  // index 2. A position past the end, as when the list has become shorter, selects nothing.
  if (!none && answer->GetType() == zfd::kTypeInteger) {
    const auto v = static_cast<std::int32_t>(answer->GetPayload());
    if (v >= 1 && v <= static_cast<std::int32_t>(m_texts.size())) return static_cast<std::int16_t>(v - 1);
  }
  return -1;
}

// Despite its name this returns the index of the selected choice, not a count.
std::int16_t zinItem1417::GetItemValueCount(zbsStatus* status) {
  if (*status != 0) return -1;
  RefreshSelection(status);
  return *status == 0 ? m_selection : -1;
}

// What the caller's list already holds is kept. If the copy fails, the result is -1.
std::int16_t zinItem1417::CollectItemEntries(zbsStatus* status, zinTextList* list) {
  if (*status != 0) return -1;
  *status = zbs::Try([&] { list->insert(list->end(), m_texts.begin(), m_texts.end()); });
  return GetItemValueCount(status);
}

void zinItem1417::StoreBound(zbsStatus* status, ztfCellPtr cell) {
  // The form is made (and reported) first; the value then goes in through a
  // field binding, as an entry typed into the field would.
  ResolveBoundForm(status, true);
  ztfFieldReference* field = GetBoundField();
  const std::uint16_t number = *status == 0 ? field->GetFieldNumber(status) : 0;
  if (*status != 0) return;
  ztfFieldLocator locator(status, *field);
  ztfFieldFormat format;
  ztfFieldBinding binding(&format);
  ztfCellPtr old;
  // The binding must know the form, field and row before it can store. Each step runs only if the
  // one before it succeeded, so a failed Bind writes nothing.
  if (*status == 0) *status = binding.Bind(&locator, number, field->GetRow(), &old);
  if (*status == 0) *status = binding.Store(std::move(cell));
}

// A negative index, or one past the end of the list, is ignored: the status stays 0 and both
// answer and selection are unchanged. Every failing path returns before the last line, so the
// selection moves only after the answer was dealt with.
void zinItem1417::SelectChoice(zbsStatus* status, std::int16_t index) {
  if (*status != 0 || index < 0) return;
  const auto at = static_cast<std::size_t>(index);
  switch (m_kind) {
    case zin::kChoiceTexts:
    case zin::kChoiceFieldList: {
      const zinTextList& list = Answers();
      if (at >= list.size()) return;
      const zbsString& entry = list[at];
      // Without a bound field there is no type to convert to, so the entry is stored as text, even
      // when it is empty.
      if (!IsBound()) {
        ztfCellPtr cell = zinNewCell(status);
        if (cell == nullptr) return;
        if ((*status = cell->SetTextString(zfd::kTypeText, entry, 0, zfd::kDefaultHeap)) != 0) return;
        if ((*status = StoreAnswer(std::move(cell))) != 0) return;
        break;
      }
      zbsStatus lookup = 0;
      // Choosing an empty entry while the form does not exist has nothing to erase. Leaving here
      // avoids StoreBound, which would make the form just to hold no value.
      if (entry.GetLength() == 0 && ResolveBoundForm(&lookup, false) == nullptr && lookup == 0) break;
      std::uint16_t series = 0;
      const std::uint8_t type = BoundFieldType(status, &series);
      if (*status != 0) return;
      ztfCellPtr cell;
      if (type == zfd::kTypeSmallInt) {
        // The inverse of the series case in FindSelection. With 3 check fields and 4 entries,
        // index 2 stores 2 and index 0 leaves the cell null, which stores no value. With 3
        // entries, index 2 stores 3.
        const std::uint32_t number = list.size() == series + 1u ? at : at + 1;
        if (number != 0) {
          if ((cell = zinNewCell(status)) == nullptr) return;
          cell->Init(zfd::kTypeSmallInt, number, 0);
        }
      } else if (entry.GetLength() != 0) {
        if ((cell = zinNewCell(status)) == nullptr) return;
        // The text is converted to the field's type before anything is written, so an entry that
        // doesn't parse leaves the old value and makes no form.
        if ((*status = cell->ParseText(type, entry, zfd::kDefaultHeap)) != 0) return;
      }
      StoreBound(status, std::move(cell));
      if (*status != 0) return;
      break;
    }
    case zin::kChoiceForms:
    case zin::kChoiceRows: {
      if (at >= m_texts.size()) return;
      ztfCellPtr cell = zinNewCell(status);
      if (cell == nullptr) return;
      // The position is stored, not the name or label, counted from 1: the third entry is stored
      // as 3.
      cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(at + 1), 0);
      if (IsBound()) {
        StoreBound(status, std::move(cell));
      } else {
        *status = StoreAnswer(std::move(cell));
      }
      if (*status != 0) return;
      break;
    }
    case zin::kChoiceTopics: {
      if (at >= m_topics.size()) return;
      if (GetOwner() == nullptr) {
        *status = zin::kNoItemOwner;
        return;
      }
      // The store is handed a copy, because the list still needs its own locator for the next
      // comparison.
      std::unique_ptr<zinNodeLocator> clone = m_topics[at]->Clone(status);
      if (clone == nullptr) return;
      if ((*status = GetOwner()->SetItemAnswerLocator(GetAnswerKey(), std::move(clone), GetAnswerNumber())) != 0)
        return;
      break;
    }
    default: return;
  }
  m_selection = index;
}

// Adds the stored number to the head field's number: if field 40 holds 2, the result is field 42
// in the same row. This relies on the check fields following the head directly, as
// CountCheckSeries counts them. With no form or no checked field, the base class answers.
int zinItem1417::Evaluate(zbsStatus* status, std::uint16_t* field, std::uint16_t* row) {
  if (*status != 0) return 0;
  std::uint16_t series = 0;
  if (IsBound() && BoundFieldType(status, &series) == zfd::kTypeSmallInt && *status == 0) {
    ztfForm* form = ResolveBoundForm(status, false);
    ztfForm* locked = LockedForm(status, form);
    if (locked != nullptr) {
      ztfFieldReference* bound = GetBoundField();
      const std::uint16_t number = bound->GetFieldNumber(status);
      const zfdValueCell* cell = *status == 0 ? form->GetValueCell(status, number, bound->GetRow(), false) : nullptr;
      // A missing cell counts as 0, that is, nothing checked.
      const std::uint32_t checked = cell != nullptr ? cell->GetPayload() : 0;
      const zbsStatus unlocked = locked->Unlock();
      if (*status == 0) *status = unlocked;
      if (*status != 0) return 0;
      if (checked != 0) {
        *field = static_cast<std::uint16_t>(number + checked);
        *row = bound->GetRow();
        return 1;
      }
    }
    // An error must not reach the base class as if the field were merely unchecked.
    if (*status != 0) return 0;
  }
  return zinItem1414::Evaluate(status, field, row);
}

// Resets the choice state, then has the base class clear its own part. The subclasses reset their
// display number and call this.
void zinItem1417::Clear() {
  m_kind = 0;
  m_texts.clear();
  m_values.clear();
  m_topics.clear();
  m_levelOffset = 0;
  m_levelCount = 0;
  m_openOnly = 0;
  m_selection = -1;
  zinItem1414::Clear();
}

// ---------------------------------------------------------------------------
void zinItem1419::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  // The cast accepts only this item's own record type. Any other record sets an error and leaves
  // the item as it was.
  const auto* entry = dynamic_cast<const zfdItemEntryType13*>(&record);
  if (entry == nullptr) {
    *status = zin::kWrongItemRecord;
    return;
  }
  // Read here because LoadChoices handles only the part that the record types share.
  m_display = entry->GetWord();
  LoadChoices(status, *entry, context);
}

void zinItem1419::Clear() {
  m_display = 0;
  zinItem1417::Clear();
}

void zinItem1420::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  const auto* entry = dynamic_cast<const zfdItemEntryType15*>(&record);
  if (entry == nullptr) {
    *status = zin::kWrongItemRecord;
    return;
  }
  // This record type keeps the display number in a byte, where the one above uses a word. The
  // member is 16 bits wide in both classes.
  m_display = entry->GetByte();
  LoadChoices(status, *entry, context);
}

void zinItem1420::Clear() {
  m_display = 0;
  zinItem1417::Clear();
}
