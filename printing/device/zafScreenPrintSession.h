// The print run an interview screen prints its text with: a forms print
// session whose printer is the one a print setup chose (its device-names
// and device-mode blocks), not the application's.
#pragma once

#include <memory>

#include "printing/device/zflPrintSession.h"
#include "printing/device/zflPrinterDC.h"
#include "returnmodel/text/ztfObjectList.h"

// A print setup's choice of printer; null blocks take the default printer.
struct zafPrinterChoice {
  HGLOBAL devNames = nullptr;
  HGLOBAL devMode = nullptr;
};

class zafScreenPrintSession : public zflFormsPrintSession {
 public:
  // The choice is not owned and must outlive the session.
  zafScreenPrintSession(std::unique_ptr<ztfObjectList> content, const zafPrinterChoice* choice,
                        std::uint32_t dialogTemplate, std::uint32_t animation, std::uint32_t frames);
  ~zafScreenPrintSession() override;

  // A printer DC for the chosen printer; null when it cannot be made.
  zflPrinterDC* GetPrinterDC() override;

 private:
  const zafPrinterChoice* m_choice;
  std::unique_ptr<zflPrinterDC> m_dc;
};
