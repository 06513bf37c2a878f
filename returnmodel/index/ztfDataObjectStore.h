// ztfDataObjectStore: one access point to the reference data that a
// form-set definition carries — its data objects (block 8000) and the named
// entries of its text containers (block 8001) — through an index file per
// definition (ztfIndexFile) kept in a directory and rebuilt from the library
// when it is missing or outdated.
//
// Index file sections: 1 the name and dependency tables of the text
// containers (ztfIndexReader), 2 the data-object list, 3 the keyword index
// (ztfKeywordIndex), which the store hands out as an entry index. A store
// bound to a form set whose definition borrows its forms from a master set
// (flag bit 11) uses the set's own index first and the master
// set's second.
//
// Index containers (one per form-set definition, shared by every store that
// needs it) are counted and kept in a process-wide registry that exists
// while any container does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsDirectory.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/zCalcIndexTables.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/index/ztfIndexFile.h"

class zbsPath;
class zbsStream;
class zfdFormDef;
class zfdFormDefSet;
class zfdFormLibrary;
class ztfForm;
class ztfFormSetBase;
class ztfObjectList;
class zinDisplayText;

// Named entries with named sub-entries, from the text triples (block 8006)
// of a definition's text containers: a triple's first text names the entry,
// its second (when not empty) a sub-entry.
// Stored form (big-endian): a 16-bit count; per entry its name (16-bit
// length and characters), a 16-bit count of sub-entries and their names.
class ztfEntryIndex {
 public:
  struct Entry {
    std::string name;
    std::vector<std::string> subEntries;
  };

  void Clear() { m_entries.clear(); }
  // The entries of text container n of the set; statuses of the blocks.
  ZBS_NODISCARD zbsStatus AddFromContainer(zfdFormDefSet* set, std::uint16_t n);
  ZBS_NODISCARD zbsStatus Add(std::string_view name, std::string_view subEntry);
  // Adds the other index's entries and sub-entries that this one lacks.
  ZBS_NODISCARD zbsStatus Merge(const ztfEntryIndex& other);
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const;
  // Replaces the contents; 120 for a malformed section.
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream);

  const std::vector<Entry>& GetEntries() const { return m_entries; }
  const Entry* Find(const std::string& name) const;

 private:
  std::vector<Entry> m_entries;
};

class ztfIndexContainer {
 public:
  // The container of the set: a registered one (its count raised, its form
  // set kept) or a new one opened (its index file read, or rebuilt when not
  // current). Null with the status on failure.
  static ztfIndexContainer* Acquire(zbsStatus* status, const zbsDirectory& directory, zfdFormLibrary* library,
                                    ztfFormSetBase* formSet, zfdFormDefSet* set);
  // Lowers the count; the last release destroys the container (and an empty
  // registry).
  static void Release(ztfIndexContainer* container);
  // Whether the registry exists, and how many containers it holds.
  static bool HasRegistry();
  static std::uint16_t GetRegisteredCount();

  bool IsForSet(const zfdFormDefSet* set) const { return m_set == set; }
  zfdFormDefSet* GetDefinitionSet() const { return m_set; }
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  void SetFormSet(ztfFormSetBase* formSet) { m_formSet = formSet; }
  std::uint16_t GetCount() const { return m_count; }
  ztfIndexFile& GetIndexFile() { return m_file; }
  // The lookup tables of section 1, as read or built, with their lookups
  // over the container's definition set.
  const ztfIndexReader& GetIndexReader() const { return m_reader; }
  ztfIndexReader& GetIndexReader() { return m_reader; }

  ztfIndexContainer(zbsStatus* status, const zbsDirectory& directory, zfdFormLibrary* library,
                    ztfFormSetBase* formSet, zfdFormDefSet* set);
  ~ztfIndexContainer();
  ztfIndexContainer(const ztfIndexContainer&) = delete;
  ztfIndexContainer& operator=(const ztfIndexContainer&) = delete;

  // Reads the index file when it is current, else rebuilds it.
  ZBS_NODISCARD zbsStatus Open();
  ZBS_NODISCARD zbsStatus Rebuild();
  // Writes the three sections from the library; 11314 when the set has no
  // data objects (the file is written all the same).
  ZBS_NODISCARD zbsStatus BuildIndex();

 private:
  zfdFormDefSet* m_set;
  ztfFormSetBase* m_formSet;
  ztfIndexFile m_file;
  ztfIndexReader m_reader;
  std::uint16_t m_count = 1;
};

class ztfDataObjectStore : public ztfDataObjectSource {
 public:
  ztfDataObjectStore(zbsStatus* status, const zbsDirectory& directory, zfdFormLibrary* library,
                     ztfFormSetBase* formSet);
  ~ztfDataObjectStore() override;
  ztfDataObjectStore(const ztfDataObjectStore&) = delete;
  ztfDataObjectStore& operator=(const ztfDataObjectStore&) = delete;

  ZBS_NODISCARD zbsStatus BindFormSet(ztfFormSetBase* formSet) { return Bind(formSet); }
  // The primary container's form set; null when unbound.
  ztfFormSetBase* GetFormSet() const;
  ztfIndexContainer* GetPrimary() const { return m_primary; }
  ztfIndexContainer* GetSecondary() const { return m_secondary; }

  void LoadDataObjects(zbsStatus* status, ztfDataObjectList* list) override;
  void LoadEntryIndex(zbsStatus* status, ztfEntryIndex* index) override;
  // Text lookups. Each asks the primary index and, when that has nothing
  // (11312) and the store has a secondary one, the secondary index; texts of
  // the primary index are added in mode 1, those of the secondary in mode 0
  // (ztfObjectList::AddFromCommand), and display texts are owned by the form
  // set of the index they came from. Every text is built with the caller's
  // numbered values (ztfTextValues).
  //
  // The text registered under a name (an entry text or a named display text,
  // composed as full entries); 6 for an empty name, 11312 when neither index
  // has it.
  void AppendTextByName(zbsStatus* status, const char* name, ztfObjectList* list, std::uint16_t* lineCounter,
                        const ztfTextValues& values = {}) override;
  // The named display text; null with 11312 when neither index has it.
  std::unique_ptr<zinDisplayText> FindDisplayTextByName(zbsStatus* status, const char* name,
                                                        const ztfTextValues& values = {}) override;
  // A new display text (class 1258, naming the form and field) of a form's
  // field texts (the form's main text without a field key); null with the
  // status 0 when neither index has one.
  std::unique_ptr<zinDisplayText> FindDisplayTextByKey(zbsStatus* status, const char* formName,
                                                       const char* fieldKey,
                                                       const ztfTextValues& values = {}) override;
  // The text of (kind 0 or 1, block name, form, field key) with its
  // fallbacks: the key of the choice field a check field follows, for kind 0
  // the form's text without a key, and then the form (and field) that the
  // form's link block leads to in the secondary index. 11312 when all fail.
  void AppendTextByKey(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm* form, const char* key,
                       ztfObjectList* list, std::uint16_t* lineCounter, const ztfTextValues& values = {}) override;
  // A form's display text for a field key (none: the form's main text),
  // trying the choice field a check field follows, then the secondary index
  // and the same mapping there, and last the primary index without a key.
  // Null with the status 0 when there is none. `pieces` and `all` go to each
  // index asked (ztfIndexReader::MakeFieldText): all 0 the key's own set,
  // otherwise every set of the form joined; *pieces the answer's pieces.
  std::unique_ptr<zinDisplayText> FindDisplayText(zbsStatus* status, const char* formName, const char* key,
                                                  std::uint16_t* pieces, std::uint16_t all,
                                                  const ztfTextValues& values = {}) override;
  // The entry test: 1 when the index has the kind's entry for the name, the
  // form and (withKey non-zero) the key, else 0; without a form 0. Kinds 1
  // and 3 asked with the key also try the choice field a check field
  // follows; then the secondary index for the linked form.
  std::uint16_t HasEntry(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm* form, const char* key,
                         std::uint16_t withKey) override;

  // The key of the choice field before a field of value type 3; 1 when
  // mapped.
  static std::uint16_t MapToChoiceField(zfdFormDef* definition, const zbsId8& key, zbsId8* mapped);
  // The form (and field) that block 1500 of the definition links the key's
  // field to, looked up in the container's set.
  ZBS_NODISCARD static zbsStatus MapToLinkedForm(ztfIndexContainer* container, zfdFormDef* definition,
                                                 const zbsId8* key, zfdFormDef** linked, zbsId8* linkedKey);

  // Checks every index file of the library in the directory and rebuilds the
  // ones that are not current.
  ZBS_NODISCARD static zbsStatus RefreshIndexFiles(zbsStatus* status, const zbsPath& directory,
                                                   zfdFormLibrary* library);
  // Releases the calculation engine's block-index reader.
  ZBS_NODISCARD static zbsStatus ReleaseIndexReader();
  // The first form-set definition of the library that does not borrow its
  // forms from a master set.
  static zfdFormDefSet* FindFirstOrdinarySet(zfdFormLibrary* library);

 private:
  ZBS_NODISCARD zbsStatus Bind(ztfFormSetBase* formSet);
  // The steps of AppendTextByKey and HasEntry on one index for a definition
  // and a key (none: null), with the choice-field fallback.
  void AppendForDefinition(zbsStatus* status, ztfIndexContainer* container, std::uint16_t kind, const char* name,
                           ztfForm* form, zfdFormDef* definition, const zbsId8* key, ztfObjectList* list,
                           std::uint16_t* lineCounter, std::uint16_t mode, const ztfTextValues& values);
  // FindDisplayText without the count of pieces.
  std::unique_ptr<zinDisplayText> FindFieldText(zbsStatus* status, const char* formName, const char* key,
                                                std::uint16_t all, const ztfTextValues& values);
  static bool TestEntry(ztfIndexContainer* container, std::uint16_t kind, const char* name, zfdFormDef* definition,
                        const zbsId8* key, std::uint16_t withKey);

  zbsDirectory m_directory;
  zfdFormLibrary* m_library;
  ztfIndexContainer* m_primary = nullptr;
  ztfIndexContainer* m_secondary = nullptr;
};
