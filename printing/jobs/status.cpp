/*
 * Looks in the jobs' table before the device layer's names, so 4 reads as kBadStateEntry.
 */
#include "printing/jobs/status.h"

namespace zfl::jobs {

std::string StatusName(zbsStatus status) { return zbs::DescribeStatusOr(kStatusTable, status, zfl::StatusName); }

}  // namespace zfl::jobs
