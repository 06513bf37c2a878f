/*
 * Splits a count of seconds into local calendar fields, converting afresh on each getter call, and
 * orders times by the raw count.
 */
#include "foundation/zbsTime.h"

#include <ctime>

namespace {
std::tm Local(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}
}  // namespace

// tm_year counts from 1900, so 124 gives 2024.
int zbsTime::GetYear() const { return Local(m_seconds).tm_year + 1900; }
int zbsTime::GetMonth() const { return Local(m_seconds).tm_mon + 1; }
int zbsTime::GetDay() const { return Local(m_seconds).tm_mday; }
int zbsTime::GetHour() const { return Local(m_seconds).tm_hour; }
int zbsTime::GetMinute() const { return Local(m_seconds).tm_min; }
int zbsTime::GetSecond() const { return Local(m_seconds).tm_sec; }

int zbsTime::Compare(const zbsObject* other) const {
  const auto* t = dynamic_cast<const zbsTime*>(other);
  // An object that is not a zbsTime also fails the cast and sorts earlier.
  if (t == nullptr) return 1;
  return CompareTimes(*this, *t);
}

int CompareTimes(const zbsTime& a, const zbsTime& b) {
  // Subtracting instead could lose the sign when a 64-bit difference is narrowed to int.
  if (a.GetValue() > b.GetValue()) return 1;
  if (a.GetValue() < b.GetValue()) return -1;
  return 0;
}
