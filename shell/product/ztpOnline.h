// The product's online-support target "zkcBrowserTarget" and the special-
// offers request, over the online client: the connection, the download,
// the browser launch and the update catalog. The client comes with online
// services; until one is installed (ztpSetOnlineClient) the target's
// online commands stay greyed and the request answers zaf::kNotBuilt.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/status.h"
#include "efile/online/zkcBrowserTarget.h"
#include "interviewui/steps/zkcUpdateDialogs.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"
#include "shell/product/ztpSpecialOffers.h"

class ztfDocument;
class ztfFormBase;

// An open online connection.
class ztpOnlineConnection {
 public:
  virtual ~ztpOnlineConnection() = default;
  virtual bool IsConnected() = 0;
  ZBS_NODISCARD virtual zbsStatus Connect() = 0;
  // The user cancelled (the progress dialog's Cancel).
  virtual bool IsCancelled() = 0;
  // Downloads the address into the folder; *path receives the file.
  ZBS_NODISCARD virtual zbsStatus Download(const std::string& address, const std::string& folder,
                                           std::string* path) = 0;
  // Opens the address in the user's browser; its result.
  virtual int OpenInBrowser(const std::string& address) = 0;
};

class ztpOnlineClient {
 public:
  virtual ~ztpOnlineClient() = default;
  // Whether the Internet-client library is there.
  virtual bool IsInstalled() = 0;
  ZBS_NODISCARD virtual zbsStatus OpenConnection(std::unique_ptr<ztpOnlineConnection>* connection) = 0;
  // The catalog holds an update downloaded for the program INI's
  // components.
  virtual bool FindUpdate(const std::string& catalog, const std::string& ini) = 0;
  // The update dialog (template 24601) over the client's waiting updates;
  // its answer.
  virtual int RunUpdateDialog();
  // The updates that wait in the Updates directory; none by default.
  virtual zkcUpdateSource* GetUpdateSource() { return nullptr; }
  // Installs what the catalog holds downloaded (zefInstallDownloadedUpdates;
  // beforeExit runs right before the exit is posted).
  virtual void StartInstaller(const std::string& catalog, const std::function<void()>& beforeExit) = 0;
  // The online-support dialog of the browser target, made from the three
  // values the target was registered with (its web address, a number and a
  // message id); the client's own dialog, none when it has none.
  virtual std::unique_ptr<zafDialog> CreateSupportDialog(const std::string& address, int number,
                                                         std::uint16_t messageId) {
    (void)address;
    (void)number;
    (void)messageId;
    return nullptr;
  }
};

// Installs the client (null: none); answers the one before.
ztpOnlineClient* ztpSetOnlineClient(ztpOnlineClient* client);
ztpOnlineClient* ztpGetOnlineClient();

namespace ztpOffers {
inline constexpr const char* kEditionCode = "CLVRSOVREL";
inline constexpr std::uint16_t kKeyFormEntry = 1;  // of the key-form block
inline constexpr std::uint16_t kIdsProgress = 11478;
inline constexpr std::uint16_t kIdsDefaultAddress = 11479;
inline constexpr std::uint16_t kIdsAddressKey = 11481;
inline constexpr std::uint16_t kIdsSection = 11484;
inline constexpr std::uint16_t kIdsFileScheme = 11528;
inline constexpr std::uint16_t kIdsPageFile = 11533;
// The online-support target's values: the product's home page, the number
// and the message for a browser that is not set up.
inline constexpr std::uint16_t kIdsHomePage = 20674;
inline constexpr int kSupportNumber = 14;
inline constexpr std::uint16_t kIdsNoBrowser = 11457;
}  // namespace ztpOffers

// The product's site: [OnLine] Calvarin of the program INI, else the home
// page's address.
std::string ztpSiteAddress();

// The key form of the document's current form set (entry 1 of its key-form
// block), opened or made; null when the definition names none.
ztfFormBase* GetOffersKeyForm(ztfDocument* document);
// The fields of the form that hold a value, in order: key, text as the
// form shows it, field kind and value type. A status stops the walk.
ZBS_NODISCARD zbsStatus ztpCollectOffersFields(ztfFormBase* form, std::vector<ztpOffersField>* fields);
// The query for the document (false: no key form, or its walk failed).
bool BuildOffersQuery(ztfDocument* document, const std::string& editionCode, std::string* query);
// Fetches the offers page and opens it in the browser: the browser's
// result, or 0 when it stopped on the way (zaf::kNotBuilt in *status
// without an online client or its library).
int GetSpecialOffers(ztfDocument* document, const std::string& editionCode, zbsStatus* status);

// "zkcBrowserTarget" of the product: the Help menu's online commands of the
// online services (efile/online/zkcBrowserTarget.h) with the product's
// identity, special offers (24607), the update offer at start-up (24611)
// and 24623, which does nothing; its online dialog is the client's, its
// update dialog the interview's, and the document's save question and
// modified state are the return's.
class ztpBrowserTarget : public zkcBrowserTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kCmdSpecialOffers = 24607;
  static constexpr UINT kCmdUpdateAvailable = 24611;
  static constexpr UINT kCmdNothing = 24623;
  // The site's address, the number and the message id go to the online
  // dialog; the document's registration gives [OnLine] Calvarin of the
  // program INI (default: the product's home page), 14 and 11457. The
  // number is also the product code the update server is given.
  explicit ztpBrowserTarget(ztfDocument* document, std::string address = std::string(),
                            int number = ztpOffers::kSupportNumber, std::uint16_t messageId = ztpOffers::kIdsNoBrowser)
      : zkcBrowserTarget(std::move(address), static_cast<std::uint32_t>(number), messageId, 0), m_document(document),
        m_number(number), m_message(messageId) {}
  // The target's dialog factory: the online client's support dialog over
  // the three values; none without a client.
  std::unique_ptr<zafDialog> CreateOnlineDialog() override;
  std::unique_ptr<zefOneClickUpdateDialog> CreateUpdateDialog(std::uint16_t templateId, zefUpdateCatalog* catalog,
                                                              std::uint32_t productCode) override;
  // A changed return is offered to be saved; a failure shows under 9003.
  bool OfferToSave() override;
  void ClearModified() override;

  void GetProductIdentity(std::string* name, std::string* edition, std::string* medium, std::string* version,
                          std::string* orderCode) const;

 protected:
  void OnSpecialOffers();
  void OnUpdateSpecialOffers(afxCmdUI* ui);
  void OnUpdateAvailable();
  void OnNothing() {}

 private:
  ztfDocument* m_document;
  int m_number;
  std::uint16_t m_message;
};

// The start-up offer of an update that waits downloaded in the update
// folder (24611): when the client finds one and the user takes it, a
// changed return is offered to be saved and the updates are installed;
// then the next start-up message follows.
void ztpOfferWaitingUpdate();

// The application's "zkcBrowserTarget": the online commands and the
// start-up offer while no return is open (a return's own target comes
// first in the routing).
class ztpAppBrowserTarget : public zkcBrowserTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  ztpAppBrowserTarget();
  std::unique_ptr<zafDialog> CreateOnlineDialog() override;
  std::unique_ptr<zefOneClickUpdateDialog> CreateUpdateDialog(std::uint16_t templateId, zefUpdateCatalog* catalog,
                                                              std::uint32_t productCode) override;

 private:
  void OnUpdateAvailable() { ztpOfferWaitingUpdate(); }
};
