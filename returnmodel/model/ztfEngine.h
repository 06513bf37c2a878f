// The forms engine: the one process-wide object that owns the compiled form
// library and knows every open return. Returns register with it when they are
// made and leave it when deleted; returns still listed when the engine goes
// are deleted with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPath.h"
#include "returnmodel/base/status.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/base/ztfModelNode.h"

class zfdFormLibrary;
class ztfErrorCounter;
class ztfTaxReturnBase;

class ztfEngineBase : public zbsObject {
 public:
  static constexpr std::uint16_t kClassId = 309;
  std::uint16_t GetTypeId() const override { return kClassId; }
  virtual std::uint16_t GetReturnCount() const = 0;
  // Null (and 5 in *status) beyond the count; null when *status is set.
  virtual ztfTaxReturnBase* GetReturnAt(zbsStatus* status, std::uint16_t index) const = 0;
};

// How the engine builds its form library.
struct ztfEngineConfig {
  std::string filePattern = "FL?";
  std::vector<std::string> folders;
  std::string programPath;
  std::uint16_t buildFlag = 0;
  // The shared-data file; empty when none is configured.
  std::string sharedDataPath;
  // Where definition caches go for library folders that cannot take them;
  // empty keeps every cache in its folder.
  std::string userCacheDirectory;
};

class ztfEngine : public ztfEngineBase, public ztfEngineNode {
 public:
  // Builds and loads the form library. A library with forms that carry a
  // sharing class needs the shared-data file: it is created empty when it
  // does not exist; 557 without a path or when it cannot be created. On
  // success the engine becomes the process-wide engine.
  ztfEngine(zbsStatus* status, const ztfEngineConfig& config);
  ~ztfEngine() override;
  ztfEngine(const ztfEngine&) = delete;
  ztfEngine& operator=(const ztfEngine&) = delete;

  // The engine while it lives, else null.
  static ztfEngine* GetEngine();

  std::uint16_t GetReturnCount() const override;
  ztfTaxReturnBase* GetReturnAt(zbsStatus* status, std::uint16_t index) const override;

  zfdFormLibrary* GetFormLibrary() const { return m_library.get(); }
  ZBS_NODISCARD zbsStatus AddReturn(ztfTaxReturnBase* ret);
  // Removing the current return leaves the engine without one.
  void RemoveReturn(ztfTaxReturnBase* ret);
  ztfTaxReturnBase* GetCurrentReturn() const { return m_current; }
  void SetCurrentReturn(ztfTaxReturnBase* ret) { m_current = ret; }
  std::uint16_t GetBusyCount() const { return m_busy; }

  // A copy of the shared-data path for the caller to own; null when none.
  std::unique_ptr<zbsPath> MakeSharedDataPath() const;
  const zbsPath* GetSharedDataPath() const { return m_sharedPath.get(); }

  void SetErrorCounter(ztfErrorCounter* counter) { m_errorCounter = counter; }
  ztfErrorCounter* GetErrorCounter() const { return m_errorCounter; }

  ztfEventHub* GetEventHub() override { return m_hub.get(); }

 private:
  std::unique_ptr<zfdFormLibrary> m_library;
  std::vector<ztfTaxReturnBase*> m_returns;
  ztfTaxReturnBase* m_current = nullptr;
  std::uint16_t m_busy = 0;
  std::unique_ptr<zbsPath> m_sharedPath;
  ztfErrorCounter* m_errorCounter = nullptr;
  std::unique_ptr<ztfEventHub> m_hub;
};

// Whether any form of the library carries definition flag 16 or 32 (a form
// with a sharing class).
bool LibraryHasSharedForms(const zfdFormLibrary* library);
