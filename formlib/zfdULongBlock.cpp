/*
 * Reads a 32-bit number from a form block and looks up elements by 16-bit key in a sorted table.
 * GetValue opens and closes its block itself, while Find needs a table that is already open. Find
 * moves one element item from probe to probe and binds the caller's body item only after a hit, so
 * a miss leaves that item unbound.
 */
#include "formlib/zfdULongBlock.h"

#include "formlib/bisect.h"
#include "formlib/status.h"

zfdULongBlock::~zfdULongBlock() = default;

std::uint32_t zfdULongBlock::GetValue(zbsStatus* status) {
  *status = Open();
  if (*status != zbs::kOk) return 0;
  const std::uint8_t* data = GetData();
  if (data == nullptr || GetDataSize() < 4) {
    (void)Close();  // the failure above is what is reported
    *status = zfd::kNoData;
    return 0;
  }
  const std::uint32_t value = zfdReadLong(data);
  *status = Close();
  return value;
}

std::uint16_t zfdULongBlock::IsInRange(zbsStatus* status, std::uint32_t high, std::uint32_t low) {
  const std::uint32_t value = GetValue(status);
  // The status is tested first because a failed read returns 0, which a low of 0 would accept.
  return *status == zbs::kOk && low <= value && value <= high ? 1 : 0;
}

void zfdKeyedElementItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, GetSize())) {
    m_key = 0;
    m_bodyAddress = nullptr;
    return;
  }
  m_key = zfdReadWord(address);
  m_bodyAddress = address + 2;
}

int zfdKeyedElementItem::Compare(const zbsObject* other) const {
  const auto* item = dynamic_cast<const zfdKeyedElementItem*>(other);
  if (item == nullptr) return 1;
  // The wrap makes key 1 against 65535 give 2, a positive order.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(m_key - item->m_key));
}

zfdKeyedTableBlock::~zfdKeyedTableBlock() = default;

zbsStatus zfdKeyedTableBlock::Find(std::uint16_t key, zfdBlockItem& body) const {
  zfdKeyedElementItem element(body);
  const std::uint16_t n = GetRecordCount();
  if (n > 32767) return zfd::kNotFound;
  auto probe = [&](std::uint16_t i, int* order) {
    BindElement(i, element);
    if (element.IsBound()) *order = zfdOrderOf(element.GetKey(), key);
    return element.IsBound();
  };
  if (zfdBisect(n, probe) != zfdBisectResult::kFound) return zfd::kNotFound;
  element.BindBody();
  return zbs::kOk;
}
