/* The finance bridge library "OTTRAN98.DLL": the program's window onto the
   books of a finance program. This one reads GnuCash books (the compressed
   XML book and the SQLite book) and plays the personal-finance program
   (kind 0) or the accounting program (kind 1) over them.

   The entries keep plain C names; the program's binding maps the names it
   knows them by to these. Every argument is 32 bits wide (16-bit values
   widened without sign); handles are passed as unused intptr_t. The data
   entries answer arrays the library owns until the next call of the same
   entry or the end of the application session; the records are packed. */
#ifndef CALVARIN_IMPORT_BRIDGE_OTTRAN98_H
#define CALVARIN_IMPORT_BRIDGE_OTTRAN98_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
/* A category: an income or expense account of the book. */
typedef struct OtCategoryRecord {
  uint16_t number;
  uint8_t unused1[5];
  uint16_t parent; /* the parent account's category number, 0 at the top */
  uint8_t unused2[2];
  uint16_t taxLine; /* kind 0: the line times 16; kind 1: the line */
  uint8_t unused3[2];
  char name[26]; /* NUL-terminated when shorter */
} OtCategoryRecord;

typedef struct OtClassRecord {
  uint16_t number;
  uint8_t unused1[2];
  uint16_t second;
  uint8_t unused2[2];
  char name[16];
} OtClassRecord;

/* A transaction (kind 0) or an account's total (kind 1). */
typedef struct OtTransactionRecord {
  char name[53];
  uint32_t taxLine;
  uint32_t category;
  uint16_t classNumber;
  uint8_t unused1[2];
  char copy[16];
  char reference[31];
  uint16_t item;
  uint8_t unused2[2];
  double cents;
  uint32_t keep; /* sales: the cost, negated, in cents */
  uint32_t kind; /* 1 a transaction, 2 a sale */
  uint8_t date[4]; /* day, month, year - 1900 */
  uint16_t second;
  uint16_t word;
  uint8_t unused3[2];
} OtTransactionRecord;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(OtCategoryRecord) == 41, "the category record is 41 bytes");
static_assert(sizeof(OtClassRecord) == 24, "the class record is 24 bytes");
static_assert(sizeof(OtTransactionRecord) == 142, "the transaction record is 142 bytes");
#endif

#define OT_EXPORT __attribute__((visibility("default")))

OT_EXPORT int32_t OpenTaxSession(int32_t kind, int32_t version, intptr_t instance, intptr_t window);
OT_EXPORT int32_t CloseTaxSession(void);
/* 1 open, 0 no book (or one of another currency), -1 a book newer than
   this library reads, -2 a damaged book (a cut gzip stream, XML that does
   not parse), -3 a file that is no GnuCash book, -4 a book another process
   holds locked. A null path opens the current book of the kind. */
OT_EXPORT int32_t OpenApplicationSession(intptr_t window, const char* path);
OT_EXPORT int32_t CloseApplicationSession(void);
OT_EXPORT int32_t GetModificationTime(int32_t year);
OT_EXPORT int32_t GetApplicationFileName(char* buffer);
OT_EXPORT const OtTransactionRecord* GetApplicationData(int32_t beginDay, int32_t beginMonth, int32_t beginYear,
                                                        int32_t endDay, int32_t endMonth, int32_t endYear);
OT_EXPORT const OtCategoryRecord* GetCategoryData(void);
OT_EXPORT const OtClassRecord* GetClassData(void);
OT_EXPORT int32_t SetSCDNumForCategory(int32_t category, int32_t taxLine);
OT_EXPORT int32_t SetCategoryForTransaction(int32_t item, int32_t category, int32_t second, const char* reference);
OT_EXPORT int32_t SetClassForTransaction(int32_t item, int32_t classNumber, int32_t second, const char* reference);
OT_EXPORT int32_t AddCategory(const char* name, int32_t taxLine, int32_t third);
OT_EXPORT int32_t AddClass(const char* name, int32_t second);
OT_EXPORT int32_t ApplicationIsStillRunning(void);
OT_EXPORT int32_t VerifyTaxSession(void);
OT_EXPORT int32_t VerifyApplicationSession(void);
OT_EXPORT int32_t GetTransactionCount(void);
OT_EXPORT int32_t GetCategoryCount(void);
OT_EXPORT int32_t GetClassCount(void);
OT_EXPORT int32_t ZoomToItem(int32_t item, int32_t second, const char* reference);
OT_EXPORT int32_t GetCashOrAccrual(void);
OT_EXPORT int32_t SetCashOrAccrual(int32_t basis);
OT_EXPORT int32_t UpdateMaps(const char* path);
OT_EXPORT int32_t DidImportIn1994(void);
OT_EXPORT int32_t MergeAndUpdate(void);
OT_EXPORT int32_t ReMapSCD(int32_t taxLine, int32_t unused);
/* The release of the finance program this library plays for the kind: 7
   for the personal program, 6 for the accounting program. The program's
   detection reads it when no INI file of the products is present. */
OT_EXPORT int32_t GetProductVersion(int32_t kind);
/* Non-zero when the book's tax type (GnuCash's Edit > Tax Report Options,
   "F1040") names the form set; the book's form ("1040", "" when it names
   none) goes into bookForm. */
OT_EXPORT int32_t VerifyFormSetInfo(const char* formSet, char* bookForm, int32_t size);
/* The name the open book files its taxes under (GnuCash's Edit > Tax Report
   Options, "" when it names none) into the buffer of that size: 1, or 0
   without an open book. */
OT_EXPORT int32_t GetTaxName(char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
