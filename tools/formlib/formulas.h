// Compiles the formula language (calcsource.h) of parsed sources into the
// blocks the calculation engine reads: per form the formula blocks of its
// items (12999 + n) and functions (13299 + n), lookup tables (14000 + n),
// the items and their names (2600, with the data version 2401), own-form
// inputs (2700), targets (2800), other-form inputs (2900), same-form pairs
// (3000), referenced forms (3100), exclusions (3105) and alternatives
// (4160); per form set the dependency index (3110). docs/formats.md gives
// the layouts, docs/formlib.md the language.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/formlib/compile.h"
#include "tools/formlib/source.h"

namespace formlibtool {

// Block ids of the derived data.
inline constexpr std::uint16_t kFirstFormulaBlock = 12999;   // + item number
inline constexpr std::uint16_t kFirstFunctionBlock = 13299;  // + function number
inline constexpr std::uint16_t kFirstLookupBlock = 14000;    // + table number
inline constexpr std::uint32_t kCalcDataVersion = 13;        // block 2401
// The form name that stands for the parent of a supporting-details form.
inline constexpr const char* kParentFormName = "__STFM__";
// The formula machine's stack holds this many cells.
inline constexpr int kStackCells = 300;

// Adds the compiled blocks to the groups of `files`. Faults go to
// result->errors as `file:line: message`; nothing is added to a form with a
// fault. Warnings (a dependency index left out) go to result->warnings.
void CompileCalculations(std::vector<FileDef>& files, BuildResult* result);

}  // namespace formlibtool
