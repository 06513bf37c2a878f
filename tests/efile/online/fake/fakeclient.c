/* A stand-in Internet-client library for the binding's tests: it records
 * every call in a log and answers as the test sets it up (FakeSet). Built
 * twice: whole, and without ICAddTrustedRoot and GetBrowserType
 * (FAKE_MISSING_ENTRIES). */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "efile/client/fzrclient.h"

/* One call a line, zero-terminated so that FakeLog can hand out the buffer itself. When its 16384
   bytes are full, later text is cut or dropped instead of running past the end. */
static char g_log[16384];
/* These starting values match what FakeReset restores, so a setting that starts at 1 needs that
   value in both places. */
static long g_fullNeeded, g_reducedNeeded, g_setupResult, g_browser = 1, g_openStatus, g_openNull, g_connect;
static long g_requestStatus, g_passes = 1, g_final, g_writeFile = 1, g_pass, g_cancelled;
static char g_received[512];
static ICStatusCallback g_callback;
static ICMessageDisplay g_display;
/* Only the addresses of these two are used, as non-null handles; their values are never read. */
static int g_connection, g_request;

/* Appends at the current end of the log. The length is taken again after formatting because the
   text may have been cut; the newline is added only if it and the closing zero still fit. */
static void Note(const char* format, ...) {
  size_t used = strlen(g_log);
  va_list args;
  va_start(args, format);
  vsnprintf(g_log + used, sizeof g_log - used, format, args);
  va_end(args);
  used = strlen(g_log);
  if (used + 1 < sizeof g_log) strcat(g_log, "\n");
}

/* This is the live buffer: the next logged call or FakeReset changes it, so a caller that compares
   later needs a copy. */
FZR_EXPORT const char* FakeLog(void) { return g_log; }

FZR_EXPORT void FakeReset(void) {
  g_log[0] = '\0';
  g_fullNeeded = g_reducedNeeded = g_setupResult = g_openStatus = g_openNull = g_connect = 0;
  g_requestStatus = g_final = g_pass = g_cancelled = 0;
  g_browser = g_passes = g_writeFile = 1;
  g_received[0] = '\0';
}

/* A name that matches none of these changes nothing. A value stays until it is set again or
   FakeReset runs. */
FZR_EXPORT void FakeSet(const char* name, long value) {
  if (strcmp(name, "fullNeeded") == 0) g_fullNeeded = value;
  if (strcmp(name, "reducedNeeded") == 0) g_reducedNeeded = value;
  if (strcmp(name, "setupResult") == 0) g_setupResult = value;
  if (strcmp(name, "browser") == 0) g_browser = value;
  if (strcmp(name, "openStatus") == 0) g_openStatus = value;
  if (strcmp(name, "openNull") == 0) g_openNull = value;
  if (strcmp(name, "connect") == 0) g_connect = value;
  if (strcmp(name, "requestStatus") == 0) g_requestStatus = value;
  if (strcmp(name, "passes") == 0) g_passes = value;
  if (strcmp(name, "final") == 0) g_final = value;
  if (strcmp(name, "writeFile") == 0) g_writeFile = value;
}

/* Status and handle are set apart, so a test can have a null handle with status 0 (openNull alone)
   or with an error (openNull and openStatus). */
HICCONNECTION ICOpenInet(uint16_t* status) {
  Note("ICOpenInet");
  *status = (uint16_t)g_openStatus;
  return g_openNull ? NULL : (HICCONNECTION)&g_connection;
}
uint16_t ICSetConnectInfo(HICCONNECTION connection, int32_t mode) {
  (void)connection;
  Note("ICSetConnectInfo %d", (int)mode);
  return IC_OK;
}
uint16_t ICConnect(HICCONNECTION connection) {
  (void)connection;
  Note("ICConnect");
  return (uint16_t)g_connect;
}

/* The shared end of the three request entries. It clears the pass count and the cancel mark, so
   that one transfer does not affect the next, and fixes the reply's path, even when requestStatus
   makes the request fail with a null handle. */
static HICREQUEST Request(uint16_t* status, const char* dir, ICStatusCallback callback) {
  g_callback = callback;
  g_pass = 0;
  g_cancelled = 0;
  snprintf(g_received, sizeof g_received, "%s/trnFAKE01", dir);
  *status = (uint16_t)g_requestStatus;
  return g_requestStatus != 0 ? NULL : (HICREQUEST)&g_request;
}

HICREQUEST ICGetFileRequest(uint16_t* status, HICCONNECTION connection, const char* url, const char* dir,
                            ICStatusCallback callback, int32_t reserved) {
  (void)connection;
  Note("ICGetFileRequest %s %d", url, (int)reserved);
  return Request(status, dir, callback);
}
HICREQUEST ICSendFileRequest(uint16_t* status, HICCONNECTION connection, const char* url, const char* file,
                             const char* dir, ICStatusCallback callback, int32_t reserved) {
  (void)connection;
  Note("ICSendFileRequest %s %s %d", url, file, (int)reserved);
  return Request(status, dir, callback);
}
HICREQUEST ICSendDataRequest(uint16_t* status, HICCONNECTION connection, const char* url, const char* data,
                             uint32_t length, const char* dir, ICStatusCallback callback, int32_t reserved) {
  (void)connection;
  /* The data comes with a count and need not end in a zero, so the count limits what is printed. */
  Note("ICSendDataRequest %s %.*s %u %d", url, (int)length, data, (unsigned)length, (int)reserved);
  return Request(status, dir, callback);
}
uint16_t ICSetHTTPInfo(HICREQUEST request, int32_t a, int32_t b, int32_t value, int32_t c, int32_t d, int32_t n) {
  (void)request;
  Note("ICSetHTTPInfo %d %d %d %d %d %d", (int)a, (int)b, (int)value, (int)c, (int)d, (int)n);
  return IC_OK;
}
uint16_t ICSetSSLInfo(HICREQUEST request, int32_t a, int32_t b, int32_t n) {
  (void)request;
  Note("ICSetSSLInfo %d %d %d", (int)a, (int)b, (int)n);
  return IC_OK;
}
#ifndef FAKE_MISSING_ENTRIES
uint16_t ICAddTrustedRoot(HICREQUEST request, const unsigned char* der, uint32_t length, int32_t flag) {
  (void)request;
  /* Logs whether a certificate came, not its bytes: "null 0 1" without one, "root 4 1" for one of
     four bytes. */
  Note("ICAddTrustedRoot %s %u %d", der != NULL ? "root" : "null", (unsigned)length, (int)flag);
  return IC_OK;
}
#endif
uint16_t ICInitiate(HICCONNECTION connection, HICREQUEST request) {
  (void)connection;
  (void)request;
  Note("ICInitiate");
  /* The reply file is there from the start of the transfer. */
  FILE* file = g_writeFile ? fopen(g_received, "wb") : NULL;
  if (file != NULL) {
    fputs("reply", file);
    fclose(file);
  }
  return IC_OK;
}
/* One turn of the transfer, reported through the callback before this returns. The result is IC_OK
   even for a failed transfer, whose status is in the record; the record is a local, so it is valid
   only during the callback. */
uint16_t ICProcess(HICCONNECTION connection, uint32_t ms) {
  (void)connection;
  ICTransferStatus record;
  memset(&record, 0, sizeof record);
  /* With passes at 3, two calls report progress with sent 1 and 2, and the third finishes. After a
     cancel the next call finishes, whatever the count. Only the finishing call is logged, so the
     log does not depend on the number of passes. */
  if (g_cancelled || ++g_pass >= g_passes) {
    Note("ICProcess %u done", (unsigned)ms);
    record.status = (uint16_t)(g_cancelled ? IC_CANCELLED : g_final);
    record.file = g_received;
    g_callback(1, &record);
  } else {
    record.phase = IC_PHASE_UPLOADING;
    record.sent = (uint64_t)g_pass;
    g_callback(0, &record);
  }
  return IC_OK;
}
uint16_t ICCancel(HICCONNECTION connection, HICREQUEST request) {
  (void)connection;
  (void)request;
  /* Repeated cancels of one request leave a single line in the log; Request clears the mark for
     the next one. */
  if (!g_cancelled) Note("ICCancel");
  g_cancelled = 1;
  return IC_OK;
}
uint16_t ICCloseInet(HICCONNECTION connection) {
  (void)connection;
  Note("ICCloseInet");
  return IC_OK;
}

char* ICSBuildDDRequest(uint16_t* status, uint32_t* value, uint32_t count, const ICDDRequestItem* items,
                        const ICDDRequestHeader* header, const char* partial) {
  (void)status;
  (void)value;
  (void)items;
  (void)header;
  (void)partial;
  Note("ICSBuildDDRequest %u", (unsigned)count);
  /* A heap copy, because ICSFreeRequest passes the pointer to free. */
  return strdup("request");
}
ICDDReply* ICSUnpackDDReply(uint16_t* status, const char* replyFile, const char* partial, const char* dir,
                            int32_t reserved, uint32_t* value) {
  (void)status;
  (void)replyFile;
  (void)partial;
  (void)dir;
  (void)value;
  Note("ICSUnpackDDReply %d", (int)reserved);
  return calloc(1, sizeof(ICDDReply));
}
void ICSFreeDDReply(ICDDReply* reply) {
  Note("ICSFreeDDReply");
  free(reply);
}
void ICSFreeRequest(char* request) {
  Note("ICSFreeRequest %s", request);
  free(request);
}

uint16_t ICOpenUrl(const char* url) {
  Note("ICOpenUrl %s", url);
  return IC_OK;
}
uint16_t ICRunInternetSetup(void* parent, int32_t kind, int32_t a, int32_t full, const char* text, const char* help,
                            int32_t flag, const char* application) {
  (void)parent;
  Note("ICRunInternetSetup %d %d %d [%s] [%s] %d %s", (int)kind, (int)a, (int)full, text, help, (int)flag,
       application);
  return (uint16_t)g_setupResult;
}
uint16_t ICNeedReducedSetup(int32_t* needed) {
  Note("ICNeedReducedSetup");
  *needed = (int32_t)g_reducedNeeded;
  return IC_OK;
}
uint16_t ICNeedFullSetup(int32_t* needed) {
  Note("ICNeedFullSetup");
  *needed = (int32_t)g_fullNeeded;
  return IC_OK;
}
#ifndef FAKE_MISSING_ENTRIES
uint16_t GetBrowserType(char* buffer, int32_t size, int32_t* value) {
  Note("GetBrowserType %d %d", (int)size, (int)*value);
  /* A missing browser is an empty name with IC_OK, not an error status. */
  snprintf(buffer, (size_t)size, "%s", g_browser ? "xdg-open" : "");
  return IC_OK;
}
#endif

/* The text goes to the display function, if one is set, before this returns. The result 77 lets a
   test tell a passed-on library answer from a plain 0. */
uint16_t ICShowError(uint32_t status, void* parent, int32_t value) {
  (void)parent;
  Note("ICShowError %u %d", (unsigned)status, (int)value);
  char text[64];
  snprintf(text, sizeof text, "fake error %u", (unsigned)status);
  if (g_display != NULL) g_display(parent, text);
  return 77;
}
void ICSetMessageDisplay(ICMessageDisplay display) { g_display = display; }
