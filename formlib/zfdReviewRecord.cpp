#include "formlib/zfdReviewRecord.h"

std::uint32_t zfdReviewRecord::GetSize() const {
  return IsBound() ? 14 + m_name.GetSize() + m_text.GetSize() : 0;
}

void zfdReviewRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_number = 0;
  m_word5 = 0;
  for (auto& w : m_words) w = 0;
  m_name.Bind(Fits(address, end, 2) ? address + 2 : nullptr, end);
  m_text.Bind(m_name.IsBound() ? address + 2 + m_name.GetSize() : nullptr, end);
  const std::uint8_t* words = m_text.IsBound() ? m_text.GetAddress() + m_text.GetSize() : nullptr;
  if (words == nullptr || !Fits(words, end, 12)) {
    m_name.Unbind();
    m_text.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  Accept(address, end, 14 + std::uint64_t{m_name.GetSize()} + m_text.GetSize());
  m_number = zfdReadWord(address);
  for (int i = 0; i < 6; ++i) m_words[i] = zfdReadWord(words + 2 * i);
  m_word5 = m_words[4];
}
