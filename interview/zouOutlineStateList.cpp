/*
 * Keeps the saved display state of outlines: an entry has its attached outline write itself as
 * text into the entry's own memory stream, and the list carries the entries to and from a stream.
 * An entry captures its outline again before it is written, so what goes out is the present state
 * and not the last one captured. Reading only fills the entries; an outline gets its state back
 * when Restore runs on an entry with the outline attached.
 */
#include "interview/zouOutlineStateList.h"

#include <new>

#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "interview/statewords.h"
#include "interview/zouOutline.h"
#include "returnmodel/model/ztfTaxReturn.h"

zccClassRecord zouOutlineStateList::s_classRecord = {
    "zouOutlineStateList", kClassId, zccTarget::kReturn, &zccCreators<zouOutlineStateList>::NoTarget,
    &zccCreators<zouOutlineStateList>::OnReturn, nullptr, nullptr, nullptr, nullptr};
static zccClassRegistrar s_outlineStateListRegistrar(&zouOutlineStateList::s_classRecord);

using zin::ReadStateWord;
using zin::WriteStateWord;

// ---------------------------------------------------------------------------
// Entries

void zouOutlineStateEntry::Discard() {
  // The id and the outline pointer stay, so the entry can be captured again later.
  m_saved.Clear();
  m_hasState = 0;
}

void zouOutlineStateEntry::Capture(zbsStatus* status) {
  if (*status != 0) return;
  {
    // The inner block ends the writer's life before m_saved may be cleared below, so the stream is
    // not emptied under a live writer.
    ztfMemoryStreamWriter writer(status, &m_saved, zbsStream::kText);
    if (*status == 0 && m_outline != nullptr) m_outline->WriteState(status, &writer);
    if (*status == 0) {
      // Sync comes before the status is asked, so that a failure in writing out held text is seen
      // too.
      writer.Sync();
      *status = writer.GetStatus();
    }
  }
  if (*status != 0) m_saved.Clear();
  m_hasState = 1;
}

void zouOutlineStateEntry::Restore(zbsStatus* status) {
  // Without a state or an outline nothing happens and the status stays 0, so a caller cannot tell
  // from it that nothing was restored.
  if (*status != 0 || m_hasState == 0 || m_outline == nullptr) return;
  ztfMemoryStreamReader reader(status, &m_saved, zbsStream::kText);
  if (*status == 0) m_outline->ReadState(status, &reader);
}

void zouOutlineStateEntry::Write(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  if (m_outline != nullptr && m_id != 0) Capture(status);
  if (*status != 0) return;
  WriteStateWord(stream, zou::kStateTag);
  WriteStateWord(stream, zou::kEntryVersion);
  WriteStateWord(stream, m_id);
  zin::WriteStateShort(stream, static_cast<std::int16_t>(m_hasState));
  *status = stream->GetStatus();
  if (*status == 0 && m_hasState != 0) m_saved.WriteTo(status, stream);
}

void zouOutlineStateEntry::Read(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  Discard();
  const std::uint16_t tag = ReadStateWord(status, stream);
  if (*status != 0) return;
  if (tag != zou::kStateTag) {
    *status = zin::kBadEntryTag;
    return;
  }
  const std::uint16_t version = ReadStateWord(status, stream);
  // The extra value of the old version is skipped.
  if (*status == 0 && version == zou::kOldEntryVersion) (void)zin::ReadStateLong(status, stream);
  const std::uint16_t id = ReadStateWord(status, stream);
  const std::int16_t flag = zin::ReadStateShort(status, stream);
  if (*status != 0) return;
  m_id = id;
  // The stream is read even when the version makes its state useless, so that the next entry
  // starts at the right place: for version 10001 the 32-bit value, the id, the flag and the stream
  // are all passed before Discard drops the state.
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
  // Entries are held by pointer, so an entry's address stays good while the list grows, until
  // Empty runs.
  return zin::FindOrAddStateEntry(status, &m_entries, id);
}

bool zouOutlineStateList::HasState(std::uint16_t id) const {
  // An entry that was added but not yet captured counts as having no state.
  for (const auto& entry : m_entries)
    if (entry->GetStateId() == id && entry->HasState()) return true;
  return false;
}

zbsStatus zouOutlineStateList::WriteBinary(zbsStream* stream) {
  const zbsStatus status = zccPersistentBase::WriteBinary(stream);
  if (status != 0) return status;
  return zin::WriteStateList(stream, zou::kStateTag, zou::kListVersion, m_entries);
}

zbsStatus zouOutlineStateList::WriteText(zbsStream* stream) {
  return zin::WriteStateListText(stream, zou::kStateListHeader, zou::kListVersion, m_entries);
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
  // From here on an end of data is a failure, unlike one met in the tag or version.
  reader->GetUShort(&count);
  if ((status = reader->GetStatus()) != 0) return status;
  status = zin::ReadStateEntries(stream, count, &m_entries);
  if (status != 0) return status;
  if (keep != nullptr) *keep = 1;
  return 0;
}

zbsStatus zouOutlineStateList::ReadText(zbsStream* stream) {
  Empty();
  return zin::ReadStateListText(stream, zou::kStateListHeader, &m_entries);
}

zouOutlineStateList* zouOutlineStateList::Find(ztfTaxReturn* ret) { return zin::FindStateList<zouOutlineStateList>(ret); }

zouOutlineStateList* zouOutlineStateList::FindOrCreate(zbsStatus* status, ztfTaxReturn* ret) {
  return zin::FindOrCreateStateList<zouOutlineStateList>(status, ret);
}
