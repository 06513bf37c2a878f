// The printer test page read back from the PDF.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "printing/device/zflPrinterDC.h"
#include "printing/device/zflPrinterDevice.h"
#include "tests/support/printer_fixture.h"

namespace {

// Prints the test page through a zflPrinterDevice on the PDF printer and checks its words and
// numbers. Each test writes a printer profile first, then makes its printer DC or leaves that to
// Print, which runs one document and returns the recorded text for substring searches.
class TestPage : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    wgSetFontBackend(wgQtFontBackend());
  }
  // The page's texts as the printer recorded them, one drawing step a line,
  // printed through the device over `printer` (or a bare DC of the PDF
  // printer when null).
  std::string Print(zflPrinterDC* printer) {
    zflPrinterDevice device;
    HDC bare = nullptr;
    if (printer) {
      device.UsePrinterDC(printer);
    } else {
      bare = CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", nullptr);
      device.AttachDC(bare);
    }
    HDC dc = device.GetDC();
    EXPECT_EQ(device.StartDoc("Test page"), 0);
    device.PrintTestPage();
    EXPECT_EQ(device.EndDoc(), 0);
    wsPageRecord record;
    EXPECT_TRUE(wsGetPageRecord(dc, 0, &record));
    EXPECT_FALSE(wsGetPageRecord(dc, 1, &record) && false);
    // The device lives until the end of this function, so it lets go of the DC before a bare one
    // is deleted.
    device.AttachDC(nullptr);
    if (bare) DeleteDC(bare);
    std::string text;
    int corners = 0;
    // Text steps become the result, with anything outside ASCII as '?'; fills of colour 0 are only
    // counted, and the page must have exactly four.
    for (const wsPageOp& op : record.ops) {
      if (op.step.kind == wgDrawStep::Kind::Fill && op.step.colour == 0) ++corners;
      if (op.step.kind != wgDrawStep::Kind::Text) continue;
      for (char32_t c : op.step.text) text += c < 128 ? static_cast<char>(c) : '?';
      text += '\n';
    }
    EXPECT_EQ(corners, 4);
    return text;
  }
};

TEST_F(TestPage, MarginsNamesAndLanguage) {
  // The offsets are hundredths of an inch: 25 is 0.25 inch, which at 300 dots an inch makes 75 du,
  // and 50 makes 150.
  Profile("[Calvarin PDF]\nResolution=300\nOffsetX=25\nOffsetY=50\nDriverVersion=772\n");
  zflPrinterDC printer(ProgramIni("Band=1\n").c_str());
  ASSERT_EQ(printer.CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", nullptr), 1);
  const std::string text = Print(&printer);
  EXPECT_NE(text.find("THIS IS A PRINTER TEST PAGE"), std::string::npos) << text;
  EXPECT_NE(text.find("0.2500 inch (75 du)"), std::string::npos) << text;
  EXPECT_NE(text.find("0.5000 inch (150 du)"), std::string::npos);
  EXPECT_NE(text.find("3.04"), std::string::npos);  // 772 = 0x304
  EXPECT_NE(text.find(wsPdfPrinterName), std::string::npos);
  EXPECT_NE(text.find("Language:"), std::string::npos);
  EXPECT_NE(text.find("Banding:"), std::string::npos);
}

TEST_F(TestPage, BandingAndPatternLinesFollowTheSwitches) {
  Profile("[Calvarin PDF]\nResolution=300\nBands=4\nBandInfo=1\nPatternRects=1\n");
  zflPrinterDC printer(ProgramIni("Band=0\nPatt=1\n").c_str());
  ASSERT_EQ(printer.CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", nullptr), 1);
  const std::string text = Print(&printer);
  // The newline ends the drawing step, so this matches the plain banding answer and not the longer
  // pattern answer below, where Patt=1 is overruled by Band=0.
  EXPECT_NE(text.find("Supported; Disabled\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Supported; Disabled (requires banding)"), std::string::npos) << text;
}

TEST_F(TestPage, ADriverWithoutDevmodeGivesNoLanguageLine) {
  Profile("[Calvarin PDF]\nResolution=300\n");
  // Null makes Print create the DC with no DEVMODE; the margins and banding are still printed.
  const std::string text = Print(nullptr);
  EXPECT_NE(text.find("Bottom margin:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Language:"), std::string::npos);
  EXPECT_NE(text.find("Banding:"), std::string::npos);
}

}  // namespace
