// Compiled formula blocks: one library block per formula, a header with
// lookup arrays, then a stream of one-byte tokens, each followed by an
// operand whose length the token decides. The formula machine opens a block,
// rewinds it and pulls tokens through NextToken.
//
// Header (offsets from the data start; 16-bit numbers in the byte order the
// view is made with):
//
//   0-1   offset of the first token (where Rewind puts the position)
//   2-3   length of the token stream
//   4-5   A: length of the byte array
//   6-7   B: number of pair entries
//   8     flag byte
//   9-10  E: length of the extra area
//   11    the byte array (A bytes), B pairs of two 16-bit numbers, the extra
//         area (E bytes)
//
// The header ends at H = 11 + A + 4B + E; the token stream ends at H + its
// length.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "formlib/zfdDataBlock.h"

class zfdNameListBlock3100;

class zfdFormulaBlock : public zfdDataBlock {
 public:
  // The token NextToken reports at the end of the stream: '9'.
  static constexpr std::uint8_t kEndToken = 0x39;
  // The operand size reported for an operand whose length cannot be read
  // within the stream.
  static constexpr std::uint32_t kUnreadableOperand = 0xFFFFFFFF;

  zfdFormulaBlock(zfdFormDefBase* owner, std::uint16_t blockId, bool bigEndian)
      : zfdDataBlock(owner, blockId), m_bigEndian(bigEndian) {}
  zfdFormulaBlock(zfdFormDefBase* owner, std::uint16_t blockId, SecondPlace place, bool bigEndian)
      : zfdDataBlock(owner, blockId, place), m_bigEndian(bigEndian) {}
  // With the caller's context object and user data (neither is owned).
  zfdFormulaBlock(zfdFormDefBase* owner, void* context, void* userData, std::uint16_t blockId, bool bigEndian)
      : zfdDataBlock(owner, blockId), m_bigEndian(bigEndian), m_context(context), m_userData(userData) {}
  ~zfdFormulaBlock() override;

  // Fetches the block (its status passes through): 203 without data, 120
  // when the header or the token stream runs past the data; the view is
  // closed on any failure. Then the position is 0.
  ZBS_NODISCARD zbsStatus Open() override;
  // Forgets the data and the position and releases the block.
  ZBS_NODISCARD zbsStatus Close() override;

  virtual std::uint16_t GetExtraSize() const { return m_data ? Word(9) : 0; }
  // Byte i of the extra area; 0 when i is not below E or the view is closed.
  virtual std::uint8_t GetExtraByte(std::uint16_t i) const;
  virtual std::uint8_t GetFlagByte() const { return m_data ? m_flag : 0; }
  virtual void* GetContext() const { return m_context; }
  virtual void* GetUserData() const { return m_userData; }
  virtual void SetLink(void* link) { m_link = link; }
  virtual void* GetLink() const { return m_link; }
  // Where the header lies in the block's data: at its start.
  virtual const std::uint8_t* LocateData(const std::uint8_t* address) const { return address; }
  // The operand bytes after `token`, read at the current position for the
  // tokens whose operand holds its own length; kUnreadableOperand when that
  // length or text does not lie within the stream.
  virtual std::uint32_t GetOperandSize(std::uint8_t token) const;

  // Position = the offset of the first token (0 while closed).
  void Rewind();
  // The next token and the address of its operand (null when it has none).
  // Closed: token 0. At the end, or when the operand would run past it:
  // the end token 0x39, with the position left at the end.
  const std::uint8_t* NextToken(std::uint8_t* token);
  std::uint16_t GetPosition() const { return m_position; }
  void SetPosition(std::uint16_t position) { m_position = position; }
  // One past the last token; 0 while closed.
  std::uint16_t GetEnd() const { return m_end; }
  // The formula's bytes from its header on (positions count from here);
  // null while closed.
  const std::uint8_t* GetBytes() const { return m_data; }
  bool IsBigEndian() const { return m_bigEndian; }

  std::uint16_t GetByteArrayLength() const { return m_data ? Word(4) : 0; }
  std::uint16_t GetPairCount() const { return m_data ? Word(6) : 0; }
  // Byte i of the array; 0 when i is not below A or the view is closed.
  std::uint8_t GetArrayByte(std::uint16_t i) const;
  // Pair i; both 0 when i is not below B or the view is closed.
  void GetPair(std::uint16_t i, std::uint16_t* first, std::uint16_t* second) const;

 protected:
  // The operand sizes shared by every formula block.
  std::uint32_t BaseOperandSize(std::uint8_t token) const;
  // The 16-bit number at `offset` of the data, in the block's order.
  std::uint16_t Word(std::uint32_t offset) const;

 private:
  // The first operand word at the position; false when it is not within the
  // stream.
  bool OperandWord(std::uint16_t* word) const;

  std::uint16_t m_bigEndian;
  std::uint16_t m_position = 0;
  std::uint8_t m_flag = 0;
  const std::uint8_t* m_data = nullptr;
  std::uint16_t m_end = 0;
  void* m_context = nullptr;
  void* m_userData = nullptr;
  void* m_link = nullptr;
};

// A formula of a form: block 12999 + n, or 13300 + n when made with a
// context. It reads further tokens of its own, and holds the form's name
// list (block 3100) with one 16-bit number per name.
class zfdFormFormulaBlock : public zfdFormulaBlock {
 public:
  static constexpr std::uint16_t kFirstFormula = 12999;
  static constexpr std::uint16_t kFirstContextFormula = 13300;

  zfdFormFormulaBlock(zfdFormDefBase* owner, std::uint16_t n, bool bigEndian)
      : zfdFormulaBlock(owner, static_cast<std::uint16_t>(kFirstFormula + n), bigEndian) {}
  zfdFormFormulaBlock(zfdFormDefBase* owner, void* context, void* userData, std::uint16_t n, bool bigEndian)
      : zfdFormulaBlock(owner, context, userData, static_cast<std::uint16_t>(kFirstContextFormula + n), bigEndian) {}
  // Releases the source.
  ~zfdFormFormulaBlock() override;

  std::uint32_t GetOperandSize(std::uint8_t token) const override;

  // Makes the view formula n (block 12999 + n) of the owner, with the name
  // list and its numbers (count of them given, not owned). The name list is
  // opened when it is not open, and then closed again by ReleaseSource; its
  // Open status is answered (the source is then not kept).
  ZBS_NODISCARD zbsStatus SetSource(std::uint16_t n, zfdFormDefBase* owner, zfdNameListBlock3100* source,
                      const std::uint16_t* numbers, std::uint16_t count);
  // Closes the name list when this view opened it, and forgets it and the
  // numbers.
  void ReleaseSource();

  zfdNameListBlock3100* GetSource() const { return m_source; }
  const std::uint16_t* GetNumbers() const { return m_numbers; }
  // Number i; 0 when i is not below the count.
  std::uint16_t GetNumber(std::uint16_t i) const { return m_numbers && i < m_numberCount ? m_numbers[i] : 0; }
  // Name i of the name list; blanks when there is none.
  zbsId8 GetName(std::uint16_t i) const;

 private:
  zfdNameListBlock3100* m_source = nullptr;
  bool m_openedSource = false;
  const std::uint16_t* m_numbers = nullptr;
  std::uint16_t m_numberCount = 0;
};

// A function of the formula machine: block 13299 + n. It is made for
// function 0 and attached to its function number with AttachSource.
class zfdCalcFormulaBlock : public zfdFormFormulaBlock {
 public:
  static constexpr std::uint16_t kFunctionOffset = 300;

  zfdCalcFormulaBlock(zfdFormDefBase* owner, void* context, void* userData, bool bigEndian)
      : zfdFormFormulaBlock(owner, context, userData, 0, bigEndian) {}

  // Function n: SetSource with n + 300, so the block is 13299 + n.
  ZBS_NODISCARD zbsStatus AttachSource(std::uint16_t n, zfdFormDefBase* owner, zfdNameListBlock3100* source,
                         const std::uint16_t* numbers, std::uint16_t count) {
    return SetSource(static_cast<std::uint16_t>(n + kFunctionOffset), owner, source, numbers, count);
  }
};
