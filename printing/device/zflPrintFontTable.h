// zflPrintFontTable: the forms fonts by style number. A style names a face
// of the Parvane family or OCR-A, a styled name, a size in points, a weight,
// italic and a width percentage; the output device turns it into a LOGFONT.
#pragma once

#include <cstdint>

struct zflFontStyle {
  std::uint8_t face = 0;        // index into the face table
  std::uint8_t name = 0;        // index into the styled-name table
  std::uint8_t points = 0;
  std::int32_t weight = 0;      // 399 regular, 699 bold
  std::uint8_t italic = 0;
  std::uint8_t widthPercent = 100;
};

struct zflFontCounts {
  std::uint16_t styles = 0;
  std::uint16_t faces = 0;
  std::uint16_t editStyle = 0;    // the style of field-editing controls
  std::uint16_t checkLength = 0;  // entries of the check list before its 0
};

// Styles with a fixed role.
inline constexpr std::uint16_t kLeaderFontStyle = 0;
inline constexpr std::uint16_t kStatementAreaFontStyle = 2;
inline constexpr std::uint16_t kCheckGlyphFontStyle = 43;
// The mark of a checked box: Parvane Bold 18, made as small as the box needs.
inline constexpr std::uint16_t kCheckMarkFontStyle = 11;
inline constexpr std::uint16_t kFieldEditFontStyle = 48;
inline constexpr std::uint16_t kContinuationFontStyle = 51;
inline constexpr std::uint16_t kContinuationBoldFontStyle = 52;

class zflPrintFontTable {
 public:
  static constexpr int kFaceLength = 32;
  static constexpr int kNameLength = 64;
  zflPrintFontTable();

  const char (*faces)[kFaceLength];   // 5 faces
  const char (*names)[kNameLength];   // 11 styled names
  const zflFontStyle* styles;          // counts->styles entries
  const zflFontCounts* counts;
  const std::uint16_t* checkList;      // style numbers ending in 0

  // The style's entry, null for a number at or above the count.
  const zflFontStyle* Style(std::uint16_t style) const;
  const char* FaceName(std::uint16_t style) const;
  const char* StyledName(std::uint16_t style) const;
};
