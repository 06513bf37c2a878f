/*
 * Builds a question screen from a compiled record and later tells whether that record would now
 * show other items. Loading clears the screen, then takes subject, heading, help text, delete
 * button and items in turn, and ends at the first failing status. The owner has to be set
 * beforehand, because loading asks it for the current topic and the tree and hands it to the
 * items. Every conditional entry leaves its answer and its item in two parallel lists, which the
 * later comparison walks by position. Help text and topic deletion work on what loading stored.
 */
#include "interview/zinScreen.h"

#include <utility>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcEvalContext.h"
#include "calc/zCalcRuleReferences.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdTextPairSet.h"
#include "foundation/alloc.h"
#include "interview/status.h"
#include "interview/zinFieldItems.h"
#include "interview/zinGroupItems.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemEvaluator.h"
#include "interview/zinItemSet.h"
#include "interview/zinNodeLocator.h"
#include "interview/ztfItemGroup.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/base/ztfTreeNode.h"

namespace {

// Evaluates the term through the context into the text of its first slot.
void EvaluateText(zbsStatus* status, zCalcEvalContext& context, const zinRecordPart& part, zbsString& out) {
  if (*status != 0) return;
  const zfdCodeTerm term(part.GetAddress(), part.GetEnd());
  if (!term.IsBound()) {
    *status = zbs::kCorrupt;
    return;
  }
  zCalcScriptValue value;
  context.EvaluateCode(term, status, &value);
  value.GetSlotText(status, 1, out);
}

// The form name (last component) and field key of a field reference; false
// when it names no field.
bool FieldOf(const ztfFieldReference* reference, zbsId8* form, zbsId8* key) {
  if (reference == nullptr || reference->GetFieldKey().IsBlank()) return false;
  // The copy number is fetched because the call requires it, then dropped: the same field on two
  // copies of a form counts as one field here.
  std::uint16_t copy = 0;
  if (const_cast<ztfFieldReference*>(reference)->GetLastComponent(form, &copy) != 0) return false;
  *key = reference->GetFieldKey();
  return true;
}

// Calls visit for every item, groups (1424, 1425) searched depth first;
// stops when visit answers false. Answers false when stopped.
template <class Visit>
bool ForEachItem(const std::vector<std::unique_ptr<zinItem>>& items, Visit&& visit);

template <class Visit>
bool ForEachChild(zinItem* item, Visit& visit) {
  // The group itself is visited before its children, and a refusal at any depth ends the whole
  // walk.
  if (!visit(item)) return false;
  const std::uint16_t type = item->GetItemType();
  if (type != zin::kItemGroup && type != zin::kItemTable) return true;
  // The cast relies on the type test above, which lets only the two group types through.
  const auto* group = static_cast<const zinItem1423*>(item);
  for (std::uint16_t i = 0; i < group->GetChildCount(); ++i)
    if (zinItem* child = group->GetChild(i); child != nullptr && !ForEachChild(child, visit)) return false;
  return true;
}

template <class Visit>
bool ForEachItem(const std::vector<std::unique_ptr<zinItem>>& items, Visit&& visit) {
  for (const auto& item : items)
    if (!ForEachChild(item.get(), visit)) return false;
  return true;
}

// Whether an item of the list is bound to the form name and field key.
bool HasItemForField(const std::vector<std::unique_ptr<zinItem>>& items, const zbsId8& form, const zbsId8& key) {
  bool found = false;
  ForEachItem(items, [&](zinItem* item) {
    zbsId8 itemForm, itemKey;
    // Each visit overwrites found, so the walk has to stop at the first match or a later item
    // would set it back to false.
    found = FieldOf(item->GetBoundField(), &itemForm, &itemKey) && itemForm == form && itemKey == key;
    return !found;
  });
  return found;
}

// Merges the text of the field, when the source has one, into the result
// (or makes it the result); pieces already present are skipped.
void MergeFieldText(zbsStatus* status, ztfDataObjectSource& source, const zbsId8& form, const zbsId8& key,
                    std::unique_ptr<zinDisplayText>& result) {
  if (*status != 0) return;
  // One character more than the id's size leaves room for the closing null.
  char formName[zbsId8::kSize + 1];
  char fieldKey[zbsId8::kSize + 1];
  std::unique_ptr<zinDisplayText> text(source.FindDisplayTextByKey(status, form.GetText(formName), key.GetText(fieldKey)));
  if (*status != 0 || text == nullptr) return;
  // The first text found is taken over whole; later ones are merged into it, so the order of calls
  // decides the order of the texts.
  if (result == nullptr)
    result = std::move(text);
  else
    *status = result->Merge(*text, "", true);
}

// Goes down through nested groups, since each child is given the owner pointer itself; a null
// owner is passed down the same way.
void SetOwnerDeep(zinItem* item, zinItemOwner* owner) {
  item->SetOwner(owner);
  const std::uint16_t type = item->GetItemType();
  if (type != zin::kItemGroup && type != zin::kItemTable) return;
  const auto* group = static_cast<const zinItem1423*>(item);
  for (std::uint16_t i = 0; i < group->GetChildCount(); ++i)
    if (zinItem* child = group->GetChild(i)) SetOwnerDeep(child, owner);
}

}  // namespace

// --- zinScreen -------------------------------------------------------------------

zinScreen::zinScreen() = default;

zinScreen::~zinScreen() { Reset(); }

// Leaves the owner in place, which Load depends on: it resets first and then asks the owner for
// the current topic.
void zinScreen::Reset() {
  m_subject.reset();
  m_helpText.reset();
  m_actionRecord.reset();
  m_heading.Empty();
  m_deleteCaption.Empty();
  m_deleteSubject = nullptr;
  m_next = 0;
  m_done = 0;
  m_print = 0;
  m_mode = 0;
  m_pageSize = 1;
  m_displayOption = 1;
  m_items.clear();
  // These entries point into the items just destroyed and must be cleared with them. Both lists
  // keep the same length, as QuestionItemsChanged reads them with one index.
  m_shown.clear();
  m_shownItems.clear();
}

void zinScreen::SetScreenOwner(ztfItemGroup* group) { SetOwner(group); }

void zinScreen::LoadQuestion(zbsStatus* status, const zfdKindedRecord& record, zinInterviewItemManager& manager) {
  if (*status != 0) return;
  // A record of another class is refused before Load runs, so the screen keeps its earlier content
  // in that case.
  const auto* question = dynamic_cast<const zfdItemDefinitionRecord*>(&record);
  if (question == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  Load(status, *question, manager);
}

// Evaluates each condition afresh and compares the answers by position with those of the last
// load; the screen itself is not altered. False also stands for a failure, so the caller has to
// look at the status as well.
bool zinScreen::QuestionItemsChanged(zbsStatus* status, const zfdKindedRecord& record,
                                     zinInterviewItemManager& manager, const zinItem* kept) {
  // Without conditional entries at loading there is nothing to compare, and no condition is
  // evaluated.
  if (*status != 0 || m_shown.empty()) return false;
  const auto* question = dynamic_cast<const zfdItemDefinitionRecord*>(&record);
  if (question == nullptr) return false;
  // Each conditional entry's condition (its bytes) and its answer now.
  std::vector<std::pair<std::vector<std::uint8_t>, bool>> now;
  for (std::uint16_t i = 0; i < question->GetEntryCount() && *status == 0; ++i) {
    std::unique_ptr<zfdItemEntryHead> view = zfdCreateItemEntry(question->GetEntryType(i));
    if (view == nullptr || !question->BindEntry(*view, i)) return false;
    // Entries without a condition take no position, as in LoadItem. With conditions on entries 0
    // and 2 only, the answers sit at positions 0 and 1.
    if (!view->HasCode()) continue;
    const zfdCodeTerm condition(view->GetCodeAddress(), view->GetEnd());
    const bool shown = manager.EvaluateCondition(condition, status);
    if (*status != 0) return false;
    const std::uint8_t* bytes = view->GetCodeAddress();
    if (zbs::Try([&] { now.emplace_back(std::vector<std::uint8_t>(bytes, bytes + condition.GetSize()), shown); }) != 0) {
      *status = zbs::kNoMemory;
      return false;
    }
  }
  // Another number of conditions: another record than the one loaded.
  if (now.size() != m_shown.size()) return true;
  // The question just answered stays while the page is shown, with the
  // label above it (which carries its condition): its answer may be what
  // ends its own condition (a first copy made).
  const std::vector<std::uint8_t>* keptCondition = nullptr;
  // Compares addresses only. An item without a condition of its own, or one inside a group,
  // matches nothing, and then every changed answer counts. The pointer into the list stays valid
  // because nothing is appended from here on.
  for (std::size_t k = 0; k < now.size(); ++k) {
    if (kept != nullptr && m_shownItems[k] == kept) keptCondition = &now[k].first;
  }
  // With loaded answers true, false and present answers true, true, position 1 differs and the
  // result is true. With present answers false, false, position 0 differs, but is passed over if
  // its condition has the same bytes as the kept item's.
  for (std::size_t k = 0; k < now.size(); ++k) {
    if (m_shown[k] == now[k].second) continue;
    if (!now[k].second && keptCondition != nullptr && now[k].first == *keptCondition) continue;
    return true;
  }
  return false;
}

// Call this before Load. Items already held are updated too, including those inside groups.
void zinScreen::SetOwner(zinScreenOwner* owner) {
  m_owner = owner;
  for (auto& item : m_items) SetOwnerDeep(item.get(), owner);
}

zbsStatus zinScreen::AddItem(std::unique_ptr<zinItem> item) {
  if (item == nullptr) return 0;
  // Without a screen owner the item keeps the owner it came with, instead of having it replaced by
  // null.
  if (m_owner != nullptr) item->SetOwner(m_owner);
  return zbs::Try([&] { m_items.push_back(std::move(item)); });
}

void zinScreen::SetSubjectCopy(zbsStatus* status, const ztfFieldReference& reference) {
  if (*status != 0) return;
  // The old subject is replaced only once the copy exists, so a failed allocation leaves it as it
  // was.
  std::unique_ptr<ztfFieldReference> copy = zbs::New<ztfFieldReference>(status, reference);
  if (copy) m_subject = std::move(copy);
}

void zinScreen::SetHelpText(std::unique_ptr<zinDisplayText> text) { m_helpText = std::move(text); }

void zinScreen::Load(zbsStatus* status, const zfdItemDefinitionRecord& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  Reset();
  zCalcConditionEvaluator* evaluator = context.GetEvaluator();

  // 1. The subject: the record's field, else the current topic's position.
  zinRecordPart part;
  if (record.VisitPath(part)) {
    // The first status reports a failed allocation, the second goes to the constructor. The
    // reference is filled in locally and becomes the subject only when complete.
    std::unique_ptr<ztfFieldReference> subject = zbs::New<ztfFieldReference>(status, status, context.GetOwner());
    if (!subject) return;
    zfdTermKind7Body body;
    body.Bind(part.GetAddress(), part.GetEnd());
    if (!body.IsBound() || evaluator == nullptr) {
      *status = zbs::kCorrupt;
      return;
    }
    BuildFieldReference(status, *evaluator, body, subject.get());
    if (*status != 0) return;
    m_subject = std::move(subject);
  } else if (zinInterviewNode* node = m_owner != nullptr ? m_owner->GetItemCurrentNode() : nullptr) {
    if (const ztfFormReference* position = node->GetPositionReference()) {
      std::unique_ptr<ztfFieldReference> subject = zbs::New<ztfFieldReference>(status, status, *position);
      if (!subject || *status != 0) return;
      m_subject = std::move(subject);
    }
  }

  // 2. The heading.
  if (record.VisitCode(part)) EvaluateText(status, context, part, m_heading);
  if (*status != 0) return;

  // 3. The mode: numbers 0, 1 and 2 give modes 2, 0 and 1.
  switch (record.GetNumber(1)) {
    case 0: m_mode = 2; break;
    case 1: m_mode = 0; break;
    case 2: m_mode = 1; break;
    // Any other number keeps the mode 0 set by Reset, so 5 acts like 1.
    default: break;
  }

  // 4. The help text.
  // Texts kept in text record blocks are read from the form set's own
  // definition, where its interview routines are.
  zfdTextPairSet helpSet(context.GetOwner() != nullptr ? context.GetOwner()->GetFormDefinition() : nullptr, 0);
  if (record.BindTextPairSet(helpSet)) {
    // The evaluator is needed only when the record has a help text; a record without one loads
    // this step with no evaluator.
    if (evaluator == nullptr) {
      *status = zbs::kCorrupt;
      return;
    }
    m_helpText = BuildDisplayText(status, *evaluator, helpSet, nullptr);
    if (*status != 0) return;
  }

  // 5. Page size setting and display option.
  m_pageSize = record.GetNumber(2);
  m_displayOption = record.GetNumber(3);

  // 6 and 7. The delete-topic-data button: its caption and its topic, and
  // the record that follows a deletion.
  if (record.VisitTailCode(part)) EvaluateText(status, context, part, m_deleteCaption);
  if (*status != 0) return;
  if (record.VisitTailItem(part)) {
    // The class id is checked first because the static cast below has no check of its own.
    if (evaluator == nullptr || evaluator->GetTypeId() != zinItemEvaluator::kClassId) {
      *status = zin::kNoItemEvaluator;
      return;
    }
    zfdTermKind51Body body;
    body.Bind(part.GetAddress(), part.GetEnd());
    if (!body.IsBound()) {
      *status = zbs::kCorrupt;
      return;
    }
    std::unique_ptr<zinNodeLocator> locator = static_cast<zinItemEvaluator*>(evaluator)->EvaluateLocator(status, body);
    zinInterviewTree* tree = m_owner != nullptr ? m_owner->GetScreenTree() : nullptr;
    // With no locator or no tree the delete subject stays null and loading goes on: the screen
    // then offers no delete button, although the caption may be filled.
    if (*status == 0 && locator != nullptr && tree != nullptr)
      m_deleteSubject = tree->FindNodeByNameAndPath(status, *locator);
    if (*status != 0) return;
    // The follow-up record is made only for a topic that was found, since DeleteTopicData does
    // nothing without one.
    if (m_deleteSubject != nullptr && record.GetDataLength() != 0) {
      // The first data byte chooses the class of the record; the empty object is then bound to the
      // data.
      std::unique_ptr<zfdKindedRecord> action = context.CreateRecord(record.GetDataFirstByte());
      if (action == nullptr) {
        *status = zbs::kNoMemory;
        return;
      }
      if (!record.BindData(*action)) {
        *status = zbs::kCorrupt;
        return;
      }
      m_actionRecord = std::move(action);
    }
  }

  // 8. Next unless the record says otherwise.
  m_next = record.GetNumber(4) == 0 ? 1 : 0;

  // 9. The items, in record order.
  for (std::uint16_t i = 0; i < record.GetEntryCount() && *status == 0; ++i) {
    // The entry's type picks the view class, and the view must be bound to entry i before LoadItem
    // can read its condition or numbers.
    const std::uint8_t type = record.GetEntryType(i);
    std::unique_ptr<zfdItemEntryHead> view = zfdCreateItemEntry(type);
    if (view == nullptr) {
      *status = type == 0 ? zin::kWrongItemRecord : zbs::kNoMemory;
      break;
    }
    if (!record.BindEntry(*view, i)) {
      *status = zin::kWrongItemRecord;
      break;
    }
    LoadItem(status, *view, context);
  }
}

// A conditional entry records its answer before any item is made, so a hidden entry also holds its
// position. For answers true, false the lists become {true, false} and {item, null}.
void zinScreen::LoadItem(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  if (record.HasCode()) {
    const zfdCodeTerm condition(record.GetCodeAddress(), record.GetEnd());
    const bool shown = context.EvaluateCondition(condition, status);
    if (*status != 0) return;
    // Both lists grow in the same step, with null standing in until the item exists. If either
    // append runs out of memory, loading ends with that status.
    if (zbs::Try([&] {
          m_shown.push_back(shown);
          m_shownItems.push_back(nullptr);
        }) != 0) {
      *status = zbs::kNoMemory;
      return;
    }
    if (!shown) return;
  }
  std::unique_ptr<zinItem> item;
  if (record.GetType() == zin::kItemTopicChecks) {
    item = CreateCopyCheckGroup(status, record, context, m_owner);
  } else {
    item = CreateInterviewItem(status, record.GetType());
    // No item means nothing to add; a conditional entry then keeps its null.
    if (item == nullptr) return;
    // The owner is set before the item loads, so that it is already there while the item reads its
    // record.
    item->SetOwner(m_owner);
    item->Load(status, record, context);
  }
  if (*status != 0 || item == nullptr) return;
  // The last position belongs to this entry, appended above. The test for a condition keeps an
  // unconditional entry from overwriting its predecessor's item, and the pointer must be taken
  // before the item is moved away.
  if (record.HasCode() && !m_shownItems.empty()) m_shownItems.back() = item.get();
  *status = AddItem(std::move(item));
}

std::unique_ptr<zinItem> zinScreen::CreateCopyCheckGroup(zbsStatus* status, const zfdItemEntryHead& record,
                                                         zCalcEvalContext& /*context*/, zinItemOwner* owner) {
  if (*status != 0) return nullptr;
  const auto* entry = dynamic_cast<const zfdItemEntryType16*>(&record);
  if (entry == nullptr) {
    *status = zin::kWrongItemRecord;
    return nullptr;
  }
  zinItemLayout groupLayout;
  groupLayout.placement = record.GetNumber(1);
  groupLayout.vertical = record.GetNumber(2);
  groupLayout.horizontal = record.GetNumber(3);
  std::unique_ptr<zinItem1424> group = zbs::New<zinItem1424>(status, groupLayout, owner);
  if (!group) return nullptr;

  // The level window below the current topic: offset F, count N, open only.
  const zfdItemTypedValue& window = entry->GetValue();
  // Depth is counted from the current topic. An offset of 0 and a count of 2 admit depths 1 and 2;
  // an offset of 1 and a count of 1 admit depth 2 alone.
  const int first = window.GetNumber(0);
  const int count = window.GetNumber(1);
  const bool openOnly = window.GetNumber(2) == 1;
  zinInterviewNode* start = owner != nullptr ? owner->GetItemCurrentNode() : nullptr;
  // No current topic is no error: null is returned with the status unchanged, and LoadItem adds
  // nothing.
  if (start == nullptr) return nullptr;
  const int base = start->GetLevel();

  ztfTreeIterator walk(start);
  bool firstBox = true;
  for (ztfTreeNode* node = walk.First(); node != nullptr && *status == 0; node = walk.Next()) {
    const int depth = node->GetLevel() - base;
    // The lower bound is exclusive, so with offset 0 the current topic itself, at depth 0, gets no
    // box.
    if (depth <= first || depth > first + count) continue;
    if (openOnly && !node->IsOpen(false)) continue;
    auto* topic = dynamic_cast<zinInterviewNode*>(node);
    if (topic == nullptr) continue;
    zinItemLayout boxLayout;
    boxLayout.placement = firstBox ? 1 : 3;  // each later box below the one before
    boxLayout.style = record.GetNumber(4);
    boxLayout.focus = firstBox && record.GetNumber(5) != 0 ? 1 : 0;
    std::unique_ptr<zinItem1416> box = zbs::New<zinItem1416>(status, status, topic, boxLayout, owner);
    if (!box || *status != 0) break;
    *status = group->AddChild(std::move(box));
    // Cleared only after a box was made, so topics skipped above do not use up the first placement
    // or the focus.
    firstBox = false;
  }
  // An empty group is dropped, as is a partly filled one after a failure.
  if (*status != 0 || group->GetChildCount() == 0) return nullptr;
  return group;
}

ztfForm* zinScreen::ResolveSubjectForm(zbsStatus* status) {
  if (*status != 0 || m_subject == nullptr) return nullptr;
  ztfForm* form = m_subject->Resolve(status);
  // A form is created only when the lookup found none without an error and the owner permits it;
  // otherwise the lookup's result is returned as it is.
  if (form != nullptr || *status != 0 || m_owner == nullptr || !m_owner->MayCreateItemForms()) return form;
  form = m_subject->ResolveOrCreate(status);
  // The owner hears only of forms created here. If it answers with a failure, the caller gets null
  // even though the form was made.
  if (form != nullptr && *status == 0) *status = m_owner->ItemFormCreated(*m_subject);
  return *status == 0 ? form : nullptr;
}

bool zinScreen::GetSubjectField(zbsId8* key, std::uint16_t* row) const {
  zbsId8 subjectKey;
  std::uint16_t subjectRow = 0;
  // The locals keep the caller's key and row untouched when the answer is false.
  if (zinFieldKeyOf(m_subject.get(), &subjectKey, &subjectRow) == 0) return false;
  *key = subjectKey;
  *row = subjectRow;
  return true;
}

std::unique_ptr<zinDisplayText> zinScreen::BuildHelpText(zbsStatus* status) const {
  if (*status != 0) return nullptr;
  std::unique_ptr<zinDisplayText> result;
  if (m_helpText != nullptr) {
    // Merging alters the text it adds to, so a clone is used and the stored help text stays the
    // same for the next call.
    result = m_helpText->Clone(status);
    if (*status != 0) return nullptr;
  }
  ztfDataObjectSource* source = m_owner != nullptr ? m_owner->GetScreenTextSource() : nullptr;
  if (source == nullptr) return result;

  zbsId8 form, key;
  // A subject field that an item also shows is left to the item walk, where its text takes that
  // item's place in the order.
  if (FieldOf(m_subject.get(), &form, &key) && !HasItemForField(m_items, form, key))
    MergeFieldText(status, *source, form, key, result);
  ForEachItem(m_items, [&](zinItem* item) {
    zbsId8 itemForm, itemKey;
    if (FieldOf(item->GetBoundField(), &itemForm, &itemKey)) MergeFieldText(status, *source, itemForm, itemKey, result);
    // A failed merge ends the walk, and the partly merged text is then discarded in favour of
    // null.
    return *status == 0;
  });
  if (*status != 0) return nullptr;
  return result;
}

void zinScreen::DeleteTopicData(zbsStatus* status) {
  if (*status != 0 || m_deleteSubject == nullptr) return;
  zinInterviewTree* tree = m_owner != nullptr ? m_owner->GetScreenTree() : nullptr;
  if (tree == nullptr) {
    *status = zin::kNoScreenTree;
    return;
  }
  // A tree was obtained above, so the owner cannot be null here. The record is handed over before
  // the deletion, to be pending while it runs, and the screen no longer holds it.
  if (m_actionRecord != nullptr) m_owner->SetScreenPendingRecord(std::move(m_actionRecord));
  tree->DeleteTopicData(status, m_deleteSubject);
  // Runs whatever status the deletion gave, so the record does not stay pending for a later
  // navigation.
  m_owner->SetScreenPendingRecord(nullptr);
  // The topic is forgotten after a failed deletion too; a second call returns at once until a new
  // load finds a topic.
  m_deleteSubject = nullptr;
  m_deleteCaption.Empty();
}
