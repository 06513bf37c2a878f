/*
 * Prints a help topic on one page, an optional strip above an optional body; BeginPrinting must
 * run first, since it measures the margins PrintPage uses.
 */
#include "help/zmvTopicPrintJob.h"

#include <algorithm>

#include "help/status.h"
#include "help/zmvDisplay.h"
#include "platform/wingdi/wingdi.h"

zmvTopicPrintJob::zmvTopicPrintJob(zmvDisplay* main, zmvDisplay* upper)
    : zflPrintSession(kProgress, kPrintStatusAnimation, kPrintStatusFrames), m_main(main), m_upper(upper) {}

zbsStatus zmvTopicPrintJob::BeginPrinting(HDC dc, zflPrintInfo* info) {
  if (m_main == nullptr && m_upper == nullptr) return zmv::kNoPlace;
  // A quarter inch in device pixels: 150 at 600 dpi.
  m_marginX = ::GetDeviceCaps(dc, LOGPIXELSX) / 4;
  m_marginY = ::GetDeviceCaps(dc, LOGPIXELSY) / 4;
  // The topic is one page.
  info->maxPage = 1;
  info->toPage = 1;
  return 0;
}

zbsStatus zmvTopicPrintJob::PrintPage(HDC dc, zflPrintInfo* info) {
  RECT area = info->drawRect;
  area.left += m_marginX;
  area.top += m_marginY;
  // Stays at least one pixel wide, however narrow the page.
  area.right = std::max(area.left + 1, area.right - m_marginX);
  area.bottom = std::max(area.top + 1, area.bottom - m_marginY);
  zbsStatus status = 0;
  // The strip's region first; the body goes below it.
  if (m_upper != nullptr) {
    int height = 0;
    status = m_upper->Print(dc, area, 0, &height);
    if (status != 0) return status;
    // Half a margin separates the two: at 600 dpi a 300-pixel strip moves the body down 375,
    // capped to leave one row.
    area.top = std::min(area.bottom - 1, area.top + height + m_marginY / 2);
  }
  if (m_main != nullptr) status = m_main->Print(dc, area, 0);
  return status;
}
