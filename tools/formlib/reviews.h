// The reviews of a `reviews` section (source_reviews.cpp) name fields of
// forms and interview topics that other sources may define: they are
// checked once every source is read.
#pragma once

#include <vector>

#include "tools/formlib/compile.h"
#include "tools/formlib/source.h"

namespace formlibtool {

// Refuses a review that names a form or a field the sources do not define,
// or a topic its form set's interview lacks (when the sources hold one).
void CheckReviews(const std::vector<FileDef>& files, BuildResult* result);
// The (form, field) pairs of field lists name fields of the library's forms
// (an error otherwise); those of the filing blocks 4178-4189 are warned
// about.
void CheckEFileFields(const std::vector<FileDef>& files, BuildResult* result);

}  // namespace formlibtool
