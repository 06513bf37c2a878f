// Small blocks of form sets and forms that fix a block id on a generic block
// class, and the items read from them: key pairs of form-set definitions
// (4178-4189), the texts and entry tables of form sets (4155-4157), per-field
// records with texts (2180 with 2190), per-table settings (2165), the text
// tables of table fields (4210), and the sized key-text entries of the
// data-import link tables.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdKeyedRecordBlock.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdULongBlock.h"

// Block 4180: two eight-character keys one after the other.
class zfdKeyPairBlock4180 : public zfdDataBlock {
 public:
  explicit zfdKeyPairBlock4180(zfdFormDefBase* set) : zfdDataBlock(set, 4180) {}
  ~zfdKeyPairBlock4180() override;
  // zfd::kNoData without data, kCorrupt when shorter than the two keys.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;
  void GetKeys(zbsId8* first, zbsId8* second) const;

 private:
  zfdFirstKeyItem m_first;
  zfdSecondKeyItem m_second;
};

// Key-pair blocks of form-set definitions: one pair of keys at the start of
// the data.
template <std::uint16_t Id>
class zfdFormSetKeyPairBlock : public zfdKeyPairBlock {
 public:
  static_assert(Id == 4178 || Id == 4181 || Id == 4183 || Id == 4184 || Id == 4186 || Id == 4187 || Id == 4189);
  explicit zfdFormSetKeyPairBlock(zfdFormDefBase* set) : zfdKeyPairBlock(set, Id) {}
};

// Block 4155 of a form set: counted texts read by number.
class zfdFormSetTextBlock4155 : public zfdTextBlock {
 public:
  explicit zfdFormSetTextBlock4155(zfdFormDefBase* set) : zfdTextBlock(set, 4155) {}
};

// Blocks 4156 and 4157 of a form set: plain tables of records {two keys, a
// counted text} (zfdKeyPairTextRecord).
template <std::uint16_t Id>
class zfdFormSetTableBlock : public zfdTableBlock {
 public:
  static_assert(Id == 4156 || Id == 4157);
  explicit zfdFormSetTableBlock(zfdFormDefBase* set) : zfdTableBlock(set, Id, 0, false, false) {}
};

// Byte 0, byte 1, a flag byte and a 16-bit value read only when the flag is
// not 0: the settings of one table of a form (block 2165).
class zfdFiveByteItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 5; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint8_t GetByte0() const { return m_bytes[0]; }
  std::uint8_t GetByte1() const { return m_bytes[1]; }
  std::uint8_t GetFlag() const { return m_bytes[2]; }
  // The value, 0 when the flag is 0.
  std::uint16_t GetValue() const { return m_value; }

 private:
  std::uint8_t m_bytes[3] = {0, 0, 0};
  std::uint16_t m_value = 0;
};

// Block 2165: table settings keyed by the table's 1-based index in the table
// directory. A table without an element (200) or a form without the block
// (zfd::kNoBlock) has no settings.
class zfdKeyedElementBlock2165 : public zfdKeyedTableBlock {
 public:
  explicit zfdKeyedElementBlock2165(zfdFormDefBase* form) : zfdKeyedTableBlock(form, 2165) {}
};

// The values of a field's record in block 2180: A, B and the text number T,
// each present by a bit of the flags.
class zfdFlaggedRecord {
 public:
  // True and A when bit 0 is set; false with A untouched otherwise.
  bool GetValue0(std::int32_t* a) const;
  // B when bit 1 is set, else 3.
  std::int32_t GetValue4() const { return m_flags & 2 ? m_b : 3; }
  // T when bit 2 is set, else 0xFFFF.
  std::uint16_t GetTextIndex() const { return m_flags & 4 ? static_cast<std::uint16_t>(m_t) : 0xFFFF; }
  std::uint8_t GetFlags() const { return m_flags; }
  void Set(std::int32_t a, std::int32_t b, std::int16_t t, std::uint8_t flags) {
    m_a = a, m_b = b, m_t = t, m_flags = flags;
  }

 private:
  std::int32_t m_a = 0;
  std::int32_t m_b = 3;
  std::int16_t m_t = -1;
  std::uint8_t m_flags = 0;
};

// The seven bytes of a 2102 record: 16-bit A, B and T, then the flags byte
// (bit 0 A, bit 1 B, bit 2 T present). Binding copies them into its record.
class zfdNestedRecordItem : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2102;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return 7; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  const zfdFlaggedRecord& GetRecord() const { return m_record; }

 private:
  zfdFlaggedRecord m_record;
};

// Block 2180: 9-byte records {16-bit field index, 2102 record} sorted by
// field index; the texts they name are in block 2190.
class zfdKeyedTextBlock : public zfdKeyedRecordBlock {
 public:
  explicit zfdKeyedTextBlock(zfdFormDefBase* form) : zfdKeyedRecordBlock(form, 2180), m_form(form) {}
  // Finds the field's record (200 when absent). Without a text number the
  // text is empty and the status 0; otherwise text T of block 2190 (the
  // status of opening it when that fails).
  ZBS_NODISCARD zbsStatus GetText(std::uint16_t field, zfdNestedRecordItem& record, zbsString& text) const;

 private:
  zfdFormDefBase* m_form;
};

// Block 4210: record n holds the texts of table field n; texts 0, 1 and 3
// are read.
class zfdTextBlock4210 : public zfdTextTableBlock {
 public:
  explicit zfdTextBlock4210(zfdFormDefBase* form) : zfdTextTableBlock(form, 4210) {}
  ZBS_NODISCARD zbsStatus GetText0(std::uint16_t n, zbsString& text) const { return GetTableText(n, 0, text); }
  // Text 1 of record n as an identifier; the status of the read.
  ZBS_NODISCARD zbsStatus GetTextString(std::uint16_t n, zbsId8* id) const;
  // Text 3 of record n as a number; 0 when it cannot be read.
  std::int32_t GetTextNumber(zbsStatus* status, std::uint16_t n) const;
};

// A length byte L, then a counted key and a counted text filling the L
// bytes: one entry of a data-import link table. Its size is L + 1.
class zfdSizedKeyTextItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 1u + m_length; }
  // Unbound when the L bytes do not fit, or the key and text do not fit them.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  const zbsId8& GetKey() const { return m_key.GetKey(); }
  ZBS_NODISCARD zbsStatus GetText(zbsString& text) const { return m_text.AssignTo(text); }

 private:
  std::uint8_t m_length = 0;
  zfdKeyTextItem m_key;
  zfdCountedText m_text;
};
