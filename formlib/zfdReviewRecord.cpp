/*
 * Reads a review record out of a byte range and opens the block of a compiled review routine. Both
 * hold parts of varying size one behind the other, so each part is bound where the one before it
 * ends, and a part that does not fit fails the whole.
 */
#include "formlib/zfdReviewRecord.h"

#include <new>

#include "formlib/blockversion.h"
#include "foundation/alloc.h"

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
  // Fourteen bytes are the number (2) and the six words (12). Texts of 5 and 9 bytes put the words
  // at byte 16 and make 28 in all. The sum is 64-bit so that large sizes cannot wrap.
  Accept(address, end, 14 + std::uint64_t{m_name.GetSize()} + m_text.GetSize());
  m_number = zfdReadWord(address);
  for (int i = 0; i < 6; ++i) m_words[i] = zfdReadWord(words + 2 * i);
  m_word5 = m_words[4];
}

zfdDiagReviewCodeBlock::zfdDiagReviewCodeBlock(zbsStatus* status, zfdFormDefBase* form, std::uint16_t n)
    : zfdPairHeaderBlock(form, static_cast<std::uint16_t>(kFirstBlockId + n), zfdVersion::kReviewCode,
                         zfdVersion::kReviewCodeName),
      m_words(zbs::New<zfdWordPairItem>(status)),
      m_entry(zbs::New<zfdNamedEntryItem>(status)) {}

zfdDiagReviewCodeBlock::~zfdDiagReviewCodeBlock() = default;

zbsStatus zfdDiagReviewCodeBlock::BindPayload(const std::uint8_t* payload, const std::uint8_t* end) {
  // An item is null when its allocation in the constructor failed.
  if (!m_words || !m_entry) return zbs::kNoMemory;
  m_words->Bind(payload, end);
  m_entry->Bind(m_words->IsBound() ? payload + m_words->GetSize() : nullptr, end);
  return m_entry->IsBound() ? zbs::kOk : zbs::kCorrupt;
}
