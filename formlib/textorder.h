// The order in which named text sets are sorted and searched: texts compared
// without regard to case.
#pragma once

#include "foundation/zbsString.h"

// Negative, 0 or positive as the first text sorts before, with or after the
// second, without regard to case (zbsString::CompareNoCase).
int CompareStringsNoCase(const zbsString& first, const zbsString& second);
