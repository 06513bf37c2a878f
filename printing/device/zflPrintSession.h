// zflPrintSession: the print run of the program's views. It gets a printer
// DC, starts a spooler document, loops over the pages with a modeless
// printing status dialog ("Printing page %d of %d") whose Cancel sets the
// print-cancel flag, and ends the document, or drops it on any failure or
// cancel. Subclasses supply the pages. zflFormsPrintSession prints a
// rich-text object list laid out to the page's width inside one-inch
// margins.
//
// The printing status dialog is the toolkit's; the toolkit installs its
// maker here (zflSetPrintStatusMaker) at start-up. Without a maker a
// session that wants a dialog answers zfl::kNoStatusDialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "platform/wincore/wintypes.h"
#include "returnmodel/text/ztfTextLayout.h"

class zflPrinterDC;
class ztfObjectList;

// Template of the status dialog ("Printing..."), its animation and frames;
// the template kNoStatusDialogTemplate shows no dialog.
inline constexpr std::uint32_t kPrintStatusTemplate = 8005;
inline constexpr std::uint32_t kPrintStatusAnimation = 8000;
inline constexpr std::uint32_t kPrintStatusFrames = 6;
inline constexpr std::uint32_t kNoStatusDialogTemplate = 32752;
// String 9041 "Printing page %d of %d", shown in control 1002.
inline constexpr std::uint32_t kPrintingPageString = 9041;
inline constexpr int kPrintingPageControl = 1002;

// The printing status dialog as a print session sees it.
class zflPrintStatusWindow {
 public:
  virtual ~zflPrintStatusWindow() = default;
  // Shows the dialog modeless over the parent.
  virtual void Show() = 0;
  // The text of control 1002.
  virtual void SetPageText(const char* text) = 0;
};
using zflPrintStatusMaker = std::function<std::unique_ptr<zflPrintStatusWindow>(
    HWND parent, std::uint32_t dialogTemplate, std::uint32_t animation, std::uint32_t frames)>;
// Installs the maker; answers the previous one.
zflPrintStatusMaker zflSetPrintStatusMaker(zflPrintStatusMaker maker);

// The page range and state of one print, as the framework's print info.
struct zflPrintInfo {
  std::uint32_t minPage = 1;
  std::uint32_t maxPage = 0xFFFF;
  std::uint32_t fromPage = 1;
  std::uint32_t toPage = 0xFFFF;
  std::uint32_t currentPage = 1;
  RECT drawRect{};
};

class zflPrintSession {
 public:
  zflPrintSession(std::uint32_t dialogTemplate, std::uint32_t animation, std::uint32_t frames);
  virtual ~zflPrintSession();
  zflPrintSession(const zflPrintSession&) = delete;
  zflPrintSession& operator=(const zflPrintSession&) = delete;

  // The application's print setup dialog; 0.
  ZBS_NODISCARD virtual zbsStatus DoPrintDialog();
  // 0 printed, zbs::kCancelled, zfl::kPrinterError, zfl::kPrintBusy
  // while another print runs, or the status of a failing step.
  ZBS_NODISCARD virtual zbsStatus Print(const char* documentName, HWND parent);

 protected:
  ZBS_NODISCARD virtual zbsStatus CreateStatusDialog(HWND parent);
  // The session's own printer DC, or null for the application's printer.
  virtual zflPrinterDC* GetPrinterDC() { return nullptr; }
  ZBS_NODISCARD virtual zbsStatus PreparePrinter(zflPrintInfo* info);
  ZBS_NODISCARD virtual zbsStatus BeginPrinting(HDC, zflPrintInfo*) { return 0; }
  // Whether another page follows.
  virtual bool PrepareNextPage(HDC dc, zflPrintInfo* info);
  ZBS_NODISCARD virtual zbsStatus PrintPage(HDC dc, zflPrintInfo* info) = 0;
  virtual void EndPrinting(HDC, zflPrintInfo*) {}
  virtual int StartPage(HDC dc);
  virtual int EndPage(HDC dc);

  std::uint32_t m_template;
  std::uint32_t m_animation;
  std::uint32_t m_frames;

 public:
  // The file the last Print wrote when it went to the PDF printer, else
  // empty.
  const std::string& GetPrintedFile() const { return m_printedFile; }

 private:
  std::string m_printedFile;
  std::unique_ptr<zflPrintStatusWindow> m_status;
  HDC m_dc = nullptr;
  std::unique_ptr<zflPrinterDC> m_applicationDC;  // made when neither the session nor the application has one
};

// Where a forms print session takes its text from.
class zflPrintSource {
 public:
  virtual ~zflPrintSource() = default;
  // The source's object list (still its own), or null.
  virtual const ztfObjectList* GetObjectList() const = 0;
};

class zflFormsPrintSession : public zflPrintSession {
 public:
  // A ready list, owned from now on.
  zflFormsPrintSession(std::unique_ptr<ztfObjectList> content, std::uint32_t dialogTemplate,
                       std::uint32_t animation, std::uint32_t frames);
  // A clone of the source's list: zfl::kNoObjectList when it has none,
  // zbs::kNoMemory when the clone fails.
  zflFormsPrintSession(zbsStatus* status, const zflPrintSource& source, std::uint32_t dialogTemplate,
                       std::uint32_t animation, std::uint32_t frames);
  ~zflFormsPrintSession() override;

  // A title printed above the content (not owned).
  void SetTitle(const zbsString* title) { m_title = title; }
  // The printable height of a page in device units (after BeginPrinting).
  std::int32_t GetPrintableHeight() const { return m_printableHeight; }

 protected:
  zflPrinterDC* GetPrinterDC() override;
  ZBS_NODISCARD zbsStatus BeginPrinting(HDC dc, zflPrintInfo* info) override;
  ZBS_NODISCARD zbsStatus PrintPage(HDC dc, zflPrintInfo* info) override;
  void EndPrinting(HDC dc, zflPrintInfo* info) override;
  // The layout over the DC (SetLayout keeps it).
  ZBS_NODISCARD virtual zbsStatus CreateTextContext(HDC dc);
  void SetLayout(std::unique_ptr<ztfTextLayout> layout);

 private:
  std::unique_ptr<ztfObjectList> m_content;
  std::unique_ptr<ztfTextLayout> m_layout;
  const zbsString* m_title = nullptr;
  std::int32_t m_resolutionX = 0;
  std::int32_t m_resolutionY = 0;
  std::int32_t m_printableWidth = 0;
  std::int32_t m_printableHeight = 0;
  std::unique_ptr<zflPrinterDC> m_printerDC;
};
