/*
 * Builds the label in a local buffer, then sets the string from it by length, without a
 * terminator.
 */
#include "formlib/fieldkey.h"

#include <cctype>

zbsStatus FormatFieldKey(const zbsId8& key, zbsString& string, bool allCapitals) {
  const char* bytes = key.GetBytes();
  const bool line = bytes[0] == 'L';
  char text[5 + zbsId8::kSize + 1];
  std::uint32_t length = 0;
  if (line) {
    for (const char* p = "Line "; *p; ++p) text[length++] = *p;
  }
  for (std::size_t i = line ? 1 : 0; i < zbsId8::kSize; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == ' ') continue;
    // A line key starts at index 1, so its letters are all lower-cased unless allCapitals is set.
    const bool upper = allCapitals || i == 0;
    text[length++] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
  }
  return string.SetText(text, length);
}
