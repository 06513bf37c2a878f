// Dates in value cells.
#include "foundation/zbsDate.h"
#include "foundation/zbsString.h"
#include "formlib/valuetext.h"
#include "formlib/zfdValueCell.h"

zbsStatus zfdValueCell::ParseDateText(std::uint8_t, const zbsString& text, std::uint16_t heap) {
  return StoreText(text, heap);
}

zbsStatus zfdFormatDateText(zbsString&, std::uint8_t, int) { return zbs::kOk; }

zbsStatus zfdValueCell::GetAsDate(zbsDate& date) const {
  date.SetJulianDay(0);
  return zbs::kOk;
}
