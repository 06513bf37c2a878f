/*
 * Runs a print job from printer choice to the end of the spooler document, and supplies the pages
 * for laid-out rich text. Print fixes the order: PreparePrinter, BeginPrinting, StartDoc, the page
 * loop, EndDoc or AbortDoc, then EndPrinting. The steps share one zflPrintInfo, whose page range
 * BeginPrinting may narrow before the loop reads it. The forms session measures its text on the
 * printer DC itself, so line breaks and page count hold for that device. Cancelling works through
 * the process-wide flag, which is checked when a page call fails and again after the last page.
 */
#include "printing/device/zflPrintSession.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wincore/wincore.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/status.h"
#include "printing/device/zflPrintGuard.h"
#include "printing/device/zflPrinterDC.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// A local static is built on first use, so a maker can be installed even while other static
// objects are still being set up.
zflPrintStatusMaker& StatusMaker() {
  static zflPrintStatusMaker maker;
  return maker;
}

// Disables a window for the life of the object and enables it again on
// every way out (unless it was disabled before).
class DisabledWindow {
 public:
  explicit DisabledWindow(HWND window) : m_window(window && IsWindowEnabled(window) ? window : nullptr) {
    if (m_window) EnableWindow(m_window, FALSE);
  }
  ~DisabledWindow() {
    if (m_window) EnableWindow(m_window, TRUE);
  }
  DisabledWindow(const DisabledWindow&) = delete;
  DisabledWindow& operator=(const DisabledWindow&) = delete;

 private:
  HWND m_window;
};

// The laid-out text measured on a printer DC: 10-point Arial in the
// run's style (style 1 bold, style 2 italic). Printing selects the same
// font for each run as its measure did.
class DCTextLayout : public ztfTextLayout {
 public:
  // Makes the four fonts up front and takes their metrics once. The DC must outlive this object,
  // since the destructor selects the old font back into it.
  explicit DCTextLayout(HDC dc) : m_dc(dc) {
    LOGFONT font{};
    // Negative asks for the character height without internal leading, and 36 rounds to the
    // nearest unit: at 300 dpi, 3036 / 72 gives 42.
    font.lfHeight = -(10 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72;  // 10 points
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Arial");
    // The two style bits of a run serve directly as the index, so their combined value must stay
    // below kStyles.
    for (std::size_t style = 0; style < kStyles; ++style) {
      font.lfWeight = (style & ztfTextRun::kStyle1) != 0 ? FW_BOLD : FW_NORMAL;
      font.lfItalic = (style & ztfTextRun::kStyle2) != 0 ? 1 : 0;
      Face& face = m_faces[style];
      face.font = CreateFontIndirect(&font);
      if (!face.font) continue;
      HGDIOBJ previous = SelectObject(dc, face.font);
      // Only the first selection returns the DC's own font; later ones return fonts made here.
      if (!m_old) m_old = previous;
      TEXTMETRIC metrics{};
      GetTextMetrics(dc, &metrics);
      face.ascent = metrics.tmAscent;
      face.height = metrics.tmHeight + metrics.tmExternalLeading;
    }
    Select(0);
  }
  // The old font goes back first, because a font must not be deleted while a DC has it selected.
  ~DCTextLayout() override {
    if (m_old) SelectObject(m_dc, m_old);
    for (const Face& face : m_faces)
      if (face.font) DeleteObject(face.font);
  }
  // Puts the run's font into the DC.
  void SelectFor(const ztfTextRun& run) { Select(run.GetFlags() & (ztfTextRun::kStyle1 | ztfTextRun::kStyle2)); }
  // Ascent and height come from m_selected, not from the run's flags, so they match the font
  // really in the DC when Select fell back to the plain one.
  void Measure(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent, std::int32_t* height) override {
    SelectFor(run);
    SIZE size{};
    GetTextExtentPoint32(m_dc, run.GetChars(), run.GetLength(), &size);
    *width = size.cx;
    *ascent = m_faces[m_selected].ascent;
    *height = m_faces[m_selected].height;
  }
  std::uint16_t Fit(const ztfTextRun& run, std::int32_t width) override {
    // One measure of the run: the prefix that fits, in whole characters.
    SelectFor(run);
    int fit = 0;
    if (!GetTextExtentExPoint(m_dc, run.GetChars(), run.GetLength(), width, &fit, nullptr, nullptr)) return 0;
    return static_cast<std::uint16_t>(fit);
  }

 private:
  static constexpr std::size_t kStyles = 4;
  struct Face {
    HFONT font = nullptr;
    std::int32_t ascent = 0;
    // Stays 1 for a font that could not be made, so its lines still take up height.
    std::int32_t height = 1;
  };
  // A style without its own font prints in the plain one.
  void Select(std::size_t style) {
    if (!m_faces[style].font) style = 0;
    m_selected = style;
    if (m_faces[style].font) SelectObject(m_dc, m_faces[style].font);
  }

  HDC m_dc;
  Face m_faces[kStyles];
  std::size_t m_selected = 0;
  HGDIOBJ m_old = nullptr;
};

// The page text from the string's format: its two %d take the page and the
// count; anything else in it is copied as it is.
std::string PageText(const char* format, std::uint32_t page, std::uint32_t count) {
  // Page 2 of 5 turns "Printing page %d of %d" into "Printing page 2 of 5"; a third %d stays as
  // text. The format comes from a resource, and copying it by hand keeps stray percent signs from
  // asking for arguments that are not there.
  std::string out;
  int used = 0;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 'd' && used < 2) {
      out += std::to_string(used++ == 0 ? page : count);
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

zflPrintStatusMaker zflSetPrintStatusMaker(zflPrintStatusMaker maker) {
  zflPrintStatusMaker previous = std::move(StatusMaker());
  StatusMaker() = std::move(maker);
  return previous;
}

// --- the session ---------------------------------------------------------------------------

zflPrintSession::zflPrintSession(std::uint32_t dialogTemplate, std::uint32_t animation, std::uint32_t frames)
    : m_template(dialogTemplate), m_animation(animation), m_frames(frames) {}

// Defined here because the header only forward-declares zflPrinterDC, and the unique_ptr needs the
// whole type to delete it.
zflPrintSession::~zflPrintSession() = default;

zbsStatus zflPrintSession::DoPrintDialog() {
  if (afxWinApp* app = afxGetApp()) {
    PRINTDLG dialog{};
    (void)app->DoPrintDialog(&dialog);  // a cancelled setup keeps the settings
  }
  return zbs::kOk;
}

zbsStatus zflPrintSession::CreateStatusDialog(HWND parent) {
  if (m_template == kNoStatusDialogTemplate) return zbs::kOk;
  if (!StatusMaker()) return zfl::kNoStatusDialog;
  m_status = StatusMaker()(parent, m_template, m_animation, m_frames);
  return m_status ? zbs::kOk : zfl::kNoStatusDialog;
}

// Prefers the session's own DC and turns to the application's printer when GetPrinterDC answers
// null. A forms session whose own DC cannot be made therefore still prints through the
// application.
zbsStatus zflPrintSession::PreparePrinter(zflPrintInfo* info) {
  m_dc = nullptr;
  if (zflPrinterDC* own = GetPrinterDC()) {
    m_dc = own->GetSafeHdc();
  } else if (afxWinApp* app = afxGetApp()) {
    // The application's printer, asked for once.
    PRINTDLG dialog{};
    // The setup dialog appears only when the application has no printer defaults yet; leaving it
    // without OK ends the print.
    if (!app->GetPrinterDeviceDefaults(&dialog) && app->DoPrintDialog(&dialog) != IDOK) return zfl::kPrinterError;
    m_applicationDC = std::make_unique<zflPrinterDC>();
    if (!app->CreatePrinterDC(*m_applicationDC)) return zfl::kPrinterError;
    m_dc = m_applicationDC->GetSafeHdc();
  }
  if (m_dc == nullptr) return zfl::kPrinterError;
  info->fromPage = info->minPage;
  info->toPage = info->maxPage;
  return zbs::kOk;
}

// A maxPage of 0xFFFF means the page count is unknown, and then the loop in Print has no upper
// end. This version stops it after page 1, so a session with an open count must override it to
// print more.
bool zflPrintSession::PrepareNextPage(HDC, zflPrintInfo* info) {
  return info->maxPage != 0xFFFF || info->currentPage == 1;
}

int zflPrintSession::StartPage(HDC dc) { return ::StartPage(dc); }
int zflPrintSession::EndPage(HDC dc) { return ::EndPage(dc); }

zbsStatus zflPrintSession::Print(const char* documentName, HWND parent) {
  if (zflPrintingGuard::IsPrinting()) return zfl::kPrintBusy;
  // Taken after the check above and released on every return, so commands arriving through
  // PrintAbortProc find IsPrinting true for the whole run.
  zflPrintingGuard printing;
  m_printedFile.clear();
  zflPrintInfo info;
  zbsStatus status = PreparePrinter(&info);
  if (status != 0) return status;
  HDC dc = m_dc;
  status = BeginPrinting(dc, &info);
  if (status != 0) {
    // Also called when BeginPrinting failed, so an override must cope with a half-finished setup.
    EndPrinting(dc, &info);
    return status;
  }
  {
    afxWinApp* app = afxGetApp();
    // PrintAbortProc dispatches messages during the job, so the window is disabled to keep user
    // input from reaching it.
    DisabledWindow disabled(parent ? parent : (app ? app->GetMainWnd() : nullptr));
    // A flag left from an earlier cancel would make the abort procedure stop this job at once.
    zflSetPrintCancelled(false);
    SetAbortProc(dc, PrintAbortProc);
    DOCINFO doc;
    doc.lpszDocName = documentName;
    doc.lpszDatatype = "TAX";
    if (::StartDoc(dc, &doc) <= 0) {
      status = zfl::kPrinterError;
    } else {
      // Both ends are clamped to the document: with pages 1 to 3, a request for 5 to 9 gives first
      // 5 and last 3, and the loop starts at the smaller, printing page 3.
      const std::uint32_t last = std::min(std::max(info.toPage, info.minPage), info.maxPage);
      const std::uint32_t first = std::max(info.fromPage, info.minPage);
      status = CreateStatusDialog(parent);
      if (status == 0 && m_status) m_status->Show();
      for (std::uint32_t page = std::min(first, last); status == 0 && (last == 0xFFFF || page <= last); ++page) {
        // Set before PrepareNextPage, which decides by it.
        info.currentPage = page;
        if (!PrepareNextPage(dc, &info)) break;
        info.drawRect = RECT{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
        if (StartPage(dc) <= 0) {
          // A cancel shows up as a failing page call, so the flag tells it from a printer fault.
          // The quit case of PrintAbortProc leaves the flag clear and counts as a printer error.
          status = zflIsPrintCancelled() ? zbs::kCancelled : zfl::kPrinterError;
          break;
        }
        if (m_status) {
          char format[64] = "Printing page %d of %d";
          // The text is written again on failure, so the buffer holds a usable format whatever the
          // load left in it.
          if (LoadString(afxGetResourceHandle(), kPrintingPageString, format, sizeof format) <= 0)
            std::snprintf(format, sizeof format, "%s", "Printing page %d of %d");
          m_status->SetPageText(PageText(format, page, info.maxPage).c_str());
        }
        status = PrintPage(dc, &info);
        // The page is closed even when PrintPage failed, to pair with StartPage, but the first
        // failure keeps its status.
        if (EndPage(dc) <= 0 && status == 0) status = zflIsPrintCancelled() ? zbs::kCancelled : zfl::kPrinterError;
      }
      // Catches a cancel that came too late to make a page call fail.
      if (status == 0 && zflIsPrintCancelled()) status = zbs::kCancelled;
      // A document that failed or was cancelled is dropped, never ended.
      if (status == 0) {
        if (::EndDoc(dc) <= 0)
          status = zfl::kPrinterError;
        else
          m_printedFile = wsLastPrintedFile(dc);
      } else {
        (void)::AbortDoc(dc);  // the document may already be gone; the failure is what counts
      }
    }
    SetAbortProc(dc, nullptr);
  }
  EndPrinting(dc, &info);
  // The parent window is enabled again by now, so it can take the activation when the dialog goes
  // away.
  m_status.reset();
  return status;
}

// --- the forms print session ---------------------------------------------------------------

zflFormsPrintSession::zflFormsPrintSession(std::unique_ptr<ztfObjectList> content, std::uint32_t dialogTemplate,
                                           std::uint32_t animation, std::uint32_t frames)
    : zflPrintSession(dialogTemplate, animation, frames), m_content(std::move(content)) {}

zflFormsPrintSession::zflFormsPrintSession(zbsStatus* status, const zflPrintSource& source,
                                           std::uint32_t dialogTemplate, std::uint32_t animation,
                                           std::uint32_t frames)
    : zflPrintSession(dialogTemplate, animation, frames) {
  // The caller must set the status beforehand; a failure already in it skips the work. Without
  // content, BeginPrinting later answers zfl::kPrinterError.
  if (*status != 0) return;
  const ztfObjectList* list = source.GetObjectList();
  if (list == nullptr) {
    *status = zfl::kNoObjectList;
    return;
  }
  // The clone lets BeginPrinting put a title in front and hand the list on without touching the
  // source.
  m_content = list->Clone();
  if (!m_content) *status = zbs::kNoMemory;
}

zflFormsPrintSession::~zflFormsPrintSession() = default;

zflPrinterDC* zflFormsPrintSession::GetPrinterDC() {
  if (!m_printerDC) {
    m_printerDC = std::make_unique<zflPrinterDC>();
    // Must come before the DC is created, since zflPrinterDC::CreateDC reads the setting to choose
    // the print quality.
    m_printerDC->SetSetting(zflPrinterDC::kLow, 1);
    if (!m_printerDC->CreateFromDevNames(1, nullptr, nullptr)) m_printerDC.reset();
  }
  return m_printerDC.get();
}

// An override must pass its layout to SetLayout, or BeginPrinting fails.
zbsStatus zflFormsPrintSession::CreateTextContext(HDC dc) {
  zbsStatus status = 0;
  std::unique_ptr<DCTextLayout> layout = zbs::New<DCTextLayout>(&status, dc);
  if (status == 0) m_layout = std::move(layout);
  return status;
}

void zflFormsPrintSession::SetLayout(std::unique_ptr<ztfTextLayout> layout) { m_layout = std::move(layout); }

// Lays out the text and derives the page count from its height. The content moves into the layout,
// which EndPrinting drops, so a session has its text for one print.
zbsStatus zflFormsPrintSession::BeginPrinting(HDC dc, zflPrintInfo* info) {
  if (!m_content) return zfl::kPrinterError;
  m_resolutionX = GetDeviceCaps(dc, LOGPIXELSX);
  m_resolutionY = GetDeviceCaps(dc, LOGPIXELSY);
  zbsStatus status = CreateTextContext(dc);
  if (status != 0) return status;
  if (!m_layout) return zfl::kPrinterError;
  if (m_title != nullptr) {
    std::unique_ptr<ztfTextItem> item = zbs::New<ztfTextItem>(&status);
    if (status == 0) status = item->SetText(*m_title);
    if (status != 0) return status;
    item->SetLineBreak(true);
    m_content->Prepend(&status, std::move(item));
    if (status != 0) return status;
  }
  // One inch comes off each side: a 4800 by 6300 area at 600 dpi leaves 3600 by 5100.
  m_printableWidth = GetDeviceCaps(dc, HORZRES) - 2 * m_resolutionX;
  m_printableHeight = GetDeviceCaps(dc, VERTRES) - 2 * m_resolutionY;
  m_layout->SetSource(&status, std::move(m_content));
  if (status == 0) m_layout->SetWidth(&status, m_printableWidth);
  if (status != 0) return status;
  if (m_printableHeight <= 0) return zfl::kPrinterError;
  // Rounds up: with 5100 units a page, a height of 5100 gives one page and 5101 gives two. A
  // height of 0 gives no pages and is an error.
  const std::int32_t pages = (m_layout->GetHeight() + m_printableHeight - 1) / m_printableHeight;
  if (pages <= 0) return zfl::kPrinterError;
  info->maxPage = static_cast<std::uint32_t>(pages);
  info->toPage = info->maxPage;
  info->currentPage = 1;
  return zbs::kOk;
}

zbsStatus zflFormsPrintSession::PrintPage(HDC dc, zflPrintInfo* info) {
  if (!m_layout) return zfl::kPrinterError;
  // The layout is one tall column, and the shifted origin brings this page's slice under the top
  // margin. On page 2 with 5100 units a page at 600 dpi, top is 5100 and the origin -4500, so a
  // run at 5200 lands at 700.
  const std::int32_t top = m_printableHeight * static_cast<std::int32_t>(info->currentPage - 1);
  POINT old{};
  SetViewportOrgEx(dc, m_resolutionX, m_resolutionY - top, &old);
  // The lines that begin on this page, each run in the font it was
  // measured in.
  auto* fonts = dynamic_cast<DCTextLayout*>(m_layout.get());
  for (std::uint16_t i = 0; i < m_layout->GetRunCount(); ++i) {
    const ztfTextRun* run = m_layout->GetRun(i);
    // The page slices meet without overlap, so a run prints on one page only, the one where it
    // begins; a tall last line may reach into the bottom margin.
    if (run == nullptr || run->GetY() < top || run->GetY() > top + m_printableHeight - 1) continue;
    if (fonts != nullptr) fonts->SelectFor(*run);
    TextOut(dc, run->GetX(), run->GetY(), run->GetChars(), run->GetLength());
  }
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
  return zbs::kOk;
}

// The layout goes while the DC still exists, because its destructor selects a font into that DC.
void zflFormsPrintSession::EndPrinting(HDC, zflPrintInfo*) { m_layout.reset(); }
