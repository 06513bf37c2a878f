/*
 * Reads integers, byte runs and text from a block of memory at a moving position, in the byte
 * order held in m_order. Fixed-size and counted reads go through Take, which checks the bounds
 * before it moves m_pos. The first failure stays in m_status and makes later reads fail too, so a
 * caller may run a series of reads and check the status once at the end.
 */
#include "foundation/bytereader.h"

#include <algorithm>

#include "foundation/alloc.h"
#include "foundation/zbsResFile.h"

// Keeps the first error and answers false, so that callers can return its result directly.
bool zbsByteReader::Fail(zbsStatus status) {
  if (m_status == zbs::kOk) m_status = status;
  return false;
}

bool zbsByteReader::Take(std::size_t n, const std::uint8_t** at) {
  if (m_status != zbs::kOk) return false;
  if (n > Left()) return Fail(zbs::kReadFailed);
  *at = m_data.data() + m_pos;
  m_pos += n;
  return true;
}

bool zbsByteReader::Seek(std::size_t pos) {
  if (m_status != zbs::kOk) return false;
  // A position equal to the size is allowed: it is the end of the data.
  if (pos > m_data.size()) return Fail(zbs::kReadFailed);
  m_pos = pos;
  return true;
}

bool zbsByteReader::Skip(std::size_t n) {
  const std::uint8_t* at = nullptr;
  return Take(n, &at);
}

bool zbsByteReader::Align(std::size_t unit) {
  if (unit < 2) return Ok();
  const std::size_t rounded = (m_pos + unit - 1) / unit * unit;
  // With unit 4, position 5 rounds up to 8; in a block of 6 bytes it stops at 6, so padding left
  // off the end is no error.
  return Seek(std::min(m_data.size(), rounded));
}

bool zbsByteReader::U8(std::uint8_t* v) {
  const std::uint8_t* at = nullptr;
  if (!Take(1, &at)) return false;
  *v = at[0];
  return true;
}

bool zbsByteReader::U16(std::uint16_t* v) {
  const std::uint8_t* at = nullptr;
  if (!Take(2, &at)) return false;
  *v = m_order == zbsByteOrder::kLittle ? static_cast<std::uint16_t>(at[0] | at[1] << 8)
                                        : static_cast<std::uint16_t>(at[0] << 8 | at[1]);
  return true;
}

bool zbsByteReader::I16(std::int16_t* v) {
  std::uint16_t u = 0;
  if (!U16(&u)) return false;
  *v = static_cast<std::int16_t>(u);
  return true;
}

bool zbsByteReader::U32(std::uint32_t* v) {
  const std::uint8_t* at = nullptr;
  if (!Take(4, &at)) return false;
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    // Takes the most significant byte first: 78 56 34 12 gives 0x12345678 in little-endian order
    // and 0x78563412 in big-endian.
    const std::uint8_t byte = m_order == zbsByteOrder::kLittle ? at[3 - i] : at[i];
    value = value << 8 | byte;
  }
  *v = value;
  return true;
}

bool zbsByteReader::I32(std::int32_t* v) {
  std::uint32_t u = 0;
  if (!U32(&u)) return false;
  *v = static_cast<std::int32_t>(u);
  return true;
}

std::span<const std::uint8_t> zbsByteReader::Bytes(std::size_t n) {
  const std::uint8_t* at = nullptr;
  // The span is a view of the data, not a copy. It is empty both for n of 0 and for a failed read;
  // only the status tells them apart.
  if (n == 0 || !Take(n, &at)) return {};
  return {at, n};
}

namespace {

// Copies the bytes into the text; false (kNoMemory in *status) when the
// memory is not there.
bool Assign(std::string* out, const std::uint8_t* at, std::size_t n, zbsStatus* status) {
  *status = zbs::Try([&] { out->assign(reinterpret_cast<const char*>(at), n); });
  return *status == zbs::kOk;
}

}  // namespace

bool zbsByteReader::CountedText8(std::string* out) {
  const std::size_t start = m_pos;
  std::uint8_t length = 0;
  const std::uint8_t* at = nullptr;
  if (!U8(&length)) return false;
  if (!Take(length, &at)) {
    // Goes back to the length byte when the text is cut short; the error stays set.
    m_pos = start;
    return false;
  }
  zbsStatus status = zbs::kOk;
  return Assign(out, at, length, &status) || Fail(status);
}

bool zbsByteReader::CountedText16(std::string* out) {
  const std::size_t start = m_pos;
  std::uint16_t length = 0;
  const std::uint8_t* at = nullptr;
  if (!U16(&length)) return false;
  if (!Take(length, &at)) {
    m_pos = start;
    return false;
  }
  zbsStatus status = zbs::kOk;
  return Assign(out, at, length, &status) || Fail(status);
}

bool zbsByteReader::ZeroText(std::string* out) {
  if (m_status != zbs::kOk) return false;
  const auto rest = m_data.subspan(m_pos);
  const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  if (zero == rest.end()) return Fail(zbs::kReadFailed);
  const auto length = static_cast<std::size_t>(zero - rest.begin());
  zbsStatus status = zbs::kOk;
  if (!Assign(out, rest.data(), length, &status)) return Fail(status);
  // The extra 1 steps over the terminating zero, which is not part of the text.
  m_pos += length + 1;
  return true;
}

bool zbsByteReader::ZeroTextUtf16(std::string* out) {
  if (m_status != zbs::kOk) return false;
  const std::size_t start = m_pos;
  std::uint16_t u = 1;
  while (u != 0) {
    if (!U16(&u)) {
      m_pos = start;
      return false;
    }
  }
  // Leaves out the terminator: 6 bytes read are 3 units, of which 2 are text.
  const std::size_t units = (m_pos - start) / 2 - 1;
  const zbsStatus status = zbs::Try([&] {
    if (m_order == zbsByteOrder::kLittle) {
      *out = zbsUtf16ToUtf8(m_data.data() + start, units);
      return;
    }
    // The converter gets little-endian units in both branches, so big-endian pairs are swapped
    // into a copy first.
    std::string swapped(2 * units, '\0');
    for (std::size_t i = 0; i < 2 * units; i += 2) {
      swapped[i] = static_cast<char>(m_data[start + i + 1]);
      swapped[i + 1] = static_cast<char>(m_data[start + i]);
    }
    *out = zbsUtf16ToUtf8(reinterpret_cast<const std::uint8_t*>(swapped.data()), units);
  });
  if (status != zbs::kOk) {
    m_pos = start;
    return Fail(status);
  }
  return true;
}
