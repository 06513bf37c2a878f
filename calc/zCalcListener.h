// The calculation listener: hears every change event of the forms engine
// (kind 10 at the engine's hub) and turns form sets, forms and field changes
// into calculation work of the queue.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/base/ztfEventHub.h"

class ztfEngine;
class ztfFormSetBase;
class ztfTaxReturnBase;

class zCalcListener : public zbsObject, public ztfEventListener {
 public:
  // Registers with the engine's hub; the registration's status is stored.
  zCalcListener(zbsStatus* status, ztfEngine* engine);
  ~zCalcListener() override;
  zCalcListener(const zCalcListener&) = delete;
  zCalcListener& operator=(const zCalcListener&) = delete;

  ZBS_NODISCARD zbsStatus OnEvent(ztfChangeEvent* event) override;

  ztfFormSetBase* GetBulkFormSet() const { return m_bulk; }
  ztfTaxReturnBase* GetLoadingReturn() const { return m_loading; }

 private:
  ztfEngine* m_engine;
  bool m_registered = false;
  ztfTaxReturnBase* m_loading = nullptr;
  ztfFormSetBase* m_bulk = nullptr;
};
