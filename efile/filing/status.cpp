#include "efile/filing/status.h"

namespace zef {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zfl::StatusName); }

}  // namespace zef
