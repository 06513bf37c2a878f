// A document printed through the output device and read back as a viewer
// reads it: two pages, the second turned to landscape by the printer DC,
// the words where the device put them, the copied text as printed, and no
// JPEG pictures; check boxes and choice boxes as boxes with their mark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "formlib/zfdSortedEntry.h"
#include "printing/device/zflPrinterDC.h"
#include "printing/device/zflPrinterDevice.h"
#include "tests/support/pdfread.h"
#include "tests/support/picture_compare.h"
#include "tests/support/printer_fixture.h"

namespace {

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

class DevicePdf : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    wgSetFontBackend(wgQtFontBackend());
  }
  // The PDF printer at 300 dots an inch.
  void CreatePrinter(zflPrinterDC& printer) {
    HGLOBAL dm = GlobalAlloc(GHND, sizeof(DEVMODE));
    DEVMODE mode;
    mode.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
    mode.dmPrintQuality = 300;
    std::memcpy(GlobalLock(dm), &mode, sizeof mode);
    GlobalUnlock(dm);
    ASSERT_EQ(printer.CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", dm), 1);
    GlobalFree(dm);
  }
};

TEST_F(DevicePdf, PagesPrintedThroughTheDeviceReadBackAsText) {
  zflPrinterDC printer(ProgramIni("Page=1\n").c_str());
  ASSERT_NO_FATAL_FAILURE(CreatePrinter(printer));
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

// Check boxes and choice boxes of the forms' size (a tenth of an inch)
// printed through the device: a check box left empty, one checked, three
// choice boxes across with the second chosen and five one under another
// with the first chosen. Each box prints its four edges and the one
// checked an "X" in its middle, never the field's value; the picture the
// PDF makes looks like its reference (drawn to the build tree as
// printing_check_boxes.png; after an intended change of the look, copy it
// over tests/fixtures/printing/check_boxes.png).
TEST_F(DevicePdf, CheckBoxesPrintAsBoxesWithAnXInTheBoxChecked) {
  zflPrinterDC printer(ProgramIni("").c_str());
  ASSERT_NO_FATAL_FAILURE(CreatePrinter(printer));
  zflPrinterDevice device;
  device.UsePrinterDC(&printer);
  struct Place {
    zfdRect rect;  // in dots
    std::uint16_t boxes, checked;
    const char* value;  // the field's text, which the boxes do not show
  };
  const Place places[] = {
      {{300, 300, 330, 330}, 1, 0, "0"},
      {{360, 300, 390, 330}, 1, 1, "1"},
      {{420, 300, 660, 330}, 3, 2, "2"},
      {{700, 300, 730, 525}, 5, 1, "1"},
  };
  ASSERT_EQ(device.StartDoc("Boxes"), zbs::kOk);
  ASSERT_EQ(device.StartPage(), zbs::kOk);
  for (const Place& p : places) {
    zfdFieldDrawing field;
    field.fieldFlags = 0x2;
    field.kindCode = p.boxes == 1 ? 2 : 3;
    field.text = p.value;
    field.boxes = p.boxes;
    field.checked = p.checked;
    EXPECT_EQ(device.DrawField(p.rect, field), zbs::kOk);
  }
  ASSERT_EQ(device.EndPage(), zbs::kOk);
  ASSERT_EQ(device.EndDoc(), zbs::kOk);
  const std::string file = wsLastPrintedFile(printer.GetSafeHdc());

  // The words of the page: an "X" in the middle of each box checked.
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(file, &pages));
  ASSERT_EQ(pages.size(), 1u);
  const double dot = 72.0 / 300;
  std::vector<zfdRect> checked;
  for (const Place& p : places) {
    if (p.checked != 0) checked.push_back(zfdBoxRect(p.rect, p.boxes, p.checked));
  }
  ASSERT_EQ(pages[0].words.size(), checked.size()) << pages[0].text;
  for (const PdfWord& word : pages[0].words) EXPECT_EQ(word.text, "X");
  for (const zfdRect& box : checked) {
    int inside = 0;
    for (const PdfWord& x : pages[0].words) {
      // The word's box is the font's line, a little higher than the box.
      if (x.left > box.left * dot && x.right < box.right * dot &&
          std::abs((x.left + x.right) / 2 - (box.left + box.right) / 2.0 * dot) < 1.0 &&
          std::abs((x.top + x.bottom) / 2 - (box.top + box.bottom) / 2.0 * dot) < 1.0)
        ++inside;
    }
    EXPECT_EQ(inside, 1) << "an X in the middle of the box at " << box.left << ", " << box.top;
  }

  // The picture: the boxes' edges, and the middle of each box dark when it
  // is checked (the X's strokes cross there) and white when it is not.
  const std::string drawn = CALVARIN_BUILD_DIR "/printing_check_boxes.png";
  ASSERT_TRUE(RenderPdfPage(file, 0, 300, 280, 280, 470, 265, drawn));
  HBITMAP got = wgLoadBitmapPng(drawn.c_str());
  ASSERT_NE(got, nullptr);
  for (const Place& p : places) {
    for (std::uint16_t k = 1; k <= p.boxes; ++k) {
      const zfdRect box = zfdBoxRect(p.rect, p.boxes, k);
      const COLORREF middle = wgGetBitmapPixel(got, (box.left + box.right) / 2 - 280, (box.top + box.bottom) / 2 - 280);
      const COLORREF edge = wgGetBitmapPixel(got, box.left - 280, (box.top + box.bottom) / 2 - 280);
      EXPECT_LT(GetGValue(edge), 96) << "the left edge of box " << k << " at " << box.left;
      if (k == p.checked) {
        EXPECT_LT(GetGValue(middle), 96) << "box " << k << " at " << box.left << " holds its mark";
      } else {
        EXPECT_GT(GetGValue(middle), 200) << "box " << k << " at " << box.left << " is empty";
      }
    }
  }
  ExpectLikeReference(got, drawn, CALVARIN_TEST_DATA "/printing/check_boxes.png");
  DeleteObject(got);
}

}  // namespace
