// Dates in value cells: typed dates are recognised in any accepted spelling
// and stored in the canonical form of the cell's type; stored dates are shown
// in the field's display kind and read back as dates.
#include "foundation/zbsDate.h"
#include "foundation/zbsString.h"
#include "formlib/datetext.h"
#include "formlib/zfdInputMask.h"
#include "formlib/valuetext.h"
#include "formlib/zfdValueCell.h"

namespace {

// The kind of the stored form of a date type.
int CanonicalKind(std::uint8_t type) { return type == zfd::kTypeMonthYear ? 7 : 1; }

}  // namespace

zbsStatus zfdValueCell::ParseDateText(std::uint8_t type, const zbsString& text, std::uint16_t heap) {
  zbsStatus status = zbs::kOk;
  std::uint8_t format = 0;
  if (RecognizeDate(&status, text.GetText(), zfdDateType::kAnyFamily, &format, type == zfd::kTypeMonthDay)) {
    zbsDate date;
    status = date.Parse(text.GetText(), format, nullptr);
    zbsString canonical;
    if (status == zbs::kOk) status = FormatDateByKind(date, &canonical, type, CanonicalKind(type));
    if (status != zbs::kOk) return status;
    return StoreText(canonical, heap);
  }
  // Not a date: kept as typed (a description is accepted in a date field),
  // but digits that make no date are refused.
  status = StoreText(text, zfd::kDefaultHeap);
  zbsString letters(text);
  if (letters.KeepAlnum(false) == zbs::kOk && IsAllDigits(letters.GetText())) return zfd::kBadDate;
  return status;
}

zbsStatus zfdFormatDateText(zbsString& out, std::uint8_t type, int kind) {
  if (kind == CanonicalKind(type)) return zbs::kOk;
  zbsStatus status = zbs::kOk;
  std::uint8_t format = 0;
  if (!RecognizeDate(&status, out.GetText(), type, &format, false)) return zbs::kOk;
  return ReformatDate(&out, type, kind);
}

zbsStatus zfdValueCell::GetAsDate(zbsDate& date) const {
  date.SetJulianDay(0);
  const std::uint8_t type = m_type;
  if (IsTextValueType(type) && (m_low == kNone || m_high == kNone)) return zbs::kOk;
  if ((type >= zfd::kTypeInteger && type <= zfd::kTypeDecimal8) || type == zfd::kTypeFormRef) {
    date.SetJulianDay(GetPayload());
    return zbs::kOk;
  }
  if (!IsTextValueType(type)) return zfd::kBadDate;

  zbsString text;
  zbsStatus status = LoadText(text);
  if (status != zbs::kOk) return status;
  switch (type) {
    case zfd::kTypeDate:
    case zfd::kTypeMonthDay:
    case zfd::kTypeMonthYear:
      return ParseDateByKind(&date, text.GetText(), type, CanonicalKind(type), nullptr);
    case zfd::kTypeDigits:
      return date.Parse(text.GetText(), zfdDateByte::kPackedYYYY, nullptr);
    default:  // 7-9: any date spelling, read as a full date
      (void)ReformatDate(&text, zfd::kTypeDate, 1);  // a text that cannot be reformatted is parsed as it is
      return ParseDateByKind(&date, text.GetText(), zfd::kTypeDate, 1, nullptr);
  }
}
