/*
 * Turns status numbers into text: 25807 matches the shell's table, unlisted numbers fall through
 * to zbs::StatusName.
 */
#include "shell/status.h"

namespace zaf {

std::string StatusName(zbsStatus status) {
  if (const zbs::StatusEntry* own = zbs::FindStatus(kStatusTable, status)) return zbs::DescribeStatus(own, status);
  return zbs::StatusName(status);
}

}  // namespace zaf
