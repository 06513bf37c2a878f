#include "formlib/status.h"

namespace zfd {

std::string StatusName(zbsStatus status) {
  if (const zbs::StatusEntry* own = zbs::FindStatus(kStatusTable, status)) return zbs::DescribeStatus(own, status);
  return zbs::StatusName(status);
}

}  // namespace zfd
