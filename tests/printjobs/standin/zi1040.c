/* A stand-in "1040ZI.DLL" for the tests of the print library binding. It is
   not the 1040ZI filing format: it prints a condensed listing of the
   return's text export (each form's name, then each field's line number,
   name and value, in the export's order) through the printer device
   context object, and reports through the status record, the done word and
   the message buffer as the binding expects.

   Its answers come from the file named by CALVARIN_1040ZI_SCRIPT, lines of
   key=value:
     available=NAME,NAME  the form sets ISAVAILABLE answers yes for (* all)
     options=0            WOPTIONS answers 0 (stop)
     begin=N              the result code WBEGINPRINTING leaves
     code=N               the result code WDOPRINTING leaves
     done=0               WDOPRINTING leaves the done word 0
     message=TEXT         the text WDOPRINTING leaves in the buffer
     end=N                the result code WENDPRINTING leaves
     calls=PATH           every call is appended to that file, one a line
     fill=1               the message fills the whole buffer, no zero byte
   Built without WDOPRINTING when STANDIN_NO_DOPRINTING is defined. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "printing/jobs/zflPrintLibraryDC.h"

#define EXPORT __attribute__((visibility("default")))

typedef struct Script {
  char available[512];
  int options;
  int begin;
  int code;
  int done;
  char message[512];
  int end;
  char calls[1024];
  int fill;
} Script;

static void ReadScript(Script* s) {
  memset(s, 0, sizeof *s);
  strcpy(s->available, "*");
  s->options = 1;
  s->done = 1;
  const char* path = getenv("CALVARIN_1040ZI_SCRIPT");
  FILE* f = path != NULL ? fopen(path, "r") : NULL;
  if (f == NULL) return;
  char line[1024];
  while (fgets(line, sizeof line, f) != NULL) {
    line[strcspn(line, "\r\n")] = '\0';
    char* eq = strchr(line, '=');
    if (eq == NULL) continue;
    *eq = '\0';
    const char* value = eq + 1;
    if (strcmp(line, "available") == 0) snprintf(s->available, sizeof s->available, "%s", value);
    else if (strcmp(line, "options") == 0) s->options = atoi(value);
    else if (strcmp(line, "begin") == 0) s->begin = atoi(value);
    else if (strcmp(line, "code") == 0) s->code = atoi(value);
    else if (strcmp(line, "done") == 0) s->done = atoi(value);
    else if (strcmp(line, "message") == 0) snprintf(s->message, sizeof s->message, "%s", value);
    else if (strcmp(line, "end") == 0) s->end = atoi(value);
    else if (strcmp(line, "calls") == 0) snprintf(s->calls, sizeof s->calls, "%s", value);
    else if (strcmp(line, "fill") == 0) s->fill = atoi(value);
  }
  fclose(f);
}

static void Note(const Script* s, const char* call) {
  if (s->calls[0] == '\0') return;
  FILE* f = fopen(s->calls, "a");
  if (f == NULL) return;
  fprintf(f, "%s\n", call);
  fclose(f);
}

static zflPrintLibraryDC* g_dc = NULL;

EXPORT int16_t ISAVAILABLE(const char* name) {
  Script s;
  ReadScript(&s);
  Note(&s, "ISAVAILABLE");
  if (strcmp(s.available, "*") == 0) return 1;
  char list[514];
  snprintf(list, sizeof list, ",%s,", s.available);
  char wanted[256];
  snprintf(wanted, sizeof wanted, ",%s,", name != NULL ? name : "");
  return strstr(list, wanted) != NULL ? 1 : 0;
}

EXPORT int16_t WOPTIONS(zflPrintLibraryDC* dc) {
  Script s;
  ReadScript(&s);
  Note(&s, "WOPTIONS");
  (void)dc;
  return (int16_t)s.options;
}

EXPORT void WBEGINPRINTING(zfl1040ZIStatusRecordData* record, zflPrintLibraryDC* dc, int16_t flag, int32_t value) {
  Script s;
  ReadScript(&s);
  Note(&s, "WBEGINPRINTING");
  (void)flag;
  (void)value;
  g_dc = dc;
  record->code = (int16_t)s.begin;
}

/* The listing: one text line after another, a new page when the page is
   full. */
typedef struct Listing {
  zflPrintLibraryDC* dc;
  int32_t y;
  int32_t line;
  int page;
} Listing;

static void Line(Listing* l, const char* text, int bold) {
  zflPrintLibraryDC* dc = l->dc;
  if (!l->page || l->y + l->line > dc->pageHeight) {
    if (l->page) dc->endPage(dc->context);
    dc->startPage(dc->context);
    l->page = 1;
    l->y = l->line;
  }
  dc->selectFont(dc->context, "Liberation Sans", l->line * 4 / 5, bold);
  dc->textOut(dc->context, l->line, l->y, text, (int32_t)strlen(text));
  l->y += l->line;
}

static int PrintListing(zflPrintLibraryDC* dc, const char* path) {
  FILE* f = fopen(path, "r");
  if (f == NULL) return 0;
  Listing l = {dc, 0, dc->dotsPerInchY > 0 ? dc->dotsPerInchY / 6 : 12, 0};
  char line[2048];
  int header = 0;  /* the next line names a form */
  int fields = 0;  /* inside a form's field lines */
  while (fgets(line, sizeof line, f) != NULL) {
    line[strcspn(line, "\r\n")] = '\0';
    if (strcmp(line, "**") == 0) {
      header = 1;
      fields = 0;
      continue;
    }
    if (line[0] == '[') break;  /* the object counts follow the forms */
    if (header) {
      header = 0;
      char title[300];
      snprintf(title, sizeof title, "Form %s", line);
      char* serial = strrchr(title, '-');
      if (serial != NULL) *serial = '\0';
      Line(&l, title, 1);
      continue;
    }
    if (strcmp(line, "*") == 0) {
      fields = 1;
      continue;
    }
    if (!fields) continue;
    /* FIELD/number[-label/row]:type[ display]=value */
    char* slash = strchr(line, '/');
    char* eq = strchr(line, '=');
    if (slash == NULL || eq == NULL || slash > eq) continue;
    *slash = '\0';
    char out[2400];
    snprintf(out, sizeof out, "  line %d  %s  %s", atoi(slash + 1), line, eq + 1);
    Line(&l, out, 0);
  }
  fclose(f);
  if (l.page) dc->endPage(dc->context);
  return 1;
}

#ifndef STANDIN_NO_DOPRINTING
EXPORT void WDOPRINTING(zfl1040ZIStatusRecordData* record, const char* path, char* buffer, int32_t* done) {
  Script s;
  ReadScript(&s);
  struct stat st;
  char call[64];
  snprintf(call, sizeof call, "WDOPRINTING %o", stat(path, &st) == 0 ? (unsigned)(st.st_mode & 0777) : 0u);
  Note(&s, call);
  record->code = (int16_t)s.code;
  if (s.code == 0 && g_dc != NULL && !PrintListing(g_dc, path)) record->code = 11;
  if (s.fill) {
    memset(buffer, 'x', 260);
  } else {
    snprintf(buffer, 260, "%s", s.message);
  }
  *done = s.code == 0 && record->code == 0 ? s.done : 0;
}
#endif

EXPORT void WENDPRINTING(zfl1040ZIStatusRecordData* record) {
  Script s;
  ReadScript(&s);
  Note(&s, "WENDPRINTING");
  g_dc = NULL;
  if (s.end != 0) record->code = (int16_t)s.end;
}
