/*
 * Breaks a text into pages using the metrics of a printer font and shows one of those pages in a
 * window, shrunk to the window's width. Layout and drawing both work in printer units; screen
 * pixels come in through the scale and offset that OnPaint gives the preview DC. The set-up order
 * matters: the printer DC gives the resolution for the printer font, and the pages need both.
 * UpdateScrollBars derives the displayed page size that painting and scrolling share, so it must
 * run again whenever the client size or the zoom changes.
 */
#include "toolkit/zwdTextPageView.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "toolkit/status.h"
#include "toolkit/zwdShared.h"

namespace {

// Falls back to 96 when there is no screen DC or the answer is not positive, so callers can
// multiply or divide by the result.
int ScreenCaps(int index) {
  HDC screen = ::GetDC(nullptr);
  const int value = screen != nullptr ? ::GetDeviceCaps(screen, index) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return value > 0 ? value : 96;
}

// Ignores case but wants the whole name: the length test turns away longer names that merely begin
// with the word and keeps the loop inside the string.
bool IsSystemFace(const char* face) {
  static const char kSystem[] = "system";
  if (std::strlen(face) != sizeof kSystem - 1) return false;
  for (std::size_t i = 0; kSystem[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(face[i])) != kSystem[i]) return false;
  return true;
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(zwdTextPageView, afxWnd)
AFX_ON_WM_PAINT()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_SIZE()
AFX_ON_WM_KEYDOWN()
AFX_ON_WM_VSCROLL()
AFX_ON_WM_HSCROLL()
AFX_END_MESSAGE_MAP()

zwdTextPageView::zwdTextPageView(int left, int top, int right, int bottom) : m_margins{left, top, right, bottom} {}

// The drawing methods and Paginate put the previous font back after use, so the printer font is no
// longer selected when it is deleted. A printer DC passed in by the caller is left alone.
zwdTextPageView::~zwdTextPageView() {
  m_preview.ReleaseOutputDC();
  if (m_printerFont != nullptr) ::DeleteObject(m_printerFont);
  if (m_ownsPrinter && m_printer != nullptr) ::DeleteDC(m_printer);
}

// Creating the window can already send WM_SIZE, before there is a font or a line height;
// UpdateScrollBars copes with that by stopping early. After a failure, whatever was made so far
// stays in the members until destruction.
zbsStatus zwdTextPageView::Create(const std::string& text, HFONT screenFont, HDC printer, HWND parent, DWORD style,
                                  const RECT& rect, UINT id) {
  if (screenFont == nullptr) return zwd::kBadImage;
  if (zbsStatus s = PreparePrinterDC(printer); s != 0) return s;
  if (!CreateEx(0, nullptr, "", style, rect, parent, id)) return zwd::kPageWindowNotMade;
  if (zbsStatus s = CreatePrinterFont(screenFont); s != 0) return s;
  return Paginate(text);
}

zbsStatus zwdTextPageView::GetDefaultPrinterDC(HDC* printer) {
  afxWinApp* app = afxGetApp();
  if (app == nullptr) return zbs::kRecordNotFound;
  PRINTDLG settings;
  // The dialog comes up only when the application has no default printer to offer.
  if (!app->GetPrinterDeviceDefaults(&settings) && app->DoPrintDialog(&settings) != IDOK)
    return zbs::kCancelled;
  // Detach takes the handle out of this local object, which would otherwise delete it on return.
  // The caller then owns the DC; PreparePrinterDC notes that in m_ownsPrinter.
  afxDC dc;
  if (!app->CreatePrinterDC(dc)) return zbs::kRecordNotFound;
  *printer = dc.Detach();
  return 0;
}

zbsStatus zwdTextPageView::PreparePrinterDC(HDC printer) {
  if (printer == nullptr) {
    if (zbsStatus s = GetDefaultPrinterDC(&printer); s != 0) return s;
    m_ownsPrinter = true;
  }
  m_printer = printer;
  m_preview.SetAttribDC(printer);
  const int width = wsPrinterDeviceCaps(printer, PHYSICALWIDTH);
  const int height = wsPrinterDeviceCaps(printer, PHYSICALHEIGHT);
  const int dpiX = ::GetDeviceCaps(printer, LOGPIXELSX);
  const int dpiY = ::GetDeviceCaps(printer, LOGPIXELSY);
  if (width <= 0 || height <= 0 || dpiX <= 0 || dpiY <= 0) return zwd::kBadImage;
  m_physicalHeight = height;
  // Converts printer units to screen pixels by way of inches: 5100 units at 600 dpi are 8.5
  // inches, which makes 816 pixels at 96 dpi.
  m_pageWidth = ::MulDiv(width, ScreenCaps(LOGPIXELSX), dpiX);
  m_pageHeight = ::MulDiv(height, ScreenCaps(LOGPIXELSY), dpiY);
  return 0;
}

zbsStatus zwdTextPageView::CreatePrinterFont(HFONT screenFont) {
  if (m_printerFont != nullptr) return 0;
  LOGFONT font{};
  if (screenFont == nullptr || ::GetObject(screenFont, sizeof font, &font) == 0) return zwd::kBadImage;
  if (IsSystemFace(font.lfFaceName)) return zwd::kBadImage;
  // Keeps the point size across resolutions: a height of -13 at 96 dpi becomes -81 at 600 dpi. The
  // negative sign, meaning character height, survives, and a width of 0 stays 0, so GDI still
  // picks the width itself.
  font.lfHeight = ::MulDiv(font.lfHeight, ::GetDeviceCaps(m_printer, LOGPIXELSY), ScreenCaps(LOGPIXELSY));
  font.lfWidth = ::MulDiv(font.lfWidth, ::GetDeviceCaps(m_printer, LOGPIXELSX), ScreenCaps(LOGPIXELSX));
  m_printerFont = ::CreateFontIndirect(&font);
  return m_printerFont != nullptr ? zbsStatus{0} : zbs::kRecordNotFound;
}

void zwdTextPageView::GetPrintRect(HDC dc, RECT* out) const {
  *out = RECT{0, 0, ::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES)};
  // Margins are taken off the printable area, not the paper's edge, and are always converted at
  // the printer's resolution, whichever DC was passed: 50 at 600 dpi is 300 units. Large margins
  // can turn the rectangle inside out, so callers that divide by its size clamp it to 1.
  if (m_margins[0] != 0 || m_margins[1] != 0 || m_margins[2] != 0 || m_margins[3] != 0) {
    const int dpiX = ::GetDeviceCaps(m_printer, LOGPIXELSX);
    const int dpiY = ::GetDeviceCaps(m_printer, LOGPIXELSY);
    out->left += ::MulDiv(m_margins[0], dpiX, 100);
    out->top += ::MulDiv(m_margins[1], dpiY, 100);
    out->right -= ::MulDiv(m_margins[2], dpiX, 100);
    out->bottom -= ::MulDiv(m_margins[3], dpiY, 100);
  }
}

int zwdTextPageView::ScaleToWidth(int width) const {
  // A page of 816 by 1056 shown 400 wide is 518 high.
  return m_pageWidth > 0 ? ::MulDiv(m_pageHeight, width, m_pageWidth) : 0;
}

void zwdTextPageView::SetZoom(bool zoomed) {
  const int zoom = zoomed ? 150 : 100;
  if (zoom == m_zoom) return;
  m_zoom = zoom;
  m_offset = 0;
  if (m_hWnd != nullptr) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateScrollBars();
  }
}

// The old pages go first, so a failure before the layout leaves the view without pages rather than
// with outdated ones.
zbsStatus zwdTextPageView::Paginate(const std::string& text) {
  m_pages.clear();
  if (m_printer == nullptr || m_printerFont == nullptr) return zbs::kRecordNotFound;
  RECT area{};
  GetPrintRect(m_printer, &area);
  HGDIOBJ old = ::SelectObject(m_printer, m_printerFont);
  TEXTMETRIC metrics{};
  ::GetTextMetrics(m_printer, &metrics);
  zwdTextMeasure measure;
  measure.lineHeight = metrics.tmHeight;
  m_lineHeight = metrics.tmHeight;
  m_averageWidth = metrics.tmAveCharWidth;
  m_linesPerPage = m_lineHeight > 0 ? (area.bottom - area.top) / m_lineHeight : 0;
  m_columnsPerLine = m_averageWidth > 0 ? (area.right - area.left) / m_averageWidth : 0;
  // With no tab stops given, GDI uses its default ones; the low word of the extent is the width.
  measure.tabWidth = static_cast<int>(LOWORD(::GetTabbedTextExtent(m_printer, "\t", 1, 0, nullptr)));
  if (measure.tabWidth <= 0) measure.tabWidth = 8 * m_averageWidth;
  ::GetCharWidth(m_printer, 0, 255, measure.widths);
  ::SelectObject(m_printer, old);
  measure.left = area.left;
  measure.top = area.top;
  measure.right = area.right;
  measure.bottom = area.bottom;
  if (m_lineHeight <= 0) return zwd::kBadImage;
  const zbsStatus status = zwdPaginateText(text.data(), text.size(), measure, &m_pages);
  // The current page is kept if the new layout still has it, otherwise the view returns to the
  // first.
  if (m_page >= GetPageCount()) m_page = 0;
  return status;
}

zbsStatus zwdTextPageView::DrawPage(HDC dc, const RECT& area, int page) {
  if (page < 0 || page >= GetPageCount() || m_lineHeight == 0) return 0;
  HGDIOBJ old = ::SelectObject(dc, m_printerFont);
  const int mode = ::SetBkMode(dc, TRANSPARENT);
  int y = area.top;
  // Tab stops are counted from area.left, so they move along with the left margin.
  for (const std::string& line : m_pages[static_cast<std::size_t>(page)]) {
    ::TabbedTextOut(dc, area.left, y, line.data(), static_cast<int>(line.size()), 0, nullptr, area.left);
    y += m_lineHeight;
  }
  ::SetBkMode(dc, mode);
  ::SelectObject(dc, old);
  return 0;
}

// Coordinates stay in printer units, as in DrawPage, but font and text go through the preview DC
// so that its scaling applies. An output DC must be attached beforehand, as OnPaint does.
zbsStatus zwdTextPageView::DrawPreviewPage(afxPreviewDC* dc, const RECT& area, int page) {
  if (page < 0 || page >= GetPageCount() || m_lineHeight == 0) return 0;
  HFONT old = dc->SelectFont(m_printerFont);
  const int mode = ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
  int y = area.top;
  for (const std::string& line : m_pages[static_cast<std::size_t>(page)]) {
    dc->TabbedTextOut(area.left, y, line.data(), static_cast<int>(line.size()), 0, nullptr, area.left);
    y += m_lineHeight;
  }
  ::SetBkMode(dc->GetSafeHdc(), mode);
  (void)dc->SelectFont(old);
  return 0;
}

void zwdTextPageView::SetCurrentPage(int page) {
  if (page < 0 || page >= GetPageCount() || page == m_page) return;
  m_page = page;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void zwdTextPageView::UpdateScrollBars() {
  if (m_hWnd == nullptr || m_printer == nullptr) return;
  // Showing or hiding a bar changes the client area and sends WM_SIZE straight back; the flag
  // makes OnSize ignore it. Each way out must clear it.
  m_layingOut = true;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  RECT area{};
  GetPrintRect(m_printer, &area);
  const int areaWidth = std::max(1, static_cast<int>(area.right - area.left));
  const int areaHeight = std::max(1, static_cast<int>(area.bottom - area.top));
  m_displayWidth = client.right - ::GetSystemMetrics(SM_CXVSCROLL);
  m_displayPageHeight = ScaleToWidth(m_displayWidth);
  const int lineHeight = ::MulDiv(m_lineHeight, m_displayPageHeight, areaHeight);
  const int charWidth = ::MulDiv(m_averageWidth, m_displayWidth, areaWidth);
  // Guards the division below. This is also the way out before the first Paginate, when
  // m_lineHeight is still 0; the display width and page height are already set by then.
  if (lineHeight < 1) {
    m_layingOut = false;
    return;
  }
  m_visibleLines = client.bottom / lineHeight;
  m_visibleColumns = charWidth < 1 ? 1 : client.right / charWidth;
  if (m_visibleLines < m_linesPerPage) {
    // Positions count lines of unzoomed height, so zooming lengthens the range and not the step:
    // with 60 lines per page and 40 visible, the range is 20 at 100% and 90 - 40 = 50 at 150%.
    const int range = IsZoomed() ? ::MulDiv(m_zoom, m_linesPerPage, 100) - m_visibleLines
                                 : m_linesPerPage - m_visibleLines;
    ::SetScrollRange(m_hWnd, SB_VERT, 0, range, TRUE);
    ::ShowScrollBar(m_hWnd, SB_VERT, TRUE);
  } else {
    ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
  }
  if (IsZoomed()) {
    ::SetScrollRange(m_hWnd, SB_HORZ, 0, ::MulDiv(m_zoom, m_columnsPerLine, 100) - m_visibleColumns, TRUE);
    ::ShowScrollBar(m_hWnd, SB_HORZ, TRUE);
  } else {
    ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
  }
  m_layingOut = false;
}

void zwdTextPageView::OnSize(UINT, int, int) {
  if (!m_layingOut) UpdateScrollBars();
}

BOOL zwdTextPageView::OnEraseBkgnd(HDC dc) {
  RECT box{};
  ::GetClipBox(dc, &box);
  ::FillRect(dc, &box, GetWindowBrush());
  return 1;
}

void zwdTextPageView::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  if (m_printer != nullptr && m_physicalHeight > 0) {
    RECT area{};
    GetPrintRect(m_printer, &area);
    // The physical page (printer units) at the display's page height.
    m_preview.SetOutputDC(dc);
    // Only the ratio carries the zoom: a display height of 518 becomes 777 at 150%, set against
    // the paper height in printer units.
    m_preview.SetScaleRatio(m_displayPageHeight * m_zoom / 100, m_physicalHeight);
    const int x = IsZoomed() ? -ScrolledPixels(SB_HORZ, ::GetScrollPos(m_hWnd, SB_HORZ)) : 0;
    const int y = -ScrolledPixels(SB_VERT, ::GetScrollPos(m_hWnd, SB_VERT));
    m_preview.SetTopLeftOffset(POINT{x, y});
    (void)DrawPreviewPage(&m_preview, area, m_page);  // a missing page draws nothing
    // Must come before EndPaint, after which the DC is no longer valid.
    m_preview.ReleaseOutputDC();
  }
  ::EndPaint(m_hWnd, &paint);
}

void zwdTextPageView::OnKeyDown(UINT key, UINT, UINT) {
  switch (key) {
    case VK_PRIOR: Scroll(SB_VERT, SB_PAGEUP, 0); break;
    case VK_NEXT: Scroll(SB_VERT, SB_PAGEDOWN, 0); break;
    case VK_HOME: Scroll(SB_VERT, SB_TOP, 0); break;
    case VK_END: Scroll(SB_VERT, SB_BOTTOM, 0); break;
    case VK_UP: Scroll(SB_VERT, SB_LINEUP, 0); break;
    case VK_DOWN: Scroll(SB_VERT, SB_LINEDOWN, 0); break;
    case VK_LEFT: Scroll(SB_HORZ, SB_LINEUP, 0); break;
    case VK_RIGHT: Scroll(SB_HORZ, SB_LINEDOWN, 0); break;
    default: Default(); break;
  }
}

void zwdTextPageView::OnVScroll(UINT code, UINT pos, HWND) { Scroll(SB_VERT, code, pos); }
void zwdTextPageView::OnHScroll(UINT code, UINT pos, HWND) { Scroll(SB_HORZ, code, pos); }

void zwdTextPageView::Scroll(int bar, UINT code, UINT pos) {
  int low = 0;
  int high = 0;
  ::GetScrollRange(m_hWnd, bar, &low, &high);
  const int current = ::GetScrollPos(m_hWnd, bar);
  // A page step leaves one line or column of the previous view visible, and is at least 1: 40
  // visible lines move by 39.
  const int page = std::max(1, (bar == SB_VERT ? m_visibleLines : m_visibleColumns) - 1);
  int next = current;
  switch (code) {
    case SB_LINEUP: next = current - 1; break;
    case SB_LINEDOWN: next = current + 1; break;
    case SB_PAGEUP: next = current - page; break;
    case SB_PAGEDOWN: next = current + page; break;
    case SB_TOP: next = low; break;
    case SB_BOTTOM: next = high; break;
    // While the thumb is dragged only the bar's position follows; the page stays put until the
    // thumb is released.
    case SB_THUMBTRACK: ::SetScrollPos(m_hWnd, bar, static_cast<int>(pos), TRUE); return;
    case SB_THUMBPOSITION: next = static_cast<int>(pos); break;
    default: return;
  }
  // An upper bound below the lower one would make std::clamp undefined, hence the max.
  next = std::clamp(next, low, std::max(low, high));
  // Tracking has already stored the new position, so next usually equals current here although the
  // page has not moved. That is why this case comes before the equality test and repaints
  // everything instead of scrolling by a difference.
  if (code == SB_THUMBPOSITION) {
    ::SetScrollPos(m_hWnd, bar, next, TRUE);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return;
  }
  if (next == current) return;
  ::SetScrollPos(m_hWnd, bar, next, TRUE);
  // The content moves by the difference of the two offsets the painting
  // uses; only the strip that comes into view is painted anew. Sideways
  // the page moves only while zoomed.
  const int moved = ScrolledPixels(bar, next) - ScrolledPixels(bar, current);
  if (bar == SB_HORZ && !IsZoomed()) return;
  if (bar == SB_VERT) ::ScrollWindow(m_hWnd, 0, -moved, nullptr, nullptr);
  else ::ScrollWindow(m_hWnd, -moved, 0, nullptr, nullptr);
}

int zwdTextPageView::ScrolledPixels(int bar, int position) const {
  if (m_printer == nullptr) return 0;
  RECT area{};
  GetPrintRect(m_printer, &area);
  if (bar == SB_VERT) {
    const int areaHeight = std::max(1, static_cast<int>(area.bottom - area.top));
    // Multiplying first and dividing once keeps rounding from adding up per line: with lines of
    // 100 units, an area of 6000 and a display height of 518, position 3 gives 25 pixels.
    return position * m_lineHeight * m_displayPageHeight / areaHeight;
  }
  const int areaWidth = std::max(1, static_cast<int>(area.right - area.left));
  return position * m_averageWidth * m_displayWidth / areaWidth;
}
