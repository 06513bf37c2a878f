/*
 * Reads a form-file name by fixed character positions into two option flags and up to four level
 * digits, starting from the defaults so that an early return leaves no member unset.
 */
#include "formlib/zfdFormFileName.h"

#include <cstring>

void zfdFormFileName::SetDefaults() {
  m_lFlag = 1;
  m_cFlag = 1;
  m_levels[0] = 1;
  m_levels[1] = m_levels[2] = m_levels[3] = 2;
}

std::int32_t zfdFormFileName::GetLevel(std::int32_t n) const {
  if (n < 1 || n > 4) return 0;
  return m_levels[n - 1];
}

void ParseFormFileName(zbsStatus* status, const char* text, zfdFormFileName* info) {
  info->SetDefaults();
  *status = zfd::kBadFormFileName;
  if (text == nullptr) return;
  const std::size_t length = std::strlen(text);
  if (length <= 11 || std::strncmp(text, "CWFP", 4) != 0 || text[4] != '0') return;
  if (text[5] != '0' && text[5] != '1') return;
  const bool fourLevels = text[5] == '1';
  info->m_lFlag = text[6] == 'L';
  info->m_cFlag = text[7] == 'C';
  for (int i = 0; i < 3; ++i) info->m_levels[i] = text[8 + i] - '0';
  std::size_t next = 11;
  if (fourLevels) {
    // "CWFP01LC1234." has 13 characters: the fourth level is at position 11 and the dot at 12.
    if (length < 13) return;
    info->m_levels[3] = text[11] - '0';
    next = 12;
  }
  if (text[next] != '.') return;
  *status = zbs::kOk;
}
