/*
 * Looks in the shell's table first, with zbs::StatusName as the fallback.
 */
#include "shell/framework/status.h"

namespace zaf {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zbs::StatusName); }

}  // namespace zaf
