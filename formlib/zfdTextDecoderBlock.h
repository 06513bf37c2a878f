// Unpacking of compiled rich texts.
//
// Packed texts are a bit stream walked through a binary decoding tree: from
// the root, each bit (most significant first) chooses a node's child until a
// leaf is reached; a leaf is a literal byte (symbols 0-255) or a phrase of
// the form's phrase dictionary (symbols 256 .. 255 + P). Node k of the tree
// is symbol 256 + P + k and the root is the last node.
//
// Block 8002 of the form holds the tree: a 32-bit number (not used here), the
// node count N, N nodes of two 16-bit children (for bit 1, then for bit 0),
// then the phrase count P. Blocks 8007 and 8008 hold the phrases: 8007 begins
// with eight 16-bit numbers, of which number 0 is the size of the phrase text
// area, number 1 how many of its bytes 8008 gives and number 4 the offset
// count K, followed by K 16-bit offsets; phrase i is found in 8008's bytes at
// offset i, as a 16-bit length and the characters. Numbers are little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "formlib/zfdTermKind9Body.h"

class zfdFormDefBase;

class zfdPhraseDictionary {
 public:
  // Copies the offsets from block 8007 and the phrase texts from block 8008
  // of the form: the fetch's status when either is missing, kCorrupt when their
  // numbers do not fit their bytes.
  ZBS_NODISCARD zbsStatus Load(zfdFormDefBase* form);
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_offsets.size()); }
  // Phrase i: false when i is out of range or the phrase does not lie within
  // the text area.
  bool GetPhrase(std::uint16_t i, const std::uint8_t** text, std::uint16_t* length) const;

 private:
  std::vector<std::uint16_t> m_offsets;
  std::vector<std::uint8_t> m_texts;
};

class zfdTextDecoderBlock : public zfdTextUnpacker {
 public:
  // Reads the tree from block 8002 and the dictionary from 8007 and 8008 of
  // the form: the status of a missing block, 120 when a block's numbers do
  // not fit its bytes, 3 without memory.
  zfdTextDecoderBlock(zbsStatus* status, zfdFormDefBase* form);

  // Fills `length` bytes of out from the packed bytes. 120 when the packed
  // bytes end before the text is complete or the tree leads to a symbol that
  // is neither a byte, a phrase nor a node. A phrase longer than what is
  // still to be written is cut at the end of out.
  ZBS_NODISCARD zbsStatus Decode(std::uint8_t* out, std::uint32_t length, const std::uint8_t* packed,
                   std::uint32_t packedLength) const;
  ZBS_NODISCARD zbsStatus Unpack(std::uint8_t* out, std::uint32_t length, const std::uint8_t* packed,
                   std::uint32_t packedLength) override {
    return Decode(out, length, packed, packedLength);
  }

  std::uint16_t GetNodeCount() const { return static_cast<std::uint16_t>(m_nodes.size() / 2); }
  std::uint16_t GetPhraseCount() const { return m_phraseCount; }
  const zfdPhraseDictionary& GetDictionary() const { return m_dictionary; }

 private:
  std::vector<std::uint16_t> m_nodes;  // child for bit 1, child for bit 0
  std::uint16_t m_phraseCount = 0;
  std::uint32_t m_leafLimit = 255;
  std::uint32_t m_root = 255;
  zfdPhraseDictionary m_dictionary;
};
