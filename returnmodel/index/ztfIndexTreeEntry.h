// Entries of the flattened form-set index tree kept by the calculation
// engine's form-data cache, and the index items they refer to.
//
// A tree is stored as a numbered list of entries; each entry has three texts,
// its depth, its sequence number and the items it lists. An entry listing
// more than one item names a group of form definitions (the items carry the
// definitions' eight-character names).
//
// File record of an entry (16-bit numbers little-endian): for each of the
// first and second texts a 16-bit length (text + terminator) and the text with
// its terminating zero; the depth byte; the 16-bit sequence number; the third
// text in the same form; the 16-bit item count and each item's 16-bit number.
// An item's number is its index in the item list stored before the entries.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"

class zbsFile;

// One item of the index: a 16-bit number and a form-definition name.
class ztfIndexItem : public zbsObject {
 public:
  ztfIndexItem() = default;
  ztfIndexItem(std::uint16_t number, const char* name) : m_number(number), m_name(name) {}

  // Orders by number.
  int Compare(const zbsObject* other) const override;

  std::uint16_t GetNumber() const { return m_number; }
  void SetNumber(std::uint16_t number) { m_number = number; }
  const zbsId8& GetName() const { return m_name; }
  void SetName(const char* name) { m_name.Set(name); }

 private:
  std::uint16_t m_number = 0;
  zbsId8 m_name;
};

class ztfIndexTreeEntry : public zbsPooledObject {
 public:
  // The deepest level the tree builder accepts.
  static constexpr std::uint8_t kMaxDepth = 25;
  // The size of the blocks of the entries' pool (at least the object's size).
  static constexpr std::size_t kPoolBlockSize = 100;
  // Longest stored text length (text + terminator) that a record may carry.
  static constexpr std::uint16_t kMaxTextLength = 256;

  // Three empty texts, no items.
  ztfIndexTreeEntry();
  ~ztfIndexTreeEntry() override;
  ztfIndexTreeEntry(const ztfIndexTreeEntry&) = delete;
  ztfIndexTreeEntry& operator=(const ztfIndexTreeEntry&) = delete;

  // Entries come from one pool of the class; null when memory is exhausted.
  static zbsObjectPool& GetClassPool();
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept { zbsObjectPool::Release(block); }
  // A new entry from the pool; null (and 3 in *status) without memory.
  static ztfIndexTreeEntry* Allocate(zbsStatus* status);

  // Orders by sequence number.
  int Compare(const zbsObject* other) const override;
  // The order of two entries by sequence number: a's minus b's as a 16-bit
  // value. A comparator for arrays of entries.
  static int CompareNumbers(const void* a, const void* b, void* context);

  std::uint8_t GetDepth() const { return m_depth; }
  void SetDepth(std::uint8_t depth) { m_depth = depth; }
  std::uint16_t GetNumber() const { return m_number; }
  void SetNumber(std::uint16_t number) { m_number = number; }
  const zbsString& GetFirstText() const { return m_first; }
  const zbsString& GetSecondText() const { return m_second; }
  const zbsString& GetThirdText() const { return m_third; }
  ZBS_NODISCARD zbsStatus SetFirstText(const char* text) { return m_first.SetText(text); }
  ZBS_NODISCARD zbsStatus SetSecondText(const char* text) { return m_second.SetText(text); }
  ZBS_NODISCARD zbsStatus SetThirdText(const char* text) { return m_third.SetText(text); }

  // Inserts the item (not owned) in number order; 118 for a null item.
  ZBS_NODISCARD zbsStatus AddItem(ztfIndexItem* item);
  std::uint16_t GetItemCount() const { return m_items.GetCount(); }
  ztfIndexItem* GetItem(std::uint16_t index) const { return static_cast<ztfIndexItem*>(m_items.GetAt(index)); }
  // True when an item carries the name.
  bool HasItemNamed(const zbsId8& name) const;

  // Empties the list (deleting the names it held), then appends a new copy
  // (a zbsId8) of each item's name in item order. 103 for a missing item, 3
  // without memory; the first failure stops the copy.
  ZBS_NODISCARD zbsStatus CopyItemNames(zbsPtrArray* list) const;

  // Writes the record at the file's position. A failed write of a text, the
  // depth or the number is returned as it is; a failed write of the count
  // gives 119, of an item number 107; a missing item 103.
  ZBS_NODISCARD zbsStatus WriteRecord(zbsFile* file) const;
  // Reads a record written by WriteRecord; each item number selects the item
  // at that index of `items`. 119 for a short read or a text longer than
  // kMaxTextLength or without its terminator, 103 for an item number outside
  // `items` or a missing item.
  ZBS_NODISCARD zbsStatus ReadRecord(zbsFile* file, const zbsObArray* items);

 private:
  zbsString m_first;
  zbsString m_second;
  std::uint8_t m_depth = 0;
  std::uint16_t m_number = 0;
  zbsString m_third;
  zbsObArray m_items;  // ztfIndexItem, not owned, in number order
};
