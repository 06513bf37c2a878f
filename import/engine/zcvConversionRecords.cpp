/*
 * Stores and reads back the conversion's bookkeeping records, and looks up or updates them for a
 * transfer. A record's write method puts the base class's part first, then its own fields through
 * the fixed-width helpers; the read method takes them in the same order and reports through Kept
 * whether the object is to stay. Writing the version record of a form set also sets the saved flag
 * of the pairs aimed at that set, which zcvNotePair clears again when a transfer is noted. Names
 * are cut with CutName before they are stored or compared.
 */
#include "import/engine/zcvConversionRecords.h"

#include <cstring>

#include "foundation/alloc.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

// The creator slot filled has to agree with the zccTarget given: kFormSet goes with OnFormSet,
// which fits the constructor taking a form-set node. The slots for other kinds of target stay
// null.
zccClassRecord zcvUpdateDataVersion::s_classRecord = {
    "zcvUpdateDataVersion", kClassId, zccTarget::kFormSet, &zccCreators<zcvUpdateDataVersion>::NoTarget, nullptr,
    &zccCreators<zcvUpdateDataVersion>::OnFormSet, nullptr, nullptr, nullptr};
// Attached to a field, so its creator passes on form, field and row, as the constructor of the row
// records expects.
zccClassRecord zcvPersistentRecordOrder::s_classRecord = {
    "zcvPersistentRecordOrder", kClassId, zccTarget::kField, &zccCreators<zcvPersistentRecordOrder>::NoTarget,
    nullptr, nullptr, nullptr, &zccCreators<zcvPersistentRecordOrder>::OnField, nullptr};
zccClassRecord zcvSaved::s_classRecord = {"zcvSaved", kClassId, zccTarget::kReturn, &zccCreators<zcvSaved>::NoTarget,
                                          &zccCreators<zcvSaved>::OnReturn, nullptr, nullptr, nullptr, nullptr};
zccClassRecord zcvPersistentElement::s_classRecord = {
    "zcvPersistentElement", kClassId, zccTarget::kField, &zccCreators<zcvPersistentElement>::NoTarget, nullptr,
    nullptr, nullptr, &zccCreators<zcvPersistentElement>::OnField, nullptr};

void zcvRegisterPersistentClasses() {
  zccClassRecord::Register(&zcvUpdateDataVersion::s_classRecord);
  zccClassRecord::Register(&zcvPersistentRecordOrder::s_classRecord);
  zccClassRecord::Register(&zcvSaved::s_classRecord);
  zccClassRecord::Register(&zcvPersistentElement::s_classRecord);
}

namespace {

// Set in the stored program id to say that the spare and pending words follow. The bit is taken
// from the id itself, which leaves 15 bits: id 5 is stored as 0x8005.
constexpr std::uint16_t kProgramIdMark = 0x8000;

// Puts exactly kNameLength bytes whatever the length of the name, since the reader takes a fixed
// block. "ABC" gives its three letters and 12 zero bytes; a longer name loses its end.
void PutName(zbsStream* stream, const std::string& name) {
  for (std::size_t i = 0; i < zcvRecord::kNameLength; ++i)
    stream->PutChar(static_cast<std::uint8_t>(i < name.size() ? name[i] : 0));
}

// Reads the whole fixed block before looking at it, so the stream stands at the next field even
// after a short name. When the read fails, the name keeps its old value.
zbsStatus GetName(zbsStreamReader* reader, std::string* name) {
  char bytes[zcvRecord::kNameLength] = {};
  const zbsStatus st = reader->ReadBytes(bytes, sizeof bytes);
  if (st != 0) return st;
  // A name of full length has no zero byte after it, so the search for the end is bounded by the
  // block size. Try turns a failed allocation into a status.
  return zbs::Try([&] { name->assign(bytes, strnlen(bytes, sizeof bytes)); });
}

void PutKey(zbsStream* stream, const zbsId8& key) {
  for (std::size_t i = 0; i < zbsId8::kSize; ++i) stream->PutChar(static_cast<std::uint8_t>(key.GetBytes()[i]));
}

zbsStatus GetKey(zbsStreamReader* reader, zbsId8* key) {
  std::uint8_t bytes[zbsId8::kSize] = {};
  const zbsStatus st = reader->ReadBytes(bytes, sizeof bytes);
  // The key is set only from a complete read; a failed one leaves it as it was.
  if (st == 0) key->SetBytes(bytes);
  return st;
}

// The tag byte of a record; a wrong one drops it.
zbsStatus GetTag(zbsStreamReader* reader, std::uint8_t expected) {
  std::uint8_t tag = 0;
  const zbsStatus st = reader->ReadUChar(&tag);
  if (st != 0) return st;
  return tag == expected ? zbs::kOk : ztf::kBadObjectTag;
}

// The status of a record read: the object is kept only when read whole.
zbsStatus Kept(zbsStatus st, std::uint16_t* keep) {
  // Callers may pass a null keep when they want the status alone.
  if (keep != nullptr) *keep = st == 0 ? 1 : 0;
  return st;
}

// Gives an empty string, not null, for a null node, a node of another type or a set without a
// name, so that the result can go straight to CutName. The text still belongs to the form set.
const char* FormSetName(ztfFormSetNode* node) {
  auto* formSet = dynamic_cast<ztfAbstractFormSet*>(node);
  return formSet != nullptr && formSet->GetName() != nullptr ? formSet->GetName() : "";
}

}  // namespace

// Null gives an empty name. A name of 15 characters stays whole; one of 16 loses its last.
std::string zcvRecord::CutName(const char* name) {
  std::string cut = name != nullptr ? name : "";
  if (cut.size() > kNameLength) cut.resize(kNameLength);
  return cut;
}

// ---------------------------------------------------------------------------

zbsStatus zcvUpdateDataVersion::WriteBinary(zbsStream* stream) {
  zbsStatus st = zccPersistentBase::WriteBinary(stream);
  if (st != 0) return st;
  // The mark is set on every write, so this method produces only the longer form; the short one is
  // merely accepted when read.
  stream->PutULong(revision).PutUShort(static_cast<std::uint16_t>(programId | kProgramIdMark)).PutUShort(spare);
  stream->PutShort(pending);
  // A failed write returns here, before any pair is marked as saved.
  if ((st = stream->GetStatus()) != 0) return st;
  // The form set is saved: the pairs transferred into it are saved too.
  ztfReturnNode* ret = GetFormSet() != nullptr ? GetFormSet()->GetReturnNode() : nullptr;
  zbsObArray* objects = ret != nullptr ? ret->GetReturnObjectList() : nullptr;
  // The pairs hold cut names, so the form set's own name has to be cut too, or a name over 15
  // characters would never match.
  const std::string name = zcvRecord::CutName(FormSetName(GetFormSet()));
  for (std::uint16_t i = 0; objects != nullptr && i < objects->GetCount(); ++i) {
    // The return's list can hold objects of other classes; the cast passes over them.
    auto* saved = dynamic_cast<zcvSaved*>(objects->GetAt(i));
    if (saved != nullptr && saved->targetSet == name) saved->saved = 1;
  }
  return zbs::kOk;
}

// Reads into locals and copies them to the members only when everything has arrived, so a record
// cut short leaves the members unchanged.
zbsStatus zcvUpdateDataVersion::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus st = zccPersistentBase::ReadBinary(reader, keep);
  std::uint32_t storedRevision = 0;
  std::uint16_t storedProgram = 0;
  // Keeps the value 1 when the short form is read, the same default a new record has.
  std::uint16_t storedSpare = 1;
  std::int16_t storedPending = 0;
  if (st == 0) st = reader->ReadULong(&storedRevision);
  if (st == 0) st = reader->ReadUShort(&storedProgram);
  // Without the mark nothing more belongs to this record. Reading on would take bytes of whatever
  // is stored next.
  if (st == 0 && (storedProgram & kProgramIdMark) != 0) {
    st = reader->ReadUShort(&storedSpare);
    if (st == 0) st = reader->ReadShort(&storedPending);
  }
  if (st != 0) return Kept(st, keep);
  revision = storedRevision;
  // Takes the mark off again: 0x8005 becomes 5, the form in which lookups compare the id.
  programId = static_cast<std::uint16_t>(storedProgram & ~kProgramIdMark);
  spare = storedSpare;
  pending = storedPending;
  return Kept(zbs::kOk, keep);
}

// ---------------------------------------------------------------------------

bool zcvRowRecord::Pairs(const char* set, const zbsId8& key) const {
  // Only the argument needs cutting here, as SetOther has already cut the stored name. Name and
  // key must both agree, since several tables may be paired with the same form set.
  return otherSet == zcvRecord::CutName(set) && otherKey == key;
}

void zcvRowRecord::SetOther(const char* set, const zbsId8& key) {
  otherSet = zcvRecord::CutName(set);
  otherKey = key;
}

// Shared by both row records, which differ in tag and in whether the previous row follows. ReadRow
// must be called with the same withPrevious, or it would read two bytes too many or too few.
zbsStatus zcvRowRecord::WriteRow(zbsStream* stream, std::uint8_t tag, bool withPrevious) {
  const zbsStatus st = zccPersistentBase::WriteBinary(stream);
  if (st != 0) return st;
  stream->PutChar(tag);
  PutName(stream, otherSet);
  PutKey(stream, otherKey);
  stream->PutUShort(mapped);
  if (withPrevious) stream->PutUShort(previous);
  // The single puts are not checked; the stream's status at the end is the result of the write.
  return stream->GetStatus();
}

// Each step runs only while the status is still 0. The tag is tested before any member is touched;
// a later failure can leave the members partly read, and Kept then tells the caller to drop the
// object.
zbsStatus zcvRowRecord::ReadRow(zbsStreamReader* reader, std::uint16_t* keep, std::uint8_t tag, bool withPrevious) {
  zbsStatus st = zccPersistentBase::ReadBinary(reader, keep);
  if (st == 0) st = GetTag(reader, tag);
  if (st == 0) st = GetName(reader, &otherSet);
  if (st == 0) st = GetKey(reader, &otherKey);
  if (st == 0) st = reader->ReadUShort(&mapped);
  if (st == 0 && withPrevious) st = reader->ReadUShort(&previous);
  return Kept(st, keep);
}

// Orders by the row on the other side, not by the record's own row. An object of another class is
// left to the base comparison.
int zcvPersistentRecordOrder::Compare(const zbsObject* other) const {
  const auto* record = dynamic_cast<const zcvPersistentRecordOrder*>(other);
  if (record == nullptr) return zccPersistentBase::Compare(other);
  return mapped < record->mapped ? -1 : (mapped > record->mapped ? 1 : 0);
}

// Orders by the row the record sits on, unlike zcvPersistentRecordOrder, which goes by its mapped
// row.
int zcvPersistentElement::Compare(const zbsObject* other) const {
  const auto* record = dynamic_cast<const zcvPersistentElement*>(other);
  if (record == nullptr) return zccPersistentBase::Compare(other);
  return GetRow() < record->GetRow() ? -1 : (GetRow() > record->GetRow() ? 1 : 0);
}

// ---------------------------------------------------------------------------

zbsStatus zcvSaved::WriteBinary(zbsStream* stream) {
  const zbsStatus st = zccPersistentBase::WriteBinary(stream);
  if (st != 0) return st;
  // The tag comes first so that the reader can refuse a foreign record before it takes the two
  // names.
  stream->PutChar(kTag);
  PutName(stream, sourceSet);
  PutName(stream, targetSet);
  stream->PutChar(saved);
  return stream->GetStatus();
}

// Source name before target name, as written: both have the same width, so a swap would go
// unnoticed by the reader.
zbsStatus zcvSaved::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus st = zccPersistentBase::ReadBinary(reader, keep);
  if (st == 0) st = GetTag(reader, kTag);
  if (st == 0) st = GetName(reader, &sourceSet);
  if (st == 0) st = GetName(reader, &targetSet);
  if (st == 0) st = reader->ReadUChar(&saved);
  return Kept(st, keep);
}

// ---------------------------------------------------------------------------

namespace {

// Returns the first match in list order. A null revision matches any revision, which lets
// zcvStoreDataVersion reuse the program's record when the revision changes. The target must not be
// null; both callers test that first.
zcvUpdateDataVersion* FindVersion(ztfFormSetBase* target, std::uint16_t programId, const std::uint32_t* revision) {
  zbsObArray* objects = target->GetPersistentObjectList();
  for (std::uint16_t i = 0; i < objects->GetCount(); ++i) {
    auto* record = dynamic_cast<zcvUpdateDataVersion*>(objects->GetAt(i));
    if (record != nullptr && record->programId == programId && (revision == nullptr || record->revision == *revision))
      return record;
  }
  return nullptr;
}

}  // namespace

void zcvClearUpdateMark(ztfFormSetBase* target, std::uint16_t programId, std::uint32_t revision) {
  if (target == nullptr) return;
  if (zcvUpdateDataVersion* record = FindVersion(target, programId, &revision)) record->pending = 0;
}

// Looks for the record by program alone and overwrites its revision: with revision 3 on record,
// storing 4 changes that record and adds none.
zbsStatus zcvStoreDataVersion(ztfFormSetBase* target, std::uint16_t programId, std::uint32_t revision) {
  if (target == nullptr) return zbs::kNullItem;
  zcvUpdateDataVersion* record = FindVersion(target, programId, nullptr);
  if (record == nullptr) {
    zbsStatus st = 0;
    std::unique_ptr<zcvUpdateDataVersion> made = zbs::New<zcvUpdateDataVersion>(&st, &st, target);
    if (made == nullptr) return st != 0 ? st : zbs::kNoMemory;
    // An object may have been made and still report a failed attachment. It is then freed here by
    // its unique_ptr, as release comes later.
    if (st != 0) return st;
    record = made.release();  // the form set's list owns it
    // Bit 15 has to stay clear in memory because WriteBinary uses it as the mark.
    record->programId = static_cast<std::uint16_t>(programId & ~kProgramIdMark);
  }
  record->revision = revision;
  record->pending = 0;
  // Reached for a found record as well as for a new one, since the revision or the pending mark
  // may have changed in either case.
  target->SetModified();
  return zbs::kOk;
}

zbsStatus zcvNotePair(ztfTaxReturnBase* ret, ztfAbstractFormSet* source, ztfFormSetBase* target) {
  if (ret == nullptr || source == nullptr || target == nullptr) return zbs::kNullItem;
  // Both names are cut before the search, since the records are compared with them as plain
  // strings.
  const std::string sourceName = zcvRecord::CutName(source->GetName());
  const std::string targetName = zcvRecord::CutName(target->GetName());
  zbsObArray* objects = ret->GetPersistentObjectList();
  zcvSaved* pair = nullptr;
  for (std::uint16_t i = 0; i < objects->GetCount() && pair == nullptr; ++i) {
    auto* saved = dynamic_cast<zcvSaved*>(objects->GetAt(i));
    if (saved != nullptr && saved->sourceSet == sourceName && saved->targetSet == targetName) pair = saved;
  }
  // Remembered before pair is filled in, because the rows are put back only for a new pair.
  const bool made = pair == nullptr;
  if (made) {
    zbsStatus st = 0;
    std::unique_ptr<zcvSaved> record = zbs::New<zcvSaved>(&st, &st, ret);
    if (record == nullptr) return st != 0 ? st : zbs::kNoMemory;
    if (st != 0) return st;
    pair = record.release();  // the return's list owns it
    if ((st = zbs::Try([&] {
           pair->sourceSet = sourceName;
           pair->targetSet = targetName;
         })) != 0) {
      return st;
    }
  }
  // Cleared on each noted transfer. It becomes 1 again when a version record on the target form
  // set is written.
  pair->saved = 0;
  if (!made) return zbs::kOk;
  // A pair never noted (or noted in a target not saved since): the row
  // records go back to what they held before the transfer not kept.
  for (std::uint16_t f = 0; f < source->GetFormCount(); ++f) {
    auto* form = dynamic_cast<ztfFormNode*>(source->GetFormAt(f));
    zbsObArray* fieldObjects = form != nullptr ? form->GetFieldObjectList() : nullptr;
    for (std::uint16_t i = 0; fieldObjects != nullptr && i < fieldObjects->GetCount(); ++i) {
      auto* record = dynamic_cast<zcvPersistentRecordOrder*>(fieldObjects->GetAt(i));
      // The match is by form set alone, so the records of all tables paired with this target are
      // put back. With mapped 4 and previous 2, mapped becomes 2 and previous stays 2.
      if (record != nullptr && record->otherSet == targetName) record->mapped = record->previous;
    }
  }
  return zbs::kOk;
}
