// Field-search entries: library block 3200 of a form definition, one block
// per entry, told apart by the sub-id (0, 1, 2 ...).
//
//   0-1  version word (little-endian), 7
//   2    entry kind
//   3    first text: counted text
//   ..   second text: counted text
//   1    number A
//   1    number B
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDataBlock.h"

class zfdSearchEntryBlock : public zfdDataBlock {
 public:
  static constexpr std::uint16_t kBlockId = 3200;
  static constexpr std::uint16_t kVersion = 7;

  explicit zfdSearchEntryBlock(zfdFormDefBase* form) : zfdDataBlock(form, kBlockId) {}

  // The number of blocks 3200 the form holds.
  std::uint16_t GetEntryCount();
  // Opens entry n: the fetch's status; zfd::kNoData without data; zfd::kBadVersion (closed) for
  // another version; 120 (closed) when the entry does not fit its block.
  // The entry stays open until Close.
  ZBS_NODISCARD zbsStatus Load(std::uint16_t n);
  ZBS_NODISCARD zbsStatus Close() override;

  ZBS_NODISCARD zbsStatus GetFirstText(zbsString& text) const { return m_first.AssignTo(text); }
  ZBS_NODISCARD zbsStatus GetSecondText(zbsString& text) const { return m_second.AssignTo(text); }
  std::int32_t GetEntryKind() const { return m_kind; }
  std::uint16_t GetNumberA() const { return m_a; }
  std::uint16_t GetNumberB() const { return m_b; }

 private:
  void Clear();
  zfdCountedText m_first;
  zfdCountedText m_second;
  std::int32_t m_kind = 0;
  std::uint16_t m_a = 0;
  std::uint16_t m_b = 0;
};
