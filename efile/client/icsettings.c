/* The library's settings file "hvtic.ini" in the user's configuration
 * folder, and the program's data folder: small readers and one writer of
 * INI keys, with no dependency on the program. */
#include "efile/client/icinternal.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

/* $VARIABLE/calvarin when the variable holds an absolute path, else
 * $HOME/underHome/calvarin; null without either (or out of memory). */
static char* UserFolder(const char* variable, const char* underHome) {
  /* An unset, empty or relative variable falls through to HOME: with HOME=/home/user and ".config"
     the result is /home/user/.config/calvarin. */
  const char* base = getenv(variable);
  char* folder = NULL;
  if (base != NULL && base[0] == '/') {
    folder = icJoin(base, "calvarin", NULL);
  } else {
    const char* home = getenv("HOME");
    if (home == NULL || home[0] != '/') return NULL;
    char* under = icJoin(home, underHome, NULL);
    if (under == NULL) return NULL;
    folder = icJoin(under, "calvarin", NULL);
    free(under);
  }
  return folder;
}

char* icConfigFolder(void) { return UserFolder("XDG_CONFIG_HOME", ".config"); }

char* icDataFolder(void) { return UserFolder("XDG_DATA_HOME", ".local/share"); }

/* The caller frees the path. */
char* icSettingsPath(void) {
  char* folder = icConfigFolder();
  if (folder == NULL) return NULL;
  char* path = icJoin(folder, "hvtic.ini", NULL);
  free(folder);
  return path;
}

char* icJoin(const char* a, const char* b, const char* c) {
  size_t la = strlen(a);
  size_t lb = strlen(b);
  size_t lc = c != NULL ? strlen(c) : 0;
  /* The two extra bytes are for the slash and the NUL; when a already ends in a slash, one stays
     unused. */
  char* out = malloc(la + 1 + lb + lc + 1);
  if (out == NULL) return NULL;
  memcpy(out, a, la);
  size_t at = la;
  /* "/a", "b" and ".c" give "/a/b.c": the slash goes between a and b, while c follows b directly.
     An empty a also gets the slash, which makes the result absolute. */
  if (la == 0 || a[la - 1] != '/') out[at++] = '/';
  memcpy(out + at, b, lb);
  at += lb;
  if (c != NULL) memcpy(out + at, c, lc);
  out[at + lc] = '\0';
  return out;
}

/* The text between two positions with blanks around it taken off. */
static void Trim(const char** begin, const char** end) {
  while (*begin < *end && (**begin == ' ' || **begin == '\t')) ++*begin;
  while (*end > *begin && ((*end)[-1] == ' ' || (*end)[-1] == '\t' || (*end)[-1] == '\r')) --*end;
}

/* Compares without regard to case. The range is not NUL-terminated, so its length is checked
   first; otherwise a name that merely starts the same would match. */
static int SameName(const char* begin, const char* end, const char* name) {
  size_t n = (size_t)(end - begin);
  return strlen(name) == n && strncasecmp(begin, name, n) == 0;
}

/* The first matching key wins, and a key with nothing after its "=" gives an empty string, not
   null. */
char* icReadSetting(const char* section, const char* key) {
  char* path = icSettingsPath();
  if (path == NULL) return NULL;
  FILE* file = fopen(path, "r");
  free(path);
  if (file == NULL) return NULL;
  char line[1024];
  int inSection = 0;
  char* value = NULL;
  while (value == NULL && fgets(line, sizeof line, file) != NULL) {
    const char* begin = line;
    const char* end = line + strcspn(line, "\n");
    Trim(&begin, &end);
    if (begin < end && *begin == '[') {
      const char* close = memchr(begin, ']', (size_t)(end - begin));
      /* A header without "]" ends the current section. Blanks inside the brackets count as part of
         the name, so "[ Setup ]" is not "Setup". */
      inSection = close != NULL && SameName(begin + 1, close, section);
      continue;
    }
    /* Splits at the first "=", so a value may hold more of them: "a=b=c" is key "a" with value
       "b=c". */
    const char* equals = memchr(begin, '=', (size_t)(end - begin));
    if (!inSection || equals == NULL) continue;
    const char* keyEnd = equals;
    Trim(&begin, &keyEnd);
    if (!SameName(begin, keyEnd, key)) continue;
    const char* text = equals + 1;
    Trim(&text, &end);
    value = strndup(text, (size_t)(end - text));
  }
  fclose(file);
  return value;
}

long icReadNumber(const char* section, const char* key, long fallback) {
  char* text = icReadSetting(section, key);
  if (text == NULL) return fallback;
  char* end = NULL;
  long number = strtol(text, &end, 10);
  /* The whole value must be a number: "60" gives 60, while "60s" and an empty value give the
     fallback. */
  long result = (end != text && *end == '\0') ? number : fallback;
  free(text);
  return result;
}

/* Makes the folder and its parent (the configuration folder sits one level
 * below the user's). */
static int MakeFolder(const char* folder) {
  char* parent = strdup(folder);
  if (parent == NULL) return 0;
  char* cut = strrchr(parent, '/');
  /* With the only slash at the start, the parent is the root folder, which needs no making. */
  if (cut != NULL && cut != parent) {
    *cut = '\0';
    /* An existing folder is the usual case and counts as success. */
    if (mkdir(parent, 0700) != 0 && errno != EEXIST) {
      free(parent);
      return 0;
    }
  }
  free(parent);
  return mkdir(folder, 0700) == 0 || errno == EEXIST;
}

/* Copies the settings to a temporary file with the one key changed, then renames it over the old
   file, so a failed write leaves the old settings in place. */
int icWriteSetting(const char* section, const char* key, const char* value) {
  char* folder = icConfigFolder();
  if (folder == NULL) return 0;
  int made = MakeFolder(folder);
  free(folder);
  char* path = icSettingsPath();
  if (!made || path == NULL) {
    free(path);
    return 0;
  }
  /* Beside the settings file: its name and ".new" (a join would make it a
   * folder's entry and the write would never succeed). */
  char* temporary = path != NULL ? malloc(strlen(path) + sizeof ".new") : NULL;
  if (temporary != NULL) {
    /* sizeof ".new" is 5, its NUL included, so both copies fit exactly. */
    strcpy(temporary, path);
    strcat(temporary, ".new");
  }
  FILE* in = fopen(path, "r");
  FILE* out = temporary != NULL ? fopen(temporary, "w") : NULL;
  if (out == NULL) {
    if (in != NULL) fclose(in);
    free(temporary);
    free(path);
    return 0;
  }
  char line[1024];
  int inSection = 0;
  int sectionSeen = 0;
  int written = 0;
  /* Without a settings file yet, in is null and the loop is skipped; the code after it then writes
     the section and the key. */
  while (in != NULL && fgets(line, sizeof line, in) != NULL) {
    const char* begin = line;
    const char* end = line + strcspn(line, "\n");
    Trim(&begin, &end);
    if (begin < end && *begin == '[') {
      /* The wanted section ends here without the key, so the key goes in before the next header is
         copied. */
      if (inSection && !written) {
        fprintf(out, "%s=%s\n", key, value);
        written = 1;
      }
      const char* close = memchr(begin, ']', (size_t)(end - begin));
      inSection = close != NULL && SameName(begin + 1, close, section);
      sectionSeen |= inSection;
    } else if (inSection && !written) {
      const char* equals = memchr(begin, '=', (size_t)(end - begin));
      const char* keyEnd = equals;
      /* Trim moves the two pointers and leaves line as it was, so a line that is not replaced is
         copied out with its blanks. */
      if (equals != NULL) Trim(&begin, &keyEnd);
      if (equals != NULL && SameName(begin, keyEnd, key)) {
        fprintf(out, "%s=%s\n", key, value);
        written = 1;
        /* Skips the copy below, so the new line takes the place of the old one. Later duplicates
           of the key stay, but icReadSetting stops at the first. */
        continue;
      }
    }
    fputs(line, out);
    /* A last line without a newline gets one, or the key added after the loop would run on from
       it. */
    if (strchr(line, '\n') == NULL) fputc('\n', out);
  }
  /* If the section was seen and the key is still not written, that section is the last one in the
     file, so appending the key lands inside it. */
  if (!written) {
    if (!sectionSeen) fprintf(out, "[%s]\n", section);
    fprintf(out, "%s=%s\n", key, value);
  }
  if (in != NULL) fclose(in);
  /* The file is closed before the rename so that a failed flush keeps the old settings. */
  int ok = fclose(out) == 0 && rename(temporary, path) == 0;
  if (!ok) remove(temporary);
  free(temporary);
  free(path);
  return ok;
}
