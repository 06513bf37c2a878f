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
  X(kPrintBusy, 25002, "a print was asked for while another print runs")                               \
  X(kNoStatusDialog, 25012, "the printing status dialog cannot be made")                               \
  X(kNoObjectList, 25422, "the print source has no text to print")

namespace zfl {
ZBS_STATUS_TABLE(ZFL_STATUS_LIST, "zfl::");

inline constexpr zbsStatus kPrinterError = zfd::kNoDevice;
inline constexpr zbsStatus kBadStrip = zfd::kBadLayout;
// Numbers of lower layers with a meaning here: 4 (zbs::kNotSupported) a
// statement page that cannot hold a table's heading and one row, a page
// without placements or a page strip page without a first band; 5
// (zbs::kRange) a page number outside the strip.
inline constexpr zbsStatus kPageTooShort = zbs::kNotSupported;
inline constexpr zbsStatus kPageOutside = zbs::kRange;

// The printing layer's name of a status, else the form library's.
std::string StatusName(zbsStatus status);
}  // namespace zfl
