/*
 * Keeps a return's visited screens in a vector, with m_capacity tracking the room reserved for it.
 * Add appends a screen and resets the Back counter, while Back removes the last one and raises it;
 * both mark the return changed. WriteBinary and ReadBinary must agree byte for byte on the entry
 * layout. The Back counter belongs to the process, not to a list, so all histories share it.
 */
#include "interviewui/navigation/ztrHistoryList.h"

#include <algorithm>
#include <cstring>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "interview/ztrEntities.h"
#include "returnmodel/io/zccAttach.h"
#include "returnmodel/model/ztfTaxReturn.h"

// The registrar below keeps this record's address, and GetClassRecord hands out the same one, so
// the record must remain a static object.
zccClassRecord ztrHistoryList::s_classRecord = {
    "ztrHistoryList", kClassId, zccTarget::kReturn, &zccCreators<ztrHistoryList>::NoTarget,
    &zccCreators<ztrHistoryList>::OnReturn, nullptr, nullptr, nullptr, nullptr};
static zccClassRegistrar s_historyRegistrar(&ztrHistoryList::s_classRecord);

namespace {

struct BackCounter {
  // The flag only stores a setting: CountBack raises the count whether it is on or off, so callers
  // have to ask IsCounting themselves.
  bool counting = true;
  std::int32_t count = 0;
};
BackCounter& Counter() {
  static BackCounter counter;
  return counter;
}

// Low byte first whatever the machine's byte order: 0x1234 is stored as 0x34, 0x12, and GetWordLE
// puts it back together.
void PutWordLE(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
std::uint16_t GetWordLE(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

}  // namespace

zbsStatus ztrHistoryList::WriteBinary(zbsStream* stream) {
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  stream->PutUShort(m_version).PutUShort(GetCount());
  for (const ztrHistoryEntry& entry : m_entries) {
    // Zero-filling supplies the byte at offset 17: the name takes offsets 2 to 16 and the page
    // starts at 18.
    std::uint8_t bytes[ztrHistoryEntry::kBytes] = {};
    PutWordLE(bytes, entry.screenId);
    std::memcpy(bytes + 2, entry.name.data(), ztrHistoryEntry::kNameBytes);
    PutWordLE(bytes + 18, entry.page);
    stream->PutBlock(bytes, sizeof bytes);
  }
  // The single puts are not checked; the stream's status is asked once, after the last entry.
  return stream->GetStatus();
}

zbsStatus ztrHistoryList::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::uint16_t version = 0, count = 0;
  if (status == 0) status = reader->ReadUShort(&version);
  if (status != 0) return status;
  (void)Clear();  // emptying the list cannot fail
  // Clear has already set m_version to the current version, so a discarded history is next written
  // in the new format.
  if (version < kVersion) return 0;  // older histories are discarded
  if ((status = reader->ReadUShort(&count)) != 0) return status;
  if (count > kMaxCount) return zbs::kCorrupt;
  // Entries are taken one by one as they arrive, so a count larger than
  // what the return holds costs nothing before the read falls short.
  std::vector<ztrHistoryEntry> entries;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint8_t bytes[ztrHistoryEntry::kBytes];
    if ((status = reader->ReadBytes(bytes, sizeof bytes)) != 0) return status;
    // A new entry's name is all zeros and one byte longer than the 15 copied, so even a
    // full-length name stays terminated.
    ztrHistoryEntry entry;
    entry.screenId = GetWordLE(bytes);
    std::memcpy(entry.name.data(), bytes + 2, ztrHistoryEntry::kNameBytes);
    entry.page = GetWordLE(bytes + 18);
    if ((status = zbs::Try([&] { entries.push_back(entry); })) != 0) return status;
  }
  if (count > 0) {
    // The reserved room must match m_capacity, since Add appends without a guard while that number
    // says there is space: 40 entries read give 65. The move below carries the reservation over.
    if ((status = zbs::Try([&] { entries.reserve(std::size_t{count} + kGrowth); })) != 0) return status;
    m_capacity = static_cast<std::uint16_t>(count + kGrowth);
  }
  m_entries = std::move(entries);
  m_version = version;
  return 0;
}

zbsStatus ztrHistoryList::Add(std::uint16_t screenId, const std::string& formSetName, std::uint16_t page) {
  ztrHistoryEntry entry;
  entry.screenId = screenId;
  entry.page = page;
  std::size_t n = std::min(formSetName.size(), ztrHistoryEntry::kNameBytes);
  std::memcpy(entry.name.data(), formSetName.data(), n);
  // The page is not compared: the same screen with another page adds nothing, keeps the stored
  // page and does not reset the Back counter.
  if (const ztrHistoryEntry* last = GetLast();
      last && last->screenId == screenId && std::strncmp(last->name.data(), entry.name.data(), ztrHistoryEntry::kNameBytes) == 0)
    return 0;
  // A new list grows from 0 to 25, and the 26th entry takes it to 50. If growing fails, the entry
  // is not added.
  if (m_entries.empty() || m_capacity < m_entries.size() + 1)
    if (zbsStatus status = Grow(kGrowth)) return status;
  m_entries.push_back(entry);  // within the capacity reserved by Grow
  SetReturnModified();
  ResetBackCount();
  return 0;
}

// The pointer goes into the vector, so a later Add, Back or Clear can invalidate it; copy what is
// needed first.
const ztrHistoryEntry* ztrHistoryList::Back() {
  if (m_entries.size() < 2) return nullptr;
  m_entries.pop_back();
  SetReturnModified();
  CountBack();
  return &m_entries.back();
}

// Does not mark the return changed, so the call from ReadBinary does not mark it either.
zbsStatus ztrHistoryList::Clear() {
  m_entries.clear();
  m_entries.shrink_to_fit();
  m_capacity = 0;
  m_version = kVersion;
  return 0;
}

zbsStatus ztrHistoryList::Grow(std::uint32_t n) {
  // The sum is made in 32 bits so that passing 65535 shows up instead of wrapping. That refusal
  // leaves the entries intact, whereas a failed reservation empties the list.
  std::uint32_t capacity = std::uint32_t{m_capacity} + n;
  if (capacity > 0xFFFF) return zbs::kCapacity;
  if (zbsStatus status = zbs::Try([&] { m_entries.reserve(capacity); })) {
    (void)Clear();  // emptying the list cannot fail; the growth's status is the answer
    return status;
  }
  m_capacity = static_cast<std::uint16_t>(capacity);
  return 0;
}

void ztrHistoryList::CountBack() { ++Counter().count; }
void ztrHistoryList::ResetBackCount() { Counter().count = 0; }
// Turns true at the fifth Back with no screen added in between.
bool ztrHistoryList::TooManyBacks() { return Counter().count > 4; }
bool ztrHistoryList::IsCounting() { return Counter().counting; }
void ztrHistoryList::SetCounting(bool on) {
  Counter().counting = on;
  Counter().count = 0;
}
std::int32_t ztrHistoryList::GetBackCount() { return Counter().count; }

ztrHistoryList* GetHistoryList(zbsStatus* status, ztrEntityDocument* document) {
  document = ztrResolveDocument(status, document);
  if (document == nullptr) return nullptr;
  ztfTaxReturnBase* ret = document->GetReturn();
  if (ret == nullptr) {
    *status = ztr::kNoDocument;
    return nullptr;
  }
  return zccGetOrAttach<ztrHistoryList, ztfReturnNode>(status, ret);
}
