/*
 * Answers the interview's own functions inside compiled conditions and builds node locators from
 * compiled terms. What it knows of the interview's position comes from the evaluator's caller,
 * asked through zinPositionQuery; without that interface the position functions and locators of a
 * known sub-kind end in kNoEvalService. CallItemFunction turns its answers into numbers and uses
 * EvaluateLocator when the operand names a node. EvaluateLocator in turn evaluates nested terms
 * for indexes and copy numbers, so one condition can pass through both.
 */
#include "interview/zinItemEvaluator.h"

#include <new>
#include <vector>

#include "calc/zCalcFrames.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "foundation/alloc.h"
#include "interview/zinNodeLocator.h"

namespace {

// The text is copied by its counted length, and an unbound or missing text becomes an empty
// string, so callers need no check of their own.
std::string TextOf(const zfdCountedText& text) {
  return text.IsBound() && text.GetText() != nullptr ? std::string(text.GetText(), text.GetLength()) : std::string();
}

}  // namespace

zinPositionQuery* zinItemEvaluator::GetPosition() const { return dynamic_cast<zinPositionQuery*>(GetCaller()); }

zbsStatus zinItemEvaluator::CallFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                         zCalcScriptValue* result) {
  // Only code 13 is answered here, from the item flag; every other code goes on to the base
  // evaluator.
  if (code == 13) {
    if (const zbsStatus emptied = EmptyResult(result); emptied != 0) return emptied;
    return SetNumber(result, m_itemFlag != 0 ? 1 : 0);
  }
  return zCalcConditionEvaluator::CallFunction(code, count, operands, result);
}

zbsStatus zinItemEvaluator::CallItemFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                             zCalcScriptValue* result) {
  // The result is emptied before the code is checked, so an unknown code succeeds with an empty
  // result instead of leaving an old value there.
  if (const zbsStatus emptied = EmptyResult(result); emptied != 0) return emptied;
  if (code < 1 || code > 7) return 0;
  zinPositionQuery* position = GetPosition();
  if (position == nullptr) return zcalc::kNoEvalService;
  zbsStatus status = 0;
  // Handled before the operands are evaluated, because this operand is a locator term and not a
  // number. A null locator without an error counts as not active.
  if (code == 7) {
    if (count < 1) return zcalc::kArgumentMissing;
    std::unique_ptr<zinNodeLocator> locator = EvaluateLocator(&status, operands[0]);
    if (status != 0) return status;
    const bool active = locator != nullptr && position->IsActiveBelow(&status, *locator);
    return status != 0 ? status : SetNumber(result, active ? 1 : 0);
  }
  zCalcScriptValue operand;
  if (count >= 1 && (status = EvaluateTerms(1, operands, &operand)) != 0) return status;
  const std::int32_t value = operand.GetSlotNumber(1);
  std::uint16_t selector = 0;
  // The selector passes only 1 or 2, and only in a tree whose kind is not 0. An operand of 2 gives
  // selector 2 in a kind 1 tree but 0 in a kind 0 tree; an operand of 3 gives 0 in both.
  if (position->GetTreeKind() != 0 && (value == 1 || value == 2)) selector = static_cast<std::uint16_t>(value);
  std::uint16_t answer = 0;
  switch (code) {
    case 1: answer = position->IsNodeOpen(&status) ? 1 : 0; break;
    case 2: answer = position->GetSavedOpenFlag() ? 1 : 0; break;
    case 3: answer = position->HasNextSibling(&status, selector) ? 1 : 0; break;
    case 4: answer = position->GetChildCount(&status, selector); break;
    case 5:
      // Operands 0 to 2 are compared with modes 1 to 3, so operand 1 answers 1 when the mode is 2.
      // Outside that range the result stays empty and the status 0.
      if (value < 0 || value > 2) return 0;
      answer = position->GetNavigationMode() == value + 1 ? 1 : 0;
      break;
    case 6: answer = position->GetCopyAt(&status, static_cast<std::uint16_t>(value)); break;
    default: return 0;
  }
  return status != 0 ? status : SetNumber(result, answer);
}

std::unique_ptr<zinNodeLocator> zinItemEvaluator::EvaluateLocator(zbsStatus* status, const zfdCodeTerm& itemTerm) {
  if (*status != 0) return nullptr;
  zfdTermKind51Body body;
  if (!itemTerm.IsBound() || itemTerm.GetKind() != 51 || !itemTerm.BindBody(body)) {
    *status = zbs::kCorrupt;
    return nullptr;
  }
  return EvaluateLocator(status, body);
}

std::unique_ptr<zinNodeLocator> zinItemEvaluator::EvaluateLocator(zbsStatus* status, const zfdTermKind51Body& body) {
  if (*status != 0) return nullptr;
  const std::uint8_t subKind = body.GetSubKind();
  // An unknown sub-kind gives null without an error, unlike a term that cannot be bound, so
  // callers must allow for null with status 0.
  if (subKind < 1 || subKind > 7) return nullptr;
  zinPositionQuery* position = GetPosition();
  if (position == nullptr) {
    *status = zcalc::kNoEvalService;
    return nullptr;
  }
  switch (subKind) {
    case 1: {
      zfdTermKind4Body variable;
      if (!body.BindSubBody(variable)) {
        *status = zbs::kCorrupt;
        return nullptr;
      }
      const zinNodeLocator* held = position->GetFrameObject(variable.GetByte(), variable.GetFirstWord());
      // The caller gets its own clone, since the held locator stays with the position.
      return held != nullptr ? held->Clone(status) : nullptr;
    }
    case 2: {
      zfdTermListBody list;
      // A list that was bound but has fewer than two terms is a missing argument; one that could
      // not be bound is corrupt data.
      if (!body.BindSubBody(list) || list.GetCount() < 2) {
        *status = list.IsBound() ? zcalc::kArgumentMissing : zbs::kCorrupt;
        return nullptr;
      }
      zfdCodeTerm variableTerm;
      zfdCodeTerm indexTerm;
      zfdTermKind4Body variable;
      list.StartWalk();
      if (!list.Next(variableTerm) || !list.Next(indexTerm) || variableTerm.GetKind() != 4 ||
          !variableTerm.BindBody(variable)) {
        *status = zbs::kCorrupt;
        return nullptr;
      }
      zCalcScriptValue index;
      Evaluate(status, &indexTerm, &index);
      if (*status != 0) return nullptr;
      // The byte comes from the variable term, but its first word is replaced by the evaluated
      // index.
      const zinNodeLocator* held =
          position->GetFrameObject(variable.GetByte(), static_cast<std::uint16_t>(index.GetSlotNumber(1)));
      return held != nullptr ? held->Clone(status) : nullptr;
    }
    case 3: return position->LocateCurrent(status);
    case 4: return position->LocateAncestor(status, TextOf(body.GetText()));
    default: break;
  }
  // 5: the current node's locator renamed and extended; 6, 7: a new one.
  std::unique_ptr<zinNodeLocator> locator;
  if (subKind == 5) {
    // Without a current node there is nothing to extend.
    locator = position->LocateCurrent(status);
    if (*status != 0 || !locator) return nullptr;
  } else {
    locator = zbs::New<zinNodeLocator>(status);
    if (!locator) return nullptr;
  }
  zbs::Try(status, [&] { locator->SetName(TextOf(body.GetText())); });
  if (*status != 0) return nullptr;
  // Levels the locator already has are kept and the new ones follow. With 2 copies and 3 entries
  // the count becomes 5, and entries 0 to 2 fill levels 2 to 4.
  const std::uint16_t base = locator->GetCopyCount();
  const std::uint16_t entries = body.GetCount();
  // The sum is taken in 32 bits because 16 bits would wrap: 65535 + 1 must be seen as 65536 and
  // refused, not as 0.
  if (std::uint32_t{base} + entries > 0xFFFF) {
    *status = zbs::kRange;
    return nullptr;
  }
  if ((*status = locator->SetCopyCount(static_cast<std::uint16_t>(base + entries))) != 0) return nullptr;
  zfdCodeTerm term;
  for (std::uint16_t i = 0; i < entries; ++i) {
    body.BindTerm(i, term);
    if (!term.IsBound()) {
      *status = zbs::kCorrupt;
      return nullptr;
    }
    // A level whose entry holds no term (a term without a body) stays 0.
    if (!zfdCodeTerm::HasBody(term.GetKind())) continue;
    // A fresh value for each level keeps one term's result from carrying over into the next.
    zCalcScriptValue copy;
    Evaluate(status, &term, &copy);
    if (*status != 0) return nullptr;
    *status = locator->SetCopyAt(static_cast<std::uint16_t>(base + i), static_cast<std::uint16_t>(copy.GetSlotNumber(1)));
    if (*status != 0) return nullptr;
  }
  return locator;
}
