/*
 * Turns one bound code term into a typed body, passes it to the handler for its kind and frees it.
 * VisitNextTerm drives the sequence: CreateTerm makes and binds the body, DispatchTerm casts it
 * and picks the handler, and DeleteTerm releases it. An error already in the status turns a visit
 * into a no-op, so a walk over several terms does no more work after the first failure. The
 * handlers here do nothing, so a subclass overrides just the kinds it needs.
 */
#include "calc/status.h"
#include "calc/zinCodeTermVisitor.h"

#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdTermKind9Body.h"

zbsStatus zinCodeTermVisitor::CreateTerm(std::unique_ptr<zfdBlockItem>* body, std::uint8_t* kind,
                                         const zfdCodeTerm& term) {
  // Cleared first, so a body left from an earlier call is freed and each error return leaves the
  // pointer null.
  body->reset();
  *kind = term.GetKind();
  // Tested before the kind is used, so an unbound term answers kCorrupt even when its kind has no
  // body.
  if (!term.IsBound()) return zbs::kCorrupt;
  *body = zfdCodeTerm::CreateBody(*kind);
  if (!*body) return zcalc::kNoTermBody;
  // The term was measured whole when it was bound, so its body binds.
  if (!term.BindBody(**body)) {
    body->reset();
    return zbs::kCorrupt;
  }
  return 0;
}

void zinCodeTermVisitor::DeleteTerm(std::unique_ptr<zfdBlockItem>* body) { body->reset(); }

void zinCodeTermVisitor::VisitNextTerm(zbsStatus* status, const zfdCodeTerm* term, zCalcScriptValue* context) {
  if (*status != 0 || term == nullptr) return;
  std::unique_ptr<zfdBlockItem> body;
  std::uint8_t kind = 0;
  *status = CreateTerm(&body, &kind, *term);
  if (*status != 0) return;
  // The body still belongs to this call, so a handler must not keep a reference to it after
  // returning.
  DispatchTerm(status, kind, body.get(), context);
  // Goes through the virtual method instead of leaving it to the end of the scope, so an override
  // of DeleteTerm sees the body whatever status the handler set.
  DeleteTerm(&body);
}

void zinCodeTermVisitor::DispatchTerm(zbsStatus* status, std::uint8_t kind, zfdBlockItem* body,
                                      zCalcScriptValue* context) {
  if (*status != 0 || body == nullptr) return;
  // The casts are unchecked: the kind must be the one the body was made for. VisitNextTerm takes
  // both from the same CreateTerm call; a direct caller has to keep that pairing itself, since
  // kind 4, for example, treats the body as zfdTermKind4Body.
  switch (kind) {
    case 1: OnOperationTerm(status, static_cast<zfdTermListBody&>(*body), context); break;
    case 2: OnNumberTerm(status, static_cast<zfdTermKind2Body&>(*body), context); break;
    case 3: OnTextTerm(status, static_cast<zfdTextTermBody&>(*body), context); break;
    case 4: OnVariableTerm(status, static_cast<zfdTermKind4Body&>(*body), context); break;
    case 5: OnParameterTerm(status, static_cast<zfdTermKind5Body&>(*body), context); break;
    case 6: OnFormPathTerm(status, static_cast<zfdTermTableBody&>(*body), context); break;
    case 7: OnFieldTerm(status, static_cast<zfdTermKind7Body&>(*body), context); break;
    case 8: OnTableTerm(status, static_cast<zfdTermKind8Body&>(*body), context); break;
    case 9: OnRecordTerm(status, static_cast<zfdTermKind9Body&>(*body), context); break;
    case 10: OnFormNameTerm(status, static_cast<zfdTermKind10Body&>(*body), context); break;
    case 51: OnItemTerm(status, static_cast<zfdTermKind51Body&>(*body), context); break;
    default: break;
  }
}

// Not virtual, so redefining it in a subclass does not catch the forwarded kinds; the separate
// handlers have to be overridden.
void zinCodeTermVisitor::OnTerm(zbsStatus*, zfdBlockItem&, zCalcScriptValue*) {}

void zinCodeTermVisitor::OnTextTerm(zbsStatus* s, zfdTextTermBody& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnFieldTerm(zbsStatus* s, zfdTermKind7Body& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnVariableTerm(zbsStatus* s, zfdTermKind4Body& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnOperationTerm(zbsStatus* s, zfdTermListBody& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnFormNameTerm(zbsStatus* s, zfdTermKind10Body& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnFormPathTerm(zbsStatus* s, zfdTermTableBody& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnTableTerm(zbsStatus* s, zfdTermKind8Body& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnNumberTerm(zbsStatus* s, zfdTermKind2Body& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnParameterTerm(zbsStatus* s, zfdTermKind5Body& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnRecordTerm(zbsStatus* s, zfdTermKind9Body& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
void zinCodeTermVisitor::OnItemTerm(zbsStatus* s, zfdTermKind51Body& b, zCalcScriptValue* c) { OnTerm(s, b, c); }
