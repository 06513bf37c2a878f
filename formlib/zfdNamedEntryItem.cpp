/*
 * Reads a routine entry in place, measuring it through the record block at its end. Bind works
 * through the header, name, count and sub-record table before it accepts the entry, and the size
 * it finds then limits what the other methods bind.
 */
#include "formlib/zfdNamedEntryItem.h"

#include <cstring>

#include "formlib/bounds.h"

namespace {

using zfdBounds::FitsIn;

}  // namespace

int zfdNamedEntryItem::Compare(const zbsObject* other) const {
  auto* entry = dynamic_cast<const zfdNamedEntryItem*>(other);
  if (entry == nullptr) return zbsObject::Compare(other);
  // A missing name counts as empty, and the result is brought down to -1, 0 or 1.
  const int r = std::strcmp(m_name ? m_name : "", entry->m_name ? entry->m_name : "");
  return (r > 0) - (r < 0);
}

void zfdNamedEntryItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_size = 0;
  m_count = 0;
  m_name = nullptr;
  m_table.Unbind();
  if (!FitsIn(address, end, 13)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint8_t* p = address + 13;
  const char* name = nullptr;
  if (address[12] != 0) {
    // The search stops at the end, so a name without its terminating zero leaves the entry
    // unbound.
    const void* zero = std::memchr(p, 0, static_cast<std::size_t>(end - p));
    if (zero == nullptr) {
      Accept(nullptr, nullptr, 0);
      return;
    }
    name = reinterpret_cast<const char*>(p);
    p = static_cast<const std::uint8_t*>(zero) + 1;
  }
  if (!FitsIn(p, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint8_t count = *p;
  // A trial binding against the outer end, as the entry's own end is not known until the record
  // block is measured; the member table is bound to that end last.
  zfdRecordTable table(zfdRecordTable::kIndex16);
  if (count != 0) {
    table.Bind(p + 1, end);
    if (!table.IsBound()) {
      Accept(nullptr, nullptr, 0);
      return;
    }
  }
  const std::uint16_t blockOffset = zfdReadWord(address + 4);
  zfdRecordWalker walker;
  walker.Bind(FitsIn(address, end, blockOffset) ? address + blockOffset : nullptr, end);
  // A block of 100 bytes at offset 40 makes an entry of 140 bytes, which must fit before the end.
  if (!walker.IsBound() || !Accept(address, end, std::uint64_t{blockOffset} + walker.GetBlockSize())) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_size = blockOffset + walker.GetBlockSize();
  m_count = count;
  m_name = name;
  // Sub-records lie within the entry.
  if (count != 0) m_table.Bind(p + 1, EntryEnd());
}

bool zfdNamedEntryItem::BindAt(int offsetField, zfdBlockItem& item) const {
  if (!IsBound()) {
    item.Unbind();
    return false;
  }
  const std::uint16_t offset = zfdReadWord(m_address + offsetField);
  // An offset beyond the entry binds null; one equal to the size leaves an empty range for the
  // item to judge.
  item.Bind(offset <= m_size ? m_address + offset : nullptr, EntryEnd());
  return item.IsBound();
}

bool zfdNamedEntryItem::BindAtHeaderOffset(zfdRecordWalker& walker) const {
  walker.Bind(IsBound() ? m_address + zfdReadWord(m_address + 4) : nullptr, IsBound() ? EntryEnd() : nullptr);
  return walker.IsBound();
}

void zfdNamedEntryItem::BindSubRecord(std::uint16_t n, zfdBlockItem& item) const {
  if (!IsBound() || m_count == 0) {
    item.Unbind();
    return;
  }
  m_table.BindRecord(n, item);
}
