/*
 * Finds records by a 16-bit key, serves a word list whose opens nest, and loads key items from
 * block bytes. Both Find methods wrap the caller's item in a zfdKeyedItem, so trying a record also
 * binds that item and a hit needs no second bind; a miss unbinds it. The word list holds its block
 * from the first open to the last close.
 */
#include "formlib/zfdKeyedRecordBlock.h"

#include "formlib/bisect.h"
#include "formlib/status.h"
#include "formlib/zfdFormDef.h"

void zfdKeyedItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Fits(address, end, 2)) {
    m_item.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  // GetKey means something only while the record is bound: a failed bind keeps whatever key was
  // read last.
  m_key = zfdReadWord(address);
  m_item.Bind(address + 2, end);
  if (!m_item.IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // Summed in 64 bits so that a huge item size cannot wrap to a small one; an item of 7 bytes
  // gives 9.
  Accept(address, end, 2 + std::uint64_t{m_item.GetSize()});
}

zbsStatus zfdIndexedTextBlock::Find(std::uint16_t key, zfdBlockItem& item) const {
  const zfdRecordTable& table = GetTable();
  const std::uint16_t count = table.GetCount();
  zfdKeyedItem record(item);
  if (table.IndexEntrySize() != 0) {
    auto probe = [&](std::uint16_t i, int* order) {
      table.BindRecord(i, record);
      if (record.IsBound()) *order = zfdOrderOf(record.GetKey(), key);
      return record.IsBound();
    };
    const zfdBisectResult result = zfdBisect(count, probe);
    // The item is left as the last probe bound it, so a hit relies on the bisection ending on the
    // matching record.
    if (result == zfdBisectResult::kFound) return zbs::kOk;
    if (result == zfdBisectResult::kFailed) return zbs::kCorrupt;
    item.Unbind();
    return zfd::kNotFound;
  }
  // A plain table: walk from the first record to the first key not below
  // the sought one.
  const std::uint8_t* at = table.GetAddress() ? table.GetAddress() + 2 : nullptr;
  for (std::uint16_t i = 0; i < count; ++i) {
    record.Bind(at, table.GetEnd());
    if (!record.IsBound()) return zbs::kCorrupt;
    // Rising key order allows the early stop: with keys 3, 7 and 12, a search for 5 ends at 7
    // without reading 12.
    if (record.GetKey() >= key) {
      if (record.GetKey() == key) return zbs::kOk;
      break;
    }
    at += record.GetSize();
  }
  item.Unbind();
  return zfd::kNotFound;
}

zbsStatus zfdKeyedRecordBlock::Find(std::uint16_t key, zfdBlockItem& item) const {
  zfdKeyedItem record(item);
  auto probe = [&](std::uint16_t i, int* order) {
    BindElement(i, record);
    if (record.IsBound()) *order = zfdOrderOf(record.GetKey(), key);
    return record.IsBound();
  };
  const zfdBisectResult result = zfdBisect(GetRecordCount(), probe);
  if (result == zfdBisectResult::kFound) return zbs::kOk;
  if (result == zfdBisectResult::kFailed) return zbs::kCorrupt;
  item.Unbind();
  return zfd::kNotFound;
}

// --- block 1510 --------------------------------------------------------------------------

zfdWordListBlock::zfdWordListBlock(zfdFormDef* form) : zfdDataBlock(form, 1510), m_form(form) {}

zfdWordListBlock::~zfdWordListBlock() {
  while (m_opens) (void)Close();  // giving back a held block cannot fail
}

zbsStatus zfdWordListBlock::Open() {
  if (m_opens == 0) {
    zbsStatus status = Fetch();
    if (status == zfd::kNoBlock) {
      // Only forms with tables need the word list.
      if (m_form == nullptr) return status;
      zbsStatus locked = m_form->Lock();
      const std::uint16_t tables = locked == zbs::kOk ? m_form->GetTableDirectory().GetCount() : 0;
      if (locked == zbs::kOk) (void)m_form->Unlock();  // giving back a held lock cannot fail
      if (locked != zbs::kOk) return locked;
      if (tables != 0) return zfd::kNoBlock;
      // The open succeeds with nothing held, so GetWordCount gives 0 and Close skips Release.
      m_fetched = false;
    } else if (status != zbs::kOk) {
      return status;
    } else {
      const std::uint32_t size = GetDataSize();
      // Testing for a size below 2 first keeps size - 2 from wrapping. With 3 words, 8 bytes pass,
      // while 7 give (7 - 2) / 2 = 2 and fail. The block is released here because m_opens is still
      // 0, so no Close would do it.
      if (size < 2 || (size - 2) / 2 < zfdReadWord(GetData())) {
        (void)Release();  // giving back a held block cannot fail
        return size < 2 ? zfd::kNoData : zbs::kCorrupt;
      }
      m_fetched = true;
    }
  }
  ++m_opens;
  return zbs::kOk;
}

zbsStatus zfdWordListBlock::Close() {
  if (m_opens == 0) return zbs::kOk;
  if (--m_opens == 0 && m_fetched) {
    m_fetched = false;
    return Release();
  }
  return zbs::kOk;
}

std::uint16_t zfdWordListBlock::GetWordCount() const {
  return m_opens && m_fetched ? zfdReadWord(GetData()) : 0;
}

std::uint16_t zfdWordListBlock::GetWord(std::uint16_t n) const {
  const std::uint16_t count = GetWordCount();
  if (n == 0) return count;
  if (n > count) return 0;
  // The count fills bytes 0 and 1, so word 1 starts at byte 2 and word 3 at byte 6.
  return zfdReadWord(GetData() + 2 * n);
}

// --- key items ------------------------------------------------------------------------------

void zfdKeyPairItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, 16)) return;
  m_first.SetBytes(address);
  m_second.SetBytes(address + 8);
}

void zfdKeyItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (Accept(address, end, 8)) m_key.SetBytes(address);
}

int zfdKeyItem::Compare(const zbsObject* other) const {
  const auto* item = dynamic_cast<const zfdKeyItem*>(other);
  if (item == nullptr) return 1;
  return m_key.Compare(item->m_key);
}

void zfdKeyTextItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Fits(address, end, 1) || !Accept(address, end, 1u + address[0])) {
    m_length = 0;
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_length = address[0];
  char text[9] = {};
  // At most eight characters go into nine zeroed bytes, so the text stays terminated; a length of
  // 11 still makes the item 12 bytes long.
  for (std::uint8_t i = 0; i < m_length && i < 8; ++i) text[i] = static_cast<char>(address[1 + i]);
  m_key.Set(text);
}
