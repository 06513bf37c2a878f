// Printing the topic a title view shows: its non-scrolling region (the
// upper strip's) and then its body (the main pane's) on one page of the
// printer, inside quarter-inch margins, with the title's rich text drawn
// through the printer DC so that the words stay text in the page.
#pragma once

#include <cstdint>

#include "printing/device/zflPrintSession.h"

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

 protected:
  zflPrinterDC* GetPrinterDC() override { return m_printer; }
  ZBS_NODISCARD zbsStatus BeginPrinting(HDC dc, zflPrintInfo* info) override;
  ZBS_NODISCARD zbsStatus PrintPage(HDC dc, zflPrintInfo* info) override;

 private:
  zmvDisplay* m_main;
  zmvDisplay* m_upper;
  zflPrinterDC* m_printer = nullptr;
  int m_marginX = 0;
  int m_marginY = 0;
};
