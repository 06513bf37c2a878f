// The calculation state of one form set: the per-form states of its forms.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

class ztfFormBase;
class ztfFormSetBase;
class ztfFormSetMember;
class zCalcFormPass;

class zCalcFormSetState : public zbsObject {
 public:
  explicit zCalcFormSetState(ztfFormSetBase* formSet);
  ~zCalcFormSetState() override;
  zCalcFormSetState(const zCalcFormSetState&) = delete;
  zCalcFormSetState& operator=(const zCalcFormSetState&) = delete;

  ztfFormSetBase* GetFormSet() const { return m_formSet; }

  // Takes ownership; 3 when memory runs out (pass deleted).
  zbsStatus AddFormPass(zCalcFormPass* pass);
  // Deletes the form's state (its work leaves the queue first).
  void RemoveFormPass(const ztfFormSetMember* form);
  zCalcFormPass* FindFormPass(const ztfFormSetMember* form) const;
  std::uint16_t GetPassCount() const { return static_cast<std::uint16_t>(m_passes.size()); }
  zCalcFormPass* GetPassAt(std::uint16_t index) const {
    return index < m_passes.size() ? m_passes[index].get() : nullptr;
  }

 private:
  ztfFormSetBase* m_formSet;
  std::vector<std::unique_ptr<zCalcFormPass>> m_passes;
};
