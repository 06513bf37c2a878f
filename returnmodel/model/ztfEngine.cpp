/*
 * Builds the engine in stages, each needing the one before: event hub, shared-data path, form
 * library, then the check whether that library needs the shared file. Only an engine that passes
 * all stages is published as the process-wide one. Returns are held as plain pointers that enter
 * and leave the list through AddReturn and RemoveReturn, and the destructor deletes those still
 * listed.
 */
#include "returnmodel/model/ztfEngine.h"

#include <algorithm>
#include <new>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {
// Not an owning pointer: the constructor sets it and the destructor clears it.
ztfEngine* s_engine = nullptr;

bool SetHasSharedForms(const zfdFormDefSet* set) {
  if (set == nullptr) return false;
  for (std::uint16_t i = 0; i < set->GetFormCount(); ++i) {
    if (set->GetForm(i)->HasFlag(16 | 32)) return true;
  }
  return false;
}

// Proves the file exists by opening it for reading, else creates it empty.
bool EnsureFile(const zbsPath& path) {
  zbsStatus st = 0;
  zbsFile file(&st, path);
  if (st != 0) return false;
  if (file.Open(zbsFile::kRead, true) == 0) return true;
  // Reached only when the file could not be opened for reading.
  return file.Open(zbsFile::kCreate, true) == 0;
}
}  // namespace

bool LibraryHasSharedForms(const zfdFormLibrary* library) {
  if (library == nullptr) return false;
  for (std::uint16_t i = 0; i < library->GetFormSetCount(); ++i) {
    if (SetHasSharedForms(library->GetFormSet(i))) return true;
  }
  // The set of all forms is asked last, when no single form set had a match.
  return SetHasSharedForms(library->GetAllSet());
}

ztfEngine::ztfEngine(zbsStatus* status, const ztfEngineConfig& config) {
  m_hub = zbs::New<ztfEventHub>(status, status, nullptr, ztfHubLevel::kEngine);
  if (*status != 0) return;
  if (!m_hub) {
    *status = zbs::kNoMemory;
    return;
  }
  if (!config.sharedDataPath.empty()) {
    m_sharedPath = zbs::New<zbsPath>(status, status, config.sharedDataPath.c_str());
    if (*status != 0) return;
    if (!m_sharedPath) {
      *status = zbs::kNoMemory;
      return;
    }
  }
  m_library = zbs::New<zfdFormLibrary>(status, status, config.filePattern.c_str(), config.folders, config.programPath,
                                       config.buildFlag);
  if (!m_library) *status = zbs::kNoMemory;
  if (*status != 0) return;
  // The cache directory has to be known before Load runs.
  m_library->SetUserCacheDirectory(config.userCacheDirectory);
  if ((*status = m_library->Load()) != 0) return;
  if (LibraryHasSharedForms(m_library.get())) {
    if (!m_sharedPath || !EnsureFile(*m_sharedPath)) {
      // Dropping the path makes GetSharedDataPath answer null after this failure.
      m_sharedPath.reset();
      *status = ztf::kNoSharedDataFile;
      return;
    }
  }
  // The last step, so GetEngine does not hand out an engine whose construction failed.
  s_engine = this;
}

ztfEngine::~ztfEngine() {
  // An engine that was not published must not clear the pointer of another one.
  if (s_engine == this) s_engine = nullptr;
  m_sharedPath.reset();
  // Each return leaves the list in its destructor.
  while (!m_returns.empty()) {
    ztfTaxReturnBase* ret = m_returns.back();
    delete ret;
    // If the destructor did not take the return off the list, it is removed here, so the loop ends
    // and nothing is deleted twice. Only the address is compared.
    if (!m_returns.empty() && m_returns.back() == ret) m_returns.pop_back();
  }
  m_library.reset();
  // The hub goes last, after the returns and the library.
  m_hub.reset();
}

ztfEngine* ztfEngine::GetEngine() { return s_engine; }

std::uint16_t ztfEngine::GetReturnCount() const { return static_cast<std::uint16_t>(m_returns.size()); }

ztfTaxReturnBase* ztfEngine::GetReturnAt(zbsStatus* status, std::uint16_t index) const {
  if (*status != 0) return nullptr;
  if (index >= m_returns.size()) {
    *status = zbs::kRange;
    return nullptr;
  }
  return m_returns[index];
}

zbsStatus ztfEngine::AddReturn(ztfTaxReturnBase* ret) {
  // The busy count is above 0 exactly while the list is being changed.
  ++m_busy;
  const zbsStatus status = zbs::Try([&] { m_returns.push_back(ret); });
  --m_busy;
  return status;
}

void ztfEngine::RemoveReturn(ztfTaxReturnBase* ret) {
  ++m_busy;
  const auto it = std::find(m_returns.begin(), m_returns.end(), ret);
  if (it != m_returns.end()) m_returns.erase(it);
  // Done even when the return was not in the list, so no pointer to it stays behind as the current
  // one.
  if (m_current == ret) m_current = nullptr;
  --m_busy;
}

std::unique_ptr<zbsPath> ztfEngine::MakeSharedDataPath() const {
  if (!m_sharedPath) return nullptr;
  return zbs::New<zbsPath>(nullptr, *m_sharedPath);
}
