// A small assembler of formula blocks for the tests: declares locals,
// arrays and parameters, emits instructions with little-endian operands and
// resolves jump labels to absolute block positions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "formlib/zfdFormulaOps.h"

namespace calctest {

// Collects code bytes in call order and joins them with the header when Bytes is called. Most
// emitters return the object so that calls can be chained; a jump may name a label that is bound
// later, since positions are filled in at the end.
class FormulaAsm {
 public:
  // Locals, arrays and parameters are fixed here because their number decides the header size, and
  // Bind needs that size while code is still being added.
  explicit FormulaAsm(std::vector<std::uint8_t> locals = {},
                      std::vector<std::pair<std::uint16_t, std::uint16_t>> arrays = {},
                      std::vector<std::uint8_t> params = {}, std::uint8_t result = 0)
      : m_locals(std::move(locals)), m_arrays(std::move(arrays)), m_params(std::move(params)), m_result(result) {}

  // The fixed 11 bytes are five 16-bit words and the result byte. A local or parameter adds one
  // byte and an array four, so two locals, one array and one parameter give 11 + 2 + 4 + 1 = 18.
  // This must match what Bytes writes.
  std::uint16_t HeaderSize() const {
    return static_cast<std::uint16_t>(11 + m_locals.size() + 4 * m_arrays.size() + m_params.size());
  }

  FormulaAsm& Op(std::uint8_t op) {
    m_code.push_back(op);
    return *this;
  }
  FormulaAsm& Byte(std::uint8_t b) {
    m_code.push_back(b);
    return *this;
  }
  FormulaAsm& Word(std::uint16_t w) {
    m_code.push_back(static_cast<std::uint8_t>(w & 0xFF));
    m_code.push_back(static_cast<std::uint8_t>(w >> 8));
    return *this;
  }
  // The shifts work on the unsigned form, so a negative number gives its two's complement bytes:
  // -2 becomes FE FF FF FF.
  FormulaAsm& Long(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) m_code.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  // Keys take exactly eight bytes: a shorter name is padded with blanks and a longer one is cut.
  FormulaAsm& Key(const char* name) {
    std::string key(name);
    key.resize(8, ' ');
    for (char c : key) m_code.push_back(static_cast<std::uint8_t>(c));
    return *this;
  }
  FormulaAsm& Op16(std::uint8_t op, std::uint16_t w) { return Op(op).Word(w); }
  FormulaAsm& Num(std::int32_t v) { return Op(zfdop::kPushNumber).Long(v); }
  FormulaAsm& Dec(std::int32_t mantissa, std::uint16_t scale) {
    return Op(zfdop::kPushDecimal).Long(mantissa).Word(scale);
  }
  FormulaAsm& Text(const char* text) {
    Op(zfdop::kPushText);
    for (const char* p = text; *p != 0; ++p) m_code.push_back(static_cast<std::uint8_t>(*p));
    return Byte(0);
  }
  // Field operand of 131-133: field number, then whether a row is popped.
  FormulaAsm& Field(std::uint8_t op, std::uint16_t field, bool row = false) {
    return Op(op).Word(field).Byte(row ? 1 : 0);
  }

  // Makes a label with no position yet, marked by -1. A label that a jump uses must be bound
  // before Bytes is called.
  int Label() {
    m_labels.push_back(-1);
    return static_cast<int>(m_labels.size() - 1);
  }
  // Ties the label to the next byte to be emitted, counted from the start of the block. With a
  // bare header and 5 code bytes so far, the position is 11 + 5 = 16.
  FormulaAsm& Bind(int label) {
    m_labels[static_cast<std::size_t>(label)] = static_cast<int>(HeaderSize() + m_code.size());
    return *this;
  }
  // A 16-bit position operand naming a label.
  FormulaAsm& To(int label) {
    // The offset is noted before the placeholder word is added, so it points at the word's low
    // byte. It counts within the code, without the header, unlike the label positions.
    m_fixups.emplace_back(m_code.size(), label);
    return Word(0);
  }
  FormulaAsm& Jump(std::uint8_t op, int label) { return Op(op).To(label); }

  // Patches a copy of the code, so the assembler stays as it was and may be extended and asked
  // again.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> code = m_code;
    for (const auto& [at, label] : m_fixups) {
      const int position = m_labels[static_cast<std::size_t>(label)];
      code[at] = static_cast<std::uint8_t>(position & 0xFF);
      code[at + 1] = static_cast<std::uint8_t>(position >> 8);
    }
    std::vector<std::uint8_t> out;
    auto word = [&](std::size_t w) {
      out.push_back(static_cast<std::uint8_t>(w & 0xFF));
      out.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    };
    // The order is header size, code size, number of locals, number of arrays, result byte and
    // number of parameters, followed by the three lists and the code.
    word(HeaderSize());
    word(code.size());
    word(m_locals.size());
    word(m_arrays.size());
    out.push_back(m_result);
    word(m_params.size());
    out.insert(out.end(), m_locals.begin(), m_locals.end());
    for (const auto& [local, rows] : m_arrays) {
      word(local);
      word(rows);
    }
    out.insert(out.end(), m_params.begin(), m_params.end());
    out.insert(out.end(), code.begin(), code.end());
    return out;
  }
  // The bytes as a `hex` block line of the form-library language.
  std::string Hex() const {
    std::string text;
    // Room for two digits and the closing zero.
    char buffer[4];
    for (std::uint8_t b : Bytes()) {
      std::snprintf(buffer, sizeof buffer, "%02X", b);
      text += buffer;
    }
    return text;
  }

 private:
  std::vector<std::uint8_t> m_locals;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> m_arrays;
  std::vector<std::uint8_t> m_params;
  std::uint8_t m_result;
  std::vector<std::uint8_t> m_code;
  std::vector<int> m_labels;
  std::vector<std::pair<std::size_t, int>> m_fixups;
};

}  // namespace calctest
