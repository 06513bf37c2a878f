/* What the parts of the Internet-client library share; not installed. */
#ifndef ICINTERNAL_H
#define ICINTERNAL_H

#include "efile/client/fzrclient.h"

#ifdef __cplusplus
extern "C" {
#endif

/* a + "/" (unless a ends in one) + b + c (c may be null); null without
 * memory. */
char* icJoin(const char* a, const char* b, const char* c);
/* The user's configuration folder of the program, its data folder and the
 * settings file; null without HOME (or memory). */
char* icConfigFolder(void);
char* icDataFolder(void);
char* icSettingsPath(void);
/* A key's value (blanks trimmed), null when absent; free it. */
char* icReadSetting(const char* section, const char* key);
long icReadNumber(const char* section, const char* key, long fallback);
/* Writes the key (the section is made when missing); 0 on failure. */
int icWriteSetting(const char* section, const char* key, const char* value);
/* A new empty file "trnXXXXXX" (0600) in the folder; its path (free it),
 * null when it cannot be made. */
char* icMakeReceiveFile(const char* folder, int* descriptor);

#ifdef __cplusplus
}
#endif

#endif /* ICINTERNAL_H */
