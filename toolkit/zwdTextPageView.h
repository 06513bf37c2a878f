// A plain text laid out into printer pages in the printer's font and
// resolution (zwdTextPages.h), shown one page at a time at the window's
// width through a preview DC, with a 150% zoom and scroll bars. The window
// may also stay hidden and serve only to paginate for printing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWnd.h"
#include "toolkit/zwdTextPages.h"

class zwdTextPageView : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Margins in hundredths of an inch.
  zwdTextPageView(int left, int top, int right, int bottom);
  ~zwdTextPageView() override;

  // Prepares the printer DC (null: the application's printer), makes the
  // window (no class, no title), the printer font from the screen font and
  // the pages. The first failure is answered.
  ZBS_NODISCARD virtual zbsStatus Create(const std::string& text, HFONT screenFont, HDC printer, HWND parent,
                                         DWORD style, const RECT& rect, UINT id);
  // The printable area of the DC inside the margins.
  virtual void GetPrintRect(HDC dc, RECT* out) const;
  // The page height at that width (0 without a page width).
  virtual int ScaleToWidth(int width) const;
  virtual bool IsZoomed() const { return m_zoom != 100; }
  // 150% or 100%; the sideways offset goes back to 0.
  virtual void SetZoom(bool zoomed);
  ZBS_NODISCARD virtual zbsStatus PreparePrinterDC(HDC printer);
  ZBS_NODISCARD virtual zbsStatus GetDefaultPrinterDC(HDC* printer);
  ZBS_NODISCARD virtual zbsStatus CreatePrinterFont(HFONT screenFont);
  ZBS_NODISCARD virtual zbsStatus Paginate(const std::string& text);

  // Draws page (from 0) into the area of the DC, a preview DC too; nothing
  // past the last page.
  ZBS_NODISCARD zbsStatus DrawPage(HDC dc, const RECT& area, int page);
  ZBS_NODISCARD zbsStatus DrawPreviewPage(afxPreviewDC* dc, const RECT& area, int page);

  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  const std::vector<zwdTextPage>& GetPages() const { return m_pages; }
  int GetCurrentPage() const { return m_page; }
  void SetCurrentPage(int page);
  HDC GetPrinterDC() const { return m_printer; }
  int GetLinesPerPage() const { return m_linesPerPage; }
  int GetColumnsPerLine() const { return m_columnsPerLine; }
  int GetLineHeight() const { return m_lineHeight; }
  int GetZoom() const { return m_zoom; }
  int GetVisibleLines() const { return m_visibleLines; }

 protected:
  void UpdateScrollBars();
  void OnPaint();
  BOOL OnEraseBkgnd(HDC dc);
  void OnSize(UINT kind, int cx, int cy);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnVScroll(UINT code, UINT pos, HWND bar);
  void OnHScroll(UINT code, UINT pos, HWND bar);
  void Scroll(int bar, UINT code, UINT pos);
  // How far the page is moved on screen at a scroll position of the bar.
  int ScrolledPixels(int bar, int position) const;

 private:
  HFONT m_printerFont = nullptr;
  afxPreviewDC m_preview;
  HDC m_printer = nullptr;
  bool m_ownsPrinter = false;
  int m_page = 0;
  int m_lineHeight = 0;
  int m_linesPerPage = 0;
  int m_visibleLines = 0;
  int m_visibleColumns = 0;
  int m_averageWidth = 0;
  int m_columnsPerLine = 0;
  std::vector<zwdTextPage> m_pages;
  int m_pageWidth = 0;   // the physical page in screen pixels
  int m_pageHeight = 0;
  int m_physicalHeight = 0;  // in printer units
  int m_displayWidth = 0;
  int m_displayPageHeight = 0;
  int m_margins[4];
  int m_zoom = 100;
  int m_offset = 0;
  bool m_layingOut = false;
};
