// The screen history of a return: the interview screens the user has seen,
// in order, so that Back returns to the previous one. It is a persistent
// object of the return (class 10004) saved with it: a big-endian version
// word (3) and count, then the entries as stored, 20 bytes each: the screen
// id (little-endian), the form set's name in 15 bytes (not terminated when
// 15 long), a 0 byte, the page number within the screen (little-endian).
// Histories of an older version load empty.
//
// A process-wide counter of consecutive Backs lets the interview prompt a
// user who keeps going back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class ztrEntityDocument;

struct ztrHistoryEntry {
  static constexpr std::size_t kNameBytes = 15;
  static constexpr std::size_t kBytes = 20;

  std::uint16_t screenId = 0;
  std::array<char, kNameBytes + 1> name{};  // always 0-terminated
  std::uint16_t page = 0;

  std::string GetName() const { return std::string(name.data()); }
};

class ztrHistoryList : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 10004;
  static constexpr std::uint16_t kVersion = 3;
  static constexpr std::uint16_t kGrowth = 25;
  // The most entries a history may hold or read: its capacity (count + 25
  // after a read) must stay a 16-bit number.
  static constexpr std::uint16_t kMaxCount = 0xFFFF - kGrowth;
  static zccClassRecord s_classRecord;

  ztrHistoryList() = default;
  ztrHistoryList(zbsStatus* status, ztfReturnNode* ret) : zccPersistentBase(status, ret) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  // Reads version 3; an older version empties the list and reads nothing
  // more. A count above kMaxCount answers zbs::kCorrupt; entries cut short
  // answer zbs::kReadFailed; either leaves the list empty.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  // Adds a screen of the form set (its first 15 characters) unless the last
  // entry is the same screen of the same form set; grows the capacity by 25
  // when it is full (kCapacity when it cannot grow further); marks the
  // return changed and resets the Back counter.
  ZBS_NODISCARD zbsStatus Add(std::uint16_t screenId, const std::string& formSetName, std::uint16_t page);
  // The last entry, or null.
  const ztrHistoryEntry* GetLast() const { return m_entries.empty() ? nullptr : &m_entries.back(); }
  // The page within the screen of the last entry (nothing when empty).
  void SetLastPage(std::uint16_t page) {
    if (!m_entries.empty()) m_entries.back().page = page;
  }
  // Drops the last entry and answers the one before it; null, with nothing
  // dropped, when there is one entry or none. Counts one Back.
  const ztrHistoryEntry* Back();
  // Empties the list; capacity 0.
  zbsStatus Clear();
  // Grows the capacity by n; on failure the list is cleared (3), and a
  // capacity beyond 16 bits is refused (kCapacity).
  ZBS_NODISCARD zbsStatus Grow(std::uint32_t n);

  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_entries.size()); }
  std::uint16_t GetCapacity() const { return m_capacity; }
  const ztrHistoryEntry* GetAt(std::size_t i) const { return i < m_entries.size() ? &m_entries[i] : nullptr; }

  // The counter of consecutive Backs.
  static void CountBack();
  static void ResetBackCount();
  static bool TooManyBacks();
  static bool IsCounting();
  // Also resets the counter.
  static void SetCounting(bool on);
  static std::int32_t GetBackCount();

 private:
  std::uint16_t m_capacity = 0;
  std::uint16_t m_version = kVersion;
  std::vector<ztrHistoryEntry> m_entries;
};

// The return's history, attached to it when it has none: the document null
// stands for the active tax document (the interview entities' statuses when
// there is none: ztr::kNoEntityServices, ztr::kNoDocument); 3 without
// memory.
ztrHistoryList* GetHistoryList(zbsStatus* status, ztrEntityDocument* document);
