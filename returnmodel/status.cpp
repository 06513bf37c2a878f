/*
 * Names a status from this module's table first, else through the zfd lookup.
 */
#include "returnmodel/status.h"

namespace ztf {

std::string StatusName(zbsStatus status) {
  if (const zbs::StatusEntry* own = zbs::FindStatus(kStatusTable, status)) return zbs::DescribeStatus(own, status);
  return zfd::StatusName(status);
}

}  // namespace ztf
