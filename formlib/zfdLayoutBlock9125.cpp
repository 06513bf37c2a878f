/*
 * Measures and binds the parts of a layout block, adds up section heights and walks the texts of a
 * section. A section record is a run of variable-length parts, so binding it measures each part in
 * turn and keeps the offsets that the part methods use later. StartTexts hands the text part to a
 * zfdLayoutTextReader, which pairs each rectangle there with a text from a second block. The
 * reader opens that block for the first group and holds it until Finish.
 */
#include "formlib/zfdLayoutBlock9125.h"

#include "formlib/status.h"

namespace {

// Bytes of a fixed table of elements of `size` bytes at p, or 0 when it
// does not fit before end.
std::uint32_t FixedTableSize(const std::uint8_t* p, const std::uint8_t* end, std::uint32_t size) {
  if (p == nullptr || end - p < 2) return 0;
  // Even an empty table takes its 2 count bytes, which leaves 0 free to mean failure. The 64-bit
  // product cannot wrap.
  const std::uint64_t bytes = 2 + std::uint64_t{zfdReadWord(p)} * size;
  return bytes <= static_cast<std::uint64_t>(end - p) ? static_cast<std::uint32_t>(bytes) : 0;
}

// Bytes of the text groups at p, or 0 when they do not fit.
std::uint32_t TextGroupsSize(const std::uint8_t* p, const std::uint8_t* end, std::uint16_t width) {
  if (p == nullptr || end - p < 2) return 0;
  const std::uint16_t count = zfdReadWord(p);
  std::uint32_t at = 2;
  for (std::uint16_t g = 0; g < count; ++g) {
    if (end - (p + at) < 6) return 0;
    // A group is 6 bytes of block number and text offset, then a table of rectangles. With width
    // 2, one group of 3 rectangles takes 6 + 2 + 3 * 8 = 32 bytes, or 34 with the group count.
    const std::uint32_t rects = FixedTableSize(p + at + 6, end, 4u * width);
    if (rects == 0) return 0;
    at += 6 + rects;
  }
  return at;
}

}  // namespace

// --- section records ---------------------------------------------------------------------

void zfdIndexedLayoutEntry::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_size = 20;
  if (address == nullptr) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint32_t w = m_width;
  const std::uint32_t elementSizes[kParts] = {3 * w + 3, 3 * w + 3, 3 * w + 3, 3 * w + 3, 2 * w + 1,
                                              4 * w + 2, 2 * w + 2, 0,         2,         2};
  std::uint32_t at = 0;
  // Each part starts where the one before it ends, so one part that does not fit leaves the later
  // offsets unknown and the whole record is rejected.
  for (int i = 0; i < kParts; ++i) {
    m_offsets[i] = at;
    const std::uint8_t* p = address + at;
    const std::uint32_t size = i == kTexts ? TextGroupsSize(p, end, m_width) : FixedTableSize(p, end, elementSizes[i]);
    if (size == 0) {
      Accept(nullptr, nullptr, 0);
      return;
    }
    at += size;
  }
  // One offset past the last part, so that BindPart can take the next offset as the end of the
  // part it binds.
  m_offsets[kParts] = at;
  if (Accept(address, end, at)) m_size = at;
}

const std::uint8_t* zfdIndexedLayoutEntry::GetPart(int i) const {
  return (m_address && i >= 0 && i < kParts) ? m_address + m_offsets[i] : nullptr;
}

void zfdIndexedLayoutEntry::BindPart(int i, zfdFixedTable& table) const {
  // The text part is refused because its groups differ in length; StartTexts reads it instead.
  if (!m_address || i < 0 || i >= kParts || i == kTexts) {
    table.Unbind();
    return;
  }
  table.Bind(m_address + m_offsets[i], m_address + m_offsets[i + 1]);
}

zbsStatus zfdIndexedLayoutEntry::StartTexts(zfdLayoutTextReader& reader) const {
  if (!m_address) return zbs::kBadArgument;
  return reader.Start(m_address + m_offsets[kTexts], m_address + m_offsets[kTexts + 1]);
}

// --- block 9125 -----------------------------------------------------------------------------

zfdLayoutBlock9125::zfdLayoutBlock9125(zfdFormDefBase* form, const zfdLayoutNumber& object)
    : zfdDataBlock(form, AddBlockBase(object, 9125)) {
  // The header words are copied while the block is open and stay readable after the Close below.
  // BindBody reads the data itself, so it needs the block open again.
  m_status = Open();
  if (m_status == zbs::kOk && GetData() == nullptr) m_status = zfd::kNoData;
  if (m_status == zbs::kOk && GetDataSize() < 12) m_status = zbs::kCorrupt;
  if (m_status == zbs::kOk)
    for (int i = 0; i < 6; ++i) m_header[i] = zfdReadWord(GetData() + 2 * i);
  (void)Close();  // giving back a held block cannot fail
}

zbsStatus zfdLayoutBlock9125::BindBody(zfdFixedTable& table) const {
  if (GetData() == nullptr || GetDataSize() < 12) {
    table.Unbind();
    return zfd::kNoBlock;
  }
  table.Bind(GetData() + 12, GetDataEnd());
  return table.IsBound() ? zbs::kOk : zbs::kCorrupt;
}

zbsStatus zfdLayoutBlock9125::BindSections(zfdFixedTable& table) const {
  zfdSectionPairTable pairs;
  zbsStatus status = BindBody(pairs);
  if (status != zbs::kOk) {
    table.Unbind();
    return status;
  }
  // The sections follow the pair table directly, so the size of that table must be known first;
  // this item is never bound here and only serves GetSize.
  zfdSectionPairItem measure;
  const std::uint64_t size = pairs.GetSize(measure);
  if (size > static_cast<std::uint64_t>(GetDataEnd() - pairs.GetAddress())) {
    table.Unbind();
    return zbs::kCorrupt;
  }
  table.Bind(pairs.GetAddress() + size, GetDataEnd());
  return table.IsBound() ? zbs::kOk : zbs::kCorrupt;
}

zbsStatus zfdLayoutBlock9125::GetPageHeight(bool collapsibleShown, std::uint32_t* height) const {
  *height = 0;
  zfdSectionPairTable pairs;
  zbsStatus status = BindBody(pairs);
  if (status != zbs::kOk) return status;
  zfdSectionPairItem pair;
  // With heights 100, 40 and 60, of which the second takes no space, the sum is 160. On kCorrupt
  // the height holds the partial sum.
  for (std::uint16_t i = 0; i < pairs.GetCount(); ++i) {
    pairs.BindElement(i, pair);
    if (!pair.IsBound()) return zbs::kCorrupt;
    if (pair.TakesSpace(collapsibleShown)) *height += pair.GetHeight();
  }
  return zbs::kOk;
}

zbsStatus zfdLayoutBlock9125::GetSectionOffset(std::uint16_t i, bool collapsibleShown, std::uint32_t* offset) const {
  *offset = 0;
  zfdSectionPairTable pairs;
  zbsStatus status = BindBody(pairs);
  if (status != zbs::kOk) return status;
  if (i >= pairs.GetCount()) return zbs::kRange;
  zfdSectionPairItem pair;
  // Only the sections before i count, so section 0 starts at offset 0.
  for (std::uint16_t n = 0; n < i; ++n) {
    pairs.BindElement(n, pair);
    if (!pair.IsBound()) return zbs::kCorrupt;
    if (pair.TakesSpace(collapsibleShown)) *offset += pair.GetHeight();
  }
  return zbs::kOk;
}

// --- texts ------------------------------------------------------------------------------------

zfdLayoutTextReader::zfdLayoutTextReader(zfdFormDefBase* form, const zfdLayoutNumber& object, std::uint16_t width)
    : m_block(form, AddBlockBase(object, 9115)), m_width(width) {}

zfdLayoutTextReader::~zfdLayoutTextReader() { Finish(); }

void zfdLayoutTextReader::Finish() {
  // The texts point into the block's data, so they are let go before it closes. m_status is kept,
  // so the reason for an early end outlives the cleanup.
  m_rects.Unbind();
  m_texts.Unbind();
  m_groupsLeft = 0;
  if (m_open) {
    (void)m_block.Close();  // giving back a held block cannot fail
    m_open = false;
  }
}

zbsStatus zfdLayoutTextReader::Start(const std::uint8_t* address, const std::uint8_t* end) {
  Finish();
  m_status = zbs::kOk;
  if (address == nullptr || end == nullptr || end - address < 2) return m_status = zbs::kCorrupt;
  m_groupsLeft = zfdReadWord(address);
  m_next = address + 2;
  m_end = end;
  // A part without groups is valid, and the text block is not opened for it.
  if (m_groupsLeft == 0) return zbs::kOk;
  return m_status = OpenGroup();
}

zbsStatus zfdLayoutTextReader::OpenGroup() {
  m_rects.Unbind();
  m_texts.Unbind();
  m_index = 0;
  if (m_end - m_next < 6) return zbs::kCorrupt;
  const std::uint16_t block = zfdReadWord(m_next);
  const std::uint32_t offset = zfdReadLong(m_next + 2);
  const std::uint32_t rects = FixedTableSize(m_next + 6, m_end, 4u * m_width);
  if (rects == 0) return zbs::kCorrupt;
  if (block != 0) return zbs::kNotSupported;
  m_rects.Bind(m_next + 6, m_next + 6 + rects);
  m_next += 6 + rects;
  --m_groupsLeft;
  // Opened once and kept for the later groups; a failed open leaves m_open false, so Finish does
  // not close the block again.
  if (!m_open) {
    zbsStatus status = m_block.Open();
    if (status != zbs::kOk) {
      (void)m_block.Close();  // giving back a held block cannot fail
      return status;
    }
    m_open = true;
  }
  if (m_block.GetData() == nullptr) return zfd::kNoBlock;
  if (offset >= m_block.GetDataSize()) return zbs::kCorrupt;
  m_texts.Bind(m_block.GetData() + offset, m_block.GetDataEnd());
  return m_texts.IsBound() ? zbs::kOk : zbs::kCorrupt;
}

bool zfdLayoutTextReader::NextText(zfdLayoutElement2009& rect, zfdLayoutText2010& text) {
  rect.SetWidth(m_width);
  // The loop carries on past groups without rectangles. Ending with kOk means that no group is
  // left; another status tells what stopped the walk.
  while (m_status == zbs::kOk) {
    if (m_index < m_rects.GetCount()) {
      m_rects.BindElement(m_index, rect);
      if (!m_texts.Next(text)) {
        m_status = zbs::kCorrupt;  // fewer texts than rectangles
        break;
      }
      ++m_index;
      return true;
    }
    if (m_groupsLeft == 0) break;
    m_status = OpenGroup();
  }
  Finish();
  return false;
}
