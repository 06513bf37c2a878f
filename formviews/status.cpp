/*
 * Looks a status up in kStatusTable, with zta::StatusName as the fallback.
 */
#include "formviews/status.h"

#include "shell/app/status.h"

namespace zwe {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zta::StatusName); }

}  // namespace zwe
