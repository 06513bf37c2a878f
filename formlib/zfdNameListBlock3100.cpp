/*
 * Reads names, texts and nested name tables in place from the bytes of a form definition's blocks.
 * Items check the sizes found in the data against the end before they count as bound, and the
 * lookups and getters answer with nothing while unbound. A block must be open during a lookup,
 * because the bound items point into its data.
 */
#include "formlib/zfdNameListBlock3100.h"

#include "formlib/status.h"

// --- 3100 ---------------------------------------------------------------------------

zbsStatus zfdNameListBlock3100::Open() {
  const zbsStatus status = zfdFixedTableBlock::Open();
  // Null doubles as the sign that the block is not open, which GetName and Find test.
  m_data = status == zbs::kOk ? GetData() : nullptr;
  return status;
}

zbsStatus zfdNameListBlock3100::Close() {
  m_data = nullptr;
  return zfdFixedTableBlock::Close();
}

const char* zfdNameListBlock3100::GetName(std::uint16_t n) const {
  if (m_data == nullptr || n >= GetRecordCount()) return nullptr;
  // The names follow the 16-bit count, so name 3 starts at byte 26. The 64-bit sum cannot wrap
  // before the comparison with the block's size.
  const std::uint64_t at = 2 + 8 * std::uint64_t{n};
  if (at + 8 > GetDataSize()) return nullptr;
  return reinterpret_cast<const char*>(m_data + at);
}

bool zfdNameListBlock3100::Find(const zbsId8& name, std::uint16_t* index) const {
  if (m_data == nullptr) return false;
  const zfdNameItem key(name, 0);
  zfdNameItem element;
  std::uint16_t found = 0;
  if (!zfdFixedTableBlock::Find(key, element, &found)) return false;
  if (index) *index = found;
  return true;
}

// --- 3105 ---------------------------------------------------------------------------

void zfdKeyedNameText::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_key = 0;
  // The 11 fixed bytes are checked first because the length byte at 10 is among them; a text of 5
  // characters then needs 16 bytes in all.
  if (!Fits(address, end, 11) || !Accept(address, end, 11u + address[10])) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_key = zfdReadWord(address, m_bigEndian);
}

void zfdKeyedNameText::GetNameAndText(zbsId8* name, zfdCountedText& text) const {
  if (!IsBound()) {
    if (name) name->Clear();
    text.Unbind();
    return;
  }
  if (name) name->SetBytes(m_address + 2);
  // The end passed is that of this record, so the text cannot run into the next one.
  text.Bind(m_address + 10, m_address + GetSize());
}

zbsStatus zfdKeyedNameText::GetText(zbsString& text) const {
  if (!IsBound()) return text.SetText("");
  return text.SetText(reinterpret_cast<const char*>(m_address + 11), m_address[10]);
}

// --- 3110 ---------------------------------------------------------------------------

void zfdBytePairItem::GetBytes(std::uint8_t* first, std::uint8_t* second) const {
  if (first) *first = IsBound() ? m_address[0] : 0;
  if (second) *second = IsBound() ? m_address[1] : 0;
}

void zfdNamedWordList::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  zfdKeyTextItem::Bind(address, end);
  m_pairs.Unbind();
  if (!IsBound()) return;
  const std::uint8_t* table = address + 1 + GetLength();
  // The count word must fit before it is read. Three pairs then need 2 + 6 = 8 bytes.
  if (!Fits(table, end, 2) || !Fits(table, end, 2 + 2 * std::uint64_t{zfdReadWord(table)})) {
    Unbind();
    return;
  }
  m_pairs.Bind(table, end);
}

void zfdNamedWordListTable::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  zfdKeyTextItem::Bind(address, end);
  m_lists.Unbind();
  m_size = 0;
  if (!IsBound()) return;
  m_lists.Bind(address + 1 + GetLength(), end);
  // Every list must be readable for the table to count as present.
  zfdNamedWordList list;
  // A walk that stops short of the table's count shows an unreadable list, and the whole item is
  // then unbound.
  std::uint16_t walked = 0;
  m_lists.StartWalk();
  while (m_lists.Next(list)) ++walked;
  if (!m_lists.IsBound() || walked != m_lists.GetCount()) {
    m_lists.Unbind();
    Unbind();
    return;
  }
  // Taken after the walk, once the lists are known to be readable; the leading 1 is the name's
  // length byte.
  m_size = 1u + GetLength() + m_lists.GetSize(list);
  if (!Fits(address, end, m_size)) {
    m_lists.Unbind();
    Unbind();
  }
}

bool zfdNamedWordListTable::Find(const zbsId8& name, zfdNamedWordList& list) const {
  if (!IsBound()) return false;
  const zfdKeyItem key(name);
  return m_lists.Find(key, list, nullptr) != 0;
}

zbsStatus zfdNameIndexBlock3110::Open() {
  m_tables.Unbind();
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) return zfd::kNoData;
  // From here on a failure closes the block again before returning.
  if (GetDataSize() < 2) {
    (void)Close();  // the failure above is what is reported
    return zbs::kCorrupt;
  }
  if (zfdReadWord(data) != kVersion) {
    (void)Close();  // the failure above is what is reported
    return zfd::kBadVersion;
  }
  m_tables.Bind(data + 2, GetDataEnd());
  if (!m_tables.IsBound()) {
    (void)Close();  // the failure above is what is reported
    return zbs::kCorrupt;
  }
  return zbs::kOk;
}

zbsStatus zfdNameIndexBlock3110::Close() {
  // Unbound before the release, so the table does not keep pointing into data that was given back.
  m_tables.Unbind();
  return Release();
}

bool zfdNameIndexBlock3110::FindList(const zbsId8& name, zfdNamedWordListTable& table) const {
  if (!m_tables.IsBound()) return false;
  const zfdKeyItem key(name);
  return m_tables.Find(key, table, nullptr) != 0;
}
