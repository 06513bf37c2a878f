// List blocks of a form set: the planner form lists (block 4190), the
// three-text records (block 4252) and the entries {text, key, key} that a
// table block copies into a list.
#pragma once

#include <cstdint>

#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdTableBlock.h"

class zbsList;

// Block 4190: nested text tables; sections 0, 2 and 3 list form names,
// section 1 holds two names.
class zfdPlannerFormsBlock : public zfdTextTableBlock {
 public:
  explicit zfdPlannerFormsBlock(zfdFormDefBase* set) : zfdTextTableBlock(set, 4190) {}
  // Appends a new string per text of section 0, 2 or 3 of the open block
  // (6 for another section; 3 when the section is missing or a string cannot
  // be made).
  ZBS_NODISCARD zbsStatus GetFormNames(std::uint16_t section, zbsList& list) const;
  // Texts 0 and 1 of section 1 (blank when missing; 3 without the section).
  ZBS_NODISCARD zbsStatus GetNamePair(zbsId8* first, zbsId8* second) const;
};

// A record of three counted texts and a 16-bit word, copied on Bind.
class zfdThreeTextRecord : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return m_size; }
  // A record that does not fit stays unbound and empty.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  ZBS_NODISCARD zbsStatus GetTexts(zbsString& first, zbsString& second, zbsString& third, std::uint16_t* word) const;
  ZBS_NODISCARD zbsStatus SetTexts(const zbsString& first, const zbsString& second, const zbsString& third, std::uint16_t word);

 private:
  void Clear();
  std::uint32_t m_size = 5;
  zbsString m_texts[3];
  std::uint16_t m_word = 0;
};

// Block 4252: a kind-0 record table of three-text records.
class zfdThreeTextBlock : public zfdTableBlock {
 public:
  explicit zfdThreeTextBlock(zfdFormDefBase* set) : zfdTableBlock(set, 4252, 0, false, false) {}
};

// One entry that zfdTableBlock::CollectEntries makes from a record {counted
// text, counted key, counted key}.
class zfdTableEntry : public zbsObject {
 public:
  const zbsString& GetText() const { return m_text; }
  const zbsId8& GetFirstKey() const { return m_first; }
  const zbsId8& GetSecondKey() const { return m_second; }

 private:
  friend class zfdTableBlock;
  zbsString m_text;
  zbsId8 m_first;
  zbsId8 m_second;
};
