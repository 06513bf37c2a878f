// Block 3401 of a form: the form's review records, one record table (16-bit
// offset index, little-endian) of zfdReviewRecord items.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "formlib/zfdDiagBlock.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdReviewRecord.h"

class zfdDiagReviewInfoBlock : public zfdDiagBlock {
 public:
  static constexpr std::uint16_t kBlockId = 3401;

  explicit zfdDiagReviewInfoBlock(zfdFormDefBase* form);
  ~zfdDiagReviewInfoBlock() override;

  // Open: the version check (1109 or 1110, closed), 203 without data, 120
  // (closed) when the table's count or index does not fit the block.
  ZBS_NODISCARD zbsStatus Close() override;

  // Records in the table; 0 while closed.
  std::uint16_t GetCount() const { return m_table.GetCount(); }
  // A new review record bound to record n. Null on failure, with 5 when n
  // is not below the count (or the block is closed), 120 when the record
  // does not fit the block, 3 when out of memory. Does nothing when the
  // status is already non-zero.
  std::unique_ptr<zfdReviewRecord> NewRecord(zbsStatus* status, std::uint16_t n) const;
  // A new, unopened view of review routine n (block 15000 + n) of the same
  // form; null with kNoMemory when out of memory.
  std::unique_ptr<zfdDiagReviewCodeBlock> NewReviewCodeBlock(zbsStatus* status, std::uint16_t n) const;

 protected:
  ZBS_NODISCARD zbsStatus BindPayload(const std::uint8_t* payload, const std::uint8_t* end) override;

 private:
  zfdRecordTable m_table{zfdRecordTable::kIndex16, false, false};
};
