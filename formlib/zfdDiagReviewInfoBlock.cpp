/*
 * Lays one record table over the review info block's payload and makes record items and review
 * routine views from it. Both factory methods take a status that must be kOk on entry, so calls
 * can be chained and the status checked once at the end. Records are bound to the block's bytes,
 * so use them before Close.
 */
#include "formlib/zfdDiagReviewInfoBlock.h"

#include <new>

#include "formlib/blockversion.h"
#include "foundation/alloc.h"

zfdDiagReviewInfoBlock::zfdDiagReviewInfoBlock(zfdFormDefBase* form)
    : zfdDiagBlock(form, kBlockId, zfdVersion::kReviewInfo, zfdVersion::kReviewInfoName) {}

zfdDiagReviewInfoBlock::~zfdDiagReviewInfoBlock() { m_table.Unbind(); }

zbsStatus zfdDiagReviewInfoBlock::BindPayload(const std::uint8_t* payload, const std::uint8_t* end) {
  m_table.Bind(payload, end);
  return m_table.IsBound() ? zbs::kOk : zbs::kCorrupt;
}

zbsStatus zfdDiagReviewInfoBlock::Close() {
  m_table.Unbind();
  return zfdDiagBlock::Close();
}

std::unique_ptr<zfdReviewRecord> zfdDiagReviewInfoBlock::NewRecord(zbsStatus* status, std::uint16_t n) const {
  if (*status != zbs::kOk) return nullptr;
  // A closed block counts 0 records, so this test also refuses every n then.
  if (n >= GetCount()) {
    *status = zbs::kRange;
    return nullptr;
  }
  auto record = zbs::New<zfdReviewRecord>(nullptr);
  if (!record) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  m_table.BindRecord(n, *record);
  // A valid n can still lead to a record that does not fit; the new item is freed on return.
  if (!record->IsBound()) {
    *status = zbs::kCorrupt;
    return nullptr;
  }
  return record;
}

// Needs only the owner form, so this block may be closed; n is not compared with GetCount.
std::unique_ptr<zfdDiagReviewCodeBlock> zfdDiagReviewInfoBlock::NewReviewCodeBlock(zbsStatus* status,
                                                                                  std::uint16_t n) const {
  if (*status != zbs::kOk) return nullptr;
  auto block = zbs::New<zfdDiagReviewCodeBlock>(nullptr, status, GetPrimaryOwner(), n);
  if (!block) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  // The constructor reports through the same status, and a view that failed there is freed here.
  if (*status != zbs::kOk) return nullptr;
  return block;
}
