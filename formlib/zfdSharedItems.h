// Process-wide block items shared by every lookup in the calculation pass
// tables (zfdPassFieldTable.h): for each byte order an element item and a
// key item of each of the two item classes. They are made before the program
// starts, in the order little-endian words, little-endian name pairs,
// big-endian words, big-endian name pairs, and live until exit.
//
// Lookups rebind them, so a caller must not hold one across another lookup.
#pragma once

#include "formlib/zfdPassFieldTable.h"

namespace zfdSharedItems {
zfdSwappedWordItem& WordElement(bool bigEndian);
zfdSwappedWordItem& WordKey(bool bigEndian);
zfdNamePairItem& PairElement(bool bigEndian);
zfdNamePairItem& PairKey(bool bigEndian);
}  // namespace zfdSharedItems
