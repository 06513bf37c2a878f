/*
 * Binds small reader objects to elements inside a block's bytes and answers their size and
 * contents. Each Bind checks the element against the end of the readable bytes before it records
 * the address, and a failed check leaves the item unbound with its defaults. Composite items bind
 * their parts in order, using the size of one part to find the next. Counted texts and word lists
 * still read from the block after Bind, so its bytes must outlive them, while the fixed word and
 * value records keep copies.
 */
#include "formlib/zfdBlockItem.h"

#include <cstring>

#include "formlib/zfdRecordTable.h"

namespace {
int Sign(int difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }
}  // namespace

void zfdBlockItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // An address equal to the end is accepted here: it binds to an empty range. Overrides that need
  // bytes check for them through Fits or Accept.
  if (address == nullptr || end == nullptr || address > end) {
    m_address = nullptr;
    m_end = nullptr;
    return;
  }
  m_address = address;
  m_end = end;
}

bool zfdBlockItem::Accept(const std::uint8_t* address, const std::uint8_t* end, std::uint64_t size) {
  // The size is 64 bits wide, so callers can add a header to a stored count without the sum
  // wrapping before this comparison.
  if (!Fits(address, end, size)) {
    m_address = nullptr;
    m_end = nullptr;
    return false;
  }
  m_address = address;
  m_end = end;
  return true;
}

// --- zfdCountedText ---------------------------------------------------------

void zfdCountedText::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // Resetting first means that each early return below leaves length 0 and size 1, the answers of
  // an unbound text.
  m_length = 0;
  m_prefix = 1;
  if (!Fits(address, end, 1)) {
    // A null address makes Accept fail and clear both pointers. Unbind would not do here, because
    // it calls this same override again and would recurse without end.
    Accept(nullptr, nullptr, 0);
    return;
  }
  std::uint16_t length = address[0];
  std::uint8_t prefix = 1;
  // 255 is an escape, not a length. The bytes FF 2C 01 announce 300 characters starting at offset
  // 3, so the element takes 303 bytes; a text of 254 characters still uses the short form.
  if (length == 255) {
    if (!Fits(address, end, 3)) {
      Accept(nullptr, nullptr, 0);
      return;
    }
    length = zfdReadWord(address + 1);
    prefix = 3;
  }
  if (Accept(address, end, std::uint64_t{prefix} + length)) {
    m_length = length;
    m_prefix = prefix;
  }
}

std::uint32_t zfdCountedText::GetSize() const { return IsBound() ? std::uint32_t{m_prefix} + m_length : 1; }

const char* zfdCountedText::GetText() const {
  return IsBound() ? reinterpret_cast<const char*>(m_address + m_prefix) : nullptr;
}

void zfdCountedText::CopyOut(char* buffer) const {
  if (IsBound()) std::memcpy(buffer, m_address + m_prefix, m_length);
  buffer[IsBound() ? m_length : 0] = 0;
}

zbsStatus zfdCountedText::AssignTo(zbsString& string) const {
  if (!IsBound()) {
    string.Empty();
    return zbs::kOk;
  }
  // The length is passed along because the block stores no terminating zero after the characters.
  return string.SetText(GetText(), m_length);
}

// --- small records ------------------------------------------------------------

void zfdTwoKeyRecord::GetKeys(zbsId8* first, zbsId8* second) const {
  if (!IsBound()) {
    if (first) first->Clear();
    if (second) second->Clear();
    return;
  }
  if (first) first->SetBytes(m_address);
  if (second) second->SetBytes(m_address + 8);
}

// Keys and text are bound together or not at all: when either part does not fit, the other is
// unbound too, so a caller never sees half a record.
void zfdKeyPairTextRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_keys.Bind(address, end);
  if (!m_keys.IsBound()) {
    m_text.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_text.Bind(address + 16, end);
  if (!m_text.IsBound()) {
    m_keys.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  // GetSize adds the bound text's size to the 16 key bytes, so this call has to follow the binding
  // of the text.
  Accept(address, end, GetSize());
}

void zfdTextPairItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_first.Bind(address, end);
  // An unbound first text hands a null address on, which unbinds the second as well. The single
  // check below therefore covers a failure of either one.
  m_second.Bind(m_first.IsBound() ? address + m_first.GetSize() : nullptr, end);
  if (!m_second.IsBound()) {
    m_first.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  Accept(address, end, GetSize());
}

void zfdTextTableItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_size = 2;
  zfdRecordTable table(zfdRecordTable::kPlain, false, false);
  table.Bind(address, end);
  if (!table.IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // Every text must be there for the table to count as present.
  zfdCountedText text;
  std::uint16_t walked = 0;
  table.StartWalk();
  while (table.Next(text)) ++walked;
  // A walk that stops short of the stored count means a text did not fit, and the whole table is
  // then refused.
  if (walked != table.GetCount()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_size = table.GetSize(text);
  Accept(address, end, m_size);
}

zbsStatus zfdTextTableItem::BindTable(zfdRecordTable& table) const {
  if (!IsBound()) return zbs::kNoMemory;
  table.Bind(m_address, m_end);
  return zbs::kOk;
}

void zfdPlainWordItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // The value is copied, so GetValue does not read the block again; a failed Bind resets it to 0.
  m_value = Accept(address, end, 2) ? zfdReadWord(address) : 0;
}

void zfdWordPairItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (Accept(address, end, 4)) {
    m_first = zfdReadWord(address);
    m_second = zfdReadWord(address + 2);
  } else {
    m_first = m_second = 0;
  }
}

int zfdWordPairKey::Compare(const zbsObject* other) const {
  auto* pair = dynamic_cast<const zfdWordPairItem*>(other);
  if (pair == nullptr) return zbsObject::Compare(other);
  // Subtracting as int keeps the sign right over the full 16-bit range: 1 against 65535 gives
  // -65534, hence -1. Pairs with equal first values compare as equal whatever their second values
  // are.
  return Sign(int{m_first} - int{pair->GetFirst()});
}

void zfdWordTripleItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (Accept(address, end, 6)) {
    for (int i = 0; i < 3; ++i) m_values[i] = zfdReadWord(address + 2 * i);
  } else {
    m_values[0] = m_values[1] = m_values[2] = 0;
  }
}

int zfdWordTripleItem::Compare(const zbsObject* other) const {
  auto* triple = dynamic_cast<const zfdWordTripleItem*>(other);
  if (triple == nullptr) return zbsObject::Compare(other);
  int d = int{m_values[0]} - int{triple->GetValue(0)};
  // The second value decides only a tie in the first. The third takes no part, so (1, 2, 3) and
  // (1, 2, 9) compare as equal.
  if (d == 0) d = int{m_values[1]} - int{triple->GetValue(1)};
  return Sign(d);
}

int zfdWordTripleKey::Compare(const zbsObject* other) const {
  auto* triple = dynamic_cast<const zfdWordTripleItem*>(other);
  if (triple == nullptr) return zbsObject::Compare(other);
  return Sign(int{m_values[0]} - int{triple->GetValue(0)});
}

void zfdWordListRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_value = 0;
  m_count = 0;
  if (!Fits(address, end, 4)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  std::uint16_t count = zfdReadWord(address + 2);
  // The count word has been read but is not yet trusted: a count of 3 needs 4 + 6 = 10 bytes.
  // Value and count stay 0 unless the whole list fits.
  if (Accept(address, end, 4 + 2 * std::uint64_t{count})) {
    m_value = zfdReadWord(address);
    m_count = count;
  }
}

std::uint32_t zfdWordListRecord::GetSize() const { return 2 + 2 + 2 * std::uint32_t{m_count}; }

std::uint16_t zfdWordListRecord::GetAt(std::uint16_t n) const {
  // The count is 0 while unbound, so this test also keeps the null address from being read.
  return n < m_count ? zfdReadWord(m_address + 4 + 2 * std::uint32_t{n}) : 0;
}

void zfdOptionalValuesRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (Accept(address, end, 12)) {
    m_a = static_cast<std::int32_t>(zfdReadLong(address));
    m_b = static_cast<std::int32_t>(zfdReadLong(address + 4));
    m_c = static_cast<std::int16_t>(zfdReadWord(address + 8));
    // The mask is stored last, at offset 10, and decides which of the three values the getters
    // report. Clearing it on failure makes them all absent.
    m_present = zfdReadWord(address + 10);
  } else {
    m_a = m_b = 0;
    m_c = 0;
    m_present = 0;
  }
}

int zfdOptionalValuesRecord::GetA(std::int32_t* value) const {
  // When the bit is clear the caller's variable is left untouched, so the return value must be
  // checked before using it. GetB and GetC work the same way.
  if (!(m_present & 1u)) return 0;
  *value = m_a;
  return 1;
}

int zfdOptionalValuesRecord::GetB(std::int32_t* value) const {
  if (!(m_present & 2u)) return 0;
  *value = m_b;
  return 1;
}

int zfdOptionalValuesRecord::GetC(std::int16_t* value) const {
  if (!(m_present & 4u)) return 0;
  *value = m_c;
  return 1;
}
