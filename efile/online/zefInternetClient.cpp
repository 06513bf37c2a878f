/*
 * Forwards the program's calls to the Internet-client library, keeps one counted client for
 * sharing and turns statuses into message boxes. A wrapper looks its entry up by name at the
 * moment of the call, adds the arguments that are fixed here and hands back the library's answer;
 * a failed lookup gives kMissingEntry or null instead. Setup and error calls use bindings of their
 * own, made for the occasion. ShowInternetClientError ties the parts together: the program's text
 * first, then the library's through zefInternetErrors.
 */
#include "efile/online/zefInternetClient.h"

#include <memory>

#include "efile/online/status.h"
#include "foundation/alloc.h"
#include "foundation/zbsResourceFile.h"
#include "platform/afx/afxWinApp.h"
#include "platform/afx/afxWnd.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

// An entry of the library by its name, typed as the header declares it.
#define ZEF_ENTRY(name) GetProcAs<decltype(&::name)>(#name)

namespace {

// Closes the cached resource files no handle holds, as every call into the
// library does first.
void CloseUnused() {
  (void)zbsResourceFile::CloseUnused();  // housekeeping: a file that stays open changes nothing
}

// Stays null when the program has no main window yet, so callers must be able to pass a null owner
// on.
HWND OrMainWindow(HWND parent) {
  if (parent != nullptr) return parent;
  afxWnd* main = afxGetMainWnd();
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

}  // namespace

// A name in the string table wins over the built-in one, so the library can be renamed through the
// resources without touching the code.
std::string zefClient::LibraryFile(std::uint16_t id) {
  std::string name = zafLoadText(id);
  return name.empty() ? std::string(kLibraryFile) : name;
}

// ---- Transfers -------------------------------------------------------------
zefInternetClient::zefInternetClient() : zafDllModule(zefClient::LibraryFile(zefClient::kIdsTransferLibrary), 1) {}

// With the entry missing, *status is left as it was. Callers therefore start it at 0 and test the
// handle as well: null with status 0 is how a missing library shows.
HICCONNECTION zefInternetClient::OpenInet(std::uint16_t* status) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICOpenInet);
  return entry != nullptr ? entry(status) : nullptr;
}

std::uint16_t zefInternetClient::Connect(HICCONNECTION connection) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICConnect);
  return entry != nullptr ? entry(connection) : zon::kMissingEntry;
}

// As with OpenInet, null with an untouched *status means the entry is missing. The library's last
// argument is fixed at 0 for the three kinds of request.
HICREQUEST zefInternetClient::GetFileRequest(std::uint16_t* status, HICCONNECTION connection, const char* url,
                                             const char* dir, ICStatusCallback callback) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICGetFileRequest);
  return entry != nullptr ? entry(status, connection, url, dir, callback, 0) : nullptr;
}

HICREQUEST zefInternetClient::SendFileRequest(std::uint16_t* status, HICCONNECTION connection, const char* url,
                                              const char* file, const char* dir, ICStatusCallback callback) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICSendFileRequest);
  return entry != nullptr ? entry(status, connection, url, file, dir, callback, 0) : nullptr;
}

// The length travels beside the data, so nothing here measures it up to a first zero byte.
HICREQUEST zefInternetClient::SendDataRequest(std::uint16_t* status, HICCONNECTION connection, const char* url,
                                              const char* data, std::uint32_t length, const char* dir,
                                              ICStatusCallback callback) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICSendDataRequest);
  return entry != nullptr ? entry(status, connection, url, data, length, dir, callback, 0) : nullptr;
}

// Only value and number vary; the other arguments are fixed. Run uses it in two ways: value 0 with
// a timeout as number, or a value with number -1.
std::uint16_t zefInternetClient::SetHTTPInfo(HICREQUEST request, std::int32_t value, std::int32_t number) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICSetHTTPInfo);
  return entry != nullptr ? entry(request, 0, 1, value, 0, 0, number) : zon::kMissingEntry;
}

std::uint16_t zefInternetClient::SetSSLInfo(HICREQUEST request, std::int32_t number) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICSetSSLInfo);
  return entry != nullptr ? entry(request, 0, 0, number) : zon::kMissingEntry;
}

// Passes a null der with length 0 on unchanged, which is what Run sends when no root certificate
// is configured.
std::uint16_t zefInternetClient::AddTrustedRoot(HICREQUEST request, const unsigned char* der,
                                                std::uint32_t length) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICAddTrustedRoot);
  return entry != nullptr ? entry(request, der, length, 1) : zon::kMissingEntry;
}

std::uint16_t zefInternetClient::Initiate(HICCONNECTION connection, HICREQUEST request) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICInitiate);
  return entry != nullptr ? entry(connection, request) : zon::kMissingEntry;
}

// Leaves out CloseUnused. The waiting loop of a transfer calls this again and again, with ms 0
// while window messages are pending, so work added here is repeated on every pass.
std::uint16_t zefInternetClient::Process(HICCONNECTION connection, std::uint32_t ms) const {
  auto entry = ZEF_ENTRY(ICProcess);
  return entry != nullptr ? entry(connection, ms) : zon::kMissingEntry;
}

std::uint16_t zefInternetClient::Cancel(HICCONNECTION connection, HICREQUEST request) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICCancel);
  return entry != nullptr ? entry(connection, request) : zon::kMissingEntry;
}

std::uint16_t zefInternetClient::CloseInet(HICCONNECTION connection) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICCloseInet);
  return entry != nullptr ? entry(connection) : zon::kMissingEntry;
}

std::uint16_t zefSetConnectInfo(const zefInternetClient& client, HICCONNECTION connection, std::int32_t mode) {
  CloseUnused();
  auto entry = client.ZEF_ENTRY(ICSetConnectInfo);
  return entry != nullptr ? entry(connection, mode) : zon::kMissingEntry;
}

char* zefBuildDDRequest(const zefInternetClient& client, std::uint16_t* status, std::uint32_t* value,
                        std::uint32_t count, const ICDDRequestItem* items, const ICDDRequestHeader* header,
                        const char* partial) {
  CloseUnused();
  auto entry = client.ZEF_ENTRY(ICSBuildDDRequest);
  return entry != nullptr ? entry(status, value, count, items, header, partial) : nullptr;
}

// Null stands both for a missing entry, with *status untouched, and for a library that made no
// reply. A reply is given back through zefFreeDDReply.
ICDDReply* zefUnpackDDReply(const zefInternetClient& client, std::uint16_t* status, const char* replyFile,
                            const char* partial, const char* dir, std::uint32_t* value) {
  CloseUnused();
  auto entry = client.ZEF_ENTRY(ICSUnpackDDReply);
  return entry != nullptr ? entry(status, replyFile, partial, dir, 1, value) : nullptr;
}

// Without the entry nothing is freed and nothing is reported.
void zefFreeDDReply(const zefInternetClient& client, ICDDReply* reply) {
  if (auto entry = client.ZEF_ENTRY(ICSFreeDDReply)) entry(reply);
}

void zefFreeRequest(const zefInternetClient& client, char* request) {
  if (auto entry = client.ZEF_ENTRY(ICSFreeRequest)) entry(request);
}

// ---- Setup ----------------------------------------------------------------------
zefInternetSetup::zefInternetSetup() : zafDllModule(zefClient::LibraryFile(zefClient::kIdsSetupLibrary), 0) {}

std::uint16_t zefInternetSetup::OpenUrl(const char* url) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICOpenUrl);
  return entry != nullptr ? entry(url) : zon::kMissingEntry;
}

// The entry is looked up before anything else happens, so a missing library returns without
// touching the cached files or the main window.
std::uint16_t zefInternetSetup::RunInternetSetup(HWND parent, std::int32_t kind, std::int32_t full, const char* text,
                                                 const char* helpFile, std::int32_t flag,
                                                 const char* application) const {
  auto entry = ZEF_ENTRY(ICRunInternetSetup);
  if (entry == nullptr) return zon::kMissingEntry;
  CloseUnused();
  return entry(OrMainWindow(parent), kind, 1, full, text, helpFile, flag, application);
}

std::uint16_t zefInternetSetup::NeedReducedSetup(std::int32_t* needed) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICNeedReducedSetup);
  return entry != nullptr ? entry(needed) : zon::kMissingEntry;
}

std::uint16_t zefInternetSetup::NeedFullSetup(std::int32_t* needed) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(ICNeedFullSetup);
  return entry != nullptr ? entry(needed) : zon::kMissingEntry;
}

// A missing entry leaves buffer as it was, so the caller must empty it first to tell that no name
// came back.
std::uint16_t zefInternetSetup::GetBrowserType(char* buffer, std::int32_t size, std::int32_t* value) const {
  CloseUnused();
  auto entry = ZEF_ENTRY(GetBrowserType);
  return entry != nullptr ? entry(buffer, size, value) : zon::kMissingEntry;
}

// ---- Errors ---------------------------------------------------------------------
namespace {
// The library's texts in the program's message box: OK, no icon, the
// application's title.
void DisplayLibraryText(void* parent, const char* text) {
  zafMessageBox box(text != nullptr ? text : "", MB_OK);
  (void)box.DoModal(afxWnd::FromHandle(static_cast<HWND>(parent)));  // an OK box has one answer
}
}  // namespace

zefInternetErrors::zefInternetErrors() : zafDllModule(zefClient::LibraryFile(zefClient::kIdsSetupLibrary), 0) {}

std::uint16_t zefInternetErrors::ShowError(std::uint32_t status, HWND parent, std::int32_t value) const {
  auto entry = ZEF_ENTRY(ICShowError);
  if (entry == nullptr) return zon::kMissingEntry;
  // The display function has to be in place before ICShowError runs, or the library would not use
  // the program's box for this text. Its absence is tolerated: the error is then still shown by
  // the library's own means.
  if (auto display = ZEF_ENTRY(ICSetMessageDisplay)) display(DisplayLibraryText);
  return entry(status, OrMainWindow(parent), value);
}

// ---- The shared client -----------------------------------------------------
namespace {
// The two change together: g_shared is set exactly while g_sharedCount is above 0.
std::unique_ptr<zefInternetClient> g_shared;
std::uint16_t g_sharedCount = 0;
}  // namespace

// True promises a client object, not a loaded library: its calls may still answer kMissingEntry. A
// caller that got false took no count and must not release.
bool AcquireSharedInternetClient() {
  if (g_shared == nullptr) {
    zbsStatus status = 0;
    g_shared = zbs::New<zefInternetClient>(&status);
    if (g_shared == nullptr) return false;
  }
  ++g_sharedCount;
  return true;
}

// A release without a matching acquire is ignored. The last one deletes the client, so pointers
// from GetSharedInternetClient must not be kept beyond the caller's own release.
void ReleaseSharedInternetClient() {
  if (g_shared == nullptr || g_sharedCount == 0) return;
  if (--g_sharedCount == 0) g_shared.reset();
}

zefInternetClient* GetSharedInternetClient() { return g_shared.get(); }

std::uint16_t GetSharedInternetClientCount() { return g_sharedCount; }

// ---- Messages ---------------------------------------------------------------
std::uint16_t InternetClientMessageId(std::uint16_t status) {
  struct Row {
    std::uint16_t status;
    std::uint16_t id;
  };
  // Two statuses may share a text: kNoBrowser and kNoBrowserSet both give 11541. A status left
  // out, such as kNoConnection, gives 0 and is left to the library's text.
  static constexpr Row kRows[] = {
      {zon::kNoBrowser, 11541},      {zon::kNoConfiguration, 11545}, {zon::kBadUrl, 11537},
      {zon::kTimedOut, 11542},       {zon::kServerRefused, 11547},   {zon::kConnectionLost, 11538},
      {zon::kHostNotReached, 11544}, {zon::kNoSockets, 11546},       {zon::kNoNetwork, 11539},
      {zon::kNoDialer, 11549},       {zon::kUserCancelled, 11540},   {zon::kNoBrowserSet, 11541},
      {zon::kNoOnlineService, 11548}, {zon::kServerBusy, 11543},     {zon::kInternetError, 11550},
  };
  for (const Row& row : kRows)
    if (row.status == status) return row.id;
  return 0;
}

std::uint16_t ShowInternetClientError(std::uint16_t status, HWND parent, std::int32_t value) {
  const std::uint16_t id = InternetClientMessageId(status);
  parent = OrMainWindow(parent);
  std::uint16_t result = 0;
  // The program's own text is tried before the quiet range, so 2200 shows its message although it
  // lies within 2100-2499. 2300 has no text and shows nothing; 1530 has none either but lies
  // outside the range and goes to the library.
  if (id != 0) {
    zafMessageBox box(zafLoadText(id), MB_OK);
    (void)box.DoModal(afxWnd::FromHandle(parent));  // an OK box has one answer
  } else if (status < zefClient::kFirstQuietStatus || status > zefClient::kLastQuietStatus) {
    zefInternetErrors errors;
    result = errors.ShowError(status, parent, value);
  }
  // The high bit tells that Ctrl is down now. It is read after the first box has closed, so the
  // key must still be held then; it also reveals the number of a quiet status.
  if ((GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Internet Client error number:  %u", static_cast<unsigned>(status));
    (void)MessageBox(nullptr, text, nullptr, MB_OK);  // an OK box has one answer
  }
  return result;
}
