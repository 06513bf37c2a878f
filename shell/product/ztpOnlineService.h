// The program's online client over the Internet-client library: the
// special-offers request and the browser target reach the library through
// a kind-0 online session, and the interview's review steps ask it for the
// browser the user set up. An update that waits downloaded in the update
// folder's catalog is found, its details shown, and installed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "efile/online/zefUpdateCatalog.h"
#include "interviewui/steps/ztrReviewScreens.h"
#include "shell/product/ztpOnline.h"

class ztpOnlineService final : public ztpOnlineClient, public zkcUpdateSource {
 public:
  ztpOnlineService();
  ~ztpOnlineService() override;
  bool IsInstalled() override;
  ZBS_NODISCARD zbsStatus OpenConnection(std::unique_ptr<ztpOnlineConnection>* connection) override;
  // Loads the catalog (kept for the details): an update downloaded and to
  // be installed.
  bool FindUpdate(const std::string& catalog, const std::string& ini) override;
  zkcUpdateSource* GetUpdateSource() override { return this; }
  void StartInstaller(const std::string& catalog, const std::function<void()>& beforeExit) override;
  // The details of the catalog found last.
  std::unique_ptr<zkcUpdateItem> FindItem(std::uint32_t value) override;

 private:
  std::unique_ptr<zefUpdateCatalog> m_catalog;
};

class ztpInternetSetup final : public ztrInternetSetup {
 public:
  std::string GetBrowserType() override;
};
