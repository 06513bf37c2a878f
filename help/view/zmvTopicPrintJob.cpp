/*
 * Prints a help topic from two displays: the upper one's content at the top of page one, the main
 * one's body from page offsets worked out beforehand. BeginPrinting must run first, because it
 * sets the margins, the strip's height and the body's page starts that PrintPage relies on. A
 * separate function offers to open the printed file.
 */
#include "help/view/zmvTopicPrintJob.h"

#include <algorithm>

#include "help/content/status.h"
#include "help/content/zmvDisplay.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

zmvTopicPrintJob::zmvTopicPrintJob(zmvDisplay* main, zmvDisplay* upper)
    : zflPrintSession(kProgress, kPrintStatusAnimation, kPrintStatusFrames), m_main(main), m_upper(upper) {}

RECT zmvTopicPrintJob::PrintArea(HDC dc) const {
  RECT area{m_marginX, m_marginY, ::GetDeviceCaps(dc, HORZRES) - m_marginX, ::GetDeviceCaps(dc, VERTRES) - m_marginY};
  // Keeps the area at least one pixel each way when the margins would use up the page.
  area.right = std::max(area.left + 1, area.right);
  area.bottom = std::max(area.top + 1, area.bottom);
  return area;
}

zbsStatus zmvTopicPrintJob::BeginPrinting(HDC dc, zflPrintInfo* info) {
  if (m_main == nullptr && m_upper == nullptr) return zmv::kNoPlace;
  m_marginX = ::GetDeviceCaps(dc, LOGPIXELSX) / 4;
  m_marginY = ::GetDeviceCaps(dc, LOGPIXELSY) / 4;
  const RECT area = PrintArea(dc);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  m_upperHeight = m_upper != nullptr ? std::min(height, m_upper->GetPrintHeight(dc, width)) : 0;
  int first = height;
  if (m_upper != nullptr) first = height - m_upperHeight - m_marginY / 2;
  // With height 3000, m_marginY 150 and a strip of 2200, 3000 - 2200 - 75 leaves 725, under a
  // quarter (750), so the body starts on page 2 with a full page. A strip of 2100 leaves 825 and
  // the body starts on page 1.
  m_bodyPage = first < height / 4 ? 2 : 1;
  if (m_bodyPage == 2) first = height;
  m_bodyStarts.clear();
  if (m_main != nullptr) m_bodyStarts = m_main->GetPrintPageStarts(dc, width, first, height);
  const auto bodyPages = static_cast<std::uint32_t>(m_bodyStarts.size());
  // Three body pages starting on page 2 give 2 - 1 + 3 = 4; without a body there is still one
  // page.
  m_pages = std::max<std::uint32_t>(1, bodyPages == 0 ? 1 : m_bodyPage - 1 + bodyPages);
  info->maxPage = m_pages;
  info->toPage = m_pages;
  return 0;
}

zbsStatus zmvTopicPrintJob::PrintPage(HDC dc, zflPrintInfo* info) {
  RECT area = PrintArea(dc);
  zbsStatus status = 0;
  // The strip's region on the first page; the body goes below it.
  if (info->currentPage == 1 && m_upper != nullptr) {
    status = m_upper->Print(dc, area, 0);
    if (status != 0) return status;
    area.top = std::min(area.bottom - 1, area.top + m_upperHeight + m_marginY / 2);
  }
  // Wraps around when the body starts on a later page, so currentPage is compared before part is
  // used as an index.
  const std::uint32_t part = info->currentPage - m_bodyPage;
  if (m_main != nullptr && info->currentPage >= m_bodyPage && part < m_bodyStarts.size())
    status = m_main->Print(dc, area, 0, nullptr, m_bodyStarts[part]);
  return status;
}

namespace {
std::string WithFile(std::string text, const std::string& file) {
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, file);
  return text;
}
}  // namespace

void zhpOfferPrintedTopic(const std::string& file, afxWnd* printedFrom) {
  if (file.empty()) return;
  constexpr std::uint16_t kPrintedText = 11290, kNoViewerText = 11291;
  zafMessageBox ask(WithFile(zafLoadText(kPrintedText), file), MB_YESNO | MB_ICONINFORMATION);
  // The second message appears only when the user said Yes and the file could not be opened.
  if (ask.DoModal(printedFrom) != IDYES || wsOpenPrintedFile(file.c_str())) return;
  zafMessageBox told(WithFile(zafLoadText(kNoViewerText), file), MB_OK | MB_ICONEXCLAMATION);
  (void)told.DoModal(printedFrom);  // only an OK to press
}

