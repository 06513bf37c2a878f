// The program's one clock: the current local date and time and the tick
// count. Everything that asks for "now" (today's date, time stamps, names
// made from the tick count, minimum display times) reads it here, so tests
// and headless runs can replace it with a clock of their own.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

struct zbsClockReading {
  // Local calendar time as the C library breaks it down: tm_year counts from
  // 1900, tm_mon from 0; tm_wday (0 Sunday) and tm_yday are filled in.
  std::tm local{};
  // Milliseconds since an arbitrary origin; wraps around after 49.7 days.
  std::uint32_t tickCount = 0;
};

// A clock fills the reading and answers true, or answers false when the
// time is unavailable.
using zbsClockSource = std::function<bool(zbsClockReading* reading)>;

// Reads the process-wide clock (the system clock unless replaced).
bool zbsReadClock(zbsClockReading* reading);
// The tick count of the process-wide clock; 0 when it cannot be read.
std::uint32_t zbsGetTickCount();

// Replaces the process-wide clock and returns the one it replaces; an empty
// source restores the system clock.
zbsClockSource zbsSetClock(zbsClockSource source);

// A reading for a fixed local time, with weekday and day of year worked out;
// month 1-12.
zbsClockReading zbsMakeClockReading(int year, int month, int day, int hour = 0, int minute = 0,
                                    int second = 0, std::uint32_t tickCount = 0);

// Replaces the clock for the lifetime of the object and then puts the
// previous one back.
class zbsClockOverride {
 public:
  explicit zbsClockOverride(zbsClockSource source) : m_previous(zbsSetClock(std::move(source))) {}
  // A clock that always reads the given time.
  explicit zbsClockOverride(const zbsClockReading& fixed)
      : zbsClockOverride([fixed](zbsClockReading* r) {
          *r = fixed;
          return true;
        }) {}
  ~zbsClockOverride() { zbsSetClock(std::move(m_previous)); }
  zbsClockOverride(const zbsClockOverride&) = delete;
  zbsClockOverride& operator=(const zbsClockOverride&) = delete;

 private:
  zbsClockSource m_previous;
};
