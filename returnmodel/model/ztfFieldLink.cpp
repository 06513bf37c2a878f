/*
 * Keeps a reference field in one form in step with the form it names. The link sits among the
 * back-references of the referenced form (the owner), while m_source is the form that holds the
 * field. The referring side comes either straight from the constructor or as a pending record of
 * keys, which Resolve turns into a form pointer and field number. The public accessors,
 * StoreReference, ClearReference and the destructor call Resolve first, so even a plain read can
 * change the link and write into the source form.
 */
#include "returnmodel/model/ztfFieldLink.h"

#include <cstring>
#include <new>

#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// The key's characters without trailing blanks.
std::uint16_t KeyLength(const zbsId8& key) {
  // A key of "AB" followed by blanks gives 2; a key of blanks alone gives 0.
  std::uint16_t length = zbsId8::kSize;
  while (length > 0 && key.GetBytes()[length - 1] == ' ') --length;
  return length;
}

// Reads a 16-bit length and then that many characters. End of file after the characters still sets
// the key and is handed on, so the caller decides whether more data was due.
ZBS_NODISCARD zbsStatus ReadKey(zbsStreamReader* reader, zbsId8* key) {
  std::uint16_t length = 0;
  reader->GetUShort(&length);
  zbsStatus st = reader->GetStatus();
  if (st != 0) return st;
  // Checked before the block is read, because text has room for kSize characters and the closing
  // zero only.
  if (length > zbsId8::kSize) return ztf::kBadRecordTag;
  char text[zbsId8::kSize + 1] = {};
  zbsBlock block{length, text};
  if (length != 0) reader->GetBlock(&block);
  st = reader->GetStatus();
  if (st != 0 && st != zbs::kEndOfFile) return st;
  key->Set(text);
  return st;
}

}  // namespace

// ---------------------------------------------------------------------------
ztfLinkBase::ztfLinkBase(zbsStatus* status, ztfForm* owner) {
  // A failed registration leaves m_owner null, and the destructor then has nothing to unregister.
  if (*status != 0 || owner == nullptr) return;
  *status = owner->AddBackReference(this);
  if (*status == 0) m_owner = owner;
}

ztfLinkBase::~ztfLinkBase() {
  if (m_owner != nullptr) m_owner->RemoveBackReference(this);
}

// ---------------------------------------------------------------------------
ztfFieldLink::ztfFieldLink(zbsStatus* status, ztfForm* referenced) : ztfLinkBase(status, referenced) {}

ztfFieldLink::ztfFieldLink(zbsStatus* status, ztfForm* referenced, ztfForm* source, std::uint16_t field,
                           std::uint16_t row)
    : ztfLinkBase(status, referenced) {
  // Without a registration the source is not set either, so its count of links stays untouched.
  if (*status != 0) return;
  SetSource(source);
  m_field = field;
  m_row = row;
}

ztfFieldLink::~ztfFieldLink() {
  (void)Resolve();  // a destructor: an unresolved link has no source to clear
  // The base destructor has not run yet, so the owner is still known here and the link is still
  // registered with it.
  const ztfForm* owner = GetOwner();
  const ztfFormSetBase* formSet = owner != nullptr ? owner->GetFormSet() : nullptr;
  // While the form set is being torn down the field is left alone. An owner without a form set
  // does not prevent the clearing.
  if (m_source != nullptr && (formSet == nullptr || formSet->IsBeingDestroyed() == 0)) {
    (void)ClearReference();  // a destructor: the source keeps its value when it cannot be cleared
  }
  // Takes this link out of the source's count, whether or not the field was cleared.
  SetSource(nullptr);
  m_pending.reset();
}

void ztfFieldLink::SetSource(ztfForm* source) {
  // Setting the same source again must not count the link twice.
  if (source == m_source) return;
  if (m_source != nullptr) m_source->RemoveSourcedLink();
  m_source = source;
  if (m_source != nullptr) m_source->AddSourcedLink();
}

void ztfFieldLink::ForgetSource() {
  SetSource(nullptr);
  m_field = 0;
  m_row = 0;
}

// On failure the source is forgotten but m_pending stays, so the next call tries again. Success
// drops the record, and later calls return 0 at once.
zbsStatus ztfFieldLink::Resolve() {
  if (!m_pending) return 0;
  ztfForm* owner = GetOwner();
  ztfFormSetBase* formSet = owner != nullptr ? owner->GetFormSet() : nullptr;
  zbsStatus st = 0;
  ztfForm* source = nullptr;
  std::uint16_t field = 0;
  if (formSet == nullptr) {
    st = ztf::kNoFormSet;
  } else if ((source = ztfForm::AsForm(formSet->FindFormMatching(m_pending->nameKey, m_pending->serial))) ==
             nullptr) {
    st = zfd::kFormNotFound;
  } else if ((field = source->FindFieldNumber(m_pending->fieldKey, &st)) == 0 && st == 0) {
    // Reached only when the lookup gave field 0 without an error; an error of its own stays in st.
    st = zfd::kFieldNotFound;
  }
  if (st != 0) {
    ForgetSource();
    return st;
  }
  if ((st = source->Lock()) != 0) {
    ForgetSource();
    return st;
  }
  // The entry is only compared with null below, so the pointer is not followed after the unlock.
  const ztfField* entry = source->GetField(&st, field, m_pending->row, true);
  (void)source->Unlock();  // giving back the lock taken above cannot fail
  SetSource(source);
  m_field = field;
  m_row = m_pending->row;
  // Must come before StoreReference, which calls Resolve again: with the record still there the
  // two would call each other without end.
  m_pending.reset();
  // The field has no entry yet, so the copy number is written now. If that fails the status is
  // returned, but the link stays resolved.
  if (entry == nullptr) return StoreReference();
  return 0;
}

zbsStatus ztfFieldLink::StoreReference() {
  zbsStatus st = Resolve();
  if (st != 0) return st;
  ztfForm* referenced = GetOwner();
  if (referenced == nullptr) return zfd::kFormNotFound;
  // A link that names nobody has nothing to write, which counts as success.
  if (m_source == nullptr) return 0;
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) return zbs::kNoMemory;
  cell->Init(zfd::kTypeFormRef, referenced->GetCopyNumber(), 0);
  // Only the value changes: the entry keeps the flags it has.
  return m_source->StoreValue(m_field, m_row, cell, 0, nullptr, 0, 0, 0);
}

zbsStatus ztfFieldLink::ClearReference() {
  const zbsStatus st = Resolve();
  if (st != 0) return st;
  if (m_source == nullptr) return 0;
  return m_source->StoreValue(m_field, m_row, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF);
}

ztfForm* ztfFieldLink::GetSourceForm() {
  (void)Resolve();  // an unresolved link reads as none
  return m_source;
}

std::uint16_t ztfFieldLink::GetFieldNumber() {
  (void)Resolve();  // an unresolved link reads as none
  return m_field;
}

std::uint16_t ztfFieldLink::GetRow() {
  (void)Resolve();  // an unresolved link reads as none
  return m_row;
}

zbsStatus ztfFieldLink::GetLinkInfo(zbsId8* nameKey, std::uint32_t* serial, zbsId8* fieldKey,
                                    std::uint16_t* row) {
  (void)Resolve();  // an unresolved link reads as none
  if (m_source == nullptr) return zbs::kNullItem;
  if (nameKey != nullptr) *nameKey = m_source->GetNameKey();
  if (serial != nullptr) *serial = m_source->GetSerial();
  if (fieldKey != nullptr) m_source->GetFieldKey(m_field, fieldKey);
  if (row != nullptr) *row = m_row;
  return 0;
}

zbsStatus ztfFieldLink::SetPending(const zbsId8& nameKey, std::uint32_t serial, const zbsId8& fieldKey,
                                   std::uint16_t row) {
  // Replaces an earlier pending record. The old source stays set until Resolve either finds the
  // new one or forgets it.
  m_pending = zbs::New<Pending>(nullptr, Pending{nameKey, serial, fieldKey, row});  // braced: clang has no parenthesized aggregate init
  if (!m_pending) return zbs::kNoMemory;
  (void)Resolve();  // an unresolved link reads as none
  // Zero means that the record was taken, not that the source was found; IsPending tells whether
  // it still waits.
  return 0;
}

// Writes each key as a 16-bit length and its characters without trailing blanks, with the serial
// after the first and the row after the second. A link without a source puts nothing in the stream
// and returns kNullItem.
zbsStatus ztfFieldLink::WriteLink(zbsStream* stream) {
  zbsId8 nameKey;
  zbsId8 fieldKey;
  std::uint32_t serial = 0;
  std::uint16_t row = 0;
  const zbsStatus st = GetLinkInfo(&nameKey, &serial, &fieldKey, &row);
  if (st != 0) return st;
  const std::uint16_t nameLength = KeyLength(nameKey);
  const std::uint16_t fieldLength = KeyLength(fieldKey);
  stream->PutUShort(nameLength).PutBlock(nameKey.GetBytes(), nameLength).PutULong(serial);
  // The row goes out as 32 bits although it is held in 16; ReadLink narrows it again.
  stream->PutUShort(fieldLength).PutBlock(fieldKey.GetBytes(), fieldLength).PutULong(row);
  return stream->GetStatus();
}

zbsStatus ztfFieldLink::ReadLink(zbsStreamReader* reader) {
  zbsId8 nameKey;
  zbsId8 fieldKey;
  std::uint32_t serial = 0;
  std::uint32_t row = 0;
  zbsStatus st = ReadKey(reader, &nameKey);
  // End of file is an error here and after the field key, since more values must follow.
  if (st != 0) return st;
  reader->GetULong(&serial);
  if ((st = reader->GetStatus()) != 0) return st;
  if ((st = ReadKey(reader, &fieldKey)) != 0) return st;
  reader->GetULong(&row);
  st = reader->GetStatus();
  // The row is the last value, so end of file is accepted at this point and returned once the
  // record has been taken.
  if (st != 0 && st != zbs::kEndOfFile) return st;
  const zbsStatus pending = SetPending(nameKey, serial, fieldKey, static_cast<std::uint16_t>(row));
  return pending != 0 ? pending : st;
}
