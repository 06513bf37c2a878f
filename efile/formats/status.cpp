/*
 * Turns a status into its filing-table text, with zbs::StatusName as fallback.
 */
#include "efile/formats/status.h"

namespace zefm {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zbs::StatusName); }

}  // namespace zefm
