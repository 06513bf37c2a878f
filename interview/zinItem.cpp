/*
 * Gives interview items their shared base: layout values, an owner that is only pointed to, and an
 * owned reference to the return field holding the answer, if any. Questions about the field, its
 * key, row and form are answered through that reference. A form made on the way is reported to the
 * owner, so the owner must be set before forms are resolved. The free functions evaluate a term to
 * a number and make or copy value cells.
 */
#include "interview/zinItem.h"

#include "calc/zCalcConditionEvaluator.h"
#include "calc/zCalcEvalContext.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"

zinItem::zinItem() = default;
zinItem::~zinItem() = default;

int zinItem::Evaluate(zbsStatus* status, std::uint16_t* field, std::uint16_t* row) {
  // An early return leaves *field and *row untouched, so callers may read them only after an
  // answer of 1.
  if (*status != 0 || m_bound == nullptr) return 0;
  *field = m_bound->GetFieldNumber(status);
  *row = m_bound->GetRow();
  return *status == 0 && *field != 0 ? 1 : 0;
}

void zinItem::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext&) {
  if (*status != 0) return;
  LoadBase(record);
}

void zinItem::LoadBase(const zfdItemEntryHead& record) {
  // Width, rows and orientation are not read here and keep their values.
  m_layout.placement = record.GetNumber(1);
  m_layout.vertical = record.GetNumber(2);
  m_layout.horizontal = record.GetNumber(3);
  m_layout.style = record.GetNumber(4);
  m_layout.focus = record.GetNumber(5);
}

void zinItem::Clear() {
  m_layout = zinItemLayout{};
  // The owner is dropped too, so a cleared item needs SetOwner again before reuse.
  m_owner = nullptr;
  m_bound.reset();
}

void zinItem::SetBoundField(std::unique_ptr<ztfFieldReference> field) { m_bound = std::move(field); }

ztfForm* zinItem::ResolveBoundForm(zbsStatus* status, bool create) {
  if (*status != 0 || m_bound == nullptr) return nullptr;
  ztfForm* form = m_bound->Resolve(status);
  if (*status != 0 || form != nullptr || !create) return form;
  // Reached only when the plain lookup found nothing, so a form that already existed is never
  // reported as created.
  form = m_bound->ResolveOrCreate(status);
  if (*status != 0 || form == nullptr) return nullptr;
  if (m_owner != nullptr) {
    ztfFormReference created(status, static_cast<ztfFormBase*>(form));
    if (*status == 0) *status = m_owner->ItemFormCreated(created);
  }
  return *status == 0 ? form : nullptr;
}

ztfForm* zinItem::ResolveItemForm(zbsStatus* status) {
  return ResolveBoundForm(status, m_owner != nullptr && m_owner->MayCreateItemForms());
}

int zinItem::HasFieldKey(zbsId8* key, std::uint16_t* row) const { return zinFieldKeyOf(m_bound.get(), key, row); }

zbsStatus zinItem::GetItemText(zbsString& out) const { return out.SetText(""); }

int zinFieldKeyOf(const ztfFieldReference* reference, zbsId8* key, std::uint16_t* row) {
  *key = reference != nullptr ? reference->GetFieldKey() : zbsId8();
  *row = reference != nullptr ? reference->GetRow() : 0;
  return key->IsBlank() ? 0 : 1;
}

std::int32_t zinEvaluateNumber(zbsStatus* status, zCalcEvalContext& context, const zfdCodeTerm& term) {
  zCalcScriptValue value;
  context.EvaluateCode(term, status, &value);
  return *status == 0 ? value.GetSlotNumber(1) : 0;
}

ztfCellPtr zinNewCell(zbsStatus* status) {
  if (*status != 0) return nullptr;
  ztfCellPtr cell(AllocValueCell());
  if (cell == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  cell->Zero();
  return cell;
}

ztfCellPtr zinCopyCell(zbsStatus* status, const zfdValueCell* cell) {
  // Null with status 0 means there was no cell to copy; only the status tells this from a failure.
  if (*status != 0 || cell == nullptr) return nullptr;
  ztfCellPtr copy = zinNewCell(status);
  if (copy == nullptr) return nullptr;
  if ((*status = copy->CopyFrom(*cell, zfd::kDefaultHeap)) != 0) return nullptr;
  return copy;
}
