// Identification numbers and digit strings in value cells: checked and laid
// out through the input masks.
#include "foundation/zbsString.h"
#include "formlib/valuetext.h"
#include "formlib/zfdInputMask.h"
#include "formlib/zfdValueCell.h"

namespace {

// Every type but kTypeSsn counts as an employer number, here and in LayOutIdNumber.
// zfdFormatIdText deals with kTypeDigits before it calls either.
int MatchIdNumber(zbsStatus* status, std::uint8_t type, const char* text) {
  return type == zfd::kTypeSsn ? MatchSocialSecurityNumber(status, text) : MatchEmployerNumber(status, text);
}

zbsStatus LayOutIdNumber(std::uint8_t type, zbsString& digits, int kind) {
  return type == zfd::kTypeSsn ? FormatSocialSecurityNumber(digits, kind) : FormatEmployerNumber(digits, kind);
}

// Replaces a text that fits the type's masks by its digits in the stored
// layout (three-two-four or two-seven with "-").
zbsStatus NormaliseIdNumber(std::uint8_t type, zbsString& text) {
  zbsStatus status = zbs::kOk;
  // No match is not in itself an error: unless the matcher sets a failure status, the text stays
  // as it is and the callers store it that way.
  if (!MatchIdNumber(&status, type, text.GetText())) return status;
  status = text.KeepDigits();
  if (status == zbs::kOk) status = LayOutIdNumber(type, text, 0);
  return status;
}

}  // namespace

// Works on a copy, so the caller's text is not changed, and trims the end before the masks are
// tried.
zbsStatus zfdValueCell::ParseIdNumber(std::uint8_t type, const zbsString& text, std::uint16_t heap) {
  zbsString entry(text);
  zbsStatus status = entry.TrimRight();
  if (status == zbs::kOk) status = NormaliseIdNumber(type, entry);
  if (status != zbs::kOk) return status;
  return StoreText(entry, heap);
}

zbsStatus zfdValueCell::SetIdNumberFromDecimal(std::uint8_t type, std::int32_t mantissa,
                                               std::uint16_t scale, std::uint16_t heap) {
  char buffer[48];
  // A scale of 0 is passed as -1 because zero places would leave a point at the end: 123456789
  // must give "123456789", not "123456789.".
  const std::size_t length = zfdFormatScaled(buffer, mantissa, scale == 0 ? -1 : scale, false, false, false);
  zbsString text;
  zbsStatus status = text.SetText(buffer, static_cast<std::uint32_t>(length));
  if (status == zbs::kOk) status = NormaliseIdNumber(type, text);
  if (status != zbs::kOk) return status;
  return StoreText(text, heap);
}

zbsStatus zfdFormatIdText(zbsString& out, std::uint8_t type, int style, int kind) {
  zbsStatus status = zbs::kOk;
  if (type == zfd::kTypeDigits) {
    // In style 3 the kind selects a text filter; in the other styles it selects a digit mask.
    if (style == 3) return zfdApplyTextFilter(out, kind);
    if (kind == 0) return zbs::kOk;
    // Unlike the identification numbers below, a digit string that does not fit is an error when a
    // mask is asked for.
    if (!MatchDigitString(&status, out.GetText())) {
      return status != zbs::kOk ? status : zfd::kBadNumberText;
    }
    // The layout is built in a copy, so the output keeps the loaded text if a step fails.
    zbsString digits(out);
    status = digits.KeepDigits();
    if (status == zbs::kOk) status = FormatDigitString(digits, kind);
    if (status == zbs::kOk) out = digits;
    return status;
  }
  // Style 0 shows the stored layout whatever the kind.
  if (style == 0) return zbs::kOk;
  // A stored text that fits no mask is shown unchanged, which matches NormaliseIdNumber letting
  // such texts through.
  if (!MatchIdNumber(&status, type, out.GetText())) return status;
  zbsString digits(out);
  status = digits.KeepDigits();
  if (status == zbs::kOk) status = LayOutIdNumber(type, digits, kind);
  if (status == zbs::kOk) out = digits;
  return status;
}
