// Printing a text page view: each of its pages is a page of the printed
// document, in the order paginated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi/wingdi.h"
#include "printing/device/zwdTextPrintJob.h"
#include "tests/support/printer_fixture.h"
#include "tests/support/pdfread.h"
#include "toolkit/zwdTextPageView.h"

namespace {

// Prints a paginated text view through zwdTextPrintJob and reads the PDF back. The view is created
// with a font and a 300 dpi printer DC, the job takes its pages from the view, and the file is
// named after the title given to Print.
class TextPrintJob : public PrinterTest {};

TEST_F(TextPrintJob, EachPageOfTheViewIsAPrintedPage) {
  wgSetFontBackend(wgQtFontBackend());
  DEVMODE dm;
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 300;
  HDC printer = CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", &dm);
  ASSERT_NE(printer, nullptr);
  LOGFONT lf{};
  lf.lfHeight = -13;
  std::strcpy(lf.lfFaceName, "Courier New");
  HFONT font = CreateFontIndirect(&lf);
  {
    zwdTextPageView view(100, 100, 100, 100);
    // Two form feeds make three pages, while the \r\n only breaks a line, so "more" belongs to the
    // second page.
    ASSERT_EQ(view.Create("First page\fSecond page\r\nmore\fThird page", font, printer, nullptr, WS_POPUP,
                          RECT{0, 0, 300, 200}, 0),
              0);
    ASSERT_EQ(view.GetPageCount(), 3);
    zwdTextPrintJob job(&view, kNoStatusDialogTemplate, 0, 0);
    EXPECT_EQ(job.GetPageCount(), 3);
    ASSERT_EQ(job.Print("Details", nullptr), 0);
    std::vector<PdfPage> pages;
    ASSERT_TRUE(ReadPdf(printDir.path() + "/Details.pdf", &pages));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].text.find("First page"), std::string::npos) << pages[0].text;
    EXPECT_NE(pages[1].text.find("more"), std::string::npos) << pages[1].text;
    EXPECT_NE(pages[2].text.find("Third page"), std::string::npos) << pages[2].text;
    // The window goes before the font and the printer DC it was created with are deleted.
    view.DestroyWindow();
  }
  DeleteObject(font);
  DeleteDC(printer);
}

}  // namespace
