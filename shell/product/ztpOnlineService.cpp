#include "shell/product/ztpOnlineService.h"

#include "efile/online/status.h"
#include "efile/online/zefInternetClient.h"
#include "efile/online/zefOnlineSession.h"
#include "foundation/alloc.h"

namespace {

// One request's connection: a kind-0 session that opens its connection per
// transfer.
class SessionConnection final : public ztpOnlineConnection {
 public:
  SessionConnection() : m_session(0, false) {}
  bool IsConnected() override { return true; }
  zbsStatus Connect() override { return 0; }
  bool IsCancelled() override { return zefOnlineSession::IsInternetCancelRequested(); }
  zbsStatus Download(const std::string& address, const std::string& folder, std::string* path) override {
    const int result = m_session.GetFile(address, folder, path, zefOnlineSession::InternetTransferDone);
    if (result == zefOnlineSession::kDone) return 0;
    return result == zefOnlineSession::kCancelled ? zon::kUserCancelled : zon::kInternetError;
  }
  int OpenInBrowser(const std::string& address) override { return m_session.OpenUrl(address) ? 1 : 0; }

 private:
  zefOnlineSession m_session;
};

}  // namespace

bool ztpOnlineService::IsInstalled() { return zefOnlineSession::IsInternetClientPresent(); }

zbsStatus ztpOnlineService::OpenConnection(std::unique_ptr<ztpOnlineConnection>* connection) {
  zbsStatus status = 0;
  *connection = zbs::New<SessionConnection>(&status);
  return status;
}

bool ztpOnlineService::FindUpdate(const std::string& catalog, const std::string& ini) {
  (void)catalog;
  (void)ini;
  return false;
}

void ztpOnlineService::StartInstaller(const std::string& catalog) { (void)catalog; }

std::string ztpInternetSetup::GetBrowserType() {
  char browser[21] = {};
  std::int32_t value = 0;
  zefInternetSetup setup;
  (void)setup.GetBrowserType(browser, sizeof browser - 1, &value);  // no name left: none is known
  return browser;
}
