#include "calc/zCalcFormConverter.h"

#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedOffsetReader.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsPtrArray.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

constexpr std::int32_t kHasAlternativesFlag = 64;

// The forms of the definition directly under the container (the form set's
// forms when there is none).
std::uint16_t CountFormsOf(ztfFormSetBase* formSet, ztfForm* container, const zfdFormDef* definition) {
  std::uint16_t count = 0;
  if (container != nullptr) {
    for (std::uint16_t i = 0; i < container->GetChildCount(); ++i)
      if (container->GetChildAt(i)->GetDefinition() == definition) ++count;
    return count;
  }
  for (std::uint16_t i = 0; i < formSet->GetFormCount(); ++i) {
    auto* form = dynamic_cast<ztfFormBase*>(formSet->GetFormAt(i));
    if (form != nullptr && form->GetDefinition() == definition && form->GetParent() == nullptr) ++count;
  }
  return count;
}

// Every object in the list, as it is now (attaching elsewhere changes it).
std::vector<zccPersistentBase*> Snapshot(zbsObArray* list, zbsStatus* status) {
  std::vector<zccPersistentBase*> objects;
  if (list == nullptr) return objects;
  *status = zbs::Try([&] {
    for (std::uint16_t i = 0; i < list->GetCount(); ++i)
      if (auto* object = dynamic_cast<zccPersistentBase*>(list->GetAt(i))) objects.push_back(object);
  });
  return objects;
}

}  // namespace

ztfConversionChoice* zCalcFormConverter::OfferAlternatives(zbsStatus* status) {
  if (*status != 0) return m_choice;
  zfdFormDef* definition = m_form != nullptr ? m_form->GetDefinition() : nullptr;
  ztfFormSetBase* formSet = m_form != nullptr ? m_form->GetFormSet() : nullptr;
  if (definition == nullptr || formSet == nullptr || !definition->HasFlag(kHasAlternativesFlag)) {
    *status = zcalc::kNoAlternatives;
    return m_choice;
  }
  zfdFormDefSet* setDefinition = formSet->GetFormDefinition();
  zfdKeyBlock4160 block(definition);
  zbsStatus st = block.Open();
  std::vector<zfdFormDef*> alternatives;
  if (st == 0) {
    block.ResetWalk();
    zbsId8 name;
    while (st == 0 && block.NextKey(&name)) {
      zfdFormDef* alternative = setDefinition != nullptr ? setDefinition->Find(name) : nullptr;
      if (alternative != nullptr) st = zbs::Try([&] { alternatives.push_back(alternative); });
    }
    const zbsStatus closed = block.Close();
    if (st == 0) st = closed;
  }
  if (st != 0) {
    *status = st;
    return m_choice;
  }
  m_alternatives = std::move(alternatives);
  if (m_choice != nullptr && !m_parentMatch) m_choice->SetAlternatives(formSet, m_alternatives);
  m_offered = 1;
  return m_choice;
}

ztfForm* zCalcFormConverter::Convert(zbsStatus* status, ztfForm* container) {
  if (*status != 0 || m_form == nullptr) return m_form;
  ztfFormSetBase* formSet = m_form->GetFormSet();
  if (formSet == nullptr) {
    *status = zbs::kNullItem;
    return m_form;
  }
  // 1. The active form keeps its place in the new form.
  const bool wasActive = formSet->GetActiveForm() == m_form;
  std::uint16_t currentField = 0, currentRow = 0;
  const bool hasCurrent = wasActive && m_form->GetCurrentField(&currentField, &currentRow) == 0;

  // 2-3. The alternatives and the container.
  if (!(m_offered && container == nullptr)) OfferAlternatives(status);
  if (*status != 0) return m_form;
  if (container == nullptr && !m_parentMatch) {
    if (m_choice == nullptr) {
      *status = zbs::kNullItem;
      return m_form;
    }
    container = m_choice->ChooseContainer(status);
    if (*status != 0) return m_form;
  }

  // 4. The definition.
  zfdFormDef* definition = nullptr;
  if (m_parentMatch) {
    for (zfdFormDef* alternative : m_alternatives) {
      if (container != nullptr && alternative->GetText11() == container->GetNameKey()) {
        definition = alternative;
        break;
      }
    }
  } else if (m_choice != nullptr) {
    definition = m_choice->GetChosenDefinition();
  }
  if (definition == nullptr) {
    *status = zfd::kFormNotFound;
    return m_form;
  }

  // 5. The limit of forms of that definition.
  const std::uint16_t limit = definition->GetKind() == zfdFormDef::kSingle ? 1 : definition->GetMaxCopies();
  if (limit != 0 && CountFormsOf(formSet, container, definition) >= limit) {
    *status = ztf::kCopyLimit;
    return m_form;
  }

  // 6. The new form.
  zbsStatus created = 0;
  ztfForm* fresh = nullptr;
  if (container != nullptr) {
    fresh = container->CreateChildFormFor(&created, definition, 0, 0, 0);
  } else if (auto* concrete = dynamic_cast<ztfFormSet*>(formSet)) {
    fresh = ztfForm::AsForm(concrete->CreateNamedForm(&created, definition->GetNameText(), 0, 1));
  } else {
    created = zbs::kNullItem;
  }
  if (fresh == nullptr) {
    *status = created != 0 ? created : zbsStatus{zbs::kNoMemory};
    return m_form;
  }

  // 7. The data, stopping at the first failure.
  std::vector<ztfForm*> movedDetails;
  zbsStatus carried = CarryOver(m_form, fresh, &movedDetails);

  // 8. Success deletes the old form; failure the new one, after giving the
  // supporting details back so that nothing entered is lost.
  ztfForm* result = fresh;
  if (carried == 0) {
    m_form->Delete(&carried);
  } else {
    for (ztfForm* details : movedDetails) (void)m_form->AdoptChild(details);  // back where they were
    zbsStatus ignored = 0;  // the conversion's own failure is what the caller hears
    fresh->Delete(&ignored);
    result = m_form;
  }
  if (carried != 0) {
    *status = carried;
    return result;
  }

  // 9. The new form takes the old one's place as the active form.
  if (wasActive) {
    formSet->SetActiveForm(fresh);
    if (hasCurrent) fresh->SetCurrentField(currentField, currentRow);
  }
  return fresh;
}

zbsStatus zCalcFormConverter::CarryOver(ztfForm* from, ztfForm* to, std::vector<ztfForm*>* movedDetails) {
  // a. Children: supporting details move under the new form, other children
  // are converted into it.
  std::vector<ztfForm*> children;
  zbsStatus st = zbs::Try([&] {
    for (std::uint16_t i = 0; i < from->GetChildCount(); ++i)
      if (ztfForm* child = ztfForm::AsForm(from->GetChildAt(i))) children.push_back(child);
  });
  for (std::size_t i = 0; st == 0 && i < children.size(); ++i) {
    ztfForm* child = children[i];
    if (child->GetKind() == zfdFormDef::kSupportingDetails) {
      st = zbs::Try([&] { movedDetails->push_back(child); });
      if (st == 0) st = to->AdoptChild(child);
      if (st != 0) movedDetails->pop_back();
    } else {
      zCalcFormConverter converter(m_choice, child, true);
      (void)converter.Convert(&st, to);  // the status tells; the child stays on failure
    }
  }
  if (st != 0) return st;

  // b. Field values, by field number and row.
  if ((st = from->LockForm()) != 0) return st;
  for (std::uint16_t i = 0; st == 0 && i < from->GetEntryCount(); ++i) {
    ztfField* entry = from->GetEntryAt(&st, i);
    if (st != 0 || entry == nullptr) continue;
    const std::uint16_t field = entry->GetFieldNumber();
    const std::uint16_t row = entry->GetRow();
    if (entry->GetValue().GetType() == zfd::kTypeFormRef) {
      ztfForm* linked = from->GetReferencedForm(&st, field, row);
      if (st == 0) st = to->SetReference(field, row, linked);
      continue;
    }
    zfdValueCell* cell = from->GetValueCell(&st, field, row, true);
    if (st != 0 || cell == nullptr) continue;
    // The new form takes the cell.
    st = to->StoreValue(field, row, cell, entry->GetFlags(), nullptr, cell->GetFlags(), 0xFFFF, 255);
  }
  const zbsStatus unlocked = from->Unlock();
  if (st != 0) return st;
  if (unlocked != 0) return unlocked;

  // c. Objects attached to the form and to its fields.
  for (zccPersistentBase* object : Snapshot(from->GetFormObjectList(), &st)) {
    if (st != 0) break;
    (void)object->Attach(&st, nullptr, nullptr, to, 0, 0);  // the status tells
  }
  if (st != 0) return st;
  for (zccPersistentBase* object : Snapshot(from->GetFieldObjectList(), &st)) {
    if (st != 0) break;
    (void)object->Attach(&st, nullptr, nullptr, to, object->GetFieldNumber(), object->GetRow());  // the status tells
  }
  if (st != 0) return st;

  // d. The flag word.
  to->SetFlags(from->GetFlags());
  return 0;
}
