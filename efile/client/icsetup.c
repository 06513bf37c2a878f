/* The user's Internet setup (the program that opens web pages), opening
 * addresses with it, and the library's own messages. */
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "efile/client/icinternal.h"

/* Keeps the choice of a program for web pages in the settings file and starts it on an address or
   a local page. Setup stores a path under one key, and opening an address reads that key anew and
   checks the program again before starting it. Started programs are not waited for; their process
   ids sit in a small table that is cleaned at the next start. Error numbers become sentences that
   go to a display callback when one is set, and to stderr otherwise. */
extern char** environ;

static const char* const kSetup = "Setup";
static const char* const kBrowser = "Browser";
/* Where the desktop's opener is looked for; nothing is searched on PATH. */
static const char* const kOpeners[] = {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open", "/bin/xdg-open"};

/* Takes null, so the result of icReadSetting can be passed straight in. stat follows links, so a
   link to an executable file passes. */
static int IsProgram(const char* path) {
  struct stat info;
  return path != NULL && path[0] == '/' && stat(path, &info) == 0 && S_ISREG(info.st_mode) &&
         access(path, X_OK) == 0;
}

uint16_t ICNeedReducedSetup(int32_t* needed) {
  if (needed == NULL) return IC_BAD_ARGUMENT;
  *needed = 0; /* nothing of a reduced setup is ever needed here */
  return IC_OK;
}

/* Asks just whether a program is set; whether it can be run is tested when an address is opened. */
uint16_t ICNeedFullSetup(int32_t* needed) {
  if (needed == NULL) return IC_BAD_ARGUMENT;
  char* browser = icReadSetting(kSetup, kBrowser);
  *needed = browser == NULL || browser[0] == '\0';
  free(browser);
  return IC_OK;
}

uint16_t ICRunInternetSetup(void* parent, int32_t kind, int32_t reserved1, int32_t full, const char* text,
                            const char* helpFile, int32_t flag, const char* application) {
  (void)parent;
  (void)reserved1;
  (void)full;
  (void)helpFile;
  (void)flag;
  (void)application;
  /* Other kinds succeed without touching the settings. */
  if (kind != 0) return IC_OK;
  /* The program the user chose: kept when it is one that can be run. */
  if (text != NULL && text[0] != '\0')
    return !IsProgram(text) ? IC_NO_BROWSER : icWriteSetting(kSetup, kBrowser, text) ? IC_OK : IC_FILE_ERROR;
  /* The order of the list decides: the first opener that can be run is stored, and the later ones
     are not tried. */
  for (size_t i = 0; i < sizeof kOpeners / sizeof kOpeners[0]; ++i) {
    if (!IsProgram(kOpeners[i])) continue;
    return icWriteSetting(kSetup, kBrowser, kOpeners[i]) ? IC_OK : IC_FILE_ERROR;
  }
  return IC_NO_BROWSER;
}

uint16_t GetBrowserType(char* buffer, int32_t size, int32_t* value) {
  if (buffer == NULL || size <= 0) return IC_BAD_ARGUMENT;
  if (value != NULL) *value = 0;
  /* Emptied before the setting is read, so having no program set gives an empty name together with
     IC_OK. */
  buffer[0] = '\0';
  char* browser = icReadSetting(kSetup, kBrowser);
  if (browser == NULL) return IC_OK;
  const char* slash = strrchr(browser, '/');
  const char* name = slash != NULL ? slash + 1 : browser;
  /* Gives the last part of the path, cut to fit: "/usr/bin/xdg-open" gives "xdg-open", or "xdg"
     with a size of 4. */
  snprintf(buffer, (size_t)size, "%s", name);
  free(browser);
  return IC_OK;
}

/* A local page: a regular file inside the program's data folder, by its
 * real path; null for anything else. */
static char* LocalPage(const char* url) {
  const char* path = strncasecmp(url, "file://", 7) == 0 ? url + 7 : url;
  if (path[0] != '/') return NULL;
  char* folder = icDataFolder();
  char* realFolder = folder != NULL ? realpath(folder, NULL) : NULL;
  /* Resolving both paths takes out links and ".." before they are compared, so neither can lead a
     page out of the folder unnoticed. realpath gives null for a file that does not exist. */
  char* realFile = realpath(path, NULL);
  free(folder);
  char* page = NULL;
  struct stat info;
  if (realFolder != NULL && realFile != NULL && strlen(realFolder) > 1) {
    size_t n = strlen(realFolder);
    /* The slash test keeps out a neighbour with the same beginning: for the folder /d/calvarin,
       the file /d/calvarin2/x has "2" at that place. */
    if (strncmp(realFile, realFolder, n) == 0 && realFile[n] == '/' && stat(realFile, &info) == 0 &&
        S_ISREG(info.st_mode)) {
      page = realFile;
      /* The page now belongs to the caller; clearing this pointer keeps the free below from
         releasing it. */
      realFile = NULL;
    }
  }
  free(realFolder);
  free(realFile);
  return page;
}

/* Programs started and not yet reaped: each start collects those that
 * have ended. */
static pid_t g_started[16];

static void Reap(void) {
  /* With WNOHANG, waitpid gives 0 while the program still runs. Its pid or an error both mean
     there is nothing left to wait for, so the slot becomes free. */
  for (size_t i = 0; i < sizeof g_started / sizeof g_started[0]; ++i)
    if (g_started[i] > 0 && waitpid(g_started[i], NULL, WNOHANG) != 0) g_started[i] = 0;
}

static void Remember(pid_t pid) {
  for (size_t i = 0; i < sizeof g_started / sizeof g_started[0]; ++i) {
    if (g_started[i] == 0) {
      g_started[i] = pid;
      return;
    }
  }
}

uint16_t ICOpenUrl(const char* url) {
  if (url == NULL) return IC_BAD_ARGUMENT;
  char* target = NULL;
  if (strncasecmp(url, "https://", 8) == 0 || strncasecmp(url, "http://", 7) == 0) {
    /* Refuses blanks, control characters and DEL. The cast to unsigned keeps bytes from 0x80 up
       from comparing as negative, which would refuse them where char is signed. */
    for (const char* c = url; *c != '\0'; ++c)
      if ((unsigned char)*c <= ' ' || *c == 0x7f) return IC_BAD_URL;
    target = strdup(url);
    if (target == NULL) return IC_NO_MEMORY;
  } else if ((target = LocalPage(url)) == NULL) {
    return IC_BAD_URL;
  }
  char* browser = icReadSetting(kSetup, kBrowser);
  if (!IsProgram(browser)) {
    free(browser);
    free(target);
    return IC_NO_BROWSER;
  }
  /* Runs before the start so that slots of ended programs are free for the new one. */
  Reap();
  char* argv[] = {browser, target, NULL};
  pid_t pid = 0;
  /* The address is passed as a single argument with no shell between, so characters such as "&" in
     it have no special meaning. posix_spawn returns 0 or an error number, and the new process has
     its own copy of the arguments, so both strings can be freed at once. */
  int started = posix_spawn(&pid, browser, NULL, NULL, argv, environ);
  if (started == 0) Remember(pid);
  free(browser);
  free(target);
  return started == 0 ? IC_OK : IC_NO_BROWSER;
}

/* ---- Messages ------------------------------------------------------------ */
static ICMessageDisplay g_display = NULL;

/* Null brings back the output on stderr. */
void ICSetMessageDisplay(ICMessageDisplay display) { g_display = display; }

static const char* ErrorText(uint16_t status) {
  switch (status) {
    case IC_NO_BROWSER:
      return "No program to open web pages was found. Please run Internet Connection Setup from the Help menu.";
    case IC_NO_MEMORY:
      return "There is not enough memory to complete the Internet request.";
    case IC_BAD_ARGUMENT:
      return "The Internet request was incomplete and could not be made.";
    case IC_UNTRUSTED:
      return "The server's certificate could not be verified, or it was issued for another server. "
             "Nothing was sent.";
    case IC_FILE_ERROR:
      return "A file of the Internet request could not be read or written.";
    case IC_BAD_REPLY:
      return "The server's reply could not be read.";
    case IC_BAD_NAME:
      return "The server's reply named a file that cannot be stored.";
    default:
      /* Null tells ICShowError to use its general sentence with the number. */
      return NULL;
  }
}

uint16_t ICShowError(uint32_t status, void* parent, int32_t value) {
  (void)value;
  /* The low 16 bits hold the code: 0x10005 is shown as error 5. */
  const uint16_t code = (uint16_t)(status & 0xFFFFu);
  char text[256];
  const char* known = ErrorText(code);
  if (known != NULL)
    snprintf(text, sizeof text, "%s", known);
  else
    snprintf(text, sizeof text, "An Internet error has occurred (number %u). Please try again later.", code);
  if (g_display != NULL)
    g_display(parent, text);
  else
    fprintf(stderr, "%s\n", text);
  return IC_OK;
}
