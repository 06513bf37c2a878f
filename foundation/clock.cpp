/*
 * Serves local time and a millisecond tick count from one process-wide source, which both readers
 * look up on each call, so a swap shows at the next one. While it is empty they use the system's
 * clocks. Fixed readings are computed from their arguments alone.
 */
#include "foundation/clock.h"

#include <chrono>
#include <time.h>

namespace {

std::uint32_t SystemTicks() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The narrowing keeps the count modulo 2^32, so unsigned differences stay right across a wrap.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool ReadSystemClock(zbsClockReading* reading) {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return false;
  if (localtime_r(&now, &reading->local) == nullptr) return false;
  reading->tickCount = SystemTicks();
  return true;
}

// Never destroyed: objects that static destructors delete may still ask the time.
zbsClockSource& CurrentSource() {
  static zbsClockSource* const source = new zbsClockSource;
  return *source;
}

// Days from 1 January 1970 to the given civil date (proleptic Gregorian).
long DaysFromCivil(long y, int m, int d) {
  // Years start in March here, which puts the leap day last: January 1970 is month 10 of 1969.
  y -= m <= 2 ? 1 : 0;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1970, era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

bool zbsReadClock(zbsClockReading* reading) {
  if (reading == nullptr) return false;
  const zbsClockSource& source = CurrentSource();
  return source ? source(reading) : ReadSystemClock(reading);
}

std::uint32_t zbsGetTickCount() {
  // The system's ticks need no local time: timers and waits ask often.
  const zbsClockSource& source = CurrentSource();
  if (!source) return SystemTicks();
  zbsClockReading reading;
  return source(&reading) ? reading.tickCount : 0;
}

zbsClockSource zbsSetClock(zbsClockSource source) {
  zbsClockSource previous = std::move(CurrentSource());
  CurrentSource() = std::move(source);
  return previous;
}

zbsClockReading zbsMakeClockReading(int year, int month, int day, int hour, int minute, int second,
                                    std::uint32_t tickCount) {
  zbsClockReading r;
  r.local.tm_year = year - 1900;
  r.local.tm_mon = month - 1;
  r.local.tm_mday = day;
  r.local.tm_hour = hour;
  r.local.tm_min = minute;
  r.local.tm_sec = second;
  const long days = DaysFromCivil(year, month, day);
  // Before 1970 the remainder can be as low as -6; adding 11 keeps it positive, and day 0 gives 11
  // % 7 = 4.
  r.local.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1 January 1970 was a Thursday
  r.local.tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
  // Negative means unknown, so mktime works out whether summer time applies.
  r.local.tm_isdst = -1;
  r.tickCount = tickCount;
  return r;
}
