// The review choice record (class 10030): which reviews of the final review
// the user picked, and the review being walked. It is attached to a form set
// and saved with the return in binary form; a new record picks every review.
//
// The choice is a 32-bit mask: bit n picks review n. Reviews from 32 on
// cannot be recorded and count as not picked.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class ztfFormSetBase;

class zrvChoice : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 10030;
  static constexpr std::uint16_t kMaskBits = 32;
  static zccClassRecord s_classRecord;

  zrvChoice() = default;
  zrvChoice(zbsStatus* status, ztfFormSetNode* formSet) : zccPersistentBase(status, formSet) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  int Compare(const zbsObject* other) const override;
  // The mask (32-bit) and the current review index (16-bit), big-endian.
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  // Whether review n is picked; false from review 32 on.
  bool IsSelected(std::uint16_t n) const { return n < kMaskBits && ((m_mask >> n) & 1U) != 0; }
  // Picks no review; the form set is modified.
  void ClearSelection();
  // Picks review n (nothing for n from 32 on); the form set is modified.
  void Select(std::uint16_t n);
  std::uint32_t GetMask() const { return m_mask; }
  std::uint16_t GetCurrent() const { return m_current; }
  // Stores the index of the review being walked; the form set is modified.
  void SetCurrent(std::uint16_t index);

 private:
  void MarkFormSetModified();

  std::uint32_t m_mask = 0xFFFFFFFFU;
  std::uint16_t m_current = 0;
};

// The form set's record, made and attached when it has none; null with
// status 3 when it cannot be made (6 without a form set).
zrvChoice* GetOrCreateChoice(zbsStatus* status, ztfFormSetBase* formSet);
