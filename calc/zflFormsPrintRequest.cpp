/*
 * Runs one print by calling a process-wide maker that the printing layer installs, and answers the
 * status which that call left in a local result.
 */
#include "calc/zflFormsPrintRequest.h"

namespace {
// Built on first use, so a maker can be installed even while other files' static objects are being
// constructed.
zflFormListPrinterMaker& Maker() {
  static zflFormListPrinterMaker maker;
  return maker;
}
}  // namespace

zflFormListPrinterMaker zflSetFormListPrinterMaker(zflFormListPrinterMaker maker) {
  zflFormListPrinterMaker previous = std::move(Maker());
  Maker() = std::move(maker);
  return previous;
}

zbsStatus zflFormsPrintRequest::Run(zflPrintTarget* target, const zflPrintValues& values,
                                    std::uint16_t statementsSwitch) {
  zflPrintResult result;
  zflStatementSettings settings;
  settings.SetRequestValue(m_requestValue);
  settings.SetStatementsSwitch(statementsSwitch);
  if (Maker()) {
    // The print runs while the printer is made; it is destroyed at once.
    std::unique_ptr<zflFormListPrinterBase> printer = Maker()(&result, m_forms, target, values, settings);
  }
  return result.GetStatus();
}
