// Reference blocks: the two-field references of a form set (blocks 4200 and
// 4205: a form key, a field key and a label), blocks of an eight-character
// key and a word, and the master references of the forms of a set that
// borrows its fields from a master set.
#pragma once

#include <cstdint>

#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdKeyedRecordBlock.h"

// One record: a counted key, a second counted key and a counted text. The
// record is read once, on the first query, and kept; the block is not held
// open in between.
class zfdFieldRefBlock : public zfdDataBlock {
 public:
  static constexpr std::uint16_t kRefund = 4200;
  static constexpr std::uint16_t kBalanceDue = 4205;

  zfdFieldRefBlock(zfdFormDefBase* set, std::uint16_t blockId) : zfdDataBlock(set, blockId) {}

  // Each answers 0 with its part copied out, or the status of loading the
  // record: the block's (202 none, 203 no data), 120 when the record does not
  // fit the block. The outcome of the first load is kept.
  ZBS_NODISCARD zbsStatus GetFirstKey(zbsId8* key);
  ZBS_NODISCARD zbsStatus GetSecondKey(zbsId8* key);
  ZBS_NODISCARD zbsStatus GetText(zbsString& text);
  bool IsLoaded() const { return m_loaded; }

 private:
  ZBS_NODISCARD zbsStatus Load();
  bool m_loaded = false;
  zbsStatus m_loadStatus = zbs::kOk;
  zbsId8 m_first;
  zbsId8 m_second;
  zbsString m_text;
};

// An eight-character key and a 16-bit word, ten bytes.
class zfdKeyWordItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 10; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  const zbsId8& GetKey() const { return m_key; }
  std::uint16_t GetWord() const { return m_word; }

 private:
  zbsId8 m_key;
  std::uint16_t m_word = 0;
};

// A fixed table of key-and-word records.
class zfdKeyWordBlock : public zfdFixedTableBlock {
 public:
  zfdKeyWordBlock(zfdFormDefBase* owner, std::uint16_t blockId) : zfdFixedTableBlock(owner, blockId, false, false) {}
  // The first record of the open block: 1 and its key and word; 0 when
  // there is none (key and word untouched).
  int GetFirstKeyAndWord(zbsId8* key, std::uint16_t* word) const;
};

// Block 4520 of a form set: records of two keys, found by a 16-bit key.
class zfdKeyedBlock4520 : public zfdKeyedRecordBlock {
 public:
  explicit zfdKeyedBlock4520(zfdFormDefBase* set) : zfdKeyedRecordBlock(set, 4520) {}
  // 0 and the keys of the record; 200 when there is none, 120 when it does
  // not fit.
  ZBS_NODISCARD zbsStatus FindKeys(std::uint16_t key, zbsId8* first, zbsId8* second) const;
};

// Block 4530 of a form of a set that borrows its fields from a master set:
// per field number (16-bit key, rising), the master form's key and the
// master field's index (a key-and-word record).
class zfdMasterRefBlock : public zfdKeyedRecordBlock {
 public:
  static constexpr std::uint16_t kBlockId = 4530;
  explicit zfdMasterRefBlock(zfdFormDefBase* form) : zfdKeyedRecordBlock(form, kBlockId) {}
  // 0 with the reference of the field; zfd::kNotFound when the field has none, kCorrupt
  // when the record does not fit.
  ZBS_NODISCARD zbsStatus FindReference(std::uint16_t field, zbsId8* masterForm, std::uint16_t* masterField) const;
};
