// The printer test page.
#include <cstdio>
#include <string>

#include "printing/device/zflPrinterDC.h"
#include "printing/device/zflPrinterDevice.h"

namespace {

// "0.2500 inch (75 du)"
std::string Margin(int units, int resolution) {
  // A resolution of zero or less prints 0.0000 inches instead of dividing by it. The cast to
  // double keeps the fraction, so 75 units at 300 per inch come out as 0.2500.
  char text[64];
  std::snprintf(text, sizeof text, "%.4f inch (%d du)", resolution > 0 ? double(units) / resolution : 0.0, units);
  return text;
}

// The escape number itself is the input of the support query. Callers take 1 or more as supported,
// so zero and negative answers both read as not supported.
int Query(HDC dc, int escape) { return ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, &escape, 0, nullptr); }

}  // namespace

// Without a DC, or when the page cannot be started, nothing is drawn and there is no page to end.
// After StartPage succeeds, each way out has to pass through EndPage.
void zflPrinterDevice::PrintTestPage() {
  if (!m_dc) return;
  if (::StartPage(m_dc) <= 0) return;
  LOGFONT logFont{};
  // A 12-point height in device pixels, with 36 added to round to the nearest: 100 dots an inch
  // give 1236 / 72 = 17. The negative sign asks for character height rather than cell height.
  logFont.lfHeight = -(12 * GetDeviceCaps(m_dc, LOGPIXELSY) + 36) / 72;
  logFont.lfWeight = FW_BOLD;
  logFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::snprintf(logFont.lfFaceName, sizeof logFont.lfFaceName, "%s", "Arial");
  HFONT font = CreateFontIndirect(&logFont);
  if (!font) {
    ::EndPage(m_dc);
    return;
  }
  // The old font is kept because the new one must be out of the DC before it is deleted.
  HGDIOBJ oldFont = SelectObject(m_dc, font);
  TEXTMETRIC metrics{};
  GetTextMetrics(m_dc, &metrics);
  const int line = metrics.tmHeight + metrics.tmExternalLeading;
  const int labelX = 5 * metrics.tmAveCharWidth;
  const int valueX = 25 * metrics.tmAveCharWidth;
  // The version packs two numbers: the second-lowest byte goes before the point and the lowest
  // byte after it as two digits, so 0x0401 prints as 4.01.
  const int version = ExtEscape(m_dc, DRIVERVERSION, 0, nullptr, 0, nullptr);

  std::int32_t resX = 0, resY = 0;
  std::int16_t pageW = 0, pageH = 0, printW = 0, printH = 0, left = 0, top = 0;
  // The chain stops at the first query that fails. The report is then left out, but the page is
  // still ended and the font released.
  bool ok = GetResolution(&resX, &resY) == 0 && GetPageSize(&pageW, &pageH) == 0 &&
            GetPrintableSize(&printW, &printH) == 0 && GetPrintableOffset(&left, &top) == 0;
  if (ok) {
    // Rows are counted in text lines from the DC's origin, so gaps in the numbers are blank lines.
    // An empty value leaves just its label.
    auto put = [&](int n, const std::string& label, const std::string& value = std::string()) {
      TextOut(m_dc, labelX, n * line, label.c_str(), static_cast<int>(label.size()));
      if (!value.empty()) TextOut(m_dc, valueX, n * line, value.c_str(), static_cast<int>(value.size()));
    };
    put(11, std::string(35, ' ') + "THIS IS A PRINTER TEST PAGE");
    put(13, "Should you need to contact Halvory technical support for printing problems,");
    put(14, "the technical support representative may ask for the following information");
    put(15, "printed on this page.");
    put(17, "If you aren't having printing problems, you can disregard this page.");
    zbsString device, driver, port;
    if (m_printerDC) {
      (void)m_printerDC->GetDeviceName(&device);  // a name that cannot be read prints empty
      (void)m_printerDC->GetDriverName(&driver);  // as above
      (void)m_printerDC->GetPortName(&port);  // as above
    }
    char versionText[32];
    std::snprintf(versionText, sizeof versionText, "%ld.%02ld", static_cast<long>((version >> 8) & 0xFF),
                  static_cast<long>(version & 0xFF));
    put(20, "Printer name:", device.GetText());
    put(21, "Printer driver:", driver.GetText());
    put(22, "Driver version:", versionText);
    put(23, "Port:", port.GetText());
    put(25, "Left margin:", Margin(left, resX));
    put(26, "Top margin:", Margin(top, resY));
    // What is left of the paper after the left offset and the printable width: 2550 - 75 - 2400
    // gives 75 units.
    put(27, "Right margin:", Margin(pageW - left - printW, resX));
    put(28, "Bottom margin:", Margin(pageH - top - printH, resY));
    if (m_printerDC) {
      // A null mode drops the language line altogether, while a mode that does not flag the option
      // prints the default text.
      if (const DEVMODE* mode = m_printerDC->LockDevMode()) {
        std::string language = "Not reported by driver";
        if (mode->dmFields & DM_TTOPTION)
          language = mode->dmTTOption == 2 ? "Printer Control Language (PCL)"
                     : mode->dmTTOption == 3 ? "PostScript\xC2\xAE"
                                              : "Unknown";
        m_printerDC->UnlockDevMode();
        put(30, "Language:", language);
      }
    }
    std::string banding = "Not Supported";
    // Kept for the pattern line below, since pattern rectangles count as disabled when banding is
    // missing or switched off.
    bool bandingUsable = false;
    if (Query(m_dc, BANDINFO) >= 1) {
      banding = "Supported";
      // Without a printer DC object there is no setting to turn banding off, so driver support
      // alone decides.
      const bool on = !m_printerDC || m_printerDC->GetSetting(zflPrinterDC::kBand) != 0;
      if (!on) banding += "; Disabled";
      bandingUsable = on;
    }
    put(31, "Banding:", banding);
    std::string pattern = "Not Supported";
    if (Query(m_dc, DRAWPATTERNRECT) >= 1) {
      pattern = "Supported";
      if (m_printerDC && m_printerDC->GetSetting(zflPrinterDC::kPatt) == 0)
        pattern += "; Disabled";
      else if (!bandingUsable)
        pattern += "; Disabled (requires banding)";
    }
    put(32, "Pattern Rect:", pattern);

    // The corners: an inch is W / 8.5 across and H / 11 down.
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    POINT origin{};
    // Moves the origin from the printable area to the paper's corner, so the squares are placed on
    // the sheet and the printer's margins cut them. It comes after the texts, whose positions
    // count from the printable area.
    SetViewportOrgEx(m_dc, -left, -top, &origin);
    // A page of 2550 by 3300 units gives 300 for both. The height division drops its remainder,
    // which the bottom squares take up by reaching to pageH.
    const int inchX = static_cast<int>(pageW / 8.5), inchY = pageH / 11;
    const RECT corners[4] = {{0, 0, inchX, inchY},
                             {static_cast<LONG>(7.5 * pageW / 8.5), 0, pageW, inchY},
                             {0, 10 * inchY, inchX, pageH},
                             {static_cast<LONG>(7.5 * pageW / 8.5), 10 * inchY, pageW, pageH}};
    for (const RECT& r : corners) FillRect(m_dc, &r, black);
    SetViewportOrgEx(m_dc, origin.x, origin.y, nullptr);
  }
  ::EndPage(m_dc);
  SelectObject(m_dc, oldFont);
  DeleteObject(font);
}
