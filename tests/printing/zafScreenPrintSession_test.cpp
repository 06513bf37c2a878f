// The screens' print session takes its printer DC from the print setup's
// choice, and has none when that printer cannot be made.
#include "printing/device/zafScreenPrintSession.h"

#include "tests/support/printer_fixture.h"

namespace {

using ScreenPrint = PrinterTest;

TEST_F(ScreenPrint, ThePrinterDCComesFromTheChoice) {
  PRINTDLG pd;
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd));
  zafPrinterChoice choice{pd.hDevNames, pd.hDevMode};
  {
    zafScreenPrintSession session(std::make_unique<ztfObjectList>(), &choice, 8005, 8000, 6);
    zflPrinterDC* dc = session.GetPrinterDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(wsIsPrinterDC(dc->GetSafeHdc()));
    EXPECT_EQ(session.GetPrinterDC(), dc) << "made once";
  }
  zafScreenPrintSession unchosen(std::make_unique<ztfObjectList>(), nullptr, 8005, 8000, 6);
  EXPECT_EQ(unchosen.GetPrinterDC(), nullptr);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  // No printer installed: no DC.
  Profile("[Calvarin PDF]\nInstalled=0\n");
  zafPrinterChoice defaults;
  zafScreenPrintSession none(std::make_unique<ztfObjectList>(), &defaults, 8005, 8000, 6);
  EXPECT_EQ(none.GetPrinterDC(), nullptr);
}

}  // namespace
