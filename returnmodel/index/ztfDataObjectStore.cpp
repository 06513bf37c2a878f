/*
 * Keeps an index file per form definition set, rebuilds it when it is not current or not whole,
 * and answers lookups from its tables. Containers are shared through a counted registry: Acquire
 * opens or rebuilds the file, and Release deletes the container with its last user. A store binds
 * up to two containers, a primary and, for a set that refers to a master set, a secondary for the
 * master. Lookups try the primary first and then the secondary, in several cases moving from a
 * field to its choice field or to a linked form. Data objects and keywords are read from the file
 * again on each load.
 */
#include "returnmodel/index/ztfDataObjectStore.h"

#include <algorithm>
#include <new>

#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdLinkFileBuilder.h"
#include "formlib/zfdStampedBlock8001.h"
#include "foundation/alloc.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsStream.h"
#include "returnmodel/io/blockindexreader.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/index/ztfKeywordIndex.h"

namespace {

constexpr std::uint8_t kTypeSubordinate = 3;  // a field that follows a choice field

// The containers that exist, made with the first and deleted with the last.
std::unique_ptr<std::vector<ztfIndexContainer*>>& Registry() {
  // Returned by reference because Acquire and Release create and drop the vector itself. A null
  // pointer means no container is registered, which is what HasRegistry tests. The vector holds
  // plain pointers; the containers' lifetime follows their counts.
  static std::unique_ptr<std::vector<ztfIndexContainer*>> registry;
  return registry;
}

// Writes the length and then the characters without a terminator, the form ReadName expects.
ZBS_NODISCARD zbsStatus WriteName(zbsStream* stream, const std::string& name) {
  stream->PutUShort(static_cast<std::uint16_t>(name.size()));
  stream->PutBlock(name.data(), static_cast<std::uint32_t>(name.size()));
  return stream->GetStatus();
}

// False means the length or part of the characters did not arrive; the name may then hold partial
// data. The assign can throw when memory is short, and ztfEntryIndex::Read calls this inside
// zbs::TryStatus.
bool ReadName(zbsStream* stream, std::string* name) {
  std::uint16_t length = 0;
  stream->GetUShort(&length);
  if (!stream->LastGetDelivered()) return false;
  name->assign(length, '\0');
  if (length == 0) return true;
  zbsBlock block{length, name->data()};
  stream->GetBlock(&block);
  return block.length == length;
}

// A file that is missing or cut short is one to rebuild, not a failure.
bool MeansNotCurrent(zbsStatus status) { return status == zbs::kFileNotFound || status == zbs::kEndOfFile; }

// Section 3: the keyword index.
ZBS_NODISCARD zbsStatus ReadKeywords(ztfIndexFile& file, ztfKeywordIndex* keywords) {
  // The keyword index reports through a status pointer while ReadSection wants a returned status,
  // so the lambda turns one into the other.
  return file.ReadSection(3, [&](zbsStream* s) {
    zbsStatus status = 0;
    keywords->Read(&status, s);
    return status;
  });
}

// The keywords as entries (a topic's sub-keywords as its sub-entries).
ZBS_NODISCARD zbsStatus AddEntries(const ztfKeywordIndex& keywords, ztfEntryIndex* entries) {
  zbsStatus status = 0;
  for (std::uint16_t i = 0; status == 0 && i < keywords.GetCount(); ++i) {
    const ztfKeywordTopic* topic = keywords.GetTopic(i);
    // The topic is added by itself first, so one without sub-keywords still gets an entry. A topic
    // A with subs x and y makes three calls and ends as one entry with two sub-entries.
    status = entries->Add(topic->GetKeyword().GetText(), {});
    for (std::uint16_t k = 0; status == 0 && k < topic->GetSubCount(); ++k) {
      status = entries->Add(topic->GetKeyword().GetText(), topic->GetSub(k)->GetKeyword().GetText());
    }
  }
  return status;
}

// Whether an index file open for reading is current and whole: its header,
// the layout of its sections, and every section read to its recorded end.
// Section 1 is read into the reader.
bool IsSound(ztfIndexFile& file, ztfIndexReader* reader) {
  // The header and layout are tested before any section is read. Sections 2 and 3 go into local
  // objects that are dropped again, just to learn whether they can be read. A false result can
  // leave the caller's reader partly filled, which is why BuildIndex resets it.
  if (!file.IsCurrent() || file.CheckLayout() != 0) return false;
  if (file.ReadSection(1, [&](zbsStream* s) { return reader->Read(s); }) != 0) return false;
  ztfDataObjectList objects;
  if (file.ReadSection(2, [&](zbsStream* s) { return objects.ReadBinary(s); }) != 0) return false;
  ztfKeywordIndex keywords;
  return ReadKeywords(file, &keywords) == 0;
}

}  // namespace

// --- entry index ------------------------------------------------------------------

const ztfEntryIndex::Entry* ztfEntryIndex::Find(const std::string& name) const {
  // A linear search for the exact name. The pointer refers to an element of m_entries, so don't
  // keep it across an Add, Merge, Read or Clear.
  for (const Entry& entry : m_entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Names and the sub-entries under a name stay unique: adding A with x twice leaves one entry with
// one sub-entry. An empty subEntry makes sure the name exists and adds nothing below it.
zbsStatus ztfEntryIndex::Add(std::string_view name, std::string_view subEntry) {
  return zbs::Try([&] {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
    if (it == m_entries.end()) {
      m_entries.push_back(Entry{std::string(name), {}});
      // The search left the iterator at the old end, and push_back may have invalidated it, so it
      // is set to the new element before the sub-entry is added.
      it = m_entries.end() - 1;
    }
    if (!subEntry.empty() &&
        std::find(it->subEntries.begin(), it->subEntries.end(), subEntry) == it->subEntries.end())
      it->subEntries.emplace_back(subEntry);
  });
}

// Takes the name as the entry and the key as its sub-entry; the third text of the triple is not
// used. Entries added before a failure stay.
zbsStatus ztfEntryIndex::AddFromContainer(zfdFormDefSet* set, std::uint16_t n) {
  zfdTripleOffsetBlock block(set, n);
  zbsStatus status = block.Open();
  if (status != 0) return status;
  for (std::uint16_t i = 0; status == 0 && i < block.GetCount(); ++i) {
    zbsString name, key, text;
    status = block.GetEntry(i, name, key, text);
    if (status == 0) status = Add(name.GetText(), key.GetText());
  }
  // The block is closed after a failed read too. The read's failure takes precedence, and the
  // close status is returned only if reading went well.
  const zbsStatus closed = block.Close();
  return status != 0 ? status : closed;
}

// Known names keep their place and gain the sub-entries they lack; new names go to the end.
// Merging A with x and y, and B, into an index holding A with x gives A with x and y, then B.
zbsStatus ztfEntryIndex::Merge(const ztfEntryIndex& other) {
  for (const Entry& entry : other.m_entries) {
    zbsStatus status = Add(entry.name, {});
    for (const std::string& sub : entry.subEntries) {
      if (status == 0) status = Add(entry.name, sub);
    }
    if (status != 0) return status;
  }
  return 0;
}

// Writes the number of entries, then per entry its name, the number of sub-entries and their
// names. Read takes the fields in this order.
zbsStatus ztfEntryIndex::Write(zbsStream* stream) const {
  stream->PutUShort(static_cast<std::uint16_t>(m_entries.size()));
  for (const Entry& entry : m_entries) {
    (void)WriteName(stream, entry.name);  // the stream keeps its first failure; the last write answers it
    stream->PutUShort(static_cast<std::uint16_t>(entry.subEntries.size()));
    // the stream keeps its first failure; the last write answers it.
    for (const std::string& sub : entry.subEntries) (void)WriteName(stream, sub);
  }
  return stream->GetStatus();
}

// The old entries go first, even if the read then fails. Each entry is put together in a local and
// added only when its last sub-entry has arrived, so a failure leaves whole entries and no half
// one.
zbsStatus ztfEntryIndex::Read(zbsStream* stream) {
  Clear();
  std::uint16_t count = 0;
  stream->GetUShort(&count);
  if (!stream->LastGetDelivered()) return zbs::kCorrupt;
  const zbsStatus read = zbs::TryStatus([&]() -> zbsStatus {
    for (std::uint16_t i = 0; i < count; ++i) {
      Entry entry;
      std::uint16_t subs = 0;
      if (!ReadName(stream, &entry.name)) return zbs::kCorrupt;
      stream->GetUShort(&subs);
      if (!stream->LastGetDelivered()) return zbs::kCorrupt;
      for (std::uint16_t j = 0; j < subs; ++j) {
        std::string sub;
        if (!ReadName(stream, &sub)) return zbs::kCorrupt;
        entry.subEntries.push_back(std::move(sub));
      }
      m_entries.push_back(std::move(entry));
    }
    return 0;
  });
  return read != 0 ? read : stream->GetStatus();
}

// --- index containers -----------------------------------------------------------

ztfIndexContainer::ztfIndexContainer(zbsStatus* status, const zbsDirectory& directory, zfdFormLibrary* library,
                                     ztfFormSetBase* formSet, zfdFormDefSet* set)
    : m_set(set), m_formSet(formSet), m_file(status, directory, library, set) {}

ztfIndexContainer::~ztfIndexContainer() { (void)m_file.Close(); }  // a destructor: nothing is left to report to

bool ztfIndexContainer::HasRegistry() { return Registry() != nullptr; }

std::uint16_t ztfIndexContainer::GetRegisteredCount() {
  return Registry() ? static_cast<std::uint16_t>(Registry()->size()) : 0;
}

// A container already registered for the set is reused: its count goes up, and directory, library
// and form set are not looked at. Otherwise a new one is made and opened. *status should be 0 on
// entry, as a status already set would make a new container fail. Give back what you get with
// Release.
ztfIndexContainer* ztfIndexContainer::Acquire(zbsStatus* status, const zbsDirectory& directory,
                                              zfdFormLibrary* library, ztfFormSetBase* formSet, zfdFormDefSet* set) {
  auto& registry = Registry();
  if (!registry) {
    registry = zbs::New<std::vector<ztfIndexContainer*>>(nullptr);
    if (!registry) {
      *status = zbs::kNoMemory;
      return nullptr;
    }
  }
  for (ztfIndexContainer* container : *registry) {
    if (container->IsForSet(set)) {
      ++container->m_count;
      return container;
    }
  }
  // The unique_ptr keeps the container until it is both opened and registered, so a failure on the
  // way deletes it.
  std::unique_ptr<ztfIndexContainer> made =
      zbs::New<ztfIndexContainer>(status, status, directory, library, formSet, set);
  if (!made) *status = zbs::kNoMemory;
  if (*status == 0) *status = made->Open();
  if (*status == 0) {
    // Registered after Open has succeeded, so a container that could not be opened is not found by
    // a later Acquire.
    if (zbs::Try([&] { registry->push_back(made.get()); }) != zbs::kOk) {
      *status = zbs::kNoMemory;
    }
  }
  // On failure nothing was registered for this set. A vector made just for it is dropped as well,
  // so that HasRegistry doesn't report a registry without containers.
  if (*status != 0) {
    made.reset();
    if (registry->empty()) registry.reset();
    return nullptr;
  }
  return made.release();
}

// Accepts null, which lets the callers pass on a failed Acquire or an unused slot unchecked.
void ztfIndexContainer::Release(ztfIndexContainer* container) {
  if (container == nullptr) return;
  if (container->m_count > 0) --container->m_count;
  if (container->m_count != 0) return;
  auto& registry = Registry();
  if (registry) {
    // Taken out of the registry before the delete; otherwise the next Acquire would compare sets
    // through a dead pointer.
    registry->erase(std::remove(registry->begin(), registry->end(), container), registry->end());
    if (registry->empty()) registry.reset();
  }
  delete container;
}

// Without a definition set there is no file to look for and the container opens empty. Otherwise
// the file is read if it is sound, and rebuilt if it is missing, cut short or not sound.
zbsStatus ztfIndexContainer::Open() {
  if (m_set == nullptr) return 0;
  zbsStatus status = m_file.Locate();
  bool current = false;
  if (status == 0) status = m_file.Open(ztfIndexFile::kRead);
  if (status == 0) {
    // A damaged, cut or foreign file is rebuilt, never trusted.
    current = IsSound(m_file, &m_reader);
    (void)m_file.Close();  // closing a file read answers nothing
  }
  // A missing or cut file becomes status 0 with current still false, and so reaches Rebuild. Any
  // other failure goes back to the caller and the file is left alone.
  if (MeansNotCurrent(status)) status = 0;
  if (status != 0) return status;
  if (current) {
    // IsSound has already filled m_reader with the tables; it still needs the definition set.
    // BuildIndex sets it itself on the other path.
    m_reader.SetDefinition(m_set);
    return 0;
  }
  return Rebuild();
}

zbsStatus ztfIndexContainer::Rebuild() {
  zbsStatus status = m_file.Open(ztfIndexFile::kWrite);
  if (status != 0) return status;
  // The file is closed whether or not the build succeeded. The build's status is the one returned
  // if both fail.
  const zbsStatus built = BuildIndex();
  const zbsStatus closed = m_file.Close();
  return built != 0 ? built : closed;
}

zbsStatus ztfIndexContainer::BuildIndex() {
  // A failed soundness check may have left tables from the old file in the reader; without the
  // reset the new ones would be added to them.
  m_reader.Reset();
  m_reader.SetDefinition(m_set);
  ztfKeywordIndex keywords;
  ztfDataObjectList objects;
  zbsStatus status = 0;
  // A failed count sets status, and with it set the loop and the section writes below are passed
  // over.
  const std::uint16_t count = m_set->CountOccurrences(&status, zfdStampedBlock8001::kBlockId);
  for (std::uint16_t i = 0; i < count && status == 0; ++i) {
    zfdStampedBlock8001 container(m_set, i);
    status = container.Open();
    // Containers of another version are not current: skipped.
    if (status == zfd::kDataTooOld || status == zfd::kProgramTooOld) {
      // The status is cleared so that a container of another version does not end the loop; the
      // next occurrence is tried.
      status = 0;
      continue;
    }
    if (status != 0) break;
    // The text index has no evaluation data of its own yet, so a container
    // is current when its stamp is 0.
    const bool current = container.IsCurrent(nullptr);
    (void)container.Close();  // closing after a read loses nothing
    // The same occurrence number i goes to the text tables and to the keywords, so both draw on
    // the same containers.
    if (current) status = m_reader.AddBlockSet(m_set, i);
    if (current && status == 0) status = keywords.Build(m_set, i);
  }
  if (status == 0) {
    // Finish runs once, after the last block set has been added and before the tables are written.
    m_reader.Finish();
    status = m_file.WriteSection(1, [&](zbsStream* s) { return m_reader.Write(s); });
  }
  bool built = false;
  if (status == 0) {
    // A definition without the block is no failure at this point: section 2 is then written with
    // an empty list, as IsSound needs to read all three sections. The built flag remembers the
    // difference for the final status.
    status = ztfDataObjectList::BuildFromDefinition(&objects, m_set);
    if (status == zfd::kNoBlock)
      status = 0;
    else if (status == 0)
      built = true;
  }
  if (status == 0) status = m_file.WriteSection(2, [&](zbsStream* s) { return objects.WriteBinary(s); });
  if (status == 0) {
    status = m_file.WriteSection(3, [&](zbsStream* s) {
      zbsStatus written = 0;
      keywords.Write(&written, s);
      return written != 0 ? written : s->GetStatus();
    });
  }
  // Set after the three sections are written, so the file itself is complete. Acquire still treats
  // it as a failure and returns null, while RefreshIndexFiles takes it as success.
  if (status == 0 && !built) status = ztf::kNoDataObjects;
  return status;
}

// --- the store -------------------------------------------------------------------

ztfDataObjectStore::ztfDataObjectStore(zbsStatus* status, const zbsDirectory& directory, zfdFormLibrary* library,
                                       ztfFormSetBase* formSet)
    : m_directory(directory), m_library(library) {
  if (*status == 0) *status = Bind(formSet);
}

ztfDataObjectStore::~ztfDataObjectStore() {
  ztfIndexContainer::Release(m_primary);
  ztfIndexContainer::Release(m_secondary);
}

ztfFormSetBase* ztfDataObjectStore::GetFormSet() const {
  return m_primary != nullptr ? m_primary->GetFormSet() : nullptr;
}

// Passes over empty slots and sets that refer to a master set. Null means there is no such set,
// and Bind then leaves the store without containers.
zfdFormDefSet* ztfDataObjectStore::FindFirstOrdinarySet(zfdFormLibrary* library) {
  if (library == nullptr) return nullptr;
  for (std::uint16_t i = 0; i < library->GetFormSetCount(); ++i) {
    zfdFormDefSet* set = library->GetFormSet(i);
    if (set != nullptr && !set->RefersToMasterSet()) return set;
  }
  return nullptr;
}

// For a set S that refers to master M, S becomes the primary and M the secondary. A set without a
// master is the primary alone. With no form set given, the library's first ordinary set is used.
zbsStatus ztfDataObjectStore::Bind(ztfFormSetBase* formSet) {
  zfdFormDefSet* own = nullptr;
  zfdFormDefSet* second = nullptr;
  ztfFormSetBase* secondFormSet = nullptr;
  if (formSet != nullptr) {
    zfdFormDefSet* set = formSet->GetFormDefinition();
    if (set != nullptr && set->RefersToMasterSet()) {
      own = set;
      // A failure here returns before any container is touched, so the earlier binding stays in
      // force.
      const zbsStatus status = set->GetMasterSet(&second);
      if (status != 0) return status;
      // The master set's texts resolve against the same form set.
      secondFormSet = formSet;
    } else {
      second = set;
      secondFormSet = formSet;
    }
  } else {
    second = FindFirstOrdinarySet(m_library);
  }

  ztfIndexContainer* keepOwn = nullptr;
  ztfIndexContainer* keepSecond = nullptr;
  // Containers that are still needed are carried over, so their index isn't opened again; the rest
  // are released. One may change its role: a former primary stays in use when its set is now the
  // master set.
  for (ztfIndexContainer* current : {m_primary, m_secondary}) {
    if (current == nullptr) continue;
    if (second != nullptr && current->IsForSet(second) && keepSecond == nullptr) {
      current->SetFormSet(secondFormSet);
      keepSecond = current;
    } else if (own != nullptr && current->IsForSet(own) && keepOwn == nullptr) {
      keepOwn = current;
    } else {
      ztfIndexContainer::Release(current);
    }
  }
  // Both members are cleared before anything is acquired. After a failure they then can't point to
  // a container released in the loop above.
  m_primary = nullptr;
  m_secondary = nullptr;

  zbsStatus status = 0;
  if (own != nullptr) {
    ztfIndexContainer* container = keepOwn;
    if (container == nullptr) container = ztfIndexContainer::Acquire(&status, m_directory, m_library, formSet, own);
    if (container == nullptr) {
      // No member holds the carried-over container yet, so the destructor would not release it.
      ztfIndexContainer::Release(keepSecond);
      return status;
    }
    m_primary = container;
  }
  if (second != nullptr) {
    ztfIndexContainer* container = keepSecond;
    if (container == nullptr)
      container = ztfIndexContainer::Acquire(&status, m_directory, m_library, secondFormSet, second);
    // If only the second container fails, a primary already set stays bound, and the destructor
    // releases it.
    if (container == nullptr) return status;
    (own == nullptr ? m_primary : m_secondary) = container;
  }
  return status;
}

// Reads section 2 of the primary's file; the secondary is not consulted. With no primary bound the
// list stays as it is and the status stays 0.
void ztfDataObjectStore::LoadDataObjects(zbsStatus* status, ztfDataObjectList* list) {
  if (*status != 0 || list == nullptr || m_primary == nullptr) return;
  ztfIndexFile& file = m_primary->GetIndexFile();
  *status = file.Open(ztfIndexFile::kRead);
  if (*status == 0) *status = file.ReadSection(2, [&](zbsStream* s) { return list->ReadBinary(s); });
  // Has to come after ReadBinary, which clears the list and its owner. It runs after a failed read
  // too, so objects that were read before the failure know their store.
  list->SetOwner(this);
  (void)file.Close();  // closing after a read loses nothing
}

void ztfDataObjectStore::LoadEntryIndex(zbsStatus* status, ztfEntryIndex* index) {
  if (*status != 0 || index == nullptr) return;
  // Cleared before the containers are checked, so an unbound store answers with an empty index and
  // status 0.
  index->Clear();
  if (m_primary != nullptr) {
    ztfKeywordIndex keywords;
    ztfIndexFile& file = m_primary->GetIndexFile();
    *status = file.Open(ztfIndexFile::kRead);
    if (*status == 0) *status = ReadKeywords(file, &keywords);
    (void)file.Close();  // closing after a read loses nothing
    if (*status == 0) *status = AddEntries(keywords, index);
  }
  if (*status == 0 && m_secondary != nullptr) {
    ztfKeywordIndex keywords;
    ztfEntryIndex more;
    ztfIndexFile& file = m_secondary->GetIndexFile();
    *status = file.Open(ztfIndexFile::kRead);
    if (*status == 0) *status = ReadKeywords(file, &keywords);
    (void)file.Close();  // closing after a read loses nothing
    if (*status == 0) *status = AddEntries(keywords, &more);
    // The secondary's keywords are collected separately and then merged: names already known from
    // the primary keep their place, and duplicates fall together.
    if (*status == 0) *status = index->Merge(more);
  }
}

void ztfDataObjectStore::AppendTextByName(zbsStatus* status, const char* name, ztfObjectList* list,
                                          std::uint16_t* lineCounter, const ztfTextValues& values) {
  if (*status != 0) return;
  if (m_primary == nullptr) {
    *status = ztf::kNothingFound;
    return;
  }
  m_primary->GetIndexReader().LookupByName(status, name, list, lineCounter, 1, values);
  // Only kNothingFound moves on to the secondary; any other failure is final. The status is set
  // back to 0 first so the second lookup starts clean and its own result is what the caller sees.
  if (*status == ztf::kNothingFound && m_secondary != nullptr) {
    *status = 0;
    m_secondary->GetIndexReader().LookupByName(status, name, list, lineCounter, 0, values);
  }
}

std::unique_ptr<zinDisplayText> ztfDataObjectStore::FindDisplayTextByName(zbsStatus* status, const char* name,
                                                                          const ztfTextValues& values) {
  if (*status != 0) return nullptr;
  if (m_primary == nullptr) {
    *status = ztf::kNothingFound;
    return nullptr;
  }
  std::unique_ptr<zinDisplayText> text =
      m_primary->GetIndexReader().FindNamedText(status, name, GetFormSet(), values);
  // A null text decides here, not the status: whatever the primary reported is cleared before the
  // secondary is asked.
  if (text == nullptr && m_secondary != nullptr) {
    *status = 0;
    text = m_secondary->GetIndexReader().FindNamedText(status, name, GetFormSet(), values);
  }
  // The text gets the primary's form set as owner even when it was found in the secondary.
  if (text != nullptr) text->SetOwner(GetFormSet());
  return text;
}

namespace {

// A key given as a text: blank or none is none.
struct KeyArgument {
  explicit KeyArgument(const char* text) : key(text != nullptr ? text : "") {}
  // The pointer leads into this object, so the KeyArgument must outlive its use. The callers keep
  // it as a named local for that reason.
  const zbsId8* Get() const { return key.IsBlank() ? nullptr : &key; }
  zbsId8 key;
};

// The text of the form and field in the container's index (`all` non-zero:
// every set of the form joined), owned by the container's form set; null
// (status 0) when there is none.
std::unique_ptr<zinDisplayText> FieldText(zbsStatus* status, ztfIndexContainer* container, const zbsId8& form,
                                          const zbsId8* key, const ztfTextValues& values, std::uint16_t all = 0) {
  // A missing container gives null without a failure, so callers can pass m_secondary without
  // testing it.
  if (*status != 0 || container == nullptr) return nullptr;
  return container->GetIndexReader().MakeFieldText(status, form, key, container->GetFormSet(), nullptr, all, values);
}

}  // namespace

std::unique_ptr<zinDisplayText> ztfDataObjectStore::FindDisplayTextByKey(zbsStatus* status, const char* formName,
                                                                         const char* fieldKey,
                                                                         const ztfTextValues& values) {
  if (*status != 0) return nullptr;
  const zbsId8 form(formName != nullptr ? formName : "");
  const KeyArgument field(fieldKey);
  // The key is used as it stands, first in the primary and then in the secondary, with no move to
  // a choice field. FindFieldText builds on this to learn whether a key has a text of its own.
  std::unique_ptr<zinDisplayText> text = FieldText(status, m_primary, form, field.Get(), values);
  if (text == nullptr) {
    *status = 0;
    text = FieldText(status, m_secondary, form, field.Get(), values);
  }
  if (text == nullptr) return nullptr;
  // The found text is merged into a new object that also carries the form and field it was asked
  // for. If a step fails, the new object is deleted and null is returned.
  std::unique_ptr<zinDisplayText1258> result = zbs::New<zinDisplayText1258>(status);
  if (result == nullptr) return nullptr;
  *status = result->SetName(text->GetName().GetText() != nullptr ? text->GetName().GetText() : "");
  if (*status == 0) *status = result->Merge(*text, "", false);
  if (*status == 0) *status = result->SetField(form, field.Get());
  if (*status != 0) return nullptr;
  result->SetOwner(text->GetOwner());
  return result;
}

void ztfDataObjectStore::AppendForDefinition(zbsStatus* status, ztfIndexContainer* container, std::uint16_t kind,
                                             const char* name, ztfForm* form, zfdFormDef* definition,
                                             const zbsId8* key, ztfObjectList* list, std::uint16_t* lineCounter,
                                             std::uint16_t mode, const ztfTextValues& values) {
  ztfIndexReader& reader = container->GetIndexReader();
  // Lookups go by the form when there is one. For a linked form the caller has just a definition,
  // so its name is used instead.
  auto lookup = [&](const zbsId8* k) {
    if (form != nullptr)
      reader.LookupForForm(status, kind, name, form, k, list, lineCounter, mode, values);
    else
      reader.LookupForDefinition(status, kind, name, definition->GetNameText(), k, list, lineCounter, mode, values);
  };
  // Up to three tries, each made only if the one before found nothing: the key, the choice field
  // before it, and, for kind 0 alone, no key. For a subordinate field F2 after choice field F1,
  // kind 0 tries F2, F1, then none; kind 1 stops after F1.
  lookup(key);
  zbsId8 mapped;
  if (*status == ztf::kNothingFound && key != nullptr && MapToChoiceField(definition, *key, &mapped) != 0) {
    *status = 0;
    lookup(&mapped);
  }
  if (*status == ztf::kNothingFound && kind == ztfLookupKind::kTable0 && key != nullptr) {
    *status = 0;
    lookup(nullptr);
  }
}

void ztfDataObjectStore::AppendTextByKey(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm* form,
                                         const char* key, ztfObjectList* list, std::uint16_t* lineCounter,
                                         const ztfTextValues& values) {
  if (*status != 0) return;
  // The definition is needed for the choice-field and linked-form mapping, so a form without one
  // is refused like a null form.
  if (form == nullptr || form->GetDefinition() == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  if (m_primary == nullptr) {
    *status = ztf::kNothingFound;
    return;
  }
  const KeyArgument field(key);
  AppendForDefinition(status, m_primary, kind, name, form, form->GetDefinition(), field.Get(), list, lineCounter, 1,
                      values);
  // The secondary is tried only after kNothingFound. Its forms are those of the master set, so the
  // form and key must first be mapped to their linked counterparts.
  if (*status != ztf::kNothingFound || m_secondary == nullptr) return;
  zfdFormDef* linked = nullptr;
  zbsId8 linkedKey;
  *status = MapToLinkedForm(m_secondary, form->GetDefinition(), field.Get(), &linked, &linkedKey);
  if (*status != 0) return;
  // The mapping has overwritten the earlier status with 0, so a form without a link must be
  // reported as kNothingFound again.
  if (linked == nullptr) {
    *status = ztf::kNothingFound;
    return;
  }
  // A blank linkedKey means the field has no counterpart, and the linked form is then searched
  // without a key.
  AppendForDefinition(status, m_secondary, kind, name, nullptr, linked, linkedKey.IsBlank() ? nullptr : &linkedKey,
                      list, lineCounter, 0, values);
}

std::unique_ptr<zinDisplayText> ztfDataObjectStore::FindDisplayText(zbsStatus* status, const char* formName,
                                                                    const char* key, std::uint16_t* pieces,
                                                                    std::uint16_t all, const ztfTextValues& values) {
  // All the searching is in FindFieldText; this adds the piece count, which is 0 when no text was
  // found.
  std::unique_ptr<zinDisplayText> text = FindFieldText(status, formName, key, all, values);
  if (pieces != nullptr) *pieces = text != nullptr ? text->GetPieceCount() : 0;
  return text;
}

std::unique_ptr<zinDisplayText> ztfDataObjectStore::FindFieldText(zbsStatus* status, const char* formName,
                                                                  const char* key, std::uint16_t all,
                                                                  const ztfTextValues& values) {
  if (*status != 0 || m_primary == nullptr) return nullptr;
  const zbsId8 form(formName != nullptr ? formName : "");
  const KeyArgument field(key);
  const zbsId8* k = field.Get();
  // A key that has a text as it stands needs no mapping.
  bool asGiven = false;
  // The probe asks both containers. If either has a text for the key itself, the choice field is
  // not tried first in the primary. The probe's text is dropped and its status cleared, as a miss
  // is an expected outcome.
  if (k != nullptr) {
    std::unique_ptr<zinDisplayText> probe = FindDisplayTextByKey(status, formName, key, values);
    asGiven = probe != nullptr;
    *status = 0;
  }
  // Looks up the form in the container's own set, because the same form name can have different
  // fields there. It is called only with a key, since it dereferences k.
  auto mappedText = [&](ztfIndexContainer* container) -> std::unique_ptr<zinDisplayText> {
    zfdFormDefSet* set = container->GetDefinitionSet();
    zfdFormDef* definition = set != nullptr ? set->Find(form) : nullptr;
    zbsId8 mapped;
    if (definition == nullptr || MapToChoiceField(definition, *k, &mapped) == 0) return nullptr;
    return FieldText(status, container, form, &mapped, values, all);
  };
  std::unique_ptr<zinDisplayText> text;
  // For a subordinate field F2 without a text of its own, the text of its choice field F1 in the
  // primary is taken before anything else.
  if (k != nullptr && !asGiven) text = mappedText(m_primary);
  if (text == nullptr && *status == 0) text = FieldText(status, m_primary, form, k, values, all);
  if (text != nullptr || *status != 0 || m_secondary == nullptr) return text;
  // The secondary is asked in the opposite order, first with the key as given and then with its
  // choice field.
  text = FieldText(status, m_secondary, form, k, values, all);
  if (text != nullptr || *status != 0) return text;
  if (k != nullptr) text = mappedText(m_secondary);
  if (text == nullptr && *status == 0) {
    // The last resort is the form's text without a key, from the primary but owned by the
    // secondary's form set. It is reached only when a secondary is bound, because the function
    // returns earlier without one.
    text = FieldText(status, m_primary, form, nullptr, values, all);
    if (text != nullptr) text->SetOwner(m_secondary->GetFormSet());
  }
  return text;
}

// The yes-or-no counterpart of the lookups: it reads the tables and builds no text.
bool ztfDataObjectStore::TestEntry(ztfIndexContainer* container, std::uint16_t kind, const char* name,
                                   zfdFormDef* definition, const zbsId8* key, std::uint16_t withKey) {
  if (container == nullptr || definition == nullptr) return false;
  const ztfIndexReader& reader = container->GetIndexReader();
  const std::string blockName = name != nullptr ? name : "";
  const zbsId8 formKey = definition->GetNameText();
  // These cases need a single test: kind 0 in any form, and the text kind unless withKey is 1. A
  // withKey of 0 drops the key even if one was given.
  if (kind == ztfLookupKind::kTable0 || (kind == ztfLookupKind::kText && withKey != 1))
    return reader.HasEntry(kind, blockName, formKey, withKey != 0 ? key : nullptr);
  // What remains is kind 1, whatever withKey says, and the text kind with withKey 1. Both need a
  // key, and if it has no entry the choice field before it is tried.
  if (key == nullptr) return false;
  if (reader.HasEntry(kind, blockName, formKey, key)) return true;
  zbsId8 mapped;
  return MapToChoiceField(definition, *key, &mapped) != 0 && reader.HasEntry(kind, blockName, formKey, &mapped);
}

// *status is read but not changed here; a mapping that fails counts as no entry and gives 0.
std::uint16_t ztfDataObjectStore::HasEntry(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm* form,
                                           const char* key, std::uint16_t withKey) {
  if (*status != 0 || form == nullptr) return 0;
  const KeyArgument field(key);
  if (TestEntry(m_primary, kind, name, form->GetDefinition(), field.Get(), withKey)) return 1;
  if (m_secondary == nullptr) return 0;
  zfdFormDef* linked = nullptr;
  zbsId8 linkedKey;
  if (MapToLinkedForm(m_secondary, form->GetDefinition(), field.Get(), &linked, &linkedKey) != 0 || linked == nullptr)
    return 0;
  return TestEntry(m_secondary, kind, name, linked, linkedKey.IsBlank() ? nullptr : &linkedKey, withKey) ? 1 : 0;
}

// Finds the choice field a subordinate field follows and writes its key to mapped. The result is 1
// only if mapped was written; for a field of another type, an unknown key or a failed lock it is 0
// and mapped is untouched.
std::uint16_t ztfDataObjectStore::MapToChoiceField(zfdFormDef* definition, const zbsId8& key, zbsId8* mapped) {
  if (definition == nullptr || definition->Lock(0) != 0) return 0;
  std::uint16_t result = 0;
  const std::uint16_t field = definition->FindFieldIndex(key);
  // Field index 0 means the key was not found. The empty view then fails the IsPresent test below,
  // so no separate exit is needed and the unlock is always reached.
  const zfdFieldRecordView record = field != 0 ? definition->GetFieldView(field) : zfdFieldRecordView();
  if (record.IsPresent() && record.GetValueType() == kTypeSubordinate) {
    std::uint16_t kind = 0, index = 0;
    if (definition->FindPrecedingChoiceField(field, &kind, &index) == 0 && index != 0) {
      const zfdFieldRecordView choice = definition->GetFieldView(index);
      if (choice.IsPresent()) {
        // The bytes are copied while the definition is still locked, so the result does not depend
        // on the view afterwards.
        mapped->SetBytes(choice.GetKeyBytes());
        result = 1;
      }
    }
  }
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  return result;
}

zbsStatus ztfDataObjectStore::MapToLinkedForm(ztfIndexContainer* container, zfdFormDef* definition,
                                              const zbsId8* key, zfdFormDef** linked, zbsId8* linkedKey) {
  *linked = nullptr;
  // Both results are emptied first. A null linked together with status 0 is the answer for "no
  // linked form", and the callers must test for it separately from the status.
  linkedKey->Clear();
  if (definition == nullptr || !definition->HasFlagBit12() || container == nullptr) return 0;
  zfdFormDefSet* set = container->GetDefinitionSet();
  std::uint16_t field = 0;
  // The lock covers just the index search and is released before the link block is opened. If it
  // cannot be had, field stays 0.
  if (key != nullptr && !key->IsBlank()) {
    if (definition->Lock(0) == 0) {
      field = definition->FindFieldIndex(*key);
      (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
    }
  }
  zfdFormLinkBlock block(definition);
  zbsStatus status = block.Open();
  if (status != 0) return status;
  zfdLinkFormRecord form;
  std::uint16_t targetField = 0;
  if (key != nullptr && !key->IsBlank()) {
    zfdFieldLinkRecord link;
    status = block.GetLink(field, &link, &form);
    // A field without a link may still have filled in the form record. Replacing it with an empty
    // one leaves the form key blank, so the test below finds no linked form.
    if (status == 0 && link.GetFormIndex() != zfdFieldLinkRecord::kNoLink) targetField = link.GetField();
    else if (status == 0) form = zfdLinkFormRecord();
  } else {
    // Without a key there is no field to follow, so the block's first form record decides.
    status = block.GetForm(0, &form);
  }
  if (status == 0 && set != nullptr && !form.GetKey().IsBlank()) {
    *linked = set->Find(form.GetKey());
    // linkedKey is filled only if there is a target field and the linked form can be locked.
    // Otherwise it stays blank while linked is set, which the callers read as a form without a
    // key.
    if (*linked != nullptr && targetField != 0 && (*linked)->Lock(0) == 0) {
      const zfdFieldRecordView record = (*linked)->GetFieldView(targetField);
      if (record.IsPresent()) linkedKey->SetBytes(record.GetKeyBytes());
      (void)(*linked)->Unlock();  // the lock taken above is held, so its release succeeds
    }
  }
  // Runs after a failed read too, and the read's failure is returned ahead of the close status.
  const zbsStatus closed = block.Close();
  return status != 0 ? status : closed;
}

// Goes through the library's sets and rebuilds the index files that are missing, cut short or not
// sound. It stops at the first failure, so later sets are then not looked at.
zbsStatus ztfDataObjectStore::RefreshIndexFiles(zbsStatus* status, const zbsPath& path, zfdFormLibrary* library) {
  if (*status != 0) return *status;
  zbsDirectory directory(status);
  if (*status == 0) *status = directory.SetPath(path);
  if (library == nullptr && *status == 0) *status = zbs::kBadArgument;
  for (std::uint16_t i = 0; *status == 0 && i < library->GetFormSetCount(); ++i) {
    zfdFormDefSet* set = library->GetFormSet(i);
    if (set == nullptr) {
      *status = zbs::kNotFound;
      break;
    }
    zbsStatus st = 0;
    ztfIndexFile file(&st, directory, library, set);
    st = file.Locate();
    bool current = false;
    if (st == 0) st = file.Open(ztfIndexFile::kRead);
    if (st == 0) {
      // The tables are read just for the check and dropped at the end of the block; the file is
      // closed before a container opens it for itself.
      ztfIndexReader tables;
      current = IsSound(file, &tables);
      (void)file.Close();  // closing a file read answers nothing
    }
    if (MeansNotCurrent(st)) st = 0;
    if (st == 0 && !current) {
      // Acquiring a container rebuilds the file as a side effect, and it is released at once
      // because only the file is wanted. A failed Acquire gives null, which Release accepts.
      ztfIndexContainer* container = ztfIndexContainer::Acquire(&st, directory, library, nullptr, set);
      ztfIndexContainer::Release(container);
      // A set without data objects has its file written all the same, so the loop goes on to the
      // next set.
      if (st == ztf::kNoDataObjects) st = 0;
    }
    *status = st;
  }
  return *status;
}

zbsStatus ztfDataObjectStore::ReleaseIndexReader() {
  zbsStatus status = 0;
  ReleaseBlockIndexReader(&status);
  return status;
}
