/*
 * Searches the table made from the help library's own status list first.
 */
#include "help/content/status.h"

namespace zmv {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zbs::StatusName); }

}  // namespace zmv
