/*
 * Walks a block of variable-length records that begin with a kind byte, and binds the record types
 * laid over them. Bind settles the block's form and end; the caller then looks at the kind with
 * ReadKind, picks a record object and passes it to Next, which binds it and steps on by its size.
 * The walker keeps its own position and index apart from the base table's walk.
 */
#include "formlib/zfdRecordWalker.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formlib/bounds.h"
#include "foundation/alloc.h"

namespace {

constexpr std::uint16_t kLongFormMark = 0xFFFF;

using zfdBounds::FitsIn;

}  // namespace

// --- zfdRecordWalker -------------------------------------------------------------

void zfdRecordWalker::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_blockEnd = m_pos = nullptr;
  m_length = m_index = 0;
  m_long = false;
  // Assigning a fresh table unbinds the base part, so an early return leaves nothing of the last
  // block.
  zfdRecordTable::operator=(zfdRecordTable(kPlain, false, false));
  if (!FitsIn(address, end, 2)) return;
  const std::uint16_t first = zfdReadWord(address);
  const bool longForm = first == kLongFormMark;
  if (longForm && !FitsIn(address, end, 4)) return;
  const std::uint16_t length = longForm ? zfdReadWord(address + 2) : first;
  const std::uint8_t* count = address + (longForm ? 4 : 2);
  // The length covers the record count at least, and lies inside the bytes.
  if (length < 2 || !FitsIn(count, end, length)) return;
  // The kind has to be set before the base Bind, which sizes the index by it. With length 10, a
  // short block has its count at offset 2 and ends at 12; a long one has them at 4 and 14.
  zfdRecordTable::operator=(zfdRecordTable(longForm ? kIndex16 : kPlain, false, false));
  zfdRecordTable::Bind(count, count + length);
  if (!IsBound()) return;
  m_blockEnd = count + length;
  m_length = length;
  m_long = longForm;
  Rewind();
}

std::uint32_t zfdRecordWalker::GetBlockSize() const {
  if (!IsBound()) return 0;
  return std::uint32_t{m_length} + (m_long ? 4 : 2);
}

const std::uint8_t* zfdRecordWalker::FirstRecord() const {
  return GetAddress() + 2 + std::uint32_t{GetCount()} * IndexEntrySize();
}

void zfdRecordWalker::Rewind() {
  m_index = 0;
  m_pos = IsBound() ? FirstRecord() : nullptr;
}

void zfdRecordWalker::Skip(std::uint16_t n) {
  Rewind();
  if (m_pos == nullptr) return;
  // A value from GetOffset leads back to the same place; one past the end is cut to the end, where
  // ReadKind answers false.
  m_pos += std::min<std::ptrdiff_t>(n, m_blockEnd - m_pos);
}

std::uint16_t zfdRecordWalker::GetOffset() const {
  return m_pos ? static_cast<std::uint16_t>(m_pos - FirstRecord()) : 0;
}

bool zfdRecordWalker::ReadKind(std::uint8_t* kind) const {
  if (m_pos == nullptr || m_pos >= m_blockEnd) return false;
  *kind = *m_pos;
  return true;
}

bool zfdRecordWalker::Next(zfdBlockItem& item) {
  if (m_pos == nullptr || m_index >= GetCount()) return false;
  item.Bind(m_pos, m_blockEnd);
  if (!item.IsBound()) {
    // A record that does not fit ends the walk: nothing after it can be
    // found by size.
    m_pos = m_blockEnd;
    m_index = GetCount();
    return false;
  }
  m_pos += std::min<std::ptrdiff_t>(item.GetSize(), m_blockEnd - m_pos);
  ++m_index;
  return true;
}

// --- records ----------------------------------------------------------------------

bool zfdKindedRecord::AcceptRecord(const std::uint8_t* address, const std::uint8_t* end, std::uint64_t size) {
  if (!Accept(address, end, size)) return false;
  // The byte read replaces the kind given to the constructor.
  m_kind = address[0];
  return true;
}

void zfdKindedRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) { AcceptRecord(address, end, 1); }

void zfdTwoTextTableItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_size = 1;
  m_second.Unbind();
  m_table.Unbind();
  m_first.Bind(FitsIn(address, end, 2) ? address + 2 : nullptr, end);
  if (m_first.IsBound()) m_second.Bind(address + 2 + m_first.GetSize(), end);
  const std::uint8_t* table = m_second.IsBound() ? m_second.GetAddress() + m_second.GetSize() : nullptr;
  zfdCodeTerm term;
  std::uint32_t tableSize = 0;
  if (table == nullptr || !zfdMeasureTable(table, end, zfdRecordTable::kPlain, term, &tableSize)) {
    m_first.Unbind();
    m_second.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_table.Bind(table, end);
  // Texts of 4 and 6 bytes put the table at 2 + 4 + 6 = 12, and a 20-byte table then makes the
  // size 32.
  m_size = static_cast<std::uint32_t>(table - address) + tableSize;
  AcceptRecord(address, end, m_size);
}

zbsStatus zfdTwoTextTableItem::GetTexts(zbsString& first, zbsString& second) const {
  const zbsStatus status = m_first.AssignTo(first);
  if (status != zbs::kOk) return status;
  return m_second.AssignTo(second);
}

void zfdPathListRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_tableSize = 0;
  m_table.Unbind();
  if (!FitsIn(address, end, 2)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  if (address[1] != 0) {
    zfdTermTableBody path;
    if (!zfdMeasureTable(address + 2, end, zfdRecordTable::kIndex16, path, &m_tableSize)) {
      m_tableSize = 0;
      Accept(nullptr, nullptr, 0);
      return;
    }
    m_table.Bind(address + 2, end);
  }
  AcceptRecord(address, end, 2 + std::uint64_t{m_tableSize});
}

zbsStatus zfdPathListRecord::BindPath(std::uint16_t n, zfdBlockItem& item) const {
  if (!IsBound() || m_address[1] == 0) {
    item.Unbind();
    return zbs::kBadArgument;
  }
  // An n past the table's count still answers kOk but leaves the item unbound, so callers have to
  // test the item as well.
  m_table.BindRecord(n, item);
  return zbs::kOk;
}

void zfdTextTermRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // New items replace the old ones, so pointers taken from GetTextBody and GetTerm are dead after
  // the next Bind. A new term is also still unbound when the text fails, which the single test of
  // m_term below relies on.
  m_text = zbs::New<zfdTextTermBody>(nullptr);
  m_term = zbs::New<zfdCodeTerm>(nullptr);
  if (!m_text || !m_term || !FitsIn(address, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_text->Bind(address + 1, end);
  if (m_text->IsBound()) m_term->Bind(address + 1 + m_text->GetSize(), end);
  if (!m_term->IsBound()) {
    m_text->Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  AcceptRecord(address, end, GetSize());
}

// The pointers are null before the first Bind, and the size is then 1. A 7-byte text body and a
// 5-byte term give 1 + 7 + 5 = 13.
std::uint32_t zfdTextTermRecord::GetSize() const {
  std::uint32_t size = 1;
  if (m_text && m_text->IsBound()) size += m_text->GetSize();
  if (m_term && m_term->IsBound()) size += m_term->GetSize();
  return size;
}
