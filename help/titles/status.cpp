/*
 * Passes this module's table on, with zbs::StatusName as the fallback.
 */
#include "help/titles/status.h"

namespace zhp {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zbs::StatusName); }

}  // namespace zhp
