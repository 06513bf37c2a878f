/*
 * Builds the offers query from its arguments alone, with no shared state. For each field
 * ztpOffersValueText decides whether it may go out and trims its text, then Pair encodes it and
 * the query grows in field order. A refused field leaves no trace, while an empty value still
 * sends its key.
 */
#include "shell/product/ztpSpecialOffers.h"

#include "formlib/zfdValueCell.h"

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// One pair of the profile: its key and value encoded, then the pair.
std::string Pair(const std::string& key, const std::string& value) {
  // The value is encoded twice: FS with A&B first gives FS=A%26B, then FS%3DA%2526B.
  return ztpPercentEncode(ztpPercentEncode(key) + "=" + ztpPercentEncode(value));
}

}  // namespace

std::string ztpPercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // A plain char may be negative, and c >> 4 would then index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

bool ztpOffersValueText(const ztpOffersField& field, std::string* text) {
  if (field.valueType == zfd::kTypeSsn || field.valueType == zfd::kTypeEin) return false;
  std::string value = field.text;
  // 12-34 becomes 12; without a dash find gives npos and substr keeps the whole text.
  if (field.formatKind == 1 || field.formatKind == 4) value = value.substr(0, value.find('-'));
  if (field.valueType >= zfd::kTypeInteger && field.valueType <= zfd::kTypeDigits) {
    std::string digits;
    for (char c : value)
      if (c != ',' && c != '.') digits += c;
    value = digits;
  }
  *text = value;
  return true;
}

std::string ztpBuildOffersQuery(const std::string& editionCode, const std::string& formSetName,
                                const std::vector<ztpOffersField>& fields) {
  std::string query = "?profile=" + Pair("AC", editionCode);
  query += "%26" + Pair("FS", formSetName);
  for (const ztpOffersField& field : fields) {
    std::string text;
    if (ztpOffersValueText(field, &text)) query += "%26" + Pair(field.key, text);
  }
  return query;
}
