/*
 * Makes the printer DC on the first request and hands out the same one afterwards; without a
 * choice the answer is null.
 */
#include "printing/device/zafScreenPrintSession.h"
#include "foundation/alloc.h"

#include <new>

zafScreenPrintSession::zafScreenPrintSession(std::unique_ptr<ztfObjectList> content, const zafPrinterChoice* choice,
                                             std::uint32_t dialogTemplate, std::uint32_t animation,
                                             std::uint32_t frames)
    : zflFormsPrintSession(std::move(content), dialogTemplate, animation, frames), m_choice(choice) {}

zafScreenPrintSession::~zafScreenPrintSession() = default;

zflPrinterDC* zafScreenPrintSession::GetPrinterDC() {
  if (m_dc || !m_choice) return m_dc.get();
  std::unique_ptr<zflPrinterDC> dc = zbs::New<zflPrinterDC>(nullptr);
  // m_dc is set only after success, so a failed attempt keeps nothing and the next call tries
  // again.
  if (!dc || !dc->CreateFromDevNames(1, m_choice->devNames, m_choice->devMode)) return nullptr;
  m_dc = std::move(dc);
  return m_dc.get();
}
