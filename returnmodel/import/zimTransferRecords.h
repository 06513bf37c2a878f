// The two records a return keeps of transfers and imports:
//
// zimConversionSource (class 10010, attached to a main form set): a 32-bit
// set of flags, flag n being bit n: 1 last year's state data was offered for
// this return, 2 a transfer completed, 3 a TXF import completed. Its body is
// the set as one big-endian 32-bit word.
//
// zdxfPath (class 20004, attached to the return): the path of last year's
// file the return was transferred from. Its body is a big-endian 16-bit
// length and that many bytes of the path, without terminator (0 for none).
// A stored length above kMaxLength is a damaged record (zbs::kCorrupt);
// a path that long is refused when written (zbs::kWriteFailed).
//
// Neither record has a text form.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class ztfFormSetBase;
class ztfTaxReturnBase;

class zimConversionSource : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 10010;
  static constexpr std::uint16_t kSchema = 1;
  static zccClassRecord s_classRecord;
  // The flags in use.
  static constexpr int kStateOffered = 1;
  static constexpr int kTransferred = 2;
  static constexpr int kTxfImported = 3;

  zimConversionSource() = default;
  zimConversionSource(zbsStatus* status, ztfFormSetNode* formSet) : zccPersistentBase(status, formSet) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  // The form set's record, made (and attached) when it has none; null with
  // *status set (zbs::kNoMemory) when it cannot be made.
  static zimConversionSource* Get(zbsStatus* status, ztfFormSetBase* formSet);

  bool IsDone(int flag) const { return flag >= 0 && flag < 32 && (m_flags & (1u << flag)) != 0; }
  // Sets the flag and marks the record's form set changed.
  void SetDone(int flag);
  // Clears every flag and marks the form set changed.
  void ClearAll();
  std::uint32_t GetFlags() const { return m_flags; }

  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  // 119 for a body cut short.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

 private:
  std::uint32_t m_flags = 0;
};

class zdxfPath : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 20004;
  static constexpr std::uint16_t kSchema = 0;
  static zccClassRecord s_classRecord;
  // The longest path kept.
  static constexpr std::uint16_t kMaxLength = 4096;

  zdxfPath() = default;
  zdxfPath(zbsStatus* status, ztfReturnNode* ret) : zccPersistentBase(status, ret) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  // The return's record, or null.
  static zdxfPath* Find(ztfTaxReturnBase* ret);

  const std::string& GetPath() const { return m_path; }
  ZBS_NODISCARD zbsStatus SetPath(const std::string& path);

  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

 private:
  std::string m_path;
};
