// Tables inside library blocks, read in place.
//
// Record table, at its address: a 16-bit record count N (byte order by the
// table's flag), then an index by kind (0: none; 1: N 16-bit offsets; 2: N
// 32-bit offsets; 3: N 4-byte entries whose second 16-bit half is the offset),
// then the N records back to back, each measured by its item. Offsets count
// from the table's first byte, in the table's byte order.
//
// Fixed table: a 16-bit count N (byte order by the flag), then N elements of
// the element item's size.
//
// A table is bound with the end of the bytes it may read. A table whose count
// and index do not fit is left unbound (IsBound answers false), an index
// entry pointing outside the bytes binds nothing, and a walk stops at the
// first record that does not fit.
#pragma once

#include <cstdint>

#include "foundation/zbsObject.h"
#include "formlib/zfdBlockItem.h"

class zfdRecordTable : public zbsObject {
 public:
  enum Kind : std::int32_t { kPlain = 0, kIndex16 = 1, kIndex32 = 2, kTaggedIndex = 3 };

  explicit zfdRecordTable(std::int32_t kind = kPlain, bool sorted = false, bool bigEndian = false)
      : m_sorted(sorted), m_bigEndian(bigEndian), m_kind(kind) {}

  // Binds the table and starts a walk.
  virtual void Bind(const std::uint8_t* address, const std::uint8_t* end);
  void Unbind() { Bind(nullptr, nullptr); }
  // Size of the whole table, measured by binding the item to each record:
  // 2 when unbound or empty.
  virtual std::uint32_t GetSize(zfdBlockItem& item);

  bool IsBound() const { return m_address != nullptr; }
  const std::uint8_t* GetAddress() const { return m_address; }
  const std::uint8_t* GetEnd() const { return m_end; }
  // N; 0 when unbound.
  std::uint16_t GetCount() const;
  std::int32_t GetKind() const { return m_kind; }
  bool IsSorted() const { return m_sorted; }
  bool IsBigEndian() const { return m_bigEndian; }

  // Binds the item to record n; an index not below the count, an unknown
  // kind or a record outside the bytes leaves the item unbound.
  void BindRecord(std::uint16_t n, zfdBlockItem& item) const;
  // Walk index 0 at the first record.
  void StartWalk();
  // Binds the item to the next record and answers 1; 0 after the last (the
  // item stays bound to the last record) or at a record that does not fit.
  int Next(zfdBlockItem& item);

  // Searches for a record equal to the key: a binary search (record compared
  // with key) when sorted and indexed, else a linear walk (key compared with
  // record). Answers 1 with the record's index in *index and the record item
  // bound to it, else 0.
  int Find(const zfdBlockItem& key, zfdBlockItem& record, std::uint16_t* index) const;

  // Bytes of one index entry of this kind (0 for kind 0 and unknown kinds).
  std::uint32_t IndexEntrySize() const;

 private:
  const std::uint8_t* FirstRecord() const { return m_address + 2 + std::uint32_t{GetCount()} * IndexEntrySize(); }
  // Offset of record n from the index; 0 when unreadable.
  std::uint32_t IndexOffset(std::uint16_t n) const;

  std::uint16_t m_sorted;
  std::uint16_t m_bigEndian;
  const std::uint8_t* m_address = nullptr;
  const std::uint8_t* m_end = nullptr;
  const std::uint8_t* m_walk = nullptr;
  std::uint16_t m_walkIndex = 0;
  std::int32_t m_kind;
};

class zfdFixedTable : public zbsObject {
 public:
  explicit zfdFixedTable(bool sorted = false, bool bigEndian = false) : m_sorted(sorted), m_bigEndian(bigEndian) {}

  // Binds the table (walk index 0). A table too short for its count word is
  // left unbound.
  virtual void Bind(const std::uint8_t* address, const std::uint8_t* end);
  void Unbind() { Bind(nullptr, nullptr); }
  // N x the item's size + 2.
  virtual std::uint32_t GetSize(zfdBlockItem& item);

  bool IsBound() const { return m_address != nullptr; }
  const std::uint8_t* GetAddress() const { return m_address; }
  std::uint16_t GetCount() const;
  bool IsSorted() const { return m_sorted; }

  // Binds the item to element n (unbound when n is not below the count or
  // the element lies outside the bytes).
  void BindElement(std::uint16_t n, zfdBlockItem& item) const;
  void ResetWalk() { m_walkIndex = 0; }
  // Binds the next element and answers 1; 0 after the last.
  int Next(zfdBlockItem& item);
  // Linear (key compared with element) when unsorted, else binary (element
  // compared with key). 1 and the index when found, else 0.
  int Find(const zfdBlockItem& key, zfdBlockItem& element, std::uint16_t* index) const;

 private:
  std::uint16_t m_sorted;
  std::uint16_t m_bigEndian;
  const std::uint8_t* m_address = nullptr;
  const std::uint8_t* m_end = nullptr;
  std::uint16_t m_walkIndex = 0;
};
