/* The data-download containers of the update server: the request text
 * ("DDREQ 1") the caller sends, and the reply file ("DDREP 1") whose
 * records are stored as files of their own (docs/formats.md). */
#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "efile/client/icinternal.h"

/* Builds the request text of a data download and unpacks the reply that comes back. The request
   grows line by line in one heap buffer, which the caller later releases. The reply is read in
   order: a header line, then that many raw bytes, until the closing line, with the bytes of a
   record going to a new file in the given folder. A failure part way undoes the work: files made
   so far are deleted and no reply is returned. Both entry points do nothing unless the status
   passed in is already IC_OK, so calls can be chained on one status. */
enum { kMaxRecords = 1000, kNameSize = 26 };

/* A name a file may be stored under: 1-25 characters of letters, digits,
 * '.', '_' and '-', and not "." or "..". */
static int IsPlainName(const char* name, size_t length) {
  if (length == 0 || length >= kNameSize) return 0;
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) return 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
          c == '-'))
      return 0;
  }
  return 1;
}

/* Appends formatted text to a growing buffer; 0 without memory. */
static int Append(char** text, size_t* used, size_t* room, const char* piece) {
  size_t n = strlen(piece);
  /* The extra 1 is room for the terminating NUL, which is copied each time but not counted in
     used. A first piece of 20 characters with no buffer yet gives (0 + 20 + 1) * 2 = 42 bytes. */
  if (*used + n + 1 > *room) {
    size_t grown = (*room + n + 1) * 2;
    char* bigger = realloc(*text, grown);
    /* The old buffer stays valid when realloc fails, and the caller still holds it and must free
       it. */
    if (bigger == NULL) return 0;
    *text = bigger;
    *room = grown;
  }
  memcpy(*text + *used, piece, n + 1);
  *used += n;
  return 1;
}

char* ICSBuildDDRequest(uint16_t* status, uint32_t* value, uint32_t count, const ICDDRequestItem* items,
                        const ICDDRequestHeader* header, const char* partial) {
  if (status == NULL || *status != IC_OK) return NULL;
  if (header == NULL || (count != 0 && items == NULL)) {
    *status = IC_BAD_ARGUMENT;
    return NULL;
  }
  char* text = NULL;
  size_t used = 0;
  size_t room = 0;
  char line[160];
  snprintf(line, sizeof line, "DDREQ 1\nheader %" PRIu32 " %" PRIu32 " %" PRIu32 " %" PRIu32 " %u\n",
           header->product, header->value1, header->value2, header->value3, (unsigned)header->value4);
  int ok = Append(&text, &used, &room, line);
  struct stat info;
  /* The resume line gives the size of the bytes already on disk. A missing partial file is no
     error: the request simply asks from the start. */
  if (ok && partial != NULL && stat(partial, &info) == 0 && S_ISREG(info.st_mode)) {
    snprintf(line, sizeof line, "resume %" PRIu64 "\n", (uint64_t)info.st_size);
    ok = Append(&text, &used, &room, line);
  }
  for (uint32_t i = 0; ok && i < count; ++i) {
    const ICDDRequestItem* item = &items[i];
    /* A name that fills its array without a NUL gives 26 here, which IsPlainName refuses, so
       nothing is read past the array. */
    size_t length = strnlen(item->name, kNameSize);
    if (!IsPlainName(item->name, length)) {
      free(text);
      *status = IC_BAD_NAME;
      return NULL;
    }
    snprintf(line, sizeof line, "item %" PRIu32 " %" PRIu32 " %u %u %.*s\n", item->kind, item->value,
             (unsigned)item->version, (unsigned)item->index, (int)length, item->name);
    ok = Append(&text, &used, &room, line);
  }
  ok = ok && Append(&text, &used, &room, "end\n");
  if (!ok) {
    free(text);
    *status = IC_NO_MEMORY;
    return NULL;
  }
  /* The length leaves out the terminating NUL. */
  if (value != NULL) *value = (uint32_t)used;
  return text;
}

void ICSFreeRequest(char* request) { free(request); }

/* Releases memory alone; the stored files stay on disk and belong to the caller. */
void ICSFreeDDReply(ICDDReply* reply) {
  if (reply == NULL) return;
  for (uint16_t i = 0; i < reply->count; ++i) free(reply->records[i].path);
  free(reply->records);
  free(reply);
}

/* Copies length bytes (all of them: UINT64_MAX) from one file to another;
 * 0 when fewer were there or a write failed. */
static int Copy(FILE* from, FILE* to, uint64_t length) {
  char buffer[65536];
  while (length > 0) {
    /* A length of 100000 is copied as 65536 and then 34464 bytes. */
    size_t want = length < sizeof buffer ? (size_t)length : sizeof buffer;
    size_t got = fread(buffer, 1, want, from);
    /* End of file is success when the whole file was asked for, and a shortfall when a length was
       given. */
    if (got == 0) return length == UINT64_MAX && !ferror(from);
    if (fwrite(buffer, 1, got, to) != got) return 0;
    if (length != UINT64_MAX) length -= got;
  }
  return 1;
}

/* Must run before ICSFreeDDReply, which frees the paths used here. */
static void RemoveStored(ICDDReply* reply) {
  for (uint16_t i = 0; i < reply->count; ++i)
    if (reply->records[i].path != NULL) unlink(reply->records[i].path);
}

/* One record: its header line read, its bytes stored in a new file. */
static uint16_t StoreRecord(FILE* in, const char* line, const char* partial, const char* dir,
                            ICDDReplyRecord* record) {
  unsigned code = 0;
  unsigned index = 0;
  uint64_t size = 0;
  char name[64] = "";
  int used = 0;
  /* %n records where parsing stopped without adding to the count of 4, so the last test can refuse
     a line with anything after the name. */
  if (sscanf(line, "record %u %u %" SCNu64 " %63s%n", &code, &index, &size, name, &used) != 4 || code > 0xFFFFu ||
      index > 0xFFFFu || (line[used] != '\n' && line[used] != '\0'))
    return IC_BAD_REPLY;
  /* Passing this check also bounds the name to 25 characters before it is copied into the record. */
  if (!IsPlainName(name, strlen(name))) return IC_BAD_NAME;
  record->code = (uint16_t)code;
  record->index = (uint16_t)index;
  memcpy(record->name, name, strlen(name) + 1);
  int fd = -1;
  record->path = icMakeReceiveFile(dir, &fd);
  if (record->path == NULL) return IC_FILE_ERROR;
  FILE* out = fdopen(fd, "wb");
  if (out == NULL) {
    close(fd);
    return IC_FILE_ERROR;
  }
  int ok = 1;
  if (partial != NULL) {
    FILE* earlier = fopen(partial, "rb");
    ok = earlier != NULL && Copy(earlier, out, UINT64_MAX);
    if (earlier != NULL) fclose(earlier);
  }
  /* The bytes are followed by a newline of their own: "record 1 0 5 a.txt", then "hello" and a
     newline. Taking it here leaves the next fgets at the start of a line. */
  int complete = ok && Copy(in, out, size) && fgetc(in) == '\n';
  /* fclose comes first in the expression so that the file is closed even after an earlier failure;
     it also reports bytes that could not be flushed. */
  ok = fclose(out) == 0 && ok;
  if (!ok) return IC_FILE_ERROR;
  return complete ? IC_OK : IC_BAD_REPLY;
}

ICDDReply* ICSUnpackDDReply(uint16_t* status, const char* replyFile, const char* partial, const char* dir,
                            int32_t reserved, uint32_t* value) {
  (void)reserved;
  if (status == NULL || *status != IC_OK) return NULL;
  if (replyFile == NULL || dir == NULL) {
    *status = IC_BAD_ARGUMENT;
    return NULL;
  }
  if (value != NULL) *value = 0;
  FILE* in = fopen(replyFile, "rb");
  if (in == NULL) {
    *status = IC_FILE_ERROR;
    return NULL;
  }
  ICDDReply* reply = calloc(1, sizeof *reply);
  /* Zeroed slots matter: a null path is how the loop below tells that a record made no file. */
  if (reply != NULL) reply->records = calloc(kMaxRecords, sizeof *reply->records);
  if (reply == NULL || reply->records == NULL) {
    fclose(in);
    free(reply);
    *status = IC_NO_MEMORY;
    return NULL;
  }
  char line[256];
  uint16_t result = IC_OK;
  int ended = 0;
  if (fgets(line, sizeof line, in) == NULL || strcmp(line, "DDREP 1\n") != 0) result = IC_BAD_REPLY;
  while (result == IC_OK && !ended) {
    if (fgets(line, sizeof line, in) == NULL) {
      result = IC_BAD_REPLY;
    } else if (strcmp(line, "end\n") == 0) {
      /* Tested before the limit, so exactly 1000 records followed by the end line are accepted. */
      ended = 1;
    } else if (reply->count == kMaxRecords) {
      result = IC_BAD_REPLY;
    } else {
      /* Only the first record continues a partial download. */
      result = StoreRecord(in, line, reply->count == 0 ? partial : NULL, dir, &reply->records[reply->count]);
      /* Counted even when StoreRecord failed after making its file, so that the cleanup below
         finds and deletes it. */
      if (reply->records[reply->count].path != NULL) ++reply->count;
    }
  }
  fclose(in);
  if (result != IC_OK) {
    RemoveStored(reply);
    ICSFreeDDReply(reply);
    *status = result;
    return NULL;
  }
  if (value != NULL) *value = reply->count;
  return reply;
}
