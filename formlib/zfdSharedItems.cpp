/*
 * Keeps one element item and one key item per item class and byte order, and hands out references
 * picked by the flag. Element and key are separate objects, so a lookup can use both at once;
 * repeated calls with the same flag return the same object.
 */
#include "formlib/zfdSharedItems.h"

namespace {
// Defined in this order so that they are constructed in it.
zfdSwappedWordItem g_wordElementLittle(false);
zfdSwappedWordItem g_wordKeyLittle(false);
zfdNamePairItem g_pairElementLittle(0);
zfdNamePairItem g_pairKeyLittle(0);
zfdSwappedWordItem g_wordElementBig(true);
zfdSwappedWordItem g_wordKeyBig(true);
zfdNamePairItem g_pairElementBig(1);
zfdNamePairItem g_pairKeyBig(1);
}  // namespace

namespace zfdSharedItems {
zfdSwappedWordItem& WordElement(bool bigEndian) { return bigEndian ? g_wordElementBig : g_wordElementLittle; }
zfdSwappedWordItem& WordKey(bool bigEndian) { return bigEndian ? g_wordKeyBig : g_wordKeyLittle; }
zfdNamePairItem& PairElement(bool bigEndian) { return bigEndian ? g_pairElementBig : g_pairElementLittle; }
zfdNamePairItem& PairKey(bool bigEndian) { return bigEndian ? g_pairKeyBig : g_pairKeyLittle; }
}  // namespace zfdSharedItems
