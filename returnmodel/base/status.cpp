/*
 * Names a status from this layer's table, with zfd::StatusName as the fallback.
 */
#include "returnmodel/base/status.h"

namespace ztf {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zfd::StatusName); }

}  // namespace ztf
