/*
 * Reads records of XPRF library files and holds the loaded bytes in blocks of several storage
 * kinds. A zfdLibrarySource turns a block number and its group into a record id and sub-id, and
 * its zfdLibraryFile looks them up in the index of the one file that all library files share. Each
 * access goes through Open first, because another library file may have taken the shared slot
 * since. A block is filled by Load and read between Lock and Unlock; while it is locked, Load and
 * FreeData refuse, so addresses already handed out stay valid.
 */
#include "formlib/zfdLibraryBlock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "foundation/doserror.h"
#include "foundation/xprf.h"
#include "formlib/status.h"

ZBS_POOLED_NEW_DEF(zfdLibraryFile)
ZBS_POOLED_NEW_DEF(zfdLibrarySource)
ZBS_POOLED_NEW_DEF(zfdEmptyBlock)
ZBS_POOLED_NEW_DEF(zfdInlineBlock)
ZBS_POOLED_NEW_DEF(zfdLocalBlock)
ZBS_POOLED_NEW_DEF(zfdGlobalBlock)

namespace {

// An open library file read through the XPRF index.
class OpenLibraryFile : public zbsXprfSource {
 public:
  ~OpenLibraryFile() override { Close(); }

  // Closes the previous file first, so after a failure no file is open.
  zbsStatus Open(const std::string& path) {
    Close();
    errno = 0;
    m_file = std::fopen(path.c_str(), "rb");
    // A file that is there but cannot be opened (no permission, say) is an
    // error of its own, never a file that is not found.
    if (m_file == nullptr) return errno == ENOENT ? zbs::kFileNotFound : MapLastDosError(zbs::kOpenRefused);
    if (std::fseek(m_file, 0, SEEK_END) != 0) {
      Close();
      return zbs::kSeekFailed;
    }
    long size = std::ftell(m_file);
    // The size has to be set before the index is loaded, since the loader gets this object as its
    // source and can ask for it.
    m_size = size < 0 ? 0 : static_cast<std::uint64_t>(size);
    zbsStatus status = LoadXprfIndex(*this, &m_header, &m_index);
    if (status != zbs::kOk) {
      Close();
      // A file that ends before its index is complete is reported as damaged, so callers do not
      // take it for an ordinary end of file.
      return status == zbs::kEndOfFile ? zbs::kCorrupt : status;
    }
    // The path is stored only once the index is loaded, so IsOpenOn is true only for a file that
    // is ready to use.
    m_path = path;
    return zbs::kOk;
  }

  void Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_path.clear();
    m_index.clear();
    m_size = 0;
  }

  bool IsOpenOn(const std::string& path) const { return m_file != nullptr && m_path == path; }

  const zbsXprfIndexEntry* Find(std::uint16_t id, std::uint16_t subId) const {
    const zbsXprfIndexEntry* entry = FindXprfEntry(m_index, id, subId);
    // An index entry with offset 0 counts as no record.
    return entry != nullptr && entry->offset != 0 ? entry : nullptr;
  }

  const std::vector<zbsXprfIndexEntry>& GetIndex() const { return m_index; }

  // Needs a successful Open, which supplies the byte order in the header and the offsets in the
  // index.
  zbsStatus Read(std::uint32_t offset, zbsMemBlock* block) {
    return ReadXprfRecord(*this, m_header.IsSwapped(), offset, block);
  }

  std::uint64_t GetSourceSize() override { return m_size; }

  zbsStatus ReadAt(std::uint32_t offset, std::uint8_t* buffer, std::uint32_t length,
                   std::uint32_t* count) override {
    *count = 0;
    if (std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) return zbs::kSeekFailed;
    // The count is passed back even when fewer bytes arrive than were asked for; ferror then tells
    // a read error from the end of the file.
    std::size_t got = std::fread(buffer, 1, length, m_file);
    *count = static_cast<std::uint32_t>(got);
    if (got == length) return zbs::kOk;
    return std::ferror(m_file) ? zbs::kReadFailed : zbs::kEndOfFile;
  }

 private:
  std::FILE* m_file = nullptr;
  std::string m_path;
  std::uint64_t m_size = 0;
  zbsXprfHeader m_header;
  std::vector<zbsXprfIndexEntry> m_index;
};

// The one library file held open; reopened only when another is wanted.
OpenLibraryFile& Shared() {
  // Created at the first call and closed by its destructor when the program ends.
  static OpenLibraryFile file;
  return file;
}

}  // namespace

// --- zfdLibraryFile ---------------------------------------------------------------

int zfdLibraryFile::Compare(const zbsObject* other) const {
  auto* file = dynamic_cast<const zfdLibraryFile*>(other);
  if (file == nullptr) return -1;
  // Paths that differ only in case are equal. The result is reduced to -1, 0 or 1, as strcasecmp
  // promises only a sign.
  int order = strcasecmp(m_path.c_str(), file->m_path.c_str());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

zbsStatus zfdLibraryFile::Open() {
  if (Shared().IsOpenOn(m_path)) return zbs::kOk;
  return Shared().Open(m_path);
}

zbsStatus zfdLibraryFile::ReadRecord(zbsMemBlock* block, std::uint16_t id, std::uint16_t subId) {
  zbsStatus status = Open();
  if (status != zbs::kOk) return status;
  // The entry points into the shared index, which Close clears, so it must not be kept past the
  // next Open of another file.
  const zbsXprfIndexEntry* entry = Shared().Find(id, subId);
  if (entry == nullptr) return zbs::kRecordNotFound;
  return Shared().Read(entry->offset, block);
}

// Also false when the file cannot be opened; ReadRecord gives the status that tells the two cases
// apart.
bool zfdLibraryFile::HasRecord(std::uint16_t id, std::uint16_t subId) {
  return Open() == zbs::kOk && Shared().Find(id, subId) != nullptr;
}

// The group is matched against the sub-id, as in ReadBlock. The list is emptied first, so it stays
// empty when Open fails.
zbsStatus zfdLibraryFile::ListGroupRecords(std::uint16_t group, std::vector<std::uint16_t>* ids) {
  ids->clear();
  zbsStatus status = Open();
  if (status != zbs::kOk) return status;
  for (const zbsXprfIndexEntry& entry : Shared().GetIndex())
    if (entry.subId == group && entry.offset != 0) ids->push_back(entry.id);
  return zbs::kOk;
}

void zfdLibraryFile::CloseShared() { Shared().Close(); }

// --- zfdLibrarySource -------------------------------------------------------------

zbsStatus zfdLibrarySource::ReadBlock(zbsMemBlock* block, std::uint16_t blockId, std::uint16_t flag) {
  if (flag != 0) return zbs::kNotSupported;
  if (m_file == nullptr) return zbs::kRecordNotFound;
  return m_file->ReadRecord(block, blockId, m_group);
}

int zfdLibrarySource::HasBlock(std::uint16_t blockId, std::uint16_t flag) {
  if (flag != 0 || m_file == nullptr) return 0;
  return m_file->HasRecord(blockId, m_group) ? 1 : 0;
}

// --- block kinds --------------------------------------------------------------------

zbsStatus zfdLibraryBlock::Load(zbsMemBlock*) { return zbs::kNotSupported; }

// The bytes are part of the object, so locking only counts and cannot fail.
const std::uint8_t* zfdInlineBlock::Lock() {
  ++m_lockCount;
  return m_bytes;
}

zbsStatus zfdInlineBlock::Load(zbsMemBlock* block) {
  if (IsLocked() || block->IsLocked()) return zfd::kLocked;
  std::uint32_t size = block->GetSize();
  if (size > kCapacity) size = kCapacity;
  if (size > 0) {
    const void* data = block->Lock();
    if (data == nullptr) return zbs::kNoMemory;
    std::memcpy(m_bytes, data, size);
    block->Unlock();
  }
  m_length = static_cast<std::uint8_t>(size);
  block->Free();
  return zbs::kOk;
}

// There is no separate memory to release; only the lock check matters here.
zbsStatus zfdInlineBlock::FreeData() { return IsLocked() ? zfd::kLocked : zbs::kOk; }

const std::uint8_t* zfdLocalBlock::Lock() {
  m_address = static_cast<const std::uint8_t*>(m_buffer.Lock());
  return m_address;
}

void zfdLocalBlock::Unlock() {
  // With nested locks the address must outlive the inner Unlock, so it is cleared only when the
  // buffer's last lock is gone.
  if (m_buffer.Unlock() == zbs::kOk && !m_buffer.IsLocked()) m_address = nullptr;
}

zbsStatus zfdLocalBlock::Load(zbsMemBlock* block) {
  if (IsLocked() || block->IsLocked()) return zfd::kLocked;
  std::uint32_t size = block->GetSize();
  if (size > kCapacity) return zbs::kRange;
  // An empty block is never locked, so a null address means a failed lock only when the size is
  // above 0.
  const void* data = size ? block->Lock() : nullptr;
  if (size && data == nullptr) return zbs::kNoMemory;
  zbsStatus status = m_buffer.Assign(static_cast<std::uint16_t>(size), data);
  if (size) block->Unlock();
  // The source block is freed only after a successful copy; on failure the caller still has its
  // data.
  if (status == zbs::kOk) block->Free();
  return status;
}

const std::uint8_t* zfdGlobalBlock::Lock() {
  // Discarded memory is read again from the source under the block's own number before it is
  // locked. Without a source, or when that read fails, the result is null and no lock is taken, so
  // no Unlock is due.
  if (m_memory.IsDiscarded()) {
    zfdLibrarySource* source = GetSource();
    if (source == nullptr || source->ReadBlock(&m_memory, GetId(), 0) != zbs::kOk) return nullptr;
  }
  auto* address = static_cast<const std::uint8_t*>(m_memory.Lock());
  // A failed lock leaves m_address alone, since an earlier lock may still be using it.
  if (address != nullptr) m_address = address;
  return address;
}

void zfdGlobalBlock::Unlock() {
  m_memory.Unlock();
  if (!m_memory.IsLocked()) m_address = nullptr;
}

// Both sides must be unlocked, because the memory changes owner and addresses held on either side
// would lose their footing.
zbsStatus zfdGlobalBlock::Load(zbsMemBlock* block) {
  if (IsLocked() || block->IsLocked()) return zfd::kLocked;
  m_memory.TakeOver(block);
  return zbs::kOk;
}

zbsStatus zfdGlobalBlock::FreeData() {
  if (IsLocked()) return zfd::kLocked;
  m_memory.Free();
  return zbs::kOk;
}
