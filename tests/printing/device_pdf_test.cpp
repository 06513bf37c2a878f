// A document printed through the output device and read back as a viewer
// reads it: two pages, the second turned to landscape by the printer DC,
// the words where the device put them, the copied text as printed, and no
// JPEG pictures.
#include <gtest/gtest.h>

#include <string>

#include "printing/device/zflPrinterDC.h"
#include "printing/device/zflPrinterDevice.h"
#include "tests/support/printer_fixture.h"
#include "tests/support/pdfread.h"

namespace {

class DevicePdf : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    wgSetFontBackend(wgQtFontBackend());
  }
};

struct Line {
  std::int32_t left, top, right, bottom;  // the box, in dots at 300 per inch
  const char* text;
  std::uint16_t leader;
};

constexpr Line kPortrait[] = {
    {300, 300, 2200, 360, "Form 1040 Individual Income Tax Return", 0},
    {300, 420, 2200, 480, "Wages salaries tips", 1},
    {300, 540, 2200, 600, "Taxable interest", 1},
};
constexpr Line kLandscape[] = {{300, 300, 3000, 360, "Statement 1 Continued", 0}};

TEST_F(DevicePdf, PagesPrintedThroughTheDeviceReadBackAsText) {
  zflPrinterDC printer(ProgramIni("Page=1\n").c_str());
  HGLOBAL dm = GlobalAlloc(GHND, sizeof(DEVMODE));
  DEVMODE mode;
  mode.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
  mode.dmPrintQuality = 300;
  std::memcpy(GlobalLock(dm), &mode, sizeof mode);
  GlobalUnlock(dm);
  ASSERT_EQ(printer.CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", dm), 1);
  GlobalFree(dm);
  zflPrinterDevice device;
  device.UsePrinterDC(&printer);
  ASSERT_EQ(device.StartDoc("Smith 1998"), zbs::kOk);
  auto print = [&](const Line* lines, std::size_t count) {
    ASSERT_EQ(device.StartPage(), zbs::kOk);
    for (std::size_t i = 0; i < count; ++i) {
      const Line& l = lines[i];
      zflTextRun run{3, static_cast<std::uint16_t>(std::strlen(l.text)), l.text};
      EXPECT_EQ(device.DrawLeaderText(zfdRect{l.left, l.top, l.right, l.bottom}, &run, 1, 0, l.leader, 0), zbs::kOk);
      EXPECT_EQ(device.DrawHorizontalRule(l.left, l.bottom + 4, l.right - l.left, 2, 0, 0), zbs::kOk);
    }
    ASSERT_EQ(device.EndPage(), zbs::kOk);
  };
  print(kPortrait, std::size(kPortrait));
  device.SetPortrait(0);
  print(kLandscape, std::size(kLandscape));
  ASSERT_EQ(device.EndDoc(), zbs::kOk);
  std::string file = wsLastPrintedFile(printer.GetSafeHdc());
  EXPECT_EQ(file, printDir.path() + "/Smith 1998.pdf");

  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(file, &pages));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NEAR(pages[0].width, 612, 0.01);
  EXPECT_NEAR(pages[1].width, 792, 0.01);
  EXPECT_NEAR(pages[1].height, 612, 0.01);
  const double dot = 72.0 / 300, tolerance = 0.72;  // 1/100 inch
  const std::int32_t thick = device.GetThickLine();
  auto check = [&](const PdfPage& page, const Line& l) {
    std::string text = l.text;
    const PdfWord* first = nullptr;
    for (const PdfWord& w : page.words)
      if (w.text == text.substr(0, text.find(' '))) first = &w;
    ASSERT_NE(first, nullptr) << text;
    EXPECT_NEAR(first->left, (l.left + thick) * dot, tolerance) << text;
    const double baseline = (l.bottom - thick) * dot;
    EXPECT_LT(first->top, baseline);
    EXPECT_GT(first->bottom, baseline - tolerance);
    EXPECT_NE(page.text.find(text), std::string::npos) << page.text;
  };
  for (const Line& l : kPortrait) check(pages[0], l);
  for (const Line& l : kLandscape) check(pages[1], l);
  // The leaders are text too, ending at the box's right edge.
  EXPECT_NE(pages[0].text.find(". . ."), std::string::npos);
  for (const std::string& filter : PdfImageFilters(file)) EXPECT_NE(filter, "DCTDecode");
  EXPECT_TRUE(PdfImageFilters(file).empty());  // text and rules only: no pictures at all
}

}  // namespace
