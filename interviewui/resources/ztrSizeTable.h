// The screen size table: sizes of the interview's push buttons and panes
// read from RCDATA 51 of the navigation resource library. The resource is
// little-endian 16-bit words: a count, then per entry two values and a text
// of one word per character ended by a 0 word that holds the rectangle as
// four integers separated by any of ", :-;". Every read is bounded by the
// resource's size.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "platform/wincore/wintypes.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"

struct ztrSizeEntry {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  RECT rect{};
};

class ztrSizeTable {
 public:
  ztrSizeTable() = default;
  ztrSizeTable(const ztrSizeTable&) = delete;
  ztrSizeTable& operator=(const ztrSizeTable&) = delete;

  // Appends the entries of RCDATA id of the module, in order: 149 when the
  // resource is missing; ztr::kUnavailable when it ends inside an entry or
  // an entry's text is not a rectangle (of six characters or fewer, or
  // without four integers); 3 without memory. The entries read before a
  // failure stay.
  ZBS_NODISCARD zbsStatus Load(std::uint16_t id, HINSTANCE module);
  // The first entry at least the width wide (right - left), or null.
  const ztrSizeEntry* FindByWidth(int width) const;
  // The first entry, or null when the table is empty.
  const ztrSizeEntry* GetFirst() const { return m_entries.empty() ? nullptr : &m_entries.front(); }
  std::size_t GetCount() const { return m_entries.size(); }
  void Clear() { m_entries.clear(); }

 private:
  std::vector<ztrSizeEntry> m_entries;
};
