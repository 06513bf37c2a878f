// Block items: small objects bound to an address inside the bytes of a library
// block, answering how large the element there is and what it holds. Items
// never own or copy the block (except the small fixed records marked below),
// so reading a block parses nothing it does not look at.
//
// Every item is bound with the end of the bytes it may read. An element that
// does not fit before that end leaves the item unbound, so a malformed block
// reads as missing data instead of running past its bytes.
//
// Numbers inside elements are little-endian; a table's own count and index
// words may be big-endian (zfdRecordTable), which never affects the elements.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zfdRecordTable;

// Reads a little-endian or big-endian number from bytes known to be present.
inline std::uint16_t zfdReadWord(const std::uint8_t* p, bool bigEndian = false) {
  return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}
inline std::uint32_t zfdReadLong(const std::uint8_t* p, bool bigEndian = false) {
  return bigEndian ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                   : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
}

// ---------------------------------------------------------------------------
class zfdBlockItem : public zbsObject {
 public:
  zfdBlockItem() = default;
  zfdBlockItem(const zfdBlockItem&) = default;
  zfdBlockItem& operator=(const zfdBlockItem&) = default;

  // Bytes of the element at the bound address (what an unbound item answers
  // is given by each class).
  virtual std::uint32_t GetSize() const = 0;
  // Binds the item to the element at `address`, reading nothing at or past
  // `end`. A null address, or an element that does not fit, unbinds it.
  virtual void Bind(const std::uint8_t* address, const std::uint8_t* end);
  void Unbind() { Bind(nullptr, nullptr); }

  const std::uint8_t* GetAddress() const { return m_address; }
  const std::uint8_t* GetEnd() const { return m_end; }
  bool IsBound() const { return m_address != nullptr; }

 protected:
  // For Bind overrides: records the address when `size` bytes fit before the
  // end and answers true; otherwise unbinds and answers false.
  bool Accept(const std::uint8_t* address, const std::uint8_t* end, std::uint64_t size);
  // Whether `size` bytes starting at address lie before end.
  static bool Fits(const std::uint8_t* address, const std::uint8_t* end, std::uint64_t size) {
    return address != nullptr && end != nullptr && address <= end &&
           static_cast<std::uint64_t>(end - address) >= size;
  }
  // The little-endian word `at` bytes into the bound item; 0 when unbound.
  std::uint16_t Word(std::uint32_t at) const { return m_address != nullptr ? zfdReadWord(m_address + at) : 0; }

  const std::uint8_t* m_address = nullptr;
  const std::uint8_t* m_end = nullptr;
};

// ---------------------------------------------------------------------------
// zfdCountedText: a length byte n and n characters, or the byte 255, a 16-bit
// length n and n characters. No terminator is stored.
class zfdCountedText : public zfdBlockItem {
 public:
  zfdCountedText() = default;
  zfdCountedText(const std::uint8_t* address, const std::uint8_t* end) { Bind(address, end); }

  // n + 1, or n + 3 in the long form; 1 when unbound.
  std::uint32_t GetSize() const override;
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  // n; 0 when unbound.
  std::uint16_t GetLength() const { return m_length; }
  // The first character; null when unbound.
  const char* GetText() const;
  // Copies the characters and a terminating zero into a buffer of at least
  // GetLength() + 1 bytes; an unbound text writes only the zero.
  void CopyOut(char* buffer) const;
  // Sets the string to the text (empty when unbound).
  ZBS_NODISCARD zbsStatus AssignTo(zbsString& string) const;

 private:
  std::uint16_t m_length = 0;
  std::uint8_t m_prefix = 1;  // bytes before the characters
};

// ---------------------------------------------------------------------------
// Small record items.

// Two eight-character keys, 16 bytes.
class zfdTwoKeyRecord : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 16; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override { Accept(address, end, 16); }
  // Copies both keys out (blanks when unbound).
  void GetKeys(zbsId8* first, zbsId8* second) const;
};

// A two-key record followed by a counted text.
class zfdKeyPairTextRecord : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 16 + m_text.GetSize(); }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  void GetKeys(zbsId8* first, zbsId8* second) const { m_keys.GetKeys(first, second); }
  ZBS_NODISCARD zbsStatus AssignText(zbsString& string) const { return m_text.AssignTo(string); }

 private:
  zfdTwoKeyRecord m_keys;
  zfdCountedText m_text;
};

// Two counted texts back to back.
class zfdTextPairItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return m_first.GetSize() + m_second.GetSize(); }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  ZBS_NODISCARD zbsStatus AssignFirstTo(zbsString& string) const { return m_first.AssignTo(string); }
  ZBS_NODISCARD zbsStatus AssignSecondTo(zbsString& string) const { return m_second.AssignTo(string); }

 private:
  zfdCountedText m_first;
  zfdCountedText m_second;
};

// A kind-0, unsorted, little-endian record table of counted texts.
class zfdTextTableItem : public zfdBlockItem {
 public:
  // The table's size: 2 when empty or unbound.
  std::uint32_t GetSize() const override { return m_size; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Binds a caller's table (kind 0, little-endian) to the item's table; 3
  // when the item is unbound.
  ZBS_NODISCARD zbsStatus BindTable(zfdRecordTable& table) const;

 private:
  std::uint32_t m_size = 2;
};

// One 16-bit value, copied on Bind.
class zfdPlainWordItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 2; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetValue() const { return m_value; }

 private:
  std::uint16_t m_value = 0;
};

// Two 16-bit values, copied on Bind.
class zfdWordPairItem : public zfdBlockItem {
 public:
  zfdWordPairItem() = default;
  zfdWordPairItem(std::uint16_t first, std::uint16_t second) : m_first(first), m_second(second) {}
  std::uint32_t GetSize() const override { return 4; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetFirst() const { return m_first; }
  std::uint16_t GetSecond() const { return m_second; }

 protected:
  std::uint16_t m_first = 0;
  std::uint16_t m_second = 0;
};

// A word pair that orders by its first value.
class zfdWordPairKey : public zfdWordPairItem {
 public:
  using zfdWordPairItem::zfdWordPairItem;
  int Compare(const zbsObject* other) const override;
};

// Three 16-bit values, copied on Bind.
class zfdWordTripleItem : public zfdBlockItem {
 public:
  zfdWordTripleItem() = default;
  zfdWordTripleItem(std::uint16_t a, std::uint16_t b, std::uint16_t c) : m_values{a, b, c} {}
  std::uint32_t GetSize() const override { return 6; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Orders by the first value, then the second.
  int Compare(const zbsObject* other) const override;
  std::uint16_t GetValue(int i) const { return m_values[i]; }

 protected:
  std::uint16_t m_values[3] = {0, 0, 0};
};

// A word triple that orders by its first value only.
class zfdWordTripleKey : public zfdWordTripleItem {
 public:
  using zfdWordTripleItem::zfdWordTripleItem;
  int Compare(const zbsObject* other) const override;
};

// A 16-bit value (copied) followed by a fixed table of 16-bit words.
class zfdWordListRecord : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override;
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetValue() const { return m_value; }
  // Words in the list; 0 when unbound.
  std::uint16_t GetCount() const { return m_count; }
  // Word n of the list; 0 when n is not below the count.
  std::uint16_t GetAt(std::uint16_t n) const;

 private:
  std::uint16_t m_value = 0;
  std::uint16_t m_count = 0;
};

// Twelve bytes copied on Bind: 32-bit values A and B, 16-bit value C and a
// 16-bit presence mask (bit 0 A, bit 1 B, bit 2 C).
class zfdOptionalValuesRecord : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 170;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return 12; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  // Each stores its value and answers 1 when present, else answers 0.
  int GetA(std::int32_t* value) const;
  int GetB(std::int32_t* value) const;
  int GetC(std::int16_t* value) const;
  void ClearA() { m_a = 0, m_present &= ~1u; }
  void ClearB() { m_b = 0, m_present &= ~2u; }
  void ClearC() { m_c = 0, m_present &= ~4u; }

 private:
  std::int32_t m_a = 0;
  std::int32_t m_b = 0;
  std::int16_t m_c = 0;
  std::uint16_t m_present = 0;
};
