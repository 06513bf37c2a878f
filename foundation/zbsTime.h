// zbsTime: a file time in seconds since 1970, broken down through the local
// time zone.
#pragma once

#include <cstdint>

#include "foundation/zbsObject.h"

class zbsTime : public zbsObject {
 public:
  zbsTime() = default;
  explicit zbsTime(std::int64_t seconds) : m_seconds(seconds) {}

  std::int64_t GetValue() const { return m_seconds; }
  void SetValue(std::int64_t seconds) { m_seconds = seconds; }

  int GetYear() const;    // four digits
  int GetMonth() const;   // 1-12
  int GetDay() const;     // 1-31
  int GetHour() const;    // 0-23
  int GetMinute() const;  // 0-59
  int GetSecond() const;  // 0-60

  // Orders by time value (a null other counts as earlier).
  int Compare(const zbsObject* other) const override;

 private:
  std::int64_t m_seconds = 0;
};

// 1 when a is later than b, 0 when equal, -1 when earlier.
int CompareTimes(const zbsTime& a, const zbsTime& b);
