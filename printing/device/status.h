// Status codes set by the printing device layer. Printer failures and the
// fitting notices of texts are the form library's: zfd::kNoDevice (10250,
// no DC or a failed GDI call), zfd::kTextFitted (10253, a text had to be
// squeezed or justified) and zfd::kTextTooWide (10254); zfl::kPrinterError
// names the first for this layer.
#pragma once

#include <string>

#include "formlib/status.h"
#include "foundation/status.h"

#define ZFL_STATUS_LIST(X) \
  X(kBadEntryVersion, 523, "a stored filing status entry has a version other than 2")

namespace zfl {
ZBS_STATUS_TABLE(ZFL_STATUS_LIST, "zfl::");

inline constexpr zbsStatus kPrinterError = zfd::kNoDevice;

// The printing layer's name of a status, else the form library's.
std::string StatusName(zbsStatus status);
}  // namespace zfl
