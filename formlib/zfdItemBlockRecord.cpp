/*
 * Measures and binds the records of compiled routines that carry fields after their kind byte. A
 * Bind walks the parts in stored order, starting each where the one before it ended, and hands the
 * summed size to AcceptRecord. A part that does not bind leaves the record unbound through Accept
 * with null addresses. Bodies are bound in place, so the record's bytes must outlive it.
 */
#include "formlib/zfdItemBlockRecord.h"

#include "formlib/bounds.h"

namespace {

using zfdBounds::FitsIn;

}  // namespace

void zfdItemRecordKind53::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // With nothing after the kind byte the body gets a null address, so the one test below covers
  // both failures.
  m_body.Bind(FitsIn(address, end, 1) ? address + 1 : nullptr, end);
  if (!m_body.IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  AcceptRecord(address, end, 1 + std::uint64_t{m_body.GetSize()});
}

void zfdItemRecordKind56::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_value = AcceptRecord(address, end, 2) ? address[1] : 0;
}

void zfdItemOptionalBodyRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_body.Unbind();
  m_byte = 0;
  if (!FitsIn(address, end, 2)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // With byte 2, kind 58 ends after two bytes, while kinds 57, 64 and 65 go on to read a body.
  const bool present = m_onlyForThree ? address[1] == 3 : address[1] != 0;
  if (present) {
    m_body.Bind(address + 2, end);
    if (!m_body.IsBound()) {
      Accept(nullptr, nullptr, 0);
      return;
    }
  }
  m_byte = address[1];
  AcceptRecord(address, end, 2 + (present ? std::uint64_t{m_body.GetSize()} : 0));
}

void zfdItemBlockRecord::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  BodyItem().Unbind();
  m_byte = 0;
  m_dataLength = 0;
  if (!FitsIn(address, end, 6)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint32_t length = zfdReadLong(address + 2);
  // Added in 64 bits: a length of 0xFFFFFFFF would wrap to 5 in 32 bits and pass.
  if (!FitsIn(address, end, 6 + std::uint64_t{length})) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  BodyItem().Bind(address + 6 + length, end);
  if (!BodyItem().IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_byte = address[1];
  m_dataLength = length;
  AcceptRecord(address, end, 6 + std::uint64_t{length} + BodyItem().GetSize());
}

bool zfdItemBlockRecord::BindData(zfdBlockItem& item) const {
  if (!IsBound() || m_dataLength == 0) {
    item.Unbind();
    return false;
  }
  // True says only that data exists; whether the item bound is for the caller to test.
  item.Bind(m_address + 6, m_address + 6 + m_dataLength);
  return true;
}

void zfdItemRecordKind61::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_value = 0;
  m_body.Bind(FitsIn(address, end, 2) ? address + 2 : nullptr, end);
  if (!m_body.IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_value = address[1];
  AcceptRecord(address, end, 2 + std::uint64_t{m_body.GetSize()});
}

void zfdItemRecordKind63::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // Dropped first, because a second body left from an earlier Bind would pass the test below when
  // the first one fails.
  m_second.Unbind();
  m_first.Bind(FitsIn(address, end, 1) ? address + 1 : nullptr, end);
  if (m_first.IsBound()) m_second.Bind(address + 1 + m_first.GetSize(), end);
  if (!m_second.IsBound()) {
    m_first.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  AcceptRecord(address, end, 1 + std::uint64_t{m_first.GetSize()} + m_second.GetSize());
}
