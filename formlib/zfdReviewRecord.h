// One review record of a form's review info block: a 16-bit number, the
// record's name and text as counted texts, and six 16-bit words W1-W6
// (little-endian). The return model makes one review condition of each.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"

class zfdReviewRecord : public zfdBlockItem {
 public:
  // 14 + the sizes of both texts; 0 while unbound.
  std::uint32_t GetSize() const override;
  // Copies the number and the words and binds the two texts in place;
  // unbound when any part does not fit before the end.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  std::uint16_t GetNumber() const { return m_number; }
  zbsStatus GetName(zbsString& name) const { return m_name.AssignTo(name); }
  zbsStatus GetText(zbsString& text) const { return m_text.AssignTo(text); }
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
