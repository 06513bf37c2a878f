#include "calc/zCalcListener.h"

#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcPersistentDependencies.h"
#include "calc/zCalcQueue.h"
#include "formlib/zfdFormDef.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

// A form set owned by another form set: its events are not calculated.
constexpr std::uint16_t kOwnedFormSetClass = 317;

}  // namespace

zCalcListener::zCalcListener(zbsStatus* status, ztfEngine* engine) : m_engine(engine) {
  if (*status != 0 || engine == nullptr) return;
  *status = engine->AddListener(ztfEventKind::kAll, this);
  m_registered = *status == 0;
}

zCalcListener::~zCalcListener() {
  // a destructor: a listener not attached has nothing to remove.
  if (m_registered && m_engine != nullptr) (void)m_engine->RemoveListener(ztfEventKind::kAll, this);
}

zbsStatus zCalcListener::OnEvent(ztfChangeEvent* event) {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  if (queue == nullptr || event == nullptr) return 0;
  auto* formSet = dynamic_cast<ztfFormSetBase*>(event->GetFormSet());
  auto* form = dynamic_cast<ztfFormBase*>(event->GetForm());
  auto* ret = dynamic_cast<ztfTaxReturnBase*>(event->GetReturn());
  if (formSet != nullptr && formSet->GetTypeId() == kOwnedFormSetClass) return 0;
  const std::uint16_t kind = event->GetKind();
  switch (kind) {
    case ztfEventKind::kReturnDestroyed: {
      if (ret == nullptr) return 0;
      // The return is being destroyed: only its own (non-virtual) list is asked.
      for (std::uint16_t i = 0; i < ret->GetListedFormSetCount(); ++i) {
        ztfFormSetBase* set = ret->GetListedFormSet(i);
        queue->RemoveFormSet(set);
        if (zCalcFormSetState* state = queue->FindFormSetStateObject(set)) state->RemoveAll();
        if (m_bulk == set) m_bulk = nullptr;
      }
      return 0;
    }
    case ztfEventKind::kFormSetCreated:
      return formSet != nullptr ? queue->AddFormSetState(formSet) : 0;
    case ztfEventKind::kFormSetDestroyed:
      if (formSet == nullptr) return 0;
      queue->RemoveFormSetState(formSet);
      if (m_bulk == formSet) m_bulk = nullptr;
      return 0;
    case ztfEventKind::kFormAdded: {
      if (form == nullptr || formSet == nullptr) return 0;
      zbsStatus status = queue->AddFormSetState(formSet);
      zCalcFormSetState* state = queue->FindFormSetStateObject(formSet);
      if (status != 0 || state == nullptr) return status;
      // A form read from a file takes its graph from the return (or builds
      // it once the whole set is read) and is calculated when its set is read.
      std::uint16_t defer = 0;
      if (m_loading != nullptr) {
        defer = 1;
      } else {
        defer = formSet == m_bulk ? 1 : 0;
      }
      return state->AddForm(form, defer != 0 ? 0 : 1, m_loading != nullptr ? 0 : 1);
    }
    case ztfEventKind::kFormRemoving: {
      if (form == nullptr || formSet == nullptr) return 0;
      zCalcFormSetState* state = queue->FindFormSetStateObject(formSet);
      if (state == nullptr) return 0;
      zbsStatus status = 0;
      const bool destroying = formSet->IsBeingDestroyed() != 0 || (ret != nullptr && ret->IsBeingDestroyed() != 0);
      // A form dropped while its set loads (a record that could not be read)
      // leaves no dependents to calculate: the set is calculated as a whole
      // once it is read.
      if (!destroying && formSet != m_bulk && m_loading == nullptr) {
        status = queue->QueueFormDependents(formSet, form);
      }
      state->RemoveFormPass(form);
      return status;
    }
    case ztfEventKind::kCopyNumberSet: {
      zCalcFormPass* pass = queue->FindFormPass(form);
      zbsStatus status = pass != nullptr ? pass->QueueFormEntryWork() : 0;
      const zbsStatus rekeyed = queue->RekeyForms();
      return status != 0 ? status : rekeyed;
    }
    case ztfEventKind::kFieldStored:
      if (m_loading != nullptr || formSet == nullptr || formSet == m_bulk || form == nullptr) return 0;
      // A form set going away clears its links as its forms go: nothing is
      // left to calculate, and an entry kept would outlive its forms.
      if (formSet->IsBeingDestroyed() != 0) return 0;
      return queue->AddPending(formSet, form, event->GetFieldNumber());
    case ztfEventKind::kOverrideCleared:
      return form != nullptr ? queue->QueueFieldNode(form, event->GetFieldNumber()) : 0;
    case ztfEventKind::kReturnSaving: {
      // The calculation graph of every form is saved with the return.
      zbsStatus status = 0;
      for (std::uint16_t i = 0; ret != nullptr && status == 0 && i < ret->GetFormSetCount(); ++i) {
        status = zCalcAttachDependencyRecords(ret->GetFormSetAt(i));
      }
      return status;
    }
    case ztfEventKind::kFormSetLoading:
      m_loading = ret;
      return 0;
    case ztfEventKind::kFormSetLoaded: {
      zbsStatus status = 0;
      auto* loaded = dynamic_cast<ztfFormSetLoadedEvent*>(event);
      ztfFormSetBase* read =
          loaded != nullptr ? dynamic_cast<ztfFormSetBase*>(loaded->GetLastFormSet()) : formSet;
      if (read != nullptr) {
        // The graph is complete before the form set is calculated as a whole.
        // Working the figures out again changes no entry of the user's: the
        // form set stays as unmodified as its file. A file written while
        // calculations were pending (its flag word's pending bit) keeps
        // saying so until it is saved again, and every reading of it is
        // calculated as a whole anyway.
        status = zCalcCompleteLoadedGraph(queue->FindFormSetStateObject(read));
        if (status == 0) status = queue->QueueFormSetNodes(read, 1);
      }
      m_loading = nullptr;
      return status;
    }
    case ztfEventKind::kTransferBegin:
      m_bulk = formSet;
      return 0;
    case ztfEventKind::kTransferEnd: {
      if (formSet == nullptr || formSet != m_bulk) return 0;
      m_bulk = nullptr;
      return queue->QueueFormSetNodes(formSet, 1);
    }
    default:
      return 0;
  }
}
