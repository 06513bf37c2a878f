/*
 * Keeps a form set's review picks and walk position, compares and streams them, and marks the form
 * set modified whenever a setter stores something, even an unchanged value. GetOrCreateChoice is
 * the way to the record attached to a form set.
 */
#include "formviews/zrvChoice.h"

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/zccAttach.h"
#include "returnmodel/model/ztfFormSet.h"

zccClassRecord zrvChoice::s_classRecord = {
    "zrvChoice", kClassId, zccTarget::kFormSet, &zccCreators<zrvChoice>::NoTarget, nullptr,
    &zccCreators<zrvChoice>::OnFormSet, nullptr, nullptr, nullptr};
static zccClassRegistrar s_choiceRegistrar(&zrvChoice::s_classRecord);

// The mask decides first, then the current index. A null or another type gives -1.
int zrvChoice::Compare(const zbsObject* other) const {
  const auto* choice = dynamic_cast<const zrvChoice*>(other);
  if (choice == nullptr) return -1;
  if (m_mask != choice->m_mask) return m_mask < choice->m_mask ? -1 : 1;
  if (m_current != choice->m_current) return m_current < choice->m_current ? -1 : 1;
  return 0;
}

zbsStatus zrvChoice::WriteBinary(zbsStream* stream) {
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  stream->PutULong(m_mask);
  stream->PutUShort(m_current);
  return stream->GetStatus();
}

// Reads in the order WriteBinary puts. Both values wait in locals, so a failed read leaves the
// mask and index as they were.
zbsStatus zrvChoice::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::uint32_t mask = 0;
  std::uint16_t current = 0;
  if (status == 0) status = reader->ReadULong(&mask);
  if (status == 0) status = reader->ReadUShort(&current);
  if (status != 0) return status;
  m_mask = mask;
  m_current = current;
  return 0;
}

void zrvChoice::MarkFormSetModified() {
  if (ztfFormSetNode* formSet = GetFormSet()) formSet->SetModified();
}

void zrvChoice::ClearSelection() {
  m_mask = 0;
  MarkFormSetModified();
}

void zrvChoice::Select(std::uint16_t n) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such reviews are dropped here.
  // Select(3) sets bit value 8.
  if (n >= kMaskBits) return;
  m_mask |= 1U << n;
  MarkFormSetModified();
}

void zrvChoice::SetCurrent(std::uint16_t index) {
  m_current = index;
  MarkFormSetModified();
}

zrvChoice* GetOrCreateChoice(zbsStatus* status, ztfFormSetBase* formSet) {
  // An earlier failure is passed through untouched.
  if (*status != 0) return nullptr;
  if (formSet == nullptr) {
    *status = zbs::kBadArgument;
    return nullptr;
  }
  zbsStatus made = 0;
  zrvChoice* choice = zccGetOrAttach<zrvChoice, ztfFormSetNode>(&made, formSet);
  if (choice == nullptr) *status = zbs::kNoMemory;
  return choice;
}
