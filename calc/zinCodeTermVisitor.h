// zinCodeTermVisitor: the common base of every walker over compiled rule
// code (zfdCodeTerm.h).
//
// A visit turns the term under a zfdCodeTerm into its typed body, hands the
// body to the handler of its kind and deletes it again. The visitor itself
// evaluates nothing: the evaluators (zCalcConditionEvaluator.h and the
// interview's item evaluator) override the handlers. Every handler that is
// not overridden is the empty OnTerm.
//
// The class lives with the calculation engine, the lowest layer whose code
// walks rule code, so that the evaluators of both engines can derive from it.
#pragma once

#include <cstdint>
#include <memory>

#include "calc/status.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zCalcScriptValue;
class zfdBlockItem;
class zfdCodeTerm;
class zfdTermListBody;
class zfdTermKind2Body;
class zfdTextTermBody;
class zfdTermKind4Body;
class zfdTermKind5Body;
class zfdTermTableBody;
class zfdTermKind7Body;
class zfdTermKind8Body;
class zfdTermKind9Body;
class zfdTermKind10Body;
class zfdTermKind51Body;

class zinCodeTermVisitor : public zbsObject {
 public:
  zinCodeTermVisitor() = default;
  zinCodeTermVisitor(const zinCodeTermVisitor&) = delete;
  zinCodeTermVisitor& operator=(const zinCodeTermVisitor&) = delete;
  ~zinCodeTermVisitor() override = default;

  // The body of the term's kind, bound to the bytes after the kind byte.
  // 3 for a kind without a body (kinds 1-10 and 51 have one) or no memory;
  // 120 for a term that is not bound (its bytes do not hold a whole term).
  virtual zbsStatus CreateTerm(std::unique_ptr<zfdBlockItem>* body, std::uint8_t* kind,
                               const zfdCodeTerm& term);
  virtual void DeleteTerm(std::unique_ptr<zfdBlockItem>* body);
  // Visits one term: nothing when the status is set or there is no term;
  // the body is deleted after its handler, also when the handler failed.
  virtual void VisitNextTerm(zbsStatus* status, const zfdCodeTerm* term, zCalcScriptValue* context);
  // Calls the handler of the kind; any kind outside 1-10 and 51 is ignored.
  virtual void DispatchTerm(zbsStatus* status, std::uint8_t kind, zfdBlockItem* body,
                            zCalcScriptValue* context);

  virtual void OnTextTerm(zbsStatus* status, zfdTextTermBody& body, zCalcScriptValue* context);
  virtual void OnFieldTerm(zbsStatus* status, zfdTermKind7Body& body, zCalcScriptValue* context);
  virtual void OnVariableTerm(zbsStatus* status, zfdTermKind4Body& body, zCalcScriptValue* context);
  virtual void OnOperationTerm(zbsStatus* status, zfdTermListBody& body, zCalcScriptValue* context);
  virtual void OnFormNameTerm(zbsStatus* status, zfdTermKind10Body& body, zCalcScriptValue* context);
  virtual void OnFormPathTerm(zbsStatus* status, zfdTermTableBody& body, zCalcScriptValue* context);
  virtual void OnTableTerm(zbsStatus* status, zfdTermKind8Body& body, zCalcScriptValue* context);
  virtual void OnNumberTerm(zbsStatus* status, zfdTermKind2Body& body, zCalcScriptValue* context);
  virtual void OnParameterTerm(zbsStatus* status, zfdTermKind5Body& body, zCalcScriptValue* context);
  virtual void OnRecordTerm(zbsStatus* status, zfdTermKind9Body& body, zCalcScriptValue* context);
  virtual void OnItemTerm(zbsStatus* status, zfdTermKind51Body& body, zCalcScriptValue* context);

  // The shared empty handler.
  void OnTerm(zbsStatus* status, zfdBlockItem& body, zCalcScriptValue* context);
};
