// The PDF printer's pages: the page record in device units, and the written
// file read back as a viewer reads it (pages, words at their places, the
// copied text, no lossy pictures).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "tests/support/pdfread.h"
#include "tests/support/tempdir.h"

namespace {

// Sets up the PDF printer with the Qt font backend and two temporary folders: dir receives the
// printed files, config stands in for the user's configuration folder. Tests usually go through
// MakeDC and PrintSample and then look at the page record, the file or both.
class PdfPrinter : public wtWindowTest {
 protected:
  void SetUp() override {
    wtWindowTest::SetUp();
    // Saved before the switch so that TearDown can put it back.
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgQtFontBackend());
    wsSetPrintDirectory(dir.path());
  }
  void TearDown() override {
    wtWindowTest::TearDown();
    wsResetServices();
    wgSetFontBackend(previousFonts);
  }
  // Writes the printer profile under the folder that XDG_CONFIG_HOME names. Call it before MakeDC:
  // the tests expect a DC created afterwards to follow the new settings.
  void Profile(const char* text) { WriteText(config.path() + "/calvarin/printers.ini", text); }
  // Creates everything before the last slash of path, so path needs a folder part. The ASSERTs
  // leave this function and not the test that called it.
  static void WriteText(const std::string& path, const std::string& text) {
    std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // Asks for 300 dpi in the given orientation. dmPaperSize is flagged but not set here, so it
  // keeps the value DEVMODE starts with; the tests expect letter paper from it, 2550 by 3300 dots.
  HDC MakeDC(short orientation = DMORIENT_PORTRAIT) {
    DEVMODE dm;
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY;
    dm.dmOrientation = orientation;
    dm.dmPrintQuality = 300;
    return CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", &dm);
  }
  HFONT Font(int em, LONG weight = FW_NORMAL) {
    LOGFONT lf;
    // A negative lfHeight asks for the em height; a positive one would mean the cell height, which
    // includes the internal leading.
    lf.lfHeight = -em;
    lf.lfWeight = weight;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "Arial");
    return CreateFontIndirect(&lf);
  }

  testsupport::TempDir dir;
  testsupport::TempDir config;
  // Must stay below config, because members are built in the order of declaration and this one
  // reads config.path().
  testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
  std::shared_ptr<wgFontBackend> previousFonts;
};

// Position in device dots: at 300 dpi an x of 300 is one inch from the left.
struct Line {
  int x, baseline;
  const char* text;
};

// Two pages: text lines and rules on a portrait page with a small
// monochrome picture, then a landscape page through ResetDC.
constexpr Line kPortrait[] = {{300, 300, "Form 1040 U.S. Individual Income Tax Return 1998"},
                              {300, 420, "Wages, salaries, tips, etc. Attach Form(s) W-2"},
                              {1500, 900, "Taxable interest"}};
constexpr Line kLandscape[] = {{600, 500, "Statement 1 Continued"}};

// Prints the two sample pages to output and returns the path the printer reports. The checks count
// on what is drawn here: the first page gives four text steps, one fill and one image, so an added
// drawing call changes their numbers. The DC stays open for the caller, who can still read its
// page records.
std::string PrintSample(HDC dc, const std::string& output) {
  DOCINFO info;
  info.lpszDocName = "Sample return";
  info.lpszOutput = output.c_str();
  EXPECT_GT(StartDoc(dc, &info), 0);
  EXPECT_EQ(StartPage(dc), 1);
  LOGFONT lf;
  lf.lfHeight = -42;
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "Arial");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  // With this alignment the y given to TextOut is the baseline, the value that both the record and
  // the PDF checks compare.
  SetTextAlign(dc, TA_BASELINE);
  for (const Line& l : kPortrait) EXPECT_TRUE(TextOut(dc, l.x, l.baseline, l.text, static_cast<int>(std::strlen(l.text))));
  EXPECT_TRUE(PatBlt(dc, 300, 320, 1800, 4, BLACKNESS));
  // A justified line: the words move apart, the PDF places them so.
  SetTextJustification(dc, 300, 3);
  const char* spread = "Spread over the line";
  EXPECT_TRUE(TextOut(dc, 300, 600, spread, static_cast<int>(std::strlen(spread))));
  SetTextJustification(dc, 0, 0);
  // A 16x16 monochrome checker blitted at four times its size.
  std::vector<std::uint8_t> bits(32);
  // A row of 16 pixels takes two bytes, so 16 rows fill the 32 bytes. Rows alternate between 0xAA
  // and 0x55, which shifts the dots by one pixel from row to row.
  for (int row = 0; row < 16; ++row) bits[row * 2] = bits[row * 2 + 1] = row % 2 ? 0x55 : 0xAA;
  HBITMAP mono = CreateBitmap(16, 16, 1, 1, bits.data());
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ oldBitmap = SelectObject(mem, mono);
  EXPECT_TRUE(StretchBlt(dc, 2000, 1000, 64, 64, mem, 0, 0, 16, 16, SRCCOPY));
  // A bitmap has to be taken out of the DC before it can be deleted; the font is treated the same
  // way further down.
  SelectObject(mem, oldBitmap);
  DeleteDC(mem);
  DeleteObject(mono);
  EXPECT_EQ(EndPage(dc), 1);
  // The reset falls between EndPage and StartPage, so it shapes the second page and leaves the
  // first alone. Paper size is not flagged this time.
  DEVMODE dm;
  dm.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPrintQuality = 300;
  // A reset gives back the same handle, so callers can go on using dc.
  EXPECT_EQ(ResetDC(dc, &dm), dc);
  EXPECT_EQ(StartPage(dc), 1);
  for (const Line& l : kLandscape) EXPECT_TRUE(TextOut(dc, l.x, l.baseline, l.text, static_cast<int>(std::strlen(l.text))));
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  SelectObject(dc, old);
  DeleteObject(font);
  return wsLastPrintedFile(dc);
}

// The words of a line in a page's word list, in order, from its first word on.
const PdfWord* FindWord(const PdfPage& page, const std::string& text) {
  for (const PdfWord& w : page.words)
    if (w.text == text) return &w;
  return nullptr;
}

TEST_F(PdfPrinter, TheRecordListsEachStepInDeviceUnits) {
  HDC dc = MakeDC();
  ASSERT_NE(dc, nullptr);
  std::string file = PrintSample(dc, dir.path() + "/record.pdf");
  wsPageRecord page;
  // The records can still be read after EndDoc, as long as the DC exists.
  ASSERT_TRUE(wsGetPageRecord(dc, 0, &page));
  // Letter paper at 300 dpi: 8.5 * 300 = 2550 and 11 * 300 = 3300.
  EXPECT_EQ(page.width, 2550);
  EXPECT_EQ(page.height, 3300);
  EXPECT_FALSE(page.picture);
  // These pointers lead into page.ops. The call that reads the second page into the same record
  // comes after their last use, and has to stay there.
  std::vector<const wgDrawStep*> texts, fills, images;
  for (const wsPageOp& op : page.ops) {
    if (op.step.kind == wgDrawStep::Kind::Text) texts.push_back(&op.step);
    if (op.step.kind == wgDrawStep::Kind::Fill) fills.push_back(&op.step);
    if (op.step.kind == wgDrawStep::Kind::Image) images.push_back(&op.step);
  }
  // The three portrait lines and the justified one, in drawing order.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0]->x, 300);
  EXPECT_EQ(texts[0]->baseline, 300);
  EXPECT_EQ(texts[0]->em, 42);
  EXPECT_EQ(texts[2]->x, 1500);
  // Justification widened the three breaks by 100 dots each.
  int plain = 0, spread = 0;
  // The sum of the advances is the width the text takes up on the page, extra space included.
  for (std::size_t i = 0; i < texts[3]->text.size(); ++i) {
    spread += texts[3]->advances[i];
  }
  SIZE size;
  // An information context measures the same text at the same em without justification, which
  // gives the base for the comparison.
  HDC ic = CreateIC(nullptr, wsPdfPrinterName, nullptr, nullptr);
  HFONT font = Font(42);
  HGDIOBJ old = SelectObject(ic, font);
  ASSERT_TRUE(GetTextExtentPoint32(ic, "Spread over the line", 20, &size));
  plain = size.cx;
  SelectObject(ic, old);
  DeleteObject(font);
  DeleteDC(ic);
  EXPECT_EQ(spread, plain + 300);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0]->rect.left, 300);
  EXPECT_EQ(fills[0]->rect.top, 320);
  // The rule started at 300 and is 1800 wide; it is 4 dots high, from 320 to 324.
  EXPECT_EQ(fills[0]->rect.right, 2100);
  EXPECT_EQ(fills[0]->rect.bottom, 324);
  EXPECT_EQ(fills[0]->colour, 0u);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->rect.left, 2000);
  // 16 pixels at four times their size are 64 dots, so the right edge is at 2064.
  EXPECT_EQ(images[0]->rect.right, 2064);
  EXPECT_EQ(images[0]->rop, SRCCOPY);
  ASSERT_TRUE(wsGetPageRecord(dc, 1, &page));
  EXPECT_EQ(page.width, 3300);  // landscape
  // The document has two pages, counted from 0, so index 2 is refused.
  EXPECT_FALSE(wsGetPageRecord(dc, 2, &page));
  DeleteDC(dc);
}

TEST_F(PdfPrinter, APageOfTextReadsBackAsTextAtItsPlaces) {
  HDC dc = MakeDC();
  ASSERT_NE(dc, nullptr);
  // The sample stays in the build tree for a look in a PDF viewer.
  std::string sample = std::string(CALVARIN_BUILD_DIR) + "/print-sample";
  ASSERT_EQ(std::system(("mkdir -p '" + sample + "'").c_str()), 0);
  std::string file = PrintSample(dc, sample + "/sample-return.pdf");
  DeleteDC(dc);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(file, &pages));
  ASSERT_EQ(pages.size(), 2u);
  // The file measures in points, 72 to the inch: 2550 / 300 * 72 = 612.
  EXPECT_NEAR(pages[0].width, 612, 0.01);
  EXPECT_NEAR(pages[0].height, 792, 0.01);
  EXPECT_NEAR(pages[1].width, 792, 0.01);
  EXPECT_NEAR(pages[1].height, 612, 0.01);
  // One dot is 0.24 points, so an x of 300 lies at 72 points. The tolerance equals three dots.
  const double dot = 72.0 / 300, tolerance = 0.72;  // 1/100 inch
  // Looks up the line by its first word, "Form" for the first one, and compares the left edge with
  // x. The baseline must lie between the word's top and bottom. A failed ASSERT ends the check of
  // this line and the loop goes on.
  auto checkLine = [&](const PdfPage& page, const Line& line) {
    std::string first = std::string(line.text).substr(0, std::string(line.text).find(' '));
    const PdfWord* w = FindWord(page, first);
    ASSERT_NE(w, nullptr) << line.text;
    EXPECT_NEAR(w->left, line.x * dot, tolerance) << line.text;
    EXPECT_LT(w->top, line.baseline * dot) << line.text;
    EXPECT_GT(w->bottom, line.baseline * dot - tolerance) << line.text;
    // The copied text holds the line as printed.
    EXPECT_NE(page.text.find(line.text), std::string::npos) << page.text;
  };
  for (const Line& l : kPortrait) checkLine(pages[0], l);
  for (const Line& l : kLandscape) checkLine(pages[1], l);
  // The justified words stand apart: "over" starts 100 dots further right
  // than it would unjustified.
  const PdfWord* spread = FindWord(pages[0], "Spread");
  const PdfWord* over = FindWord(pages[0], "over");
  ASSERT_NE(spread, nullptr);
  ASSERT_NE(over, nullptr);
  // The gap holds the 100 extra dots, 24 points, and the width of the space itself, so it must
  // come out larger than 24.
  EXPECT_GT(over->left - spread->right, 100 * dot);
  // The rule and the picture: no JPEG anywhere.
  std::vector<std::string> filters = PdfImageFilters(file);
  // Without an image in the file the loop below would check nothing and still pass.
  ASSERT_FALSE(filters.empty());
  for (const std::string& f : filters) EXPECT_NE(f, "DCTDecode");
}

TEST_F(PdfPrinter, AnImageProfileWritesLosslessPicturePages) {
  Profile("[Calvarin PDF]\nImagePages=1\n");
  HDC dc = MakeDC();
  ASSERT_NE(dc, nullptr);
  std::string file = PrintSample(dc, dir.path() + "/pictures.pdf");
  wsPageRecord page;
  // The record exists in this mode too and marks the page as a picture.
  ASSERT_TRUE(wsGetPageRecord(dc, 0, &page));
  EXPECT_TRUE(page.picture);
  DeleteDC(dc);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(file, &pages));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0].words.empty());  // a picture has no text
  std::vector<std::string> filters = PdfImageFilters(file);
  // One picture for each of the two pages, so the page is stored whole and not as separate parts.
  ASSERT_EQ(filters.size(), 2u);
  for (const std::string& f : filters) EXPECT_EQ(f, "FlateDecode");
}

TEST_F(PdfPrinter, ProfilesDescribeOffsetsBandsEscapesAndNoPrinter) {
  // The offsets are in hundredths of an inch: 25 is 75 dots at 300 dpi and 50 is 150. They are
  // taken off on both sides, which leaves 2400 by 3000 dots to print on.
  Profile("[Calvarin PDF]\nOffsetX=25\nOffsetY=50\nBands=3\nDriverVersion=1024\nPatternRects=0\n");
  HDC dc = MakeDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 75);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 150);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2550 - 150);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3300 - 300);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2550);
  EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING, 0);
  // The query takes the code of another escape as its input. PatternRects=0 turns this one off,
  // although the printer offers it by default.
  int esc = DRAWPATTERNRECT;
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof esc, &esc, 0, nullptr), 0);
  esc = DRIVERVERSION;
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof esc, &esc, 0, nullptr), 1);
  EXPECT_EQ(ExtEscape(dc, DRIVERVERSION, 0, nullptr, 0, nullptr), 1024);
  DOCINFO info;
  info.lpszDocName = "/home/someone/returns/Smith 1998.tax";  // a path: the file takes its last part
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_EQ(StartPage(dc), 1);
  std::vector<RECT> bands;
  // NEXTBAND hands out one band after another and marks the end of the page with an empty
  // rectangle. The loop also ends if the escape fails.
  for (RECT band; ExtEscape(dc, NEXTBAND, 0, nullptr, sizeof band, &band) == 1 && !IsRectEmpty(&band);) {
    bands.push_back(band);
    EXPECT_TRUE(PatBlt(dc, 0, band.top, 10, 10, BLACKNESS));
  }
  ASSERT_EQ(bands.size(), 3u);
  // The printable height of 3000 split into three bands puts their tops at 0, 1000 and 2000.
  EXPECT_EQ(bands[0].top, 0);
  EXPECT_EQ(bands[1].top, 1000);
  EXPECT_EQ(bands[2].bottom, 3000);
  wsPageRecord page;
  ASSERT_TRUE(wsGetPageRecord(dc, 0, &page));
  EXPECT_EQ(page.bands, 3);
  ASSERT_EQ(page.ops.size(), 3u);
  // One rectangle was drawn in each band, and the steps carry the band's index from 0, so the
  // third has 2.
  EXPECT_EQ(page.ops[2].band, 2);
  // The page is still open here; EndDoc finishes it, and the file below has that one page.
  ASSERT_EQ(EndDoc(dc), 1);
  // The extension of the document name gives way to .pdf.
  EXPECT_EQ(wsLastPrintedFile(dc), dir.path() + "/Smith 1998.pdf");
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(wsLastPrintedFile(dc), &pages));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].width, 612, 0.01);  // the paper, offsets and all
  DeleteDC(dc);

  // With the printer switched off, creating a DC, opening the printer and asking for the default
  // must all fail.
  Profile("[Calvarin PDF]\nInstalled=0\n");
  EXPECT_EQ(MakeDC(), nullptr);
  HANDLE_PRINTER printer = nullptr;
  EXPECT_FALSE(OpenPrinter(wsPdfPrinterName, &printer, nullptr));
  std::string device;
  EXPECT_FALSE(wsGetDefaultPrinter(&device, nullptr, nullptr));
  EXPECT_EQ(device, "");
}

TEST_F(PdfPrinter, OnlyPrintedFilesAreOpened) {
  std::vector<std::string> opened;
  // The opener stands in for the desktop and refers to the local list, so it is removed again at
  // the end of the test.
  wsSetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  HDC dc = MakeDC();
  ASSERT_NE(dc, nullptr);
  DOCINFO info;
  info.lpszDocName = "Open me";
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);
  // Read before DeleteDC, because the path is asked for through the DC.
  std::string file = wsLastPrintedFile(dc);
  DeleteDC(dc);
  EXPECT_TRUE(wsOpenPrintedFile(file.c_str()));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].substr(0, 7), "file://");
  // The space in the document name has to be escaped in the address.
  EXPECT_NE(opened[0].find("Open%20me.pdf"), std::string::npos);
  // Both files exist, so their refusal is not for want of a file: one lies outside the print
  // folder, the other inside it but is no PDF.
  WriteText(config.path() + "/elsewhere.pdf", "%PDF-1.4");
  WriteText(dir.path() + "/notes.txt", "x");
  // The third path starts in the print folder and climbs out through "..", ending at the same
  // outside file. This relies on both temporary folders having the same parent.
  for (std::string path : {config.path() + "/elsewhere.pdf", dir.path() + "/notes.txt", dir.path() + "/../" + config.path().substr(config.path().rfind('/') + 1) + "/elsewhere.pdf",
                           dir.path() + "/missing.pdf", std::string()})
    EXPECT_FALSE(wsOpenPrintedFile(path.c_str())) << path;
  // Still the one address from before: the refused paths did not reach the opener.
  EXPECT_EQ(opened.size(), 1u);
  wsSetUrlOpener(nullptr);
}

// ---- The print setup dialog ------------------------------------------------

class PrintSetup : public PdfPrinter {
 protected:
  void SetUp() override {
    PdfPrinter::SetUp();
    // Replaces the Qt fonts chosen by the base SetUp. The base TearDown still restores the backend
    // that was in place before either.
    wgSetFontBackend(wgFixedFontBackend());
    wgInstallWindowDCs();
    wxRegisterControls();
  }
  // Copies the settings out of the global block, so the result stays usable after the block is
  // unlocked or freed. The block stays with the caller.
  static DEVMODE ModeOf(HGLOBAL block) {
    DEVMODE dm;
    EXPECT_EQ(GlobalSize(block), sizeof(DEVMODE));
    std::memcpy(&dm, GlobalLock(block), sizeof dm);
    GlobalUnlock(block);
    return dm;
  }
  // DEVNAMES holds offsets, counted from the start of the block, to three terminated strings. They
  // are joined as driver, device and output, with "|default" added when the default flag is set.
  static std::string DeviceOf(HGLOBAL block) {
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    DEVNAMES names;
    std::memcpy(&names, bytes, sizeof names);
    std::string text = std::string(bytes + names.wDriverOffset) + "|" + (bytes + names.wDeviceOffset) + "|" +
                       (bytes + names.wOutputOffset) + (names.wDefault & DN_DEFAULTPRN ? "|default" : "");
    GlobalUnlock(block);
    return text;
  }
};

TEST_F(PrintSetup, TheDefaultsNameThePdfPrinterWithoutADialog) {
  PRINTDLG pd;
  // PD_RETURNDEFAULT fills in the two handles without showing a dialog, so the test sets up no
  // answer for one.
  pd.Flags = PD_RETURNDEFAULT | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION;
  ASSERT_TRUE(PrintDlg(&pd));
  ASSERT_NE(pd.hDevMode, nullptr);
  ASSERT_NE(pd.hDevNames, nullptr);
  EXPECT_STREQ(ModeOf(pd.hDevMode).dmDeviceName, wsPdfPrinterName);
  EXPECT_EQ(ModeOf(pd.hDevMode).dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(DeviceOf(pd.hDevNames), "PDF|Calvarin PDF|PDF:|default");
  // Defaults are asked for with empty handles only.
  EXPECT_FALSE(PrintDlg(&pd));
  EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);
  // GlobalFree answers null when it worked and gives the handle back when it did not. Both blocks
  // belong to the caller.
  EXPECT_EQ(GlobalFree(pd.hDevMode), nullptr);
  EXPECT_EQ(GlobalFree(pd.hDevNames), nullptr);
  EXPECT_EQ(GlobalFree(pd.hDevNames), pd.hDevNames);  // freed already: refused

  Profile("[Calvarin PDF]\nInstalled=0\n");
  PRINTDLG none;
  none.Flags = PD_RETURNDEFAULT;
  EXPECT_FALSE(PrintDlg(&none));
  EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
  EXPECT_EQ(none.hDevMode, nullptr);
  EXPECT_EQ(none.hDevNames, nullptr);
  none.Flags = PD_PRINTSETUP;
  EXPECT_FALSE(PrintDlg(&none));  // no printer: no dialog either
}

// The dialog's picture against its golden one: at most 1 % of the pixels may
// differ. CALVARIN_UPDATE_GOLDEN=1 rewrites it.
void ExpectGoldenPicture(HWND dialog, const std::string& name) {
  HBITMAP got = wxCaptureWindow(dialog);
  ASSERT_NE(got, nullptr);
  std::string path = std::string(CALVARIN_TEST_DATA) + "/printing/" + name + ".png";
  // Saved before the comparison, so a picture that fails it can still be looked at.
  wgSaveBitmapPng(got, (std::string(CALVARIN_BUILD_DIR) + "/print-sample/" + name + ".png").c_str());
  // The variable's presence decides, not its value; even 0 rewrites the golden picture.
  if (std::getenv("CALVARIN_UPDATE_GOLDEN")) {
    EXPECT_TRUE(wgSaveBitmapPng(got, path.c_str()));
    DeleteObject(got);
    return;
  }
  HBITMAP want = wgLoadBitmapPng(path.c_str());
  ASSERT_NE(want, nullptr) << path;
  int w = 0, h = 0, ww = 0, wh = 0;
  const std::uint32_t* a = wgBitmapPixels(got, &w, &h, nullptr);
  const std::uint32_t* b = wgBitmapPixels(want, &ww, &wh, nullptr);
  // The sizes must agree before the loop, which walks both pixel arrays with one index.
  ASSERT_EQ(w, ww);
  ASSERT_EQ(h, wh);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
    if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF)) ++differ;
  // Whole numbers keep the limit exact: a picture of 400 by 300 has 120000 pixels and may differ
  // in 1200.
  EXPECT_LE(differ * 100, static_cast<std::size_t>(w) * h) << differ << " pixels differ";
  DeleteObject(got);
  DeleteObject(want);
}

TEST_F(PrintSetup, TheChosenSettingsComeBackInTheDevMode) {
  std::string shownFolder;
  wsSetPrintDirectory("/home/taxpayer/Calvarin/print");  // the same picture wherever the test runs
  responder.AnswerWith(wsPrintSetupLoopId, [&](HWND dialog) {
    ExpectGoldenPicture(dialog, "print_setup");
    EXPECT_EQ(SendDlgItemMessage(dialog, cmb1, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, rad1), BST_CHECKED);
    char folder[512] = {};
    GetDlgItemText(dialog, stc5, folder, sizeof folder);
    // Copied out here, because the dialog's field is gone by the time the test compares it.
    shownFolder = folder;
    // Portrait was checked at first; this button selects landscape, as the returned settings show.
    SendDlgItemMessage(dialog, rad2, BM_CLICK, 0, 0);
    SendDlgItemMessage(dialog, cmb2, CB_SETCURSEL, 1, 0);  // Legal
    SendDlgItemMessage(dialog, cmb4, CB_SETCURSEL, 1, 0);  // 150 dpi
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  responder.Answer(wsPrintSetupLoopId, IDCANCEL);  // the second time
  PRINTDLG pd;
  pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_EQ(shownFolder, "PDF files go to: /home/taxpayer/Calvarin/print");
  DEVMODE dm = ModeOf(pd.hDevMode);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LEGAL);
  EXPECT_EQ(dm.dmPrintQuality, 150);
  ASSERT_NE(pd.hDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), 14 * 150);  // legal paper across
  DeleteDC(pd.hDC);

  // Cancel keeps the caller's settings.
  PRINTDLG again = pd;
  again.Flags = PD_PRINTSETUP;
  EXPECT_FALSE(PrintDlg(&again));
  // A zero tells a cancelled dialog from one that failed.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(again.hDevMode, pd.hDevMode);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

TEST_F(PrintSetup, PrinterPropertiesSetThePrintersSettingsAndTheFrameworkKeepsItsOwn) {
  // The dialog changes the printer's own settings, so whoever asks for the defaults afterwards
  // gets landscape.
  responder.AnswerWith(wsPrinterPropertiesLoopId, [](HWND dialog) {
    SendDlgItemMessage(dialog, rad2, BM_CLICK, 0, 0);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  HANDLE_PRINTER printer = nullptr;
  ASSERT_TRUE(OpenPrinter(wsPdfPrinterName, &printer, nullptr));
  ASSERT_TRUE(PrinterProperties(nullptr, printer));
  ClosePrinter(printer);
  EXPECT_FALSE(PrinterProperties(nullptr, printer));  // a stale handle
  afxWinApp app;
  PRINTDLG pd;
  ASSERT_TRUE(app.GetPrinterDeviceDefaults(&pd));
  EXPECT_EQ(ModeOf(pd.hDevMode).dmOrientation, DMORIENT_LANDSCAPE);  // the printer's settings now
  afxDC dc;
  ASSERT_TRUE(app.CreatePrinterDC(dc));
  // Letter paper on its side is 11 inches across, whatever the resolution.
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), dc.GetDeviceCaps(LOGPIXELSX) * 11);
  responder.AnswerWith(wsPrintSetupLoopId, [](HWND dialog) {
    SendDlgItemMessage(dialog, rad1, BM_CLICK, 0, 0);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  PRINTDLG chosen;
  EXPECT_EQ(app.DoPrintDialog(&chosen), IDOK);
  // The same handle in both places: the choice made in the dialog is what the application now
  // keeps.
  EXPECT_EQ(chosen.hDevMode, app.m_hDevMode);
  EXPECT_EQ(ModeOf(app.m_hDevMode).dmOrientation, DMORIENT_PORTRAIT);
}

}  // namespace
