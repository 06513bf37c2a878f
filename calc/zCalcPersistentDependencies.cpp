#include "calc/zCalcPersistentDependencies.h"

#include <algorithm>
#include <new>

#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcFormulaNode.h"
#include "calc/zCalcQueue.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/loadcontext.h"
#include "returnmodel/ztfForm.h"
#include "returnmodel/ztfFormSet.h"

zccClassRecord zCalcPersistentDependencies::s_classRecord = {
    "zCalcPersistentDependencies", kClassId, zccTarget::kForm, &zccCreators<zCalcPersistentDependencies>::NoTarget,
    nullptr, nullptr, &zccCreators<zCalcPersistentDependencies>::OnForm, nullptr, nullptr};
static zccClassRegistrar s_dependenciesRegistrar(&zCalcPersistentDependencies::s_classRecord);

zccClassRecord zCalcPersisDepHelper::s_classRecord = {
    "zCalcPersisDepHelper", kClassId, zccTarget::kFormSet, &zccCreators<zCalcPersisDepHelper>::NoTarget, nullptr,
    &zccCreators<zCalcPersisDepHelper>::OnFormSet, nullptr, nullptr, nullptr};
static zccClassRegistrar s_helperRegistrar(&zCalcPersisDepHelper::s_classRecord);

namespace {

// The form set's kind flag that asks for a recalculation from scratch.
constexpr std::uint16_t kFullRecalculation = 0x0001;
// Width codes of stored form serials.
constexpr std::uint8_t kSerial4 = 0, kSerial2 = 1, kSerial1 = 2;
// The last version with two-byte item numbers.
constexpr std::uint8_t kWideItemVersion = 3;

bool g_useSaved = true;

ztfFormSetBase* FormSetOf(ztfFormBase* form) { return form != nullptr ? form->GetFormSet() : nullptr; }

// Saved graphs are only used for a form set read as it was saved.
bool SavedGraphUsable(ztfFormSetBase* formSet) {
  if (!g_useSaved || formSet == nullptr) return false;
  if ((formSet->GetKindFlags() & kFullRecalculation) != 0) return false;
  if (IsLibraryChanged() != 0 || formSet->IsLibraryChanged() != 0) return false;
  return true;
}

zCalcFormPass* PassOf(ztfFormBase* form) {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  return queue != nullptr && form != nullptr ? queue->FindFormPass(form) : nullptr;
}

zCalcPersistentDependencies* RecordOf(ztfFormBase* form) {
  zbsObArray* list = form->GetFormObjectList();
  for (std::uint16_t i = 0; i < list->GetCount(); ++i) {
    auto* object = dynamic_cast<zCalcPersistentDependencies*>(list->GetAt(i));
    if (object != nullptr) return object;
  }
  return nullptr;
}

void PutSerial(zbsStream* stream, std::uint8_t code, std::uint32_t serial) {
  if (code == kSerial1)
    stream->PutChar(static_cast<std::uint8_t>(serial));
  else if (code == kSerial2)
    stream->PutUShort(static_cast<std::uint16_t>(serial));
  else
    stream->PutULong(serial);
}

void GetSerial(zbsStreamReader* reader, std::uint8_t code, std::uint32_t* serial) {
  if (code == kSerial1) {
    std::uint8_t b = 0;
    reader->GetUChar(&b);
    *serial = b;
  } else if (code == kSerial2) {
    std::uint16_t w = 0;
    reader->GetUShort(&w);
    *serial = w;
  } else {
    reader->GetULong(serial);
  }
}

void GetItem(zbsStreamReader* reader, std::uint8_t version, std::uint16_t* item) {
  if (version > kWideItemVersion) {
    std::uint8_t b = 0;
    reader->GetUChar(&b);
    *item = b;
  } else {
    reader->GetUShort(item);
  }
}

}  // namespace

zCalcPersistentDependencies::zCalcPersistentDependencies(zbsStatus* status, ztfFormNode* form)
    : zccPersistentBase(status, form) {
  if (*status != 0) return;
  ztfFormBase* f = Form();
  if (zCalcFormPass* pass = PassOf(f)) m_notedNodes = pass->GetNodeCount();
  ztfFormSetBase* formSet = FormSetOf(f);
  if (formSet == nullptr || formSet->FindPersistentObject(zCalcPersisDepHelper::kClassId) != nullptr) return;
  auto* helper = new (std::nothrow) zCalcPersisDepHelper(status, formSet);
  if (helper == nullptr) {
    *status = zbs::kNoMemory;
  } else if (*status != 0) {
    delete helper;
  }
}

ztfFormBase* zCalcPersistentDependencies::Form() const { return dynamic_cast<ztfFormBase*>(GetForm()); }

void zCalcPersistentDependencies::SetUseSaved(bool use) { g_useSaved = use; }
bool zCalcPersistentDependencies::GetUseSaved() { return g_useSaved; }

std::uint8_t zCalcPersistentDependencies::WidthCode(std::uint32_t highestSerial) {
  if (highestSerial < 255) return kSerial1;
  if (highestSerial < 65535) return kSerial2;
  return kSerial4;
}

zbsStatus zCalcPersistentDependencies::WriteBinary(zbsStream* stream) {
  zbsStatus status = zccPersistentBase::WriteBinary(stream);
  if (status != 0) return status;
  ztfFormBase* form = Form();
  zCalcFormPass* pass = PassOf(form);
  const bool haveGraph = pass != nullptr && (pass->GetGraphState() == zCalcFormPass::kGraphBuilt ||
                                             pass->GetGraphState() == zCalcFormPass::kGraphLinked);
  // Without a graph in memory the record holds none: reading it back finds
  // it does not fit the form and builds the graph.
  const std::uint16_t nodes = haveGraph ? pass->GetNodeCount() : 0;

  // Serials are stored as wide as the highest one written needs.
  ztfFormSetBase* formSet = FormSetOf(form);
  std::uint32_t highest = formSet != nullptr ? formSet->GetSerial() : 0;
  if (haveGraph) {
    for (ztfFormBase* depended : pass->GetDependedForms()) highest = std::max(highest, depended->GetSerial());
    for (std::uint16_t i = 0; i < nodes; ++i) {
      zbsObArray* other = pass->GetNodeAt(i)->GetDependents(1);
      for (std::uint16_t k = 0; k < other->GetCount(); ++k) {
        highest = std::max(highest, static_cast<zCalcFormulaNode*>(other->GetAt(k))->GetForm()->GetSerial());
      }
    }
  }
  const std::uint8_t code = WidthCode(highest);
  const std::uint8_t version = nodes > 255 ? kWideItemVersion : kVersion;
  auto putItem = [&](std::uint16_t item) {
    if (version > kWideItemVersion)
      stream->PutChar(static_cast<std::uint8_t>(item));
    else
      stream->PutUShort(item);
  };

  stream->PutChar(version).PutChar(code);
  const std::vector<std::uint16_t> none;
  const std::vector<std::uint16_t>& numbers = haveGraph ? pass->GetFormNumbers() : none;
  if (numbers.size() > 0x7FFF) return zbs::kNullItem;
  stream->PutUShort(static_cast<std::uint16_t>(2 * numbers.size()));
  for (std::uint16_t n : numbers) stream->PutUShort(n);
  const std::size_t depended = haveGraph ? pass->GetDependedForms().size() : 0;
  if (depended > 0xFFFF) return zbs::kNullItem;
  stream->PutUShort(static_cast<std::uint16_t>(depended));
  for (std::size_t i = 0; i < depended; ++i) PutSerial(stream, code, pass->GetDependedForms()[i]->GetSerial());
  stream->PutUShort(nodes);
  for (std::uint16_t i = 0; i < nodes; ++i) {
    zCalcFormulaNode* node = pass->GetNodeAt(i);
    zbsObArray* same = node->GetDependents(0);
    stream->PutUShort(same->GetCount());
    for (std::uint16_t k = 0; k < same->GetCount(); ++k) {
      putItem(static_cast<zCalcFormulaNode*>(same->GetAt(k))->GetItemNumber());
    }
    zbsObArray* other = node->GetDependents(1);
    stream->PutUShort(other->GetCount());
    for (std::uint16_t k = 0; k < other->GetCount(); ++k) {
      auto* dependent = static_cast<zCalcFormulaNode*>(other->GetAt(k));
      PutSerial(stream, code, dependent->GetForm()->GetSerial());
      putItem(dependent->GetItemNumber());
    }
    if (stream->GetStatus() != 0) break;
  }
  return stream->GetStatus();
}

void zCalcPersistentDependencies::FreeRead() {
  m_numbers.clear();
  m_serials.clear();
  m_same.clear();
  m_other.clear();
  m_nodeCount = 0;
}

zbsStatus zCalcPersistentDependencies::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  ztfFormBase* form = Form();
  if (form != nullptr && !SavedGraphUsable(FormSetOf(form))) {
    *keep = 0;
    return 0;
  }
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status != 0) return status;
  FreeRead();
  std::uint8_t version = 0;
  reader->GetUChar(&version);
  if ((status = reader->GetStatus()) != 0) return status;
  if (version < 2 || version > kVersion) return ztf::kBadObjectTag;
  std::uint8_t code = kSerial4;
  if (version >= 3) reader->GetUChar(&code);
  if ((status = reader->GetStatus()) != 0) return status;
  if (code > kSerial1) return ztf::kBadObjectTag;

  try {
    std::uint16_t length = 0;
    reader->GetUShort(&length);
    if ((status = reader->GetStatus()) != 0) return status;
    if (length % 2 != 0) return zbs::kCorrupt;
    for (std::uint16_t i = 0; i < length / 2 && reader->GetStatus() == 0; ++i) {
      std::uint16_t n = 0;
      reader->GetUShort(&n);
      m_numbers.push_back(n);
    }
    std::uint16_t count = 0;
    reader->GetUShort(&count);
    for (std::uint16_t i = 0; i < count && reader->GetStatus() == 0; ++i) {
      std::uint32_t serial = 0;
      GetSerial(reader, code, &serial);
      m_serials.push_back(serial);
    }
    reader->GetUShort(&m_nodeCount);
    for (std::uint16_t i = 0; i < m_nodeCount && reader->GetStatus() == 0; ++i) {
      std::vector<std::uint16_t>& same = m_same.emplace_back();
      std::vector<OtherDependent>& other = m_other.emplace_back();
      std::uint16_t s = 0;
      reader->GetUShort(&s);
      for (std::uint16_t k = 0; k < s && reader->GetStatus() == 0; ++k) {
        std::uint16_t item = 0;
        GetItem(reader, version, &item);
        same.push_back(item);
      }
      std::uint16_t o = 0;
      reader->GetUShort(&o);
      for (std::uint16_t k = 0; k < o && reader->GetStatus() == 0; ++k) {
        OtherDependent entry{0, 0};
        GetSerial(reader, code, &entry.serial);
        GetItem(reader, version, &entry.item);
        other.push_back(entry);
      }
    }
  } catch (const std::bad_alloc&) {
    FreeRead();
    return zbs::kNoMemory;
  }
  if ((status = reader->GetStatus()) != 0) {
    FreeRead();
    return status;
  }
  if (form == nullptr) return 0;
  // The nodes are made now; a record that does not fit the form is dropped
  // and the form set builds its graph instead.
  zCalcFormPass* pass = PassOf(form);
  if (pass == nullptr || pass->GetGraphState() != zCalcFormPass::kGraphNone ||
      pass->RestoreNodes(m_nodeCount, m_numbers) != 0) {
    FreeRead();
    *keep = 0;
  }
  return 0;
}

zbsStatus zCalcPersistentDependencies::Resolve() {
  ztfFormBase* form = Form();
  zCalcFormPass* pass = PassOf(form);
  ztfFormSetBase* formSet = FormSetOf(form);
  if (pass == nullptr || formSet == nullptr || pass->GetGraphState() != zCalcFormPass::kGraphRestored) {
    FreeRead();
    return 0;
  }
  zbsStatus status = 0;
  auto formOf = [&](std::uint32_t serial) { return dynamic_cast<ztfFormBase*>(formSet->FindIndexedNode(serial)); };
  for (std::uint32_t serial : m_serials) {
    ztfFormBase* depended = formOf(serial);
    if (depended != nullptr && (status = pass->AddDependedForm(depended)) != 0) break;
  }
  // The dependents of one node often sit on one other form: remember it.
  ztfFormBase* lastForm = nullptr;
  std::uint32_t lastSerial = 0;
  zCalcFormPass* lastPass = nullptr;
  for (std::uint16_t i = 0; status == 0 && i < m_same.size() && i < pass->GetNodeCount(); ++i) {
    zCalcFormulaNode* node = pass->GetNodeAt(i);
    for (std::uint16_t item : m_same[i]) {
      zCalcFormulaNode* dependent = pass->GetItemNode(item);
      if (dependent != nullptr && (status = node->AddDependent(dependent, 0)) != 0) break;
    }
    for (const OtherDependent& entry : m_other[i]) {
      if (status != 0) break;
      if (lastForm == nullptr || entry.serial != lastSerial) {
        lastSerial = entry.serial;
        lastForm = formOf(entry.serial);
        lastPass = PassOf(lastForm);
      }
      zCalcFormulaNode* dependent = lastPass != nullptr ? lastPass->GetItemNode(entry.item) : nullptr;
      if (dependent != nullptr) status = node->AddDependent(dependent, 1);
    }
  }
  FreeRead();
  if (status == 0) pass->SetGraphLinked();
  return status;
}

zbsStatus zCalcPersisDepHelper::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  auto* formSet = dynamic_cast<ztfFormSetBase*>(GetFormSet());
  if (formSet != nullptr && !SavedGraphUsable(formSet)) {
    *keep = 0;
    return 0;
  }
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status != 0 || formSet == nullptr) return status;
  // Reading the forms' records gave the form set a helper already.
  zbsObArray* list = formSet->GetPersistentObjectList();
  for (std::uint16_t i = 0; i < list->GetCount(); ++i) {
    auto* other = dynamic_cast<zCalcPersisDepHelper*>(list->GetAt(i));
    if (other != nullptr && other != this) *keep = 0;
  }
  for (ztfFormSetMember* member : formSet->GetFormList()) {
    auto* form = dynamic_cast<ztfFormBase*>(member);
    zCalcPersistentDependencies* record = form != nullptr ? RecordOf(form) : nullptr;
    if (record != nullptr && (status = record->Resolve()) != 0) return status;
  }
  return 0;
}

zbsStatus zCalcAttachDependencyRecords(ztfFormSetBase* formSet) {
  if (formSet == nullptr) return 0;
  for (ztfFormSetMember* member : formSet->GetFormList()) {
    auto* form = dynamic_cast<ztfFormBase*>(member);
    if (form == nullptr || PassOf(form) == nullptr || RecordOf(form) != nullptr) continue;
    zbsStatus status = 0;
    auto* record = new (std::nothrow) zCalcPersistentDependencies(&status, form);
    if (record == nullptr) return zbs::kNoMemory;
    if (status != 0) {
      delete record;
      return status;
    }
  }
  return 0;
}

zbsStatus zCalcCompleteLoadedGraph(zCalcFormSetState* state) {
  if (state == nullptr) return 0;
  bool restored = true;
  for (std::uint16_t i = 0; restored && i < state->GetPassCount(); ++i) {
    restored = state->GetPassAt(i)->GetGraphState() == zCalcFormPass::kGraphLinked;
  }
  zbsStatus status = 0;
  if (restored) {
    for (std::uint16_t i = 0; status == 0 && i < state->GetPassCount(); ++i) status = state->GetPassAt(i)->FinishRestored();
    return status;
  }
  // One form without its saved graph: the whole form set builds its graph,
  // as if each form had just been added.
  for (std::uint16_t i = 0; i < state->GetPassCount(); ++i) state->GetPassAt(i)->ResetGraph();
  for (std::uint16_t i = 0; status == 0 && i < state->GetPassCount(); ++i) status = state->GetPassAt(i)->BuildGraph(1, 1);
  return status;
}
