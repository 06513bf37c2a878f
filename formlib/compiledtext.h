// Small readers shared by the code that reads compiled texts: identifiers
// copied out of block bytes, the character class of text runs, and the stack
// of open styles and groups kept while a rich text is split into parts.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"

// Copies the eight bytes at `source` into the identifier and answers the
// address after them. The caller makes sure eight bytes are there.
const std::uint8_t* ReadId8(const std::uint8_t* source, zbsId8* id8);

// True for a printable character (32-126) and for tab, line feed and
// carriage return: the characters a text run of a rich text is made of.
inline bool IsTextCharacter(std::uint8_t c) { return (c >= 32 && c <= 126) || c == 9 || c == 10 || c == 13; }

// A stack of one-byte entries.
class zfdByteStack {
 public:
  // 0, or kNoMemory when memory runs out (the stack is then unchanged).
  ZBS_NODISCARD zbsStatus Push(std::uint8_t value);
  // Takes the top entry; false (and *value untouched) when empty.
  bool Pop(std::uint8_t* value);
  bool IsEmpty() const { return m_entries.empty(); }
  std::size_t GetDepth() const { return m_entries.size(); }
  void Clear() { m_entries.clear(); }

 private:
  std::vector<std::uint8_t> m_entries;
};
