/*
 * Holds a return together in memory, from joining the engine to deleting its form sets and
 * attached objects. Constructors report failure through a status, so a return can exist without an
 * event hub and the destructor has to cope with that. Listed form sets belong to the return, and
 * the active one is a plain pointer that is cleared when its form set leaves the list.
 * ztfReadBackSavedReturn runs the loading path on a temporary return to test saved bytes.
 */
#include "returnmodel/model/ztfTaxReturn.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/model/ztfEngine.h"
#include "foundation/zbsMemoryStream.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfFormSet.h"

ztfTaxReturnBase::ztfTaxReturnBase(zbsStatus* status, ztfEngine* engine)
    : m_engine(engine), m_library(engine != nullptr ? engine->GetFormLibrary() : nullptr) {
  if (engine == nullptr) {
    // A failure that was already in the status is kept rather than overwritten.
    if (*status == 0) *status = zbs::kBadArgument;
    return;
  }
  m_sharedPath = engine->MakeSharedDataPath();
  m_hub = zbs::New<ztfEventHub>(status, status, engine->GetEventHub(), ztfHubLevel::kReturn);
  if (*status != 0) return;
  if ((*status = engine->AddReturn(this)) != 0) return;
  // Posted last, so that listeners meet a return that the engine has already accepted.
  ztfReturnCreatedEvent event(nullptr, this);
  (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
}

ztfTaxReturnBase::~ztfTaxReturnBase() {
  // Set before anything is torn down, so listeners and form set destructors can see through
  // IsBeingDestroyed that the return is going away.
  m_destroying = 1;
  if (m_hub) {
    ztfReturnDestroyedEvent event(nullptr, this);
    (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
  }
  // Each form set leaves the list in its destructor.
  while (!m_formSets.empty()) {
    ztfFormSetBase* formSet = m_formSets.back();
    delete formSet;
    // Covers a form set that did not take itself off the list; without this the loop would delete
    // the same pointer again.
    if (!m_formSets.empty() && m_formSets.back() == formSet) m_formSets.pop_back();
  }
  if (m_engine != nullptr) m_engine->RemoveReturn(this);
  m_sharedPath.reset();
  zccDeleteAttachedObjects(&m_objects);
}

ztfEngineNode* ztfTaxReturnBase::GetEngineNode() { return m_engine; }

zbsStatus ztfTaxReturnBase::WriteTextAll(zbsStream* stream, std::uint16_t clearModified,
                                         std::uint16_t writtenBy) {
  zbsStatus first = 0;
  // A failing form set does not stop the export of the others. The first failure is the one
  // answered, and it also keeps the modified flag set.
  for (std::uint16_t i = 0; i < GetFormSetCount(); ++i) {
    const zbsStatus st = GetFormSetAt(i)->WriteText(stream, clearModified, writtenBy, 0);
    if (st != 0 && first == 0) first = st;
  }
  if (first == 0) ClearModified();
  return first;
}

ztfFormSetBase* ztfTaxReturnBase::FindFormSet(const char* name) const {
  for (ztfFormSetBase* formSet : m_formSets) {
    if (std::strcmp(formSet->GetName(), name) == 0) return formSet;
  }
  return nullptr;
}

ztfFormSetBase* ztfTaxReturnBase::FindFormSetByName(const char* name) const {
  // Goes through the virtual count and accessor, whereas FindFormSet reads the list directly, so a
  // derived class that supplies other form sets is searched here too. For ztfTaxReturn both see
  // the same list.
  for (std::uint16_t i = 0; i < GetFormSetCount(); ++i) {
    ztfFormSetBase* formSet = GetFormSetAt(i);
    if (formSet != nullptr && std::strcmp(formSet->GetName(), name) == 0) return formSet;
  }
  return nullptr;
}

zbsStatus ztfTaxReturnBase::AddFormSet(ztfFormSetBase* formSet) {
  // A second entry for the same form set would dangle after its deletion, since RemoveFormSet
  // erases one entry.
  if (std::find(m_formSets.begin(), m_formSets.end(), formSet) != m_formSets.end()) return 0;
  return zbs::Try([&] { m_formSets.push_back(formSet); });
}

void ztfTaxReturnBase::RemoveFormSet(ztfFormSetBase* formSet) {
  const auto it = std::find(m_formSets.begin(), m_formSets.end(), formSet);
  if (it != m_formSets.end()) m_formSets.erase(it);
  // Keeps the active pointer from outliving the form set's place in the list. The form set itself
  // is not deleted here.
  if (m_active == formSet) m_active = nullptr;
}

ztfFormSetBase* ztfTaxReturnBase::GetListedFormSet(std::uint16_t i) const {
  return i < m_formSets.size() ? m_formSets[i] : nullptr;
}

void ztfTaxReturnBase::GetActivePosition(ztfFormSetBase** formSet, ztfFormSetMember** form,
                                         std::uint16_t* field, std::uint16_t* row) const {
  if (form != nullptr) *form = nullptr;
  if (field != nullptr) *field = 0;
  if (row != nullptr) *row = 0;
  if (formSet != nullptr) *formSet = m_active;
  if (m_active == nullptr) return;
  // Locals receive the answer so that the form set gets valid pointers even where the caller
  // passed null.
  ztfFormSetMember* activeForm = nullptr;
  std::uint16_t f = 0;
  std::uint16_t r = 0;
  (void)m_active->GetActivePosition(&activeForm, &f, &r);  // nothing active leaves the outputs empty
  if (form != nullptr) *form = activeForm;
  if (field != nullptr) *field = f;
  if (row != nullptr) *row = r;
}

zccPersistentBase* ztfTaxReturnBase::FindPersistentObject(std::uint16_t classId) const {
  for (std::uint16_t i = 0; i < m_objects.GetCount(); ++i) {
    zbsObject* object = m_objects.GetAt(i);
    // The cast rests on the type id alone, so classId has to name a class derived from
    // zccPersistentBase.
    if (object->GetTypeId() == classId) return static_cast<zccPersistentBase*>(object);
  }
  return nullptr;
}

zbsStatus ztfTaxReturnBase::MarkFormSetRemoved(const ztfFormSetInfo* info) {
  if (info == nullptr) return zbs::kBadArgument;
  zbsStatus st = 0;
  // Copies the name and nothing else from the descriptor, which stays the caller's.
  std::unique_ptr<ztfFormSetInfo> copy = zbs::New<ztfFormSetInfo>(&st, &st, info->name.GetText());
  if (st != 0) return st;
  return m_removed.Add(std::move(copy));
}

// ---------------------------------------------------------------------------
std::uint16_t ztfTaxReturn::HasLibraryChanged() const {
  const zfdFormLibrary* library = GetFormLibrary();
  // Without a library there is no sum to compare, and the answer is unchanged.
  if (library == nullptr) return 0;
  return library->GetFormFileSum() != GetHeader().GetFormFileSum() ? 1 : 0;
}

ztfFormSetBase* ztfTaxReturn::CreateFormSet(zbsStatus* status) {
  if (*status != 0) return nullptr;
  std::unique_ptr<ztfFormSet> formSet = zbs::New<ztfFormSet>(status, status, this);
  // A form set whose construction failed (no event hub) is not handed out.
  if (*status != 0) return nullptr;
  // Ownership passes to the caller.
  return formSet.release();
}

zbsStatus ztfReadBackSavedReturn(ztfEngine* engine, const std::vector<std::uint8_t>& bytes) {
  if (engine == nullptr) return zbs::kBadArgument;
  zbsStatus st = 0;
  // Declared before the temporary return, so the stream is destroyed after it.
  std::unique_ptr<zbsMemoryStream> in =
      zbs::New<zbsMemoryStream>(&st, &st, zbsStream::kBinary | zbsStream::kInput, bytes.data(), bytes.size());
  if (in == nullptr || st != 0) return st != 0 ? st : zbs::kNoMemory;
  // The first status pointer is for New, the second is the constructor's own argument. The
  // temporary return joins the engine and posts its created and destroyed events like any other,
  // so listeners on the engine may notice it.
  std::unique_ptr<ztfTaxReturn> back = zbs::New<ztfTaxReturn>(&st, &st, engine);
  if (back == nullptr || st != 0) return st != 0 ? st : zbs::kNoMemory;
  st = back->AttachFile(in.get());
  if (st == 0) st = back->LoadFromFile();
  ztfFormSetInfoList infos;
  if (st == 0) st = back->ReadFormSetInfos(&infos);
  for (std::uint16_t i = 0; st == 0 && i < infos.GetCount(); ++i) {
    zbsId8 failed;
    const zbsStatus loaded = back->LoadFormSet(infos.GetAt(i), &failed, 0, 0);
    // LoadFormSet can answer a non-zero status although the form set was loaded, for example when
    // one form could not be read, so IsFormSetLoaded decides instead of a test for 0. The first
    // refused form set ends the loop.
    if (!ztf::IsFormSetLoaded(loaded)) st = loaded;
  }
  // A separate status keeps the detach from overwriting the result of the check.
  zbsStatus detached = 0;
  (void)back->DetachFile(&detached);  // attached above, unless the attach failed
  return st;
}
