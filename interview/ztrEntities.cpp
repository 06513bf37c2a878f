/*
 * Keeps two records with a tax return: where its interview stands, and how its electronic filing
 * went. The free functions take a document, or the active one from the installed services, then
 * find the record on the document's return or create it there, and read or write its fields. A
 * lookup can therefore add a record to a return that had none. Reading functions that get no
 * record answer with a default or leave their outputs alone. The binary methods save and load the
 * records, with version numbers deciding which fields follow. The confirmation at the end combines
 * the filing reply with the e-file record's warning mark to decide whether a change may go ahead.
 */
#include "interview/ztrEntities.h"

#include <algorithm>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "formlib/zfdFormDef.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

// Both records are declared for a return target, with one creator for use without a target and one
// for creation on a return.
zccClassRecord ztrEntityPersistentStatus::s_classRecord = {
    "ztrEntityPersistentStatus", kClassId, zccTarget::kReturn,
    &zccCreators<ztrEntityPersistentStatus>::NoTarget, &zccCreators<ztrEntityPersistentStatus>::OnReturn,
    nullptr, nullptr, nullptr, nullptr};
zccClassRecord ztrEntityEFPersistentObj::s_classRecord = {
    "ztrEntityEFPersistentObj", kClassId, zccTarget::kReturn,
    &zccCreators<ztrEntityEFPersistentObj>::NoTarget, &zccCreators<ztrEntityEFPersistentObj>::OnReturn,
    nullptr, nullptr, nullptr, nullptr};
// The registrars hold the addresses of the records above and run during static initialization, so
// a class is known before any of the functions below is called from main.
static zccClassRegistrar s_statusRegistrar(&ztrEntityPersistentStatus::s_classRecord);
static zccClassRegistrar s_efileRegistrar(&ztrEntityEFPersistentObj::s_classRecord);

namespace {

// Not owned: nothing here deletes it, so whoever installs the services must keep them alive until
// others, or null, are installed.
ztrEntityServices* g_services = nullptr;

// The filing states past the one filed and not yet acknowledged: received
// (2) and answered by the tax authority (3, an accepted return); a
// rejected return is back at 0.
constexpr std::int32_t kFiledAnswered = 3;

// The texts of the change confirmation (product strings 20707-20710 and the
// button captions 305-307).
constexpr const char* kChangeAfterFiling =
    "This return was filed electronically. Any changes you make now will not be reflected in the return "
    "the government has.\n"
    "Are you sure you want to make this change?";
// ConfirmChangeAfterEFile joins the three pieces in this order. The first two end in a space,
// which keeps the words apart at the joints.
constexpr const char* kUnconfirmedFiling[] = {
    "Remember, due to unexpected Internet transmission problems, \nwe are unable to confirm that your return(s) "
    "was filed \nelectronically.  If your return(s) was received by the \nHalvory Electronic Filing Center, ",
    "any changes you make to \nyour tax data will not be reflected in the official \ncopies sent to the taxing "
    "authority.  If your return \nwas NOT received by Halvory, you may continue changing \nyour data and then ",
    "re-file your return(s).  Click \n'Check Status' to check the status of your returns(s)."};

// --- binary fields ------------------------------------------------------------

// A text: its length as 32 bits, then the characters. Read in pieces, so
// that a damaged length cannot ask for more memory than the input holds.
void PutLongText(zbsStream* stream, const std::string& text) {
  stream->PutULong(static_cast<std::uint32_t>(text.size()));
  // An empty text is just its length, 0, with no block after it.
  if (!text.empty()) stream->PutBlock(text.data(), static_cast<std::uint32_t>(text.size()));
}

// The caller's text is replaced only after all characters have arrived, so a failed read leaves it
// as it was. A length of 600 is read as pieces of 256, 256 and 88.
ZBS_NODISCARD zbsStatus ReadLongText(zbsStreamReader* reader, std::string* text) {
  std::uint32_t length = 0;
  if (zbsStatus s = reader->ReadULong(&length); s != 0) return s;
  std::string read;
  char chunk[256];
  while (read.size() < length) {
    zbsBlock block;
    block.length = static_cast<std::uint32_t>(std::min<std::size_t>(length - read.size(), sizeof chunk));
    block.data = chunk;
    // GetBlock puts the count it delivered into block.length. The loop goes on from that count, so
    // a short piece is continued and not taken for the end.
    reader->GetBlock(&block);
    if (block.length == 0) return reader->Delivered();  // nothing came: the input ended or failed
    if (zbsStatus s = zbs::Try([&] { read.append(chunk, block.length); }); s != 0) return s;
  }
  *text = std::move(read);
  return 0;
}

// --- documents and entities -----------------------------------------------------

// The document itself, else the active one: ztr::kNoEntityServices when the
// application installed no services to ask, ztr::kNoDocument when it has no
// active document.
ztrEntityDocument* Resolve(ztrEntityDocument* document, zbsStatus* status) {
  *status = 0;
  // A caller that passes its own document needs no installed services.
  if (document != nullptr) return document;
  if (g_services == nullptr) {
    *status = ztr::kNoEntityServices;
    return nullptr;
  }
  // The services are asked on each call and the answer is not kept, so a null document follows
  // whichever document is active at that moment.
  document = g_services->GetActiveTaxDocument();
  if (document == nullptr) *status = ztr::kNoDocument;
  return document;
}

// The return's object of the class, made when missing; `made` tells whether
// it was. The document is resolved already.
template <class T>
T* GetOrCreate(zbsStatus* status, ztrEntityDocument* document, bool* made) {
  *made = false;
  // A document without a return is reported just like a missing document.
  ztfTaxReturnBase* ret = document != nullptr ? document->GetReturn() : nullptr;
  if (ret == nullptr) {
    *status = ztr::kNoDocument;
    return nullptr;
  }
  // The cast also checks the type: an object found under the class id that is not a T counts as
  // missing.
  if (auto* found = dynamic_cast<T*>(ret->FindPersistentObject(T::kClassId))) {
    *status = 0;
    return found;
  }
  zbsStatus creation = 0;
  // The object joins the return's list, which owns it from then on.
  T* object = zbs::New<T>(&creation, &creation, static_cast<ztfReturnNode*>(ret)).release();
  // Null with no status set is reported as out of memory, so a null result always carries a
  // failure.
  if (object == nullptr) {
    *status = creation != 0 ? creation : zbsStatus{zbs::kNoMemory};
    return nullptr;
  }
  // An object can come back together with a failure status. It is deleted by hand because
  // release() has already given up the smart pointer.
  if (creation != 0) {
    delete object;
    *status = creation;
    return nullptr;
  }
  *status = 0;
  *made = true;
  return object;
}

// Reading functions come through here too, so merely asking for a value can create the entity on
// the return.
ztrEntityPersistentStatus* Status(zbsStatus* status, ztrEntityDocument* document) {
  document = Resolve(document, status);
  if (document == nullptr) return nullptr;
  bool made = false;
  ztrEntityPersistentStatus* entity = GetOrCreate<ztrEntityPersistentStatus>(status, document, &made);
  // Only a new entity gets these names; one that already exists keeps the places it holds. The
  // second place is left as the constructor made it.
  if (made) {
    // A new entity starts its federal and third places at the main form set.
    const std::string main = document->GetMainFormSetName();
    entity->screenName1 = main;
    entity->screenName3 = main;
  }
  return entity;
}

// For readers that have no way to return a status: the reason for a failure is dropped and null
// alone tells of it.
ztrEntityPersistentStatus* Status(ztrEntityDocument* document) {
  zbsStatus status = 0;
  return Status(&status, document);
}

ztrEntityEFPersistentObj* EFile(zbsStatus* status, ztrEntityDocument* document) {
  document = Resolve(document, status);
  if (document == nullptr) return nullptr;
  bool made = false;
  // Unlike the status entity, a new e-file entity needs no further setup, so `made` is not looked
  // at.
  return GetOrCreate<ztrEntityEFPersistentObj>(status, document, &made);
}

ztrEntityEFPersistentObj* EFile(ztrEntityDocument* document) {
  zbsStatus status = 0;
  return EFile(&status, document);
}

std::string NameOrEntityFormSet(const char* name, const zccPersistentBase* entity) {
  // Only a null name asks for the fallback. An empty name is a value of its own and is returned as
  // it is.
  if (name != nullptr) return name;
  ztfFormSetBase* formSet = GetEntityFormSet(entity);
  return formSet != nullptr && formSet->GetName() != nullptr ? formSet->GetName() : "";
}

// Sets a screen place of the status entity and marks the return modified.
zbsStatus SetPlace(std::uint16_t ztrEntityPersistentStatus::*number, std::string ztrEntityPersistentStatus::*text,
                   std::uint16_t value, const char* name, ztrEntityDocument* document) {
  // The two member pointers select the place, so one body serves all three. They must name the
  // number and the text of the same place.
  zbsStatus status = 0;
  ztrEntityPersistentStatus* entity = Status(&status, document);
  if (entity == nullptr) return status;
  // The name is worked out before either field is touched. If memory runs out here, the old number
  // and name stay together.
  std::string chosen;
  if (zbsStatus s = zbs::Try([&] { chosen = NameOrEntityFormSet(name, entity); }); s != 0) return s;
  // Where the interview stands is kept with the return when it is saved,
  // but moving about is no change the user must save.
  entity->*number = value;
  entity->*text = std::move(chosen);
  return 0;
}

}  // namespace

ztrEntityServices* ztrSetEntityServices(ztrEntityServices* services) {
  // The previous services go back to the caller, who can install them again later.
  ztrEntityServices* previous = g_services;
  g_services = services;
  return previous;
}

ztrEntityServices* ztrGetEntityServices() { return g_services; }

ztrEntityDocument* ztrResolveDocument(zbsStatus* status, ztrEntityDocument* document) {
  return Resolve(document, status);
}

// --- records ------------------------------------------------------------------

zbsStatus ztrEntityPersistentStatus::WriteBinary(zbsStream* stream) {
  // The order of the writes is the file format and must match ReadBinary step by step. New fields
  // belong at the end, under a higher kVersion.
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  PutLongText(stream, screenName1);
  PutLongText(stream, screenName3);
  // The version comes after the two names, in the spot where an unversioned record has its first
  // screen number. The reader tells them apart by value, so kVersion must stay below
  // kFirstUnversionedScreen.
  stream->PutUShort(kVersion).PutUShort(screen1).PutUShort(screen3);
  stream->PutUShort(mode1).PutUShort(further16);
  stream->PutULong(flags);
  // The record holds 16 bits for each of these two fields, so only their low halves are saved.
  stream->PutUShort(static_cast<std::uint16_t>(extra)).PutUShort(static_cast<std::uint16_t>(further32));
  stream->PutUShort(mode2).PutUShort(screen2);
  PutLongText(stream, screenName2);
  PutLongText(stream, startName);
  // ReadBinary compares this word with 1 before it trusts the first and second screen numbers.
  stream->PutUShort(1);  // the saved screen numbers are valid
  PutLongText(stream, visited);
  // The index is signed and travels as its bit pattern: -1 is written as 65535, and the reader's
  // cast to 16 signed bits makes it -1 again.
  stream->PutUShort(static_cast<std::uint16_t>(index));
  // The results of the single writes are not looked at; the stream's status answers for all of
  // them.
  return stream->GetStatus();
}

// The fields common to all versions are read into locals and assigned together, so a failure among
// them changes none of them. After that, each version's addition is stored as it is read, and a
// failure there leaves the earlier fields already replaced.
zbsStatus ztrEntityPersistentStatus::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::string name1, name3;
  std::uint16_t third = 0, readVersion = 0, first = 0;
  if (status == 0) status = ReadLongText(reader, &name1);
  if (status == 0) status = ReadLongText(reader, &name3);
  if (status == 0) status = reader->ReadUShort(&third);
  if (status != 0) return status;
  // The word is either a version or a screen number. Below the limit it is the version and the
  // screen number follows; from the limit up it is the screen number itself, and readVersion stays
  // 0, which skips every later addition.
  if (third < kFirstUnversionedScreen) {
    readVersion = third;
    status = reader->ReadUShort(&first);
  } else {
    first = third;  // version 0: no version word
  }
  std::uint16_t s3 = 0, m1 = 0, f16 = 0;
  std::uint32_t fl = 0;
  if (status == 0) status = reader->ReadUShort(&s3);
  if (status == 0) status = reader->ReadUShort(&m1);
  if (status == 0) status = reader->ReadUShort(&f16);
  if (status == 0) status = reader->ReadULong(&fl);
  if (status != 0) return status;
  screenName1 = std::move(name1);
  screenName3 = std::move(name3);
  screen1 = first;
  screen3 = s3;
  mode1 = m1;
  further16 = f16;
  flags = fl;
  std::uint16_t validity = 0;
  // Each test adds what that version brought, and the tests must stay in rising order because the
  // data lies in that order. A version 4 record, for example, has this block, the start name and
  // the validity word, but neither visited names nor an index; those members keep the values they
  // had.
  if (readVersion >= 2) {
    std::uint16_t e = 0, f32 = 0, m2 = 0, s2 = 0;
    std::string name2;
    status = reader->ReadUShort(&e);
    if (status == 0) status = reader->ReadUShort(&f32);
    if (status == 0) status = reader->ReadUShort(&m2);
    if (status == 0) status = reader->ReadUShort(&s2);
    if (status == 0) status = ReadLongText(reader, &name2);
    if (status != 0) return status;
    extra = e;
    further32 = f32;
    mode2 = m2;
    screen2 = s2;
    screenName2 = std::move(name2);
  }
  if (readVersion >= 3 && (status = ReadLongText(reader, &startName)) != 0) return status;
  if (readVersion >= 4 && (status = reader->ReadUShort(&validity)) != 0) return status;
  if (readVersion >= 6 && (status = ReadLongText(reader, &visited)) != 0) return status;
  if (readVersion >= 7) {
    std::uint16_t i = 0;
    if ((status = reader->ReadUShort(&i)) != 0) return status;
    index = static_cast<std::int16_t>(i);
  }
  // The first and second screen numbers survive only from a record of the current version marked
  // valid. Raising kVersion therefore sends every record saved earlier back to the default screen
  // in both places. The names, modes and third place are kept.
  if (readVersion < kVersion || validity != 1) screen1 = screen2 = ztr::kDefaultScreen;
  return 0;
}

zbsStatus ztrEntityEFPersistentObj::WriteBinary(zbsStream* stream) {
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  // Here the version stands first, right after the base class's data. It is kVersion that is
  // written, not the version member, so a record loaded from an older form is saved in the current
  // one.
  stream->PutUShort(kVersion);
  PutLongText(stream, statusText);
  stream->PutUShort(static_cast<std::uint16_t>(state)).PutUShort(changeWarning).PutUShort(secondFlag);
  PutLongText(stream, secondText);
  return stream->GetStatus();
}

zbsStatus ztrEntityEFPersistentObj::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::uint16_t v = 0, s = 0, warning = 0;
  std::string text;
  if (status == 0) status = reader->ReadUShort(&v);
  if (status == 0) status = ReadLongText(reader, &text);
  if (status == 0) status = reader->ReadUShort(&s);
  if (status == 0) status = reader->ReadUShort(&warning);
  if (status != 0) return status;
  // The version that was read is remembered in the object, and the locals are stored only once all
  // fields common to every version have arrived.
  version = v;
  statusText = std::move(text);
  state = s;
  changeWarning = warning;
  // Version 1 ends with the warning, version 2 adds the flag and version 3 the text. Members a
  // record lacks keep their present values.
  if (v > 1 && (status = reader->ReadUShort(&secondFlag)) != 0) return status;
  if (v > 2 && (status = ReadLongText(reader, &secondText)) != 0) return status;
  return 0;
}

// --- status entity ----------------------------------------------------------------

ztrEntityPersistentStatus* GetEntityPersistentStatus(zbsStatus* status, ztrEntityDocument* document) {
  return Status(status, document);
}

bool TestInterviewStatusFlag(std::uint32_t n, ztrEntityDocument* document) {
  const ztrEntityPersistentStatus* entity = Status(document);
  // Flags are numbered from 1: n = 1 tests bit 0 and n = 32 bit 31. The mask keeps the shift below
  // 32, where it is defined, so n = 33 wraps round to bit 0 and n = 0 to bit 31.
  return entity != nullptr && (entity->flags & (1u << ((n - 1) & 31))) != 0;
}

zbsStatus SetInterviewStatusFlag(std::uint32_t n, bool on) {
  zbsStatus status = 0;
  // Works on the active document only, while the test above accepts any document.
  ztrEntityPersistentStatus* entity = Status(&status, nullptr);
  if (entity == nullptr) return status;
  // Must number the bits exactly as TestInterviewStatusFlag does.
  const std::uint32_t bit = 1u << ((n - 1) & 31);
  entity->flags = on ? (entity->flags | bit) : (entity->flags & ~bit);
  // A flag counts as a change the user has to save, unlike the screen places and mode values.
  entity->SetReturnModified();
  return 0;
}

std::uint16_t GetInterviewModeValue(ztrEntityDocument* document) {
  zbsStatus status = 0;
  document = Resolve(document, &status);
  // 0 is also the answer when there is no document, so callers cannot tell that from a stored 0.
  if (document == nullptr) return 0;
  // A federal return uses the first mode value, any other return the second. SetInterviewModeValue
  // makes the same choice, so what it stores is what comes back here.
  return document->IsFederalReturn() ? GetInterviewModeValue1(document) : GetInterviewModeValue2(document);
}

std::uint16_t GetInterviewModeValue1(ztrEntityDocument* document) {
  const ztrEntityPersistentStatus* entity = Status(document);
  return entity != nullptr ? entity->mode1 : 0;
}

std::uint16_t GetInterviewModeValue2(ztrEntityDocument* document) {
  const ztrEntityPersistentStatus* entity = Status(document);
  return entity != nullptr ? entity->mode2 : 0;
}

zbsStatus SetInterviewModeValue(std::uint16_t value, ztrEntityDocument* document) {
  zbsStatus status = 0;
  document = Resolve(document, &status);
  if (document == nullptr) return status;
  // The resolved document is passed on, so the choice and the store concern the same document even
  // when the caller passed null.
  return document->IsFederalReturn() ? SetInterviewModeValue1(value, document)
                                     : SetInterviewModeValue2(value, document);
}

zbsStatus SetInterviewModeValue1(std::uint16_t value, ztrEntityDocument* document) {
  zbsStatus status = 0;
  if (ztrEntityPersistentStatus* entity = Status(&status, document)) {
    entity->mode1 = value;  // a view kept on saving: no change to save (see SetPlace)
  }
  return status;
}

zbsStatus SetInterviewModeValue2(std::uint16_t value, ztrEntityDocument* document) {
  zbsStatus status = 0;
  if (ztrEntityPersistentStatus* entity = Status(&status, document)) {
    entity->mode2 = value;  // as above
  }
  return status;
}

void GetInterviewScreen(std::uint16_t* number, std::string* name, ztrEntityDocument* document) {
  zbsStatus status = 0;
  document = Resolve(document, &status);
  // Without a document both outputs stay untouched, so callers should give them starting values.
  if (document == nullptr) return;
  if (document->IsFederalReturn())
    GetInterviewScreen1(number, name, document);
  else
    GetInterviewScreen2(number, name, document);
}

void GetInterviewScreen1(std::uint16_t* number, std::string* name, ztrEntityDocument* document) {
  // Both outputs are written together or, when there is no entity, not at all.
  if (const ztrEntityPersistentStatus* entity = Status(document)) {
    *number = entity->screen1;
    *name = entity->screenName1;
  }
}

void GetInterviewScreen2(std::uint16_t* number, std::string* name, ztrEntityDocument* document) {
  if (const ztrEntityPersistentStatus* entity = Status(document)) {
    *number = entity->screen2;
    *name = entity->screenName2;
  }
}

void GetInterviewScreen3(std::uint16_t* number, std::string* name, ztrEntityDocument* document) {
  if (const ztrEntityPersistentStatus* entity = Status(document)) {
    *number = entity->screen3;
    *name = entity->screenName3;
  }
}

zbsStatus SetInterviewScreen(std::uint16_t number, const char* name, ztrEntityDocument* document) {
  zbsStatus status = 0;
  document = Resolve(document, &status);
  if (document == nullptr) return status;
  // A given name decides the place: the main form set's name means the first, any other the
  // second, even on a federal return. Only without a name does the kind of return decide.
  const bool first = name != nullptr ? document->GetMainFormSetName() == name : document->IsFederalReturn();
  return first ? SetInterviewScreen1(number, name, document) : SetInterviewScreen2(number, name, document);
}

zbsStatus SetInterviewScreen1(std::uint16_t number, const char* name, ztrEntityDocument* document) {
  // With a null name, SetPlace stores the name of the return's active form set.
  return SetPlace(&ztrEntityPersistentStatus::screen1, &ztrEntityPersistentStatus::screenName1, number, name,
                  document);
}

zbsStatus SetInterviewScreen2(std::uint16_t number, const char* name, ztrEntityDocument* document) {
  return SetPlace(&ztrEntityPersistentStatus::screen2, &ztrEntityPersistentStatus::screenName2, number, name,
                  document);
}

// Takes no document: the third place is always set on the active one, although it can be read from
// any.
zbsStatus SetInterviewScreen3(std::uint16_t number, const char* name) {
  return SetPlace(&ztrEntityPersistentStatus::screen3, &ztrEntityPersistentStatus::screenName3, number, name,
                  nullptr);
}

std::string GetInterviewStartName(ztrEntityDocument* document) {
  const ztrEntityPersistentStatus* entity = Status(document);
  return entity != nullptr ? entity->startName : std::string();
}

zbsStatus SetInterviewStartName(ztrEntityDocument* document, const std::string& text) {
  zbsStatus status = 0;
  ztrEntityPersistentStatus* entity = Status(&status, document);
  if (entity == nullptr) return status;
  // Copying the text can run out of memory; Try turns that into the returned status.
  return zbs::Try([&] { entity->startName = text; });
}

std::int16_t GetInterviewStatusIndex(ztrEntityDocument* document) {
  const ztrEntityPersistentStatus* entity = Status(document);
  // -1 stands for no entity, so a caller can tell that apart from index 0.
  return entity != nullptr ? entity->index : std::int16_t{-1};
}

bool HasVisitedName(const std::string& name) {
  const ztrEntityPersistentStatus* entity = Status(nullptr);
  // The visited names are one string, each name followed by the separator, so the search uses the
  // name in that same form. Only the active document is searched.
  return entity != nullptr && entity->visited.find(name + ztr::kVisitedSeparator) != std::string::npos;
}

zbsStatus AddVisitedTopic(ztrEntityDocument* document, const std::string& name) {
  zbsStatus status = 0;
  ztrEntityPersistentStatus* entity = Status(&status, document);
  if (entity == nullptr) return status;
  // A name already in the list is a success and is not added again, which keeps the string from
  // growing with each visit.
  if (entity->visited.find(name + ztr::kVisitedSeparator) != std::string::npos) return 0;
  // Out of memory: the topic is not remembered, nothing else changes.
  return zbs::Try([&] { entity->visited += name + ztr::kVisitedSeparator; });
}

zbsStatus SetInterviewStatusExtra(std::uint32_t value, ztrEntityDocument* document) {
  zbsStatus status = 0;
  // The full value is held in memory, but WriteBinary keeps only its low 16 bits.
  if (ztrEntityPersistentStatus* entity = Status(&status, document)) entity->extra = value;
  return status;
}

ztfFormSetBase* GetEntityFormSet(const zccPersistentBase* entity) {
  if (entity == nullptr) return nullptr;
  // Gives null both for an entity without a return and for one whose return is of another type.
  auto* ret = dynamic_cast<ztfTaxReturnBase*>(entity->GetReturn());
  return ret != nullptr ? ret->GetActiveFormSet() : nullptr;
}

bool IsInterviewActive(const zfdFormDefBase* definition) {
  // Only a missing definition leads to the active document's active form set. Each step on the way
  // may be missing, and the answer is then false, with no status to explain it.
  if (definition == nullptr && g_services != nullptr) {
    ztrEntityDocument* document = g_services->GetActiveTaxDocument();
    ztfTaxReturnBase* ret = document != nullptr ? document->GetReturn() : nullptr;
    ztfFormSetBase* formSet = ret != nullptr ? ret->GetActiveFormSet() : nullptr;
    if (formSet != nullptr) definition = formSet->GetFormDefinition();
  }
  return definition != nullptr && definition->HasFlag(0x1);
}

// --- e-file entity ------------------------------------------------------------------

ztrEntityEFPersistentObj* GetEFPersistentObj(zbsStatus* status, ztrEntityDocument* document) {
  return EFile(status, document);
}

std::int32_t GetEFileState(ztrEntityDocument* document) {
  const ztrEntityEFPersistentObj* entity = EFile(document);
  // No entity reads as state 0, the same as an entity whose state is 0.
  return entity != nullptr ? entity->state : 0;
}

zbsStatus SetEFileState(std::int32_t state) {
  zbsStatus status = 0;
  if (ztrEntityEFPersistentObj* entity = EFile(&status, nullptr)) entity->state = state;
  return status;
}

std::string GetEFileStatusText(ztrEntityDocument* document) {
  const ztrEntityEFPersistentObj* entity = EFile(document);
  return entity != nullptr ? entity->statusText : std::string();
}

zbsStatus SetStatusText(const std::string& text) {
  zbsStatus status = 0;
  ztrEntityEFPersistentObj* entity = EFile(&status, nullptr);
  if (entity == nullptr) return status;
  return zbs::Try([&] { entity->statusText = text; });
}

std::string GetSecondText() {
  const ztrEntityEFPersistentObj* entity = EFile(nullptr);
  return entity != nullptr ? entity->secondText : std::string();
}

zbsStatus SetSecondText(const std::string& text) {
  zbsStatus status = 0;
  ztrEntityEFPersistentObj* entity = EFile(&status, nullptr);
  if (entity == nullptr) return status;
  return zbs::Try([&] { entity->secondText = text; });
}

std::uint16_t GetEFileChangeWarning(ztrEntityDocument* document) {
  const ztrEntityEFPersistentObj* entity = EFile(document);
  return entity != nullptr ? entity->changeWarning : 0;
}

ztrEntityEFPersistentObj* SetEFileChangeWarning(std::uint16_t value, ztrEntityDocument* document) {
  // The status is dropped here, so the returned pointer is the caller's only sign: null means that
  // no warning was stored.
  ztrEntityEFPersistentObj* entity = EFile(document);
  if (entity != nullptr) entity->changeWarning = value;
  return entity;
}

// Returns 1 when the change may go ahead and 0 when it must not. A 0 with a zero status means the
// user declined or chose to check the status first; a 0 with another status means the question
// could not be settled.
int ConfirmChangeAfterEFile(zbsStatus* status) {
  zbsStatus ignored = 0;
  // Callers may pass null; the local then takes the status, so the code below can write through
  // the pointer freely.
  if (status == nullptr) status = &ignored;
  // Without the services nobody can be asked and the filing replies cannot
  // be read: the change is not confirmed.
  ztrEntityDocument* document = Resolve(nullptr, status);
  if (document == nullptr) return 0;
  zbsStatus found = 0;
  // g_services is known to be set here: Resolve was given null and can only have found a document
  // through the services.
  const std::int32_t replyState =
      g_services->FindEFileReply(&found, document->GetReturn(), document->GetCurrentFormSetName());
  // No filing status, or none for this form set: nothing was filed to
  // protect. Any other failure leaves the question open.
  if (found == ztr::kNoFilingStatus || found == ztr::kNoFilingEntry) return 1;
  // The lookup has its own status, so the two harmless answers above never reach the caller as
  // failures.
  if (found != 0) {
    *status = found;
    return 0;
  }
  ztrEntityEFPersistentObj* entity = EFile(status, document);
  if (entity == nullptr) return 0;
  // The user is asked only while the warning is 1; with any other value the change goes ahead
  // without a question.
  if (entity->changeWarning != 1) return 1;
  // Filed, whether acknowledged yet or already accepted: the one question.
  if (replyState >= ztr::kFiledNotAcknowledged && replyState <= kFiledAnswered) {
    // Any answer but yes stops the change and leaves the warning at 1, so the next attempt asks
    // again.
    if (g_services->AskYesNo(kChangeAfterFiling) != ztrAnswer::kYes) return 0;
    // Agreeing once is enough: later changes pass the test above until something sets the warning
    // to 1 again.
    entity->changeWarning = 0;
    return 1;
  }
  if (replyState == ztr::kFilingUnconfirmed) {
    // Joining starts from a std::string because the pieces are plain character pointers, which
    // cannot be added to each other.
    const std::string text = std::string(kUnconfirmedFiling[0]) + kUnconfirmedFiling[1] + kUnconfirmedFiling[2];
    const std::string captions[3] = {"Continue", "Check Status", "Cancel"};
    switch (g_services->AskContinueCheckCancel(text, captions)) {
      case ztrAnswer::kContinue:
        entity->changeWarning = 0;
        return 1;
      // Checking the status is not consent. The command is posted to the main window, the change
      // is refused, and the warning stays set for the next attempt.
      case ztrAnswer::kCheckStatus:
        g_services->PostCommandToMainWnd(ztr::kEFileStatusCommand);
        return 0;
      default:
        return 0;
    }
  }
  // Any other reply state lets the change through without a question. The warning stays at 1, so
  // the question can still come once the reply state changes.
  return 1;
}
