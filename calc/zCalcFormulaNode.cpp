#include "calc/zCalcFormulaNode.h"

#include "returnmodel/ztfForm.h"

zCalcFormulaNode::zCalcFormulaNode(zbsStatus* status, ztfFormBase* form, std::uint16_t itemNumber)
    : m_item(itemNumber), m_form(form) {
  if (*status == 0 && form == nullptr) *status = zbs::kBadArgument;
}

zCalcFormulaNode::~zCalcFormulaNode() = default;

zbsStatus zCalcFormulaNode::AddDependent(zCalcFormulaNode* node, std::uint16_t list) {
  if (node == nullptr) return zbs::kBadArgument;
  return GetDependents(list)->Append(node);
}

bool zCalcFormulaNode::HasDependent(const zCalcFormulaNode* node, std::uint16_t list) const {
  const zbsObArray& deps = list == 0 ? m_sameForm : m_otherForm;
  for (std::uint16_t i = 0; i < deps.GetCount(); ++i) {
    if (deps.GetAt(i) == node) return true;
  }
  return false;
}

std::uint16_t zCalcFormulaNode::DependsOnForm(zbsStatus* status, ztfFormBase* form) {
  if (*status != 0 || form == nullptr) return 0;
  return form->GetNameKey() == m_form->GetNameKey() ? 1 : 0;
}

std::uint16_t zCalcFormulaNode::DependsOnField(zbsStatus*, ztfFormBase*, std::uint16_t) { return 0; }

std::uint16_t zCalcFormulaNode::ComputesField(zbsStatus*, std::uint16_t) { return 0; }

zbsStatus zCalcFormulaNode::Run(std::uint16_t) { return 0; }
