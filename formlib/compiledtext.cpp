/*
 * Copies identifiers out of block bytes and keeps a byte stack whose growth reports an allocation
 * failure as a status the caller must check.
 */
#include "formlib/compiledtext.h"

#include <new>

#include "foundation/alloc.h"

const std::uint8_t* ReadId8(const std::uint8_t* source, zbsId8* id8) {
  id8->SetBytes(source);
  return source + zbsId8::kSize;
}

zbsStatus zfdByteStack::Push(std::uint8_t value) {
  if (zbsStatus s = zbs::Try([&] { m_entries.push_back(value); })) return s;
  return zbs::kOk;
}

bool zfdByteStack::Pop(std::uint8_t* value) {
  if (m_entries.empty()) return false;
  *value = m_entries.back();
  m_entries.pop_back();
  return true;
}
