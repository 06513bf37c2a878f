#include "calc/zCalcFormPass.h"

#include <algorithm>
#include <new>

#include "calc/zCalcFormulaNode.h"
#include "calc/zCalcQueue.h"
#include "returnmodel/ztfForm.h"

zCalcFormPass::zCalcFormPass(ztfFormBase* form) : m_form(form) {}

zCalcFormPass::~zCalcFormPass() {
  // The queue must not keep pointers to nodes about to go.
  if (zCalcQueue* queue = zCalcQueue::GetInstance()) queue->RemoveFormWork(this);
}

zbsStatus zCalcFormPass::AddNode(zCalcFormulaNode* node) {
  std::unique_ptr<zCalcFormulaNode> owned(node);
  if (node == nullptr) return zbs::kBadArgument;
  try {
    m_nodes.push_back(std::move(owned));
  } catch (const std::bad_alloc&) {
    return zbs::kNoMemory;
  }
  return 0;
}

zCalcFormulaNode* zCalcFormPass::FindNodeComputing(zbsStatus* status, std::uint16_t field) const {
  for (const auto& node : m_nodes) {
    if (*status != 0) return nullptr;
    if (node->ComputesField(status, field) != 0 && *status == 0) return node.get();
  }
  return nullptr;
}

zbsStatus zCalcFormPass::AddReadForm(const zbsId8& name) {
  try {
    m_readForms.push_back(name);
  } catch (const std::bad_alloc&) {
    return zbs::kNoMemory;
  }
  return 0;
}

bool zCalcFormPass::ReadsForm(const ztfFormBase* form) const {
  if (form == nullptr) return false;
  zbsId8 name = const_cast<ztfFormBase*>(form)->GetNameKey();
  return std::find(m_readForms.begin(), m_readForms.end(), name) != m_readForms.end();
}

zbsStatus zCalcFormPass::OpenInputBlocks() {
  ++m_inputOpen;
  return 0;
}

void zCalcFormPass::CloseInputBlocks() {
  if (m_inputOpen != 0) --m_inputOpen;
}
