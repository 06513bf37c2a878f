/*
 * Ties interview input fields and check boxes to the place where their values live. The base item
 * decides at load whether it is bound to a form field or to an answer that its owner keeps under a
 * key and number; the two derived items then build their edit objects from that, so binding and
 * owner come before InitInput or InitCheck. Bound reads lock the form and cope with one that does
 * not exist yet, while bound stores have it made first. Unbound values go through FetchAnswer and
 * StoreAnswer.
 */
#include "interview/zinFieldItems.h"

#include <string>

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcEvalContext.h"
#include "calc/zCalcRuleReferences.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "interview/status.h"
#include "interview/zinInterviewNode.h"
#include "returnmodel/model/ztfFieldBinding.h"
#include "returnmodel/input/ztfFieldEditContext.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormFieldEditContext.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLinkItem.h"

namespace {

// Unlocks the form when the read is done.
class FormLock {
 public:
  // A null form is accepted and means there is nothing to lock. When Lock fails the form is
  // forgotten, so the destructor does not undo a lock that was not taken.
  FormLock(zbsStatus* status, ztfForm* form) : m_form(form) {
    if (*status == 0 && m_form != nullptr && (*status = m_form->Lock()) != 0) m_form = nullptr;
  }
  ~FormLock() {
    if (m_form != nullptr) (void)m_form->Unlock();  // an unlock after a read cannot lose data
  }
  // A copy would unlock the same form a second time.
  FormLock(const FormLock&) = delete;
  FormLock& operator=(const FormLock&) = delete;

 private:
  ztfForm* m_form;
};

}  // namespace

// ---------------------------------------------------------------------------
// zinItem1414

zinItem1414::zinItem1414(zbsStatus* status, bool bound, const ztfFieldReference* reference,
                         const zinItemLayout& layout) {
  SetLayout(layout);
  if (*status != 0 || !bound || reference == nullptr) return;
  m_boundFlag = 1;
  m_number = kNoFieldNumber;
  // The item holds two separate copies: this one, and the one handed over to SetBoundField.
  m_reference = zbs::New<ztfFieldReference>(status, *reference);
  if (m_reference == nullptr) return;
  SetBoundField(zbs::New<ztfFieldReference>(status, *reference));
}

void zinItem1414::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  // A record of another type gives a null pointer here and is reported as kWrongItemRecord before
  // the item changes.
  const auto* entry = dynamic_cast<const zfdItemEntryType11*>(&record);
  if (entry == nullptr) {
    *status = zin::kWrongItemRecord;
    return;
  }
  LoadBinding(status, *entry, context);
}

// Takes the binding from the record's second code term. The old binding goes first, so nothing of
// an earlier record survives, and LoadBase runs last, once the binding has succeeded.
void zinItem1414::LoadBinding(zbsStatus* status, const zfdItemEntryType11& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  m_boundFlag = 0;
  m_key = 0;
  m_number = 0;
  m_reference.reset();
  SetBoundField(nullptr);

  zinRecordPart part;
  zfdCodeTerm term;
  if (record.VisitSecondCode(part)) term.Bind(part.GetAddress(), part.GetEnd());
  // A record with a non-zero flag has to carry a term. With flag 0 the term may be missing.
  if (record.GetFlag() != 0 && !term.IsBound()) {
    *status = zin::kWrongItemRecord;
    return;
  }
  // The term's kind selects the binding: 4 is a variable key alone, 1 a list of key and number, 7
  // a form field. Any other kind except 0 is a wrong record.
  switch (term.GetKind()) {
    case 0:
      // No binding term: an unbound item under key 0, number 0.
      break;
    case 4: {
      zfdTermKind4Body body;
      if (!term.BindBody(body)) {
        *status = zin::kWrongItemRecord;
        return;
      }
      m_key = body.GetByte();
      break;
    }
    case 1: {
      zfdTermListBody list;
      zfdCodeTerm variable;
      zfdCodeTerm numberTerm;
      zfdTermKind4Body body;
      if (!term.BindBody(list)) {
        *status = zin::kWrongItemRecord;
        return;
      }
      list.StartWalk();
      // The list must start with a kind 4 term for the variable, followed by the number term. Both
      // are fetched before either is used.
      if (list.Next(variable) == 0 || list.Next(numberTerm) == 0 || variable.GetKind() != 4 ||
          !variable.BindBody(body)) {
        *status = zin::kWrongItemRecord;
        return;
      }
      m_key = body.GetByte();
      // The number is worked out once, at load. It stays fixed until the next Load, even if the
      // values it was computed from change.
      m_number = static_cast<std::uint16_t>(zinEvaluateNumber(status, context, numberTerm));
      if (*status != 0) return;
      break;
    }
    default: {
      zfdTermKind7Body body;
      if (term.GetKind() != 7 || !term.BindBody(body)) {
        *status = zin::kWrongItemRecord;
        return;
      }
      // Built in a local first, so that a failure further down leaves the item unbound.
      std::unique_ptr<ztfFieldReference> reference = zbs::New<ztfFieldReference>(status, status, context.GetOwner());
      if (reference == nullptr) return;
      zCalcConditionEvaluator* evaluator = context.GetEvaluator();
      if (evaluator == nullptr) {
        *status = zcalc::kNoEvalService;
        return;
      }
      // The evaluator belongs to the context, so it is bound to this owner and source before it
      // works out the parts of the reference.
      evaluator->Bind(context.GetOwner(), context.GetSource());
      BuildFieldReference(status, *evaluator, body, reference.get());
      if (*status != 0) return;
      std::unique_ptr<ztfFieldReference> copy = zbs::New<ztfFieldReference>(status, *reference);
      if (copy == nullptr) return;
      // Set once both references exist, so a bound item has its two copies.
      m_boundFlag = 1;
      m_reference = std::move(reference);
      SetBoundField(std::move(copy));
      break;
    }
  }
  LoadBase(record);
}

void zinItem1414::Clear() {
  m_number = 0;
  m_boundFlag = 0;
  m_key = 0;
  m_reference.reset();
  zinItem::Clear();
}

// Without an owner the type is left untouched, which is why callers preset it; 32 leads AnswerType
// to text.
ztfCellPtr zinItem1414::FetchAnswer(std::uint16_t* type) const {
  if (GetOwner() == nullptr) return nullptr;
  return GetOwner()->GetItemAnswer(GetAnswerKey(), m_number, type);
}

zbsStatus zinItem1414::StoreAnswer(ztfCellPtr cell) const {
  if (GetOwner() == nullptr) return zin::kNoItemOwner;
  return GetOwner()->SetItemAnswer(GetAnswerKey(), std::move(cell), m_number);
}

// Passes the field's cell to the callback while the form is locked. The cell dies when this
// returns, so the callback must not keep the pointer.
void zinItem1414::ReadBoundCell(zbsStatus* status, const std::function<void(ztfForm*, const zfdValueCell*)>& read) {
  ztfFieldReference* field = GetBoundField();
  if (*status != 0 || field == nullptr) return;
  ztfForm* form = ResolveBoundForm(status, false);
  if (*status != 0) return;
  // The form is looked up without being made. When there is none, the callback still runs, with
  // two nulls, so the caller can settle on its empty state.
  if (form == nullptr) {
    read(nullptr, nullptr);
    return;
  }
  // Declared before the cell, so the cell is destroyed first and the unlock comes after it.
  FormLock lock(status, form);
  if (*status != 0) return;
  const std::uint16_t number = field->GetFieldNumber(status);
  if (*status != 0) return;
  // The form hands out a copy of the cell, which goes again once read.
  ztfCellPtr cell(form->GetValueCell(status, number, field->GetRow(), false));
  if (*status != 0) return;
  read(form, cell.get());
}

// ---------------------------------------------------------------------------
// zinItem1415

zinItem1415::zinItem1415() = default;

zinItem1415::zinItem1415(zbsStatus* status, bool bound, const ztfFieldReference* reference,
                         const zinItemLayout& layout, zinItemOwner* owner)
    : zinItem1414(status, bound, reference, layout) {
  // The owner has to be set before InitInput, which asks it for the stored answer; without it an
  // unbound field would start as empty text.
  SetOwner(owner);
  InitInput(status);
}

zinItem1415::~zinItem1415() = default;

void zinItem1415::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  zinItem1414::Load(status, record, context);
  // InitInput returns at once on a failed status, so no edit context is built on a failed load.
  InitInput(status);
}

// A stored answer keeps its own type. With no answer, or one without a type, the store's type
// decides: 16 gives integer, anything else, such as 32, gives text.
std::uint8_t zinItem1415::AnswerType(const zfdValueCell* answer, std::uint16_t storeType) {
  if (answer != nullptr && answer->GetType() != zfd::kTypeNone) return answer->GetType();
  return storeType == 16 ? zfd::kTypeInteger : zfd::kTypeText;
}

// Returns null with the status still 0 when the item has no bound field, so a null result alone is
// not an error.
std::unique_ptr<ztfFieldLocator> zinItem1414::LocateBoundField(zbsStatus* status, std::uint16_t* number,
                                                                std::uint16_t* row) {
  ztfFieldReference* field = GetBoundField();
  if (field == nullptr) return nullptr;
  *number = field->GetFieldNumber(status);
  if (*status != 0) return nullptr;
  *row = field->GetRow();
  return zbs::New<ztfFieldLocator>(status, status, *field);
}

// Leaves one of two setups: a locator with m_formEdit for a bound field, or m_edit for an answer.
// The text produced here is dropped; ApplyItemFieldInput fetches it again for display.
void zinItem1415::InitInput(zbsStatus* status) {
  if (*status != 0) return;
  m_edit.reset();
  // The form context was given a raw pointer to the locator, so it goes before the locator does.
  m_formEdit.reset();
  m_locator.reset();
  zbsString text;
  if (IsBound()) {
    std::uint16_t number = 0, row = 0;
    m_locator = LocateBoundField(status, &number, &row);
    if (m_locator == nullptr) return;
    m_formEdit = zbs::New<ztfFormFieldEditContext>(status);
    if (m_formEdit == nullptr) return;
    *status = m_formEdit->BindAndBegin(text, m_locator.get(), number, row, 0, 0);
    return;
  }
  std::uint16_t storeType = 32;
  ztfCellPtr answer = FetchAnswer(&storeType);
  m_edit = zbs::New<ztfFieldEditContext>(status);
  if (m_edit == nullptr) return;
  *status = m_edit->Setup(text, answer.get(), AnswerType(answer.get(), storeType), 0, 0, 0);
}

void zinItem1415::ApplyItemFieldInput(zbsStatus* status, zbsString& text) {
  if (*status != 0) return;
  text.Empty();
  if (!IsBound()) {
    if (m_edit == nullptr) return;
    std::uint16_t storeType = 32;
    // The answer is fetched afresh each time, since it may have changed after InitInput. When
    // there is none the text stays empty and the edit context keeps its setup.
    ztfCellPtr answer = FetchAnswer(&storeType);
    if (answer == nullptr) return;
    *status = m_edit->Setup(text, answer.get(), AnswerType(answer.get(), storeType), 0, 0, 0);
    return;
  }
  if (m_formEdit == nullptr || m_locator == nullptr) return;
  ztfFieldReference* field = GetBoundField();
  const std::uint16_t number = field->GetFieldNumber(status);
  if (*status != 0) return;
  // The context reads the field's value itself once bound, with the form
  // held locked while it does.
  ztfForm* form = ResolveBoundForm(status, false);
  if (*status != 0) return;
  // A form that does not exist yet comes in as null, which the lock lets through.
  FormLock lock(status, form);
  if (*status != 0) return;
  *status = m_formEdit->BindAndBegin(text, m_locator.get(), number, field->GetRow(), 0, 0);
}

// Returns 1 when the text was stored and 0 when it was not; the finer result goes to code, which
// may be null. A status already set on entry returns 1 with kInputAccepted and leaves the text
// unexamined.
int zinItem1415::CheckItemFieldInput(zbsStatus* status, const zbsString& text, int* code) {
  int ignored = ztf::kInputAccepted;
  int& result = code != nullptr ? *code : ignored;
  result = ztf::kInputAccepted;
  if (*status != 0) return 1;
  // From here on a status means the text was not stored: the answer is 0.
  if (IsBound()) {
    if (m_formEdit == nullptr) return 0;
    // The form is made (and reported) before the value is stored into it.
    if (text.GetLength() != 0) ResolveBoundForm(status, true);
    if (*status != 0) return 0;
    if ((*status = m_formEdit->Commit(text, &result)) != 0) return 0;
  } else {
    if (m_edit == nullptr) return 0;
    ztfCellPtr cell;
    if ((*status = m_edit->Validate(text, &result, &cell)) != 0) return 0;
    // Refused text ends here, before StoreAnswer, so the earlier answer stays in place.
    if (!ztfInputStoresText(result)) return 0;
    zbsString shown;
    const std::uint8_t type = m_edit->GetFormat().type;
    // The edit context is set up from the cell before StoreAnswer, which takes the cell away. If
    // the setup fails, nothing is stored.
    if ((*status = m_edit->Setup(shown, cell.get(), type, m_edit->GetFormat().subkind, m_edit->GetMode(), 0)) != 0)
      return 0;
    if ((*status = StoreAnswer(std::move(cell))) != 0) return 0;
  }
  return ztfInputStoresText(result) ? 1 : 0;
}

void zinItem1415::Clear() {
  m_edit.reset();
  m_formEdit.reset();
  m_locator.reset();
  zinItem1414::Clear();
}

// ---------------------------------------------------------------------------
// zinItem1416

zinItem1416::zinItem1416() = default;

zinItem1416::zinItem1416(zbsStatus* status, bool bound, const ztfFieldReference* reference,
                         const zinItemLayout& layout, zinItemOwner* owner)
    : zinItem1414(status, bound, reference, layout) {
  SetOwner(owner);
  // Starts as an empty list, so the item has a caption before SetCaption is called.
  m_caption = zbs::New<ztfObjectList>(status);
  InitCheck(status);
}

void zinItem1416::SetCaption(std::unique_ptr<ztfObjectList> caption) {
  // A null caption is ignored and the present one stays.
  if (caption != nullptr) m_caption = std::move(caption);
}

zinItem1416::zinItem1416(zbsStatus* status, zinInterviewNode* node, const zinItemLayout& layout,
                         zinItemOwner* owner)
    : zinItem1414(status, false, nullptr, layout) {
  SetOwner(owner);
  // Set before InitCheck, which builds the caption from the node. The item does not own the node.
  m_node = node;
  InitCheck(status);
}

zinItem1416::~zinItem1416() = default;

void zinItem1416::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  if (*status != 0) return;
  const auto* entry = dynamic_cast<const zfdItemEntryType12*>(&record);
  if (entry == nullptr) {
    *status = zin::kWrongItemRecord;
    return;
  }
  zCalcScriptValue caption;
  context.EvaluateCode(entry->GetThirdTerm(), status, &caption);
  if (*status != 0) return;
  // Takes the list out of the value, which is about to go. Code that yields no object gets an
  // empty list instead.
  m_caption = caption.TakeObject();
  if (m_caption == nullptr && (m_caption = zbs::New<ztfObjectList>(status)) == nullptr) return;
  m_caption->SetFormSet(context.GetOwner());
  // Goes straight to LoadBinding, because the base Load would check for the other record type.
  LoadBinding(status, *entry, context);
  InitCheck(status);
}

// Needs a node. An indicator of 0 means checked; with any other indicator the topic still counts
// as checked while it is open.
bool zinItem1416::TopicChecked() const { return m_node->GetIndicator() == 0 || m_node->IsOpen(false); }

void zinItem1416::InitCheck(zbsStatus* status) {
  if (*status != 0) return;
  m_check.reset();
  // m_value was given the locator's raw pointer, so it is dropped first.
  m_value.reset();
  m_locator.reset();
  if (IsBound()) {
    std::uint16_t number = 0, row = 0;
    m_locator = LocateBoundField(status, &number, &row);
    if (m_locator == nullptr) return;
    m_value = zbs::New<ztfBoundFieldValue>(status);
    if (m_value == nullptr) return;
    bool hadValue = false;
    *status = m_value->Bind(m_locator.get(), number, row, &hadValue);
    return;
  }
  m_check = zbs::New<ztfFieldValue>(status);
  if (m_check == nullptr) return;
  // An unbound box has no field to take a format from, so the check type is set by hand.
  m_check->GetFormat().Set(zfd::kTypeCheck, 0, 0);
  if (m_node == nullptr) return;
  // A topic check box shows the node's name, linked to its help when it has
  // some.
  m_caption = zbs::New<ztfObjectList>(status);
  if (m_caption == nullptr) return;
  m_caption->SetFormSet(m_node->GetFormSet());
  std::string help;
  const zbsString& name = m_node->GetNameText();
  // The help text decides the kind of caption item: a link item when there is some, a plain text
  // item otherwise.
  if (m_node->GetHelpText(&help)) {
    std::unique_ptr<ztfTextLinkItem> item = zbs::New<ztfTextLinkItem>(status);
    if (item == nullptr) return;
    if ((*status = item->SetText(name)) != 0) return;
    if ((*status = item->SetLinkText(help.c_str(), static_cast<std::uint32_t>(help.size()))) != 0) return;
    m_caption->Add(status, std::move(item));
  } else {
    std::unique_ptr<ztfTextItem> item = zbs::New<ztfTextItem>(status);
    if (item == nullptr) return;
    if ((*status = item->SetText(name)) != 0) return;
    m_caption->Add(status, std::move(item));
  }
}

// A topic asks its node, an unbound box its stored answer, a bound box its form field. The state
// is 0 from the start, so a failure reads as unchecked.
void zinItem1416::GetCheckState(zbsStatus* status, int* state) {
  *state = 0;
  if (*status != 0) return;
  if (m_node != nullptr) {
    *state = TopicChecked() ? 1 : 0;
    return;
  }
  if (!IsBound()) {
    std::uint16_t storeType = 32;
    // A missing answer, one without a type and one with payload 0 all read as unchecked.
    ztfCellPtr answer = FetchAnswer(&storeType);
    *state = answer != nullptr && answer->GetType() != zfd::kTypeNone && answer->GetPayload() != 0 ? 1 : 0;
    return;
  }
  if (m_value == nullptr) return;
  ReadBoundCell(status, [&](ztfForm* form, const zfdValueCell* cell) {
    *state = cell != nullptr && cell->GetPayload() != 0 ? 1 : 0;
    // Without a form there is no field to bind to again, and the state is already 0.
    if (form == nullptr) return;
    // Brings the bound value up to date with the field as read.
    ztfFieldReference* field = GetBoundField();
    bool hadValue = false;
    *status = m_value->Bind(m_locator.get(), field->GetFieldNumber(status), field->GetRow(), &hadValue);
  });
}

void zinItem1416::SetCheckState(zbsStatus* status, int state) {
  if (*status != 0) return;
  if (IsBound()) {
    if (m_value == nullptr) return;
    // The form is made even when the box is being cleared, unlike the text field, which skips this
    // for empty text.
    ResolveBoundForm(status, true);
    if (*status != 0) return;
    *status = m_value->Commit(state != 0);
    return;
  }
  if (m_check == nullptr) return;
  ztfCellPtr cell;
  if ((*status = m_check->MakeCell(state != 0, &cell)) != 0) return;
  if (m_node != nullptr) {
    // Indicator 0 is the checked state that TopicChecked looks for, so a cell gives 0 and no cell
    // gives 1. The return keeps topic boxes out of the owner's answers.
    m_node->SetIndicator(status, cell != nullptr ? 0 : 1);
    return;
  }
  *status = StoreAnswer(std::move(cell));
}

void zinItem1416::Clear() {
  m_caption.reset();
  m_check.reset();
  // Dropped before the locator it points to. The node is merely forgotten, not deleted.
  m_value.reset();
  m_locator.reset();
  m_node = nullptr;
  zinItem1414::Clear();
}

zbsStatus zinItem1416::GetItemText(zbsString& out) const {
  // After Clear there is no caption, and the text comes out empty.
  return m_caption != nullptr ? m_caption->ComposeText(out) : out.SetText("");
}
