/*
 * Holds state entries, found by id in a list that belongs to a form set, and moves them between
 * their owners and the saved streams. Capture has the owner write its state and its answers into
 * two text-mode memory streams; Restore plays them back in the same order. WriteFields and
 * ReadFields carry those streams, each announced by a presence word, and the second exists only
 * behind a first. The list methods hand the work to shared zin helpers, supplying this class's
 * tag, header and version.
 */
#include "interview/zinPCMStateList.h"

#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "interview/statewords.h"
#include "returnmodel/model/ztfFormSet.h"

zccClassRecord zinPCMStateList::s_classRecord = {
    "zinPCMStateList", kClassId, zccTarget::kFormSet, &zccCreators<zinPCMStateList>::NoTarget, nullptr,
    &zccCreators<zinPCMStateList>::OnFormSet, nullptr, nullptr, nullptr};
// Statics in one source file are initialized from top to bottom, so the record has to stay above
// the registrar that takes its address.
static zccClassRegistrar s_pcmStateListRegistrar(&zinPCMStateList::s_classRecord);

// ---------------------------------------------------------------------------
// Entries

void zinPCMStateEntry::Clear() {
  m_first.Clear();
  m_second.Clear();
  m_hasFirst = 0;
  m_hasSecond = 0;
}

namespace {

// Lets `write` fill the memory stream through a text-mode writer; the
// writer's own status joins the caller's once it has flushed.
template <class Write>
void CaptureInto(zbsStatus* status, ztfMemoryStream* memory, Write write) {
  ztfMemoryStreamWriter writer(status, memory, zbsStream::kText);
  if (*status == 0) write(&writer);
  // When the callback fails, its own code is kept and the writer's is not consulted. Capture
  // depends on this to recognize kNoSavedState.
  if (*status == 0) {
    writer.Sync();
    *status = writer.GetStatus();
  }
}

}  // namespace

void zinPCMStateEntry::Capture(zbsStatus* status) {
  if (*status != 0) return;
  zinPCMStateOwner* owner = GetOwner();
  // Without an owner the entry is emptied, so state from an earlier capture is not saved again.
  if (owner == nullptr) {
    Clear();
    return;
  }
  CaptureInto(status, &m_first, [&](zbsStream* writer) { owner->WriteState(status, writer); });
  if (*status == 0)
    CaptureInto(status, &m_second, [&](zbsStream* writer) { owner->WriteAnswers(status, writer); });
  // The two parts are kept together or not at all: if WriteAnswers fails after WriteState
  // succeeded, the finished first stream is dropped as well.
  if (*status != 0) {
    Clear();
    // A group with nothing to save is saved empty.
    if (*status == zin::kNoSavedState) *status = 0;
    return;
  }
  // The flags are set last, once both streams are complete.
  m_hasFirst = 1;
  m_hasSecond = 1;
}

void zinPCMStateEntry::Restore(zbsStatus* status) {
  zinPCMStateOwner* owner = GetOwner();
  if (*status != 0 || owner == nullptr) return;
  bool restored = false;
  if (m_hasFirst != 0) {
    int first = 0;
    {
      ztfMemoryStreamReader reader(status, &m_first, zbsStream::kText);
      if (*status == 0) first = owner->ReadState(status, &reader);
    }
    if (*status != 0) return;
    // A 0 from ReadState means the state was not restored, and the answers are then not attempted.
    // A state saved without a second part counts as restored on its own.
    restored = first != 0;
    if (restored && m_hasSecond != 0) {
      ztfMemoryStreamReader reader(status, &m_second, zbsStream::kText);
      const int second = *status == 0 ? owner->ReadAnswers(status, &reader) : 0;
      if (*status != 0) return;
      // Answers that cannot be read leave nothing half restored.
      restored = second != 0;
    }
  }
  // Reached with status 0 only. An entry without a first part, or a 0 from either read, resets the
  // owner, whereas an error status returns earlier and leaves the owner as the read left it.
  if (!restored) owner->Reset(status);
}

void zinPCMStateEntry::WriteFields(zbsStatus* status, zbsStream* stream) {
  zin::WriteStateWord(stream, zin::kPCMEntryVersion);
  zin::WriteStateLong(stream, zin::GetLibraryStamp());
  zin::WriteStateWord(stream, GetStateId());
  zin::WriteStateWord(stream, m_hasFirst);
  *status = stream->GetStatus();
  // An entry with nothing captured ends here, after version, stamp, id and a 0 word; ReadFields
  // likewise reads nothing more when that word is 0.
  if (*status != 0 || m_hasFirst == 0) return;
  m_first.WriteTo(status, stream);
  if (*status != 0) return;
  zin::WriteStateWord(stream, m_hasSecond);
  *status = stream->GetStatus();
  // Both directions test for exactly 1, so a second word of 2 would be written and read back with
  // no stream behind it. Changing one side alone would put the reader out of step.
  if (*status == 0 && m_hasSecond == 1) m_second.WriteTo(status, stream);
}

void zinPCMStateEntry::ReadFields(zbsStatus* status, zbsStream* stream) {
  // Version and stamp are only remembered here and judged at the end. The whole entry has to be
  // consumed even if it is then discarded, so that the stream stands at whatever follows.
  const std::uint16_t version = zin::ReadStateWord(status, stream);
  const std::uint32_t stamp = zin::ReadStateLong(status, stream);
  const std::uint16_t id = zin::ReadStateWord(status, stream);
  const std::uint16_t hasFirst = zin::ReadStateWord(status, stream);
  if (*status != 0) return;
  // Clear does not touch the id, so a discarded entry can still be found under it.
  SetStateId(id);
  if (hasFirst != 0) {
    m_first.ReadFrom(status, stream);
    const std::uint16_t hasSecond = zin::ReadStateWord(status, stream);
    if (*status == 0 && hasSecond == 1) m_second.ReadFrom(status, stream);
    if (*status != 0) {
      Clear();
      return;
    }
    // The flags are taken over only after both streams were read without error.
    m_hasFirst = hasFirst;
    m_hasSecond = hasSecond;
  }
  // State saved with another form library or entry version is not used.
  if (stamp != zin::GetLibraryStamp() || version != zin::kPCMEntryVersion) Clear();
}

// ---------------------------------------------------------------------------
// The list

zinPCMStateEntry* zinPCMStateList::GetEntry(zbsStatus* status, std::uint16_t id) {
  return zin::FindOrAddStateEntry(status, &m_entries, id);
}

zbsStatus zinPCMStateList::WriteBinary(zbsStream* stream) {
  // The base class's part comes first, and ReadBinary takes it off in the same order. The text
  // forms have no base part.
  const zbsStatus status = zccPersistentBase::WriteBinary(stream);
  if (status != 0) return status;
  return zin::WriteStateList(stream, zin::kPCMListTag, zin::kPCMListVersion, m_entries);
}

zbsStatus zinPCMStateList::WriteText(zbsStream* stream) {
  return zin::WriteStateListText(stream, zin::kPCMListHeader, zin::kPCMListVersion, m_entries);
}

zbsStatus zinPCMStateList::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status != 0) return status;
  status = zin::ReadStateList(reader, zin::kPCMListTag, &m_entries);
  // This replaces what the base class stored in keep: 1 if the list was read, otherwise 0. Callers
  // may pass null.
  if (keep != nullptr) *keep = status == 0 ? 1 : 0;
  return status;
}

zbsStatus zinPCMStateList::ReadText(zbsStream* stream) {
  // The header must be the one WriteText uses, since both name kPCMListHeader for the same text
  // form.
  return zin::ReadStateListText(stream, zin::kPCMListHeader, &m_entries);
}

zinPCMStateList* zinPCMStateList::Find(ztfFormSetBase* formSet) {
  return zin::FindStateList<zinPCMStateList>(formSet);
}

zinPCMStateList* zinPCMStateList::FindOrCreate(zbsStatus* status, ztfFormSetBase* formSet) {
  return zin::FindOrCreateStateList<zinPCMStateList>(status, formSet);
}
