// Data-block views whose data begins with a version header. Open compares
// the header with the program's version before anything is bound; on 1109 or
// 1110 the block is closed again and the status returned.
#pragma once

#include <cstdint>

#include "formlib/blockversion.h"
#include "formlib/zfdDataBlock.h"

// A block with a pair header (block version, oldest reader version, both
// 32-bit big-endian); the payload starts at byte 8.
class zfdPairHeaderBlock : public zfdDataBlock {
 public:
  // programVersion is both the program's version and the oldest block
  // version it reads; name is the block kind's text.
  zfdPairHeaderBlock(zfdFormDefBase* owner, std::uint16_t blockId, std::uint32_t programVersion, const char* name)
      : zfdDataBlock(owner, blockId), m_programVersion(programVersion), m_name(name) {}

  // The fetch's status; zfd::kNoData without data; kCorrupt (closed) when the data is
  // shorter than the header; 1109 or 1110 (closed) for a version mismatch.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;

  std::uint32_t GetBlockVersion() const { return m_blockVersion; }
  std::uint32_t GetOldestReader() const { return m_oldestReader; }
  // The payload while open, else null; its size in bytes.
  const std::uint8_t* GetPayload() const { return m_payload; }
  std::uint32_t GetPayloadSize() const { return m_payload ? GetDataSize() - zfdVersion::kPairHeaderSize : 0; }

 protected:
  // Binds the kind's payload; the default binds nothing.
  ZBS_NODISCARD virtual zbsStatus BindPayload(const std::uint8_t*, const std::uint8_t*) { return zbs::kOk; }

 private:
  std::uint32_t m_programVersion;
  const char* m_name;
  std::uint32_t m_blockVersion = 0;
  std::uint32_t m_oldestReader = 0;
  const std::uint8_t* m_payload = nullptr;
};

// An interview item-set block: a 32-bit little-endian version at byte 0 that
// must equal 0x1000A; the payload starts at byte 4.
class zfdItemSetHeaderBlock : public zfdDataBlock {
 public:
  zfdItemSetHeaderBlock(zfdFormDefBase* owner, std::uint16_t blockId) : zfdDataBlock(owner, blockId) {}
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;
  const std::uint8_t* GetPayload() const { return m_payload; }
  std::uint32_t GetPayloadSize() const { return m_payload ? GetDataSize() - 4 : 0; }

 private:
  const std::uint8_t* m_payload = nullptr;
};

// A block that begins with a 16-bit little-endian version word that must
// equal the given value (block 8001 of the calculation data: 2).
class zfdVersionWordHeaderBlock : public zfdDataBlock {
 public:
  zfdVersionWordHeaderBlock(zfdFormDefBase* owner, std::uint16_t blockId, std::uint16_t version)
      : zfdDataBlock(owner, blockId), m_version(version) {}
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;
  const std::uint8_t* GetPayload() const { return m_payload; }

 private:
  std::uint16_t m_version;
  const std::uint8_t* m_payload = nullptr;
};
