/*
 * Turns the kind, name and value records of a definition into small objects, writes them to a
 * binary stream, recreates them from it, and lets them act through the store that owns them. A
 * list is filled from a definition or from a stream; both paths settle the class by its id and
 * hand finished objects to Add. Objects hold an unowned pointer to the store, so SetOwner has to
 * follow the filling and come before Perform or a query. Query objects choose the store's lookup
 * by class id, and the store's standard lookups at the end refuse the request.
 */
#include "returnmodel/index/ztfDataObject.h"

#include <memory>
#include <new>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedOffsetReader.h"
#include "foundation/alloc.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsStream.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// The class ids of the objects of kinds 1-7.
constexpr std::uint16_t kKindClassIds[] = {1282, 1281, 1279, 1278, 1283, 1285, 1284};
// The named queries.
constexpr std::uint16_t kQueryKind0 = 1279, kQueryKind1 = 1278, kNameQuery = 1283, kTextQueryEx = 1285,
                        kTextQuery = 1284;

}  // namespace

// --- ztfDataObject ----------------------------------------------------------------------------

// a data object keeps an empty text when no memory is left; the index is rebuilt.
ztfDataObject::ztfDataObject(const char* name) { (void)m_name.SetText(name); }

// Kinds count from 1 and the table from 0: kind 3 reads slot 2 and gives 1279, kind 7 reads slot 6
// and gives 1284. The range test comes first, so kind 0 cannot index before the table.
std::uint16_t ztfDataObject::ClassIdOfKind(std::uint16_t kind) {
  return kind >= 1 && kind <= 7 ? kKindClassIds[kind - 1] : 0;
}

// The abstract base's own id, 1275, gives null like an unknown id. Null does not tell a foreign id
// from a lack of memory, and ReadBinary of the list reports both as kNoMemory.
std::unique_ptr<ztfDataObject> ztfDataObject::Create(std::uint16_t classId) {
  if (classId == ztfDataNameObject::kClassId) return zbs::New<ztfDataNameObject>(nullptr);
  if (classId == ztfDataValueObject::kClassId) return zbs::New<ztfDataValueObject>(nullptr);
  if (ztfDataKindObject::IsKindClass(classId)) return zbs::New<ztfDataKindObject>(nullptr, classId);
  return nullptr;
}

// Reads the form WriteText produces. The text is set only after its characters have arrived in
// full, so a failed read leaves the target as it was.
zbsStatus ztfDataObject::ReadText(zbsStream* stream, zbsString* text) {
  std::uint16_t length = 0;
  stream->GetUShort(&length);
  if (!stream->LastGetDelivered()) return stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
  std::vector<char> bytes(length);
  // The stream's status matters only if characters must follow. An empty text at the very end of
  // the input is therefore complete, even when the stream already reports its end.
  if (length > 0) {
    // The length was read: a text cut short is a short read, whatever the
    // stream says about its end.
    if (stream->GetStatus() != 0) return stream->GetStatus() == zbs::kEndOfFile ? zbs::kReadFailed : stream->GetStatus();
    zbsBlock block;
    block.length = length;
    block.data = bytes.data();
    stream->GetBlock(&block);
    // After the call block.length holds what was delivered. If 10 characters were announced and 6
    // came, the result is the stream's own failure, or kReadFailed when it reports none or just
    // its end.
    if (block.length != length) {
      const zbsStatus status = stream->GetStatus();
      return status != 0 && status != zbs::kEndOfFile ? status : zbs::kReadFailed;
    }
  }
  return text->SetText(bytes.data(), length);
}

// A longer text is refused before anything is written. Cut to 16 bits, a length of 65536 would be
// stored as 0, and a reader would take the characters for the next field.
zbsStatus ztfDataObject::WriteText(zbsStream* stream, const zbsString& text) {
  if (text.GetLength() > 0xFFFF) return zbs::kWriteFailed;
  stream->PutUShort(static_cast<std::uint16_t>(text.GetLength()));
  if (text.GetLength() > 0) stream->PutBlock(text.GetText(), text.GetLength());
  return stream->GetStatus();
}

zbsStatus ztfDataObject::ReadBinary(zbsStream* stream) { return ReadText(stream, &m_name); }

zbsStatus ztfDataObject::WriteBinary(zbsStream* stream) const { return WriteText(stream, m_name); }

// --- objects with a value -----------------------------------------------------------------------

ztfDataTextObject::ztfDataTextObject(const char* name, const char* value) : ztfDataObject(name) {
  (void)m_value.SetText(value);  // a data object keeps an empty text when no memory is left; the index is rebuilt
}

// The name comes first and the value second, as in WriteBinary. Neither text carries a tag, so
// changing the order in one method alone would swap them silently.
zbsStatus ztfDataTextObject::ReadBinary(zbsStream* stream) {
  zbsStatus status = ztfDataObject::ReadBinary(stream);
  if (status == 0) status = ReadText(stream, &m_value);
  return status;
}

zbsStatus ztfDataTextObject::WriteBinary(zbsStream* stream) const {
  zbsStatus status = ztfDataObject::WriteBinary(stream);
  if (status == 0) status = WriteText(stream, m_value);
  return status;
}

void ztfDataValueObject::Perform(zbsStatus* status, const ztfDataAction& action) {
  Perform(status, action.list, action.lineCounter);
}

// The value, not the object's own name, is what the store looks up. An earlier failure in *status
// is kept and nothing is appended.
void ztfDataValueObject::Perform(zbsStatus* status, ztfObjectList* list, std::uint16_t* lineCounter) {
  if (*status != 0) return;
  ztfDataObjectSource* owner = GetOwner();
  if (owner == nullptr) {
    *status = ztf::kNoDataObjectOwner;
    return;
  }
  owner->AppendTextByName(status, GetValue().GetText(), list, lineCounter);
}

// An id outside kinds 3-7 is held as 0. With an owner set, QueryInto then ends in its default case
// with kBadArgument.
ztfDataKindObject::ztfDataKindObject(std::uint16_t classId, const char* name, const char* value)
    : ztfDataTextObject(name, value), m_classId(IsKindClass(classId) ? classId : 0) {}

// Kinds 1 and 2 have classes of their own and are left out, so 1282 and 1281 give false. Going
// through ClassIdOfKind keeps the ids in one table.
bool ztfDataKindObject::IsKindClass(std::uint16_t classId) {
  for (std::uint16_t kind = 3; kind <= 7; ++kind) {
    if (ClassIdOfKind(kind) == classId) return true;
  }
  return false;
}

void ztfDataKindObject::Perform(zbsStatus* status, const ztfDataAction& action) {
  QueryInto(status, action.list, action.lineCounter, action.form, action.key);
}

// Asks whether an answer exists without building it. A missing owner gives 0 and leaves *status
// alone, whereas QueryInto sets kNoDataObjectOwner. The name query is answered 1 without asking
// the store.
std::uint16_t ztfDataKindObject::Query(zbsStatus* status, ztfForm* form, const char* key) {
  if (*status != 0) return 0;
  ztfDataObjectSource* owner = GetOwner();
  if (owner == nullptr) return 0;
  const char* name = GetValue().GetText() != nullptr ? GetValue().GetText() : "";
  switch (m_classId) {
    case kQueryKind0: return owner->HasEntry(status, ztfLookupKind::kTable0, name, form, key, 1);
    case kQueryKind1: return owner->HasEntry(status, ztfLookupKind::kTable1, name, form, key, 1);
    case kTextQuery: return owner->HasEntry(status, ztfLookupKind::kText, name, form, nullptr, 0);
    case kTextQueryEx: return owner->HasEntry(status, ztfLookupKind::kText, name, form, key, 1);
    default: return 1;  // the name query
  }
}

// Takes over the answer and deletes it on return. A null answer with status 0 is no failure: the
// list and the count stay as they were.
void ztfDataKindObject::AppendAnswer(zbsStatus* status, std::unique_ptr<zinDisplayText> answer, ztfObjectList* list,
                                     std::uint16_t* count) {
  if (*status != 0 || !answer) return;
  if (list == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  std::unique_ptr<ztfObjectList> composed(answer->Compose(zinDisplayText::kEntries));
  if (!composed) {
    *status = zbs::kNoMemory;
    return;
  }
  // Taken before AppendList changes the list. With 4 items held and an answer of 2 pieces, *count
  // becomes 6, whatever it held before; it is set, not raised.
  const std::uint16_t before = list->GetCount();
  list->AppendList(status, *composed, 0);
  if (*status == 0 && count != nullptr) *count = static_cast<std::uint16_t>(before + answer->GetPieceCount());
}

namespace {

// The form's eight-character name as a text.
struct FormName {
  explicit FormName(const zbsId8& key) { key.GetText(text); }
  char text[zbsId8::kSize + 1];
};

}  // namespace

// The two table queries let the store append directly, so count serves as its line counter. The
// others fetch a display text first and pass it through AppendAnswer.
void ztfDataKindObject::QueryInto(zbsStatus* status, ztfObjectList* list, std::uint16_t* count, ztfForm* form,
                                  const char* key) {
  if (*status != 0) return;
  ztfDataObjectSource* owner = GetOwner();
  if (owner == nullptr) {
    *status = ztf::kNoDataObjectOwner;
    return;
  }
  const char* name = GetValue().GetText() != nullptr ? GetValue().GetText() : "";
  switch (m_classId) {
    case kQueryKind0:
    case kQueryKind1:
      owner->AppendTextByKey(status, m_classId == kQueryKind0 ? ztfLookupKind::kTable0 : ztfLookupKind::kTable1,
                             name, form, key, list, count);
      return;
    case kNameQuery:
      // The lookup runs as an argument, before AppendAnswer starts. As status goes in as a
      // pointer, AppendAnswer sees a failure the lookup left there and appends nothing.
      AppendAnswer(status, owner->FindDisplayTextByName(status, name), list, count);
      return;
    case kTextQuery:
    case kTextQueryEx:
      if (form == nullptr) return;
      // The temporary FormName lives until the whole statement ends, so its text stays valid
      // during the lookup. Keeping the pointer beyond the statement would leave it dangling.
      AppendAnswer(status,
                   owner->FindDisplayText(status, FormName(form->GetNameKey()).text,
                                          m_classId == kTextQueryEx ? key : nullptr, nullptr, 0),
                   list, count);
      return;
    default: *status = zbs::kBadArgument;  // an object of no query class
  }
}

// Differs from QueryInto for 1285: it asks FindDisplayTextByKey, which in ztfDataObjectStore takes
// the key as given and does not move on to a choice field. A null formKey returns before the class
// is checked, with *status unchanged.
void ztfDataKindObject::QueryForForm(zbsStatus* status, const zbsId8* formKey, const char* fieldKey,
                                     ztfObjectList* list, std::uint16_t* count) {
  if (*status != 0 || formKey == nullptr) return;
  if (m_classId != kTextQuery && m_classId != kTextQueryEx) {
    *status = zbs::kBadArgument;
    return;
  }
  ztfDataObjectSource* owner = GetOwner();
  if (owner == nullptr) {
    *status = ztf::kNoDataObjectOwner;
    return;
  }
  const FormName form(*formKey);
  std::unique_ptr<zinDisplayText> answer =
      m_classId == kTextQueryEx
          ? owner->FindDisplayTextByKey(status, form.text, fieldKey != nullptr ? fieldKey : "")
          : owner->FindDisplayText(status, form.text, nullptr, nullptr, 0);
  AppendAnswer(status, std::move(answer), list, count);
}

// --- the store's standard lookups ---------------------------------------------------------------

void ztfDataObjectSource::AppendTextByKey(zbsStatus* status, std::uint16_t, const char*, ztfForm*, const char*,
                                          ztfObjectList*, std::uint16_t*, const ztfTextValues&) {
  if (*status == 0) *status = ztf::kUnsupportedRequest;
}

std::unique_ptr<zinDisplayText> ztfDataObjectSource::FindDisplayText(zbsStatus* status, const char*, const char*,
                                                                     std::uint16_t* pieces, std::uint16_t,
                                                                     const ztfTextValues&) {
  // The piece count is cleared even when *status was already set, so the caller does not read an
  // old number. An earlier failure is not replaced.
  if (pieces != nullptr) *pieces = 0;
  if (*status == 0) *status = ztf::kUnsupportedRequest;
  return nullptr;
}

std::uint16_t ztfDataObjectSource::HasEntry(zbsStatus* status, std::uint16_t, const char*, ztfForm*, const char*,
                                            std::uint16_t) {
  if (*status == 0) *status = ztf::kUnsupportedRequest;
  return 0;
}

// --- ztfDataObjectList --------------------------------------------------------------------------

ztfDataObjectList::ztfDataObjectList() : m_objects(true, 5, 5) {}

ztfDataObjectList::~ztfDataObjectList() { m_objects.DeleteAll(); }

void ztfDataObjectList::Clear() {
  m_owner = nullptr;
  m_objects.DeleteAll();
}

// Reaches the objects present now. Add does not pass the owner on and Clear forgets it, so call
// this again after adding objects or reading the list.
void ztfDataObjectList::SetOwner(ztfDataObjectSource* owner) {
  m_owner = owner;
  for (std::uint16_t i = 0; i < GetCount(); ++i) {
    if (ztfDataObject* object = GetAt(i)) object->SetOwner(owner);
  }
}

zbsStatus ztfDataObjectList::Add(std::unique_ptr<ztfDataObject> object) {
  if (!object) return zbs::kNullItem;
  // Ownership moves only on success; until then the unique_ptr still holds the object and deletes
  // it on return. The cast to zbsObject* matches the type GetAt casts back from.
  const zbsStatus status = m_objects.Add(static_cast<zbsObject*>(object.get()));
  if (status == 0) (void)object.release();  // the list owns it now
  return status;
}

zbsStatus ztfDataObjectList::ReadBinary(zbsStream* stream) {
  Clear();
  std::uint16_t count = 0;
  stream->GetUShort(&count);
  if (!stream->LastGetDelivered()) return stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
  zbsStatus status = m_objects.SetCapacity(count);
  for (std::uint16_t i = 0; i < count && status == 0; ++i) {
    // With a count of 2 and input for one object, the second round ends here or at the class id
    // below, and both give kReadFailed. An end right after the last object is fine.
    if (stream->GetStatus() != 0) {
      // The input ended (or failed) before every object was read.
      status = stream->GetStatus() == zbs::kEndOfFile ? zbs::kReadFailed : stream->GetStatus();
      break;
    }
    std::uint16_t classId = 0;
    stream->GetUShort(&classId);
    if (!stream->LastGetDelivered()) {
      status = stream->GetStatus() != 0 && stream->GetStatus() != zbs::kEndOfFile ? stream->GetStatus()
                                                                                  : zbs::kReadFailed;
      break;
    }
    // An unknown class ends the read, as its length is not stored and the next object could not be
    // found.
    std::unique_ptr<ztfDataObject> object = ztfDataObject::Create(classId);
    if (!object) {
      status = zbs::kNoMemory;
      break;
    }
    // An object cut short is not added; it is deleted when the round ends.
    status = object->ReadBinary(stream);
    if (status == 0) status = Add(std::move(object));
  }
  return status;
}

// The class id goes before the object's own fields because Create needs it to choose the class
// that reads them.
zbsStatus ztfDataObjectList::WriteBinary(zbsStream* stream) const {
  stream->PutUShort(GetCount());
  zbsStatus status = stream->GetStatus();
  for (std::uint16_t i = 0; i < GetCount() && status == 0; ++i) {
    const ztfDataObject* object = GetAt(i);
    if (object == nullptr) return zbs::kNullItem;
    stream->PutUShort(object->GetTypeId());
    status = object->WriteBinary(stream);
  }
  return status;
}

// Adds to what the list already holds, without clearing it or setting an owner. Failures inside
// the loop leave by break rather than return, so the block is still closed.
zbsStatus ztfDataObjectList::BuildFromDefinition(ztfDataObjectList* list, zfdFormDefSet* definition) {
  if (list == nullptr || definition == nullptr) return zbs::kNullItem;
  zfdTwoDataBlock8000 block(definition);
  zbsStatus status = block.Open();
  if (status != 0) return status;
  zfdTwoDataItem record;
  for (std::uint16_t i = 0; i < block.GetRecordCount() && status == 0; ++i) {
    block.BindRecord(i, record);
    const std::uint16_t kind = record.GetWord();
    const std::uint16_t classId = ztfDataObject::ClassIdOfKind(kind);
    if (classId == 0) {
      status = zbs::kNoMemory;
      break;
    }
    zbsString name;
    zbsString value;
    // The texts of a kind 1 record are not read, and its object gets an empty name.
    if (kind != 1) {
      status = record.GetFirstText(name);
      if (status == 0) status = record.GetSecondText(value);
      if (status != 0) break;
    }
    std::unique_ptr<ztfDataObject> object;
    if (kind == 1) {
      object = zbs::New<ztfDataNameObject>(&status, "");
    } else if (kind == 2) {
      object = zbs::New<ztfDataValueObject>(&status, name.GetText(), value.GetText());
    } else {
      object = zbs::New<ztfDataKindObject>(&status, classId, name.GetText(), value.GetText());
    }
    if (!object) break;
    status = list->Add(std::move(object));
  }
  (void)block.Close();  // closing after a read loses nothing
  return status;
}
