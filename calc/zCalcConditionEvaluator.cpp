/*
 * Works out the value of a code term tree, storing plain values in slot 1 of a zCalcScriptValue
 * and record lists as an object in it. Evaluate is the way in: it empties the result, counts the
 * nesting depth and passes the term on to be visited. Handlers for literals, variables,
 * parameters, fields and records fill the result directly, while the operation handler evaluates
 * its operands through Evaluate again, so the work is recursive. The status runs through all of
 * this, and the first failure stops the steps after it. Bind supplies the form set for field
 * references and the caller for variables and parameters.
 */
#include "calc/zCalcConditionEvaluator.h"

#include <new>
#include <string>

#include "calc/status.h"
#include "calc/valuelib.h"
#include "calc/zCalcFrames.h"
#include "calc/zCalcRuleReferences.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdTermKind9Body.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// Keeps the nesting depth of an evaluator's evaluations.
class DepthHold {
 public:
  // Counts up even when the limit is already passed, so the destructor's count down always
  // matches, including on the early return in Evaluate.
  explicit DepthHold(int& depth) : m_depth(depth) { ++m_depth; }
  ~DepthHold() { --m_depth; }
  // A copy would count down a second time without having counted up.
  DepthHold(const DepthHold&) = delete;
  DepthHold& operator=(const DepthHold&) = delete;
  // The comparison is strict, so a nesting of exactly kMaxEvalDepth still runs and the next level
  // is refused.
  bool TooDeep() const { return m_depth > zcalc::kMaxEvalDepth; }

 private:
  int& m_depth;
};

// The operand terms of a kind-1 body; false when one of them does not bind.
bool BindOperands(zfdTermListBody& body, std::vector<zfdCodeTerm>* operands) {
  // Resizing can throw when memory runs out, so the caller wraps this function in zbs::Try. The
  // walk is restarted here because Next hands out the terms in sequence.
  const std::uint16_t count = body.GetCount();
  operands->resize(count);
  body.StartWalk();
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!body.Next((*operands)[i])) return false;
  }
  return true;
}

}  // namespace

// Accepts a null result and then does nothing. An object or a value without a body is replaced by
// a fresh value, since there is no slot to clear; otherwise slot 1 alone is cleared.
zbsStatus zCalcConditionEvaluator::EmptyResult(zCalcScriptValue* result) {
  if (result == nullptr) return 0;
  if (result->IsObjectForm() || !result->HasBody()) {
    result->CopyFrom(zCalcScriptValue());
    return 0;
  }
  // Clearing a slot of a shared value copies it first; without memory for
  // the copy the evaluation stops rather than go on with another value.
  return result->ClearSlot(1);
}

// Unlike EmptyResult, this needs a result that is not null. The object form is dropped first so
// that the number has a slot to go into.
zbsStatus zCalcConditionEvaluator::SetNumber(zCalcScriptValue* result, std::uint16_t n) {
  if (result->IsObjectForm() || !result->HasBody()) result->CopyFrom(zCalcScriptValue());
  return result->SetSlotNumber(n, 1);
}

// Stores bare pointers without taking ownership, so both objects must outlive the evaluations that
// use them. A null caller is allowed: variables and parameters then come out empty.
void zCalcConditionEvaluator::Bind(ztfFormSetBase* formSet, zCalcEntry2500* caller) {
  m_formSet = formSet;
  m_caller = caller;
}

ztfCopyPath* zCalcConditionEvaluator::GetCopyPath() const {
  return m_caller != nullptr ? m_caller->GetCopyPath() : nullptr;
}

// Does nothing if the status already holds a failure, which lets callers chain calls and check
// once. The result is emptied before the depth check, so a refused term leaves no old value
// behind.
void zCalcConditionEvaluator::Evaluate(zbsStatus* status, const zfdCodeTerm* term, zCalcScriptValue* result) {
  if (*status != 0) return;
  if ((*status = EmptyResult(result)) != 0) return;
  DepthHold hold(m_depth);
  if (hold.TooDeep()) {
    *status = zcalc::kEvalTooDeep;
    return;
  }
  VisitNextTerm(status, term, result);
}

// The values array needs room for count entries. Evaluation stops at the first failure, and the
// entries after the failing one are left as they were passed in.
zbsStatus zCalcConditionEvaluator::EvaluateTerms(std::uint16_t count, const zfdCodeTerm* terms,
                                                 zCalcScriptValue* values) {
  zbsStatus status = 0;
  for (std::uint16_t i = 0; i < count && status == 0; ++i) Evaluate(&status, &terms[i], &values[i]);
  return status;
}

// --- term handlers -------------------------------------------------------------------

void zCalcConditionEvaluator::OnNumberTerm(zbsStatus* status, zfdTermKind2Body& body, zCalcScriptValue* result) {
  if (*status != 0) return;
  *status = SetNumber(result, body.GetNumber());
}

void zCalcConditionEvaluator::OnTextTerm(zbsStatus* status, zfdTextTermBody& body, zCalcScriptValue* result) {
  if (*status != 0) return;
  zbsString text;
  const std::uint8_t subtype = body.GetLiteralType();
  if (subtype == 0) {
    *status = EmptyResult(result);
    return;
  }
  // No error is raised for an unknown subtype; the result stays as Evaluate left it, which is
  // empty.
  if (subtype > 3) return;
  if ((*status = body.AssignText(text)) != 0) return;
  if (subtype == 2) {
    if (result->IsObjectForm() || !result->HasBody()) result->CopyFrom(zCalcScriptValue());
    *status = result->SetSlotText(text.GetText() ? text.GetText() : "", 1);
    return;
  }
  // Subtype 3 keeps this date type, and subtype 1 replaces it below.
  std::uint8_t type = zfd::kTypeDate;
  if (subtype == 1) {
    // The number's places are the digits after its first point; more than
    // eight places are read at eight, the most a decimal type holds.
    const std::string chars = text.GetText() ? text.GetText() : "";
    const std::size_t point = chars.find('.');
    std::size_t places = 0;
    if (point != std::string::npos) {
      for (std::size_t i = point + 1; i < chars.size() && chars[i] >= '0' && chars[i] <= '9'; ++i) ++places;
    }
    if (places > 8) places = 8;
    // For "3.125" the point is at index 1, three digits follow, and the type is 12 + 3 = 15. "7"
    // and "7." have no places and get type 10. With the cap at eight, the highest type is 20.
    type = places == 0 ? std::uint8_t{10} : static_cast<std::uint8_t>(12 + places);
  }
  // A separate status is used so that a literal that cannot be read does not end the whole
  // evaluation. A failure of AssignText above, by contrast, is reported.
  zbsStatus st = 0;
  zfdValueCell* cell = NewEmptyValue(&st);
  if (cell != nullptr) cell->InitFromText(&st, type, text, 0);
  if (cell == nullptr || st != 0) {
    // A literal that gives no value leaves the result empty.
    FreeValue(cell);
    *status = EmptyResult(result);
    return;
  }
  if (result->IsObjectForm() || !result->HasBody()) result->CopyFrom(zCalcScriptValue());
  // The result takes over the cell here, so it must not be freed afterwards.
  result->TakeValue(cell, 1);
}

void zCalcConditionEvaluator::OnVariableTerm(zbsStatus* status, zfdTermKind4Body& body, zCalcScriptValue* result) {
  if (*status != 0) return;
  if (m_caller == nullptr) {
    *status = EmptyResult(result);
    return;
  }
  *status = m_caller->AssignEntry(body.GetByte(), *result, nullptr, 0);
}

void zCalcConditionEvaluator::OnParameterTerm(zbsStatus* status, zfdTermKind5Body& body, zCalcScriptValue* result) {
  if (*status != 0) return;
  if ((*status = EmptyResult(result)) != 0) return;
  if (m_caller != nullptr) m_caller->GetPositional(body.GetNumber(), *result);
}

void zCalcConditionEvaluator::OnFieldTerm(zbsStatus* status, zfdTermKind7Body& body, zCalcScriptValue* result) {
  if (*status != 0) return;
  if ((*status = EmptyResult(result)) != 0) return;
  // Failures in building or resolving the reference are collected here rather than in the caller's
  // status. From the lock onwards, failures go to the caller's status.
  zbsStatus st = 0;
  ztfFieldReference reference(&st, m_formSet);
  if (st == 0) BuildFieldReference(&st, *this, body, &reference);
  ztfForm* form = st == 0 ? reference.Resolve(&st) : nullptr;
  // A reference that cannot be made, or a form that does not exist, is no
  // error: the value is empty.
  if (st != 0 || form == nullptr) return;
  // The lock is held while the field entry and its cell are read, and the entry is still used
  // after the cell is fetched. Everything up to Unlock must run through without a return, or the
  // form would stay locked.
  if ((*status = form->Lock()) != 0) return;
  const ztfField* entry = form->FindField(status, reference.GetFieldKey(), reference.GetRow(), true);
  zfdValueCell* cell = nullptr;
  if (*status == 0 && entry != nullptr) {
    cell = form->GetValueCellByKey(status, reference.GetFieldKey(), reference.GetRow(), true);
  }
  if (*status == 0 && cell != nullptr) {
    // The result owns the cell from here on, even if setting the flags or the display kind fails
    // next.
    result->TakeValue(cell, 1);
    *status = result->SetSlotWord(entry->GetFlags(), 1);
    if (*status == 0) *status = result->SetSlotKind(entry->GetDisplayKind(), 1);
  } else {
    // Reached with a cell that was fetched although the status failed, or with none at all. A
    // missing field is no error and gives an empty value.
    FreeValue(cell);
    if (*status == 0) *status = EmptyResult(result);
  }
  const zbsStatus unlocked = form->Unlock();
  // An unlock failure is reported only when nothing failed before it.
  if (*status == 0) *status = unlocked;
}

void zCalcConditionEvaluator::OnRecordTerm(zbsStatus* status, zfdTermKind9Body& body, zCalcScriptValue* result) {
  if (*status != 0) return;
  std::unique_ptr<ztfObjectList> list = zbs::New<ztfObjectList>(nullptr);
  if (!list) {
    *status = zbs::kNoMemory;
    return;
  }
  BuildRecordList(status, *this, body, list.get(), nullptr);
  if (*status != 0) return;
  // The result is replaced only once the list is complete; SetObject then receives ownership of
  // it.
  result->CopyFrom(zCalcScriptValue());
  *status = result->SetObject(std::move(list));
}

void zCalcConditionEvaluator::OnOperationTerm(zbsStatus* status, zfdTermListBody& body, zCalcScriptValue* result) {
  if (*status != 0) return;
  if ((*status = EmptyResult(result)) != 0) return;
  const std::uint32_t code = body.GetOperationCode();
  // The join codes are handled before the code is split, because these two methods walk the body
  // themselves and take any number of operands.
  if (code == zcalc::kJoinTexts) {
    *status = ConcatenateTexts(body, result);
    return;
  }
  if (code == zcalc::kJoinListsContinued || code == zcalc::kJoinLists) {
    *status = BuildObjectList(body, code, result);
    return;
  }
  // The upper 16 bits choose the group and the lower 16 the operation in it: 0x00030005 gives
  // group 3 and operation 5, which goes to EvalComparison. A group outside 1 to 7 leaves the
  // result empty without an error.
  const std::uint16_t group = static_cast<std::uint16_t>(code >> 16);
  const std::uint16_t op = static_cast<std::uint16_t>(code & 0xFFFF);
  if (group < 1 || group > 7) return;
  // All operands are bound before any is evaluated, so a body that breaks off early is refused as
  // a whole. The vector must live until the switch is done, since terms points into it.
  std::vector<zfdCodeTerm> operands;
  bool bound = false;
  if ((*status = zbs::Try([&] { bound = BindOperands(body, &operands); })) != 0) return;
  if (!bound) {
    *status = zbs::kCorrupt;
    return;
  }
  const std::uint16_t count = static_cast<std::uint16_t>(operands.size());
  const zfdCodeTerm* terms = operands.empty() ? nullptr : operands.data();
  switch (group) {
    case 1: *status = EvalDateFunction(op, count, terms, result); break;
    case 2: *status = EvalArithmetic(op, count, terms, result); break;
    case 3: *status = EvalComparison(op, count, terms, result); break;
    case 4: *status = EvalTextFunction(op, count, terms, result); break;
    case 5: *status = CallFunction(op, count, terms, result); break;
    case 6: *status = CallCountFunction(op, count, terms, result); break;
    case 7: *status = CallItemFunction(op, count, terms, result); break;
    default: break;
  }
}

// --- value operations -----------------------------------------------------------------

template <typename Apply>
zbsStatus zCalcConditionEvaluator::ApplyToCells(std::uint16_t count, const zfdCodeTerm* operands, std::uint16_t fixed,
                                                zCalcScriptValue* result, Apply apply) {
  // Shared frame of the date, arithmetic, text and comparison groups: evaluate the operands, hand
  // their cells to apply, and store the cell it returns. The fixed count must not exceed 3, the
  // size of the arrays below.
  if (const zbsStatus emptied = EmptyResult(result); emptied != 0) return emptied;
  zCalcScriptValue values[3];
  // Operands beyond the fixed number are not evaluated, and missing ones reach apply as null
  // cells. With fixed 2, a count of 5 evaluates two operands, while a count of 1 leaves cells[1]
  // null.
  const std::uint16_t n = count < fixed ? count : fixed;
  zbsStatus status = EvaluateTerms(n, operands, values);
  if (status != 0) return status;
  const zfdValueCell* cells[3] = {nullptr, nullptr, nullptr};
  // These pointers refer to cells held by the values array, so apply must not keep or free them.
  for (std::uint16_t i = 0; i < n; ++i) cells[i] = values[i].GetSlotValue(1);
  zfdValueCell* made = apply(&status, cells, values);
  if (status != 0) {
    FreeValue(made);
    (void)EmptyResult(result);  // the first failure is the one reported
    return status;
  }
  // A null cell with a zero status is a valid outcome and leaves the result empty.
  if (made != nullptr) {
    if (result->IsObjectForm() || !result->HasBody()) result->CopyFrom(zCalcScriptValue());
    result->TakeValue(made, 1);
  }
  return 0;
}

zbsStatus zCalcConditionEvaluator::EvalDateFunction(std::uint16_t code, std::uint16_t count,
                                                    const zfdCodeTerm* operands, zCalcScriptValue* result) {
  return ApplyToCells(count, operands, 2, result, [code](zbsStatus* st, const zfdValueCell** c, zCalcScriptValue*) {
    return ApplyDateFunction(st, code, c[0], c[1]);
  });
}

zbsStatus zCalcConditionEvaluator::EvalArithmetic(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                                  zCalcScriptValue* result) {
  return ApplyToCells(count, operands, 2, result, [code](zbsStatus* st, const zfdValueCell** c, zCalcScriptValue*) {
    return CombineValues(st, code, c[0], c[1]);
  });
}

zbsStatus zCalcConditionEvaluator::EvalTextFunction(std::uint16_t code, std::uint16_t count,
                                                    const zfdCodeTerm* operands, zCalcScriptValue* result) {
  return ApplyToCells(count, operands, 3, result, [code](zbsStatus* st, const zfdValueCell** c, zCalcScriptValue*) {
    return ApplyTextFunction(st, code, c[0], c[1], c[2]);
  });
}

zbsStatus zCalcConditionEvaluator::EvalComparison(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                                  zCalcScriptValue* result) {
  // The truth value leaves the lambda through this variable. The lambda returns no cell, so
  // ApplyToCells leaves the result empty and SetNumber writes the 0 or 1 afterwards.
  std::uint16_t truth = 0;
  const zbsStatus status =
      ApplyToCells(count, operands, 2, result,
                   [code, count, &truth](zbsStatus* st, const zfdValueCell** c, zCalcScriptValue* v) -> zfdValueCell* {
                     // Objects have no cell to compare, so codes 5 and 6 compare the whole values
                     // if either side is an object. The count check makes sure the second value
                     // was really evaluated.
                     if ((code == 5 || code == 6) && count >= 2 && (v[0].IsObjectForm() || v[1].IsObjectForm())) {
                       // For two equal objects, code 5 gives true == true, so 1, and code 6 gives
                       // true == false, so 0.
                       truth = v[0].IsEqual(v[1]) == (code == 5) ? 1 : 0;
                     } else {
                       truth = CompareValues(st, code, c[0], c[1]) != 0 ? 1 : 0;
                     }
                     return nullptr;
                   });
  if (status != 0) return status;
  return SetNumber(result, truth);
}

// --- texts and lists -------------------------------------------------------------------

zbsStatus zCalcConditionEvaluator::ConcatenateTexts(zfdTermListBody& body, zCalcScriptValue* result) {
  zbsStatus status = 0;
  std::string joined;
  zfdCodeTerm term;
  const std::uint16_t count = body.GetCount();
  body.StartWalk();
  for (std::uint16_t i = 0; i < count && status == 0; ++i) {
    // Terms are bound and evaluated in turn here, so earlier operands have already been evaluated
    // when a later one fails to bind.
    if (!body.Next(term)) {
      status = zbs::kCorrupt;
      break;
    }
    zCalcScriptValue value;
    Evaluate(&status, &term, &value);
    if (status != 0) break;
    zbsString text;
    value.GetSlotText(&status, 1, text);
    // The whole is measured before each piece goes in, as the value
    // operations measure theirs.
    if (status == 0 && text.GetText() != nullptr) {
      // The sum is taken in 64 bits so it cannot wrap. A text of exactly kMaxTextLength is still
      // accepted.
      if (std::uint64_t{joined.size()} + text.GetLength() > zcalc::kMaxTextLength) {
        status = zfd::kHeapNoRoom;
        break;
      }
      joined += text.GetText();
    }
  }
  if (result->IsObjectForm() || !result->HasBody()) result->CopyFrom(zCalcScriptValue());
  // The text joined so far is stored even after a failure, but the earlier status is the one
  // returned. With no operands, the result is an empty text.
  const zbsStatus stored = result->SetSlotText(joined.c_str(), 1);
  return status != 0 ? status : stored;
}

zbsStatus zCalcConditionEvaluator::BuildObjectList(zfdTermListBody& body, std::uint32_t code,
                                                   zCalcScriptValue* result) {
  // Replaced at the start, so each failing return below leaves a fresh value, and the unfinished
  // list is released by its unique_ptr.
  result->CopyFrom(zCalcScriptValue());
  std::unique_ptr<ztfObjectList> list = zbs::New<ztfObjectList>(nullptr);
  if (!list) return zbs::kNoMemory;
  zbsStatus status = 0;
  zfdCodeTerm term;
  const std::uint16_t count = body.GetCount();
  body.StartWalk();
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!body.Next(term)) return zbs::kCorrupt;
    zCalcScriptValue value;
    Evaluate(&status, &term, &value);
    if (status != 0) return status;
    const ztfObjectList* part = value.IsObjectForm() ? value.GetObject() : nullptr;
    // An operand that gives no list is skipped without an error. If none gives one, the result is
    // a list to which nothing was appended.
    if (part == nullptr) continue;
    // The form set and the form are each taken from the first part that has one, so the two can
    // come from different parts.
    if (list->GetFormSet() == nullptr) list->SetFormSet(part->GetFormSet());
    if (list->GetForm() == nullptr) list->SetForm(part->GetForm());
    list->AppendList(&status, *part, code == zcalc::kJoinListsContinued ? 1 : 0);
    if (status != 0) return status;
  }
  return result->SetObject(std::move(list));
}
