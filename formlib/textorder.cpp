/*
 * Orders two strings without regard to case, for sorting and searching.
 */
#include "formlib/textorder.h"

int CompareStringsNoCase(const zbsString& first, const zbsString& second) {
  return first.CompareNoCase(second.GetText());
}
