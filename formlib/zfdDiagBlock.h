// The versioned blocks of a form's review diagnostics: the review info block
// (3401), the code index blocks (3406, one per code number n) and the
// routine code blocks (3411, paired with code index n). Each begins with a
// pair header; offsets inside the payload count from the payload's first
// byte (byte 8 of the block), numbers are little-endian unless a table says
// otherwise.
//
// Code number n of a block is its occurrence among the form definition's
// sources, counted from 0.
#pragma once

#include <cstdint>

#include "formlib/zfdVersionedBlock.h"

class zfdDiagBlock : public zfdPairHeaderBlock {
 public:
  using zfdPairHeaderBlock::zfdPairHeaderBlock;

  // Attaches the view to the form definition with code number n: an open
  // view is closed first, and the block fetched before is forgotten, so that
  // the next Open fetches afresh.
  void Retarget(zfdFormDefBase* form, std::uint16_t n);

 protected:
  // The payload address `offset` bytes from the payload start, or null when
  // that lies past the block's end.
  static const std::uint8_t* PayloadAt(const std::uint8_t* payload, const std::uint8_t* end, std::uint32_t offset) {
    return offset <= static_cast<std::uint32_t>(end - payload) ? payload + offset : nullptr;
  }
};
