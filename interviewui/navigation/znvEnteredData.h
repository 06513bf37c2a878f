// The values the user entered in a form set, one line per field and row, as
// the My Tax Data list shows them: the form and line, what was entered and
// where it came from ("Import", "Transfer" or typed). Also the two questions
// the screen mappings ask of a form set: whether it holds entered values and
// whether it holds transferred ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"

class ztfFormBase;
class ztfFormSetBase;

namespace znv {
// Entry flags that tell the source of a value.
inline constexpr std::uint16_t kImportedFlags = 0x20 | 0x80 | 0x200;
inline constexpr std::uint16_t kTransferredFlags = 0x4 | 0x100;
// Texts of the source column.
inline constexpr std::uint16_t kIdsImport = 11395;
inline constexpr std::uint16_t kIdsTransfer = 11396;
inline constexpr std::uint16_t kIdsTyped = 11397;
// The separators of a line's three parts.
inline constexpr const char* kValueSeparator = "  :  ";
inline constexpr const char* kSourceSeparator = "  @";
}  // namespace znv

struct znvEnteredLine {
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  std::uint16_t flags = 0;
  std::string text;
};

// The three source texts of the list (import, transfer, typed).
struct znvSourceTexts {
  std::string import = "Import";
  std::string transfer = "Transfer";
  std::string typed;
  // Loaded from the current resource module; a text it lacks keeps its
  // default.
  static znvSourceTexts Load();
};

// The source text of a value with the entry flags.
const std::string& znvSourceOf(std::uint16_t flags, const znvSourceTexts& texts);

// Appends a line for every listed value of the form set's forms in order:
// forms whose definition has flag 0x4 or whose kind has bit 3 are left out,
// and of a form's values those that hold a value (flag 0x1) but are not an
// extension field, a check box, nor calculated or from supporting details
// alone (a calculated value with supporting details is listed). The text is
// the form's title, ", ", the line label, "  :  ", the value, "  @" and the
// source, every "&" doubled (the title is the short one). 3 without memory; a form whose definition
// cannot be locked is left out.
ZBS_NODISCARD zbsStatus znvCollectEnteredLines(ztfFormSetBase* formSet, const znvSourceTexts& texts,
                                               std::vector<znvEnteredLine>* lines);

// Some form whose definition lacks flags 0x10 and 0x20 holds a value that
// is not calculated.
bool znvHasEnteredData(ztfFormSetBase* formSet);
// Some form holds a value transferred from another return.
bool znvHasTransferredData(ztfFormSetBase* formSet);
