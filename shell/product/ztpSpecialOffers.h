// The special-offers request: the query that carries the product's edition
// code, the main form set's name and the values of the return's key form to
// the offers server. Each key and each value is percent-encoded, and so is
// each "key=value" pair, pairs joined by "%26" after "?profile=": the server
// sees one profile parameter whose pairs it splits on "&" and whose keys and
// values it decodes once more, so that no character of a value ("&", "=",
// "#", "%", "+", blanks, non-ASCII bytes) can end a pair or the query.
// Identifying numbers (social security and employer numbers) are never
// sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One field of the key form that holds a value: its key, the text as the
// form shows it, its format kind and value type.
struct ztpOffersField {
  std::string key;
  std::string text;
  std::uint16_t formatKind = 0;
  std::uint8_t valueType = 0;
};

// Every byte but the unreserved characters (letters, digits, "-", ".", "_",
// "~") as "%XX" (upper-case hex digits).
std::string ztpPercentEncode(const std::string& text);

// The text of a field as the request carries it; false for a field whose
// value is never sent (value types 8 and 9, the identifying numbers). For
// format kinds 1 and 4 everything from the first "-" on is left out; for
// number types (10 to 21) every "," and "." is removed.
bool ztpOffersValueText(const ztpOffersField& field, std::string* text);

// "?profile=" and the pairs AC (edition code), FS (form set name) and one
// per field that may be sent, in order.
std::string ztpBuildOffersQuery(const std::string& editionCode, const std::string& formSetName,
                                const std::vector<ztpOffersField>& fields);
