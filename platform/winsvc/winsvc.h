// System services of the platform layer: the clipboard, dropped files, a
// read-only registry, code libraries loaded by name, version information of
// our modules, font files, sounds, starting programs and opening addresses,
// printer devices whose pages become PDF files, the Open and Save dialogs,
// and the media window that plays video clips.
// Profile (INI) files are in profile.h.
//
// Failures are answered the Windows way (a null handle, FALSE, an error
// number); the reason of the last failure is kept for GetLastError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wincore/wincore.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrversion.h"
#include "platform/winini/profile.h"

// ---- Errors ----------------------------------------------------------------
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_BAD_FORMAT = 11;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_CANCELLED = 1223;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
inline constexpr DWORD ERROR_PRINT_CANCELLED = 63;
DWORD GetLastError();
void SetLastError(DWORD error);

// ---- Presentation ----------------------------------------------------------
// True once the on-screen host runs (winhost): the clipboard is then the
// system's and sounds are played. Headless runs keep both in the program.
bool wsIsShown();
void wsSetShown(bool shown);

// ---- Clipboard (text) ------------------------------------------------------
// One program-wide clipboard; while shown, the text goes to and comes from
// the system clipboard (through the control layer's clipboard hook, which
// the host installs). Text is UTF-8.
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_UNICODETEXT = 13;
// Opens the clipboard for the window (null: the program); FALSE while it is
// open already.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Empties the clipboard; the clipboard must be open.
BOOL EmptyClipboard();
// Only text formats are held: CF_TEXT, CF_OEMTEXT and CF_UNICODETEXT all
// stand for the one UTF-8 text.
BOOL IsClipboardFormatAvailable(UINT format);
// Sets or reads the text; the clipboard must be open. Reading answers FALSE
// when there is no text.
BOOL wsSetClipboardText(const std::string& text);
BOOL wsGetClipboardText(std::string* text);

// ---- Dropped files ---------------------------------------------------------
// A window that accepts files gets WM_DROPFILES (wParam: the drop handle)
// posted when files are dropped on it. The handle names a list held by this
// layer until DragFinish; a finished or unknown handle is refused.
struct wsDrop;
using HDROP = wsDrop*;
void DragAcceptFiles(HWND hwnd, BOOL accept);
bool wsAcceptsFiles(HWND hwnd);
// index 0xFFFFFFFF: the number of files. Otherwise copies file index into
// buffer (cut to size - 1 bytes) and answers its length; buffer null: the
// length alone; 0 for a bad index or handle.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// The drop point in the client coordinates of the window; TRUE when it lies
// in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);
// Drops files at a screen point (the host and tests): the deepest window under
// it that accepts files, or its nearest ancestor that does, gets WM_DROPFILES
// posted. Answers the window, or null when none accepts files (nothing is
// posted and no handle is made).
HWND wsDropFiles(const std::vector<std::string>& paths, POINT screen);
// Drops still held (tests: a handler that forgets DragFinish).
std::size_t wsLiveDrops();

// ---- Registry, read only ---------------------------------------------------
// Keys and values come from one file, "registry.ini" in the per-user
// configuration directory (see docs/formats.md), absent by default, so that
// every key is missing. A section names a key by its full path from a root
// ("[HKEY_LOCAL_MACHINE\Software\Maker\Product]"); its lines are string
// values ("name=text"; "@" names the key's default value). Names match
// without regard to case; every key on the path of a section exists.
struct wsKey;
using HKEY = wsKey*;
// The root keys are fixed handles, never followed as pointers.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u));
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD KEY_READ = 0x20019;
// Replaces the file the registry is read from (tests); empty: the default.
void wsSetRegistryFile(const std::string& path);
// Answer ERROR_SUCCESS or an error number. A sub-key path may hold several
// components separated by backslashes; null or empty opens the key again.
long RegOpenKey(HKEY key, const char* subKey, HKEY* result);
long RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, DWORD access, HKEY* result);
long RegCloseKey(HKEY key);
// A string value (type REG_SZ) with its terminating zero; null name: the
// default value. ERROR_MORE_DATA (and the size needed) when it does not fit.
long RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);
// The name of sub-key index (direct sub-keys in file order).
long RegEnumKey(HKEY key, DWORD index, char* name, DWORD size);

// ---- Code libraries --------------------------------------------------------
// Libraries are our own ELF shared libraries in the program's library
// directory (the executable's directory unless set). A name is a bare file
// name matched there without regard to case ("1040ZI.DLL" finds
// "1040zi.dll"), or an absolute path inside that directory; nothing else is
// loaded, and no search path is ever consulted.
struct wsLibrary;
using HLIBRARY = wsLibrary*;
using FARPROC = void (*)();
std::string wsGetLibraryDirectory();
void wsSetLibraryDirectory(const std::string& directory);
// Loads (or counts again) a library: null with ERROR_MOD_NOT_FOUND when no
// file matches, ERROR_ACCESS_DENIED for a name outside the directory,
// ERROR_BAD_EXE_FORMAT when the file is no loadable library.
HLIBRARY LoadLibrary(const char* name);
BOOL FreeLibrary(HLIBRARY library);
// An entry by name; null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HLIBRARY library, const char* entry);
template <typename F>
F wsGetProc(HLIBRARY library, const char* entry) {
  return reinterpret_cast<F>(GetProcAddress(library, entry));
}
// The absolute path a loaded library came from.
std::string wsLibraryPath(HLIBRARY library);
// A resource-only library: the file found as LoadLibrary finds it, opened as
// a resource module (a .res file; free it with FreeResourceModule). Null
// with the error of the search, or ERROR_BAD_EXE_FORMAT when the file holds
// no resources.
HINSTANCE wsLoadResourceLibrary(const char* name);

// ---- Version information of our modules --------------------------------
// The version resource of a resource module file (a .res file). The buffer
// that GetFileVersionInfo fills holds the fixed file information first, so
// that VerQueryValue of "\" gives a VS_FIXEDFILEINFO (other sub-blocks are
// not offered: wrLoadVersionInfo reads the whole resource).
DWORD GetFileVersionInfoSize(const char* path, DWORD* handle);
BOOL GetFileVersionInfo(const char* path, DWORD handle, DWORD size, void* buffer);
BOOL VerQueryValue(const void* block, const char* subBlock, void** value, UINT* length);

// ---- Fonts -----------------------------------------------------------------
// Adds the faces of a font file (TrueType or OpenType) for the program's run
// time; answers the number of faces added (0 on failure). Each added family
// can then be asked for by its name. Adding a file again counts it again.
int AddFontResource(const char* path);
BOOL RemoveFontResource(const char* path);
inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
inline constexpr DWORD DEVICE_FONTTYPE = 0x0002;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
inline constexpr int LF_FULLFACESIZE = 64;
struct ENUMLOGFONT {
  LOGFONT elfLogFont;
  char elfFullName[LF_FULLFACESIZE] = {};  // family and style: "Liberation Sans Bold"
  char elfStyle[LF_FACESIZE] = {};
};
// Calls proc for every style of every family (family null) or of the family
// (after the substitution of Windows names); a zero answer stops and is
// answered. Answers 1 when the enumeration ran to its end, and also when
// there was nothing to enumerate.
using FONTENUMPROC = std::function<int(const ENUMLOGFONT*, const TEXTMETRIC*, DWORD fontType, LPARAM)>;
int EnumFontFamilies(HDC dc, const char* family, const FONTENUMPROC& proc, LPARAM lParam);

// ---- Sounds ----------------------------------------------------------------
inline constexpr DWORD SND_SYNC = 0x0000;
inline constexpr DWORD SND_ASYNC = 0x0001;
inline constexpr DWORD SND_NODEFAULT = 0x0002;
inline constexpr DWORD SND_MEMORY = 0x0004;
inline constexpr DWORD SND_LOOP = 0x0008;
inline constexpr DWORD SND_NOSTOP = 0x0010;
inline constexpr DWORD SND_PURGE = 0x0040;
inline constexpr DWORD SND_FILENAME = 0x00020000;
inline constexpr DWORD SND_RESOURCE = 0x00040004;
// Plays a wave sound: the bytes of a WAVE file (SND_MEMORY), a "WAVE"
// resource of a module (SND_RESOURCE; sound is the resource name as text or
// a MAKEINTRESOURCE number), or a file (SND_FILENAME). A null sound stops the
// sound playing. The sound is checked (a RIFF "WAVE" with PCM data) and then
// played while shown, or not at all when headless; FALSE when it cannot be
// read or is not a supported wave.
BOOL PlaySound(const void* sound, HMODULE module, DWORD flags);
// The last sound accepted, by its byte count (tests).
std::size_t wsLastSoundBytes();

// ---- Starting programs and opening addresses -----------------------------
// Runs a program without a shell: the command line is split into arguments
// (blanks separate them; double quotes group), and the first names the
// program: an absolute path, or a bare name matched without regard to case
// in the program's directory; nothing is looked up on a search path. Answers
// a value above 31 on success, else ERROR_FILE_NOT_FOUND (2),
// ERROR_PATH_NOT_FOUND (3) or ERROR_BAD_FORMAT (11).
UINT WinExec(const char* commandLine, UINT show);
// The same with the arguments given one by one.
UINT wsRunProgram(const std::vector<std::string>& argv);
// The full path of the program of that name (no "/" in it) in the first
// folder of $PATH that holds it as an executable file, or empty.
std::string wsFindProgramOnPath(const char* name);
// Opens an http, https or mailto address in the user's program for it (the
// desktop's, while shown); other schemes (javascript:, ...) are refused, and
// so is a file: address unless it names a page that the program noted as
// written by itself in its data directory (wsNoteWrittenPage), so that an
// address read from a setting can never open or run a local file. Headless
// runs
// give the address to the opener hook when one is set (tests), else refuse.
// Answers TRUE when it was handed on.
BOOL wsOpenUrl(const char* url);
using wsUrlOpener = std::function<bool(const std::string&)>;
// The program's data directory (the user's data directory unless set;
// setting it forgets the pages noted).
std::string wsGetDataDirectory();
void wsSetDataDirectory(const std::string& directory);
// Notes a file the program has just written in its data directory as one
// that a file: address may open; FALSE (nothing noted) for a path that is
// not a regular file inside that directory.
BOOL wsNoteWrittenPage(const char* path);
wsUrlOpener wsSetUrlOpener(wsUrlOpener opener);
// Runs programs for tests instead of starting them; answers the WinExec value.
using wsProgramRunner = std::function<UINT(const std::vector<std::string>&)>;
wsProgramRunner wsSetProgramRunner(wsProgramRunner runner);

// ---- Printers --------------------------------------------------------------
// One printer: "Calvarin PDF", driver "PDF", whose documents become PDF files
// through Qt's PDF writer. Pages are drawn by the drawing layer on a page
// surface at the printer's resolution, and the printer DC keeps a record of
// each page's drawing steps (texts with their fonts and advances, solid
// rectangles, lines, blitted pixels). At EndPage the record becomes the
// page's content: texts as text in embedded subsets of the bundled fonts at
// their device positions, rectangles and lines as vector paths, blitted
// pixels as lossless images. A page the record cannot describe (rotated
// text), a page of a banding profile or of a profile with ImagePages=1 is
// written as one lossless image of the page surface.
//
// The printer profile "printers.ini" [Calvarin PDF] (in the configuration
// directory) describes the printer; every key is optional:
//   Installed=0          there is no printer: no default printer, CreateDC
//                        and OpenPrinter fail, the setup dialog finds none
//   Resolution=300       dots per inch when the DEVMODE asks for none
//   OffsetX=, OffsetY=   the physical offsets, in hundredths of an inch; the
//                        printable area is the paper less twice each
//   Bands=N              a banding printer (RC_BANDING): NEXTBAND gives the
//                        page as N stripes from the top; its pages are images
//   BandInfo=1           the BANDINFO escape is offered
//   PatternRects=1       the DRAWPATTERNRECT escape is offered
//   DriverVersion=1      what the DRIVERVERSION escape answers
//   ImagePages=0         1 writes every page as one lossless image
inline constexpr const char* wsPdfPrinterName = "Calvarin PDF";
inline constexpr const char* wsPdfDriverName = "PDF";
inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;

inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr DWORD DM_TTOPTION = 0x00004000;
inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_LEGAL = 5;
inline constexpr short DMPAPER_A4 = 9;
inline constexpr short DMRES_DRAFT = -1;
inline constexpr short DMRES_LOW = -2;
inline constexpr short DMRES_MEDIUM = -3;
inline constexpr short DMRES_HIGH = -4;
inline constexpr short DMTT_BITMAP = 1;
inline constexpr short DMTT_DOWNLOAD = 2;

// The fields the program reads and sets; paper sizes in tenths of a
// millimetre, print quality a DMRES_ value or dots per inch.
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME] = {};
  WORD dmSpecVersion = 0x0400;
  WORD dmDriverVersion = 1;
  WORD dmSize = 0;
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperSize = DMPAPER_LETTER;
  short dmPaperLength = 0;
  short dmPaperWidth = 0;
  short dmScale = 100;
  short dmCopies = 1;
  short dmDefaultSource = 0;
  short dmPrintQuality = 0;
  short dmColor = 1;
  short dmDuplex = 1;
  short dmYResolution = 0;
  short dmTTOption = DMTT_DOWNLOAD;
  char dmFormName[CCHFORMNAME] = {};
};

struct DOCINFO {
  int cbSize = sizeof(DOCINFO);
  const char* lpszDocName = nullptr;
  const char* lpszOutput = nullptr;  // the PDF file; null: a new file in the print directory
  const char* lpszDatatype = nullptr;
  DWORD fwType = 0;
};

// The printer's resolution (dots per inch) when the DEVMODE gives none:
// 300, or what the printer profile "printers.ini" [Calvarin PDF] Resolution
// sets. Draft, low and medium quality print at 75, 150 and 300.
inline constexpr int wsDefaultPrinterDpi = 300;

// The default printer's names.
BOOL wsGetDefaultPrinter(std::string* device, std::string* driver, std::string* port);
// Where documents without an output file go: "<data directory>/print"
// (made private to the user), unless set (tests).
std::string wsGetPrintDirectory();
void wsSetPrintDirectory(const std::string& directory);

// A printer DC for the device (the driver and port names are not checked;
// the device must be the PDF printer, else null with
// ERROR_INVALID_PRINTER_NAME). The DEVMODE, when given, is copied. DeleteDC
// ends a document still open as if aborted.
HDC CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* devMode);
// An information context: the same answers, no drawing.
HDC CreateIC(const char* driver, const char* device, const char* port, const DEVMODE* devMode);
// Applies a new DEVMODE (orientation, paper, quality) to a printer DC; the
// page being drawn keeps its size, the next page takes the new one.
HDC ResetDC(HDC dc, const DEVMODE* devMode);
bool wsIsPrinterDC(HDC dc);

// Printing. StartDoc answers a job number above 0; StartPage makes a fresh
// white page; EndPage adds it to the document; EndDoc writes the PDF file
// (atomically) and AbortDoc drops it. Each answers SP_ERROR (-1) when out
// of order, and the abort procedure (when set) runs in StartPage and EndPage
// with the job: a zero answer aborts the document and answers SP_APPABORT.
inline constexpr int SP_ERROR = -1;
inline constexpr int SP_APPABORT = -2;
inline constexpr int SP_USERABORT = -3;
inline constexpr int SP_OUTOFDISK = -4;
using ABORTPROC = std::function<BOOL(HDC, int)>;
int SetAbortProc(HDC dc, ABORTPROC proc);
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
// The path of the PDF file the last EndDoc of the DC wrote (tests).
std::string wsLastPrintedFile(HDC dc);

// The page record: each drawing step of a page in device units (dots of the
// printable area), the band it was drawn in and the escape that made it.
struct wsPageOp {
  wgDrawStep step;
  int band = 0;    // 0-based band of a banding printer (0 otherwise)
  int escape = 0;  // DRAWPATTERNRECT for the fill that escape made, else 0
};
struct wsPageRecord {
  int width = 0;   // the printable area in dots
  int height = 0;
  int dpi = 0;
  int bands = 0;   // the non-empty bands NEXTBAND gave
  bool picture = false;  // written as one image
  std::vector<wsPageOp> ops;
};
// The record of page `page` (0 first) of the DC's document in progress or,
// after EndDoc, of its last document; false when there is no such page.
bool wsGetPageRecord(HDC dc, int page, wsPageRecord* record);
// Opens a PDF file the printer wrote in the desktop's viewer (through the
// address opener of wsSetUrlOpener when one is set). Only PDF files inside
// the print directory are opened; FALSE for any other path.
BOOL wsOpenPrintedFile(const char* path);

// Device capabilities of printer DCs besides those of wingdi.h (which
// printer DCs answer with the printer's values: HORZRES and VERTRES the
// printable area, LOGPIXELSX/Y the resolution, RASTERCAPS).
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int RC_BANDING = 2;
// The printer's own capabilities (GetDeviceCaps of a printer DC); -1 for an
// index the printer leaves to the drawing layer.
int wsPrinterDeviceCaps(HDC dc, int index);

// Escapes. NEXTBAND gives the whole page as one band, then an empty band
// (a banding profile: its stripes, then an empty band); BANDINFO says text
// and graphics are in every band; DRAWPATTERNRECT fills a rectangle (style
// 0 black, 1 white, 2 a grey of the given percentage); DRIVERVERSION answers
// the profile's driver version; QUERYESCSUPPORT answers 1 for those the
// profile offers and for itself, 0 otherwise.
inline constexpr int DRIVERVERSION = 2;
inline constexpr int NEXTBAND = 3;
inline constexpr int QUERYESCSUPPORT = 8;
inline constexpr int BANDINFO = 24;
inline constexpr int DRAWPATTERNRECT = 25;
struct BANDINFOSTRUCT {
  BOOL fGraphics = TRUE;
  BOOL fText = TRUE;
  RECT rcGraphics;
};
struct DRAWPATRECT {
  POINT ptPosition;  // logical coordinates
  POINT ptSize;
  WORD wStyle = 0;
  WORD wPattern = 0;  // grey percentage for style 2
};
// in is the escape's input (an int escape number for QUERYESCSUPPORT, a
// DRAWPATRECT); out receives a RECT (NEXTBAND) or a BANDINFOSTRUCT. Answers
// above 0 on success, 0 for an escape not offered, below 0 on failure.
int ExtEscape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out);
int Escape(HDC dc, int escape, int inSize, const void* in, void* out);

// The spooler's view of the printer.
struct wsPrinter;
using HANDLE_PRINTER = wsPrinter*;
struct PRINTER_INFO_2 {
  const char* pPrinterName = nullptr;
  const char* pPortName = nullptr;
  const char* pDriverName = nullptr;
  DEVMODE* pDevMode = nullptr;
};
struct PRINTER_INFO_5 {
  const char* pPrinterName = nullptr;
  const char* pPortName = nullptr;
};
struct DRIVER_INFO_2 {
  DWORD cVersion = 0;
  const char* pName = nullptr;
  const char* pDriverPath = nullptr;
};
BOOL OpenPrinter(const char* name, HANDLE_PRINTER* printer, const void* defaults);
BOOL ClosePrinter(HANDLE_PRINTER printer);
// Levels 2 and 5 (the strings live in buffer); needed answers the bytes
// needed; FALSE with ERROR_INSUFFICIENT_BUFFER when buffer is too small.
BOOL GetPrinter(HANDLE_PRINTER printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);
BOOL GetPrinterDriver(HANDLE_PRINTER printer, const char* environment, DWORD level, BYTE* buffer,
                      DWORD size, DWORD* needed);
inline constexpr DWORD DM_OUT_BUFFER = 2;
inline constexpr DWORD DM_IN_BUFFER = 8;
// mode 0: answers the size of the DEVMODE; DM_OUT_BUFFER: copies the
// printer's current DEVMODE (merged with in when DM_IN_BUFFER) into out.
// IDOK on success, below 0 on failure.
long DocumentProperties(HWND hwnd, HANDLE_PRINTER printer, const char* device, DEVMODE* out,
                        const DEVMODE* in, DWORD mode);
BOOL EnumPrinterNames(std::vector<std::string>* names);

// ---- Global memory blocks ---------------------------------------------------
// Moveable blocks behind a handle (the DEVMODE and DEVNAMES of the print
// dialogs); the handle is validated, GlobalFree answers null on success.
struct wsGlobalBlock;
using HGLOBAL = wsGlobalBlock*;
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);  // TRUE while still locked
std::size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

// ---- The print setup dialog -----------------------------------------------
// The printer's names after a DEVNAMES header, each ending in a zero.
struct DEVNAMES {
  WORD wDriverOffset = 0;
  WORD wDeviceOffset = 0;
  WORD wOutputOffset = 0;
  WORD wDefault = 0;  // DN_DEFAULTPRN: the names are the default printer's
};
inline constexpr WORD DN_DEFAULTPRN = 0x0001;

inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_SELECTION = 0x00000001;
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_COLLATE = 0x00000010;
inline constexpr DWORD PD_PRINTTOFILE = 0x00000020;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_NOWARNING = 0x00000080;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNIC = 0x00000200;
inline constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
inline constexpr DWORD PD_SHOWHELP = 0x00000800;
inline constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
inline constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
inline constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
inline constexpr DWORD PDERR_RETDEFFAILURE = 0x1003;
inline constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;

struct PRINTDLG {
  DWORD lStructSize = sizeof(PRINTDLG);
  HWND hwndOwner = nullptr;
  HGLOBAL hDevMode = nullptr;   // in: the settings to start from (may be null); out: the chosen ones
  HGLOBAL hDevNames = nullptr;  // in and out likewise; the caller frees both
  HDC hDC = nullptr;            // out with PD_RETURNDC or PD_RETURNIC
  DWORD Flags = 0;
  WORD nFromPage = 0;
  WORD nToPage = 0;
  WORD nMinPage = 0;
  WORD nMaxPage = 0;
  WORD nCopies = 1;
};
// The dialog shows the printer, orientation (rad1 portrait, rad2
// landscape), paper (cmb2), resolution (cmb4) and the folder the PDF files
// go to (stc5), with OK and Cancel. Every PrintDlg is the setup form: the
// page-range and copies parts of a full print dialog are not offered. With
// PD_RETURNDEFAULT no dialog is shown: the default printer's DEVMODE and
// DEVNAMES come back (hDevMode and hDevNames must be null), or FALSE with
// PDERR_NODEFAULTPRN when there is no printer. FALSE on Cancel
// (CommDlgExtendedError 0).
inline constexpr int rad1 = 0x0420;
inline constexpr int rad2 = 0x0421;
inline constexpr int cmb4 = 0x0473;
inline constexpr int stc5 = 0x0444;
inline constexpr UINT wsPrintSetupLoopId = 0x10102;
inline constexpr UINT wsPrinterPropertiesLoopId = 0x10103;
BOOL PrintDlg(PRINTDLG* pd);
// The same settings for one printer; OK makes them the printer's current
// DEVMODE (what OpenPrinter, the defaults and DocumentProperties give).
BOOL PrinterProperties(HWND owner, HANDLE_PRINTER printer);

// ---- Open and Save dialogs -------------------------------------------------
// The hooked, non-Explorer form of the file dialogs, built by the dialog
// manager: file list lst1 (1120), directory list lst2 (1121), file-type
// combo box cmb1 (1136), the file-name field edt1 (1152), the directory
// text stc1 (1088), OK and Cancel. The hook sees WM_INITDIALOG (lParam the
// OPENFILENAME) and every message before the dialog handles it; a nonzero
// answer means the hook handled it (for WM_COMMAND IDOK: the dialog stays
// open).
inline constexpr int lst1 = 0x0460;
inline constexpr int lst2 = 0x0461;
inline constexpr int cmb1 = 0x0470;
inline constexpr int cmb2 = 0x0471;
inline constexpr int stc1 = 0x0440;
inline constexpr int stc2 = 0x0441;
inline constexpr int stc3 = 0x0442;
inline constexpr int stc4 = 0x0443;
inline constexpr int edt1 = 0x0480;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_NOHOOK = 0x000B;
inline constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

using LPOFNHOOKPROC = std::function<UINT_PTR(HWND, UINT, WPARAM, LPARAM)>;
struct OPENFILENAME {
  DWORD lStructSize = sizeof(OPENFILENAME);
  HWND hwndOwner = nullptr;
  // Pairs of description and patterns ("*.tax;*.t98"), each ending in a
  // zero, with a second zero at the end.
  const char* lpstrFilter = nullptr;
  DWORD nFilterIndex = 1;  // 1-based
  // In: the initial name (may be empty). Out: the full path, or with
  // OFN_ALLOWMULTISELECT and several files the directory and then each name,
  // each ending in a zero, with a second zero at the end. When the result
  // does not fit, the first two bytes give the size needed (little-endian)
  // and the dialog answers FALSE with FNERR_BUFFERTOOSMALL.
  char* lpstrFile = nullptr;
  DWORD nMaxFile = 0;
  char* lpstrFileTitle = nullptr;  // out: the file name alone (may be null)
  DWORD nMaxFileTitle = 0;
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;     // out: where the file name starts in lpstrFile
  WORD nFileExtension = 0;  // out: where the extension starts (0: none)
  const char* lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  LPOFNHOOKPROC lpfnHook;  // with OFN_ENABLEHOOK
};
// The modal-loop ids of the dialogs (the responder answers them).
inline constexpr UINT wsOpenDialogLoopId = 0x10100;
inline constexpr UINT wsSaveDialogLoopId = 0x10101;
// TRUE when the user chose; FALSE on Cancel or an error (CommDlgExtendedError
// tells them apart: 0 for Cancel).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();

// The folder dialog: the folder's path (which may be typed) above a list of
// its sub-folders (".." goes up; a double click goes in). OK takes the
// folder the path names, which must exist; a path that names none says so
// and the dialog stays.
struct BROWSEFOLDER {
  DWORD lStructSize = sizeof(BROWSEFOLDER);
  HWND hwndOwner = nullptr;
  const char* lpszTitle = nullptr;  // the caption (null: "Browse for Folder")
  // In: the folder to start in (empty or not a folder: the current one).
  // Out: the full path of the folder chosen.
  char* pszPath = nullptr;
  DWORD nMaxPath = 0;
};
inline constexpr UINT wsFolderDialogLoopId = 0x10104;
// TRUE when the user chose a folder; FALSE on Cancel or an error
// (CommDlgExtendedError as for the file dialogs).
BOOL GetFolderName(BROWSEFOLDER* bf);

// ---- Media window (MCIWnd) -------------------------------------------------
// A child window that plays one video clip: its picture is the clip's
// current frame, stretched over the client area. It answers the MCI window
// messages below and, through its device id, mciSendCommand. Times and
// positions are in milliseconds. Clips are decoded by Qt Multimedia
// (QMediaPlayer into a video sink, its FFmpeg backend; sound only while the
// program is shown) unless a test installed a scripted backend.
using DWORD_PTR = std::uintptr_t;
using MCIDEVICEID = UINT;
using MCIERROR = DWORD;
inline constexpr UINT MCIWNDM_GETDEVICEID = 0x464;
inline constexpr UINT MCIWNDM_GETLENGTH = 0x468;
inline constexpr UINT MCIWNDM_SETPALETTE = 0x47F;
inline constexpr UINT MCIWNDM_GETERRORA = 0x480;
inline constexpr UINT MCIWNDM_GETSOURCE = 0x48C;
inline constexpr UINT MCIWNDM_OPENA = 0x499;
// Posted to the owner: wParam the media window, lParam the new mode or the
// position.
inline constexpr UINT MCIWNDM_NOTIFYMODE = 0x4C8;
inline constexpr UINT MCIWNDM_NOTIFYPOS = 0x4C9;
inline constexpr UINT MCI_CLOSE = 0x804;
inline constexpr UINT MCI_PLAY = 0x806;
inline constexpr UINT MCI_SEEK = 0x807;
inline constexpr UINT MCI_STOP = 0x808;
inline constexpr UINT MCI_PAUSE = 0x809;
inline constexpr UINT MCI_STATUS = 0x814;
inline constexpr UINT MCI_CUE = 0x830;
inline constexpr DWORD MCI_WAIT = 0x2;
inline constexpr DWORD MCI_SEEK_TO_START = 0x100;
inline constexpr DWORD MCI_SEEK_TO_END = 0x200;
inline constexpr DWORD MCI_TO = 0x8;
inline constexpr DWORD MCI_STATUS_ITEM = 0x100;
inline constexpr DWORD MCI_DGV_CUE_OUTPUT = 0x20000;
inline constexpr DWORD MCI_STATUS_LENGTH = 1;
inline constexpr DWORD MCI_STATUS_POSITION = 2;
inline constexpr DWORD MCI_STATUS_MODE = 4;
inline constexpr LPARAM MCI_MODE_NOT_READY = 524;
inline constexpr LPARAM MCI_MODE_STOP = 525;
inline constexpr LPARAM MCI_MODE_PLAY = 526;
inline constexpr LPARAM MCI_MODE_PAUSE = 529;
inline constexpr LPARAM MCI_MODE_OPEN = 530;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr MCIERROR MCIERR_HARDWARE = 262;
inline constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = 266;
inline constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
inline constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
inline constexpr MCIERROR MCIERR_DEVICE_NOT_READY = 276;
inline constexpr MCIERROR MCIERR_INVALID_FILE = 296;
// Window styles of the media window (low bits of the style).
inline constexpr DWORD MCIWNDF_NOAUTOSIZEWINDOW = 0x1;
inline constexpr DWORD MCIWNDF_NOPLAYBAR = 0x2;
inline constexpr DWORD MCIWNDF_NOAUTOSIZEMOVIE = 0x4;
inline constexpr DWORD MCIWNDF_NOMENU = 0x8;
inline constexpr DWORD MCIWNDF_NOTIFYMODE = 0x100;
inline constexpr DWORD MCIWNDF_NOTIFYPOS = 0x200;
// MCI_SEEK to the window: lParam a position, or one of these.
inline constexpr LPARAM MCIWND_START = -1;
inline constexpr LPARAM MCIWND_END = -2;
struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback = 0;
};
struct MCI_STATUS_PARMS {
  DWORD_PTR dwCallback = 0;
  DWORD_PTR dwReturn = 0;
  DWORD dwItem = 0;
  DWORD dwTrack = 0;
};
struct MCI_SEEK_PARMS {
  DWORD_PTR dwCallback = 0;
  DWORD dwTo = 0;
};
// Makes the media window (class "MCIWndClass"): a child of owner when the
// style has WS_CHILD, else a top-level window it owns; notifications go to
// owner. With a file, the clip is opened at once; when that fails the window
// stays, without a device, and MCIWNDM_GETERRORA answers the error.
HWND MCIWndCreate(HWND owner, HINSTANCE instance, DWORD style, const char* file);
// The messages the window answers (0 is success, else an MCIERR_ number):
// MCIWNDM_OPENA (lParam the file; the clip before is closed),
// MCIWNDM_GETERRORA (wParam the buffer's size, lParam the buffer or null;
// answers the last error and copies its text), MCIWNDM_GETDEVICEID (0 when
// no clip is open), MCIWNDM_GETLENGTH, MCIWNDM_SETPALETTE (accepted; frames
// draw in true colour), MCIWNDM_GETSOURCE (lParam a RECT: 0, 0 and the
// frame size), MCI_CLOSE, MCI_PLAY (from the position, to the end),
// MCI_STOP (the position stays), MCI_PAUSE, MCI_SEEK (lParam the position,
// MCIWND_START or MCIWND_END). The owner gets MCIWNDM_NOTIFYMODE on every
// change of mode and, while playing, MCIWNDM_NOTIFYPOS as the position moves
// (with MCIWNDF_NOTIFYMODE and MCIWNDF_NOTIFYPOS). Headless, the window's
// timer on the program clock drives the decoder while a clip plays; while
// shown, the host's wait does.
// Commands for the device id of an open window: MCI_STATUS (with
// MCI_STATUS_ITEM: MCI_STATUS_MODE, MCI_STATUS_LENGTH or
// MCI_STATUS_POSITION into dwReturn), MCI_SEEK (MCI_SEEK_TO_START,
// MCI_SEEK_TO_END or MCI_TO), MCI_STOP, MCI_PAUSE, MCI_PLAY, MCI_CUE
// (accepted), MCI_CLOSE. params may be null where nothing is read or
// written. MCIERR_INVALID_DEVICE_ID for an id that is not open.
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params);

// A scripted clip (tests and benchmarks): its length, frame size, frames
// (each a solid colour shown from its position on), the modes the device
// turns to at given positions while it plays (MCI_MODE_STOP and
// MCI_MODE_PAUSE stop it there) and the errors of opening and playing.
// Positions move with the program clock while the clip plays; at the end
// it stops.
struct wsMediaScript {
  struct Frame {
    long at = 0;
    COLORREF colour = 0;
  };
  struct ModeChange {
    long at = 0;
    LPARAM mode = MCI_MODE_STOP;
  };
  long length = 0;
  SIZE size{320, 240};
  std::vector<Frame> frames;
  std::vector<ModeChange> modes;
  std::string openError;  // not empty: opening fails with this text
  std::string playError;  // not empty: MCI_PLAY fails with this text
};
// Replaces the backend: every clip opened asks the hook for its script
// (false: the file is not found). An empty hook brings Qt Multimedia back.
// Answers the hook it replaces. Only clips opened afterwards use it.
using wsMediaBackendHook = std::function<bool(const std::string& path, wsMediaScript* script)>;
wsMediaBackendHook wsSetMediaBackend(wsMediaBackendHook hook);
// Media windows with a clip open (tests: a window destroyed closes its own).
std::size_t wsOpenMediaDevices();
// The frames a media window has taken since its clip opened (tests and
// benchmarks).
std::size_t wsMediaFrames(HWND media);
// The reference the media window's opening is held to (benchmarks): a
// plain QMediaPlayer with a video sink opens the file and plays it until its
// first frame arrives. Milliseconds, or -1 when no frame came within 5 s.
double wsPlainPlayerFirstFrameMs(const std::string& path);

// Resets the services' state (tests): drops, clipboard, registry file,
// library directory, print directory, hooks.
void wsResetServices();
