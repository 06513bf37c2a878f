/*
 * Prints a form set through an external print library whose entry points are looked up by name at
 * each call. PrintOn opens a document on the printer device, hands the library a table of
 * callbacks that draw on that device's DC, and runs the begin, do and end steps in that order. One
 * status record is passed to all three steps and carries the library's error between them, so it
 * has to be cleared before a new run. The remaining methods decide whether a form set may be
 * printed this way, by its definition, the library's own answer and the error check.
 */
#include "printing/jobs/zfl1040ZIPrintDll.h"

#include <cstring>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "foundation/zbsResourceFile.h"
#include "platform/wingdi/wingdi.h"
#include "printing/device/zflPrintGuard.h"
#include "printing/device/zflPrinterDevice.h"
#include "printing/jobs/status.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafResString.h"

namespace {

using IsAvailableFn = std::int16_t (*)(const char*);
using OptionsFn = std::int16_t (*)(zflPrintLibraryDC*);
using BeginFn = void (*)(zfl1040ZIStatusRecordData*, zflPrintLibraryDC*, std::int16_t, std::int32_t);
using DoFn = void (*)(zfl1040ZIStatusRecordData*, const char*, char*, std::int32_t*);
using EndFn = void (*)(zfl1040ZIStatusRecordData*);

struct ResultText {
  std::int32_t code;
  const char* text;
};
// The lookup goes by code and not by position, so rows may stand in any order, as 12 does before
// 9.
constexpr ResultText kResultTexts[] = {
    {0, "No Error"},
    {1, "The file does not appear to be a valid 1040ZI data file"},
    {2, "The file does not appear to be a valid 1040ZI data file"},
    {3, "The file does not appear to be a valid 1040ZI data file"},
    {4, "The file has a tax error, and therefore can not be filed in 1040ZI format"},
    {5, "The file is not setup to be filed in 1040ZI format"},
    {6, "The program does not have enough memory to process 1040ZI format returns"},
    {7, "A disk drive error has prevented the processing of this 1040ZI formatted return"},
    {8, "An error has prevented the processing of this 1040ZI formatted return"},
    {12, "An error has prevented the processing of this 1040ZI formatted return"},
    {9, "A processing error has prevented the processing of this 1040ZI formatted return"},
    {10, "Define has too many characters"},
    {11, "Define file was not found"},
    {13, "Action Canceled"},
    {14, "Successfully sent to the printer"},
};

// The printer device behind the DC object's functions.
struct DeviceContext {
  zflPrinterDevice* device;
  HFONT font = nullptr;
  // What the first font selection displaced. Later selections leave it alone, so PrintOn can put
  // the DC's original font back.
  HGDIOBJ replaced = nullptr;
};

// The callbacks answer 1 for success and 0 for failure, the reverse of zbsStatus, where 0 is
// success.
int StartPageOf(void* context) { return static_cast<DeviceContext*>(context)->device->StartPage() == 0 ? 1 : 0; }
int EndPageOf(void* context) { return static_cast<DeviceContext*>(context)->device->EndPage() == 0 ? 1 : 0; }
int SelectFontOf(void* context, const char* face, std::int32_t height, std::int32_t bold) {
  auto* c = static_cast<DeviceContext*>(context);
  HDC dc = c->device->GetDC();
  if (dc == nullptr || height <= 0) return 0;
  // A negative height asks GDI for the character height without internal leading: a height of 40
  // is passed as -40. Zero or less was refused above, since 0 would mean GDI's default size.
  HFONT font = CreateFont(-height, 0, 0, 0, bold != 0 ? FW_BOLD : FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                          face != nullptr ? face : "Arial");
  if (font == nullptr) return 0;
  HGDIOBJ previous = SelectObject(dc, font);
  if (c->replaced == nullptr) c->replaced = previous;
  // The old font is deleted only after the new one has replaced it in the DC, because a font must
  // not be deleted while it is selected.
  if (c->font != nullptr) DeleteObject(c->font);
  c->font = font;
  return 1;
}
int TextOutOf(void* context, std::int32_t x, std::int32_t y, const char* text, std::int32_t length) {
  HDC dc = static_cast<DeviceContext*>(context)->device->GetDC();
  if (dc == nullptr || text == nullptr || length < 0) return 0;
  return TextOut(dc, x, y, text, length) ? 1 : 0;
}
int FillRectOf(void* context, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  HDC dc = static_cast<DeviceContext*>(context)->device->GetDC();
  if (dc == nullptr) return 0;
  return PatBlt(dc, x, y, width, height, BLACKNESS) ? 1 : 0;
}

}  // namespace

// A code without a row gives an empty string, never null: 13 gives "Action Canceled", 15 gives "".
const char* zfl1040ZIStatusRecord::ResultText(std::int32_t code) {
  for (const auto& row : kResultTexts)
    if (row.code == code) return row.text;
  return "";
}

// ---------------------------------------------------------------------------
zflPrintDllInterface::zflPrintDllInterface(zbsStatus*, ztfFormSetBase* formSet, std::int32_t value,
                                           const char* fileName, bool load)
    : zflPrintCheckJob(formSet, value), m_module(load ? fileName : "", 0) {}

zflPrintDllInterface::~zflPrintDllInterface() = default;

bool zflPrintDllInterface::IsAvailable(const char* formSetName) {
  auto available = m_module.GetProcAs<IsAvailableFn>("ISAVAILABLE");
  if (available == nullptr) return false;
  return available(formSetName != nullptr ? formSetName : "") != 0;
}

// An error already in the record refuses the call before the library is touched. Both entry points
// are looked up before either is called, so a library lacking one is not left half started.
// Options answering 0 end the attempt before WBEGINPRINTING, so there is nothing to end then.
zbsStatus zflPrintDllInterface::BeginPrinting(zflPrintLibraryDC* dc, std::int16_t flag) {
  if (m_record.HasError()) return zfl::jobs::kLibraryError;
  auto options = m_module.GetProcAs<OptionsFn>("WOPTIONS");
  auto begin = m_module.GetProcAs<BeginFn>("WBEGINPRINTING");
  if (options == nullptr || begin == nullptr) return zfl::jobs::kLibraryMissing;
  if (options(dc) == 0) return zfl::jobs::kLibraryStopped;
  begin(m_record.Data(), dc, flag, GetBeginValue());
  if (m_record.HasError()) {
    // The cancel code is read before EndPrinting, which passes the same record to the library
    // again and could change it.
    const bool cancelled = m_record.IsCode(kZflLibraryCancelled);
    (void)EndPrinting();  // the library's error is the one reported
    return cancelled ? zfl::jobs::kLibraryStopped : zfl::jobs::kLibraryError;
  }
  return 0;
}

// Needs a record without an error, as a successful BeginPrinting leaves it. A cancel is tested
// first and returns without filling message; otherwise the library's text is copied whether or not
// it printed. A done word still 0 then gives kLibraryMessage, so the caller knows to look at that
// text.
zbsStatus zflPrintDllInterface::DoPrinting(const char* path, zbsString* message) {
  if (m_record.HasError()) return zfl::jobs::kLibraryError;
  auto print = m_module.GetProcAs<DoFn>("WDOPRINTING");
  if (print == nullptr) return zfl::jobs::kLibraryMissing;
  (void)zbsResourceFile::CloseUnused();  // files the library may want to open
  // The buffer starts zeroed and always ends in a zero byte, whatever the
  // library leaves in it; the done word starts at 0.
  char buffer[kZflLibraryMessageSize] = {};
  std::int32_t done = 0;
  print(m_record.Data(), path, buffer, &done);
  buffer[kZflLibraryMessageSize - 1] = '\0';
  if (m_record.IsCode(kZflLibraryCancelled)) return zfl::jobs::kLibraryStopped;
  // no memory for the library's message: the print's own status still answers
  if (message != nullptr) (void)message->SetText(buffer);
  return done != 0 ? zbsStatus{0} : zbsStatus{zfl::jobs::kLibraryMessage};
}

zbsStatus zflPrintDllInterface::EndPrinting() {
  auto end = m_module.GetProcAs<EndFn>("WENDPRINTING");
  if (end == nullptr) return zfl::jobs::kLibraryMissing;
  end(m_record.Data());
  return m_record.HasError() ? zbsStatus{zfl::jobs::kLibraryError} : zbsStatus{0};
}

// ---------------------------------------------------------------------------
zfl1040ZIPrintDll::zfl1040ZIPrintDll(zbsStatus* status, ztfFormSetBase* formSet, std::int32_t beginValue, bool load)
    : zflPrintDllInterface(status, formSet, 0, kZfl1040ZILibrary, load), m_beginValue(beginValue) {}

// Answers in two stages: the form definition must carry a non-empty filing key record, and only
// then is the library itself asked. The definition is the one found for the given name, else the
// form set's own, else the one named by string 12180.
bool zfl1040ZIPrintDll::IsAvailable(const char* formSetName) {
  if (!IsLoaded()) return false;
  zfdFormDefSet* definition = nullptr;
  ztfApp* app = GetTaxApp();
  const ztfEngine* engine = app != nullptr ? app->GetReturnModel() : nullptr;
  zfdFormLibrary* library = engine != nullptr ? engine->GetFormLibrary() : nullptr;
  if (formSetName != nullptr && *formSetName != '\0' && library != nullptr)
    definition = library->FindForm(formSetName);
  if (definition == nullptr) definition = ztfFormSet::DefinitionOf(GetFormSet());
  if (definition == nullptr && library != nullptr)
    definition = library->FindForm(zafLoadText(12180).c_str());
  if (definition == nullptr) return false;
  zfdTextBlock block(definition, kZflFilingKeyBlock);
  if (block.Open() != 0) return false;
  zbsString field;
  const zbsStatus read = block.GetText(kZflFilingKeyRecord, field);
  (void)block.Close();  // giving back a block only read cannot fail
  if (read != 0 || field.GetLength() == 0) return false;
  // A name given by the caller goes to the library as it is, even when the definition came from a
  // fallback; without one the definition's name is used.
  return zflPrintDllInterface::IsAvailable(formSetName != nullptr && *formSetName != '\0' ? formSetName
                                                                                          : definition->GetName());
}

// Has a side effect: it writes "1" into the main form's 1040ZI field before running the error
// check, so the check sees the form set as marked. Without a document given, the application's
// active one is used, and the dynamic_cast leaves null if that is of another type. Each missing
// piece answers false before anything is written.
bool zfl1040ZIPrintDll::CheckEligibility(ztfDocument* document) {
  if (document == nullptr) {
    ztfApp* app = GetTaxApp();
    document = app != nullptr ? dynamic_cast<ztfDocument*>(app->GetActiveTaxDocument()) : nullptr;
  }
  if (document == nullptr || GetFormSet() == nullptr) return false;
  if (!IsAvailable(GetFormSet()->GetName())) return false;
  ztfFormBase* main = document->GetMainForm();
  if (main == nullptr) return false;
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) return false;
  zbsString one;
  zbsStatus status = one.SetText("1");
  // InitFromText receives the status of SetText and reports through the same variable, so the one
  // test below covers both steps.
  cell->InitFromText(&status, zfd::kTypeCheck, one, 0);
  if (status != 0) {
    cell->Release();
    FreeValueCell(cell);
    return false;
  }
  (void)SetFieldValueIfChanged(main, zbsId8(kZfl1040ZIField), cell);  // a refused mark shows in the check
  return RunErrorCheck();
}

// The answer is whether the lookup returns the field; its value is not read here. The form stays
// locked just for the lookup, and a form that cannot be locked counts as not marked.
bool zfl1040ZIPrintDll::IsMarkedFor1040ZI(ztfDocument* document) {
  ztfForm* main = document != nullptr ? ztfForm::AsForm(document->GetMainForm()) : nullptr;
  if (main == nullptr || main->Lock() != 0) return false;
  zbsStatus status = 0;
  const bool marked = main->FindField(&status, zbsId8(kZfl1040ZIField), 0, false) != nullptr;
  (void)main->Unlock();  // the lock above is given back
  return marked;
}

// The temporary file's name serves both as the document name and as the path the library prints
// from. The callback table and its context live on this stack frame, so the library may use them
// only until this call returns.
zbsStatus zfl1040ZIPrintDll::PrintOn(zflPrinterDevice* device, zbsString* message) {
  HDC dc = device->GetDC();
  if (dc == nullptr) return zfl::kPrinterError;
  DeviceContext context{device};
  zflPrintLibraryDC object{};
  object.size = sizeof object;
  // HORZRES and VERTRES are in device pixels, the unit the drawing callbacks pass to GDI unscaled.
  // A printable width of 8 inches at 600 dots per inch gives 4800.
  object.pageWidth = GetDeviceCaps(dc, HORZRES);
  object.pageHeight = GetDeviceCaps(dc, VERTRES);
  object.dotsPerInchX = GetDeviceCaps(dc, LOGPIXELSX);
  object.dotsPerInchY = GetDeviceCaps(dc, LOGPIXELSY);
  object.context = &context;
  object.startPage = StartPageOf;
  object.endPage = EndPageOf;
  object.selectFont = SelectFontOf;
  object.textOut = TextOutOf;
  object.fillRect = FillRectOf;

  // The test has to come before the guard below is constructed, as it asks whether another print
  // is already running.
  if (zflPrintingGuard::IsPrinting()) return zfl::kPrintBusy;
  zflPrintingGuard printing;
  zbsStatus status = device->StartDoc(GetTempFileName().c_str());
  if (status != 0) return status;
  // BeginPrinting and DoPrinting refuse a record that holds an error, so one left by an earlier
  // run would stop this one.
  GetRecord().Clear();
  status = BeginPrinting(&object, 1);
  if (status == 0) {
    // EndPrinting is called here only after a successful begin; a begin that fails with an error
    // in the record has already ended the library's run itself.
    status = DoPrinting(GetTempFileName().c_str(), message);
    (void)EndPrinting();  // the print's own status is the one that counts
  }
  if (context.font != nullptr) {
    // The original font goes back into the DC first, so the last font is no longer selected when
    // it is deleted.
    if (context.replaced != nullptr) SelectObject(dc, context.replaced);
    DeleteObject(context.font);
  }
  // Any failure discards the document, including kLibraryMessage, where the library ran but did
  // not print. The result of EndDoc counts only when printing succeeded; a failed print keeps its
  // own status whatever AbortDoc returns.
  const zbsStatus ended = status == 0 ? device->EndDoc() : device->AbortDoc();
  return status != 0 ? status : ended;
}
