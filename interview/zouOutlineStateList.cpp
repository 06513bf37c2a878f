#include "interview/zouOutlineStateList.h"

#include <cstring>
#include <new>

#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "interview/zouOutline.h"
#include "returnmodel/ztfTaxReturn.h"

zccClassRecord zouOutlineStateList::s_classRecord = {
    "zouOutlineStateList", kClassId, zccTarget::kReturn, &zccCreators<zouOutlineStateList>::NoTarget,
    &zccCreators<zouOutlineStateList>::OnReturn, nullptr, nullptr, nullptr, nullptr};
static zccClassRegistrar s_outlineStateListRegistrar(&zouOutlineStateList::s_classRecord);

namespace {

// A number of the stream (a decimal line in a text stream); the status of
// the stream when none was delivered.
std::uint16_t ReadWord(zbsStatus* status, zbsStream* stream) {
  std::uint16_t value = 0;
  if (*status != 0) return 0;
  stream->GetUShort(&value);
  if (!stream->LastGetDelivered()) {
    *status = stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
    return 0;
  }
  if (stream->IsText()) stream->SkipLine();
  return value;
}

void WriteWord(zbsStream* stream, std::uint16_t value) {
  stream->PutUShort(value);
  if (stream->IsText()) stream->PutChar('\n');
}

}  // namespace

// ---------------------------------------------------------------------------
// Entries

void zouOutlineStateEntry::Discard() {
  m_saved.Clear();
  m_hasState = 0;
}

void zouOutlineStateEntry::Capture(zbsStatus* status) {
  if (*status != 0) return;
  {
    ztfMemoryStreamWriter writer(status, &m_saved, zbsStream::kText);
    if (*status == 0 && m_outline != nullptr) m_outline->WriteState(status, &writer);
    if (*status == 0) {
      writer.Sync();
      *status = writer.GetStatus();
    }
  }
  if (*status != 0) m_saved.Clear();
  m_hasState = 1;
}

void zouOutlineStateEntry::Restore(zbsStatus* status) {
  if (*status != 0 || m_hasState == 0 || m_outline == nullptr) return;
  ztfMemoryStreamReader reader(status, &m_saved, zbsStream::kText);
  if (*status == 0) m_outline->ReadState(status, &reader);
}

void zouOutlineStateEntry::Write(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  if (m_outline != nullptr && m_id != 0) Capture(status);
  if (*status != 0) return;
  WriteWord(stream, zou::kStateTag);
  WriteWord(stream, zou::kEntryVersion);
  WriteWord(stream, m_id);
  stream->PutShort(static_cast<std::int16_t>(m_hasState));
  if (stream->IsText()) stream->PutChar('\n');
  *status = stream->GetStatus();
  if (*status == 0 && m_hasState != 0) m_saved.WriteTo(status, stream);
}

void zouOutlineStateEntry::Read(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  Discard();
  const std::uint16_t tag = ReadWord(status, stream);
  if (*status != 0) return;
  if (tag != zou::kStateTag) {
    *status = zin::kBadEntryTag;
    return;
  }
  const std::uint16_t version = ReadWord(status, stream);
  if (*status == 0 && version == zou::kOldEntryVersion) {
    std::int32_t skipped = 0;
    stream->GetLong(&skipped);
    if (!stream->LastGetDelivered()) *status = stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
    if (*status == 0 && stream->IsText()) stream->SkipLine();
  }
  const std::uint16_t id = ReadWord(status, stream);
  std::int16_t flag = 0;
  if (*status == 0) {
    stream->GetShort(&flag);
    if (!stream->LastGetDelivered()) *status = stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
    if (*status == 0 && stream->IsText()) stream->SkipLine();
  }
  if (*status != 0) return;
  m_id = id;
  if (flag != 0) {
    m_saved.ReadFrom(status, stream);
    if (*status != 0) {
      m_saved.Clear();
      return;
    }
    m_hasState = 1;
  }
  // Older states are not used.
  if (version != zou::kEntryVersion) Discard();
}

// ---------------------------------------------------------------------------
// The list

zouOutlineStateList::~zouOutlineStateList() { Empty(); }

void zouOutlineStateList::Empty() {
  m_entries.clear();
}

zouOutlineStateEntry* zouOutlineStateList::GetEntry(zbsStatus* status, std::uint16_t id) {
  if (*status != 0) return nullptr;
  for (auto& entry : m_entries)
    if (entry->GetStateId() == id) return entry.get();
  try {
    m_entries.push_back(std::make_unique<zouOutlineStateEntry>(id));
  } catch (const std::bad_alloc&) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  return m_entries.back().get();
}

bool zouOutlineStateList::HasState(std::uint16_t id) const {
  for (const auto& entry : m_entries)
    if (entry->GetStateId() == id && entry->HasState()) return true;
  return false;
}

zbsStatus zouOutlineStateList::WriteBinary(zbsStream* stream) {
  zbsStatus status = zccPersistentBase::WriteBinary(stream);
  if (status != 0) return status;
  if (m_entries.size() > 0xFFFF) return zbs::kRange;
  stream->PutUShort(zou::kStateTag).PutUShort(zou::kListVersion).PutUShort(static_cast<std::uint16_t>(m_entries.size()));
  status = stream->GetStatus();
  for (auto& entry : m_entries) {
    if (status != 0) break;
    entry->Write(&status, stream);
  }
  return status;
}

zbsStatus zouOutlineStateList::WriteText(zbsStream* stream) {
  if (m_entries.size() > 0xFFFF) return zbs::kRange;
  stream->PutText(zou::kStateListHeader).PutChar('\n');
  stream->PutUShort(zou::kListVersion).PutText(" [Version]\n");
  WriteWord(stream, static_cast<std::uint16_t>(m_entries.size()));
  zbsStatus status = stream->GetStatus();
  for (auto& entry : m_entries) {
    if (status != 0) break;
    entry->Write(&status, stream);
  }
  return status;
}

zbsStatus zouOutlineStateList::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status != 0) return status;
  Empty();
  zbsStream* stream = reader->GetStream();
  if (stream == nullptr) return zbs::kNoStream;
  std::uint16_t tag = 0;
  std::uint16_t version = 0;
  reader->GetUShort(&tag);
  reader->GetUShort(&version);
  status = reader->GetStatus();
  // A list cut off before its header is an empty list.
  if (status == zbs::kEndOfFile) {
    if (keep != nullptr) *keep = 1;
    return 0;
  }
  if (status != 0) return status;
  if (tag != zou::kStateTag) return ztf::kBadObjectTag;
  std::uint16_t count = 0;
  reader->GetUShort(&count);
  if ((status = reader->GetStatus()) != 0) return status;
  for (std::uint16_t i = 0; i < count && status == 0; ++i) {
    std::unique_ptr<zouOutlineStateEntry> entry(new (std::nothrow) zouOutlineStateEntry(0));
    if (!entry) return zbs::kNoMemory;
    entry->Read(&status, stream);
    if (status != 0) break;
    try {
      m_entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      status = zbs::kNoMemory;
    }
  }
  if (status != 0) {
    Empty();
    return status;
  }
  if (keep != nullptr) *keep = 1;
  return 0;
}

zbsStatus zouOutlineStateList::ReadText(zbsStream* stream) {
  Empty();
  char line[64] = {};
  stream->ReadLine(line, sizeof line);
  zbsStatus status = stream->GetStatus();
  if (status != 0 && status != zbs::kEndOfFile) return status;
  std::size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) line[--length] = '\0';
  if (std::strcmp(line, zou::kStateListHeader) != 0) return ztf::kBadObjectTag;
  std::uint16_t version = 0;
  stream->GetUShort(&version);
  if (!stream->LastGetDelivered()) {
    // The end of data after the header is an empty list.
    status = stream->GetStatus();
    return status == zbs::kEndOfFile ? 0 : (status != 0 ? status : zbs::kReadFailed);
  }
  stream->SkipLine();
  status = 0;
  const std::uint16_t count = ReadWord(&status, stream);
  for (std::uint16_t i = 0; i < count && status == 0; ++i) {
    std::unique_ptr<zouOutlineStateEntry> entry(new (std::nothrow) zouOutlineStateEntry(0));
    if (!entry) return zbs::kNoMemory;
    entry->Read(&status, stream);
    if (status != 0) break;
    try {
      m_entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      status = zbs::kNoMemory;
    }
  }
  if (status != 0) Empty();
  return status;
}

zouOutlineStateList* zouOutlineStateList::Find(ztfTaxReturn* ret) {
  if (ret == nullptr) return nullptr;
  return dynamic_cast<zouOutlineStateList*>(ret->FindPersistentObject(kClassId));
}

zouOutlineStateList* zouOutlineStateList::FindOrCreate(zbsStatus* status, ztfTaxReturn* ret) {
  if (*status != 0) return nullptr;
  if (ret == nullptr) {
    *status = zbs::kBadArgument;
    return nullptr;
  }
  if (zouOutlineStateList* list = Find(ret)) return list;
  auto* list = new (std::nothrow) zouOutlineStateList(status, ret);
  if (list == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  if (*status != 0) {
    delete list;
    return nullptr;
  }
  return list;
}
