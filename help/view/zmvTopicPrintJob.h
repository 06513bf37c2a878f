// Printing the topic a title view shows: its non-scrolling region (the
// upper strip's) at the top of the first page and its body (the main
// pane's) below it and on as many pages as it takes, inside quarter-inch
// margins, with the title's rich text drawn through the printer DC so that
// the words stay text in the page. A page ends before a line that would not
// fit whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printing/device/zflPrintSession.h"

class afxWnd;
class zmvDisplay;

class zmvTopicPrintJob : public zflPrintSession {
 public:
  // The progress dialog "Print" with the printing animation.
  static constexpr std::uint32_t kProgress = 25606;

  // The displays of the main pane and the upper strip (either may be null:
  // nothing of it is printed); not owned.
  zmvTopicPrintJob(zmvDisplay* main, zmvDisplay* upper);
  // A printer of the caller's (not owned) in place of the application's.
  void SetPrinter(zflPrinterDC* printer) { m_printer = printer; }
  // After a print: the pages printed.
  std::uint32_t GetPageCount() const { return m_pages; }

 protected:
  zflPrinterDC* GetPrinterDC() override { return m_printer; }
  // The pages: the body's page breaks at the printable width, its first
  // part below the region (on the next page when less than a quarter of
  // the page is left there).
  ZBS_NODISCARD zbsStatus BeginPrinting(HDC dc, zflPrintInfo* info) override;
  ZBS_NODISCARD zbsStatus PrintPage(HDC dc, zflPrintInfo* info) override;

 private:
  // The printable rectangle of a page: the page less the margins.
  RECT PrintArea(HDC dc) const;

  zmvDisplay* m_main;
  zmvDisplay* m_upper;
  zflPrinterDC* m_printer = nullptr;
  int m_marginX = 0;
  int m_marginY = 0;
  int m_upperHeight = 0;
  // The page the body starts on (1 or 2) and its pages' document offsets.
  std::uint32_t m_bodyPage = 1;
  std::vector<int> m_bodyStarts;
  std::uint32_t m_pages = 0;
};

// After a help topic printed to the PDF printer: says which file it went to
// and offers to open it (strings 11290 and 11291, the file an argument).
// Nothing for a print that wrote no file. The questions are modal to the
// window that printed (its top-level window disabled under them, the main
// window too): a help window closed meanwhile would be gone when they
// return into its print.
void zhpOfferPrintedTopic(const std::string& file, afxWnd* printedFrom);

