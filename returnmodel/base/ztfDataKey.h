// ztfDataKey: a run of bytes with a length, by which a tree node is found
// again after a reload, and its text form.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zbsStream;

class ztfDataKey : public zbsObject {
 public:
  ztfDataKey() = default;
  // A copy of `length` bytes; 3 when memory runs out (the key stays empty).
  ztfDataKey(zbsStatus* status, std::uint32_t length, const void* bytes);
  ~ztfDataKey() override = default;
  ztfDataKey(const ztfDataKey&) = delete;
  ztfDataKey& operator=(const ztfDataKey&) = delete;

  // 0 when both keys have the same length and bytes, else -1.
  int Compare(const zbsObject* other) const override;

  const std::uint8_t* GetData() const { return m_bytes.data(); }
  std::uint32_t GetLength() const { return static_cast<std::uint32_t>(m_bytes.size()); }
  // Replaces the bytes; 3 when memory runs out (the key is unchanged).
  ZBS_NODISCARD zbsStatus Assign(std::uint32_t length, const void* bytes);

  // The length (unsigned 16-bit), a newline, then each byte as one
  // character. A key longer than 65535 bytes is refused with 5.
  void WriteText(zbsStatus* status, zbsStream* stream) const;
  // Reads WriteText's form: the length, the rest of its line skipped, then
  // that many characters. A length of 0 leaves the key unchanged; a key cut
  // short by the end of data gives 119.
  void ReadText(zbsStatus* status, zbsStream* stream);

 private:
  std::vector<std::uint8_t> m_bytes;
};
