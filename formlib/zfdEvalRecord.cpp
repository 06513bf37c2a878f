/*
 * Binds evaluation records of several kinds, and a small word pair item, to a block's bytes. Where
 * parts vary in length, Bind walks them front to back, each part's size giving the start of the
 * next, and accepts the record only when all of them fit. BindParts and BindTerm then bind the
 * caller's items to the addresses found, leaving the record's own items as they are.
 */
#include "formlib/zfdEvalRecord.h"

#include "formlib/bounds.h"

namespace {

using zfdBounds::FitsIn;

// Binds the item at `at` and moves `at` past it; false when it does not bind.
bool Step(zfdBlockItem& item, const std::uint8_t*& at, const std::uint8_t* end) {
  item.Bind(at, end);
  if (!item.IsBound()) return false;
  at += item.GetSize();
  return true;
}

}  // namespace

// --- kind 1 ---------------------------------------------------------------------

void zfdEvalRecordKind1::Unbind() {
  m_path.Unbind();
  m_field.Unbind();
  m_call.Unbind();
  m_term.Unbind();
  m_selector = 0;
  // An unbound record holds 1 here, not 0, so this field does not tell whether the record is
  // bound.
  m_size = 1;
  Accept(nullptr, nullptr, 0);
}

// Byte 1 selects the body, which starts at byte 2, and the term follows it directly. With a 6-byte
// body and a 5-byte term, `at` ends at address + 13 and the size is 13.
void zfdEvalRecordKind1::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  Unbind();
  if (!FitsIn(address, end, 2)) return;
  const std::uint8_t selector = address[1];
  const std::uint8_t* at = address + 2;
  // Any selector above 2 means no body, and the term then starts at byte 2. The casts give the
  // three item types one common pointer type.
  zfdBlockItem* body = selector == 0 ? static_cast<zfdBlockItem*>(&m_path)
                       : selector == 1 ? static_cast<zfdBlockItem*>(&m_field)
                       : selector == 2 ? static_cast<zfdBlockItem*>(&m_call)
                                       : nullptr;
  // The body may already be bound when the term fails, so everything is unbound again.
  if ((body != nullptr && !Step(*body, at, end)) || !Step(m_term, at, end)) {
    Unbind();
    return;
  }
  m_selector = selector;
  m_size = static_cast<std::uint32_t>(at - address);
  AcceptRecord(address, end, m_size);
}

const zfdBlockItem* zfdEvalRecordKind1::GetBody() const {
  if (!IsBound()) return nullptr;
  switch (m_selector) {
    case 0: return &m_path;
    case 1: return &m_field;
    case 2: return &m_call;
    default: return nullptr;
  }
}

// True does not promise a body: for a selector above 2 the body item is left unbound and only the
// term is bound. The caller picks a body item that suits the selector.
bool zfdEvalRecordKind1::BindParts(zfdBlockItem& body, zfdBlockItem& term) const {
  if (!IsBound()) {
    body.Unbind();
    term.Unbind();
    return false;
  }
  const zfdBlockItem* own = GetBody();
  if (own != nullptr) {
    body.Bind(m_address + 2, m_end);
  } else {
    body.Unbind();
  }
  // The start comes from the record's own term, so the size of the caller's body item cannot shift
  // it.
  term.Bind(m_term.GetAddress(), m_end);
  return true;
}

// --- kind 2 ---------------------------------------------------------------------

void zfdEvalRecordKind2::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // Cleared first, so a failed Bind leaves no flag, value or term of the record before.
  m_term.Unbind();
  m_flag = 0;
  m_value = 0;
  if (!FitsIn(address, end, 4)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // A non-zero byte 1 announces a term at byte 4, behind the word at bytes 2 and 3.
  if (address[1] != 0) {
    m_term.Bind(address + 4, end);
    if (!m_term.IsBound()) {
      Accept(nullptr, nullptr, 0);
      return;
    }
  }
  m_flag = address[1];
  m_value = zfdReadWord(address + 2);
  // A 6-byte term gives a record of 10 bytes; without the flag it is 4, whatever follows.
  AcceptRecord(address, end, 4 + (m_flag ? std::uint64_t{m_term.GetSize()} : 0));
}

// False means either an unbound record or a bound one without a term; the item is unbound in both
// cases.
bool zfdEvalRecordKind2::BindTerm(zfdBlockItem& item) const {
  if (!IsBound() || m_flag == 0) {
    item.Unbind();
    return false;
  }
  item.Bind(m_term.GetAddress(), m_end);
  return true;
}

// --- kind 4 ---------------------------------------------------------------------

void zfdEvalRecordKind4::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_path.Unbind();
  m_table.Unbind();
  const std::uint8_t* at = FitsIn(address, end, 1) ? address + 1 : nullptr;
  if (at == nullptr || !Step(m_path, at, end) || !Step(m_table, at, end)) {
    // Only the path can be bound here: the table is the last step, so it either failed or was not
    // reached.
    m_path.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  AcceptRecord(address, end, static_cast<std::uint64_t>(at - address));
}

bool zfdEvalRecordKind4::BindParts(zfdBlockItem& first, zfdBlockItem& second) const {
  if (!IsBound()) {
    first.Unbind();
    second.Unbind();
    return false;
  }
  first.Bind(m_path.GetAddress(), m_end);
  second.Bind(m_table.GetAddress(), m_end);
  return true;
}

// --- kind 6 ---------------------------------------------------------------------

void zfdEvalRecordKind6::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_term.Unbind();
  if (!FitsIn(address, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_term.Bind(address + 1, end);
  if (!m_term.IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // The leading byte counts too, so a 9-byte term makes a 10-byte record. The sum is taken in 64
  // bits so that it cannot wrap.
  AcceptRecord(address, end, 1 + std::uint64_t{m_term.GetSize()});
}

bool zfdEvalRecordKind6::BindTerm(zfdBlockItem& item) const {
  if (!IsBound()) {
    item.Unbind();
    return false;
  }
  item.Bind(m_term.GetAddress(), m_end);
  return true;
}

// --- kind 7 ---------------------------------------------------------------------

void zfdEvalRecordKind7::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // A fixed 7 bytes: one leading byte, then words at bytes 1, 3 and 5. If they do not fit, the
  // numbers read as 0.
  if (!AcceptRecord(address, end, 7)) {
    m_numbers[0] = m_numbers[1] = m_numbers[2] = 0;
    return;
  }
  for (int i = 0; i < 3; ++i) m_numbers[i] = zfdReadWord(address + 1 + 2 * i);
}

// --- small items ------------------------------------------------------------------

void zfdWordPairFlag::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  zfdWordPairItem::Bind(address, end);
  // The flag is not read from the bytes; it records whether the pair bound, and goes back to 0
  // when a later Bind fails.
  m_present = IsBound() ? 1 : 0;
}
