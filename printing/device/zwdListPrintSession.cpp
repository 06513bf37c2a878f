/*
 * Runs a numbered list's print job inside a print session. The session asks the job for its page
 * count once the job has begun on the DC, and then passes each page number on to the job.
 * PrintList builds a session on the stack for each print and afterwards tells the job which file,
 * if any, was printed.
 */
#include "printing/device/zwdListPrintSession.h"

#include <algorithm>

#include "foundation/alloc.h"
#include "printing/device/status.h"

zwdListPrintSession::zwdListPrintSession(zwdListPrintJob* job, std::uint32_t dialogTemplate, std::uint32_t animation,
                                         std::uint32_t frames)
    : zflPrintSession(dialogTemplate, animation, frames), m_job(job) {}

zbsStatus zwdListPrintSession::BeginPrinting(HDC dc, zflPrintInfo* info) {
  if (m_job == nullptr) return zfl::kPrinterError;
  // The job begins first because the count is read from it afterwards. m_begun is set before the
  // count is checked, so EndPrinting still ends a job that has no pages.
  if (zbsStatus s = m_job->BeginPrinting(dc); s != 0) return s;
  m_begun = true;
  const auto pages = static_cast<std::uint32_t>(m_job->GetPageCount());
  if (pages == 0) return zfl::kPrinterError;
  info->maxPage = pages;
  info->toPage = pages;
  return 0;
}

zbsStatus zwdListPrintSession::PrintPage(HDC dc, zflPrintInfo* info) {
  m_job->PrintPage(dc, static_cast<int>(info->currentPage));
  return 0;
}

void zwdListPrintSession::EndPrinting(HDC, zflPrintInfo*) {
  if (m_begun) m_job->EndPrinting();
  m_begun = false;
}

zbsStatus zwdListSessionPrinter::PrintList(zwdListPrintJob* job, const char* documentName, HWND parent) {
  if (job == nullptr) return zfl::kPrinterError;
  // A negative frame count becomes 0; cast unclamped, -1 would turn into 4294967295 frames.
  zwdListPrintSession session(job, job->GetStatusTemplate(), job->GetFrameBitmap(),
                              static_cast<std::uint32_t>(std::max(job->GetFrameCount(), 0)));
  const zbsStatus status = session.Print(documentName, parent);
  // A copy the job cannot take leaves it without a file to tell of.
  if (zbs::Try([&] { job->SetPrintedFile(status == 0 ? session.GetPrintedFile() : std::string()); }) != 0)
    job->SetPrintedFile(std::string());
  return status;
}

zwdListSessionPrinter& zwdGetListSessionPrinter() {
  static zwdListSessionPrinter printer;
  return printer;
}
