// The container blocks of a form definition's compiled calculation texts.
//
// Block 8001 occurs once per container (its sub-id, counted over the
// definition's sources): a 16-bit version word, which must be 2, and a
// 32-bit stamp that tells whether an index built from the container is still
// current. The blocks of a container are nested in it: they are read from
// the source that holds the container's block 8001.
//
// Block 8006 of a container lists text triples: a 16-bit count c, c entries
// of three 16-bit offsets, then a data area of zero-terminated texts. The
// offsets count from the start of the data area (byte 2 + 6c). Numbers are
// little-endian.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "formlib/zfdDataBlock.h"

// Whatever holds the stamp that a container's index was built from.
class zfdStampSource {
 public:
  virtual ~zfdStampSource() = default;
  virtual std::uint32_t GetStamp() const = 0;
};

class zfdStampedBlock8001 : public zfdDataBlock {
 public:
  static constexpr std::uint16_t kBlockId = 8001;
  static constexpr std::uint16_t kVersion = 2;

  // Container n of the definition.
  zfdStampedBlock8001(zfdFormDefBase* form, std::uint16_t n) : zfdDataBlock(form, kBlockId) { SetSubId(n); }

  // Reads the version word and the stamp. The fetch's status when it fails;
  // 203 without data; 120 (closed) when shorter than six bytes; 1109 for a
  // version below 2 and 1110 above (closed, the version and stamp kept).
  ZBS_NODISCARD zbsStatus Open() override;

  std::uint16_t GetVersion() const { return m_version; }
  std::uint32_t GetStamp() const { return m_stamp; }
  // Version 2 and the stamp equal to the source's (no source counts as 0).
  bool IsCurrent(const zfdStampSource* source) const;

 private:
  std::uint16_t m_version = 0;
  std::uint32_t m_stamp = 0;
};

class zfdTripleOffsetBlock : public zfdDataBlock {
 public:
  static constexpr std::uint16_t kBlockId = 8006;

  // The triples of container n.
  zfdTripleOffsetBlock(zfdFormDefBase* form, std::uint16_t n) : zfdDataBlock(form, kBlockId) {
    SetSubId(n);
    SetOuterBlockId(zfdStampedBlock8001::kBlockId);
  }

  // Reads the count: the fetch's status; zfd::kNoData without data; kCorrupt (closed) when
  // the count or the entries do not fit the block.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;
  std::uint16_t GetCount() const { return m_count; }

  // Sets the three strings to the texts of entry `index`, in order, stopping
  // at the first failure: 5 when the index is not below the count, kCorrupt when
  // an offset lies outside the data area or its text has no terminator
  // before the block ends.
  ZBS_NODISCARD zbsStatus GetEntry(std::uint16_t index, zbsString& first, zbsString& second, zbsString& third) const;

 private:
  ZBS_NODISCARD zbsStatus GetText(std::uint16_t offset, zbsString& text) const;
  std::uint16_t m_count = 0;
};
