// Records of compiled routines read by the interview item manager, kinds 53
// to 65 (the characters '5' to 'A'); kind 52 is zfdItemDefinitionRecord.
// Fields start after the kind byte and are little-endian; bodies are those
// of code terms without their kind byte.
//
//   53        a kind-51 body
//   54, 55    nothing
//   56        one byte
//   57,64,65  flag byte; a kind-51 body when the flag is non-zero
//   58        selector byte; a kind-51 body when the selector is 3
//   59        block part; a kind-8 body
//   60        block part; a kind-6 body
//   61        one byte; a kind-51 body
//   62        block part; a kind-51 body
//   63        two kind-51 bodies
//
// The block part (zfdItemBlockRecord) is one byte, a 32-bit length L and L
// bytes of embedded data. A record whose parts do not fit before the end of
// its bytes is left unbound.
#pragma once

#include <cstdint>

#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdRecordWalker.h"

// Kind 53.
class zfdItemRecordKind53 : public zfdKindedRecord {
 public:
  zfdItemRecordKind53() : zfdKindedRecord(53) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 1 + m_body.GetSize() : 1; }
  const zfdTermKind51Body& GetBody() const { return m_body; }

 private:
  zfdTermKind51Body m_body;
};

class zfdItemRecordKind54 : public zfdKindedRecord {
 public:
  zfdItemRecordKind54() : zfdKindedRecord(54) {}
};
class zfdItemRecordKind55 : public zfdKindedRecord {
 public:
  zfdItemRecordKind55() : zfdKindedRecord(55) {}
};

// Kind 56.
class zfdItemRecordKind56 : public zfdKindedRecord {
 public:
  zfdItemRecordKind56() : zfdKindedRecord(56) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 2 : 1; }
  std::uint16_t GetValue() const { return m_value; }

 private:
  std::uint16_t m_value = 0;
};

// A byte that decides whether a kind-51 body follows: kinds 57, 64 and 65
// (present when non-zero) and 58 (present when 3).
class zfdItemOptionalBodyRecord : public zfdKindedRecord {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 2 + (HasBody() ? m_body.GetSize() : 0) : 1; }
  bool HasBody() const { return IsBound() && m_body.IsBound(); }
  // The body; null when absent.
  const zfdTermKind51Body* GetBody() const { return HasBody() ? &m_body : nullptr; }

 protected:
  explicit zfdItemOptionalBodyRecord(std::uint8_t kind, bool onlyForThree)
      : zfdKindedRecord(kind), m_onlyForThree(onlyForThree) {}
  std::uint8_t m_byte = 0;

 private:
  zfdTermKind51Body m_body;
  bool m_onlyForThree;
};

class zfdItemRecordKind57 : public zfdItemOptionalBodyRecord {
 public:
  zfdItemRecordKind57() : zfdItemOptionalBodyRecord(57, false) {}
  std::uint8_t GetFlag() const { return m_byte; }
};
class zfdItemRecordKind64 : public zfdItemOptionalBodyRecord {
 public:
  zfdItemRecordKind64() : zfdItemOptionalBodyRecord(64, false) {}
  std::uint8_t GetFlag() const { return m_byte; }
};
class zfdItemRecordKind65 : public zfdItemOptionalBodyRecord {
 public:
  zfdItemRecordKind65() : zfdItemOptionalBodyRecord(65, false) {}
  std::uint8_t GetFlag() const { return m_byte; }
};
class zfdItemRecordKind58 : public zfdItemOptionalBodyRecord {
 public:
  zfdItemRecordKind58() : zfdItemOptionalBodyRecord(58, true) {}
  std::uint8_t GetSelector() const { return m_byte; }
};

// The common block part of kinds 59, 60 and 62, followed by the kind's body.
class zfdItemBlockRecord : public zfdKindedRecord {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // 6 + L + the body.
  std::uint32_t GetSize() const override { return IsBound() ? 6 + m_dataLength + BodyItem().GetSize() : 1; }
  std::uint8_t GetBlockByte() const { return m_byte; }
  std::uint32_t GetDataLength() const { return m_dataLength; }
  // Binds the caller's item to the embedded data (bounded by it); false
  // (item unbound) when there is none.
  bool BindData(zfdBlockItem& item) const;
  // The first byte of the embedded data; 0 without data.
  std::uint8_t GetDataFirstByte() const { return IsBound() && m_dataLength != 0 ? m_address[6] : 0; }

 protected:
  explicit zfdItemBlockRecord(std::uint8_t kind) : zfdKindedRecord(kind) {}
  virtual zfdBlockItem& BodyItem() = 0;
  virtual const zfdBlockItem& BodyItem() const = 0;

 private:
  std::uint8_t m_byte = 0;
  std::uint32_t m_dataLength = 0;
};

class zfdItemRecordKind59 : public zfdItemBlockRecord {
 public:
  zfdItemRecordKind59() : zfdItemBlockRecord(59) {}
  const zfdTermKind8Body& GetBody() const { return m_body; }

 protected:
  zfdBlockItem& BodyItem() override { return m_body; }
  const zfdBlockItem& BodyItem() const override { return m_body; }

 private:
  zfdTermKind8Body m_body;
};

class zfdItemRecordKind60 : public zfdItemBlockRecord {
 public:
  zfdItemRecordKind60() : zfdItemBlockRecord(60) {}
  const zfdTermTableBody& GetBody() const { return m_body; }

 protected:
  zfdBlockItem& BodyItem() override { return m_body; }
  const zfdBlockItem& BodyItem() const override { return m_body; }

 private:
  zfdTermTableBody m_body;
};

class zfdItemRecordKind62 : public zfdItemBlockRecord {
 public:
  zfdItemRecordKind62() : zfdItemBlockRecord(62) {}
  const zfdTermKind51Body& GetBody() const { return m_body; }

 protected:
  zfdBlockItem& BodyItem() override { return m_body; }
  const zfdBlockItem& BodyItem() const override { return m_body; }

 private:
  zfdTermKind51Body m_body;
};

// Kind 61.
class zfdItemRecordKind61 : public zfdKindedRecord {
 public:
  zfdItemRecordKind61() : zfdKindedRecord(61) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 2 + m_body.GetSize() : 1; }
  std::uint16_t GetValue() const { return m_value; }
  const zfdTermKind51Body& GetBody() const { return m_body; }

 private:
  zfdTermKind51Body m_body;
  std::uint16_t m_value = 0;
};

// Kind 63.
class zfdItemRecordKind63 : public zfdKindedRecord {
 public:
  zfdItemRecordKind63() : zfdKindedRecord(63) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 1 + m_first.GetSize() + m_second.GetSize() : 1; }
  const zfdTermKind51Body& GetFirstBody() const { return m_first; }
  const zfdTermKind51Body& GetSecondBody() const { return m_second; }

 private:
  zfdTermKind51Body m_first;
  zfdTermKind51Body m_second;
};
