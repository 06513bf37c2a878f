// Compiles the page language (pagesource.h) of parsed sources into the
// blocks of a page layout with number N: the header and section stack
// (9125 + N), the section records (9120 + N), the field places (9105 + N),
// the table places (9110 + N), the cell places (9135 + N), the bitmaps
// (9100 + N), the texts (9115 + N) and the stop layout (9140 + N).
// docs/formats.md gives the layouts, docs/formlib.md the language.
#pragma once

#include <vector>

#include "tools/formlib/compile.h"
#include "tools/formlib/source.h"

namespace formlibtool {

// Adds the layout blocks to the groups of `files`. Faults go to
// result->errors as `file:line: message`.
void CompilePages(std::vector<FileDef>& files, BuildResult* result);

}  // namespace formlibtool
