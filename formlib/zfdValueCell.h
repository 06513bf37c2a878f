// Value cells: the six-byte unit in which every field value is held.
//
// A cell is a flags byte, a type code and a 32-bit payload. Numbers, check
// marks, scaled decimals and form references live in the payload. Texts
// (dates, identification numbers, digit strings, free text) live in a text
// heap; for those types the payload's low half is the heap index under which
// the heap is registered and its high half the slot of the text. 0xFFFF in
// either half means "none": the cell holds no text. The cell owns its slot:
// overwriting or releasing a text cell frees the slot, copying a cell copies
// its text into a new slot.
//
// A cell has no constructor or destructor of its own so that it can sit in
// pooled blocks and in the records of other classes; whoever holds a text
// cell calls Release before discarding it.
#pragma once

#include <cstdint>

#include "formlib/status.h"
#include "foundation/status.h"

class zbsDate;
class zbsDecimal;
class zbsStream;
class zbsString;
class zfdTextHeap;

namespace zfd {
// Type codes.
inline constexpr std::uint8_t kTypeNone = 0;
inline constexpr std::uint8_t kTypeSmallInt = 1;    // 1 and 2
inline constexpr std::uint8_t kTypeSmallInt2 = 2;
inline constexpr std::uint8_t kTypeCheck = 3;
inline constexpr std::uint8_t kTypeDate = 4;        // "%m/%d/%Y"
inline constexpr std::uint8_t kTypeMonthDay = 5;    // "%m/%d"
inline constexpr std::uint8_t kTypeMonthYear = 6;   // "%m/%Y"
inline constexpr std::uint8_t kTypeText = 7;
inline constexpr std::uint8_t kTypeSsn = 8;
inline constexpr std::uint8_t kTypeEin = 9;
inline constexpr std::uint8_t kTypeInteger = 10;
inline constexpr std::uint8_t kTypeMoney = 11;      // dollars and cents
inline constexpr std::uint8_t kTypeWhole = 12;      // whole amount
inline constexpr std::uint8_t kTypeDecimal1 = 13;   // 13-20: 1 to 8 places
inline constexpr std::uint8_t kTypeDecimal8 = 20;
inline constexpr std::uint8_t kTypeDigits = 21;     // ZIP codes, telephone numbers
inline constexpr std::uint8_t kTypeFormRef = 22;
inline constexpr std::uint8_t kLastType = 22;

// Flag bits.
inline constexpr std::uint8_t kFlagEstimate = 0x10;  // shown as "e"
inline constexpr std::uint8_t kFlagError = 0x80;     // shown as "!"
inline constexpr std::uint8_t kFlagsUnknown = 0x90;  // the unknown-value letters

// Heap index meaning the process-wide default heap in a call.
inline constexpr std::uint16_t kDefaultHeap = 0xFFFF;

}  // namespace zfd

class zfdValueCell {
 public:
  static constexpr std::uint16_t kNone = 0xFFFF;
  static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;

  // --- initialising a raw cell (nothing is released first) -----------------
  // For a text type the payload is ignored and the cell holds no text.
  void Init(std::uint8_t type, std::uint32_t payload, std::uint8_t flags);
  // Each does nothing more than set flags and type (and an empty payload)
  // when *status is already set.
  void InitFromText(zbsStatus* status, std::uint8_t type, const zbsString& text, std::uint8_t flags);
  void InitFromDate(zbsStatus* status, std::uint8_t type, const zbsDate& date, std::uint8_t flags);
  void InitFromDecimal(zbsStatus* status, std::uint8_t type, const zbsDecimal& decimal,
                       std::uint8_t flags);
  // A copy of the other cell; a text is copied into the default heap. A copy
  // that fails leaves the cell without a value (payload 0) and answers its
  // status.
  ZBS_NODISCARD zbsStatus InitCopy(const zfdValueCell& other);

  // --- changing a cell (each releases the cell's own text) -----------------
  // A copy of the other cell with its text copied into `heap`. Copying a cell
  // onto itself keeps its text (in a fresh slot).
  ZBS_NODISCARD zbsStatus CopyFrom(const zfdValueCell& other, std::uint16_t heap);
  // Type, payload and flags; a text payload names a text in some heap, which
  // is copied into `heap`. A copy that fails leaves the cell as it was.
  ZBS_NODISCARD zbsStatus Set(std::uint8_t type, std::uint32_t payload, std::uint8_t flags, std::uint16_t heap);
  ZBS_NODISCARD zbsStatus SetText(std::uint8_t type, const char* text, std::uint8_t flags, std::uint16_t heap);
  ZBS_NODISCARD zbsStatus SetTextString(std::uint8_t type, const zbsString& text, std::uint8_t flags,
                          std::uint16_t heap);
  ZBS_NODISCARD zbsStatus SetDate(std::uint8_t type, const zbsDate& date, std::uint8_t flags, std::uint16_t heap);
  ZBS_NODISCARD zbsStatus SetDecimal(std::uint8_t type, const zbsDecimal& decimal, std::uint8_t flags);
  void SetPayload(std::uint32_t value);
  // The payload bits as they stand: nothing is released or copied. For
  // readers of stored cells and for pointing a stored text at another heap.
  void SetRawPayload(std::uint32_t value) { SetRaw(value); }
  void SetType(std::uint8_t type) { m_type = type; }
  void SetFlags(std::uint8_t flags) { m_flags = flags; }
  void AddFlags(std::uint8_t flags) { m_flags |= flags; }
  void ClearFlags(std::uint8_t flags) { m_flags &= static_cast<std::uint8_t>(~flags); }
  void Release() { FreeText(); }
  // All six bytes 0, no text released.
  void Zero() {
    m_flags = 0;
    m_type = 0;
    m_low = 0;
    m_high = 0;
  }

  // --- reading -------------------------------------------------------------
  std::uint8_t GetType() const { return m_type; }
  std::uint8_t GetFlags() const { return m_flags; }
  std::uint32_t GetPayload() const { return m_low | (std::uint32_t{m_high} << 16); }
  bool HasText() const;
  std::uint16_t GetHeapIndex() const { return m_low; }
  std::uint16_t GetSlot() const { return m_high; }
  // The heap registered under the cell's heap index, or null.
  zfdTextHeap* GetHeap() const;
  // The stored text into out: left alone when the heap is unknown, emptied
  // for no slot.
  ZBS_NODISCARD zbsStatus GetText(zbsString& out) const;
  // As GetText, but out is emptied first and cells of other types give "".
  ZBS_NODISCARD zbsStatus LoadText(zbsString& out) const;
  // The text inside the heap (null for no slot); nothing stored when the
  // heap is unknown. Valid until the heap changes.
  void GetTextPointer(const char** out) const;
  ZBS_NODISCARD zbsStatus GetAsDate(zbsDate& date) const;
  ZBS_NODISCARD zbsStatus GetAsDecimal(zbsDecimal& decimal) const;
  // 1 when equal: same type code, and equal payloads or, for text types,
  // equal plain texts (mode 1 ignores case). Flags are not compared.
  int IsEqual(const zfdValueCell& other, int mode) const;

  // --- texts ---------------------------------------------------------------
  // Parses a typed text by type into this cell (flags and type already set,
  // old text released); heap kDefaultHeap means the default heap.
  ZBS_NODISCARD zbsStatus ParseText(std::uint8_t type, const zbsString& text, std::uint16_t heap);
  // The cell as text by output style and kind: style 1 the displayed form,
  // 3 the plain form, 0 the stream form with the marks "~", "e" and "!".
  ZBS_NODISCARD zbsStatus FormatText(zbsString& out, int style, int kind) const;
  // FormatText with kind 0; style 3 shows dates in their stored form.
  ZBS_NODISCARD zbsStatus Format(zbsString& out, int style) const;
  // Puts FormatText (style 0) on a text stream.
  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream, int kind) const;

  // --- storage helpers -----------------------------------------------------
  // Stores a text in a heap (empty: no text); 4 when the heap is not
  // registered (cell unchanged), else the heap's status.
  ZBS_NODISCARD zbsStatus StoreText(const char* text, std::uint32_t length, std::uint16_t heap);
  ZBS_NODISCARD zbsStatus StoreText(const zbsString& text, std::uint16_t heap);
  // Frees the cell's slot (text types only); the cell then holds no text.
  void FreeText();
  // The payload a cell of `type` takes to hold a copy of `payload` in
  // `heap`: other types keep it; texts are copied into a new slot.
  static std::uint32_t CopyTextPayload(zbsStatus* status, std::uint32_t payload, std::uint8_t type,
                                       std::uint16_t heap);
  ZBS_NODISCARD zbsStatus SetFromDate(std::uint8_t type, const zbsDate& date, std::uint16_t heap);
  ZBS_NODISCARD zbsStatus SetFromDecimal(std::uint8_t type, const zbsDecimal& decimal, std::uint16_t heap);

 private:
  void SetRaw(std::uint32_t payload) {
    m_low = static_cast<std::uint16_t>(payload & 0xFFFF);
    m_high = static_cast<std::uint16_t>(payload >> 16);
  }
  ZBS_NODISCARD zbsStatus ParseDateText(std::uint8_t type, const zbsString& text, std::uint16_t heap);
  ZBS_NODISCARD zbsStatus ParseIdNumber(std::uint8_t type, const zbsString& text, std::uint16_t heap);
  ZBS_NODISCARD zbsStatus SetIdNumberFromDecimal(std::uint8_t type, std::int32_t mantissa, std::uint16_t scale,
                                   std::uint16_t heap);
  ZBS_NODISCARD zbsStatus FormatStoredText(zbsString& out, int style, int kind) const;

  std::uint8_t m_flags;
  std::uint8_t m_type;
  std::uint16_t m_low;   // payload bits 0-15: heap index of a text
  std::uint16_t m_high;  // payload bits 16-31: slot of a text
};

static_assert(sizeof(zfdValueCell) == 6, "a value cell is six bytes");

// True for the text types 4-9 and 21.
bool IsTextValueType(std::uint8_t type);
// Decimal places of a type (0 for types without a scale).
std::uint16_t ScaleOfValueType(std::uint8_t type);
// The numeric type of a scale: 0 -> 10, 1-7 -> 13-19, others -> 20.
std::uint8_t ValueTypeOfScale(std::uint16_t scale);
// 1 when the integer part of mantissa / 10^scale exceeds the largest of the
// type (types 10-20 only); *limit then holds that largest value, negated for
// a negative mantissa. Other types give 0 and leave *limit alone.
int CheckValueLimit(std::uint8_t type, std::int64_t mantissa, std::uint16_t scale,
                    std::int32_t* limit);

// Parses a number text into (magnitude with sign, decimal digits) under a
// type's places and limit, adding the estimate and unknown marks to *flags.
ZBS_NODISCARD zbsStatus ParseNumberText(const char* text, zbsDecimal* decimal, std::uint8_t* flags,
                          std::uint8_t type);
// Writes a mantissa with `places` decimals ("%ld", a point before the last
// places digits, zeros in front as needed), with optional parentheses for a
// negative number, thousands commas and a dropped leading "0" of "0.".
ZBS_NODISCARD zbsStatus FormatScaledNumber(zbsString& out, std::int32_t mantissa, int places, bool parentheses,
                             bool commas, bool dropZero);

// The process-wide pool of free-standing cells. Neither touches the cell.
zfdValueCell* AllocValueCell();
void FreeValueCell(zfdValueCell* cell);

// The process-wide default heap and the index it is registered under
// (0xFFFF until RegisterDefaultTextHeap).
zfdTextHeap& GetDefaultTextHeap();
std::uint16_t GetDefaultTextHeapIndex();
// Registers the default heap under the next free index; a second call does
// nothing.
ZBS_NODISCARD zbsStatus RegisterDefaultTextHeap();
