/*
 * Looks a status up in the application's table, then the framework's.
 */
#include "shell/app/status.h"

#include "shell/framework/status.h"

namespace zta {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zaf::StatusName); }

}  // namespace zta
