// Form titles built from a title template.
//
// A template is a text in which two-character codes stand for the texts of
// a form: %S the short title, %L the long title (the short one when the
// long one is empty), %D the description, %F a form value and %A an
// auxiliary value (both only when given). Codes are read without regard to
// case; any other '%' stays as it stands.
#pragma once

#include "foundation/status.h"
#include "foundation/zbsString.h"

// Expands the template into `out`. Null texts count as empty; a null form
// or auxiliary value is "not given", so its code stays in the text. When
// the short title, the long title and the description are all empty the
// result is empty. Without a description, trailing blanks and then one
// trailing ':' are removed, so "%S: %D" gives the bare short title.
// 0 unless setting the string fails.
ZBS_NODISCARD zbsStatus ExpandTitleTemplate(zbsString& out, const char* titleTemplate, const char* shortTitle,
                              const char* longTitle, const char* description, const char* formValue = nullptr,
                              const char* auxValue = nullptr);
