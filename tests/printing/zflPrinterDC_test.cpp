// The printer DC: the [Print] switches, quality and orientation of its
// DEVMODE, turning pages, and the spooler's answers.
#include "printing/device/zflPrinterDC.h"

#include <cstring>

#include "printing/device/status.h"
#include "tests/support/printer_fixture.h"

namespace {

using DC = PrinterTest;

// A DEVMODE block of the printer's with the fields given.
HGLOBAL DevMode(DWORD fields, short orientation = DMORIENT_PORTRAIT) {
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
  DEVMODE dm;
  std::strncpy(dm.dmDeviceName, wsPdfPrinterName, CCHDEVICENAME - 1);
  dm.dmFields = fields | DM_PRINTQUALITY;
  dm.dmOrientation = orientation;
  dm.dmPrintQuality = 100;
  std::memcpy(GlobalLock(block), &dm, sizeof dm);
  GlobalUnlock(block);
  return block;
}

TEST_F(DC, ThePrintSwitchesSetQualityAndOrientation) {
  struct Case {
    const char* section;  // null: no program INI at all
    std::uint16_t page, band, patt, low, med, cond;
    short quality;        // of the DEVMODE once the DC is made
  };
  const Case cases[] = {
      {nullptr, 1, 1, 1, 0, 0, 0, 100},
      {"", 1, 1, 1, 0, 0, 0, 100},
      {"Page=0\nBand=0\nPatt=0\nLow=0\nMed=0\nCond=0\n", 0, 0, 0, 0, 0, 0, 100},
      {"Page=1\nBand=1\nPatt=1\nLow=1\nMed=0\nCond=1\n", 1, 1, 1, 1, 0, 1, DMRES_LOW},
      {"Med=1\n", 1, 1, 1, 0, 1, 0, DMRES_MEDIUM},
      {"Low=1\nMed=1\n", 1, 1, 1, 1, 1, 0, DMRES_LOW},  // Low wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section ? c.section : "(no INI)");
    std::string ini = c.section ? ProgramIni(c.section) : std::string();
    zflPrinterDC dc(c.section ? ini.c_str() : nullptr);
    const std::uint16_t want[6] = {c.page, c.band, c.patt, c.low, c.med, c.cond};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dc.GetSetting(i), want[i]) << i;
    EXPECT_EQ(dc.GetSetting(6), 0);
    HGLOBAL dm = DevMode(DM_ORIENTATION);
    ASSERT_EQ(dc.CreateDC(0, wsPdfDriverName, wsPdfPrinterName, "PDF:", dm), 1);
    GlobalFree(dm);  // the DC keeps its own copy
    DEVMODE* held = dc.LockDevMode();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->dmPrintQuality, c.quality);
    dc.UnlockDevMode();
    dc.SetSetting(zflPrinterDC::kBand, 0);
    EXPECT_EQ(dc.GetSetting(zflPrinterDC::kBand), 0);
  }
}

TEST_F(DC, PagesTurnOnlyWithPageOnAndAnOrientedDevMode) {
  struct Case {
    const char* section;
    DWORD fields;
    int wideAfterLandscape;  // PHYSICALWIDTH after asking for a landscape page
  };
  const Case cases[] = {
      {"Page=1\n", DM_ORIENTATION, 1100},
      {"Page=0\n", DM_ORIENTATION, 850},  // the document's start orientation stays
      {"Page=1\n", 0, 850},               // a DEVMODE without DM_ORIENTATION is never turned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    zflPrinterDC dc(ProgramIni(c.section).c_str());
    HGLOBAL dm = DevMode(c.fields);
    ASSERT_EQ(dc.CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", dm), 1);
    GlobalFree(dm);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 850);
    dc.SetOrientation(0);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), c.wideAfterLandscape);
    dc.SetOrientation(1);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 850);
  }
  // Creation with orientation 2 sets a landscape DEVMODE at once.
  zflPrinterDC dc(nullptr);
  HGLOBAL dm = DevMode(DM_ORIENTATION);
  ASSERT_EQ(dc.CreateDC(2, wsPdfDriverName, wsPdfPrinterName, "PDF:", dm), 1);
  GlobalFree(dm);
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 1100);
}

TEST_F(DC, TheSpoolerAndTheDefaultsNameThePrinter) {
  zbsString driver, device, port;
  HGLOBAL dm = nullptr;
  ASSERT_EQ(QueryPrinter(wsPdfPrinterName, &driver, &device, &port, &dm), zbs::kOk);
  EXPECT_STREQ(driver.GetText(), wsPdfDriverName);
  EXPECT_STREQ(device.GetText(), wsPdfPrinterName);
  EXPECT_STREQ(port.GetText(), "PDF:");
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(GlobalSize(dm), sizeof(DEVMODE));
  HGLOBAL copy = CopyGlobalBlock(dm);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(GlobalLock(copy), GlobalLock(dm), sizeof(DEVMODE)), 0);
  GlobalUnlock(copy);
  GlobalUnlock(dm);
  GlobalFree(copy);
  GlobalFree(dm);
  EXPECT_EQ(CopyGlobalBlock(nullptr), nullptr);
  EXPECT_EQ(QueryPrinter("Nobody's Printer", &driver, nullptr, nullptr, nullptr), zfl::kPrinterError);
  // Without a name: the setup dialog's defaults, no dialog shown.
  ASSERT_EQ(QueryPrinter(nullptr, nullptr, &device, &port, &dm), zbs::kOk);
  EXPECT_STREQ(device.GetText(), wsPdfPrinterName);
  GlobalFree(dm);

  // From a DEVNAMES block; without one, from the defaults.
  PRINTDLG pd;
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd));
  zflPrinterDC fromNames(nullptr);
  EXPECT_EQ(fromNames.CreateFromDevNames(0, pd.hDevNames, pd.hDevMode), 1);
  EXPECT_TRUE(wsIsPrinterDC(fromNames.GetSafeHdc()));
  ASSERT_EQ(fromNames.GetDriverName(&driver), zbs::kOk);
  EXPECT_STREQ(driver.GetText(), wsPdfDriverName);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  zflPrinterDC fromDefaults(nullptr);
  EXPECT_EQ(fromDefaults.CreateFromDevNames(0, nullptr, nullptr), 1);

  // No printer: nothing to make.
  Profile("[Calvarin PDF]\nInstalled=0\n");
  zflPrinterDC none(nullptr);
  EXPECT_EQ(none.CreateFromDevNames(0, nullptr, nullptr), 0);
  EXPECT_EQ(none.CreateDC(0, wsPdfDriverName, wsPdfPrinterName, "PDF:", nullptr), 0);
  EXPECT_EQ(QueryPrinter(nullptr, &driver, &device, &port, nullptr), zfl::kPrinterError);
}

}  // namespace
