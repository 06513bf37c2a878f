/*
 * Reads calculation data from blocks: field lists and other records found by item number, groups
 * of form and field names, and tables of key and result pairs. The two block classes must be
 * opened first; Open checks the stored count against the data size and Close resets the count
 * before releasing the block. A record is then bound inside the data and read in place, so it must
 * not be used after its block is closed. Several lookups halve a range or stop early, which relies
 * on the entries being stored in rising order.
 */
#include "formlib/zfdCalcItemBlocks.h"

#include <cstring>

#include "formlib/littleendian.h"
#include "formlib/status.h"
#include "formlib/zfdFormDef.h"

namespace {
// Bytes taken by each form or field name in a cross-input record.
constexpr std::uint32_t kName = 8;
}  // namespace

// --- 2700, 2800 ---------------------------------------------------------------------

void zfdItemFieldsRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_count = 0;
  if (!Fits(address, end, 2)) {
    zfdBlockItem::Bind(nullptr, nullptr);
    return;
  }
  const std::uint16_t count = zfdLittle::Get16(address);
  // A count of 3 needs 2 + 6 = 8 bytes. The count is kept only when the whole list fits, so
  // GetField can rely on it.
  if (Accept(address, end, 2u + 2u * count)) m_count = count;
}

std::uint16_t zfdItemFieldsRecord::GetField(std::uint16_t i) const {
  return IsBound() && i < m_count ? zfdLittle::Get16(m_address + 2 + 2u * i) : 0;
}

// Binary search over the half-open range from low to high. The field numbers must rise, otherwise
// a number that is present can be missed.
bool zfdItemFieldsRecord::Holds(std::uint16_t field) const {
  std::uint32_t low = 0, high = GetCount();
  while (low < high) {
    const std::uint32_t mid = (low + high) / 2;
    const std::uint16_t v = GetField(static_cast<std::uint16_t>(mid));
    if (v == field) return true;
    if (v < field) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return false;
}

zbsStatus zfdItemKeyedBlock::Open() {
  m_count = 0;
  const zbsStatus status = FetchData();
  if (status != zbs::kOk) return status;
  const std::uint32_t size = GetDataSize();
  // The size test comes first so that the count word can be read and the subtraction cannot wrap.
  // With 14 bytes there is room for (14 - 2) / 4 = 3 entries of item number and offset.
  if (size < 2 || (size - 2) / 4 < zfdLittle::Get16(GetData())) {
    (void)Release();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  m_count = zfdLittle::Get16(GetData());
  return zbs::kOk;
}

zbsStatus zfdItemKeyedBlock::Close() {
  // With the count at 0, Bind answers kNotFound until the block is opened again.
  m_count = 0;
  return Release();
}

zbsStatus zfdItemKeyedBlock::Bind(std::uint16_t item, zfdBlockItem& record) const {
  // Unbinding first keeps a reused record from still showing the previous item when the search
  // fails.
  record.Unbind();
  const std::uint8_t* data = GetData();
  if (data == nullptr || m_count == 0) return zfd::kNotFound;
  // Entries rise by item number: a binary search.
  std::uint32_t low = 0, high = m_count;
  while (low < high) {
    const std::uint32_t mid = (low + high) / 2;
    const std::uint8_t* entry = data + 2 + 4 * mid;
    const std::uint16_t key = zfdLittle::Get16(entry);
    if (key == item) {
      const std::uint16_t offset = zfdLittle::Get16(entry + 2);
      // Offsets count from the start of the block's data, not from the end of the entry table. One
      // at or past the data size would make the record start outside the data.
      if (offset >= GetDataSize()) return zfd::kNotFound;
      record.Bind(data + offset, GetDataEnd());
      return record.IsBound() ? zbs::kOk : zfd::kNotFound;
    }
    if (key < item) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return zfd::kNotFound;
}

// --- 2900 ------------------------------------------------------------------------------

void zfdCrossInputRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_groups = 0;
  m_size = 0;
  if (!Fits(address, end, 2)) {
    zfdBlockItem::Bind(nullptr, nullptr);
    return;
  }
  const std::uint16_t groups = zfdLittle::Get16(address);
  // Groups vary in length, so the total is found by walking them. A group with two fields takes 8
  // + 2 + 16 = 26 bytes; as the only group it makes a record of 28.
  std::uint64_t size = 2;
  for (std::uint16_t g = 0; g < groups; ++g) {
    // Confirms that the name and the count word are present before the count is read. The field
    // names it announces are covered by the next round's check, or by Accept after the last group.
    if (!Fits(address, end, size + kName + 2)) {
      zfdBlockItem::Bind(nullptr, nullptr);
      return;
    }
    size += kName + 2 + std::uint64_t{kName} * zfdLittle::Get16(address + size + kName);
  }
  if (Accept(address, end, size)) {
    m_groups = groups;
    m_size = static_cast<std::uint32_t>(size);
  }
}

// Steps over the preceding groups one by one, since no offsets are stored. It needs no end checks
// because Bind has already measured the same groups.
const std::uint8_t* zfdCrossInputRecord::Group(std::uint16_t position) const {
  if (!IsBound() || position >= m_groups) return nullptr;
  const std::uint8_t* p = m_address + 2;
  for (std::uint16_t g = 0; g < position; ++g) p += kName + 2 + kName * zfdLittle::Get16(p + kName);
  return p;
}

bool zfdCrossInputRecord::FindForm(const zbsId8& form, std::uint16_t* position) const {
  const std::uint8_t* p = IsBound() ? m_address + 2 : nullptr;
  for (std::uint16_t g = 0; g < GetGroupCount(); ++g) {
    const int order = std::memcmp(p, form.GetBytes(), kName);
    if (order == 0) {
      if (position) *position = g;
      return true;
    }
    // The first greater name ends the search, so this relies on names rising in byte order. The
    // caller's position is not written when nothing matches.
    if (order > 0) break;  // groups rise by name
    p += kName + 2 + kName * zfdLittle::Get16(p + kName);
  }
  return false;
}

zbsId8 zfdCrossInputRecord::GetForm(std::uint16_t position) const {
  zbsId8 name;
  if (const std::uint8_t* p = Group(position)) name.SetBytes(p);
  return name;
}

std::uint16_t zfdCrossInputRecord::GetFieldCount(std::uint16_t position) const {
  const std::uint8_t* p = Group(position);
  return p ? zfdLittle::Get16(p + kName) : 0;
}

zbsId8 zfdCrossInputRecord::GetField(std::uint16_t position, std::uint16_t i) const {
  zbsId8 name;
  const std::uint8_t* p = Group(position);
  // An index past the group's field count leaves the name as constructed, just as a position past
  // the groups does.
  if (p != nullptr && i < zfdLittle::Get16(p + kName)) name.SetBytes(p + kName + 2 + kName * i);
  return name;
}

bool zfdCrossInputRecord::HasPair(const zbsId8& form, const zbsId8& field) const {
  std::uint16_t position;
  if (!FindForm(form, &position)) return false;
  // Cannot be null here, because FindForm has just returned a position within the bound record.
  const std::uint8_t* p = Group(position);
  // Field names within a group are searched by halving, so they too must rise in byte order.
  std::uint32_t low = 0, high = zfdLittle::Get16(p + kName);
  while (low < high) {
    const std::uint32_t mid = (low + high) / 2;
    const int order = std::memcmp(p + kName + 2 + kName * mid, field.GetBytes(), kName);
    if (order == 0) return true;
    if (order < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return false;
}

bool zfdCrossInputRecord::NamesTarget(std::uint16_t position, const zfdFormDef& other,
                                      const zfdItemFieldsRecord& targets) const {
  const std::uint16_t count = GetFieldCount(position);
  for (std::uint16_t i = 0; i < count; ++i) {
    // The record stores names but the targets are numbers, so each name is looked up in the other
    // form first. The targets must therefore be numbered by that same form. A result of 0 is
    // passed over and never matched.
    const std::uint16_t number = other.FindFieldIndex(GetField(position, i));
    if (number != 0 && targets.Holds(number)) return true;
  }
  return false;
}

// --- 14000 + n ---------------------------------------------------------------------------

zbsStatus zfdLookupTableBlock::Open() {
  // Both members are set again only after the size check, so GetRow answers false if opening
  // fails.
  m_data = nullptr;
  m_rows = 0;
  const zbsStatus status = FetchData();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  const std::uint32_t size = GetDataSize();
  // Rows of 8 bytes follow a 4-byte header, whose first word is the row count: 3 rows need 4 + 24
  // = 28 bytes. Testing for 4 bytes first keeps the subtraction from wrapping.
  if (size < 4 || size - 4 < 8u * zfdLittle::Get16(data)) {
    (void)Release();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  m_data = data;
  m_rows = zfdLittle::Get16(data);
  return zbs::kOk;
}

zbsStatus zfdLookupTableBlock::Close() {
  m_data = nullptr;
  m_rows = 0;
  return Release();
}

bool zfdLookupTableBlock::GetRow(std::uint16_t i, std::int32_t* key, std::int32_t* result) const {
  // On false neither output is written, so callers must test the result before using them.
  if (m_data == nullptr || i >= m_rows) return false;
  const std::uint8_t* row = m_data + 4 + 8u * i;
  *key = static_cast<std::int32_t>(zfdLittle::Get32(row));
  *result = static_cast<std::int32_t>(zfdLittle::Get32(row + 4));
  return true;
}
