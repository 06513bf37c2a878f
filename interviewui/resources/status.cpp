/*
 * The interview's table comes before zwe::StatusName, so 3 reads as kNoPart.
 */
#include "interviewui/resources/status.h"

#include "formviews/status.h"

namespace ztr {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zwe::StatusName); }

}  // namespace ztr
