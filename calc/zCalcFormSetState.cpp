#include "calc/zCalcFormSetState.h"

#include <new>

#include "calc/zCalcFormPass.h"
#include "returnmodel/ztfForm.h"

zCalcFormSetState::zCalcFormSetState(ztfFormSetBase* formSet) : m_formSet(formSet) {}

zCalcFormSetState::~zCalcFormSetState() = default;

zbsStatus zCalcFormSetState::AddFormPass(zCalcFormPass* pass) {
  std::unique_ptr<zCalcFormPass> owned(pass);
  if (pass == nullptr) return zbs::kBadArgument;
  try {
    m_passes.push_back(std::move(owned));
  } catch (const std::bad_alloc&) {
    return zbs::kNoMemory;
  }
  return 0;
}

void zCalcFormSetState::RemoveFormPass(const ztfFormSetMember* form) {
  for (auto it = m_passes.begin(); it != m_passes.end(); ++it) {
    if (static_cast<const ztfFormSetMember*>((*it)->GetForm()) == form) {
      m_passes.erase(it);
      return;
    }
  }
}

zCalcFormPass* zCalcFormSetState::FindFormPass(const ztfFormSetMember* form) const {
  for (const auto& pass : m_passes) {
    if (static_cast<const ztfFormSetMember*>(pass->GetForm()) == form) return pass.get();
  }
  return nullptr;
}
