#include "interview/status.h"

namespace zin {

std::string StatusName(zbsStatus status) {
  if (const zbs::StatusEntry* own = zbs::FindStatus(kStatusTable, status)) return zbs::DescribeStatus(own, status);
  return zcalc::StatusName(status);
}

}  // namespace zin
