/*
 * Keeps the text state of interview trees in entries keyed by a state id and moves them in and out
 * of a form set's persistent data. Capture lets the owning tree write into the entry's memory
 * stream, and Restore plays that stream back to the tree. The list delegates its framing to shared
 * state-list helpers, while WriteFields and ReadFields fix the layout of one entry and must stay
 * in step. An owner has to be set on an entry before tree state can move in either direction.
 */
#include "interview/zinInterviewItemManagerStateList.h"

#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "interview/statewords.h"
#include "interview/zinInterviewTree.h"
#include "returnmodel/model/ztfFormSet.h"

zccClassRecord zinInterviewItemManagerStateList::s_classRecord = {
    "zinInterviewItemManagerStateList", kClassId, zccTarget::kFormSet,
    &zccCreators<zinInterviewItemManagerStateList>::NoTarget, nullptr,
    &zccCreators<zinInterviewItemManagerStateList>::OnFormSet, nullptr, nullptr, nullptr};
// Static objects of one source file are initialised in the order of their definitions, so the
// record is filled before the registrar receives its address.
static zccClassRegistrar s_iimStateListRegistrar(&zinInterviewItemManagerStateList::s_classRecord);

// ---------------------------------------------------------------------------
// Entries

void zinInterviewItemManagerStateEntry::Clear() {
  m_state.Clear();
  m_hasState = 0;
}

void zinInterviewItemManagerStateEntry::Capture(zbsStatus* status) {
  if (*status != 0) return;
  {
    // The inner scope ends the writer's life before m_state may be cleared below.
    ztfMemoryStreamWriter writer(status, &m_state, zbsStream::kText);
    // Without an owner no tree state is written, yet the flag below is set all the same.
    if (*status == 0 && GetOwner() != nullptr) GetOwner()->WriteTreeState(status, &writer);
    if (*status == 0) {
      writer.Sync();
      *status = writer.GetStatus();
    }
  }
  if (*status != 0) m_state.Clear();
  m_hasState = 1;
}

void zinInterviewItemManagerStateEntry::Restore(zbsStatus* status) {
  if (*status != 0 || m_hasState == 0 || GetOwner() == nullptr) return;
  ztfMemoryStreamReader reader(status, &m_state, zbsStream::kText);
  if (*status == 0) GetOwner()->ReadTreeState(status, &reader);
}

void zinInterviewItemManagerStateEntry::WriteFields(zbsStatus* status, zbsStream* stream) {
  zin::WriteStateWord(stream, zin::kIIMEntryVersion);
  zin::WriteStateWord(stream, GetStateId());
  zin::WriteStateWord(stream, m_hasState);
  *status = stream->GetStatus();
  // The flag just written tells ReadFields whether a memory stream follows, so both sides must
  // test the same value.
  if (*status == 0 && m_hasState != 0) m_state.WriteTo(status, stream);
}

void zinInterviewItemManagerStateEntry::ReadFields(zbsStatus* status, zbsStream* stream) {
  const std::uint16_t version = zin::ReadStateWord(status, stream);
  const std::uint16_t id = zin::ReadStateWord(status, stream);
  const std::uint16_t hasState = zin::ReadStateWord(status, stream);
  if (*status != 0) return;
  SetStateId(id);
  if (hasState != 0) {
    // The stream is consumed even for a foreign version, so that the next entry is read from its
    // proper start; the version is judged only afterwards.
    m_state.ReadFrom(status, stream);
    if (*status != 0) {
      Clear();
      return;
    }
    m_hasState = 1;
  }
  // Another version's state is not used.
  if (version != zin::kIIMEntryVersion) Clear();
}

// ---------------------------------------------------------------------------
// The list

zinInterviewItemManagerStateEntry* zinInterviewItemManagerStateList::GetEntry(zbsStatus* status, std::uint16_t id) {
  return zin::FindOrAddStateEntry(status, &m_entries, id);
}

zinInterviewItemManagerStateEntry* zinInterviewItemManagerStateList::FindEntry(std::uint16_t id) const {
  for (const auto& entry : m_entries)
    if (entry->GetStateId() == id) return entry.get();
  return nullptr;
}

zbsStatus zinInterviewItemManagerStateList::WriteBinary(zbsStream* stream) {
  const zbsStatus status = zccPersistentBase::WriteBinary(stream);
  if (status != 0) return status;
  return zin::WriteStateList(stream, zin::kIIMListTag, zin::kIIMListVersion, m_entries);
}

// Unlike the binary form, the text form has no base class part.
zbsStatus zinInterviewItemManagerStateList::WriteText(zbsStream* stream) {
  return zin::WriteStateListText(stream, zin::kIIMListHeader, zin::kIIMListVersion, m_entries);
}

zbsStatus zinInterviewItemManagerStateList::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status != 0) return status;
  status = zin::ReadStateList(reader, zin::kIIMListTag, &m_entries);
  // This replaces the base class's answer: 1 after a complete read, 0 when the list part failed.
  if (keep != nullptr) *keep = status == 0 ? 1 : 0;
  return status;
}

zbsStatus zinInterviewItemManagerStateList::ReadText(zbsStream* stream) {
  return zin::ReadStateListText(stream, zin::kIIMListHeader, &m_entries);
}

zinInterviewItemManagerStateList* zinInterviewItemManagerStateList::Find(ztfFormSetBase* formSet) {
  return zin::FindStateList<zinInterviewItemManagerStateList>(formSet);
}

zinInterviewItemManagerStateList* zinInterviewItemManagerStateList::FindOrCreate(zbsStatus* status,
                                                                                 ztfFormSetBase* formSet) {
  return zin::FindOrCreateStateList<zinInterviewItemManagerStateList>(status, formSet);
}
