#include "formlib/zfdImportItemsBlock.h"

#include "formlib/zfdKeyedRecordBlock.h"

void zfdImportItemRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Fits(address, end, kFixedSize)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  Accept(address, end, kFixedSize + address[0]);
}

std::uint16_t zfdImportItemRecord::GetKeyCount() const {
  if (!m_address) return 0;
  const std::uint8_t* p = m_address + kFixedSize;
  const std::uint8_t* end = p + m_address[0];
  std::uint16_t count = 0;
  zfdKeyTextItem key;
  while (p < end) {
    key.Bind(p, end);
    if (!key.IsBound()) break;
    p += key.GetSize();
    ++count;
  }
  return count;
}

zbsId8 zfdImportItemRecord::GetKey(std::uint16_t i) const {
  zbsId8 result;
  if (!m_address) return result;
  const std::uint8_t* p = m_address + kFixedSize;
  const std::uint8_t* end = p + m_address[0];
  zfdKeyTextItem key;
  for (std::uint16_t n = 0; p < end; ++n) {
    key.Bind(p, end);
    if (!key.IsBound()) break;
    if (n == i) return key.GetKey();
    p += key.GetSize();
  }
  return result;
}

zbsStatus zfdImportItemsBlock::FindByCode(std::uint16_t code, std::uint8_t byte, std::uint16_t* position) const {
  const std::uint32_t count = GetRecordCount();
  const std::uint32_t sought = std::uint32_t{code} << 8 | byte;
  zfdImportItemRecord probe, compared;
  // Compares the record standing at sorted position p with the sought key:
  // -1, 0 or 1, or kUnfit when a record does not fit.
  constexpr int kUnfit = 2;
  auto compareAt = [&](std::uint32_t p, std::uint16_t* number) {
    BindRecord(static_cast<std::uint16_t>(p), probe);
    if (!probe.IsBound() || probe.GetSortedPosition() >= count) return kUnfit;
    *number = probe.GetSortedPosition();
    BindRecord(*number, compared);
    if (!compared.IsBound()) return kUnfit;
    const std::uint32_t key = std::uint32_t{compared.GetCode()} << 8 | compared.GetSearchByte();
    return key < sought ? -1 : (key == sought ? 0 : 1);
  };
  // Rounds k = 1, 2, ... probe low + count / 2^k, rounded up, while that
  // step is at least one half; the probes after it all fall on low, which is
  // probed once at the end. That last probe also finds the first record of
  // a two-record table, which the rounds alone step over.
  std::uint32_t low = 0;
  std::uint16_t number = 0;
  for (std::uint32_t k = 1; k <= count && k < 32 && (std::uint64_t{count} << 1) >= (std::uint64_t{1} << k); ++k) {
    const std::uint64_t divisor = std::uint64_t{1} << k;
    std::uint32_t p = low + static_cast<std::uint32_t>((count + divisor - 1) / divisor);
    if (p > count - 1) p = count - 1;
    const int order = compareAt(p, &number);
    if (order == kUnfit) return zbs::kCorrupt;
    if (order == 0) {
      *position = number;
      return zbs::kOk;
    }
    if (order < 0) low = p;
  }
  if (count > 0) {
    const int order = compareAt(low, &number);
    if (order == kUnfit) return zbs::kCorrupt;
    if (order == 0) {
      *position = number;
      return zbs::kOk;
    }
  }
  return zfd::kNoImportItem;
}

zbsStatus zfdImportItemsBlock::FindAllByKey(const zbsId8& key, std::vector<std::uint16_t>* records) const {
  const std::int32_t count = GetRecordCount();
  zfdImportItemRecord record;
  auto keyAt = [&](std::int32_t n, int* order) {
    BindRecord(static_cast<std::uint16_t>(n), record);
    if (!record.IsBound()) return false;
    *order = record.GetKey(0).Compare(key);
    return true;
  };
  // A binary search for any record of the key, then the run around it.
  std::int32_t low = 0, high = count - 1, found = -1;
  int order = 0;
  while (low <= high) {
    const std::int32_t middle = (low + high) / 2;
    if (!keyAt(middle, &order)) return zbs::kCorrupt;
    if (order == 0) {
      found = middle;
      break;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  if (found < 0) return zfd::kNoImportItem;
  std::int32_t first = found;
  while (first > 0 && keyAt(first - 1, &order) && order == 0) --first;
  for (std::int32_t n = first; n < count && keyAt(n, &order) && order == 0; ++n)
    records->push_back(static_cast<std::uint16_t>(n));
  return zbs::kOk;
}
