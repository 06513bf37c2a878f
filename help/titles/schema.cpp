/*
 * Hashes context names into addresses and tests names for plainness, both byte by byte over fixed
 * ASCII ranges, so the locale has no say in either.
 */
#include "help/titles/schema.h"

namespace zhp {

std::uint32_t zhpContextHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Folds ASCII letters only, as the NOCASE collation of the context table does, so "Intro" and
    // "INTRO" share one hash.
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    hash ^= byte;
    hash *= 16777619u;
  }
  return hash;
}

bool zhpIsPlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || name.front() == '.') return false;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '-' || c == '.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace zhp
