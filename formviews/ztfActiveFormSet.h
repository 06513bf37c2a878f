// The record a return keeps of the form set that was active when it was
// saved (class 10051), so that reopening the return comes back to the same
// federal or state form set.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class ztfFormSetBase;
class ztfTaxReturnBase;

class ztfActiveFormSet : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 10051;
  static constexpr std::uint16_t kVersion = 1;
  static zccClassRecord s_classRecord;

  ztfActiveFormSet() = default;
  ztfActiveFormSet(zbsStatus* status, ztfReturnNode* ret) : zccPersistentBase(status, ret) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  // Version word, then the name: its length in 32 bits and its characters.
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  // The version read is not used; a name cut short answers its status.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  const std::string& GetName() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

 private:
  std::string m_name;
};

// The return's record, made and attached when it has none; null when it
// cannot be made.
ztfActiveFormSet* GetOrCreateActiveFormSet(ztfTaxReturnBase* ret);
// Records the form set's definition name (the empty name for none); the
// status of getting the record.
ZBS_NODISCARD zbsStatus RecordActiveFormSet(ztfTaxReturnBase* ret, ztfFormSetBase* formSet);
// The recorded name; empty when none is recorded or no record can be had.
std::string GetActiveFormSetName(ztfTaxReturnBase* ret);
