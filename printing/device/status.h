// Status codes set by the printing device layer. Printer failures and the
// fitting notices of texts are the form library's: zfd::kNoDevice (10250,
// no DC or a failed GDI call), zfd::kTextFitted (10253, a text had to be
// squeezed or justified) and zfd::kTextTooWide (10254); zfl::kPrinterError
// names the first for this layer, zfl::kBadStrip zfd::kBadLayout (10255, a
// page strip of another kind). The print run's result starts as
// zcalc::kNotPrinted (10262).
#pragma once

#include <string>

#include "formlib/status.h"
#include "foundation/status.h"

#define ZFL_STATUS_LIST(X)                                                                             \
  X(kNoTableEntry, 10256, "the page layout places no such table")                                      \
  X(kNoRows, 10260, "a table whose rows have no height")                                               \
  X(kPrintCancelled, 10261, "the user cancelled the print")                                            \
  X(kPrintBusy, 10264, "a print was asked for while another print runs")                               \
  X(kNoStatusDialog, 25012, "the printing status dialog cannot be made")                               \
  X(kNoObjectList, 25422, "the print source has no text to print")                                     \
  X(kPrinterError, 10250, "no printer device context, or a drawing call of the printer failed")         \
  X(kBadStrip, 10255, "a page strip of another kind")                                                  \
  X(kPageTooShort, 4, "a statement page cannot hold a table's heading and one row, a page has no placements, or a strip page no first band") \
  X(kPageOutside, 5, "a page number outside the strip")

namespace zfl {
ZBS_STATUS_TABLE(ZFL_STATUS_LIST, "zfl::");
static_assert(kPrinterError == zfd::kNoDevice && kBadStrip == zfd::kBadLayout,
              "the printer's failures are the form library's device failures one layer up");

// The printing layer's name of a status, else the form library's.
std::string StatusName(zbsStatus status);
}  // namespace zfl
