/*
 * Opens a form block holding a count and 4-byte entries, checks that the entries fit, then walks
 * them either as keyed offsets to records or as plain key and value pairs. Take does the checking
 * for both Open methods and sets the count last, so after a failure both walks end at once. Next
 * and NextPair advance the same position. Items bound by Next point into the block's bytes and are
 * usable only while the block is held. The rest searches sorted pairs in raw bytes and binds
 * single records with bounds checks.
 */
#include "formlib/zfdKeyedOffsetReader.h"

#include "formlib/status.h"
#include "formlib/zfdULongBlock.h"

// Block id 0 only fills the place until Take sets the real one.
zfdKeyedOffsetReader::zfdKeyedOffsetReader(zfdFormDefBase* form, bool bigEndian)
    : m_form(form), m_block(form, 0), m_bigEndian(bigEndian) {}

zfdKeyedOffsetReader::zfdKeyedOffsetReader(zbsStatus* status, zfdFormDefBase* form, std::uint16_t blockId,
                                           bool bigEndian)
    : zfdKeyedOffsetReader(form, bigEndian) {
  *status = Take(blockId);
}

zfdKeyedOffsetReader::~zfdKeyedOffsetReader() { (void)Close(); }  // a destructor has no one to tell

zbsStatus zfdKeyedOffsetReader::Take(std::uint16_t blockId) {
  (void)Close();  // giving back a held block cannot fail
  // The old block must be closed before the id changes, since the same block object is used again.
  m_block.SetBlockId(blockId);
  const zbsStatus status = m_block.Open();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = m_block.GetData();
  if (data == nullptr) {
    (void)Close();  // giving back a held block cannot fail
    return zfd::kNoKeyedData;
  }
  const std::uint32_t size = m_block.GetDataSize();
  // The size test comes first so that the count is not read from fewer than 2 bytes. A count of 3
  // needs 2 + 4 * 3 = 14 bytes.
  if (size < 2 || 2 + 4 * std::uint32_t{zfdReadWord(data, m_bigEndian)} > size) {
    (void)Close();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  m_count = zfdReadWord(data, m_bigEndian);
  return zbs::kOk;
}

zbsStatus zfdKeyedOffsetReader::Open2600() {
  zbsStatus status = Take(kOffsetBlock);
  if (status != zbs::kOk) return status;
  zfdVersionBlock2401 version(m_form);
  const bool inRange = version.IsVersionInRange(&status, kHighestVersion, kLowestVersion) != 0;
  // A failure to read the version keeps its own status; only a version that was read and lies
  // outside the range becomes kCalcVersion.
  if (status == zbs::kOk && !inRange) status = zfd::kCalcVersion;
  if (status != zbs::kOk) (void)Close();  // giving back a held block cannot fail
  return status;
}

zbsStatus zfdKeyedOffsetReader::Open3000() {
  // Set before Take, which already reads the count in this byte order. The setting stays for later
  // calls.
  m_bigEndian = false;
  return Take(kPairBlock);
}

zbsStatus zfdKeyedOffsetReader::Close() {
  // Resetting both numbers makes a walk on a closed reader stop before it touches the block's
  // data.
  m_count = 0;
  m_next = 0;
  return m_block.IsOpen() ? m_block.Close() : zbs::kOk;
}

bool zfdKeyedOffsetReader::Next(std::uint16_t* key, zfdBlockItem& item) {
  if (m_next >= m_count) return false;
  // The position moves on before the offset is checked, so a bad record is skipped by the next
  // call. False therefore does not prove the end of the walk; a caller that must see every entry
  // counts up to GetCount.
  const std::uint8_t* entry = m_block.GetData() + 2 + 4 * std::uint32_t{m_next++};
  const std::uint16_t offset = zfdReadWord(entry + 2, m_bigEndian);
  if (key) *key = zfdReadWord(entry, m_bigEndian);
  if (offset >= m_block.GetDataSize()) {
    item.Unbind();
    return false;
  }
  item.Bind(m_block.GetData() + offset, m_block.GetDataEnd());
  return item.IsBound();
}

bool zfdKeyedOffsetReader::NextPair(std::uint16_t* key, std::uint16_t* value) {
  if (m_next >= m_count) return false;
  const std::uint8_t* entry = m_block.GetData() + 2 + 4 * std::uint32_t{m_next++};
  if (key) *key = zfdReadWord(entry, m_bigEndian);
  if (value) *value = zfdReadWord(entry + 2, m_bigEndian);
  return true;
}

bool FindKeyValuePair(const std::uint8_t* pairs, const std::uint8_t* end, std::uint16_t key, std::uint16_t value,
                      std::uint16_t* position) {
  if (pairs == nullptr || end == nullptr || end < pairs || end - pairs < 2) return false;
  const std::uint16_t count = zfdReadWord(pairs);
  if (static_cast<std::uint64_t>(end - pairs) < 2 + 4 * std::uint64_t{count}) return false;
  auto keyAt = [pairs](int n) { return zfdReadWord(pairs + 2 + 4 * n); };
  auto valueAt = [pairs](int n) { return zfdReadWord(pairs + 4 + 4 * n); };
  // Signed, because high drops to -1 when the key is smaller than the first one.
  int low = 0;
  int high = int{count} - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    if (keyAt(middle) < key) {
      low = middle + 1;
    } else if (keyAt(middle) > key) {
      high = middle - 1;
    } else {
      // With (5,1), (5,4), (5,9), (7,2) and a search for (5,9), the first middle is 1; its value 4
      // is below 9, so the walk goes up and finds position 2. The walk is linear in the number of
      // entries sharing the key.
      const int step = valueAt(middle) < value ? 1 : -1;
      for (int n = middle; n >= 0 && n < count && keyAt(n) == key; n += step) {
        if (valueAt(n) == value) {
          if (position) *position = static_cast<std::uint16_t>(n);
          return true;
        }
      }
      return false;
    }
  }
  return false;
}

bool zfdKeyBlock4160::NextKey(zbsId8* key) {
  zfdKeyItem element;
  if (!Next(element)) return false;
  if (key) *key = element.GetKey();
  return true;
}

void zfdIndexedTableBlock::BindRecord1(std::uint16_t n, zfdBlockItem& item) const {
  // Without this test, 0 - 1 would wrap to record 65535.
  if (n == 0) {
    item.Unbind();
    return;
  }
  BindRecord(static_cast<std::uint16_t>(n - 1), item);
}

// --- zfdTwoDataItem -------------------------------------------------------------------

void zfdTwoDataItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // Cleared first so that a failed Bind leaves no lengths from an earlier record; GetFirst and
  // GetSecond return them unchecked.
  m_word = m_firstLength = m_secondLength = 0;
  if (!Fits(address, end, 4)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint16_t first = zfdReadWord(address + 2);
  // The second length lies behind the first run, so its two bytes must be known to fit before they
  // are read. With runs of 3 and 2 bytes it is at offset 7, the second run at 9, and the size is
  // 11.
  if (!Fits(address, end, 6 + std::uint64_t{first})) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint16_t second = zfdReadWord(address + 4 + first);
  if (Accept(address, end, 6 + std::uint64_t{first} + second)) {
    m_word = zfdReadWord(address);
    m_firstLength = first;
    m_secondLength = second;
  }
}

void zfdTwoDataItem::GetFirst(const std::uint8_t** data, std::uint16_t* length) const {
  *data = IsBound() ? m_address + 4 : nullptr;
  *length = m_firstLength;
}

void zfdTwoDataItem::GetSecond(const std::uint8_t** data, std::uint16_t* length) const {
  *data = IsBound() ? m_address + 6 + m_firstLength : nullptr;
  *length = m_secondLength;
}

zbsStatus zfdTwoDataItem::AppendFirst(zbsStringBase& sink) const {
  // An unbound item leaves the sink as it was and still counts as success.
  if (!IsBound()) return zbs::kOk;
  return sink.AppendText(reinterpret_cast<const char*>(m_address + 4), m_firstLength);
}

zbsStatus zfdTwoDataItem::GetFirstText(zbsString& text) const {
  if (!IsBound()) return text.SetText("");
  return text.SetText(reinterpret_cast<const char*>(m_address + 4), m_firstLength);
}

zbsStatus zfdTwoDataItem::GetSecondText(zbsString& text) const {
  if (!IsBound()) return text.SetText("");
  return text.SetText(reinterpret_cast<const char*>(m_address + 6 + m_firstLength), m_secondLength);
}
