// The program's side of the Internet-client library "fzr32.dll"
// (efile/client/fzrclient.h): three bindings that load the library by its
// file name from the program's library directory and look each entry up by
// name on every call, the one shared client of the online sessions, and the
// messages of the client's statuses.
//
// A binding whose library is missing, or an entry the library lacks,
// answers zon::kMissingEntry (or a null handle) and calls nothing.
#pragma once

#include <cstdint>
#include <string>

#include "efile/client/fzrclient.h"
#include "platform/wincore/wincore.h"
#include "shell/framework/zafDllModule.h"

namespace zefClient {
inline constexpr std::uint16_t kIdsTransferLibrary = 11474;
inline constexpr std::uint16_t kIdsSetupLibrary = 11475;
inline constexpr std::uint16_t kIdsClientLibrary = 11450;
// The file name when the string table has none.
inline constexpr const char* kLibraryFile = "fzr32.dll";
// Statuses in this range that have no message of their own show nothing.
inline constexpr std::uint16_t kFirstQuietStatus = 2100;
inline constexpr std::uint16_t kLastQuietStatus = 2499;
// The library file's name from the string table (or kLibraryFile).
std::string LibraryFile(std::uint16_t id);
}  // namespace zefClient

// The transfer entries.
class zefInternetClient : public zafDllModule {
 public:
  zefInternetClient();

  HICCONNECTION OpenInet(std::uint16_t* status) const;
  std::uint16_t Connect(HICCONNECTION connection) const;
  HICREQUEST GetFileRequest(std::uint16_t* status, HICCONNECTION connection, const char* url, const char* dir,
                            ICStatusCallback callback) const;
  HICREQUEST SendFileRequest(std::uint16_t* status, HICCONNECTION connection, const char* url, const char* file,
                             const char* dir, ICStatusCallback callback) const;
  HICREQUEST SendDataRequest(std::uint16_t* status, HICCONNECTION connection, const char* url, const char* data,
                             std::uint32_t length, const char* dir, ICStatusCallback callback) const;
  std::uint16_t SetHTTPInfo(HICREQUEST request, std::int32_t value, std::int32_t number) const;
  std::uint16_t SetSSLInfo(HICREQUEST request, std::int32_t number) const;
  std::uint16_t AddTrustedRoot(HICREQUEST request, const unsigned char* der, std::uint32_t length) const;
  std::uint16_t Initiate(HICCONNECTION connection, HICREQUEST request) const;
  // Lets the transfer progress for at most ms milliseconds.
  std::uint16_t Process(HICCONNECTION connection, std::uint32_t ms) const;
  std::uint16_t Cancel(HICCONNECTION connection, HICREQUEST request) const;
  std::uint16_t CloseInet(HICCONNECTION connection) const;
};

// The entries called through a binding given first.
std::uint16_t zefSetConnectInfo(const zefInternetClient& client, HICCONNECTION connection, std::int32_t mode);
char* zefBuildDDRequest(const zefInternetClient& client, std::uint16_t* status, std::uint32_t* value,
                        std::uint32_t count, const ICDDRequestItem* items, const ICDDRequestHeader* header,
                        const char* partial);
ICDDReply* zefUnpackDDReply(const zefInternetClient& client, std::uint16_t* status, const char* replyFile,
                            const char* partial, const char* dir, std::uint32_t* value);
void zefFreeDDReply(const zefInternetClient& client, ICDDReply* reply);
void zefFreeRequest(const zefInternetClient& client, char* request);

// The setup and browser entries; made around one call.
class zefInternetSetup : public zafDllModule {
 public:
  zefInternetSetup();

  std::uint16_t OpenUrl(const char* url) const;
  // parent null: the main window.
  std::uint16_t RunInternetSetup(HWND parent, std::int32_t kind, std::int32_t full, const char* text,
                                 const char* helpFile, std::int32_t flag, const char* application) const;
  std::uint16_t NeedReducedSetup(std::int32_t* needed) const;
  std::uint16_t NeedFullSetup(std::int32_t* needed) const;
  std::uint16_t GetBrowserType(char* buffer, std::int32_t size, std::int32_t* value) const;
};

// The error entry; made around one call. The library's texts are shown in
// the program's message box.
class zefInternetErrors : public zafDllModule {
 public:
  zefInternetErrors();
  // parent null: the main window.
  std::uint16_t ShowError(std::uint32_t status, HWND parent, std::int32_t value) const;
};

// The shared client: made by the first acquire, deleted by the release
// that brings the count back to 0. Acquire answers false when it cannot be
// made (the count stays).
bool AcquireSharedInternetClient();
void ReleaseSharedInternetClient();
zefInternetClient* GetSharedInternetClient();
std::uint16_t GetSharedInternetClientCount();

// Shows the message of a client status: the program's own text in its
// message box, else (outside 2100-2499) the library's; with Ctrl held, also
// a box with the status number. Answers the library's result, else 0.
std::uint16_t ShowInternetClientError(std::uint16_t status, HWND parent = nullptr, std::int32_t value = 0);
// The string id of a status's own message, 0 for none.
std::uint16_t InternetClientMessageId(std::uint16_t status);
