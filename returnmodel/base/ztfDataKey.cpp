/*
 * Holds a private copy of a byte run and converts it to and from a counted text form. New bytes
 * are built in a local vector and swapped in last, so a failure leaves the old ones.
 */
#include "returnmodel/base/ztfDataKey.h"

#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"

ztfDataKey::ztfDataKey(zbsStatus* status, std::uint32_t length, const void* bytes) {
  if (*status != zbs::kOk) return;
  *status = Assign(length, bytes);
}

zbsStatus ztfDataKey::Assign(std::uint32_t length, const void* bytes) {
  if (length != 0 && bytes == nullptr) return zbs::kNullItem;
  if (zbs::Try([&] {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        std::vector<std::uint8_t> copy(p, p + length);
        m_bytes.swap(copy);
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return zbs::kOk;
}

int ztfDataKey::Compare(const zbsObject* other) const {
  const auto* key = dynamic_cast<const ztfDataKey*>(other);
  // Null and objects of another class end here as well. The -1 means only "different", so the
  // result cannot be used for sorting.
  if (key == nullptr) return -1;
  return key->m_bytes == m_bytes ? 0 : -1;
}

void ztfDataKey::WriteText(zbsStatus* status, zbsStream* stream) const {
  if (*status != zbs::kOk) return;
  // The length is written in 16 bits; without this check 65536 bytes would be announced as 0.
  if (m_bytes.size() > 0xFFFF) {
    *status = zbs::kRange;
    return;
  }
  stream->PutUShort(static_cast<std::uint16_t>(m_bytes.size()));
  stream->PutChar('\n');
  for (std::uint8_t b : m_bytes) stream->PutChar(b);
  *status = stream->GetStatus();
}

void ztfDataKey::ReadText(zbsStatus* status, zbsStream* stream) {
  if (*status != zbs::kOk) return;
  std::uint16_t length = 0;
  stream->GetUShort(&length);
  if (!stream->LastGetDelivered()) {
    *status = stream->GetStatus() != zbs::kOk ? stream->GetStatus() : zbs::kReadFailed;
    return;
  }
  // The bytes start on the next line and may themselves be line feeds, so they are counted and not
  // searched for a line end.
  stream->SkipLine();
  if (length == 0) return;
  std::vector<std::uint8_t> bytes;
  if (zbs::Try([&] { bytes.resize(length); }) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return;
  }
  for (std::uint16_t i = 0; i < length; ++i) {
    stream->GetChar(&bytes[i]);
    if (!stream->LastGetDelivered()) {
      *status = zbs::kReadFailed;
      return;
    }
  }
  m_bytes.swap(bytes);
}
