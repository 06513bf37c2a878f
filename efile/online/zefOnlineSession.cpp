/*
 * Runs one file or data transfer at a time over the Internet-client library and opens web pages
 * through its setup side. Run takes each transfer from the readiness check through connection,
 * request and options to Wait, which serves window messages until the end. InternetTransferDone
 * stores the finished record in file-wide variables, so the callback given with a transfer has to
 * lead there. These variables and the quiet and cancel flags are shared by all sessions, so
 * transfers must not overlap. A session that keeps its connection holds the shared client until
 * its destructor has closed it.
 */
#include "efile/online/zefOnlineSession.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "efile/online/status.h"
#include "efile/online/zefInternetClient.h"
#include "efile/online/zefProgressDialog.h"
#include "foundation/alloc.h"
#include "platform/winini/profile.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"

namespace fs = std::filesystem;

namespace {

// The state of the one transfer that runs.
bool g_quiet = false;
// Wait loops until this is set, which only InternetTransferDone does; Run clears it again for the
// next transfer.
bool g_done = false;
// Holds the last finished transfer's status and is not reset between transfers; Wait reads it only
// after a new record or a failed Process call has set it.
std::uint16_t g_final = 0;
std::string g_received;

void ClearFlags() {
  g_done = false;
  zefSetConnectionCancelled(false);
}

constexpr std::size_t kHelpPathSize = 260;
constexpr std::size_t kBrowserTypeSize = 20;
constexpr std::uintmax_t kMaxRootFile = 64 * 1024;

// The bytes of a base64 text; blanks and line ends are skipped, anything
// else that is no base64 character ends the text.
std::vector<unsigned char> DecodeBase64(const std::string& text) {
  std::vector<unsigned char> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else if (c == '=' || c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
    else return {};
    // Four characters of 6 bits make three bytes: "TWFu" gives 19, 22, 5 and 46, together
    // 0x4D616E, stored as 4D 61 6E.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      bytes.push_back(static_cast<unsigned char>(bits >> 16));
      bytes.push_back(static_cast<unsigned char>(bits >> 8));
      bytes.push_back(static_cast<unsigned char>(bits));
      bits = 0;
      count = 0;
    }
  }
  // Two characters left over carry 12 bits, of which the low 4 are padding: "TQ==" gives 1232, and
  // 1232 >> 4 is 0x4D. A single leftover character holds less than a byte and is dropped.
  if (count == 2) bytes.push_back(static_cast<unsigned char>(bits >> 4));
  // Three carry 18 bits with 2 of padding: "TWE=" gives 79236, from which the shifts by 10 and 2
  // take 4D and 61.
  if (count == 3) {
    bytes.push_back(static_cast<unsigned char>(bits >> 10));
    bytes.push_back(static_cast<unsigned char>(bits >> 2));
  }
  return bytes;
}

}  // namespace

// ---- Construction ------------------------------------------------------------
void zefOnlineSession::Init(std::int32_t kind, bool quiet) {
  m_kind = kind;
  // Kind 1 becomes mode 0, kind 2 mode 1 and anything else mode 2; the mode is handed to
  // zefSetConnectInfo for each connection opened.
  m_connectMode = kind == 1 ? 0 : kind == 2 ? 1 : 2;
  ClearFlags();
  // Quiet is process-wide, so the session made last decides it for the others too. ClearFlags
  // above likewise drops a cancel request that is still pending.
  SetQuiet(quiet);
}

zefOnlineSession::zefOnlineSession(std::int32_t kind, bool quiet) { Init(kind, quiet); }

zefOnlineSession::zefOnlineSession(std::int32_t setupFlag, std::int32_t kind, bool quiet) : m_setupFlag(setupFlag) {
  Init(kind, quiet);
}

// *status is written only when keepOpen is set; otherwise each transfer opens its own connection
// and the caller's value stays as it was.
zefOnlineSession::zefOnlineSession(bool keepOpen, bool quiet, std::int32_t kind, std::uint16_t* status,
                                   std::int32_t setupFlag)
    : m_keepOpen(keepOpen), m_setupFlag(setupFlag) {
  Init(kind, quiet);
  if (m_keepOpen) Connect(status, false);
}

// Differs from the constructor above in passing the client's own status on, and in letting
// skipBrowserCheck choose the lighter readiness check.
zefOnlineSession::zefOnlineSession(bool keepOpen, bool quiet, std::int32_t kind, std::uint16_t* status,
                                   std::int32_t skipBrowserCheck, std::int32_t setupFlag)
    : m_keepOpen(keepOpen), m_setupFlag(setupFlag), m_skipBrowserCheck(skipBrowserCheck) {
  Init(kind, quiet);
  if (m_keepOpen) Connect(status, true);
}

void zefOnlineSession::Connect(std::uint16_t* status, bool clientStatus) {
  if (!CheckReady()) {
    *status = zon::kNotReady;
    return;
  }
  if (!AcquireSharedInternetClient()) {
    *status = zon::kNoMemory;
    return;
  }
  // Set as soon as the count is taken, so the destructor gives it back even when opening the
  // connection fails below.
  m_holdsShared = true;
  const zefInternetClient& client = *GetSharedInternetClient();
  std::uint16_t opened = 0;
  m_connection = client.OpenInet(&opened);
  // If opening fails with 2030, a caller with clientStatus gets 2030 and any other gets
  // kNoConnection. A null handle without a status gives kNoConnection to both.
  if (m_connection == nullptr || opened != 0)
    *status = clientStatus && opened != 0 ? opened : zon::kNoConnection;
  else
    *status = zefSetConnectInfo(client, m_connection, m_connectMode);
  // Without clientStatus only the opening status is shown: a failure of zefSetConnectInfo then
  // reaches the caller through *status but brings up no box.
  const std::uint16_t shown = clientStatus ? *status : opened;
  if (!g_quiet && shown != 0) (void)ShowInternetClientError(shown);  // the box's answer means nothing
  ClearFlags();
}

zefOnlineSession::~zefOnlineSession() {
  // The connection must be closed before the release below, which may delete the client that
  // closes it.
  if (m_keepOpen && m_connection != nullptr && GetSharedInternetClient() != nullptr)
    (void)GetSharedInternetClient()->CloseInet(m_connection);  // nothing to report from a destructor
  if (m_holdsShared) ReleaseSharedInternetClient();
}

void zefOnlineSession::GetSettingsFilePath(std::string* path) const {
  std::string name = zafLoadText(kIdsSettingsFile);
  *path = GetConfigDirectory() + "/" + (name.empty() ? std::string("hvtic.ini") : name);
}

// ---- Readiness and setup --------------------------------------------------------
bool zefOnlineSession::CheckReady() {
  // A session that opens no page (the browser check skipped: the update
  // check) needs no browser, and the full setup only chooses one.
  if (m_kind == 1 || m_kind == 2 || m_skipBrowserCheck != 0) return NoReducedSetupNeeded() || RunReducedSetup();
  // The setup runs only if the library says it is needed, and what the user makes of it then
  // decides.
  bool ready = NoFullSetupNeeded() || RunFullSetup();
  if (ready && m_skipBrowserCheck == 0) {
    // Starts empty so that a failed call, whose status is ignored, counts as no browser just like
    // an empty name.
    char browser[kBrowserTypeSize] = {};
    std::int32_t value = 0;
    zefInternetSetup setup;
    (void)setup.GetBrowserType(browser, sizeof browser, &value);  // only the name it leaves counts
    if (browser[0] == '\0') {
      ready = false;
      (void)ShowInternetClientError(zon::kNoBrowserSet);  // the box's answer means nothing
    }
  }
  return ready;
}

namespace {
// Asks the library whether a setup is needed (the flag starts set); a
// status of the question is shown.
bool NoSetupNeeded(std::uint16_t (zefInternetSetup::*ask)(std::int32_t*) const) {
  // Starting at 1 makes a failed question count as "needed": if the entry is missing, the setup is
  // tried rather than skipped.
  std::int32_t needed = 1;
  zefInternetSetup setup;
  if (const std::uint16_t asked = (setup.*ask)(&needed); asked != 0)
    (void)ShowInternetClientError(asked);  // the box's answer means nothing
  return needed == 0;
}
}  // namespace

bool zefOnlineSession::NoFullSetupNeeded() { return NoSetupNeeded(&zefInternetSetup::NeedFullSetup); }

bool zefOnlineSession::NoReducedSetupNeeded() { return NoSetupNeeded(&zefInternetSetup::NeedReducedSetup); }

bool zefOnlineSession::RunFullSetup() { return RunFullSetup(std::string(), nullptr); }

// *noBrowser is only ever set to true, so the caller must start it at false. Without that pointer,
// IC_NO_BROWSER is shown in a box like other failures.
bool zefOnlineSession::RunFullSetup(const std::string& browser, bool* noBrowser) {
  zafIniSetting folder("", "UninstallInfo", "InstDir");
  std::string help = folder.GetText() != nullptr ? folder.GetText() : "";
  help += zafLoadText(kIdsSetupHelp);
  // Keeps at most 259 characters, which with the terminating zero fill 260.
  if (help.size() >= kHelpPathSize) help.resize(kHelpPathSize - 1);
  zefInternetSetup setup;
  const std::uint16_t result =
      setup.RunInternetSetup(nullptr, 0, 1, browser.c_str(), help.c_str(), m_setupFlag == 0 ? 1 : 0, kApplication);
  if (result == IC_NO_BROWSER && noBrowser != nullptr) {
    *noBrowser = true;
    return false;
  }
  // Leaving the setup is the user's choice: it answers false but needs no message.
  if (result != 0 && result != zon::kSetupLeft) (void)ShowInternetClientError(result);  // as above
  return result == 0;
}

bool zefOnlineSession::RunReducedSetup() {
  zefInternetSetup setup;
  const std::uint16_t result = setup.RunInternetSetup(GetActiveWindow(), 1, 0, "", "", 0, kApplication);
  if (result != 0 && result != zon::kSetupLeft) (void)ShowInternetClientError(result);  // as above
  return result == 0;
}

bool zefOnlineSession::OpenUrl(const std::string& url) {
  if (!CheckReady()) return false;
  zefInternetSetup setup;
  const std::uint16_t opened = setup.OpenUrl(url.c_str());
  if (opened != 0) (void)ShowInternetClientError(opened);  // the box's answer means nothing
  return opened == 0;
}

std::uint16_t zefOnlineSession::OpenUrl(const std::string& base, const std::string& suffix) {
  if (!CheckReady()) return 0;
  std::string url;
  // Joining the two parts may run out of memory; Try turns that into a status instead of letting
  // it leave the method.
  if (zbs::Try([&] { url = base + suffix; }) != 0) return zon::kNoMemory;
  zefInternetSetup setup;
  const std::uint16_t opened = setup.OpenUrl(url.c_str());
  if (opened != 0) (void)ShowInternetClientError(opened);  // as above
  return opened;
}

bool zefOpenWebPage(const std::string& url) {
  if (strncasecmp(url.c_str(), "http://", 7) != 0 && strncasecmp(url.c_str(), "https://", 8) != 0) return false;
  zefOnlineSession session(1, 0, false);
  return session.OpenUrl(url);
}

// ---- Transfers --------------------------------------------------------------------
int zefOnlineSession::GetFile(const std::string& url, const std::string& dir, std::string* received,
                              ICStatusCallback callback) {
  // The fixed values switch options off in Run: timeout -1 and httpValue 0 leave the request's
  // HTTP settings alone, and true deletes a partial file. The pointers refer to the caller's
  // strings, which Run uses only during this call.
  return Run({Method::kGet, &url, nullptr, &dir, received, callback, -1, 0, true});
}

int zefOnlineSession::SendFile(const std::string& url, const std::string& file, const std::string& dir,
                               std::string* received, ICStatusCallback callback, std::int32_t timeout) {
  return Run({Method::kSendFile, &url, &file, &dir, received, callback, timeout, 0, true});
}

int zefOnlineSession::SendData(const std::string& url, const std::string& data, const std::string& dir,
                               std::string* received, ICStatusCallback callback, std::int32_t httpValue,
                               bool deleteOnFailure) {
  return Run({Method::kSendData, &url, &data, &dir, received, callback, -1, httpValue, deleteOnFailure});
}

// Each step runs only while status is 0, so the first failure skips the rest but still reaches the
// common ending, where results are handed over, flags cleared and the connection closed.
int zefOnlineSession::Run(const Transfer& transfer) {
  zefInternetClient client;
  if (!CheckReady()) return kFailed;
  std::uint16_t status = 0;
  HICCONNECTION connection = m_keepOpen ? m_connection : nullptr;
  if (!m_keepOpen) {
    connection = client.OpenInet(&status);
    // A binding without its entry answers null and leaves status at 0; without this the null
    // connection would pass for a good one.
    if (connection == nullptr && status == 0) status = zon::kNoConnection;
    if (status == 0) status = zefSetConnectInfo(client, connection, m_connectMode);
  }
  if (status == 0) status = client.Connect(connection);
  HICREQUEST request = nullptr;
  if (status == 0) {
    const char* url = transfer.url->c_str();
    const char* dir = transfer.dir->c_str();
    switch (transfer.method) {
      case Method::kGet:
        request = client.GetFileRequest(&status, connection, url, dir, transfer.callback);
        break;
      case Method::kSendFile:
        request = client.SendFileRequest(&status, connection, url, transfer.payload->c_str(), dir, transfer.callback);
        break;
      case Method::kSendData:
        // The library takes a 32-bit length. Data of 4,294,967,296 bytes would otherwise be cast
        // to a length of 0.
        if (transfer.payload->size() > std::numeric_limits<std::uint32_t>::max()) {
          status = zon::kDataTooLong;
          break;
        }
        request = client.SendDataRequest(&status, connection, url, transfer.payload->data(),
                                         static_cast<std::uint32_t>(transfer.payload->size()), dir,
                                         transfer.callback);
        break;
    }
    // The same guard for the request: null without a status means that the entry was not found.
    if (request == nullptr && status == 0) status = zon::kMissingEntry;
  }
  if (status == 0 && transfer.method == Method::kSendFile && transfer.timeout != -1) {
    status = client.SetHTTPInfo(request, 0, transfer.timeout);
    if (status == 0) status = client.SetSSLInfo(request, transfer.timeout);
  }
  if (status == 0) {
    // The root and the options have to be set before Initiate starts the request. Without a usable
    // root file the call is still made, with null and 0.
    const std::vector<unsigned char> root = ReadTrustedRoot();
    status = client.AddTrustedRoot(request, root.empty() ? nullptr : root.data(),
                                   static_cast<std::uint32_t>(root.size()));
  }
  if (status == 0 && transfer.method == Method::kSendData && transfer.httpValue != 0)
    status = client.SetHTTPInfo(request, transfer.httpValue, -1);
  if (status == 0) status = client.Initiate(connection, request);
  if (status == 0) status = Wait(client, connection, request);

  if (!g_quiet && status != 0) (void)ShowInternetClientError(status);  // the box's answer means nothing
  // Copied even after a failure, since the deletion below needs the name. A failed copy turns
  // success into failure, but without a box, as that step has passed.
  const zbsStatus kept = zbs::Try([&] { *transfer.received = g_received; });
  if (status == 0 && kept != 0) status = kept;
  g_done = false;
  g_received.clear();
  // Read before it is cleared: left set, it would cancel the next transfer at once.
  const bool cancelled = IsInternetCancelRequested();
  if (cancelled) zefSetConnectionCancelled(false);
  if (!m_keepOpen && connection != nullptr) (void)client.CloseInet(connection);  // the transfer has ended already
  if (status == 0 && !cancelled) return kDone;
  // A failed or cancelled transfer leaves no file behind, unless SendData was told to keep it.
  if (transfer.method != Method::kSendData || transfer.deleteOnFailure)
    DeleteTransferFile(*transfer.received, *transfer.dir);
  return cancelled ? kCancelled : kFailed;
}

std::uint16_t zefOnlineSession::Wait(const zefInternetClient& client, HICCONNECTION connection,
                                     HICREQUEST request) {
  bool quit = false;
  int quitCode = 0;
  bool messages = false;  // the last pass found a message: more may wait
  while (!g_done) {
    if (IsInternetCancelRequested())
      (void)client.Cancel(connection, request);  // the finished record tells how the request ended
    // While messages keep coming, Process is not allowed to wait, so the windows stay responsive;
    // once the queue is empty it may wait a full slice.
    const std::uint32_t slice = messages ? 0 : kWaitSliceMs;
    // If the finished record arrived during this very call, its status counts and the answer of
    // Process is ignored.
    if (const std::uint16_t processed = client.Process(connection, slice); processed != 0 && !g_done) {
      // A client that cannot wait ends the transfer with its status.
      g_final = processed;
      break;
    }
    MSG message;
    // Nothing is taken from the queue once the transfer is done; what remains belongs to the
    // program's own message loop.
    messages = !g_done && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
    if (messages) {
      // PeekMessage has removed the quit message, and the transfer still has to end in order. The
      // code is kept and posted again after the loop, or the program would never see the request
      // to quit.
      if (message.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(message.wParam);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }
  if (quit) PostQuitMessage(quitCode);
  return g_final;
}

// ---- Process-wide state ----------------------------------------------------------
void zefOnlineSession::SetQuiet(bool quiet) { g_quiet = quiet; }

bool zefOnlineSession::IsQuiet() { return g_quiet; }

std::uint16_t zefOnlineSession::InternetTransferDone(std::int32_t kind, ICTransferStatus* record) {
  // Other records change nothing and get the last final status as their answer.
  if (kind == 1 && record != nullptr) {
    g_final = record->status;
    // Running out of memory for the file name fails a transfer that had succeeded; a status the
    // record already brought is kept.
    if (zbs::Try([&] { g_received = record->file != nullptr ? record->file : ""; }) != 0 && g_final == 0)
      g_final = zon::kNoMemory;
    g_done = true;
    // A cancelled transfer ends with 0 so that Run shows no error box; Run tells the cancel from
    // success by the flag, not by this status.
    if (IsInternetCancelRequested()) g_final = 0;
  }
  return g_final;
}

void zefOnlineSession::RequestInternetCancel() { zefSetConnectionCancelled(true); }

bool zefOnlineSession::IsInternetCancelRequested() { return zefIsConnectionCancelled(); }

bool zefOnlineSession::IsInternetClientPresent() {
  const std::string name = zefClient::LibraryFile(zefClient::kIdsClientLibrary);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(wsGetLibraryDirectory(), error)) {
    // Names are compared without case, as Windows does. A directory that cannot be opened gives an
    // empty listing and so the answer false.
    if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0 && entry.is_regular_file(error)) return true;
  }
  return false;
}

bool zefOnlineSession::EscapeQueryValue(const std::string& text, std::string* out) {
  return zbs::Try([&] {
           std::string equals;
           for (const char c : text) {
             if (c == '=')
               equals += "%3D";
             else
               equals += c;
           }
           std::string escaped;
           for (std::size_t i = 0; i < equals.size(); ++i) {
             // Only an ampersand written as "/&" is escaped, and the slash goes with it: "a/&b=c"
             // becomes "a%26b%3Dc". A bare "&" stays and can still separate parameters.
             if (equals[i] == '/' && i + 1 < equals.size() && equals[i + 1] == '&') {
               escaped += "%26";
               ++i;
             } else {
               escaped += equals[i];
             }
           }
           *out = std::move(escaped);
         }) == 0;
}

void zefOnlineSession::DeleteTransferFile(const std::string& name, const std::string& dir) {
  if (name.empty() || dir.empty()) return;
  std::error_code error;
  // Both paths are resolved before they are compared, so a name that climbs out with ".." does not
  // match: "/t/in/../x" has the parent "/t", not "/t/in". Only a regular file directly in the
  // transfer's folder is removed.
  const fs::path file = fs::weakly_canonical(fs::path(name), error);
  if (error) return;
  const fs::path folder = fs::weakly_canonical(fs::path(dir), error);
  if (error || file.parent_path() != folder || !fs::is_regular_file(file, error)) return;
  fs::remove(file, error);  // a file that cannot go stays: nothing else to do
}

std::vector<unsigned char> zefOnlineSession::ReadTrustedRoot() {
  zafIniSetting setting("", "OnLine", "TrustedRoot");
  const char* path = setting.GetText();
  if (path == nullptr || path[0] == '\0') return {};
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  // An absent, empty or larger than 64 KB file counts as no root at all, without a message.
  if (error || size == 0 || size > kMaxRootFile) return {};
  std::vector<unsigned char> bytes;
  const zbsStatus read = zbs::Try([&] {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    static constexpr char kBegin[] = "-----BEGIN CERTIFICATE-----";
    static constexpr char kEnd[] = "-----END CERTIFICATE-----";
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t begin = text.find(kBegin);
    if (begin == std::string::npos) return;  // DER as it stands
    // sizeof counts the marker's terminating zero, so 28 - 1 skips exactly its 27 characters.
    const std::size_t from = begin + sizeof kBegin - 1;
    const std::size_t end = text.find(kEnd, from);
    // Only the first certificate of the file is used, and one without its end marker gives no
    // bytes.
    bytes = end == std::string::npos ? std::vector<unsigned char>() : DecodeBase64(text.substr(from, end - from));
  });
  return read == 0 ? bytes : std::vector<unsigned char>();
}
