/*
 * Serves the requests of screen items by passing them to an item group. Answers, locators and
 * button captions go to the innermost group, while the form set, the current node and newly
 * created forms belong to the group given at construction. The answer set and item manager are
 * looked up anew on each call, so an answer goes to whatever is current then.
 */
#include "interview/zinGroupItemOwner.h"

#include "calc/zCalcScriptValue.h"
#include "formlib/zfdValueCell.h"
#include "interview/status.h"
#include "interview/zinInterviewItemManager.h"
#include "interview/zinItemSet.h"
#include "interview/zinNodeLocator.h"
#include "interview/ztfItemGroup.h"

ztfFormSetBase* zinGroupItemOwner::GetItemFormSet() { return m_group->GetFormSet(); }

ztfCellPtr zinGroupItemOwner::GetItemAnswer(std::uint8_t key, std::uint16_t number, std::uint16_t* type) {
  zinAnswerItemSet* set = m_group->Innermost()->GetCurrentAnswerSet();
  if (set == nullptr) return nullptr;
  zCalcScriptValue value;
  if (set->GetVariable(key, &value, number) != 0) return nullptr;
  const zfdValueCell* cell = value.GetSlotValue(1);
  // A cell of type none counts as no answer. The type output is left alone on this and the earlier
  // null returns, so the caller must initialise it.
  if (cell == nullptr || cell->GetType() == zfd::kTypeNone) return nullptr;
  *type = cell->GetType();
  zbsStatus st = 0;
  return zinCopyCell(&st, cell);
}

zbsStatus zinGroupItemOwner::SetItemAnswer(std::uint8_t key, ztfCellPtr cell, std::uint16_t number) {
  zinAnswerItemSet* set = m_group->Innermost()->GetCurrentAnswerSet();
  if (set == nullptr) return zin::kNoItemOwner;
  zCalcScriptValue value;
  zbsStatus st = value.Allocate(1);
  if (st != 0) return st;
  // Ownership of the cell passes to the value, in the same slot 1 that GetItemAnswer reads. A null
  // cell still reaches SetVariable, with the slot as Allocate left it.
  if (cell != nullptr) value.TakeValue(cell.release(), 1);
  return set->SetVariable(key, value, number);
}

const zinNodeLocator* zinGroupItemOwner::GetItemAnswerLocator(std::uint8_t key, std::uint16_t number) {
  zinInterviewItemManager* manager = m_group->Innermost()->GetItemManager();
  return manager != nullptr ? manager->GetFrameObject(key, number) : nullptr;
}

zbsStatus zinGroupItemOwner::SetItemAnswerLocator(std::uint8_t key, std::unique_ptr<zinNodeLocator> locator,
                                                  std::uint16_t number) {
  zinInterviewItemManager* manager = m_group->Innermost()->GetItemManager();
  // Without a manager the locator is destroyed on return.
  if (manager == nullptr) return zin::kNoItemOwner;
  zbsStatus st = 0;
  manager->SetFrameObject(&st, key, std::move(locator), number);
  return st;
}

zbsStatus zinGroupItemOwner::ItemFormCreated(const ztfFormReference& reference) {
  zbsStatus st = 0;
  m_group->AddFormReference(&st, reference);
  return st;
}

zbsStatus zinGroupItemOwner::ItemButtonPressed(const zbsString& caption) {
  m_group->Innermost()->SetPromptText(caption.GetText());
  return 0;
}

zinInterviewNode* zinGroupItemOwner::GetItemCurrentNode() { return m_group->GetCurrentNode(); }
