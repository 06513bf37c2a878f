// Conversion packages (`conversion` in a group, source_conversion.cpp):
// compiled once every source is read, since they name fields of the forms
// of two form sets: the target set among the sources being built and the
// source set (last year's) among the sources given for their names alone.
#pragma once

#include <vector>

#include "tools/formlib/compile.h"
#include "tools/formlib/source.h"

namespace formlibtool {

// Adds to each group with a `conversion` its block 3200 and the name tables
// 3220/3221 (target side) and 3215/3216 (source side). A name that its side
// does not define is an error at the line that names it.
void CompileConversions(std::vector<FileDef>& files, const std::vector<FileDef>& names, BuildResult* result);

}  // namespace formlibtool
