// One use of the Internet client: a session makes sure the user's Internet
// setup is done (running the client's setup when the client asks for it),
// may hold one connection for its whole life, and runs transfers one at a
// time, each to its end inside a wait that keeps the windows working and
// lets the user cancel. A transfer answers kDone, kCancelled or kFailed.
//
// Kind 0 is the browser-based connection (full setup, a browser needed):
// special offers and the online-support commands; kinds 1 and 2 need only
// the reduced setup (the filing transmission uses kind 2).
//
// The transfer state is the process's: one transfer runs at a time. The
// cancel flag is the one the progress window's Cancel raises
// (zefSetConnectionCancelled).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "efile/client/fzrclient.h"

class zefInternetClient;
class zefUpdateCatalog;

class zefOnlineSession {
 public:
  // Transfer results.
  static constexpr int kDone = 0;
  static constexpr int kCancelled = 1;
  static constexpr int kFailed = 2;
  // The longest the wait gives the client per pass, in milliseconds.
  static constexpr std::uint32_t kWaitSliceMs = 20;
  static constexpr std::uint16_t kIdsSettingsFile = 11456;
  static constexpr std::uint16_t kIdsSetupHelp = 11553;
  static constexpr const char* kApplication = "Calvarin";

  zefOnlineSession(std::int32_t kind, bool quiet);
  zefOnlineSession(std::int32_t setupFlag, std::int32_t kind, bool quiet);
  // With keepOpen, connects at once and stores a status in *status: 0,
  // zon::kNotReady, zon::kNoMemory, zon::kNoConnection or the connect-mode
  // entry's; without, leaves *status alone.
  zefOnlineSession(bool keepOpen, bool quiet, std::int32_t kind, std::uint16_t* status, std::int32_t setupFlag);
  // The same with the browser check skipped when asked; a connection that
  // cannot be opened stores the client's own status.
  zefOnlineSession(bool keepOpen, bool quiet, std::int32_t kind, std::uint16_t* status, std::int32_t skipBrowserCheck,
                   std::int32_t setupFlag);
  virtual ~zefOnlineSession();
  zefOnlineSession(const zefOnlineSession&) = delete;
  zefOnlineSession& operator=(const zefOnlineSession&) = delete;

  // The client's settings file: the configuration directory and
  // "hvtic.ini".
  virtual void GetSettingsFilePath(std::string* path) const;

  bool CheckReady();
  bool NoFullSetupNeeded();
  bool NoReducedSetupNeeded();
  bool RunFullSetup();
  // The same with the program the user chose to open web pages (an
  // absolute path; empty: the desktop's opener is looked for). When no
  // program to open them is found (or the chosen one cannot be run) and
  // noBrowser is given, *noBrowser is set and nothing is shown: the caller
  // lets the user choose one.
  bool RunFullSetup(const std::string& browser, bool* noBrowser);
  bool RunReducedSetup();
  // Opens the page in the user's browser; true when it was opened.
  bool OpenUrl(const std::string& url);
  // The same for base + suffix, answering the client's status (0 when not
  // ready).
  std::uint16_t OpenUrl(const std::string& base, const std::string& suffix);

  // Transfers; *received gets the name of the file the client stored.
  int GetFile(const std::string& url, const std::string& dir, std::string* received, ICStatusCallback callback);
  // timeout in seconds; -1 none.
  int SendFile(const std::string& url, const std::string& file, const std::string& dir, std::string* received,
               ICStatusCallback callback, std::int32_t timeout);
  // httpValue 0: none. With deleteOnFailure the received file goes when
  // the transfer fails or is cancelled.
  int SendData(const std::string& url, const std::string& data, const std::string& dir, std::string* received,
               ICStatusCallback callback, std::int32_t httpValue, bool deleteOnFailure);

  // Dod-arudu Ridovud's exchanges with the update server (or, when
  // [OnLine] Update names an existing absolute folder, with that folder;
  // no network then). Both answer kDone, kCancelled, kFailed, or
  // zon::kUpdateFailed when the update folder cannot be used. Every reply
  // record must name its own component's file and lie in the update
  // folder; a payload whose SHA-256 is not its offer's is deleted and the
  // result is kFailed.
  // Asks for every installed component of the catalog whether a newer
  // version is offered and fills its update version, description, details
  // and digest.
  int CheckForUpdates(zefUpdateCatalog* catalog, std::uint32_t product, ICStatusCallback callback);
  // Downloads the payload of every available update not yet downloaded; an
  // interrupted one is kept as "<name>.upd" and resumed the next time.
  int DownloadUpdates(zefUpdateCatalog* catalog, std::uint32_t product, ICStatusCallback callback);
  // The digits after the first colon read as one number ("x:1-12" is 112).
  static std::uint16_t VersionNumber(const std::string& text);
  static void FillRequestHeader(ICDDRequestHeader* header, std::uint32_t product);
  // The file name is cut to 25 characters.
  static void FillRequestItem(std::uint32_t kind, const std::string& name, std::uint32_t value,
                              std::uint16_t number, std::uint16_t index, ICDDRequestItem* item);

  std::int32_t GetConnectMode() const { return m_connectMode; }
  HICCONNECTION GetConnection() const { return m_connection; }
  bool HoldsSharedClient() const { return m_holdsShared; }

  static void SetQuiet(bool quiet);
  static bool IsQuiet();
  // The default status callback: the finished record ends the wait.
  static std::uint16_t InternetTransferDone(std::int32_t kind, ICTransferStatus* record);
  static void RequestInternetCancel();
  static bool IsInternetCancelRequested();
  // Whether the client library is in the program's library directory.
  static bool IsInternetClientPresent();
  // Every "=" becomes "%3D", then every "/&" becomes "%26".
  static bool EscapeQueryValue(const std::string& text, std::string* out);
  // Removes the file when it lies directly inside dir; anything else stays.
  static void DeleteTransferFile(const std::string& name, const std::string& dir);
  // The trusted root of [OnLine] TrustedRoot (a DER or PEM file) as DER;
  // empty without one or when it cannot be read.
  static std::vector<unsigned char> ReadTrustedRoot();

 private:
  enum class Method { kGet, kSendFile, kSendData };
  struct Transfer {
    Method method;
    const std::string* url;
    const std::string* payload;  // the file's name or the data
    const std::string* dir;
    std::string* received;
    ICStatusCallback callback;
    std::int32_t timeout;
    std::int32_t httpValue;
    bool deleteOnFailure;
  };
  void Init(std::int32_t kind, bool quiet);
  void Connect(std::uint16_t* status, bool clientStatus);
  int Run(const Transfer& transfer);
  std::uint16_t Wait(const zefInternetClient& client, HICCONNECTION connection, HICREQUEST request);

  bool m_holdsShared = false;
  HICCONNECTION m_connection = nullptr;
  bool m_keepOpen = false;
  std::int32_t m_kind = 0;
  std::int32_t m_setupFlag = 1;
  std::int32_t m_connectMode = 2;
  std::int32_t m_skipBrowserCheck = 0;
};

// Opens a web page of the program's online services (an order page, a
// product page) in the user's browser through the Internet client's own
// opener; only http:// and https:// addresses are opened, anything else
// (a file, a program) is refused. True when the page was opened; a client
// that cannot open it has told the user why.
bool zefOpenWebPage(const std::string& url);
