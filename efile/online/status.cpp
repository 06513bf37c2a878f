/*
 * Looks a status up in this layer's table, then in the print jobs' names.
 */
#include "efile/online/status.h"

namespace zon {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zfl::jobs::StatusName); }

}  // namespace zon
