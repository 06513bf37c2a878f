// The conversion's records kept with a return (persistent classes 1900 to
// 1903): which package and which revision of last year's form set last
// updated a form set (zcvUpdateDataVersion, on the form set), which pairs
// of form sets were transferred and whether the target was saved since
// (zcvSaved, on the return), and the row pairing of a table copied from a
// source form into a target form: on the source table's first field and a
// source row, the target row it went to (zcvPersistentRecordOrder); on the
// target table's first field and a target row, the source row it came from
// (zcvPersistentElement).
//
// Stored forms, after the persistence framing (big-endian):
//   1900  revision u32; program id u16 with bit 15 set; spare u16; pending
//         mark i16. Without bit 15 only the first two are stored.
//   1901  tag 16; other form-set name (15 bytes); other table key (8 bytes);
//         mapped row u16; previous mapped row u16
//   1902  tag 17; source form-set name (15); target form-set name (15);
//         saved flag u8
//   1903  tag 32; other form-set name (15); other table key (8); mapped row
//         u16
// A name is cut to 15 characters and padded with zero bytes; it is read as
// the 15 bytes up to the first zero. Form-set names are compared cut to 15
// characters, so a longer name still finds its own records. A record with a
// wrong tag (ztf::kBadObjectTag) or cut short is dropped when read, and the
// return opens without it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/zbsId8.h"
#include "returnmodel/io/zccPersistentBase.h"

class ztfAbstractFormSet;
class ztfFormSetBase;
class ztfTaxReturnBase;

namespace zcvRecord {
inline constexpr std::size_t kNameLength = 15;
// A form-set name as the records keep it: cut to 15 characters.
std::string CutName(const char* name);
}  // namespace zcvRecord

class zcvUpdateDataVersion : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 1900;
  static zccClassRecord s_classRecord;

  zcvUpdateDataVersion() = default;
  zcvUpdateDataVersion(zbsStatus* status, ztfFormSetNode* formSet) : zccPersistentBase(status, formSet) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  // Also marks saved every zcvSaved record of the return whose target is
  // this form set.
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  std::uint32_t revision = 0;
  std::uint16_t programId = 0;  // 15 bits
  std::int16_t pending = 0;
  std::uint16_t spare = 1;
};

// The row pairing's records on either side. `previous` is kept by 1901 only.
class zcvRowRecord : public zccPersistentBase {
 public:
  zcvRowRecord() = default;
  zcvRowRecord(zbsStatus* status, ztfFormNode* form, std::uint16_t field, std::uint16_t row)
      : zccPersistentBase(status, form, field, row) {}

  // Whether the record pairs with the other side's form set and table key.
  bool Pairs(const char* otherSet, const zbsId8& otherKey) const;
  void SetOther(const char* otherSet, const zbsId8& otherKey);
  virtual int Spare() const { return 0; }

  std::string otherSet;
  zbsId8 otherKey;  // blanks
  std::uint16_t mapped = 0;
  std::uint16_t previous = 0;

 protected:
  // The stored form: the tag, the other side's name and key, the mapped
  // row and, when `withPrevious`, the previous mapped row.
  ZBS_NODISCARD zbsStatus WriteRow(zbsStream* stream, std::uint8_t tag, bool withPrevious);
  ZBS_NODISCARD zbsStatus ReadRow(zbsStreamReader* reader, std::uint16_t* keep, std::uint8_t tag, bool withPrevious);
};

class zcvPersistentRecordOrder : public zcvRowRecord {
 public:
  static constexpr std::uint16_t kClassId = 1901;
  static constexpr std::uint8_t kTag = 16;
  static zccClassRecord s_classRecord;

  zcvPersistentRecordOrder() = default;
  zcvPersistentRecordOrder(zbsStatus* status, ztfFormNode* form, std::uint16_t field, std::uint16_t row)
      : zcvRowRecord(status, form, field, row) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  // By mapped row.
  int Compare(const zbsObject* other) const override;
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override { return WriteRow(stream, kTag, true); }
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override {
    return ReadRow(reader, keep, kTag, true);
  }
  // A new mapped row, the old one kept as the previous.
  void Remap(std::uint16_t row) {
    previous = mapped;
    mapped = row;
  }
};

class zcvPersistentElement : public zcvRowRecord {
 public:
  static constexpr std::uint16_t kClassId = 1903;
  static constexpr std::uint8_t kTag = 32;
  static zccClassRecord s_classRecord;

  zcvPersistentElement() = default;
  zcvPersistentElement(zbsStatus* status, ztfFormNode* form, std::uint16_t field, std::uint16_t row)
      : zcvRowRecord(status, form, field, row) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  // By row.
  int Compare(const zbsObject* other) const override;
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override { return WriteRow(stream, kTag, false); }
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override {
    return ReadRow(reader, keep, kTag, false);
  }
};

class zcvSaved : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 1902;
  static constexpr std::uint8_t kTag = 17;
  static zccClassRecord s_classRecord;

  zcvSaved() = default;
  zcvSaved(zbsStatus* status, ztfReturnNode* ret) : zccPersistentBase(status, ret) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  std::string sourceSet;
  std::string targetSet;
  std::uint8_t saved = 0;
};

// Registers the four classes, so that returns read them by name; called
// once at start-up and by the test fixtures (a static registrar in a static
// library may be left out by the linker).
void zcvRegisterPersistentClasses();

// The version records of a transfer into a form set, for the front end:
// - ClearUpdateMark: the first update record of the package and revision
//   has its pending mark cleared (the conversion goes on in any case);
// - StoreDataVersion: the first update record of the package gets the
//   revision and pending mark 0; one is attached when there is none;
// - NotePair: the zcvSaved record of the pair of form sets (made when there
//   is none) gets saved flag 0; when it is new, every row record on the
//   source form set's forms paired with the target takes its previous
//   mapped row back.
void zcvClearUpdateMark(ztfFormSetBase* target, std::uint16_t programId, std::uint32_t revision);
ZBS_NODISCARD zbsStatus zcvStoreDataVersion(ztfFormSetBase* target, std::uint16_t programId, std::uint32_t revision);
ZBS_NODISCARD zbsStatus zcvNotePair(ztfTaxReturnBase* ret, ztfAbstractFormSet* source, ztfFormSetBase* target);
