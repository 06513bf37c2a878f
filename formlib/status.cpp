/*
 * Names a status from this library's table before the shared one.
 */
#include "formlib/status.h"

namespace zfd {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zbs::StatusName); }

}  // namespace zfd
