/*
 * Prints a text page view's pages through a print session, using a DC the view owns. GetPrinterDC
 * attaches the view's DC on first use, and the destructor detaches it again. Page numbers of the
 * run count from 1, the view's from 0.
 */
#include "printing/device/zwdTextPrintJob.h"

#include "toolkit/zwdTextPageView.h"

zwdTextPrintJob::zwdTextPrintJob(zwdTextPageView* view, std::uint32_t dialogTemplate, std::uint32_t animation,
                                 std::uint32_t frames)
    : zflPrintSession(dialogTemplate, animation, frames), m_view(view), m_dc(static_cast<const char*>(nullptr)) {}

zwdTextPrintJob::~zwdTextPrintJob() { (void)m_dc.Detach(); }  // the view keeps its DC

int zwdTextPrintJob::GetPageCount() const { return m_view != nullptr ? m_view->GetPageCount() : 0; }

zflPrinterDC* zwdTextPrintJob::GetPrinterDC() {
  if (m_view == nullptr || m_view->GetPrinterDC() == nullptr) return nullptr;
  if (m_dc.GetSafeHdc() == nullptr) (void)m_dc.Attach(m_view->GetPrinterDC());
  return &m_dc;
}

zbsStatus zwdTextPrintJob::PreparePrinter(zflPrintInfo* info) {
  // The base prepares first, so the page range written below is the one that stands.
  if (zbsStatus s = zflPrintSession::PreparePrinter(info); s != 0) return s;
  const auto pages = static_cast<std::uint32_t>(GetPageCount());
  info->maxPage = pages;
  info->toPage = pages;
  return 0;
}

zbsStatus zwdTextPrintJob::PrintPage(HDC dc, zflPrintInfo* info) {
  RECT area{};
  m_view->GetPrintRect(dc, &area);
  return m_view->DrawPage(dc, area, static_cast<int>(info->currentPage) - 1);
}
