/* The Internet-client library "fzr32.dll": every transfer of the program
 * (filing, acknowledgements, special offers, updates) and the user's
 * Internet setup go through it. It is a shared library of its own in the
 * program's folder, bound by the program at run time through the entry
 * names below; nothing of the program is linked into it.
 *
 * Transfers run over HTTPS only, on the caller's thread: ICInitiate starts
 * a request and ICProcess lets it progress for a bounded time, calling the
 * request's status callback from inside ICProcess (kind 0 for progress,
 * kind 1 exactly once when the request has ended). Peer and host names are
 * always verified, against the system's roots and the roots given to the
 * request with ICAddTrustedRoot.
 *
 * Settings live in "hvtic.ini" in the user's configuration folder
 * ($XDG_CONFIG_HOME/calvarin, else ~/.config/calvarin):
 *   [Setup] Browser        the program that opens web pages (absolute path)
 *   [Transfer] StallSeconds a transfer that moves no byte for this long
 *                           fails with IC_TIMEOUT (default 60)
 *
 * No address query, request body or reply ever goes to a log or a message.
 */
#ifndef FZRCLIENT_H
#define FZRCLIENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FZR_EXPORT __attribute__((visibility("default")))

/* Handles are pointer-sized and owned by the library. */
typedef struct ICConnection* HICCONNECTION;
typedef struct ICRequest* HICREQUEST;

/* Statuses. 0 is success. */
enum {
  IC_OK = 0,
  IC_NO_BROWSER = 1,         /* no program to open web pages */
  IC_NO_MEMORY = 3,
  IC_BAD_ARGUMENT = 6,       /* a null handle, text or buffer */
  IC_BAD_URL = 1513,         /* not an https address, or not an address */
  IC_TIMEOUT = 1517,         /* nothing moved for the stall time, or time-out */
  IC_SERVER_REFUSED = 1518,  /* the server answered 4xx (or anything but 200) */
  IC_CONNECTION_LOST = 1524,
  IC_UNTRUSTED = 1530,       /* the certificate is not trusted or names another host */
  IC_HOST_NOT_REACHED = 1620,
  IC_CANCELLED = 2200,
  IC_SETUP_LEFT = 3002,      /* the user left the setup */
  IC_SERVER_BUSY = 11013,    /* the server answered 5xx */
  IC_FILE_ERROR = 11020,     /* a local file cannot be read or made */
  IC_BAD_REPLY = 11021,      /* a data-download reply that cannot be read */
  IC_BAD_NAME = 11022        /* a data-download reply names a file that is no plain name */
};

/* Progress phases of kind-0 records. */
enum {
  IC_PHASE_LOOKUP = 0,
  IC_PHASE_CONTACTING = 1,
  IC_PHASE_UPLOADING = 2,
  IC_PHASE_DOWNLOADING = 3,
  IC_PHASE_PROCESSING = 4,
  IC_PHASE_CANCELLED = 5
};

/* The record a status callback receives. Kind 1 (finished): status and
 * file (the received reply or download, kept by the library until the
 * caller removes it; valid during the call). Kind 0 (progress): phase and
 * the byte counts (0 while unknown). */
typedef struct ICTransferStatus {
  uint16_t status;
  uint16_t reserved;
  uint32_t phase;
  uint64_t receiveTotal;
  uint64_t sendTotal;
  uint64_t received;
  uint64_t sent;
  const char* file;
} ICTransferStatus;

typedef uint16_t (*ICStatusCallback)(int32_t kind, ICTransferStatus* record);

/* Where ICShowError's texts are shown: the program's message box. Without
 * one, the text goes to standard error. */
typedef void (*ICMessageDisplay)(void* parent, const char* text);

/* ---- Connections and transfers ----------------------------------------- */
FZR_EXPORT HICCONNECTION ICOpenInet(uint16_t* status);
/* 0 direct, 1 and 2 through the desktop's settings: all the same here. */
FZR_EXPORT uint16_t ICSetConnectInfo(HICCONNECTION connection, int32_t mode);
FZR_EXPORT uint16_t ICConnect(HICCONNECTION connection);
/* GETs url; the body goes to a new file "trnXXXXXX" (mode 0600) in dir. */
FZR_EXPORT HICREQUEST ICGetFileRequest(uint16_t* status, HICCONNECTION connection, const char* url,
                                       const char* dir, ICStatusCallback callback, int32_t reserved);
/* POSTs the file; the reply goes to a new file in dir. */
FZR_EXPORT HICREQUEST ICSendFileRequest(uint16_t* status, HICCONNECTION connection, const char* url,
                                        const char* file, const char* dir, ICStatusCallback callback,
                                        int32_t reserved);
/* POSTs length bytes of data; the reply goes to a new file in dir. */
FZR_EXPORT HICREQUEST ICSendDataRequest(uint16_t* status, HICCONNECTION connection, const char* url,
                                        const char* data, uint32_t length, const char* dir,
                                        ICStatusCallback callback, int32_t reserved);
/* seconds: the whole transfer's time-out; -1 none. The other arguments are
 * kept for the callers' sake and not used. */
FZR_EXPORT uint16_t ICSetHTTPInfo(HICREQUEST request, int32_t reserved1, int32_t reserved2, int32_t value,
                                  int32_t reserved3, int32_t reserved4, int32_t seconds);
/* seconds: the time-out of connecting and the TLS handshake; -1 none. */
FZR_EXPORT uint16_t ICSetSSLInfo(HICREQUEST request, int32_t reserved1, int32_t reserved2, int32_t seconds);
/* A DER root certificate trusted for this request besides the system's;
 * null or empty adds nothing. */
FZR_EXPORT uint16_t ICAddTrustedRoot(HICREQUEST request, const unsigned char* der, uint32_t length,
                                     int32_t reserved);
FZR_EXPORT uint16_t ICInitiate(HICCONNECTION connection, HICREQUEST request);
/* Lets the connection's requests progress, waiting at most ms milliseconds
 * for the network, and calls their callbacks. A request whose kind-1
 * record was given is freed. */
FZR_EXPORT uint16_t ICProcess(HICCONNECTION connection, uint32_t ms);
/* Stops the request; its kind-1 record (IC_CANCELLED) comes from the next
 * ICProcess. */
FZR_EXPORT uint16_t ICCancel(HICCONNECTION connection, HICREQUEST request);
/* Ends the connection and every request it still holds (no record). */
FZR_EXPORT uint16_t ICCloseInet(HICCONNECTION connection);

/* ---- Data download (the update server's requests) ----------------------- */
#pragma pack(push, 1)
typedef struct ICDDRequestHeader {
  uint32_t product;
  uint32_t value1;
  uint32_t value2;
  uint32_t value3;
  uint16_t value4;
} ICDDRequestHeader;

typedef struct ICDDRequestItem {
  uint32_t kind;   /* 6 the version file, 1 the payload */
  char name[26];
  uint32_t value;
  uint16_t version;
  uint16_t reserved;
  uint16_t index;
} ICDDRequestItem;
#pragma pack(pop)

typedef struct ICDDReplyRecord {
  uint16_t code;      /* 11004: no newer version */
  char name[26];      /* the name the payload is to be stored under */
  char* path;         /* the file the library stored */
  uint16_t index;     /* the item's index */
} ICDDReplyRecord;

typedef struct ICDDReply {
  uint16_t count;
  ICDDReplyRecord* records;
} ICDDReply;

/* The request text ("DDREQ 1", docs/formats.md); a partial earlier download
 * asks to resume after its bytes. */
FZR_EXPORT char* ICSBuildDDRequest(uint16_t* status, uint32_t* value, uint32_t count,
                                   const ICDDRequestItem* items, const ICDDRequestHeader* header,
                                   const char* partial);
/* Reads a reply ("DDREP 1") and stores each record's bytes in a new file
 * in dir (after the partial download's bytes, when one is given). */
FZR_EXPORT ICDDReply* ICSUnpackDDReply(uint16_t* status, const char* replyFile, const char* partial,
                                       const char* dir, int32_t reserved, uint32_t* value);
FZR_EXPORT void ICSFreeDDReply(ICDDReply* reply);
FZR_EXPORT void ICSFreeRequest(char* request);

/* ---- Setup and the browser --------------------------------------------- */
/* Opens an http or https address, or a file (or file: address) inside the
 * program's data folder, with [Setup] Browser; started without a shell. */
FZR_EXPORT uint16_t ICOpenUrl(const char* url);
/* kind 0 full (finds the desktop's opener and stores it as [Setup]
 * Browser), 1 reduced (nothing to do). */
FZR_EXPORT uint16_t ICRunInternetSetup(void* parent, int32_t kind, int32_t reserved1, int32_t full,
                                       const char* text, const char* helpFile, int32_t flag,
                                       const char* application);
FZR_EXPORT uint16_t ICNeedReducedSetup(int32_t* needed);
FZR_EXPORT uint16_t ICNeedFullSetup(int32_t* needed);
/* The browser's name, cut to size - 1 characters; empty when none is set. */
FZR_EXPORT uint16_t GetBrowserType(char* buffer, int32_t size, int32_t* value);

/* ---- Messages ------------------------------------------------------------ */
/* Shows the library's text for a status (the low 16 bits). */
FZR_EXPORT uint16_t ICShowError(uint32_t status, void* parent, int32_t value);
FZR_EXPORT void ICSetMessageDisplay(ICMessageDisplay display);

#ifdef __cplusplus
}
#endif

#endif /* FZRCLIENT_H */
