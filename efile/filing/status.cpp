#include "efile/filing/status.h"

namespace zef {

// Its own statuses, the filing files', then the printing layer's below.
std::string StatusName(zbsStatus status) {
  if (zbs::FindStatus(zefm::kStatusTable, status) != nullptr) return zefm::StatusName(status);
  return zbs::DescribeStatusOr(kStatusTable, status, zfl::StatusName);
}

}  // namespace zef
