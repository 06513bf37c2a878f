#include "calc/status.h"

namespace zcalc {

std::string StatusName(zbsStatus status) {
  if (const zbs::StatusEntry* own = zbs::FindStatus(kStatusTable, status)) return zbs::DescribeStatus(own, status);
  return ztf::StatusName(status);
}

}  // namespace zcalc
