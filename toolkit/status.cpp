/*
 * Names a toolkit status from its own table, else by the shared name.
 */
#include "toolkit/status.h"

namespace zwd {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zbs::StatusName); }

}  // namespace zwd
