/*
 * Opens indexed record files once and lets several handles share them. Opening a handle looks for
 * its file in the cache and on a miss loads a new entry, whose header and index are read with the
 * entry itself as the source. m_useCount counts the handles on an entry; when it falls to zero the
 * entry gets a release stamp and stays open until MakeRoom or CloseUnused drops it. Handles hold
 * plain pointers to entries, so an entry must not be dropped while its count is above zero.
 */
#include "foundation/zbsResourceFile.h"

#include <climits>
#include <new>
#include <string>

#include "foundation/alloc.h"
#include "foundation/zbsMemBlock.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsPtrArray.h"

namespace {

// The process-wide cache of open resource files. It is never destroyed, so
// handles that live in static objects can still release their entries at
// exit; the unused entries are closed and dropped at exit (ExitCleanup).
class ResourceFileCache {
 public:
  ResourceFileCache() : m_entries(true, zbsResourceFile::kCacheSize, 1) {}

  zbsResourceFileData* Find(const zbsFile& file) const {
    for (std::uint16_t i = 0; i < m_entries.GetCount(); ++i) {
      zbsResourceFileData* entry = At(i);
      if (entry->Compare(&file) == 0) return entry;
    }
    return nullptr;
  }

  zbsResourceFileData* At(std::uint16_t i) const {
    // Add stores a zbsObject pointer, so the way back must go through zbsObject too; in a class
    // with two bases the addresses need not be the same.
    return static_cast<zbsResourceFileData*>(static_cast<zbsObject*>(m_entries.GetAt(i)));
  }
  std::uint16_t GetCount() const { return m_entries.GetCount(); }
  zbsStatus Add(zbsResourceFileData* entry) { return m_entries.Add(static_cast<zbsObject*>(entry)); }

  // Closes and drops entry i.
  zbsStatus Drop(std::uint16_t i) {
    zbsResourceFileData* entry = At(i);
    m_entries.RemoveAt(i);
    // The entry is out of the array and is deleted whatever Close answers, so the status is all
    // that remains of a failure.
    zbsStatus status = entry->Close();
    delete entry;
    return status;
  }

  // With kCacheSize or more entries, closes the unused entry released
  // longest ago; nothing when every entry is in use.
  void MakeRoom() {
    if (m_entries.GetCount() < zbsResourceFile::kCacheSize) return;
    int oldest = -1;
    for (std::uint16_t i = 0; i < m_entries.GetCount(); ++i) {
      zbsResourceFileData* entry = At(i);
      if (entry->GetUseCount() != 0) continue;
      if (oldest < 0 || entry->GetReleaseStamp() < At(static_cast<std::uint16_t>(oldest))->GetReleaseStamp()) {
        oldest = i;
      }
    }
    // At most one entry goes per call, and when all are in use the cache grows past kCacheSize.
    if (oldest >= 0) Drop(static_cast<std::uint16_t>(oldest));
  }

  std::uint32_t NextStamp() { return ++m_releaseCounter; }

 private:
  zbsPtrArray m_entries;
  std::uint32_t m_releaseCounter = 0;
};

struct ExitCleanup {
  ~ExitCleanup() { (void)zbsResourceFile::CloseUnused(); }  // at exit there is no one to tell
};

ResourceFileCache& Cache() {
  static ResourceFileCache* cache = new ResourceFileCache;
  // Built on first use, so the cleanup runs only in a process that used the cache. Static handles
  // built before that are destroyed after it, and files they still hold are passed over.
  static ExitCleanup cleanup;
  return *cache;
}

}  // namespace

// --- zbsResourceFileData ----------------------------------------------------

zbsResourceFileData::zbsResourceFileData(const zbsFile& name) {
  std::string base, extension;
  SplitFileName(name.GetFileName(), &base, &extension);
  zbsStatus status = 0;
  zbsPath path(&status, nullptr, name.GetDirectory(), base.c_str(), extension.c_str());
  (void)SetPath(path);  // a path not set makes Load fail with the file's status
}

zbsResourceFileData::~zbsResourceFileData() = default;

zbsStatus zbsResourceFileData::Load() {
  zbsStatus status = zbsFile::Open(kRead, true);
  if (status == 0) status = LoadXprfIndex(*this, &m_header, &m_index);
  if (status != 0) {
    m_index.clear();
    (void)zbsFile::Close();  // the read's status is the answer
  }
  return status;
}

std::uint64_t zbsResourceFileData::GetSourceSize() { return zbsFile::GetSize(); }

zbsStatus zbsResourceFileData::ReadAt(std::uint32_t offset, std::uint8_t* buffer, std::uint32_t length,
                                      std::uint32_t* count) {
  *count = 0;
  // Seek takes a signed offset, and 0x80000000 would turn into -2147483648.
  if (offset > static_cast<std::uint32_t>(INT32_MAX)) return zbs::kEndOfFile;
  zbsStatus status = Seek(static_cast<std::int32_t>(offset), kFromStart);
  if (status != 0) return status;
  return ReadExact(buffer, length, count);
}

zbsStatus zbsResourceFileData::GetKeys(zbsPtrArray* keys) {
  // The capacity is a 16-bit number, and the cast would turn 65536 records into 0.
  if (m_index.size() > 0xFFFF) return zbs::kCapacity;
  zbsStatus status = keys->SetCapacity(static_cast<std::uint16_t>(m_index.size()));
  if (status != 0) return status;
  for (const zbsXprfIndexEntry& e : m_index) {
    auto key = zbs::New<zbsResourceKey>(&status, zbsResourceKey{e.id, e.subId});
    if (!key) return status;
    status = keys->Add(key.get());
    // On a failure the smart pointer frees this key, while those added before it stay in the array
    // for the caller.
    if (status != 0) return status;
    key.release();  // the array owns it now
  }
  return 0;
}

// An index entry with offset 0 is a success here, whereas HasRecord and ReadRecord treat it as no
// record.
zbsStatus zbsResourceFileData::FindOffset(zbsResourceKey key, std::uint32_t* offset) {
  const zbsXprfIndexEntry* e = FindXprfEntry(m_index, key.id, key.subId);
  *offset = e ? e->offset : 0;
  return e ? zbs::kOk : zbs::kRecordNotFound;
}

zbsStatus zbsResourceFileData::WriteRecord(zbsResourceKey, zbsMemBlock*) { return zbs::kAccessDenied; }
zbsStatus zbsResourceFileData::RemoveRecord(zbsResourceKey) { return zbs::kAccessDenied; }
zbsStatus zbsResourceFileData::WriteIndex() { return zbs::kAccessDenied; }

bool zbsResourceFileData::HasRecord(std::uint16_t id, std::uint16_t subId) const {
  const zbsXprfIndexEntry* e = FindXprfEntry(m_index, id, subId);
  return e != nullptr && e->offset != 0;
}

zbsStatus zbsResourceFileData::ReadRecord(zbsMemBlock* block, std::uint16_t id, std::uint16_t subId) {
  const zbsXprfIndexEntry* e = FindXprfEntry(m_index, id, subId);
  if (e == nullptr || e->offset == 0) return zbs::kRecordNotFound;
  return ReadXprfRecord(*this, m_header.IsSwapped(), e->offset, block);
}

// --- zbsResourceFile --------------------------------------------------------

zbsResourceFile::~zbsResourceFile() {
  if (IsOpen()) (void)Close();  // a destructor has no one to tell
}

zbsStatus zbsResourceFile::Open() {
  if (m_data != nullptr) return zbs::kAlreadyOpen;
  ResourceFileCache& cache = Cache();
  if (zbsResourceFileData* entry = cache.Find(*this)) {
    if (!entry->zbsFile::IsOpen() || entry->GetOpenCode() != kRead) return zbs::kAccessDenied;
    ++entry->m_useCount;
    entry->m_releaseStamp = 0;
    m_data = entry;
    return 0;
  }
  // Called before loading, so with 40 files cached and one of them unused, that one is closed
  // first and the new file is again the 40th. The entry is gone even if the load then fails.
  cache.MakeRoom();
  zbsStatus status = zbs::kOk;
  auto entry = zbs::New<zbsResourceFileData>(&status, *this);
  if (!entry) return status;
  status = entry->Load();
  if (status != 0) return status;
  entry->m_useCount = 1;
  entry->m_releaseStamp = 0;
  status = cache.Add(entry.get());
  if (status != 0) {
    (void)entry->zbsFile::Close();  // the cache's status is the answer
    return status;
  }
  m_data = entry.release();  // the cache holds it from now on
  return 0;
}

zbsStatus zbsResourceFile::Close() {
  if (m_data == nullptr) return zbs::kResourceNotOpen;
  zbsResourceFileData* entry = m_data;
  m_data = nullptr;
  if (entry->m_useCount > 0 && --entry->m_useCount == 0) {
    ResourceFileCache& cache = Cache();
    entry->m_releaseStamp = cache.NextStamp();
    // The entry just released is itself a candidate: when 40 files are cached and all the others
    // are in use, it is deleted here, so it must not be touched afterwards.
    cache.MakeRoom();
  }
  return 0;
}

zbsStatus zbsResourceFile::HasRecord(std::uint16_t* found, std::uint16_t id, std::uint16_t subId) const {
  *found = 0;
  if (m_data == nullptr) return zbs::kResourceNotOpen;
  *found = m_data->HasRecord(id, subId) ? 1 : 0;
  return 0;
}

zbsStatus zbsResourceFile::ReadRecord(zbsMemBlock* block, std::uint16_t id, std::uint16_t subId) {
  if (m_data == nullptr) return zbs::kResourceNotOpen;
  return m_data->ReadRecord(block, id, subId);
}

zbsStatus zbsResourceFile::CloseUnused() {
  ResourceFileCache& cache = Cache();
  // Going from the end, a removal does not move the entries still to be visited, and the signed
  // index can pass below 0 to end the loop.
  for (int i = cache.GetCount() - 1; i >= 0; --i) {
    if (cache.At(static_cast<std::uint16_t>(i))->GetUseCount() != 0) continue;
    zbsStatus status = cache.Drop(static_cast<std::uint16_t>(i));
    // The entry that failed to close is already gone, so another call goes on with the rest.
    if (status != 0) return status;
  }
  return 0;
}

std::uint16_t zbsResourceFile::GetCachedCount() { return Cache().GetCount(); }

zbsResourceFileData* zbsResourceFile::GetCachedAt(std::uint16_t index) {
  // The pointer is borrowed from the cache and is valid only until its entry is dropped.
  return index < Cache().GetCount() ? Cache().At(index) : nullptr;
}

zbsStatus CloseUnusedResourceFiles() { return zbsResourceFile::CloseUnused(); }
