/*
 * Builds the readable text of a status from its table row, or from the bare number when the row is
 * null.
 */
#include "foundation/status.h"

namespace zbs {

std::string DescribeStatus(const StatusEntry* entry, zbsStatus status) {
  if (entry == nullptr) return "status " + std::to_string(status);
  return std::string(entry->prefix) + entry->name + " (" + std::to_string(status) + "): " + entry->text;
}

std::string StatusName(zbsStatus status) { return DescribeStatus(FindStatus(kStatusTable, status), status); }

}  // namespace zbs
