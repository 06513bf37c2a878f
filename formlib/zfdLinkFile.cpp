/*
 * Turns link entries into the bytes of a link file and reads them back. The builder collects items
 * and sorted links, and the encoder lays out header, index and entries in one buffer. For reading,
 * Open checks the header and index, Lookup loads one entry on first use, and Lock checks that
 * entry before the getters decode values straight from its bytes. The getters rely on offsets that
 * Lock finds, so the order is Open, Lookup, Lock, getters, Unlock. Entries belong to the index, so
 * closing the file ends every pointer Lookup gave out.
 */
#include "formlib/zfdLinkFile.h"

#include <algorithm>
#include <cstring>

#include "foundation/zbsPath.h"
#include "formlib/littleendian.h"

namespace {

// Byte widths of the stored records: header 2+4+2, index record 8+4+4, item 8+2+1, link 2+2+2+1+2.
// The encoders write field by field and the readers use fixed offsets, so a changed width must be
// followed in both.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kIndexRecordSize = 16;
constexpr std::size_t kItemSize = 11;
constexpr std::size_t kLinkSize = 9;

// Low byte first, so the signature 0xFEDC is stored as DC FE.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

bool zfdLinkBefore(const zfdLink& a, const zfdLink& b) {
  if (a.field != b.field) return a.field < b.field;
  const bool aFirst = (a.flag & 1) != 0, bFirst = (b.flag & 1) != 0;
  if (aFirst != bFirst) return aFirst;
  if (a.item != b.item) return a.item < b.item;
  return a.sourceField < b.sourceField;
}

// --- entries -------------------------------------------------------------------------------

zbsStatus zfdLinkEntry::Lock() {
  // The full check runs on the first lock only; the bytes do not change afterwards, so later locks
  // just count.
  if (m_bytes.empty()) return zbs::kNullItem;
  if (!m_checked) {
    const std::uint8_t* p = m_bytes.data();
    const std::size_t size = m_bytes.size();
    std::size_t at = 0;
    // Reads a 16-bit count at the current position, stores where its elements start and steps past
    // them; -1 when they do not fit. Dividing the remaining bytes avoids a large product: with 25
    // bytes left and 11-byte items two fit, so a count of 3 is refused.
    auto count = [&](std::size_t element, std::size_t* start) -> long {
      if (size - at < 2) return -1;
      const std::uint16_t n = zfdLittle::Get16(p + at);
      at += 2;
      *start = at;
      if ((size - at) / element < n) return -1;
      at += n * element;
      return n;
    };
    std::size_t itemsAt = 0;
    const long items = count(kItemSize, &itemsAt);
    // The three tables follow one another, so each can be located only after the one before it; a
    // failure carries through as -1 to the single test below.
    const long fields = items < 0 ? -1 : count(2, &m_mapAt);
    const long links = fields < 0 ? -1 : count(kLinkSize, &m_linksAt);
    if (links < 0) return zbs::kCorrupt;
    // The map must rise and stay within the links, and every link must name
    // an item of the entry.
    std::uint16_t previous = 0;
    // Equal neighbours are allowed, for a field without links. A rising map keeps the subtraction
    // in GetLinkCountOfField from going below zero.
    for (long f = 0; f < fields; ++f) {
      const std::uint16_t first = zfdLittle::Get16(p + m_mapAt + 2 * f);
      if (first < previous || first > links) return zbs::kCorrupt;
      previous = first;
    }
    for (long i = 0; i < links; ++i) {
      if (zfdLittle::Get16(p + m_linksAt + kLinkSize * i + 2) >= items) return zbs::kCorrupt;
    }
    m_checked = true;
  }
  ++m_locks;
  return zbs::kOk;
}

// The lock test here and in the two other counts guards all getters: unlocked, the counts are 0
// and every index is refused before an offset is used.
std::uint16_t zfdLinkEntry::GetItemCount() const { return m_locks ? zfdLittle::Get16(m_bytes.data()) : 0; }

bool zfdLinkEntry::GetItem(std::uint16_t index, zfdLinkItem* item) const {
  if (index >= GetItemCount()) return false;
  const std::uint8_t* p = m_bytes.data() + 2 + kItemSize * index;
  item->key.SetBytes(p);
  item->formIndex = zfdLittle::Get16(p + 8);
  item->flag = p[10];
  return true;
}

// The map's count word sits in the two bytes just before the map.
std::uint16_t zfdLinkEntry::GetFieldCount() const { return m_locks ? zfdLittle::Get16(m_bytes.data() + m_mapAt - 2) : 0; }

std::uint16_t zfdLinkEntry::GetLinkCount() const { return m_locks ? zfdLittle::Get16(m_bytes.data() + m_linksAt - 2) : 0; }

std::uint16_t zfdLinkEntry::GetFirstLink(std::uint16_t field) const {
  if (field < 1 || field > GetFieldCount()) return GetLinkCount();
  return zfdLittle::Get16(m_bytes.data() + m_mapAt + 2 * (field - 1));
}

// A field's links end where the next field's begin, and the last field's at the link count. With
// map 0, 2, 2 and 5 links, the fields have 2, 0 and 3 links.
std::uint16_t zfdLinkEntry::GetLinkCountOfField(std::uint16_t field) const {
  if (field < 1 || field > GetFieldCount()) return 0;
  const std::uint16_t next = field == GetFieldCount() ? GetLinkCount() : GetFirstLink(static_cast<std::uint16_t>(field + 1));
  return static_cast<std::uint16_t>(next - GetFirstLink(field));
}

bool zfdLinkEntry::GetLink(std::uint16_t index, zfdLink* link, zfdLinkItem* item) const {
  if (index >= GetLinkCount()) return false;
  const std::uint8_t* p = m_bytes.data() + m_linksAt + kLinkSize * index;
  link->field = zfdLittle::Get16(p);
  link->item = zfdLittle::Get16(p + 2);
  link->sourceField = zfdLittle::Get16(p + 4);
  link->flag = p[6];
  link->tableWord = zfdLittle::Get16(p + 7);
  return item == nullptr || GetItem(link->item, item);
}

// --- building ---------------------------------------------------------------------------------

zbsStatus zfdLinkEntryBuilder::AddItem(const zfdLinkItem& item, std::uint16_t* index) {
  // The flag is not compared: when an item is reused, the flag of the first one added stays.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].key == item.key && m_items[i].formIndex == item.formIndex) {
      *index = static_cast<std::uint16_t>(i);
      return zbs::kOk;
    }
  }
  // The limit keeps the item count within its 16-bit word.
  if (m_items.size() >= 0xFFFF) return zbs::kCapacity;
  m_items.push_back(item);
  *index = static_cast<std::uint16_t>(m_items.size() - 1);
  return zbs::kOk;
}

zbsStatus zfdLinkEntryBuilder::AddLink(const zfdLink& link) {
  if (m_links.size() >= 0xFFFF) return zbs::kCapacity;
  // Keeps the links sorted at all times, which Encode needs to build the map; equal links stay in
  // the order they were added.
  m_links.insert(std::upper_bound(m_links.begin(), m_links.end(), link, zfdLinkBefore), link);
  return zbs::kOk;
}

zbsStatus zfdLinkEntryBuilder::Encode(std::vector<std::uint8_t>* bytes) const {
  std::vector<std::uint8_t> out;
  Put16(out, static_cast<std::uint32_t>(m_items.size()));
  for (const zfdLinkItem& item : m_items) {
    out.insert(out.end(), item.key.GetBytes(), item.key.GetBytes() + 8);
    Put16(out, item.formIndex);
    out.push_back(item.flag);
  }
  Put16(out, m_fieldCount);
  // The first link not below each field; links are in field order.
  std::size_t next = 0;
  // One pass serves all fields because both sides rise. Links on fields 1, 1, 3 with four fields
  // give the map 0, 2, 2, 3. The 32-bit counter lets the loop end at a field count of 65535.
  for (std::uint32_t f = 1; f <= m_fieldCount; ++f) {
    while (next < m_links.size() && m_links[next].field < f) ++next;
    Put16(out, static_cast<std::uint32_t>(next));
  }
  Put16(out, static_cast<std::uint32_t>(m_links.size()));
  for (const zfdLink& link : m_links) {
    Put16(out, link.field);
    Put16(out, link.item);
    Put16(out, link.sourceField);
    out.push_back(link.flag);
    Put16(out, link.tableWord);
  }
  if (out.size() > 0xFFFFFFFFu) return zbs::kCapacity;
  *bytes = std::move(out);
  return zbs::kOk;
}

zbsStatus zfdEncodeLinkFile(std::uint32_t librarySum, const std::map<std::string, zfdLinkEntryBuilder>& entries,
                            std::vector<std::uint8_t>* bytes) {
  if (entries.size() > 0xFFFF) return zbs::kCapacity;
  std::vector<std::vector<std::uint8_t>> encoded;
  encoded.reserve(entries.size());
  // Entries are encoded first because the index, which precedes them in the file, needs their
  // sizes.
  for (const auto& [key, entry] : entries) {
    encoded.emplace_back();
    zbsStatus status = entry.Encode(&encoded.back());
    if (status != zbs::kOk) return status;
  }
  std::vector<std::uint8_t> out;
  Put16(out, kLinkFileSignature);
  Put32(out, librarySum);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  // The first entry starts right after the index: at 8 + 2 * 16 = 40 for two entries. The sum is
  // 64-bit so that passing the 32-bit limit is seen below instead of wrapping.
  std::uint64_t offset = kHeaderSize + kIndexRecordSize * entries.size();
  std::size_t i = 0;
  // Walks the same map again, so i matches the encoded entries, and the index comes out in the
  // map's key order, which the binary search in Lookup depends on.
  for (const auto& [key, entry] : entries) {
    char name[8];
    // A key shorter than 8 bytes is filled with spaces; a longer one is cut.
    std::memset(name, ' ', 8);
    std::memcpy(name, key.data(), std::min<std::size_t>(key.size(), 8));
    out.insert(out.end(), name, name + 8);
    if (offset + encoded[i].size() > 0xFFFFFFFFu) return zbs::kCapacity;
    Put32(out, static_cast<std::uint32_t>(offset));
    Put32(out, static_cast<std::uint32_t>(encoded[i].size()));
    offset += encoded[i].size();
    ++i;
  }
  for (const auto& e : encoded) out.insert(out.end(), e.begin(), e.end());
  *bytes = std::move(out);
  return zbs::kOk;
}

// --- reading ------------------------------------------------------------------------------------

zfdLinkFile::~zfdLinkFile() { (void)Close(); }  // a destructor has no one to tell

zbsStatus zfdLinkFile::Open(const std::string& path) {
  (void)Close();  // a link file is only read: closing it loses nothing
  zbsStatus status = zbs::kOk;
  zbsPath filePath(&status, path.c_str());
  if (status == zbs::kOk) status = m_file.SetPath(filePath);
  if (status == zbs::kOk) status = m_file.Open(zbsFile::kRead, true);
  if (status != zbs::kOk) return status;
  const std::uint32_t fileSize = m_file.GetSize();
  std::uint8_t header[kHeaderSize];
  std::uint32_t count = 0;
  status = m_file.ReadExact(header, kHeaderSize, &count);
  // The byte count decides whether the header is there. A short file or a wrong signature is
  // reported as corrupt, while other read errors are passed on.
  if (count != kHeaderSize || zfdLittle::Get16(header) != kLinkFileSignature) {
    (void)m_file.Close();  // a file only read: closing it loses nothing; the header decides
    return count == kHeaderSize || status == zbs::kEndOfFile ? zbs::kCorrupt : status;
  }
  m_librarySum = zfdLittle::Get32(header + 2);
  const std::uint16_t n = zfdLittle::Get16(header + 6);
  const std::uint64_t indexEnd = kHeaderSize + std::uint64_t{kIndexRecordSize} * n;
  // Tested before the index buffer is allocated and read, so a count too large for the file is
  // caught here.
  if (indexEnd > fileSize) {
    (void)m_file.Close();  // as above
    return zbs::kCorrupt;
  }
  std::vector<std::uint8_t> index(kIndexRecordSize * n);
  // An empty index is valid and skips the read; count then still holds the header's 8, hence the
  // test of n below.
  status = n ? m_file.ReadExact(index.data(), static_cast<std::uint32_t>(index.size()), &count) : zbs::kOk;
  if (n && count != index.size()) {
    (void)m_file.Close();  // as above
    return zbs::kReadFailed;
  }
  m_index.resize(n);
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::uint8_t* p = index.data() + kIndexRecordSize * i;
    IndexRecord& record = m_index[i];
    record.key.SetBytes(p);
    record.offset = zfdLittle::Get32(p + 8);
    record.size = zfdLittle::Get32(p + 12);
    // Every entry lies after the index and inside the file; the index is
    // searched by binary search, so it must be in key order.
    const bool inside = record.offset >= indexEnd && record.size <= fileSize &&
                        record.offset <= fileSize - record.size;
    // The comparison is strict, so a duplicate key is refused too.
    const bool ordered = i == 0 || m_index[i - 1].key < record.key;
    if (!inside || !ordered) {
      (void)Close();  // as above
      return zbs::kCorrupt;
    }
  }
  return zbs::kOk;
}

zfdLinkEntry* zfdLinkFile::Lookup(zbsStatus* status, const zbsId8& key) {
  // Finds the first key not below the wanted one, which may be a different key, so equality is
  // tested next.
  auto at = std::lower_bound(m_index.begin(), m_index.end(), key,
                             [](const IndexRecord& r, const zbsId8& k) { return r.key < k; });
  if (at == m_index.end() || !(at->key == key)) return nullptr;
  if (!at->entry) {
    if (!m_file.IsOpen()) {
      *status = zbs::kResourceNotOpen;
      return nullptr;
    }
    std::vector<std::uint8_t> bytes(at->size);
    std::uint32_t count = 0;
    zbsStatus read = m_file.Seek(static_cast<std::int32_t>(at->offset), zbsFile::kFromStart);
    // An entry of size 0 is not read; it becomes an empty entry, which Lock refuses with
    // kNullItem.
    if (read == zbs::kOk && at->size) read = m_file.ReadExact(bytes.data(), at->size, &count);
    // End of file reported with all bytes delivered counts as success.
    if (read == zbs::kEndOfFile && count == at->size) read = zbs::kOk;
    if (read != zbs::kOk) {
      *status = read;
      return nullptr;
    }
    // Stored only after a full read, so a failed read leaves the slot empty and the next Lookup
    // tries again. The contents are not checked until Lock.
    at->entry = std::make_unique<zfdLinkEntry>(std::move(bytes));
  }
  return at->entry.get();
}

// Clearing the index deletes the loaded entries, even locked ones. May be called on a file that is
// not open.
zbsStatus zfdLinkFile::Close() {
  m_index.clear();
  m_librarySum = 0;
  return m_file.IsOpen() ? m_file.Close() : zbs::kOk;
}

// Reads only the signature and the sum, not the index or entries. A file that cannot be opened
// counts as not current, which leads the builder to make it.
bool zfdLinkFile::IsCurrent(const std::string& path, std::uint32_t librarySum) {
  zbsStatus status = zbs::kOk;
  zbsFile file(&status, path.c_str());
  if (status == zbs::kOk) status = file.Open(zbsFile::kRead, true);
  if (status != zbs::kOk) return false;
  std::uint8_t header[6];
  std::uint32_t count = 0;
  (void)file.ReadExact(header, sizeof header, &count);  // a short read shows in count
  (void)file.Close();  // a file only read: closing it loses nothing
  // The count is tested first, so header bytes that were not read are never looked at.
  return count == sizeof header && zfdLittle::Get16(header) == kLinkFileSignature &&
         zfdLittle::Get32(header + 2) == librarySum;
}
