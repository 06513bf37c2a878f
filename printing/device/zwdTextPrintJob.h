// Printing the pages of a text page view (toolkit/zwdTextPageView.h)
// through a print session, on the view's printer: page n of the run is the
// view's page n - 1, drawn into the print area of the printer DC.
#pragma once

#include <cstdint>

#include "printing/device/zflPrinterDC.h"
#include "printing/device/zflPrintSession.h"

class zwdTextPageView;

class zwdTextPrintJob : public zflPrintSession {
 public:
  // The status dialog's template, frame bitmap and frame count as for any
  // print session (the text-report dialog passes 10005, 8000 and 6).
  zwdTextPrintJob(zwdTextPageView* view, std::uint32_t dialogTemplate, std::uint32_t animation,
                  std::uint32_t frames);
  ~zwdTextPrintJob() override;

  int GetPageCount() const;

 protected:
  zflPrinterDC* GetPrinterDC() override;
  ZBS_NODISCARD zbsStatus PreparePrinter(zflPrintInfo* info) override;
  ZBS_NODISCARD zbsStatus PrintPage(HDC dc, zflPrintInfo* info) override;

 private:
  zwdTextPageView* m_view;
  zflPrinterDC m_dc;  // the view's printer DC, borrowed
};
