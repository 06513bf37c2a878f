/* The printer device context object handed to a print library (such as
   "1040ZI.DLL"): the page's size and resolution, and the functions by which
   the library draws on the program's printer DC. The program's window
   system is linked into the program itself, so a loaded library cannot use
   the program's DC handles; it draws only through this object. Plain C, so
   that a library in any language can use it. Coordinates are dots of the
   printable area, from its top left corner. Every function answers nonzero
   on success. */
#ifndef CALVARIN_PRINT_LIBRARY_DC_H
#define CALVARIN_PRINT_LIBRARY_DC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zflPrintLibraryDC {
  int32_t size;        /* sizeof(zflPrintLibraryDC) */
  int32_t pageWidth;   /* the printable area, in dots */
  int32_t pageHeight;
  int32_t dotsPerInchX;
  int32_t dotsPerInchY;
  void* context;       /* the program's; handed back to every function */
  int (*startPage)(void* context);
  int (*endPage)(void* context);
  /* A font of the face, height in dots, bold when nonzero; it stays for the
     texts that follow. */
  int (*selectFont)(void* context, const char* face, int32_t height, int32_t bold);
  /* Text at (x, y), y its top; length bytes of text. */
  int (*textOut)(void* context, int32_t x, int32_t y, const char* text, int32_t length);
  /* A solid black rectangle: rules are thin ones. */
  int (*fillRect)(void* context, int32_t x, int32_t y, int32_t width, int32_t height);
} zflPrintLibraryDC;

/* The status record a print library reports through (20 bytes). */
typedef struct zfl1040ZIStatusRecordData {
  uint32_t typeWord;   /* the program's own */
  uint32_t reserved1;  /* 0 */
  uint32_t textTable;  /* the program keeps its result texts itself: 0 */
  uint32_t reserved2;  /* 0 */
  int16_t code;        /* the result code, 0 before every run */
  int16_t pad;
} zfl1040ZIStatusRecordData;

#ifdef __cplusplus
}
#endif

#endif
