// zinNodeLocator: names an interview node apart from the node object: the
// interview item it shows, its copy numbers (outermost level first) and the
// kind of interview tree it belongs to. Frames, item sets and the item
// manager keep locators, compare, copy and save them with the return.
//
// Stream form:
//   the item name as a stream-buffer text (16-bit length, newline, the
//   characters; a buffer of 2000 bytes), nothing after it;
//   the copy count (u16), each copy number (u16), the tree-kind flag (s16),
//   and only when the flag is not 0 the tree kind as one raw byte; each of
//   these items followed by one newline byte. Numbers in the stream's mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zbsStream;

namespace zin {
inline constexpr std::uint32_t kLocatorTextBuffer = 2000;
}

class zinNodeLocator : public zbsObject {
 public:
  zinNodeLocator() = default;

  // Same name, copy count, tree-kind flag and kind, and copy numbers.
  bool IsEqual(const zinNodeLocator& other) const;
  // The list comparator form of IsEqual: 0 when equal, -1 otherwise.
  static int CompareLocators(const zinNodeLocator* a, const zinNodeLocator* b);

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  std::uint16_t GetCopyCount() const { return static_cast<std::uint16_t>(m_copies.size()); }
  // 0 beyond the count.
  std::uint16_t GetCopyAt(std::uint16_t i) const { return i < m_copies.size() ? m_copies[i] : 0; }
  // Keeps the first numbers and zeroes new ones; 3 out of memory.
  ZBS_NODISCARD zbsStatus SetCopyCount(std::uint16_t n);
  // Grows to i + 1 levels first when i is not below the count.
  ZBS_NODISCARD zbsStatus SetCopyAt(std::uint16_t i, std::uint16_t value);
  bool HasTreeKind() const { return m_treeKindFlag != 0; }
  std::uint8_t GetTreeKind() const { return m_treeKind; }
  void SetTreeKind(std::uint8_t kind) {
    m_treeKindFlag = 1;
    m_treeKind = kind;
  }

  // A new locator equal to this one; null and 3 out of memory.
  std::unique_ptr<zinNodeLocator> Clone(zbsStatus* status) const;

  void Write(zbsStatus* status, zbsStream* stream) const;
  void Read(zbsStatus* status, zbsStream* stream);

 private:
  std::string m_name;
  std::vector<std::uint16_t> m_copies;
  std::uint16_t m_treeKindFlag = 0;
  std::uint8_t m_treeKind = 0;
};
