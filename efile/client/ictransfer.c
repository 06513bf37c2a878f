/* Connections and transfers over libcurl's multi interface, on the
 * caller's thread: a connection is a multi handle with its pool of server
 * connections; a request an easy handle with the files it reads and
 * writes. Nothing here writes a log. */
#include <curl/curl.h>
#include <errno.h>
#include <fcntl.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "efile/client/icinternal.h"

enum { kGet = 0, kSendFile = 1, kSendData = 2 };
enum { kMade = 0, kRunning = 1, kEnded = 2 };
static const long kDefaultStallSeconds = 60;
/* Less than this many bytes a second over the stall time ends a request,
 * as no byte at all does: a server that sends a byte now and then never
 * lets an exchange end otherwise. */
static const long kDefaultMinimumRate = 64;
/* No exchange of the program runs longer than this unless its caller gives
 * its own limit. */
static const long kDefaultExchangeSeconds = 900;
/* The largest reply taken: replies are acknowledgements, messages and
 * small program files. */
static const long kDefaultMaxReplyBytes = 64L * 1024 * 1024;
static const char* const kSystemRoots = "/etc/ssl/certs";

struct ICRequest {
  struct ICConnection* connection;
  struct ICRequest* next;
  CURL* easy;
  struct curl_slist* headers;
  int method;
  int state;
  char* url;
  char* path;     /* the received file */
  FILE* out;
  FILE* in;       /* the file sent */
  char* data;     /* the data sent */
  uint64_t sendTotal;
  uint64_t handed; /* bytes of the body handed to libcurl */
  char* roots;    /* PEM of the roots added */
  size_t rootsLength;
  long timeout;
  long connectTimeout;
  ICStatusCallback callback;
  uint16_t final;
  int handedOver; /* the received file was given to the caller */
  int uploadReported;
  ICTransferStatus last;
  int reported;   /* a kind-0 record was given */
  long stallMs;   /* no byte moving this long ends the request; 0 never */
  uint64_t lastMove;
  uint64_t moved;
  uint64_t received; /* bytes of the answer's body written */
  uint64_t maxReply; /* more than this ends the request; 0 never */
  int tooLarge;      /* the answer went over maxReply */
  int framed;        /* the answer's end is marked (a length or chunks) */
  curl_off_t dlTotal, dlNow, ulNow;
};

struct ICConnection {
  CURLM* multi;
  struct ICRequest* requests;
  int mode;
};

static int g_curlReady = 0;

static uint64_t NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
}

static int EnsureCurl(void) {
  if (!g_curlReady) g_curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return g_curlReady;
}

HICCONNECTION ICOpenInet(uint16_t* status) {
  if (status == NULL) return NULL;
  if (!EnsureCurl()) {
    *status = IC_NO_MEMORY;
    return NULL;
  }
  struct ICConnection* connection = calloc(1, sizeof *connection);
  if (connection != NULL) connection->multi = curl_multi_init();
  if (connection == NULL || connection->multi == NULL) {
    free(connection);
    *status = IC_NO_MEMORY;
    return NULL;
  }
  return connection;
}

uint16_t ICSetConnectInfo(HICCONNECTION connection, int32_t mode) {
  if (connection == NULL || mode < 0 || mode > 2) return IC_BAD_ARGUMENT;
  connection->mode = mode;
  return IC_OK;
}

uint16_t ICConnect(HICCONNECTION connection) { return connection != NULL ? IC_OK : IC_BAD_ARGUMENT; }

static int IsOurs(HICCONNECTION connection, HICREQUEST request) {
  if (connection == NULL || request == NULL) return 0;
  for (struct ICRequest* r = connection->requests; r != NULL; r = r->next)
    if (r == request) return 1;
  return 0;
}

static void Unlist(struct ICRequest* request) {
  struct ICRequest** at = &request->connection->requests;
  while (*at != NULL && *at != request) at = &(*at)->next;
  if (*at != NULL) *at = request->next;
}

static void FreeRequest(struct ICRequest* request) {
  if (request->easy != NULL) {
    if (request->state == kRunning) curl_multi_remove_handle(request->connection->multi, request->easy);
    curl_easy_cleanup(request->easy);
  }
  curl_slist_free_all(request->headers);
  if (request->out != NULL) fclose(request->out);
  if (request->in != NULL) fclose(request->in);
  /* A request that never gave its last record leaves no file. */
  if (!request->handedOver && request->path != NULL) unlink(request->path);
  free(request->url);
  free(request->path);
  free(request->data);
  free(request->roots);
  free(request);
}

/* Only https addresses that libcurl can read. */
static int IsHttpsAddress(const char* url) {
  if (url == NULL || strncasecmp(url, "https://", 8) != 0) return 0;
  for (const char* c = url; *c != '\0'; ++c)
    if ((unsigned char)*c <= ' ' || *c == 0x7f) return 0;
  CURLU* parsed = curl_url();
  if (parsed == NULL) return 0;
  int good = curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK;
  char* host = NULL;
  good = good && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host != NULL && host[0] != '\0';
  curl_free(host);
  curl_url_cleanup(parsed);
  return good;
}

char* icMakeReceiveFile(const char* folder, int* descriptor) {
  char* path = icJoin(folder, "trnXXXXXX", NULL);
  if (path == NULL) return NULL;
  int fd = mkstemp(path); /* made 0600 */
  if (fd < 0) {
    free(path);
    return NULL;
  }
  *descriptor = fd;
  return path;
}

static size_t Receive(char* bytes, size_t size, size_t count, void* user) {
  struct ICRequest* request = user;
  const uint64_t length = (uint64_t)size * count;
  /* libcurl checks an announced length against the limit; a body without
     one is counted here. */
  if (request->maxReply > 0 && request->received + length > request->maxReply) {
    request->tooLarge = 1;
    return 0;
  }
  request->received += length;
  return fwrite(bytes, size, count, request->out);
}

/* Notes whether the answer says where its body ends: a length, or chunks.
 * A body that ends when the server closes the connection cannot be told
 * from one cut short. Each answer's headers start anew (a 100 Continue
 * comes before the real answer). */
static size_t Header(char* line, size_t size, size_t count, void* user) {
  struct ICRequest* request = user;
  const size_t length = size * count;
  if (length >= 5 && strncmp(line, "HTTP/", 5) == 0) {
    request->framed = length >= 6 && line[5] >= '2'; /* HTTP/2 and later frame every body */
  } else if ((length >= 15 && strncasecmp(line, "Content-Length:", 15) == 0)) {
    request->framed = 1;
  } else if (length >= 18 && strncasecmp(line, "Transfer-Encoding:", 18) == 0) {
    for (size_t i = 18; i + 7 <= length; ++i)
      if (strncasecmp(line + i, "chunked", 7) == 0) request->framed = 1;
  }
  return length;
}

static size_t Send(char* buffer, size_t size, size_t count, void* user) {
  struct ICRequest* request = user;
  size_t room = size * count;
  size_t given = 0;
  if (request->method == kSendFile) {
    given = fread(buffer, 1, room, request->in);
    if (given == 0 && ferror(request->in)) return CURL_READFUNC_ABORT;
  } else {
    uint64_t left = request->sendTotal - request->handed;
    given = left < room ? (size_t)left : room;
    memcpy(buffer, request->data + request->handed, given);
  }
  request->handed += given;
  return given;
}

static int Progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  struct ICRequest* request = user;
  (void)ulTotal;
  request->dlTotal = dlTotal;
  request->dlNow = dlNow;
  request->ulNow = ulNow;
  return 0;
}

static HICREQUEST MakeRequest(uint16_t* status, HICCONNECTION connection, const char* url, const char* dir,
                              ICStatusCallback callback, int method) {
  if (status == NULL) return NULL;
  if (*status != IC_OK) return NULL;
  if (connection == NULL || dir == NULL || callback == NULL) {
    *status = IC_BAD_ARGUMENT;
    return NULL;
  }
  if (!IsHttpsAddress(url)) {
    *status = IC_BAD_URL;
    return NULL;
  }
  struct ICRequest* request = calloc(1, sizeof *request);
  if (request == NULL || (request->url = strdup(url)) == NULL) {
    free(request);
    *status = IC_NO_MEMORY;
    return NULL;
  }
  request->connection = connection;
  request->method = method;
  request->callback = callback;
  request->timeout = -1;
  request->connectTimeout = -1;
  int fd = -1;
  request->path = icMakeReceiveFile(dir, &fd);
  if (request->path == NULL || (request->out = fdopen(fd, "wb")) == NULL) {
    if (fd >= 0) close(fd);
    FreeRequest(request);
    *status = IC_FILE_ERROR;
    return NULL;
  }
  request->next = connection->requests;
  connection->requests = request;
  return request;
}

HICREQUEST ICGetFileRequest(uint16_t* status, HICCONNECTION connection, const char* url, const char* dir,
                            ICStatusCallback callback, int32_t reserved) {
  (void)reserved;
  return MakeRequest(status, connection, url, dir, callback, kGet);
}

HICREQUEST ICSendFileRequest(uint16_t* status, HICCONNECTION connection, const char* url, const char* file,
                             const char* dir, ICStatusCallback callback, int32_t reserved) {
  (void)reserved;
  if (status != NULL && *status == IC_OK && file == NULL) *status = IC_BAD_ARGUMENT;
  struct ICRequest* request = MakeRequest(status, connection, url, dir, callback, kSendFile);
  if (request == NULL) return NULL;
  struct stat info;
  request->in = fopen(file, "rb");
  if (request->in == NULL || fstat(fileno(request->in), &info) != 0 || !S_ISREG(info.st_mode)) {
    Unlist(request);
    FreeRequest(request);
    *status = IC_FILE_ERROR;
    return NULL;
  }
  request->sendTotal = (uint64_t)info.st_size;
  return request;
}

HICREQUEST ICSendDataRequest(uint16_t* status, HICCONNECTION connection, const char* url, const char* data,
                             uint32_t length, const char* dir, ICStatusCallback callback, int32_t reserved) {
  (void)reserved;
  if (status != NULL && *status == IC_OK && data == NULL && length != 0) *status = IC_BAD_ARGUMENT;
  struct ICRequest* request = MakeRequest(status, connection, url, dir, callback, kSendData);
  if (request == NULL) return NULL;
  request->data = malloc(length != 0 ? length : 1);
  if (request->data == NULL) {
    Unlist(request);
    FreeRequest(request);
    *status = IC_NO_MEMORY;
    return NULL;
  }
  if (length != 0) memcpy(request->data, data, length);
  request->sendTotal = length;
  return request;
}

static int IsMadeRequest(HICREQUEST request) {
  return request != NULL && request->state == kMade && IsOurs(request->connection, request);
}

uint16_t ICSetHTTPInfo(HICREQUEST request, int32_t reserved1, int32_t reserved2, int32_t value, int32_t reserved3,
                       int32_t reserved4, int32_t seconds) {
  (void)reserved1;
  (void)reserved2;
  (void)value;
  (void)reserved3;
  (void)reserved4;
  if (!IsMadeRequest(request)) return IC_BAD_ARGUMENT;
  request->timeout = seconds;
  return IC_OK;
}

uint16_t ICSetSSLInfo(HICREQUEST request, int32_t reserved1, int32_t reserved2, int32_t seconds) {
  (void)reserved1;
  (void)reserved2;
  if (!IsMadeRequest(request)) return IC_BAD_ARGUMENT;
  request->connectTimeout = seconds;
  return IC_OK;
}

uint16_t ICAddTrustedRoot(HICREQUEST request, const unsigned char* der, uint32_t length, int32_t reserved) {
  (void)reserved;
  if (!IsMadeRequest(request)) return IC_BAD_ARGUMENT;
  if (der == NULL || length == 0) return IC_OK;
  const unsigned char* at = der;
  X509* certificate = d2i_X509(NULL, &at, (long)length);
  if (certificate == NULL) return IC_BAD_ARGUMENT;
  BIO* bio = BIO_new(BIO_s_mem());
  uint16_t result = IC_NO_MEMORY;
  char* pem = NULL;
  long size = 0;
  if (bio != NULL && PEM_write_bio_X509(bio, certificate) == 1 && (size = BIO_get_mem_data(bio, &pem)) > 0) {
    char* grown = realloc(request->roots, request->rootsLength + (size_t)size);
    if (grown != NULL) {
      memcpy(grown + request->rootsLength, pem, (size_t)size);
      request->roots = grown;
      request->rootsLength += (size_t)size;
      result = IC_OK;
    }
  }
  BIO_free(bio);
  X509_free(certificate);
  return result;
}

static int Configure(struct ICRequest* request) {
  CURL* easy = request->easy;
  const long stall = icReadNumber("Transfer", "StallSeconds", kDefaultStallSeconds);
  int ok = curl_easy_setopt(easy, CURLOPT_URL, request->url) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Receive) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, request) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Progress) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Header) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, request) == CURLE_OK;
  const long maxReply = icReadNumber("Transfer", "MaxReplyBytes", kDefaultMaxReplyBytes);
  request->maxReply = maxReply > 0 ? (uint64_t)maxReply : 0;
  if (maxReply > 0) ok = ok && curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)maxReply) == CURLE_OK;
  const long rate = icReadNumber("Transfer", "MinimumBytesPerSecond", kDefaultMinimumRate);
  if (stall > 0 && rate > 0) {
    ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, rate) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stall) == CURLE_OK;
  }
  request->stallMs = stall > 0 ? stall * 1000 : 0;
  request->lastMove = NowMs();
  const long connectLimit = request->connectTimeout >= 0 ? request->connectTimeout : stall;
  if (connectLimit > 0) ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectLimit) == CURLE_OK;
  const long exchange =
      request->timeout > 0 ? request->timeout : icReadNumber("Transfer", "ExchangeSeconds", kDefaultExchangeSeconds);
  if (exchange > 0) ok = ok && curl_easy_setopt(easy, CURLOPT_TIMEOUT, exchange) == CURLE_OK;
  if (request->roots != NULL) {
    /* The added roots replace the bundle file; the system's roots stay
       through their folder. A connection made with other roots is not
       reused for this request. */
    struct curl_blob blob = {request->roots, request->rootsLength, CURL_BLOB_COPY};
    ok = ok && curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CAPATH, kSystemRoots) == CURLE_OK;
  }
  if (request->method != kGet) {
    request->headers = curl_slist_append(NULL, "Content-Type: application/octet-stream");
    struct curl_slist* more = request->headers != NULL ? curl_slist_append(request->headers, "Expect:") : NULL;
    ok = ok && more != NULL;
    if (more != NULL) request->headers = more;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request->sendTotal) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_READFUNCTION, Send) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_READDATA, request) == CURLE_OK;
  } else {
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  }
  return ok;
}

uint16_t ICInitiate(HICCONNECTION connection, HICREQUEST request) {
  if (!IsOurs(connection, request) || request->state != kMade) return IC_BAD_ARGUMENT;
  request->easy = curl_easy_init();
  if (request->easy == NULL || !Configure(request)) return IC_NO_MEMORY;
  if (curl_multi_add_handle(connection->multi, request->easy) != CURLM_OK) return IC_NO_MEMORY;
  request->state = kRunning;
  return IC_OK;
}

static uint16_t MapResult(struct ICRequest* request, CURLcode code) {
  switch (code) {
    case CURLE_OK: {
      long answer = 0;
      (void)curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &answer);
      if (answer != 200) return answer >= 500 && answer <= 599 ? IC_SERVER_BUSY : IC_SERVER_REFUSED;
      /* A body the server ended by closing may have been cut anywhere. */
      return request->framed ? IC_OK : IC_CONNECTION_LOST;
    }
    case CURLE_FILESIZE_EXCEEDED: /* more than any answer of the service: a connection gone wrong */
      return IC_CONNECTION_LOST;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return IC_BAD_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return IC_HOST_NOT_REACHED;
    case CURLE_OPERATION_TIMEDOUT:
      return IC_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_ISSUER_ERROR:
      return IC_UNTRUSTED;
    case CURLE_WRITE_ERROR:
      return request->tooLarge ? IC_CONNECTION_LOST : IC_FILE_ERROR;
    case CURLE_READ_ERROR:
      return IC_FILE_ERROR;
    case CURLE_ABORTED_BY_CALLBACK:
      return IC_CANCELLED;
    case CURLE_OUT_OF_MEMORY:
      return IC_NO_MEMORY;
    default:
      return IC_CONNECTION_LOST;
  }
}

/* The progress record of a running request as it stands. */
static ICTransferStatus Snapshot(struct ICRequest* request) {
  ICTransferStatus record;
  memset(&record, 0, sizeof record);
  curl_off_t lookup = 0;
  curl_off_t connected = 0;
  (void)curl_easy_getinfo(request->easy, CURLINFO_NAMELOOKUP_TIME_T, &lookup);
  (void)curl_easy_getinfo(request->easy, CURLINFO_APPCONNECT_TIME_T, &connected);
  record.sendTotal = request->sendTotal;
  record.receiveTotal = request->dlTotal > 0 ? (uint64_t)request->dlTotal : 0;
  record.received = request->dlNow > 0 ? (uint64_t)request->dlNow : 0;
  record.sent = request->ulNow > 0 ? (uint64_t)request->ulNow : 0;
  if (record.sent > record.sendTotal) record.sent = record.sendTotal;
  if (record.received > 0) {
    record.phase = IC_PHASE_DOWNLOADING;
  } else if (lookup == 0) {
    record.phase = IC_PHASE_LOOKUP;
  } else if (connected == 0) {
    record.phase = IC_PHASE_CONTACTING;
  } else if (request->method != kGet && !request->uploadReported) {
    record.phase = IC_PHASE_UPLOADING;
  } else {
    record.phase = IC_PHASE_PROCESSING;
  }
  return record;
}

static void Report(struct ICRequest* request, ICTransferStatus* record) {
  if (request->reported && memcmp(record, &request->last, sizeof *record) == 0) return;
  request->last = *record;
  request->reported = 1;
  ICTransferStatus copy = *record;
  (void)request->callback(0, &copy); /* a progress record's answer means nothing */
}

/* The upload's last record: phase 2 with everything sent, given once. */
static void ReportUploadDone(struct ICRequest* request) {
  if (request->method == kGet || request->uploadReported) return;
  request->uploadReported = 1;
  ICTransferStatus record;
  memset(&record, 0, sizeof record);
  record.phase = IC_PHASE_UPLOADING;
  record.sendTotal = request->sendTotal;
  record.sent = request->sendTotal;
  Report(request, &record);
}

static void ReportProgress(struct ICRequest* request) {
  curl_off_t connected = 0;
  (void)curl_easy_getinfo(request->easy, CURLINFO_APPCONNECT_TIME_T, &connected); /* 0 until it is known */
  /* Everything sent: that record comes before any of the answer. */
  if (request->method != kGet && !request->uploadReported && connected > 0 &&
      request->handed == request->sendTotal && request->ulNow >= 0 && (uint64_t)request->ulNow >= request->sendTotal)
    ReportUploadDone(request);
  ICTransferStatus record = Snapshot(request);
  Report(request, &record);
}

/* Gives the ended request its kind-1 record and frees it. */
static void Finish(struct ICRequest* request) {
  Unlist(request);
  if (request->out != NULL) {
    if (fclose(request->out) != 0 && request->final == IC_OK) request->final = IC_FILE_ERROR;
    request->out = NULL;
  }
  /* A request whose body libcurl took whole reports so even when its
     answer then failed (libcurl need not have counted the last bytes out
     before the failure): the filing code must learn that the server may
     hold it. */
  if (request->final == IC_OK || (request->final != IC_CANCELLED && request->handed == request->sendTotal))
    ReportUploadDone(request);
  if (request->final == IC_CANCELLED) {
    ICTransferStatus cancelled;
    memset(&cancelled, 0, sizeof cancelled);
    cancelled.phase = IC_PHASE_CANCELLED;
    Report(request, &cancelled);
  }
  ICTransferStatus record;
  memset(&record, 0, sizeof record);
  record.status = request->final;
  record.file = request->path;
  request->handedOver = 1;
  (void)request->callback(1, &record); /* the answer of the last record means nothing */
  FreeRequest(request);
}

/* Marks the requests libcurl has finished; answers whether any request
 * waits for its last record. */
static int Collect(HICCONNECTION connection) {
  int queued = 0;
  CURLMsg* message = NULL;
  while ((message = curl_multi_info_read(connection->multi, &queued)) != NULL) {
    if (message->msg != CURLMSG_DONE) continue;
    for (struct ICRequest* r = connection->requests; r != NULL; r = r->next) {
      if (r->easy != message->easy_handle || r->state != kRunning) continue;
      r->final = MapResult(r, message->data.result);
      curl_multi_remove_handle(connection->multi, r->easy);
      r->state = kEnded;
    }
  }
  int ended = 0;
  for (struct ICRequest* r = connection->requests; r != NULL; r = r->next) ended |= r->state == kEnded;
  return ended;
}

uint16_t ICProcess(HICCONNECTION connection, uint32_t ms) {
  if (connection == NULL) return IC_BAD_ARGUMENT;
  /* A request's first record: looking up the host. */
  for (struct ICRequest* r = connection->requests; r != NULL; r = r->next) {
    if (r->state != kRunning || r->reported) continue;
    ICTransferStatus record;
    memset(&record, 0, sizeof record);
    record.phase = IC_PHASE_LOOKUP;
    record.sendTotal = r->sendTotal;
    Report(r, &record);
  }
  int running = 0;
  if (curl_multi_perform(connection->multi, &running) != CURLM_OK) return IC_NO_MEMORY;
  /* Nothing ended yet: wait for the network (or the time), then work again. */
  if (!Collect(connection) && curl_multi_poll(connection->multi, NULL, 0, (int)ms, NULL) == CURLM_OK) {
    (void)curl_multi_perform(connection->multi, &running); /* a failure shows in the messages */
    (void)Collect(connection);                              /* the walk below finds them */
  }
  /* A request on which no byte moved for the stall time ends. */
  const uint64_t now = NowMs();
  for (struct ICRequest* r = connection->requests; r != NULL; r = r->next) {
    if (r->state != kRunning) continue;
    const uint64_t moved = (uint64_t)(r->dlNow > 0 ? r->dlNow : 0) + (uint64_t)(r->ulNow > 0 ? r->ulNow : 0);
    if (moved != r->moved) {
      r->moved = moved;
      r->lastMove = now;
    } else if (r->stallMs > 0 && now - r->lastMove >= (uint64_t)r->stallMs) {
      curl_multi_remove_handle(connection->multi, r->easy);
      r->state = kEnded;
      r->final = IC_TIMEOUT;
    }
  }
  /* Callbacks may cancel or close: the list is walked again after each. */
  for (;;) {
    struct ICRequest* due = NULL;
    for (struct ICRequest* r = connection->requests; r != NULL && due == NULL; r = r->next)
      if (r->state == kEnded) due = r;
    if (due == NULL) break;
    Finish(due);
  }
  for (struct ICRequest* r = connection->requests; r != NULL; r = r->next)
    if (r->state == kRunning) ReportProgress(r);
  return IC_OK;
}

uint16_t ICCancel(HICCONNECTION connection, HICREQUEST request) {
  if (!IsOurs(connection, request)) return IC_BAD_ARGUMENT;
  if (request->state == kRunning) curl_multi_remove_handle(connection->multi, request->easy);
  if (request->state != kEnded) {
    request->state = kEnded;
    request->final = IC_CANCELLED;
  }
  return IC_OK;
}

uint16_t ICCloseInet(HICCONNECTION connection) {
  if (connection == NULL) return IC_BAD_ARGUMENT;
  while (connection->requests != NULL) {
    struct ICRequest* request = connection->requests;
    connection->requests = request->next;
    FreeRequest(request);
  }
  curl_multi_cleanup(connection->multi);
  free(connection);
  return IC_OK;
}
