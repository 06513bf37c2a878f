/*
 * Reads the size table entry by entry and looks sizes up in resource order. Load adds to what is
 * already there, so a caller wanting a fresh table calls Clear first.
 */
#include "interviewui/resources/ztrSizeTable.h"

#include <string>

#include "foundation/alloc.h"
#include "interviewui/resources/status.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdDraw.h"

zbsStatus ztrSizeTable::Load(std::uint16_t id, HINSTANCE module) {
  std::span<const std::uint8_t> data;
  if (zbsStatus found = wrLoadResource(module, zbsResType::kRcData, id, &data)) return found;
  std::uint16_t count = 0;
  std::size_t at = ReadResourceWord(data, 0, &count);
  if (at == kNoPosition) return ztr::kUnavailable;
  for (std::uint16_t i = 0; i < count; ++i) {
    ztrSizeEntry entry;
    std::string text;
    // One test serves all three reads, which relies on kNoPosition passing through the later reads
    // unchanged.
    at = ReadResourceWord(data, at, &entry.first);
    at = ReadResourceWord(data, at, &entry.second);
    at = ReadResourceText(data, at, &text);
    if (at == kNoPosition) return ztr::kUnavailable;
    if (ParseRectText(text.c_str(), &entry.rect) != 0) return ztr::kUnavailable;
    if (zbsStatus status = zbs::Try([&] { m_entries.push_back(entry); })) return status;
  }
  return 0;
}

// The first fit wins, not the tightest: with widths 80, 120 and 100, asking for 90 returns the 120
// entry.
const ztrSizeEntry* ztrSizeTable::FindByWidth(int width) const {
  for (const ztrSizeEntry& entry : m_entries)
    if (entry.rect.right - entry.rect.left >= width) return &entry;
  return nullptr;
}
