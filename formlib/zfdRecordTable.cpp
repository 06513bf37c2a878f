/*
 * Finds records inside raw table bytes and binds items to them in place. Bind checks the count,
 * and for record tables the index too, against the end of the bytes; the other methods then put
 * the caller's item on one record at a time and let it judge whether the record fits. Each table
 * holds a single walk position, which Next moves, while BindRecord, BindElement and Find leave it
 * alone.
 */
#include "formlib/zfdRecordTable.h"

#include "formlib/bisect.h"
namespace {
bool Fits(const std::uint8_t* address, const std::uint8_t* end, std::uint64_t size) {
  return address != nullptr && end != nullptr && address <= end && static_cast<std::uint64_t>(end - address) >= size;
}
}  // namespace

// --- zfdRecordTable -----------------------------------------------------------

std::uint32_t zfdRecordTable::IndexEntrySize() const {
  switch (m_kind) {
    case kIndex16: return 2;
    case kIndex32: return 4;
    case kTaggedIndex: return 4;
    default: return 0;
  }
}

// The members are cleared first and set only after both checks, so a table that fails is left
// unbound. A kIndex32 table of 3 records needs at least 2 + 3 * 4 = 14 bytes.
void zfdRecordTable::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_address = nullptr;
  m_end = nullptr;
  m_walk = nullptr;
  m_walkIndex = 0;
  if (!Fits(address, end, 2)) return;
  std::uint16_t count = zfdReadWord(address, m_bigEndian);
  // The count and the whole index must lie inside the bytes.
  if (!Fits(address, end, 2 + std::uint64_t{count} * IndexEntrySize())) return;
  m_address = address;
  m_end = end;
  StartWalk();
}

std::uint16_t zfdRecordTable::GetCount() const { return m_address ? zfdReadWord(m_address, m_bigEndian) : 0; }

std::uint32_t zfdRecordTable::IndexOffset(std::uint16_t n) const {
  const std::uint8_t* entry = m_address + 2 + std::uint32_t{n} * IndexEntrySize();
  switch (m_kind) {
    case kIndex16: return zfdReadWord(entry, m_bigEndian);
    case kIndex32: return zfdReadLong(entry, m_bigEndian);
    case kTaggedIndex: return zfdReadWord(entry + 2, m_bigEndian);
    default: return 0;
  }
}

void zfdRecordTable::BindRecord(std::uint16_t n, zfdBlockItem& item) const {
  if (!m_address || n >= GetCount()) {
    item.Unbind();
    return;
  }
  if (m_kind == kPlain) {
    const std::uint8_t* at = FirstRecord();
    for (std::uint16_t i = 0;; ++i) {
      item.Bind(at, m_end);
      if (!item.IsBound() || i == n) return;
      at += item.GetSize();
    }
  }
  if (IndexEntrySize() == 0) {
    item.Unbind();
    return;
  }
  std::uint32_t offset = IndexOffset(n);
  // An offset equal to the length passes this test; the item is then bound at the end itself and
  // has to refuse for lack of bytes.
  if (offset > static_cast<std::uint64_t>(m_end - m_address)) {
    item.Unbind();
    return;
  }
  item.Bind(m_address + offset, m_end);
}

void zfdRecordTable::StartWalk() {
  m_walkIndex = 0;
  m_walk = m_address ? FirstRecord() : nullptr;
}

// The walk steps by record size and ignores the index, even in indexed tables, so it relies on the
// records lying in order without gaps.
int zfdRecordTable::Next(zfdBlockItem& item) {
  if (!m_address || m_walkIndex >= GetCount()) return 0;
  item.Bind(m_walk, m_end);
  if (!item.IsBound()) {
    // A record that does not fit ends the walk for good.
    m_walkIndex = GetCount();
    return 0;
  }
  m_walk += item.GetSize();
  ++m_walkIndex;
  return 1;
}

// Two records of 3 and 5 bytes give 10 in a plain table and 14 with kIndex16.
std::uint32_t zfdRecordTable::GetSize(zfdBlockItem& item) {
  if (!m_address || GetCount() == 0) return 2;
  std::uint32_t size = 2 + std::uint32_t{GetCount()} * IndexEntrySize();
  const std::uint8_t* at = FirstRecord();
  for (std::uint16_t i = 0; i < GetCount(); ++i) {
    item.Bind(at, m_end);
    if (!item.IsBound()) break;
    size += item.GetSize();
    at += item.GetSize();
  }
  return size;
}

int zfdRecordTable::Find(const zfdBlockItem& key, zfdBlockItem& record, std::uint16_t* index) const {
  if (!m_address) return 0;
  std::uint16_t count = GetCount();
  // A sorted plain table takes the linear path too, since a binary search needs the index to jump
  // to a record. The probe compares record with key, the reverse of the linear walk, so an item's
  // Compare has to work from either side.
  if (m_sorted && m_kind != kPlain) {
    auto probe = [&](std::uint16_t i, int* order) {
      BindRecord(i, record);
      if (record.IsBound()) *order = record.Compare(&key);
      return record.IsBound();
    };
    return zfdBisect(count, probe, index) == zfdBisectResult::kFound ? 1 : 0;
  }
  const std::uint8_t* at = FirstRecord();
  for (std::uint16_t i = 0; i < count; ++i) {
    record.Bind(at, m_end);
    if (!record.IsBound()) return 0;
    if (key.Compare(&record) == 0) {
      if (index) *index = i;
      return 1;
    }
    at += record.GetSize();
  }
  return 0;
}

// --- zfdFixedTable -------------------------------------------------------------

void zfdFixedTable::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // Only the count word is checked here, because the element size is known only from the item
  // passed later; BindElement checks the elements.
  m_walkIndex = 0;
  if (!Fits(address, end, 2)) {
    m_address = nullptr;
    m_end = nullptr;
    return;
  }
  m_address = address;
  m_end = end;
}

std::uint16_t zfdFixedTable::GetCount() const { return m_address ? zfdReadWord(m_address, m_bigEndian) : 0; }

std::uint32_t zfdFixedTable::GetSize(zfdBlockItem& item) { return std::uint32_t{GetCount()} * item.GetSize() + 2; }

void zfdFixedTable::BindElement(std::uint16_t n, zfdBlockItem& item) const {
  if (!m_address || n >= GetCount()) {
    item.Unbind();
    return;
  }
  // The item must report its size before it is bound, so the elements share one fixed size.
  // Element 3 of 8-byte elements lies at 2 + 3 * 8 = 26.
  std::uint64_t offset = 2 + std::uint64_t{n} * item.GetSize();
  if (offset > static_cast<std::uint64_t>(m_end - m_address)) {
    item.Unbind();
    return;
  }
  item.Bind(m_address + offset, m_end);
}

int zfdFixedTable::Next(zfdBlockItem& item) {
  if (m_walkIndex >= GetCount()) return 0;
  BindElement(m_walkIndex, item);
  if (!item.IsBound()) {
    // Moving the index to the count makes later calls answer 0 until the walk is reset.
    m_walkIndex = GetCount();
    return 0;
  }
  ++m_walkIndex;
  return 1;
}

int zfdFixedTable::Find(const zfdBlockItem& key, zfdBlockItem& element, std::uint16_t* index) const {
  std::uint16_t count = GetCount();
  if (!m_sorted) {
    for (std::uint16_t i = 0; i < count; ++i) {
      BindElement(i, element);
      if (!element.IsBound()) return 0;
      if (key.Compare(&element) == 0) {
        if (index) *index = i;
        return 1;
      }
    }
    return 0;
  }
  auto probe = [&](std::uint16_t i, int* order) {
    BindElement(i, element);
    if (element.IsBound()) *order = element.Compare(&key);
    return element.IsBound();
  };
  return zfdBisect(count, probe, index) == zfdBisectResult::kFound ? 1 : 0;
}
