// One review record of a form's review info block: a 16-bit number, the
// record's name and text as counted texts, and six 16-bit words W1-W6
// (little-endian). The return model makes one review condition of each.
//
// The compiled review routine n of a form is block 15000 + n: a version pair
// header (the review code version), two 16-bit words and a named routine
// entry.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdVersionedBlock.h"

class zfdReviewRecord : public zfdBlockItem {
 public:
  // 14 + the sizes of both texts; 0 while unbound.
  std::uint32_t GetSize() const override;
  // Copies the number and the words and binds the two texts in place;
  // unbound when any part does not fit before the end.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  std::uint16_t GetNumber() const { return m_number; }
  ZBS_NODISCARD zbsStatus GetName(zbsString& name) const { return m_name.AssignTo(name); }
  ZBS_NODISCARD zbsStatus GetText(zbsString& text) const { return m_text.AssignTo(text); }
  // W1 to W6 (0 for any other i).
  std::uint16_t GetWord(int i) const { return i >= 1 && i <= 6 ? m_words[i - 1] : 0; }
  // W5 as a 32-bit number.
  std::uint32_t GetWord5() const { return m_word5; }

 private:
  std::uint16_t m_number = 0;
  zfdCountedText m_name;
  zfdCountedText m_text;
  std::uint16_t m_words[6] = {0, 0, 0, 0, 0, 0};
  std::uint32_t m_word5 = 0;
};

class zfdDiagReviewCodeBlock : public zfdPairHeaderBlock {
 public:
  static constexpr std::uint16_t kFirstBlockId = 15000;

  // Review routine n of the form; 3 when its items cannot be made.
  zfdDiagReviewCodeBlock(zbsStatus* status, zfdFormDefBase* form, std::uint16_t n);
  ~zfdDiagReviewCodeBlock() override;

  // Open (the version check of the pair header: 1109 or 1110, closed) binds
  // the two words and the routine entry; kCorrupt (closed) when they do not fit
  // the block.
  const zfdWordPairItem* GetWords() const { return m_words.get(); }
  const zfdNamedEntryItem* GetEntry() const { return m_entry.get(); }

 protected:
  ZBS_NODISCARD zbsStatus BindPayload(const std::uint8_t* payload, const std::uint8_t* end) override;

 private:
  std::unique_ptr<zfdWordPairItem> m_words;
  std::unique_ptr<zfdNamedEntryItem> m_entry;
};
