/*
 * Holds the forms' fixed font list as constant tables and looks styles up by number. A style
 * number is a position in kStyles, and its entry holds two further positions, one in kFaces and
 * one in kNames. Both name lookups go through Style, so its range check covers them too.
 */
#include "printing/device/zflPrintFontTable.h"

namespace {

constexpr char kFaces[5][zflPrintFontTable::kFaceLength] = {"Parvane", "Parvane Condensed", "Parvane Pi",
                                                           "Parvane Mono", "OCR-A"};
constexpr char kNames[11][zflPrintFontTable::kNameLength] = {
    "Parvane",           "Parvane Bold",           "Parvane Italic",           "Parvane Bold Italic",
    "Parvane Condensed", "Parvane Condensed Bold", "Parvane Condensed Italic", "Parvane Pi",
    "Parvane Mono",      "OCR-A",                  "Parvane Condensed Bold Italic"};

constexpr std::int32_t kRegular = 399, kBold = 699;

constexpr zflFontStyle S(int face, int name, int points, std::int32_t weight, int italic) {
  return zflFontStyle{static_cast<std::uint8_t>(face), static_cast<std::uint8_t>(name),
                      static_cast<std::uint8_t>(points), weight, static_cast<std::uint8_t>(italic), 100};
}

// Six sizes of one face and name.
#define SIX(face, name, weight, italic) \
  S(face, name, 6, weight, italic), S(face, name, 8, weight, italic), S(face, name, 10, weight, italic), \
      S(face, name, 12, weight, italic), S(face, name, 14, weight, italic), S(face, name, 18, weight, italic)

// The position is the style number, so inserting or moving an entry renumbers those after it and
// breaks the role constants of the header and kCheckList. Style 11, for example, is the last of
// the second six: Parvane Bold at 18 points, as kCheckMarkFontStyle expects.
constexpr zflFontStyle kStyles[59] = {
    SIX(0, 0, kRegular, 0),  // 0-5
    SIX(0, 1, kBold, 0),     // 6-11
    SIX(0, 2, kRegular, 1),  // 12-17
    SIX(0, 3, kBold, 1),     // 18-23
    SIX(1, 4, kRegular, 0),  // 24-29
    SIX(1, 5, kBold, 0),     // 30-35
    SIX(1, 6, kRegular, 1),  // 36-41
    S(2, 7, 8, kRegular, 0), S(2, 7, 10, kRegular, 0), S(2, 7, 12, kRegular, 0), S(2, 7, 14, kRegular, 0),
    S(2, 7, 18, kRegular, 0),  // 42-46
    S(3, 8, 8, kRegular, 0), S(3, 8, 10, kRegular, 0), S(3, 8, 12, kRegular, 0),  // 47-49
    S(4, 9, 12, kRegular, 0),                                                     // 50
    S(0, 0, 9, kRegular, 0), S(0, 1, 9, kBold, 0), S(0, 2, 9, kRegular, 1), S(0, 3, 9, kBold, 1),  // 51-54
    S(1, 4, 9, kRegular, 0), S(1, 5, 9, kBold, 0),                                              // 55-56
    S(1, 10, 9, kBold, 1),                                                                      // 57
    S(4, 9, 10, kRegular, 0),                                                                   // 58
};
#undef SIX

constexpr zflFontCounts kCounts{59, 5, 48, 0};
// The 0 ends the list, so style 0 itself cannot stand in it. Each entry is the 8-point size of its
// name, except 50, which is OCR-A at 12.
constexpr std::uint16_t kCheckList[] = {1, 7, 13, 25, 31, 37, 42, 47, 50, 0};

}  // namespace

// The pointers lead to constants with static storage, so every table object shares one copy and
// has nothing to free.
zflPrintFontTable::zflPrintFontTable()
    : faces(kFaces), names(kNames), styles(kStyles), counts(&kCounts), checkList(kCheckList) {}

const zflFontStyle* zflPrintFontTable::Style(std::uint16_t style) const {
  return style < counts->styles ? &styles[style] : nullptr;
}

const char* zflPrintFontTable::FaceName(std::uint16_t style) const {
  const zflFontStyle* s = Style(style);
  return s ? faces[s->face] : nullptr;
}

// Style 57 has face 1 but name 10, so FaceName gives "Parvane Condensed" and this gives "Parvane
// Condensed Bold Italic".
const char* zflPrintFontTable::StyledName(std::uint16_t style) const {
  const zflFontStyle* s = Style(style);
  return s ? names[s->name] : nullptr;
}
