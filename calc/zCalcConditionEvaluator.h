// The condition evaluators of compiled rule code.
//
// An evaluator walks a tree of code terms (zinCodeTermVisitor.h) and
// computes its value into slot 1 of a script value: a number, a text, a
// value cell copied from a field, or an object list. Kind-1 terms call
// operations by class (high 16 bits of the operation code) and code (low 16
// bits): 1 date functions, 2 arithmetic, 3 comparisons, 4 text functions
// (the value library, valuelib.h), 5 built-in functions, 6 count functions
// (the script context's evaluator), 7 item functions (the interview's item
// evaluator); 0x5000C joins texts, 0x5000A and 0x5000B join object lists.
//
// An evaluator is bound to a form set (where form paths start) and to the
// routine frame (zCalcFrames.h) whose variables, positions and copy path the
// code reads. Numbers the evaluator makes itself (truth values, counts, copy
// numbers, rows, constants) are unsigned 16-bit type-10 values.
//
// Rule code comes from library files: a term that does not hold together,
// a term nested deeper than kMaxEvalDepth, an operand of the wrong kind or
// too few operands end the evaluation with a status instead of reading
// outside the code.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/status.h"
#include "calc/zinCodeTermVisitor.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"

class zCalcEntry2500;
class zCalcScriptValue;
class ztfCopyPath;
class ztfForm;
class ztfFormSetBase;
class zfdCodeTerm;

namespace zcalc {
// How deeply evaluations may nest (terms inside terms).
inline constexpr int kMaxEvalDepth = 200;
// Operation codes of kind-1 terms handled before the class dispatch.
inline constexpr std::uint32_t kJoinListsContinued = 0x5000A;
inline constexpr std::uint32_t kJoinLists = 0x5000B;
inline constexpr std::uint32_t kJoinTexts = 0x5000C;
}  // namespace zcalc

class zCalcConditionEvaluator : public zinCodeTermVisitor {
 public:
  static constexpr std::uint16_t kClassId = 2501;

  zCalcConditionEvaluator() = default;
  std::uint16_t GetTypeId() const override { return kClassId; }

  virtual void Bind(ztfFormSetBase* formSet, zCalcEntry2500* caller);
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  zCalcEntry2500* GetCaller() const { return m_caller; }
  // The caller's copy path, or null.
  ztfCopyPath* GetCopyPath() const;

  // The entry point: empties slot 1 of the result, then visits the term.
  virtual void Evaluate(zbsStatus* status, const zfdCodeTerm* term, zCalcScriptValue* result);
  // Evaluates terms[i] into values[i] while i < count; the first failure.
  ZBS_NODISCARD virtual zbsStatus EvaluateTerms(std::uint16_t count, const zfdCodeTerm* terms,
                                                zCalcScriptValue* values);
  // Joins the texts of the operands into a type-7 text (also on failure).
  ZBS_NODISCARD virtual zbsStatus ConcatenateTexts(zfdTermListBody& body, zCalcScriptValue* result);
  // Joins the object lists the operands yield; the code (0x5000A or
  // 0x5000B) says whether each list continues the last line.
  ZBS_NODISCARD virtual zbsStatus BuildObjectList(zfdTermListBody& body, std::uint32_t code, zCalcScriptValue* result);

  // Form and table functions; operands are terms that are not evaluated.
  virtual void FieldRefersToForm(zbsStatus* status, const zfdCodeTerm& fieldTerm, const zfdCodeTerm& pathTerm,
                                 zCalcScriptValue* result);
  virtual void NextCopyNumber(zbsStatus* status, const zfdCodeTerm& pathTerm, zCalcScriptValue* result);
  virtual void UsedRowCount(zbsStatus* status, const zfdCodeTerm& tableTerm, zCalcScriptValue* result);
  virtual void FirstFreeRow(zbsStatus* status, const zfdCodeTerm& tableTerm, zCalcScriptValue* result);
  virtual void RowCount(zbsStatus* status, const zfdCodeTerm& tableTerm, zCalcScriptValue* result);

  // Operations of classes 1-7: each empties the result first.
  ZBS_NODISCARD virtual zbsStatus EvalDateFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                                   zCalcScriptValue* result);
  ZBS_NODISCARD virtual zbsStatus EvalArithmetic(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                                 zCalcScriptValue* result);
  ZBS_NODISCARD virtual zbsStatus EvalTextFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                                   zCalcScriptValue* result);
  ZBS_NODISCARD virtual zbsStatus EvalComparison(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                                 zCalcScriptValue* result);
  ZBS_NODISCARD virtual zbsStatus CallFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                               zCalcScriptValue* result);
  ZBS_NODISCARD virtual zbsStatus CallCountFunction(std::uint16_t code, std::uint16_t count,
                                                    const zfdCodeTerm* operands, zCalcScriptValue* result);
  ZBS_NODISCARD virtual zbsStatus CallItemFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                                   zCalcScriptValue* result);

  // Term handlers.
  void OnTextTerm(zbsStatus* status, zfdTextTermBody& body, zCalcScriptValue* result) override;
  void OnFieldTerm(zbsStatus* status, zfdTermKind7Body& body, zCalcScriptValue* result) override;
  void OnVariableTerm(zbsStatus* status, zfdTermKind4Body& body, zCalcScriptValue* result) override;
  void OnOperationTerm(zbsStatus* status, zfdTermListBody& body, zCalcScriptValue* result) override;
  void OnNumberTerm(zbsStatus* status, zfdTermKind2Body& body, zCalcScriptValue* result) override;
  void OnParameterTerm(zbsStatus* status, zfdTermKind5Body& body, zCalcScriptValue* result) override;
  void OnRecordTerm(zbsStatus* status, zfdTermKind9Body& body, zCalcScriptValue* result) override;

  // Empties slot 1 of a value (an object form becomes one empty slot).
  ZBS_NODISCARD static zbsStatus EmptyResult(zCalcScriptValue* result);
  // Stores an unsigned 16-bit number into slot 1.
  ZBS_NODISCARD static zbsStatus SetNumber(zCalcScriptValue* result, std::uint16_t n);

 private:
  // Evaluates up to `fixed` operands into `values` and calls `apply` with
  // their slot-1 cells.
  template <typename Apply>
  ZBS_NODISCARD zbsStatus ApplyToCells(std::uint16_t count, const zfdCodeTerm* operands, std::uint16_t fixed,
                                       zCalcScriptValue* result, Apply apply);
  // The form and the key of a table term: 0 and a null form when the form
  // does not exist.
  ZBS_NODISCARD zbsStatus ResolveTableTerm(const zfdCodeTerm& tableTerm, ztfForm** form, zbsId8* key);

  ztfFormSetBase* m_formSet = nullptr;
  zCalcEntry2500* m_caller = nullptr;
  int m_depth = 0;
};

// What the script context that owns a context evaluator offers its count
// functions (class 6).
class zCalcCountSource {
 public:
  // The number of the current condition node's locator nodes in the state;
  // false when there is no current condition node.
  virtual bool CountNodeLocators(std::uint16_t state, std::uint16_t* count) = 0;
  // The context's first (which 0) or second (which 1) stored count.
  virtual std::uint16_t GetStoredCount(int which) = 0;
  // The current condition node's flag question; false without a node.
  virtual bool IsNodeFlagged(std::uint16_t first, std::uint16_t second) = 0;
  // The number of review entries the collector of the kind (6 entry table,
  // 7 flagged values, 8 entries failing their entry rule, 9 none) yields
  // for the form, run with the code 0xFFFF.
  ZBS_NODISCARD virtual zbsStatus CountReviewEntries(std::uint16_t kind, ztfForm* form, std::uint16_t* count) = 0;

 protected:
  ~zCalcCountSource() = default;
};

// The evaluator of the script context: function 13 answers 1, and the count
// functions work through the owning context.
class zCalcContextEvaluator : public zCalcConditionEvaluator {
 public:
  static constexpr std::uint16_t kClassId = 2609;
  std::uint16_t GetTypeId() const override { return kClassId; }

  void SetOwningContext(zCalcCountSource* context) { m_context = context; }
  zCalcCountSource* GetOwningContext() const { return m_context; }

  ZBS_NODISCARD zbsStatus CallFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                       zCalcScriptValue* result) override;
  // 1-4 and 6-9; 1190 without an owning context.
  ZBS_NODISCARD zbsStatus CallCountFunction(std::uint16_t code, std::uint16_t count, const zfdCodeTerm* operands,
                                            zCalcScriptValue* result) override;

 private:
  zCalcCountSource* m_context = nullptr;
};
