/*
 * Opens a compiled formula in the library block that the base class fetches, checks its extent
 * once, then walks its token stream. Open must succeed before tokens can be read, and Rewind must
 * follow it, because Open leaves the position at the header. NextToken takes the opcode first and
 * then asks the virtual GetOperandSize, which for some tokens reads the operand at the position
 * just reached. The form variant adds operand sizes of its own and borrows a name list, which it
 * closes only if it opened it.
 */
#include "formlib/zfdFormulaBlock.h"

#include <cstring>

#include "formlib/status.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdNameListBlock3100.h"

namespace {
constexpr std::uint32_t kHeaderSize = 11;
}  // namespace

zfdFormulaBlock::~zfdFormulaBlock() = default;

// Does no bounds check and needs m_data set; callers keep the offset within the extent that Open
// has checked.
std::uint16_t zfdFormulaBlock::Word(std::uint32_t offset) const { return zfdReadWord(m_data + offset, m_bigEndian != 0); }

zbsStatus zfdFormulaBlock::Open() {
  // Cleared before the fetch, so a failed fetch leaves no pointer or position from an earlier
  // open.
  m_data = nullptr;
  m_position = 0;
  m_end = 0;
  m_flag = 0;
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData() ? LocateData(GetData()) : nullptr;
  if (data == nullptr) {
    (void)Close();  // the failure above is what is reported
    return zfd::kNoData;
  }
  // Header and token stream must lie within the block's data.
  const std::uint8_t* dataEnd = GetDataEnd();
  // A start that LocateData places beyond the data counts as size 0 and is refused below, instead
  // of wrapping to a huge size.
  const std::uint64_t size = data <= dataEnd ? static_cast<std::uint64_t>(dataEnd - data) : 0;
  m_data = data;
  if (size < kHeaderSize) {
    (void)Close();  // the failure above is what is reported
    return zbs::kCorrupt;
  }
  // With A = 3, B = 2 and E = 4 the header ends at 11 + 3 + 8 + 4 = 26; a stream length of 10 then
  // gives end 36. The sum is 64-bit so that large counts cannot wrap past the check.
  const std::uint64_t header =
      kHeaderSize + std::uint64_t{Word(4)} + 4 * std::uint64_t{Word(6)} + std::uint64_t{Word(9)};
  const std::uint64_t end = header + Word(2);
  // Positions and m_end are 16-bit, so a longer block is refused even when its data is all there.
  if (end > size || end > 0xFFFF) {
    (void)Close();  // the failure above is what is reported
    return zbs::kCorrupt;
  }
  m_end = static_cast<std::uint16_t>(end);
  m_flag = data[8];
  return zbs::kOk;
}

zbsStatus zfdFormulaBlock::Close() {
  m_data = nullptr;
  m_position = 0;
  m_end = 0;
  m_flag = 0;
  return Release();
}

void zfdFormulaBlock::Rewind() { m_position = m_data ? Word(0) : 0; }

const std::uint8_t* zfdFormulaBlock::NextToken(std::uint8_t* token) {
  if (m_data == nullptr) {
    *token = 0;
    return nullptr;
  }
  if (m_position >= m_end) {
    *token = kEndToken;
    return nullptr;
  }
  *token = m_data[m_position++];
  // The position must already be past the opcode here, since sizes of counted operands and texts
  // are read from it.
  const std::uint32_t size = GetOperandSize(*token);
  if (size == 0) return nullptr;
  // kUnreadableOperand is larger than any possible remainder, so it also ends the formula here.
  if (size > static_cast<std::uint32_t>(m_end - m_position)) {
    // An operand running past the stream ends the formula.
    m_position = m_end;
    *token = kEndToken;
    return nullptr;
  }
  const std::uint8_t* operand = m_data + m_position;
  m_position = static_cast<std::uint16_t>(m_position + size);
  return operand;
}

bool zfdFormulaBlock::OperandWord(std::uint16_t* word) const {
  if (m_position >= m_end || m_end - m_position < 2) return false;
  *word = Word(m_position);
  return true;
}

std::uint32_t zfdFormulaBlock::GetOperandSize(std::uint8_t token) const { return BaseOperandSize(token); }

std::uint32_t zfdFormulaBlock::BaseOperandSize(std::uint8_t token) const {
  std::uint16_t word = 0;
  switch (token) {
    case 6:
    case 34:
    case 35:
      if (m_data == nullptr) return 2;
      if (!OperandWord(&word)) return kUnreadableOperand;
      // A length word of 5 gives 7 bytes; a count of 3 gives 8 bytes for token 34 and 10 for token
      // 35.
      if (token == 6) return std::uint32_t{word} + 2;    // a length word and that many bytes
      if (token == 34) return 2 * std::uint32_t{word} + 2;  // a count and that many numbers
      return 2 * std::uint32_t{word} + 4;                 // a count, a word, that many numbers
    case 81: {
      // A zero-terminated text.
      if (m_data == nullptr) return 0;
      if (m_position >= m_end) return kUnreadableOperand;
      const void* zero = std::memchr(m_data + m_position, 0, m_end - m_position);
      if (zero == nullptr) return kUnreadableOperand;
      // The terminator is counted, so "AB" takes 3 bytes and an empty text 1, which still yields
      // an operand address.
      return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - (m_data + m_position)) + 1;
    }
    case 82: return 4;
    case 83: return 6;
    case 84:
    case 85: return 1;
    case 22:
    case 32:
    case 33:
    case 58:
    case 92:
    case 94:
    case 95: return 2;
    default: break;
  }
  if (token >= 1 && token <= 5) return 2;
  if (token >= 86 && token <= 90) return 2;
  return 0;
}

std::uint8_t zfdFormulaBlock::GetExtraByte(std::uint16_t i) const {
  if (m_data == nullptr || i >= GetExtraSize()) return 0;
  return m_data[kHeaderSize + std::uint32_t{GetByteArrayLength()} + 4 * std::uint32_t{GetPairCount()} + i];
}

std::uint8_t zfdFormulaBlock::GetArrayByte(std::uint16_t i) const {
  if (m_data == nullptr || i >= GetByteArrayLength()) return 0;
  return m_data[kHeaderSize + i];
}

void zfdFormulaBlock::GetPair(std::uint16_t i, std::uint16_t* first, std::uint16_t* second) const {
  std::uint16_t a = 0, b = 0;
  if (m_data != nullptr && i < GetPairCount()) {
    // With A = 3, pair 1 starts at 11 + 3 + 4 = 18 and its second number is at 20.
    const std::uint32_t at = kHeaderSize + std::uint32_t{GetByteArrayLength()} + 4 * std::uint32_t{i};
    a = Word(at);
    b = Word(at + 2);
  }
  if (first) *first = a;
  if (second) *second = b;
}

// --- form formulas ---------------------------------------------------------------------

zfdFormFormulaBlock::~zfdFormFormulaBlock() { ReleaseSource(); }

std::uint32_t zfdFormFormulaBlock::GetOperandSize(std::uint8_t token) const {
  switch (token) {
    case 103: return 1;
    case 104:
    case 105:
    case 116:
    case 118:
    case 119:
    case 136:
    case 137: return 2;
    case 108:
    case 109:
    case 110:
    case 134:
    case 135: return 9;
    case 117: return 8;
    case 131:
    case 132:
    case 133: return 3;
    default: return BaseOperandSize(token);
  }
}

zbsStatus zfdFormFormulaBlock::SetSource(std::uint16_t n, zfdFormDefBase* owner, zfdNameListBlock3100* source,
                                         const std::uint16_t* numbers, std::uint16_t count) {
  // Released first, so a failed Open below leaves the view without a source or numbers, while its
  // owner and block id stay as they were.
  ReleaseSource();
  if (source != nullptr && !source->IsOpen()) {
    const zbsStatus status = source->Open();
    if (status != zbs::kOk) return status;
    // Set only when the list was opened here; a list that was already open stays open for its
    // other users.
    m_openedSource = true;
  }
  if (GetPrimaryOwner() != owner) SetPrimaryOwner(owner);
  SetBlockId(static_cast<std::uint16_t>(kFirstFormula + n));
  m_source = source;
  m_numbers = numbers;
  m_numberCount = numbers ? count : 0;
  return zbs::kOk;
}

void zfdFormFormulaBlock::ReleaseSource() {
  // The list is not owned and must still exist here, which the destructor also reaches.
  if (m_source != nullptr && m_openedSource) (void)m_source->Close();  // a release; nothing is left to report it to
  m_source = nullptr;
  m_openedSource = false;
  m_numbers = nullptr;
  m_numberCount = 0;
}

zbsId8 zfdFormFormulaBlock::GetName(std::uint16_t i) const {
  zbsId8 name;
  const char* bytes = m_source ? m_source->GetName(i) : nullptr;
  if (bytes != nullptr) name.SetBytes(bytes);
  return name;
}
