// The billing clock of a form set: an accumulated time in seconds, saved
// with the return ("zCalcBillingClock", class id 1503). A new clock is
// stopped with a total of 0; while running, each update adds the seconds
// since the last one.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class ztfFormSetBase;

class zCalcBillingClock : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 1503;
  static constexpr std::uint8_t kVersion = 1;
  static zccClassRecord s_classRecord;

  zCalcBillingClock() = default;
  zCalcBillingClock(zbsStatus* status, ztfFormSetNode* formSet) : zccPersistentBase(status, formSet) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  // Adds the running time since the last update; answers the total.
  std::int32_t Update();
  void Start();
  void Stop();
  bool IsRunning() const { return m_running != 0; }
  void SetTotal(std::int32_t seconds) { m_total = seconds; }

  // Version byte 1 and the total (writing updates the clock first); a
  // record of another version gives 523.
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

 private:
  std::uint32_t m_running = 0;
  std::uint32_t m_lastUpdate = 0;
  std::int32_t m_total = 0;
};

// The form set's clock, found among its persistent objects or created on
// it; null when it cannot be made.
zCalcBillingClock* zCalcGetBillingClock(ztfFormSetBase* formSet);
// The form set's clock when it has one, or null.
zCalcBillingClock* zCalcFindBillingClock(ztfFormSetBase* formSet);

// Seconds since 1 January 1970 of the program clock's local time
// (foundation/clock.h), for elapsed times and time stamps kept in files; 0
// when the clock cannot be read.
std::uint32_t zCalcClockSeconds();
