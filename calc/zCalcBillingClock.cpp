/*
 * Keeps the accumulated running time of a form set and saves it with the return. While the clock
 * runs, Update adds the seconds since the last reading; Stop and WriteBinary both go through it,
 * so the time up to that moment counts. The record holds the total but not whether the clock was
 * running. zCalcGetBillingClock looks the clock up by class id and makes one when there is none.
 */
#include "calc/zCalcBillingClock.h"

#include <ctime>

#include "calc/status.h"
#include "foundation/alloc.h"
#include "foundation/clock.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/model/ztfFormSet.h"

std::uint32_t zCalcClockSeconds() {
  zbsClockReading reading;
  if (!zbsReadClock(&reading)) return 0;
  const std::time_t seconds = std::mktime(&reading.local);
  // mktime answers -1 for a time it cannot express; as an unsigned number that would be huge, so
  // it becomes 0.
  return seconds < 0 ? 0 : static_cast<std::uint32_t>(seconds);
}

zccClassRecord zCalcBillingClock::s_classRecord = {
    "zCalcBillingClock", kClassId, zccTarget::kFormSet, &zccCreators<zCalcBillingClock>::NoTarget, nullptr,
    &zccCreators<zCalcBillingClock>::OnFormSet, nullptr, nullptr, nullptr};
static zccClassRegistrar s_billingClockRegistrar(&zCalcBillingClock::s_classRecord);

std::int32_t zCalcBillingClock::Update() {
  if (m_running != 0) {
    const std::uint32_t now = zCalcClockSeconds();
    // The test guards the unsigned subtraction: from 1000 to 1060 adds 60, while a clock set back
    // to 900 adds nothing.
    if (now > m_lastUpdate) m_total += static_cast<std::int32_t>(now - m_lastUpdate);
    m_lastUpdate = now;
  }
  return m_total;
}

void zCalcBillingClock::Start() {
  if (m_running != 0) return;
  m_running = 1;
  m_lastUpdate = zCalcClockSeconds();
}

void zCalcBillingClock::Stop() {
  // Must come before the flag is cleared, since Update adds time only while the clock runs.
  Update();
  m_running = 0;
}

zbsStatus zCalcBillingClock::WriteBinary(zbsStream* stream) {
  const zbsStatus status = zccPersistentBase::WriteBinary(stream);
  if (status != 0) return status;
  stream->PutChar(kVersion).PutLong(Update());
  return stream->GetStatus();
}

zbsStatus zCalcBillingClock::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status != 0) return status;
  std::uint8_t version = 0;
  reader->GetUChar(&version);
  if ((status = reader->GetStatus()) != 0) return status;
  if (version != kVersion) return ztf::kBadObjectTag;
  std::int32_t total = 0;
  reader->GetLong(&total);
  if ((status = reader->GetStatus()) != 0) return status;
  m_total = total;
  return 0;
}

zCalcBillingClock* zCalcFindBillingClock(ztfFormSetBase* formSet) {
  if (formSet == nullptr) return nullptr;
  return dynamic_cast<zCalcBillingClock*>(formSet->FindPersistentObject(zCalcBillingClock::kClassId));
}

zCalcBillingClock* zCalcGetBillingClock(ztfFormSetBase* formSet) {
  if (formSet == nullptr) return nullptr;
  if (zCalcBillingClock* clock = zCalcFindBillingClock(formSet)) return clock;
  zbsStatus status = 0;
  std::unique_ptr<zCalcBillingClock> clock = zbs::New<zCalcBillingClock>(&status, &status, formSet);
  if (status != 0) return nullptr;
  return clock.release();  // the form set's persistent objects hold it from its making
}
