// The code buffer of a compiled formula block: little-endian operands,
// jump operands kept to be moved past the block's header once it is known,
// and the depth of the machine's stack the code reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formlib/bytes.h"

namespace formlibtool {

class CodeWriter {
 protected:
  void Byte(std::uint32_t b) { code_.push_back(static_cast<std::uint8_t>(b & 0xFF)); }
  void Word(std::uint32_t w) {
    Byte(w);
    Byte(w >> 8);
  }
  void Long(std::uint32_t v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  // Eight key bytes, blank padded.
  void Key(std::string key) {
    key.resize(8, ' ');
    for (char c : key) Byte(static_cast<std::uint8_t>(c));
  }
  // A jump operand to be filled in; answers its place.
  std::size_t JumpOperand() {
    const std::size_t at = code_.size();
    jumps_.push_back(at);
    Word(0);
    return at;
  }
  // The jump operand lands here.
  void Land(std::size_t operand) {
    const auto here = static_cast<std::uint32_t>(code_.size());
    code_[operand] = static_cast<std::uint8_t>(here & 0xFF);
    code_[operand + 1] = static_cast<std::uint8_t>(here >> 8);
  }
  // A jump operand to a place already written.
  void JumpBack(std::uint32_t target) {
    jumps_.push_back(code_.size());
    Word(target);
  }
  // Moves every jump operand past a header of `header` bytes.
  void MoveJumps(std::size_t header) {
    for (std::size_t at : jumps_) {
      const std::uint32_t to = static_cast<std::uint32_t>(code_[at] | (code_[at + 1] << 8)) +
                               static_cast<std::uint32_t>(header);
      code_[at] = static_cast<std::uint8_t>(to & 0xFF);
      code_[at + 1] = static_cast<std::uint8_t>(to >> 8);
    }
  }
  // An instruction's effect on the stack; false once the code needs more
  // than `cells`.
  bool Reach(int pops, int pushes, int cells) {
    depth_ += pushes - pops;
    if (depth_ > maxDepth_) maxDepth_ = depth_;
    return maxDepth_ <= cells;
  }

  Bytes code_;
  std::vector<std::size_t> jumps_;
  int depth_ = 0;
  int maxDepth_ = 0;
};

}  // namespace formlibtool
