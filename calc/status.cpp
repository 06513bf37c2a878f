/*
 * Looks a status up in the engine's table first, then falls back to the return model's naming.
 */
#include "calc/status.h"

namespace zcalc {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, ztf::StatusName); }

}  // namespace zcalc
