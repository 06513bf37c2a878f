// The PDF printer: printer DCs whose pages are drawn by the drawing layer
// on a page surface at the printer's resolution while the DC records each
// drawing step; at EndPage the record becomes the page's PDF content (see
// wspdf.cpp). The document is kept in memory and replaces its file
// atomically at EndDoc.
#include <sys/stat.h>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QMarginsF>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "foundation/userdirs.h"
#include "foundation/zbsFile.h"
#include "platform/wingdi/wgqtapp.h"
#include "platform/winsvc/wsimpl.h"
#include "platform/winsvc/wspdf.h"

namespace {

// Ties a printer DC to a Job, found through Jobs() by the DC's handle, and takes it through
// StartDoc, StartPage, EndPage and EndDoc in that order. MakeDC gives the DC callbacks for its
// capabilities, its end and its drawing steps, and RecordStep files those steps in the page being
// drawn. EndPage paints the record into the Document, and EndDoc writes the collected bytes out.
// Apply turns a DEVMODE and the printers.ini profile into dots, which StartPage copies for the
// page. The spooler calls at the end work on opened printers, which share the default DEVMODE with
// the DCs.
struct Document {
  QByteArray bytes;
  // Members are destroyed in reverse order, so the painter goes before the writer it draws on, the
  // writer before its buffer, and the buffer before the bytes it fills. Keep this order when
  // adding members.
  std::unique_ptr<QBuffer> buffer;
  std::unique_ptr<QPdfWriter> writer;
  std::unique_ptr<QPainter> painter;
  std::string output;
  // Counts the pages EndPage has finished; at zero EndDoc writes no file.
  int pages = 0;
};

// The printer profile: "printers.ini" [Calvarin PDF] (see winsvc.h).
struct Profile {
  bool installed = true;
  int offsetX = 0;  // hundredths of an inch
  int offsetY = 0;
  int bands = 0;
  bool bandInfo = true;
  bool patternRects = true;
  int driverVersion = 1;
  bool imagePages = false;
};

// Reads the ini settings anew on each call. A DC keeps the profile it was made with, so a later
// change in printers.ini reaches new DCs but not existing ones.
Profile ReadProfile() {
  auto get = [](const char* key, int fallback) {
    return GetPrivateProfileInt(wsPdfPrinterName, key, fallback, "printers.ini");
  };
  Profile p;
  p.installed = get("Installed", 1) != 0;
  // Offsets are held to 0 to 200 hundredths, at most two inches a side, and Apply takes them off
  // both opposite edges.
  p.offsetX = std::clamp(get("OffsetX", 0), 0, 200);
  p.offsetY = std::clamp(get("OffsetY", 0), 0, 200);
  // Zero means no banding: Caps then leaves out RC_BANDING, and NEXTBAND hands out the whole page
  // as a single band.
  p.bands = std::clamp(get("Bands", 0), 0, 64);
  p.bandInfo = get("BandInfo", 1) != 0;
  p.patternRects = get("PatternRects", 1) != 0;
  p.driverVersion = get("DriverVersion", 1);
  p.imagePages = get("ImagePages", 0) != 0;
  return p;
}

// The state of one printer DC. The plain sizes follow the latest DEVMODE, while the page* copies
// are fixed by StartPage so that a ResetDC in mid-page doesn't change the size of the page already
// begun.
struct Job {
  DEVMODE dm;
  Profile profile;
  bool information = false;  // CreateIC: answers, no printing
  int dpi = wsDefaultPrinterDpi;
  int paperWidth = 0;  // the paper in dots
  int paperHeight = 0;
  int offsetX = 0;  // the physical offsets in dots
  int offsetY = 0;
  int width = 0;   // the printable area in dots
  int height = 0;
  int pageWidth = 0;  // the page being drawn (a reset applies to the next)
  int pageHeight = 0;
  int pagePaperWidth = 0;
  int pagePaperHeight = 0;
  int pageOffsetX = 0;
  int pageOffsetY = 0;
  int pageDpi = 0;
  int band = 0;           // the band being drawn
  int escape = 0;         // the escape drawing now
  ws::RecordedPage record;
  // Survives EndDoc and AbortDoc, so the records can still be asked for afterwards; the next
  // StartDoc clears it.
  std::vector<wsPageRecord> records;  // the pages of the document
  // Owned by the job and reused from page to page while the size stays the same.
  HBITMAP page = nullptr;
  // What was selected in the DC before the page bitmap; DropPage puts it back before deleting the
  // bitmap.
  HGDIOBJ oldBitmap = nullptr;
  bool inDoc = false;
  bool inPage = false;
  // NEXTBAND calls made on this page; the count picks the next stripe and goes back to zero at
  // StartPage.
  int bandCalls = 0;
  int jobId = 0;
  ABORTPROC abortProc;
  // Set from StartDoc until EndDoc or AbortDoc, in step with inDoc.
  std::unique_ptr<Document> doc;
  // Changes only when EndDoc has replaced the file, so a failed or aborted document leaves the
  // earlier path in place.
  std::string lastFile;
};

// Owns the jobs by DC handle. The map is allocated once and not destroyed at exit, so a DC that
// goes away late in shutdown can still look itself up.
std::map<HDC, std::unique_ptr<Job>>& Jobs() {
  static auto* jobs = new std::map<HDC, std::unique_ptr<Job>>();
  return *jobs;
}

// The folder set by wsSetPrintDirectory; empty means the default below the user's data directory.
std::string& PrintDirectory() {
  static auto* dir = new std::string();
  return *dir;
}

int g_nextJob = 1;

// Null for a handle that isn't a live printer DC; the public calls rely on this to turn away
// foreign DCs.
Job* JobOf(HDC dc) {
  auto it = Jobs().find(dc);
  return it == Jobs().end() ? nullptr : it->second.get();
}

// The printer's resolution for a DEVMODE: its quality in dots per inch, the
// quality levels, else the printer profile's, else the default.
int DpiOf(const DEVMODE& dm) {
  int profile = GetPrivateProfileInt(wsPdfPrinterName, "Resolution", wsDefaultPrinterDpi, "printers.ini");
  // A Resolution outside 72 to 1200 counts as not set.
  if (profile < 72 || profile > 1200) profile = wsDefaultPrinterDpi;
  // dmPrintQuality means something only when its flag is set, and zero is no choice either.
  if (!(dm.dmFields & DM_PRINTQUALITY) || dm.dmPrintQuality == 0) return profile;
  switch (dm.dmPrintQuality) {
    case DMRES_DRAFT: return 75;
    case DMRES_LOW: return 150;
    case DMRES_MEDIUM: return 300;
    case DMRES_HIGH: return profile;
    // A positive value is taken as dots per inch from 36 to 1200. Anything else, including a
    // negative level not listed above, falls back to the profile's resolution.
    default: return dm.dmPrintQuality >= 36 && dm.dmPrintQuality <= 1200 ? dm.dmPrintQuality : profile;
  }
}

// Paper in tenths of a millimetre.
void PaperOf(const DEVMODE& dm, int* w, int* h) {
  *w = 2159;
  *h = 2794;
  // Without the flag, or with a paper size other than Legal or A4, the Letter size set above
  // stays.
  if (dm.dmFields & DM_PAPERSIZE) {
    if (dm.dmPaperSize == DMPAPER_LEGAL) *h = 3556;
    if (dm.dmPaperSize == DMPAPER_A4) {
      *w = 2100;
      *h = 2970;
    }
  }
  // An explicit width or length beats the named paper, each side on its own: A4 with only a length
  // of 1000 gives 2100 by 1000.
  if ((dm.dmFields & DM_PAPERWIDTH) && dm.dmPaperWidth > 0) *w = dm.dmPaperWidth;
  if ((dm.dmFields & DM_PAPERLENGTH) && dm.dmPaperLength > 0) *h = dm.dmPaperLength;
}

// Works out the geometry in dots from a DEVMODE. job->profile must be set first, since the offsets
// come from it.
void Apply(Job* job, const DEVMODE& dm) {
  job->dm = dm;
  std::strncpy(job->dm.dmDeviceName, wsPdfPrinterName, CCHDEVICENAME - 1);
  job->dpi = DpiOf(dm);
  int w, h;
  PaperOf(dm, &w, &h);
  // PaperOf gives portrait sizes, so landscape swaps the sides before they are turned into dots.
  if ((dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
  // 254 tenths of a millimetre make an inch, and adding 127 rounds to the nearest dot. Letter at
  // 600 dpi: 2159 * 600 / 254 = 5100 dots. The product is taken in long long so a large paper
  // can't overflow int.
  job->paperWidth = static_cast<int>((static_cast<long long>(w) * job->dpi + 127) / 254);
  job->paperHeight = static_cast<int>((static_cast<long long>(h) * job->dpi + 127) / 254);
  job->offsetX = job->profile.offsetX * job->dpi / 100;
  job->offsetY = job->profile.offsetY * job->dpi / 100;
  // The offset is taken from both edges: 5100 dots wide with an offset of 25 hundredths at 600 dpi
  // (150 dots) leaves 4800. At least one dot remains, so a page bitmap never gets a zero or
  // negative size.
  job->width = std::max(1, job->paperWidth - 2 * job->offsetX);
  job->height = std::max(1, job->paperHeight - 2 * job->offsetY);
}

// The printer's current settings: set by the properties dialog.
std::unique_ptr<DEVMODE>& CurrentDevMode() {
  static auto* current = new std::unique_ptr<DEVMODE>();
  return *current;
}

// The settings chosen in the properties dialog if there are any, else built-in ones. It returns a
// copy, so callers may change it freely.
DEVMODE DefaultDevMode() {
  if (CurrentDevMode()) return *CurrentDevMode();
  DEVMODE dm;
  std::strncpy(dm.dmDeviceName, wsPdfPrinterName, CCHDEVICENAME - 1);
  dm.dmSize = sizeof(DEVMODE);
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_TTOPTION;
  dm.dmPrintQuality = DMRES_HIGH;
  std::strncpy(dm.dmFormName, "Letter", CCHFORMNAME - 1);
  return dm;
}

// Answers GetDeviceCaps-style questions from the job. While a page is open the sizes are those
// fixed at StartPage; between pages they are those the next page will get. An unknown DC or index
// gives -1.
int Caps(HDC dc, int index) {
  Job* job = JobOf(dc);
  if (!job) return -1;
  int w = job->inPage ? job->pageWidth : job->width;
  int h = job->inPage ? job->pageHeight : job->height;
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES: return w;
    case VERTRES: return h;
    case PHYSICALWIDTH: return job->inPage ? job->pagePaperWidth : job->paperWidth;
    case PHYSICALHEIGHT: return job->inPage ? job->pagePaperHeight : job->paperHeight;
    case PHYSICALOFFSETX: return job->inPage ? job->pageOffsetX : job->offsetX;
    case PHYSICALOFFSETY: return job->inPage ? job->pageOffsetY : job->offsetY;
    // Dots to whole millimetres, rounded down: 5100 dots at 600 dpi are 5100 * 254 / 6000 = 215.
    case HORZSIZE: return static_cast<int>(static_cast<long long>(w) * 254 / (job->dpi * 10));
    case VERTSIZE: return static_cast<int>(static_cast<long long>(h) * 254 / (job->dpi * 10));
    case LOGPIXELSX:
    case LOGPIXELSY: return job->dpi;
    case BITSPIXEL: return 32;
    case RASTERCAPS:
      return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB | (job->profile.bands > 0 ? RC_BANDING : 0);
    default: return -1;
  }
}

// Takes the page bitmap out of the DC before deleting it, as a bitmap should not be deleted while
// selected. Does nothing when there is no page.
void DropPage(HDC dc, Job* job) {
  if (!job->page) return;
  if (wsIsPrinterDC(dc)) SelectObject(dc, job->oldBitmap);
  DeleteObject(job->page);
  job->page = nullptr;
}

// Asks the application's abort procedure whether to go on; a zero answer cancels. The document is
// then already dropped through AbortDoc, so callers must not touch job->doc after a true result.
bool Aborted(HDC dc, Job* job) {
  if (!job->abortProc) return false;
  if (job->abortProc(dc, 0)) return false;
  (void)AbortDoc(dc);
  return true;
}

// The extension a document name ends with ("tax" of "Smith.tax"): one to
// four letters or digits after a dot that has text before it; empty without.
std::size_t ExtensionLength(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // Turned away here: no dot, a leading dot, more than four characters after the dot, or nothing
  // after it.
  if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 > 4 || dot + 1 == name.size()) return 0;
  for (std::size_t i = dot + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  // The length counts the dot: "Smith.tax" has its dot at 5 and gives 9 - 5 = 4.
  return name.size() - dot;
}

// A document name that is a path names the file after its last component;
// a name of a file gives the PDF its name without the file's extension
// ("Smith 1998.tax" prints to "Smith 1998.pdf").
std::string SafeFileName(const char* docName) {
  std::string name;
  const char* start = docName ? docName : "";
  for (const char* p = start; *p; ++p)
    if (*p == '/' || *p == '\\') start = p + 1;
  std::string stem(start);
  // A ".pdf" ending goes first, then one more extension, so "Smith.tax.pdf" becomes "Smith.tax"
  // and then "Smith".
  if (const char* dot = std::strrchr(start, '.'); dot && ws::SameName(dot, ".pdf"))
    stem.resize(static_cast<std::size_t>(dot - start));
  stem.resize(stem.size() - ExtensionLength(stem));
  // At most 64 characters are kept, and a character outside the accepted set becomes an
  // underscore: "Smith & Co.tax" ends up as "Smith _ Co". Bytes are looked at one by one, so a
  // multi-byte UTF-8 letter may turn into several underscores.
  for (const char* p = stem.c_str(); *p && name.size() < 64; ++p) {
    auto c = static_cast<unsigned char>(*p);
    bool inner = c == '.' && !name.empty();  // never a leading dot
    name += (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || inner) ? static_cast<char>(c) : '_';
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // A missing name, a path ending in a separator or a name of spaces leaves nothing, and
  // "Document" takes its place.
  return name.empty() ? std::string("Document") : name;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Keeps one drawing step of the page being drawn; a blit's pixels are kept
// as they are now.
void RecordStep(Job* job, const wgDrawStep& step) {
  // Drawing outside StartPage and EndPage belongs to no page and isn't kept.
  if (!job->inPage || !job->page) return;
  wsPageRecord& record = job->record.record;
  wsPageOp op;
  op.step = step;
  op.band = job->band;
  op.escape = job->escape;
  // Once a page is marked as a picture, its later blits need no snapshots, because the whole page
  // surface is used instead.
  if (step.kind == wgDrawStep::Kind::Picture) record.picture = true;
  if (step.kind == wgDrawStep::Kind::Image && !record.picture) {
    int w = 0, h = 0;
    // The pixels are copied now because later steps may draw over the same place on the shared
    // page bitmap.
    const std::uint32_t* px = wgBitmapPixels(job->page, &w, &h, nullptr);
    // Cut to the page so that the copy stays inside the bitmap: a blit from x = -10 to 90 is kept
    // as x = 0, width 90.
    QRect area = QRect(step.rect.left, step.rect.top, step.rect.right - step.rect.left, step.rect.bottom - step.rect.top)
                     .intersected(QRect(0, 0, w, h));
    if (px && !area.isEmpty()) {
      ws::Snapshot shot;
      shot.x = area.x();
      shot.y = area.y();
      shot.width = area.width();
      shot.height = area.height();
      shot.pixels.resize(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height));
      for (int row = 0; row < shot.height; ++row)
        std::memcpy(&shot.pixels[static_cast<std::size_t>(row) * shot.width],
                    px + static_cast<std::size_t>(shot.y + row) * w + shot.x, sizeof(std::uint32_t) * shot.width);
      // Keyed by the index the op is about to get, so this must come before the push_back below.
      job->record.snapshots[record.ops.size()] = std::move(shot);
    }
  }
  record.ops.push_back(std::move(op));
}

// Makes a DC and its job together. The job is entered in the map only after the DC exists; if
// making the DC fails, the unique_ptr frees the job.
HDC MakeDC(const char* device, const DEVMODE* devMode, bool information) {
  Profile profile = ReadProfile();
  if (!device || !ws::SameName(device, wsPdfPrinterName) || !profile.installed) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  auto job = std::make_unique<Job>();
  job->profile = profile;
  job->information = information;
  Apply(job.get(), devMode ? *devMode : DefaultDevMode());
  HDC dc = nullptr;
  wgDevice device2;
  // The DC's handle is known only once it is made; the functions look the
  // job up by it.
  auto holder = std::make_shared<HDC>(nullptr);
  // Until the handle is filled in below, the holder is null, no job is found and the answer is -1.
  device2.caps = [holder](int index) { return Caps(*holder, index); };
  device2.gone = [holder] {
    // Erasing the job also destroys a document still open. Its file isn't written, since only
    // EndDoc does that.
    auto it = Jobs().find(*holder);
    if (it == Jobs().end()) return;
    Job* j = it->second.get();
    // The DC is gone: its page is no longer selected anywhere.
    if (j->page) DeleteObject(j->page);
    j->page = nullptr;
    Jobs().erase(it);
  };
  device2.record = [holder](const wgDrawStep& step) {
    if (Job* j = JobOf(*holder)) RecordStep(j, step);
  };
  dc = wgCreateDeviceDC(std::move(device2));
  if (!dc) return nullptr;
  *holder = dc;
  Jobs().emplace(dc, std::move(job));
  return dc;
}

}  // namespace

// Any of the outputs may be null. Without an installed printer they are cleared and the result is
// FALSE.
BOOL wsGetDefaultPrinter(std::string* device, std::string* driver, std::string* port) {
  if (!ReadProfile().installed) {
    if (device) device->clear();
    if (driver) driver->clear();
    if (port) port->clear();
    return FALSE;
  }
  if (device) *device = wsPdfPrinterName;
  if (driver) *driver = wsPdfDriverName;
  if (port) *port = "PDF:";
  return TRUE;
}

// Empty when no folder was set and the user's data directory is unknown; StartDoc then fails
// unless the caller names an output file.
std::string wsGetPrintDirectory() {
  if (!PrintDirectory().empty()) return PrintDirectory();
  std::string data = zbsUserDataDirectory();
  return data.empty() ? std::string() : data + "/print";
}

void wsSetPrintDirectory(const std::string& directory) { PrintDirectory() = directory; }

HDC CreateDC(const char* /*driver*/, const char* device, const char* /*port*/, const DEVMODE* devMode) {
  return MakeDC(device, devMode, false);
}

HDC CreateIC(const char* /*driver*/, const char* device, const char* /*port*/, const DEVMODE* devMode) {
  return MakeDC(device, devMode, true);
}

bool wsIsPrinterDC(HDC dc) { return JobOf(dc) != nullptr; }

int wsPrinterDeviceCaps(HDC dc, int index) { return Caps(dc, index); }

// Changes the settings in place and hands back the same handle. A page already open keeps its size
// and offsets; the next StartPage picks up the new ones.
HDC ResetDC(HDC dc, const DEVMODE* devMode) {
  Job* job = JobOf(dc);
  if (!job || !devMode) return nullptr;
  Apply(job, *devMode);
  return dc;
}

int SetAbortProc(HDC dc, ABORTPROC proc) {
  Job* job = JobOf(dc);
  if (!job) return SP_ERROR;
  job->abortProc = std::move(proc);
  return 1;
}

// Begins a document in memory and returns its job id, which is positive and so can't be mistaken
// for an SP_ error. An information DC and a DC already printing are refused.
int StartDoc(HDC dc, const DOCINFO* info) {
  Job* job = JobOf(dc);
  if (!job || job->information || job->inDoc || !wgEnsureQtApplication()) return SP_ERROR;
  std::string output;
  // A path given by the caller is used as it stands, and EndDoc replaces a file already there.
  if (info && info->lpszOutput && *info->lpszOutput) {
    output = info->lpszOutput;
  } else {
    std::string dir = wsGetPrintDirectory();
    if (dir.empty() || zbsCreatePrivateDirectory(dir) != 0) return SP_ERROR;
    std::string base = dir + "/" + SafeFileName(info ? info->lpszDocName : nullptr);
    output = base + ".pdf";
    // A made-up name steps round files that exist: "Smith.pdf", then "Smith (2).pdf", "Smith
    // (3).pdf" and so on.
    for (int n = 2; Exists(output) && n < 10000; ++n) output = base + " (" + std::to_string(n) + ").pdf";
  }
  auto doc = std::make_unique<Document>();
  doc->output = output;
  // The buffer keeps a pointer to doc->bytes. Moving the unique_ptr into the job below doesn't
  // move the Document itself, so that pointer stays good.
  doc->buffer = std::make_unique<QBuffer>(&doc->bytes);
  doc->buffer->open(QIODevice::WriteOnly);
  doc->writer = std::make_unique<QPdfWriter>(doc->buffer.get());
  doc->writer->setCreator(QStringLiteral("Calvarin"));
  doc->writer->setTitle(QString::fromUtf8(info && info->lpszDocName ? info->lpszDocName : ""));
  job->doc = std::move(doc);
  job->records.clear();
  job->inDoc = true;
  job->jobId = g_nextJob++;
  return job->jobId;
}

// Freezes the geometry, starts an empty record and readies a white page bitmap. inPage is set
// last, so a failure on the way leaves no page open and RecordStep ignores what is drawn.
int StartPage(HDC dc) {
  Job* job = JobOf(dc);
  if (!job || !job->inDoc || job->inPage) return SP_ERROR;
  if (Aborted(dc, job)) return SP_APPABORT;
  job->pageWidth = job->width;
  job->pageHeight = job->height;
  job->pagePaperWidth = job->paperWidth;
  job->pagePaperHeight = job->paperHeight;
  job->pageOffsetX = job->offsetX;
  job->pageOffsetY = job->offsetY;
  job->pageDpi = job->dpi;
  job->band = 0;
  job->record = ws::RecordedPage();
  job->record.record.width = job->pageWidth;
  job->record.record.height = job->pageHeight;
  job->record.record.dpi = job->dpi;
  job->record.offsetX = job->offsetX;
  job->record.offsetY = job->offsetY;
  int w = 0, h = 0;
  if (job->page) wgBitmapPixels(job->page, &w, &h, nullptr);
  // The old bitmap is kept if its size still fits; after a ResetDC to another paper or resolution
  // a new one is made.
  if (!job->page || w != job->pageWidth || h != job->pageHeight) {
    DropPage(dc, job);
    job->page = CreateBitmap(job->pageWidth, job->pageHeight, 1, 32, nullptr);
    if (!job->page) return SP_ERROR;
  }
  // The page is selected again, whatever the caller selected since.
  HGDIOBJ previous = SelectObject(dc, job->page);
  // When the page was still selected, previous is the page itself and must not replace the bitmap
  // remembered for DropPage.
  if (previous && previous != job->page) job->oldBitmap = previous;
  std::uint32_t* px = wgBitmapPixels(job->page, &w, &h, nullptr);
  if (!px) return SP_ERROR;
  // Opaque white stands for blank paper, and wipes what the last page left on a reused bitmap.
  std::fill(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xFFFFFFFFu);
  job->inPage = true;
  job->bandCalls = 0;
  return 1;
}

// Turns the finished page into PDF content. inPage is cleared first, so nothing drawn from here on
// is recorded.
int EndPage(HDC dc) {
  Job* job = JobOf(dc);
  if (!job || !job->inPage) return SP_ERROR;
  job->inPage = false;
  Document& doc = *job->doc;
  int w = 0, h = 0;
  std::uint32_t* px = wgBitmapPixels(job->page, &w, &h, nullptr);
  if (!px) return SP_ERROR;
  const int dpi = job->pageDpi;
  // PDF pages are measured in points, 72 to the inch: 5100 dots at 600 dpi give 612. The layout is
  // Portrait even for landscape paper, because Apply has already swapped the sides.
  QPageLayout layout(QPageSize(QSizeF(job->pagePaperWidth * 72.0 / dpi, job->pagePaperHeight * 72.0 / dpi), QPageSize::Point),
                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
  doc.writer->setResolution(dpi);
  doc.writer->setPageLayout(layout);
  // The painter begins at the first page rather than in StartDoc, because the writer needs that
  // page's resolution and layout before begin(). Later pages set the layout and then call
  // newPage(), which applies it.
  if (!doc.painter) {
    doc.painter = std::make_unique<QPainter>();
    if (!doc.painter->begin(doc.writer.get())) return SP_ERROR;
    // Pictures on the page are kept exactly: no JPEG.
    doc.painter->setRenderHint(QPainter::LosslessImageRendering);
  } else if (!doc.writer->newPage()) {
    return SP_ERROR;
  }
  ws::RecordedPage& page = job->record;
  // With bands the application may draw the same content once for each band, so the steps can't
  // simply be replayed and the page goes out as its pixels. The mark also stays in the stored
  // record.
  if (job->profile.imagePages || job->profile.bands > 0) page.record.picture = true;
  // The pixels are handed over only if the bitmap has the recorded size, since the painter reads
  // them as rows of that width.
  ws::PaintRecordedPage(doc.painter.get(), page, w == page.record.width && h == page.record.height ? px : nullptr);
  // Snapshots are needed only for painting; the record is kept without them for wsGetPageRecord.
  page.snapshots.clear();
  job->records.push_back(std::move(page.record));
  page = ws::RecordedPage();
  ++doc.pages;
  // The abort procedure is asked after the page is complete; if it cancels, the whole document is
  // gone, this page included.
  if (Aborted(dc, job)) return SP_APPABORT;
  return 1;
}

// Closes a page left open, finishes the PDF and writes it in one go. The job is ready for another
// StartDoc afterwards, whether or not the write succeeded.
int EndDoc(HDC dc) {
  Job* job = JobOf(dc);
  if (!job || !job->inDoc) return SP_ERROR;
  // EndPage may already have aborted the document by itself; the second AbortDoc then finds inDoc
  // false and does nothing.
  if (job->inPage && EndPage(dc) < 0) {
    (void)AbortDoc(dc);
    return SP_ERROR;
  }
  Document& doc = *job->doc;
  // The painter must end and the writer go before the bytes are read, so that the last parts of
  // the PDF are in the buffer.
  if (doc.painter) doc.painter->end();
  doc.painter.reset();
  doc.writer.reset();
  doc.buffer->close();
  int answer = 1;
  if (doc.pages == 0) {
    answer = SP_ERROR;  // a document without pages makes no file
  } else if (zbsReplaceFile(doc.output.c_str(), doc.bytes.constData(), static_cast<std::size_t>(doc.bytes.size())) != 0) {
    answer = SP_OUTOFDISK;
  } else {
    job->lastFile = doc.output;
  }
  job->doc.reset();
  job->inDoc = false;
  return answer;
}

// Throws the document away without writing a file. The page bitmap stays with the job for later
// use.
int AbortDoc(HDC dc) {
  Job* job = JobOf(dc);
  if (!job || !job->inDoc) return SP_ERROR;
  if (job->doc && job->doc->painter) job->doc->painter->end();
  job->doc.reset();
  job->inDoc = false;
  job->inPage = false;
  return 1;
}

std::string wsLastPrintedFile(HDC dc) {
  Job* job = JobOf(dc);
  return job ? job->lastFile : std::string();
}

// Pages count from 0. Finished pages come from records; the index just past them is the page now
// being drawn, copied as far as it has got.
bool wsGetPageRecord(HDC dc, int page, wsPageRecord* record) {
  Job* job = JobOf(dc);
  if (!job || page < 0 || !record) return false;
  auto index = static_cast<std::size_t>(page);
  if (index < job->records.size()) {
    *record = job->records[index];
    return true;
  }
  if (job->inPage && index == job->records.size()) {
    *record = job->record.record;
    return true;
  }
  return false;
}

// Zero means the escape isn't supported, SP_ERROR that it was called wrongly or failed. Arguments
// are copied with memcpy, so the caller's buffers need no special alignment.
int ExtEscape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out) {
  Job* job = JobOf(dc);
  if (!job) return 0;
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (!in || inSize < static_cast<int>(sizeof(int))) return SP_ERROR;
      int asked = 0;
      std::memcpy(&asked, in, sizeof asked);
      const Profile& p = job->profile;
      // BANDINFO and DRAWPATTERNRECT can be switched off in the profile, and their own cases below
      // then answer 0 as well.
      return asked == NEXTBAND || asked == QUERYESCSUPPORT || asked == DRIVERVERSION ||
                     (asked == BANDINFO && p.bandInfo) || (asked == DRAWPATTERNRECT && p.patternRects)
                 ? 1
                 : 0;
    }
    case DRIVERVERSION: return job->profile.driverVersion;
    case NEXTBAND: {
      if (!job->inPage || !out || outSize < static_cast<int>(sizeof(RECT))) return SP_ERROR;
      RECT band{};
      const int stripes = std::max(1, job->profile.bands);
      const int call = job->bandCalls++;
      // With 3 bands on a page 1000 dots high the stripe height rounds up to 334: 0 to 334, 334 to
      // 668 and 668 to 1000. The fourth call gets an empty rectangle, which tells the application
      // the page is done.
      if (call < stripes) {
        // Stripes from the top, the last taking what is left.
        const int height = (job->pageHeight + stripes - 1) / stripes;
        band = RECT{0, std::min(job->pageHeight, call * height), job->pageWidth, std::min(job->pageHeight, (call + 1) * height)};
        // Rounding up can use up a small page early, and such a stripe is given as all zeros, like
        // the end of the page.
        if (IsRectEmpty(&band)) band = RECT{};
      }
      // An empty band changes nothing in the record, so bands ends up as the number of stripes
      // really handed out.
      if (!IsRectEmpty(&band)) {
        job->band = call;
        job->record.record.bands = call + 1;
      }
      std::memcpy(out, &band, sizeof band);
      return 1;
    }
    case BANDINFO: {
      if (!job->profile.bandInfo) return 0;
      // A missing or small buffer is left alone, and the answer is still 1.
      if (out && outSize >= static_cast<int>(sizeof(BANDINFOSTRUCT))) {
        BANDINFOSTRUCT info;
        info.rcGraphics = RECT{0, 0, job->pageWidth, job->pageHeight};
        std::memcpy(out, &info, sizeof info);
      }
      return 1;
    }
    case DRAWPATTERNRECT: {
      if (!job->profile.patternRects) return 0;
      if (!job->inPage || !in || inSize < static_cast<int>(sizeof(DRAWPATRECT))) return SP_ERROR;
      DRAWPATRECT r;
      std::memcpy(&r, in, sizeof r);
      // Style 0 is black, 1 is white, and other styles are a grey by percentage: a pattern of 50
      // gives 255 - 127 = 128. Patterns above 100 count as 100, so the value can't go below 0.
      int grey = r.wStyle == 0 ? 0 : r.wStyle == 1 ? 255 : 255 - std::min<int>(r.wPattern, 100) * 255 / 100;
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(grey | grey << 8 | grey << 16));
      HGDIOBJ old = SelectObject(dc, brush);
      // RecordStep copies this mark into the op PatBlt produces, so the record shows that the
      // rectangle came from the escape. It is cleared straight after, or later drawing would carry
      // it too.
      job->escape = DRAWPATTERNRECT;
      BOOL ok = PatBlt(dc, r.ptPosition.x, r.ptPosition.y, r.ptSize.x, r.ptSize.y, PATCOPY);
      job->escape = 0;
      // The old brush goes back before the new one is deleted, so the DC isn't left holding a
      // deleted brush.
      SelectObject(dc, old);
      DeleteObject(brush);
      return ok ? 1 : SP_ERROR;
    }
    default: return 0;
  }
}

// This older call has no output size, so the caller's buffer is taken to hold the structure that
// belongs to the escape.
int Escape(HDC dc, int escape, int inSize, const void* in, void* out) {
  int outSize = escape == NEXTBAND ? static_cast<int>(sizeof(RECT))
                : escape == BANDINFO ? static_cast<int>(sizeof(BANDINFOSTRUCT))
                                     : 0;
  return ExtEscape(dc, escape, inSize, in, outSize, out);
}

// ---- The spooler's view ----------------------------------------------------

struct wsPrinter {
  DEVMODE dm;
};

namespace {
// Owns the opened printers. The handle is the object's own address and also the key, so a stale or
// foreign handle is looked up without being read through.
std::map<wsPrinter*, std::unique_ptr<wsPrinter>>& Printers() {
  static auto* printers = new std::map<wsPrinter*, std::unique_ptr<wsPrinter>>();
  return *printers;
}

wsPrinter* PrinterOf(HANDLE_PRINTER printer) {
  auto it = Printers().find(printer);
  return it == Printers().end() ? nullptr : it->second.get();
}

// Lays out strings (and a DEVMODE) after a fixed record in the caller's buffer.
class BufferWriter {
 public:
  // Strings start after the fixed record, whose bytes are counted as used from the outset.
  BufferWriter(BYTE* buffer, DWORD size, std::size_t fixed) : m_buffer(buffer), m_size(size), m_used(fixed) {}
  const char* Add(const std::string& text) {
    std::size_t at = m_used;
    // The space is counted even when it doesn't fit, so Used() ends as the full size needed. As
    // the count only grows, nothing more is written after the first overflow. With 16 bytes used,
    // "PDF:" takes 5 and brings it to 21.
    m_used += text.size() + 1;
    if (!Fits()) return nullptr;
    std::memcpy(m_buffer + at, text.c_str(), text.size() + 1);
    return reinterpret_cast<const char*>(m_buffer + at);
  }
  DEVMODE* Add(const DEVMODE& dm) {
    // Rounds the offset up to the DEVMODE's alignment, such as 21 to 24 for an alignment of 4.
    // Only the offset is rounded, so the buffer itself must start aligned.
    m_used = (m_used + alignof(DEVMODE) - 1) / alignof(DEVMODE) * alignof(DEVMODE);
    std::size_t at = m_used;
    m_used += sizeof(DEVMODE);
    if (!Fits()) return nullptr;
    return new (m_buffer + at) DEVMODE(dm);
  }
  bool Fits() const { return m_buffer && m_used <= m_size; }
  std::size_t Used() const { return m_used; }

 private:
  BYTE* m_buffer;
  DWORD m_size;
  std::size_t m_used;
};

// Reports the size needed on success and failure alike, so a caller can ask with a null buffer
// first and then call again with enough room.
BOOL Finish(const BufferWriter& w, DWORD* needed) {
  if (needed) *needed = static_cast<DWORD>(w.Used());
  if (w.Fits()) return TRUE;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return FALSE;
}
}  // namespace

BOOL OpenPrinter(const char* name, HANDLE_PRINTER* printer, const void* /*defaults*/) {
  if (!printer) return FALSE;
  *printer = nullptr;
  if (!name || !ws::SameName(name, wsPdfPrinterName) || !ReadProfile().installed) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  auto p = std::make_unique<wsPrinter>();
  // A copy taken at opening: later changes to the default settings don't reach a printer already
  // open.
  p->dm = DefaultDevMode();
  *printer = p.get();
  // p.get() still gives the address here, because std::move is only a cast and ownership passes
  // inside emplace.
  Printers().emplace(p.get(), std::move(p));
  return TRUE;
}

BOOL ClosePrinter(HANDLE_PRINTER printer) { return Printers().erase(printer) ? TRUE : FALSE; }

BOOL GetPrinter(HANDLE_PRINTER printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
  wsPrinter* p = PrinterOf(printer);
  if (!p || (level != 2 && level != 5)) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level == 2) {
    BufferWriter w(buffer, size, sizeof(PRINTER_INFO_2));
    PRINTER_INFO_2 info;
    info.pPrinterName = w.Add(wsPdfPrinterName);
    info.pPortName = w.Add("PDF:");
    info.pDriverName = w.Add(wsPdfDriverName);
    info.pDevMode = w.Add(p->dm);
    // The fixed record is copied last and only if everything fitted, so its pointers into the
    // buffer are never null on success.
    if (w.Fits()) std::memcpy(buffer, &info, sizeof info);
    return Finish(w, needed);
  }
  BufferWriter w(buffer, size, sizeof(PRINTER_INFO_5));
  PRINTER_INFO_5 info;
  info.pPrinterName = w.Add(wsPdfPrinterName);
  info.pPortName = w.Add("PDF:");
  if (w.Fits()) std::memcpy(buffer, &info, sizeof info);
  return Finish(w, needed);
}

BOOL GetPrinterDriver(HANDLE_PRINTER printer, const char* /*environment*/, DWORD level, BYTE* buffer,
                      DWORD size, DWORD* needed) {
  if (!PrinterOf(printer) || level != 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BufferWriter w(buffer, size, sizeof(DRIVER_INFO_2));
  DRIVER_INFO_2 info;
  info.cVersion = 1;
  info.pName = w.Add(wsPdfDriverName);
  info.pDriverPath = w.Add(wsPdfDriverName);
  if (w.Fits()) std::memcpy(buffer, &info, sizeof info);
  return Finish(w, needed);
}

// Mode 0 asks for the size of a DEVMODE. Otherwise the printer's settings are merged with the
// flagged fields of in and copied to out; the printer's own settings stay as they were and no
// dialog is shown.
long DocumentProperties(HWND /*hwnd*/, HANDLE_PRINTER printer, const char* /*device*/, DEVMODE* out,
                        const DEVMODE* in, DWORD mode) {
  wsPrinter* p = PrinterOf(printer);
  if (!p) return -1;
  if (mode == 0) return static_cast<long>(sizeof(DEVMODE));
  DEVMODE dm = p->dm;
  if ((mode & DM_IN_BUFFER) && in) {
    DWORD f = in->dmFields;
    if (f & DM_ORIENTATION) dm.dmOrientation = in->dmOrientation;
    if (f & DM_PAPERSIZE) dm.dmPaperSize = in->dmPaperSize;
    if (f & DM_PAPERLENGTH) dm.dmPaperLength = in->dmPaperLength;
    if (f & DM_PAPERWIDTH) dm.dmPaperWidth = in->dmPaperWidth;
    if (f & DM_COPIES) dm.dmCopies = in->dmCopies;
    if (f & DM_PRINTQUALITY) dm.dmPrintQuality = in->dmPrintQuality;
    if (f & DM_TTOPTION) dm.dmTTOption = in->dmTTOption;
    // The flags for a custom width and length must come along with the values, because PaperOf
    // ignores the values without them.
    dm.dmFields |= f & (DM_PAPERLENGTH | DM_PAPERWIDTH | DM_YRESOLUTION);
  }
  if ((mode & DM_OUT_BUFFER) && out) *out = dm;
  return 1;  // IDOK
}

// A printer that isn't installed gives an empty list and still TRUE; only a null list fails.
BOOL EnumPrinterNames(std::vector<std::string>* names) {
  if (!names) return FALSE;
  names->clear();
  if (ReadProfile().installed) names->assign(1, wsPdfPrinterName);
  return TRUE;
}

DEVMODE ws::PrinterDevMode() { return DefaultDevMode(); }

void ws::SetPrinterDevMode(const DEVMODE& dm) {
  CurrentDevMode() = std::make_unique<DEVMODE>(dm);
  std::strncpy(CurrentDevMode()->dmDeviceName, wsPdfPrinterName, CCHDEVICENAME - 1);
}

// Points into the opened printer itself, so writing through it changes that printer. It is good
// until ClosePrinter or ResetPrinting.
DEVMODE* ws::DevModeOfPrinter(HANDLE_PRINTER printer) {
  wsPrinter* p = PrinterOf(printer);
  return p ? &p->dm : nullptr;
}

// Forgets the chosen settings, the folder and the opened printers, whose handles are unknown from
// then on. Jobs are left alone, as they belong to their DCs.
void ws::ResetPrinting() {
  CurrentDevMode().reset();
  PrintDirectory().clear();
  Printers().clear();
}
