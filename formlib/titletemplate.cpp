/*
 * Builds a form title by replacing two-character codes in a template, scanning once from left to
 * right. Afterwards it trims the end that a missing description leaves behind.
 */
#include "formlib/titletemplate.h"

#include <cctype>
#include <string>

namespace {

bool Empty(const char* text) { return text == nullptr || *text == 0; }

}  // namespace

zbsStatus ExpandTitleTemplate(zbsString& out, const char* titleTemplate, const char* shortTitle,
                              const char* longTitle, const char* description, const char* formValue,
                              const char* auxValue) {
  // This comes before the template is read, so its literal text is dropped too.
  if (Empty(shortTitle) && Empty(longTitle) && Empty(description)) return out.SetText("");
  const char* shortText = shortTitle ? shortTitle : "";
  const char* longText = Empty(longTitle) ? shortText : longTitle;
  const char* descText = description ? description : "";

  std::string text = titleTemplate ? titleTemplate : "";
  std::size_t p = 0;
  // A code needs a character after its '%', so a '%' in the last place ends
  // the scan.
  while ((p = text.find('%', p)) != std::string::npos && p + 1 < text.size()) {
    const char* value = nullptr;
    switch (std::toupper(static_cast<unsigned char>(text[p + 1]))) {
      case 'S': value = shortText; break;
      case 'L': value = longText; break;
      case 'D': value = descText; break;
      case 'F': value = formValue; break;
      case 'A': value = auxValue; break;
      default: break;
    }
    if (value == nullptr) {
      // Steps over the '%' alone, so in "%%S" the second '%' still starts a code.
      ++p;
      continue;
    }
    const std::string inserted(value);
    text.replace(p, 2, inserted);
    // Continues after the inserted text; a '%' inside a title is therefore not expanded again.
    p += inserted.size();
  }

  if (Empty(description)) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Blanks before the colon stay: "%S : %D" with "A" ends as "A ".
    if (!text.empty() && text.back() == ':') text.pop_back();
  }
  return out.SetText(text.c_str(), static_cast<std::uint32_t>(text.size()));
}
