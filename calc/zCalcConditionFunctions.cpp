// The built-in functions of the condition evaluators (operation class 5),
// the form and table functions behind them, and the count functions of the
// script context's evaluator (class 6).
#include <new>

#include "calc/status.h"
#include "calc/valuelib.h"
#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcFrames.h"
#include "calc/zCalcRuleReferences.h"
#include "calc/zCalcScriptValue.h"
#include "calc/zbsEnvironment.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsDate.h"
#include "returnmodel/base/ztfErrorCounter.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// Binds the body of an operand term of the expected kind; false for a term
// of another kind or one that does not hold together.
bool BindOperandBody(const zfdCodeTerm& term, std::uint8_t kind, zfdBlockItem& body) {
  // The order matters: the kind is read only from a bound term, and the body is bound only once
  // the kind matches, because the body type the caller passes in fits that kind alone.
  return term.IsBound() && term.GetKind() == kind && term.BindBody(body);
}

// The operand terms a function takes unevaluated must be there and be of
// their kinds.
ZBS_NODISCARD zbsStatus CheckOperands(std::uint16_t count, std::uint16_t needed) {
  // Only the number is tested here, and surplus operands pass. It has to run before operands[0] or
  // operands[1] is touched, so code 15 with one operand ends in kArgumentMissing.
  return count < needed ? zcalc::kArgumentMissing : zbsStatus{0};
}

}  // namespace

// Works in two stages. The first switch finishes the codes whose operands are raw terms, or that
// need none, and lets the value codes through; the second computes those from up to two evaluated
// operands. A code neither switch knows leaves the result empty with status 0.
zbsStatus zCalcConditionEvaluator::CallFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                                zCalcScriptValue* result) {
  if (const zbsStatus emptied = EmptyResult(result); emptied != 0) return emptied;
  zbsStatus status = 0;
  switch (code) {
    case 15:
      if ((status = CheckOperands(count, 2)) == 0) FieldRefersToForm(&status, operands[0], operands[1], result);
      return status;
    case 16:
      if ((status = CheckOperands(count, 1)) == 0) NextCopyNumber(&status, operands[0], result);
      return status;
    case 18:
      if ((status = CheckOperands(count, 1)) == 0) FirstFreeRow(&status, operands[0], result);
      return status;
    case 19:
      if ((status = CheckOperands(count, 1)) == 0) RowCount(&status, operands[0], result);
      return status;
    case 20:
      if ((status = CheckOperands(count, 1)) == 0) UsedRowCount(&status, operands[0], result);
      return status;
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 17: break;
    case 3:
    case 4: {
      zbsEnvironment* environment = zbsEnvironment::GetEnvironment();
      ztfErrorCounter* table = environment != nullptr ? environment->GetEntryTable() : nullptr;
      if (table == nullptr) return 0;
      // The entry table belongs to the environment and has one current form set, so the previous
      // one is put back as soon as the count is read; otherwise later users would find this
      // evaluator's set in its place.
      ztfFormSetBase* previous = table->SetCurrentFormSet(m_formSet);
      const std::uint16_t entries = table->GetErrorCount();
      table->SetCurrentFormSet(previous);
      return SetNumber(result, entries != 0 ? 1 : 0);
    }
    default: return 0;
  }
  zCalcScriptValue values[2];
  // The array holds two values, so operands past the second are not evaluated. With fewer than
  // two, the remaining values stay as constructed, and these codes raise no kArgumentMissing.
  const std::uint16_t n = count < 2 ? count : 2;
  if ((status = EvaluateTerms(n, operands, values)) != 0) return status;
  switch (code) {
    case 1:
    case 2: {
      // The mask keeps the low 16 bits of the second operand. With word 6 and mask 4, 6 & 4 is 4,
      // so code 1 yields 1 and code 2 yields 0; with mask 0 no bit can match, so code 1 yields 0
      // and code 2 yields 1.
      const std::uint16_t mask = static_cast<std::uint16_t>(values[1].GetSlotNumber(1));
      const bool any = (values[0].GetSlotWord(1) & mask) != 0;
      return SetNumber(result, (code == 1 ? any : !any) ? 1 : 0);
    }
    case 5: {
      const zfdValueCell* cell = values[0].GetSlotValue(1);
      zbsDate date;
      if (cell == nullptr || cell->GetType() == 0 || cell->GetAsDate(date) != 0 || date.GetJulianDay() == 0) return 0;
      zfdValueCell* made = NewEmptyValue(&status);
      if (made == nullptr) return status != 0 ? status : zbs::kNoMemory;
      // Of the source cell's flags only bit 0x10 is carried over. Until TakeValue below hands the
      // new cell to the result it belongs to this function, hence the FreeValue on failure.
      made->InitFromDate(&status, zfd::kTypeDate, date, cell->GetFlags() & 0x10);
      if (status != 0) {
        FreeValue(made);
        return status;
      }
      result->TakeValue(made, 1);
      return 0;
    }
    // Both operands are already evaluated by now, so there is no short cut: a failing second
    // operand ends the evaluation even when the first alone would decide the answer.
    case 6: return SetNumber(result, values[0].IsSlotTrue(1) && values[1].IsSlotTrue(1) ? 1 : 0);
    case 7: return SetNumber(result, values[0].IsSlotTrue(1) || values[1].IsSlotTrue(1) ? 1 : 0);
    case 8: return SetNumber(result, values[0].IsSlotTrue(1) ? 0 : 1);
    case 9: {
      const std::int32_t index = values[1].GetSlotNumber(1);
      // An index out of reach gives an empty result, not an error: with 3 slots, index 4 stops at
      // the next test. Index 0 skips the count test and is the one index accepted for an object
      // form.
      if (index < 0 || index > 0xFFFF) return 0;
      if (index != 0 && (values[0].IsObjectForm() || index > values[0].GetCount())) return 0;
      return values[0].AssignSlot(static_cast<std::uint16_t>(index), *result);
    }
    case 17: return SetNumber(result, values[0].IsSlotSet(1) ? 1 : 0);
    default: return 0;
  }
}

zbsStatus zCalcConditionEvaluator::CallCountFunction(std::uint16_t, std::uint16_t, const zfdCodeTerm*,
                                                     zCalcScriptValue* result) {
  if (const zbsStatus emptied = EmptyResult(result); emptied != 0) return emptied;
  return 0;
}

zbsStatus zCalcConditionEvaluator::CallItemFunction(std::uint16_t, std::uint16_t, const zfdCodeTerm*,
                                                    zCalcScriptValue* result) {
  if (const zbsStatus emptied = EmptyResult(result); emptied != 0) return emptied;
  return 0;
}

// --- form and table functions -----------------------------------------------------------

void zCalcConditionEvaluator::FieldRefersToForm(zbsStatus* status, const zfdCodeTerm& fieldTerm,
                                                const zfdCodeTerm& pathTerm, zCalcScriptValue* result) {
  if (*status != 0) return;
  if ((*status = EmptyResult(result)) != 0) return;
  zfdTermKind7Body fieldBody;
  zfdTermTableBody pathBody;
  if (!BindOperandBody(fieldTerm, 7, fieldBody) || !BindOperandBody(pathTerm, 6, pathBody)) {
    *status = zbs::kCorrupt;
    return;
  }
  // Building uses a status of its own so that its failures can be dropped; resolving the built
  // references uses the caller's status and does report.
  zbsStatus st = 0;
  ztfFieldReference field(&st, m_formSet);
  ztfFormReference path(&st, m_formSet);
  if (st == 0) BuildFieldReference(&st, *this, fieldBody, &field);
  if (st == 0) BuildFormReference(&st, *this, pathBody, &path, false);
  // References that cannot be built are no error.
  if (st != 0) return;
  ztfForm* fieldForm = field.Resolve(status);
  const std::uint16_t number = *status == 0 && fieldForm != nullptr ? field.GetFieldNumber(status) : 0;
  ztfForm* pathForm = *status == 0 ? path.Resolve(status) : nullptr;
  if (*status != 0 || fieldForm == nullptr) return;
  zbsStatus asked = 0;
  ztfForm* referred = fieldForm->GetReferencedForm(&asked, number, field.GetRow());
  // Forms are compared by address, and a path that names no existing form counts as null: it
  // matches when GetReferencedForm also returns null, giving 1. If the question itself fails, the
  // result stays empty and the failure is not passed on.
  if (asked == 0) *status = SetNumber(result, referred == pathForm ? 1 : 0);
}

void zCalcConditionEvaluator::NextCopyNumber(zbsStatus* status, const zfdCodeTerm& pathTerm, zCalcScriptValue* result) {
  if (*status != 0) return;
  if ((*status = EmptyResult(result)) != 0) return;
  zfdTermTableBody path;
  if (!BindOperandBody(pathTerm, 6, path)) {
    *status = zbs::kCorrupt;
    return;
  }
  const std::uint16_t count = path.GetCount();
  if (count == 0) {
    *status = zcalc::kArgumentMissing;
    return;
  }
  // The last component's name.
  zfdTermKind10Body last;
  path.StartWalk();
  // Each step overwrites the same body, so after the walk it holds the final component; a path of
  // three takes three steps, and one that breaks off early is treated as corrupt.
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!path.Next(last)) {
      *status = zbs::kCorrupt;
      return;
    }
  }
  zbsId8 name;
  last.GetName(&name);
  if (count == 1) {
    // The form set's counterpart of a form's next child copy number.
    *status = SetNumber(result, m_formSet != nullptr ? m_formSet->GetHighestCopyNumber(name) : 0);
    return;
  }
  // A longer path has a parent form that must be resolved first, and the number is asked of it. A
  // parent that does not exist gives 0, not an error.
  ztfFormReference parent(status, m_formSet);
  BuildFormReference(status, *this, path, &parent, true);
  ztfForm* form = *status == 0 ? parent.Resolve(status) : nullptr;
  if (*status != 0) return;
  *status = SetNumber(result, form != nullptr ? form->GetNextChildCopyNumber(name) : 0);
}

// Shared by the three row functions below. The caller must test the status before the form: a null
// form with status 0 means the path names no existing form, which they answer with 0.
zbsStatus zCalcConditionEvaluator::ResolveTableTerm(const zfdCodeTerm& tableTerm, ztfForm** form, zbsId8* key) {
  *form = nullptr;
  zfdTermKind8Body table;
  if (!BindOperandBody(tableTerm, 8, table)) return zbs::kCorrupt;
  zfdTermTableBody path;
  table.BindPath(path);
  if (!path.IsBound()) return zbs::kCorrupt;
  zbsStatus status = 0;
  ztfFormReference reference(&status, m_formSet);
  BuildFormReference(&status, *this, path, &reference, false);
  table.GetName(key);
  if (status == 0) *form = reference.Resolve(&status);
  return status;
}

void zCalcConditionEvaluator::FirstFreeRow(zbsStatus* status, const zfdCodeTerm& tableTerm, zCalcScriptValue* result) {
  if (*status != 0) return;
  if ((*status = EmptyResult(result)) != 0) return;
  ztfForm* form = nullptr;
  zbsId8 key;
  if ((*status = ResolveTableTerm(tableTerm, &form, &key)) != 0) return;
  const std::uint16_t row = form != nullptr ? form->GetFirstFreeRowByKey(status, key) : 0;
  if (*status == 0) *status = SetNumber(result, row);
}

void zCalcConditionEvaluator::RowCount(zbsStatus* status, const zfdCodeTerm& tableTerm, zCalcScriptValue* result) {
  if (*status != 0) return;
  if ((*status = EmptyResult(result)) != 0) return;
  ztfForm* form = nullptr;
  zbsId8 key;
  if ((*status = ResolveTableTerm(tableTerm, &form, &key)) != 0) return;
  const std::uint16_t rows = form != nullptr ? form->GetRowCountByKey(status, key, 0) : 0;
  if (*status == 0) *status = SetNumber(result, rows);
}

void zCalcConditionEvaluator::UsedRowCount(zbsStatus* status, const zfdCodeTerm& tableTerm, zCalcScriptValue* result) {
  if (*status != 0) return;
  if ((*status = EmptyResult(result)) != 0) return;
  ztfForm* form = nullptr;
  zbsId8 key;
  if ((*status = ResolveTableTerm(tableTerm, &form, &key)) != 0) return;
  const std::uint16_t rows = form != nullptr ? form->GetUsedRowCountByKey(status, key) : 0;
  if (*status == 0) *status = SetNumber(result, rows);
}

// --- the script context's evaluator --------------------------------------------------------

zbsStatus zCalcContextEvaluator::CallFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                              zCalcScriptValue* result) {
  if (code == 13) {
    if (const zbsStatus emptied = EmptyResult(result); emptied != 0) return emptied;
    return SetNumber(result, 1);
  }
  return zCalcConditionEvaluator::CallFunction(code, count, operands, result);
}

zbsStatus zCalcContextEvaluator::CallCountFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                                   zCalcScriptValue* result) {
  if (const zbsStatus emptied = EmptyResult(result); emptied != 0) return emptied;
  // Tested before the context, so code 5 and codes outside 1 to 9 give an empty result even where
  // no context is set, while the other codes then need one.
  if (code == 5 || code < 1 || code > 9) return 0;
  if (m_context == nullptr) return zcalc::kNoEvalService;
  std::uint16_t n = 0;
  switch (code) {
    case 1: {
      std::uint16_t two = 0;
      std::uint16_t one = 0;
      // Both counts must be available; if either fails, the stored count replaces the whole sum,
      // not one part. With 3 locators in state 2 and 4 in state 1 the answer is 7.
      if (m_context->CountNodeLocators(2, &two) && m_context->CountNodeLocators(1, &one)) {
        n = static_cast<std::uint16_t>(two + one);
      } else {
        n = m_context->GetStoredCount(0);
      }
      return SetNumber(result, n);
    }
    case 2:
      if (!m_context->CountNodeLocators(0, &n)) n = m_context->GetStoredCount(1);
      return SetNumber(result, n);
    case 3: return SetNumber(result, m_context->IsNodeFlagged(1, 0) ? 1 : 0);
    case 4: return SetNumber(result, m_context->IsNodeFlagged(0, 0) ? 1 : 0);
    default: break;
  }
  // 6-9: every operand names forms by path; without operands every form of
  // the bound form set is counted.
  std::vector<ztfForm*> forms;
  zbsStatus status = 0;
  if (const zbsStatus gathered = zbs::TryStatus([&]() -> zbsStatus {
        if (count == 0) {
          if (GetFormSet() != nullptr) {
            for (ztfFormSetMember* member : GetFormSet()->GetFormList()) {
              if (ztfForm* form = ztfForm::AsForm(member)) forms.push_back(form);
            }
          }
        } else {
          for (std::uint16_t i = 0; i < count; ++i) {
            zfdTermTableBody path;
            if (!operands[i].IsBound() || operands[i].GetKind() != 6 || !operands[i].BindBody(path)) {
              return zbs::kCorrupt;
            }
            ztfFormReference reference(&status, GetFormSet());
            BuildFormReference(&status, *this, path, &reference, false);
            ztfForm* form = status == 0 ? reference.Resolve(&status) : nullptr;
            // Unlike in FieldRefersToForm, a reference that cannot be built ends the function with
            // its status. A path that names no existing form adds nothing, and a form named by two
            // operands is counted twice.
            if (status != 0) return status;
            if (form != nullptr) forms.push_back(form);
          }
        }
        return 0;
      })) {
    return gathered;
  }
  // The sum is kept in 32 bits and capped at the end: 40000 and 30000 make 70000, which is stored
  // as 65535 instead of wrapping to 4464.
  std::uint32_t total = 0;
  for (ztfForm* form : forms) {
    std::uint16_t found = 0;
    if ((status = m_context->CountReviewEntries(code, form, &found)) != 0) return status;
    total += found;
  }
  return SetNumber(result, static_cast<std::uint16_t>(total > 0xFFFF ? 0xFFFF : total));
}
