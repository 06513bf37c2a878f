/*
 * Names a status from this layer's table, else through zfd::StatusName.
 */
#include "printing/device/status.h"

namespace zfl {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zfd::StatusName); }

}  // namespace zfl
