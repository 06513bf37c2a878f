// Field keys written as labels for people: "L12A" reads "Line 12a", "WAGES"
// reads "Wages".
#pragma once

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"

// Sets the string to the key written as a label: a key beginning with "L" is
// "Line " followed by the rest of the key; blanks are skipped; the key's
// first character keeps its capital and the others are lower-cased unless
// `allCapitals` is set.
ZBS_NODISCARD zbsStatus FormatFieldKey(const zbsId8& key, zbsString& string, bool allCapitals);
