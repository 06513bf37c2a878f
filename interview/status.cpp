/*
 * Names a status from the interview's table, else through zcalc.
 */
#include "interview/status.h"

namespace zin {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zcalc::StatusName); }

}  // namespace zin
