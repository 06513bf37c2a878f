/*
 * Carries online requests over zefOnlineSession and keeps the update catalog that the update
 * dialogs read. Each connection handed out owns its own session, so requests share no connection
 * state. The update calls do share state: FindUpdate loads m_catalog, FindItem lends it to a
 * details dialog, and StartInstaller drops it. FindItem therefore answers null until a catalog has
 * been loaded.
 */
#include "shell/product/ztpOnlineService.h"

#include <filesystem>

#include "efile/online/status.h"
#include "efile/online/zefInternetClient.h"
#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefUpdateDialogs.h"
#include "efile/online/zkcBrowserTarget.h"
#include "foundation/alloc.h"

namespace {

// One request's connection: a kind-0 session that opens its connection per
// transfer.
class SessionConnection final : public ztpOnlineConnection {
 public:
  SessionConnection() : m_session(0, false) {}
  // With no lasting connection to open, this and Connect just report success; a network failure
  // first shows in the result of Download or OpenInBrowser.
  bool IsConnected() override { return true; }
  zbsStatus Connect() override { return 0; }
  bool IsCancelled() override { return zefOnlineSession::IsInternetCancelRequested(); }
  zbsStatus Download(const std::string& address, const std::string& folder, std::string* path) override {
    // The session's own result codes are turned into statuses here: done gives 0, cancelled gives
    // kUserCancelled, and whatever else comes back gives kInternetError.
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

ztpOnlineService::ztpOnlineService() = default;
ztpOnlineService::~ztpOnlineService() = default;

bool ztpOnlineService::FindUpdate(const std::string& catalog, const std::string& ini) {
  std::string base = std::filesystem::path(ini).filename().string();
  // "prog.ini" gives "prog"; a name without a dot stays whole, because rfind then answers npos.
  base = base.substr(0, base.rfind('.'));
  zbsStatus status = 0;
  m_catalog = zbs::New<zefUpdateCatalog>(&status, &status, catalog, base);
  // A catalog that was made but reported an error is dropped too, so FindItem cannot show a
  // half-loaded one.
  if (m_catalog == nullptr || status != 0) {
    m_catalog.reset();
    return false;
  }
  // An update counts only when both flags are set. When none does, the catalog still stays in
  // m_catalog.
  for (const zefUpdateComponent& update : m_catalog->GetUpdates())
    if (update.downloaded && update.update) return true;
  return false;
}

void ztpOnlineService::StartInstaller(const std::string& catalog, const std::function<void()>& beforeExit) {
  // Items from FindItem hold a plain pointer to this catalog and must not be used after this
  // point.
  m_catalog.reset();
  (void)zefInstallDownloadedUpdates(catalog, beforeExit);  // it shows why it could not
}

std::unique_ptr<zkcUpdateItem> ztpOnlineService::FindItem(std::uint32_t) {
  // The details of the catalog's updates.
  class Item final : public zkcUpdateItem {
   public:
    explicit Item(zefUpdateCatalog* catalog) : m_catalog(catalog) {}
    std::unique_ptr<zafDialog> CreateDetailsDialog(std::uint32_t) override {
      zbsStatus status = 0;
      return zbs::New<zefPrintableUpdateDetailsDialog>(&status, zefUpdateUi::kDetailsTemplate, m_catalog);
    }

   private:
    zefUpdateCatalog* m_catalog;
  };
  if (m_catalog == nullptr) return nullptr;
  zbsStatus status = 0;
  return zbs::New<Item>(&status, m_catalog.get());
}

std::string ztpInternetSetup::GetBrowserType() {
  char browser[21] = {};
  std::int32_t value = 0;
  zefInternetSetup setup;
  (void)setup.GetBrowserType(browser, sizeof browser - 1, &value);  // no name left: none is known
  return browser;
}
