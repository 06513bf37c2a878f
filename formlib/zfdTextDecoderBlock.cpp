/*
 * Expands packed text with a binary tree and a phrase dictionary, both read from blocks of a form.
 * The constructor copies the tree, then has the dictionary load its offsets and texts; as
 * everything is copied, no block stays open afterwards. Decode follows packed bits down the tree
 * to a leaf, which stands for one byte or a whole phrase.
 */
#include "formlib/zfdTextDecoderBlock.h"

#include <algorithm>
#include <cstring>

#include "formlib/status.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDataBlock.h"

zbsStatus zfdPhraseDictionary::Load(zfdFormDefBase* form) {
  m_offsets.clear();
  m_texts.clear();
  zfdDataBlock index(form, 8007);
  zbsStatus status = index.Open();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = index.GetData();
  const std::uint32_t size = index.GetDataSize();
  // The size test comes first so that the count at offset 8 can be read. A count of 10 needs 16 +
  // 20 = 36 bytes.
  if (data == nullptr || size < 16 || 16 + 2 * std::uint32_t{zfdReadWord(data + 8)} > size) {
    (void)index.Close();  // giving back a held block cannot fail
    return data == nullptr ? zfd::kNoData : zbs::kCorrupt;
  }
  const std::uint16_t areaSize = zfdReadWord(data);
  const std::uint16_t copied = zfdReadWord(data + 2);
  const std::uint16_t count = zfdReadWord(data + 8);
  m_offsets.resize(count);
  for (std::uint16_t i = 0; i < count; ++i) m_offsets[i] = zfdReadWord(data + 16 + 2 * i);
  (void)index.Close();  // giving back a held block cannot fail

  zfdDataBlock texts(form, 8008);
  status = texts.Open();
  // The offsets stay loaded on this path, but with m_texts empty GetPhrase refuses every index.
  if (status != zbs::kOk) return status;
  if (texts.GetData() == nullptr || copied > texts.GetDataSize() || copied > areaSize) {
    (void)texts.Close();  // giving back a held block cannot fail
    m_offsets.clear();
    return texts.GetData() == nullptr ? zfd::kNoData : zbs::kCorrupt;
  }
  // The area can be longer than the bytes copied; the rest stays zero, so a phrase whose length
  // word lies there is empty.
  m_texts.assign(areaSize, 0);
  if (copied != 0) std::memcpy(m_texts.data(), texts.GetData(), copied);
  (void)texts.Close();  // giving back a held block cannot fail
  return zbs::kOk;
}

bool zfdPhraseDictionary::GetPhrase(std::uint16_t i, const std::uint8_t** text, std::uint16_t* length) const {
  if (i >= m_offsets.size()) return false;
  const std::size_t at = m_offsets[i];
  // A phrase at offset 10 with length 5 has its text at 12 to 16, so the area must hold at least
  // 17 bytes. The pointer handed out lasts until the next Load.
  if (at + 2 > m_texts.size()) return false;
  const std::uint16_t n = zfdReadWord(m_texts.data() + at);
  if (at + 2 + n > m_texts.size()) return false;
  *text = m_texts.data() + at + 2;
  *length = n;
  return true;
}

zfdTextDecoderBlock::zfdTextDecoderBlock(zbsStatus* status, zfdFormDefBase* form) {
  if (*status != zbs::kOk) return;
  zfdDataBlock tree(form, 8002);
  *status = tree.Open();
  if (*status != zbs::kOk) return;
  const std::uint8_t* data = tree.GetData();
  const std::uint32_t size = tree.GetDataSize();
  // Six bytes of header, four per node and two for the phrase count: 3 nodes need 20 bytes, with
  // the phrase count at offset 18.
  if (data == nullptr || size < 6 || 8 + 4 * std::uint32_t{zfdReadWord(data + 4)} > size) {
    (void)tree.Close();  // giving back a held block cannot fail
    *status = data == nullptr ? zfd::kNoData : zbs::kCorrupt;
    return;
  }
  const std::uint16_t nodes = zfdReadWord(data + 4);
  m_nodes.resize(2 * std::size_t{nodes});
  for (std::size_t k = 0; k < m_nodes.size(); ++k) m_nodes[k] = zfdReadWord(data + 6 + 2 * k);
  m_phraseCount = zfdReadWord(data + 6 + 4 * std::uint32_t{nodes});
  (void)tree.Close();  // giving back a held block cannot fail
  // With 10 phrases and 3 nodes, symbols 0 to 255 are bytes, 256 to 265 phrases and 266 to 268
  // nodes. The root is the last node, 268.
  m_leafLimit = 255u + m_phraseCount;
  m_root = 255u + m_phraseCount + nodes;
  *status = m_dictionary.Load(form);
}

zbsStatus zfdTextDecoderBlock::Decode(std::uint8_t* out, std::uint32_t length, const std::uint8_t* packed,
                                      std::uint32_t packedLength) const {
  std::uint32_t next = 0;  // the packed byte to take next
  std::uint8_t byte = 0;
  int bits = 0;  // bits left in byte
  std::uint32_t written = 0;
  while (written < length) {
    std::uint32_t symbol = m_root;
    // Each step down uses one bit, so even a tree that loops back on itself ends when the packed
    // bytes run out.
    while (symbol > m_leafLimit) {
      const std::uint32_t node = symbol - m_leafLimit - 1;
      if (node >= m_nodes.size() / 2) return zbs::kCorrupt;
      if (bits == 0) {
        if (next >= packedLength) return zbs::kCorrupt;
        byte = packed[next++];
        bits = 8;
      }
      const bool one = (byte & 0x80) != 0;
      byte = static_cast<std::uint8_t>(byte << 1);
      --bits;
      // Bits are taken from the top down; a 1 picks the first word of the pair, a 0 the second.
      symbol = m_nodes[2 * node + (one ? 0 : 1)];
    }
    if (symbol < 256) {
      out[written++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    const std::uint8_t* text = nullptr;
    std::uint16_t n = 0;
    if (!m_dictionary.GetPhrase(static_cast<std::uint16_t>(symbol - 256), &text, &n)) return zbs::kCorrupt;
    // A phrase longer than the room left is cut: with 3 bytes to go, a phrase of 5 gives its first
    // 3.
    const std::uint32_t take = std::min<std::uint32_t>(n, length - written);
    if (take != 0) std::memcpy(out + written, text, take);
    written += take;
    if (n == 0 && m_root <= m_leafLimit) return zbs::kCorrupt;  // an empty phrase at the root never ends
  }
  return zbs::kOk;
}
