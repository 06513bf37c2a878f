// The program's online client over the Internet-client library: the
// special-offers request and the browser target reach the library through
// a kind-0 online session, and the interview's review steps ask it for the
// browser the user set up. Updates are not offered yet: FindUpdate answers
// none and StartInstaller does nothing.
#pragma once

#include <memory>
#include <string>

#include "interviewui/steps/ztrReviewScreens.h"
#include "shell/product/ztpOnline.h"

class ztpOnlineService final : public ztpOnlineClient {
 public:
  bool IsInstalled() override;
  ZBS_NODISCARD zbsStatus OpenConnection(std::unique_ptr<ztpOnlineConnection>* connection) override;
  bool FindUpdate(const std::string& catalog, const std::string& ini) override;
  void StartInstaller(const std::string& catalog) override;
};

class ztpInternetSetup final : public ztrInternetSetup {
 public:
  std::string GetBrowserType() override;
};
