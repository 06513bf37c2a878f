/*
 * Builds a list of form sets with their forms from the library files in a list of folders. Load
 * walks the folders, LoadLibraryFile passes a file's records to CreateSetDef and, for form
 * records, on to LoadFormDefRecord, and MergeAllSet runs last, when the other sets are loaded.
 * Definitions get no block data here, just sources that pair a file with a group. When a name
 * comes up again, the higher number wins and an equal number adds a source. The library owns the
 * files, the listed sets and the "ALL" set it puts aside.
 */
#include "formlib/zfdFormLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "formlib/folderwalk.h"
#include "formlib/status.h"
#include "foundation/alloc.h"

namespace fs = std::filesystem;

namespace {

// Directory entries in the order the program lists them: by name, then by
// extension, both without regard to case.
bool EntryBefore(const fs::path& a, const fs::path& b) {
  int order = strcasecmp(a.stem().c_str(), b.stem().c_str());
  if (order != 0) return order < 0;
  return strcasecmp(a.extension().c_str(), b.extension().c_str()) < 0;
}

// A text the record lacks reads as 0, the value callers refuse as a missing number.
std::uint16_t TextNumber(const std::vector<zbsString>& texts, std::size_t n) {
  return n < texts.size() ? static_cast<std::uint16_t>(texts[n].ToInt()) : 0;
}

const char* Text(const std::vector<zbsString>& texts, std::size_t n) {
  return n < texts.size() ? texts[n].GetText() : "";
}

}  // namespace

zfdFormLibrary::zfdFormLibrary(zbsStatus* status, const char* filePattern, const std::vector<std::string>& folders,
                               const std::string& programPath, std::uint16_t buildFlag)
    : m_pattern(filePattern ? filePattern : kDefaultPattern),
      m_buildFlag(buildFlag),
      m_sets(5, 5),
      m_files(10, 10),
      m_programPath(programPath) {
  (void)m_files.Sort();  // an empty list sorts without growing
  // The status is read as well as written: a failure passed in is kept and leaves m_folders empty,
  // so Load then answers kNoFolders.
  if (*status != zbs::kOk) return;
  if (folders.empty()) {
    *status = zfd::kNoFolders;
    return;
  }
  m_folders = folders;
}

namespace {
std::vector<std::string> PathTexts(const zbsPtrArray& folders) {
  std::vector<std::string> texts;
  for (std::uint16_t i = 0; i < folders.GetCount(); ++i) {
    auto* path = static_cast<const zbsPath*>(folders.GetAt(i));
    if (path != nullptr) texts.push_back(path->GetText());
  }
  return texts;
}
}  // namespace

zfdFormLibrary::zfdFormLibrary(zbsStatus* status, const char* filePattern, const zbsPtrArray& folders,
                               const zbsPath& programPath, std::uint16_t buildFlag)
    : zfdFormLibrary(status, filePattern, PathTexts(folders), programPath.GetText(), buildFlag) {}

zfdFormLibrary::~zfdFormLibrary() {
  // Sets first: they may list forms of the "ALL" set, which it deletes last.
  m_sets.DeleteAll();
  delete m_allSet;
  // Files go after the sets, whose sources were made with pointers to them.
  m_files.DeleteAll();
  zfdLibraryFile::CloseShared();
}

// Finds a form set, not a form, by its exact, case-sensitive name. MergeAllSet takes "ALL" out of
// m_sets, so it is not found here afterwards.
zfdFormDefSet* zfdFormLibrary::FindForm(const char* name) const {
  if (name == nullptr) return nullptr;
  for (std::uint16_t i = 0; i < m_sets.GetCount(); ++i)
    if (std::strcmp(GetFormSet(i)->GetName(), name) == 0) return GetFormSet(i);
  return nullptr;
}

// Matches the whole extension, ignoring case. With pattern "F,G1?", "g12" matches: G is the second
// alternative of position one, then 1, then any character but "_". "g1" fails because it ends
// early, and "g123" because a character is left over.
bool zfdFormLibrary::MatchesPattern(const char* pattern, const char* extension) {
  auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  const char* p = pattern;
  const char* e = extension;
  while (*p) {
    if (*e == 0) return false;
    // One position: a character, or alternatives joined by commas.
    bool matched = false;
    for (;;) {
      char want = upper(*p);
      // After a match the remaining alternatives are still stepped over, so that p reaches the
      // next position.
      if (!matched) matched = want == '?' ? *e != '_' : want == upper(*e);
      ++p;
      if (*p != ',') break;
      ++p;
      if (*p == 0) break;
    }
    if (!matched) return false;
    ++e;
  }
  return *e == 0;
}

zbsStatus zfdFormLibrary::Load() {
  m_formFileSum = 0;
  m_failedFile.clear();
  if (m_folders.empty()) return zfd::kNoFolders;
  zbsStatus status = zbs::kOk;
  // Folders load in order and the first failure stops the loop. Sets made until then stay listed,
  // but MergeAllSet is skipped.
  for (const std::string& folder : m_folders) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
      status = zbs::kPathNotFound;
      break;
    }
    status = ScanFolder(folder);
    if (status != zbs::kOk) break;
  }
  if (status == zbs::kOk) MergeAllSet();
  if (status == zbs::kPathNotFound) return zfd::kNothingLoaded;
  // The count comes after the merge, so a load that found just the "ALL" set also answers
  // kNothingLoaded.
  if (status == zbs::kOk && m_sets.GetCount() == 0) return zfd::kNothingLoaded;
  return status;
}

zbsStatus zfdFormLibrary::ScanFolder(const std::string& folder) {
  zbsStatus status = LoadFolder(folder);
  // This returns before the subfolders are collected, so the walk goes no deeper below such a
  // folder.
  if (status == zbs::kFileNotFound) return zbs::kOk;
  if (status != zbs::kOk) return status;
  std::vector<fs::path> subfolders;
  status = zfd::WalkFolder(folder, 122, [&](const zfd::FolderEntry& entry) {
    if (entry.folder) subfolders.push_back(fs::path(folder) / entry.name);
  });
  if (status != zbs::kOk) return status;
  // Sorting makes the load order independent of the directory listing; the order decides how
  // sources with equal numbers line up in a definition.
  std::sort(subfolders.begin(), subfolders.end(), EntryBefore);
  for (const fs::path& sub : subfolders) {
    status = ScanFolder(sub.string());
    if (status != zbs::kOk) return status;
  }
  return zbs::kOk;
}

// LoadFolder reads a folder through its definition cache: zfdFolderCache.cpp.

zbsStatus zfdFormLibrary::LoadLibraryFile(const std::string& path, std::time_t modified) {
  ++m_filesRead;
  zbsStatus status = zbs::kOk;
  auto owned = zbs::New<zfdLibraryFile>(&status, path, modified);
  if (!owned) return status;
  status = owned->Open();
  if (status != zbs::kOk) return status;
  // Until the insert succeeds, owned deletes the file on return. Later failures leave it in
  // m_files, because sets may already have sources on it.
  status = m_files.InsertSorted(owned.get());
  if (status != zbs::kOk) return status;
  zfdLibraryFile* const file = owned.release();  // the file list owns it now
  std::uint16_t group = 1;
  std::uint16_t id = zfdRecord::kForm;
  for (;;) {
    zbsMemBlock record;
    status = file->ReadRecord(&record, id, group);
    // A missing first id (18000, 18500, 11000) moves on to the next range, and when all three are
    // missing the file is done. A gap after a record ends the group: with 18000 and 18001 present,
    // the miss at 18002 leads to 18000 of the next group.
    if (status == zbs::kRecordNotFound) {
      if (id == zfdRecord::kForm) {
        id = zfdRecord::kFormSet;
      } else if (id == zfdRecord::kFormSet) {
        id = zfdRecord::kRangeForm;
      } else if (id == zfdRecord::kRangeForm) {
        return zbs::kOk;
      } else {
        // Stops here because the 16-bit group number would wrap to 0.
        if (group == 0xFFFF) return zbs::kOk;
        ++group;
        id = zfdRecord::kForm;
      }
      continue;
    }
    if (status != zbs::kOk) return status;
    std::vector<zbsString> texts;
    const auto* data = static_cast<const std::uint8_t*>(record.Lock());
    // Decoded before the unlock, since data points into the record's locked memory.
    status = zfdReadRecordTexts(data, record.GetSize(), zfdRecord::IsRangeId(id), &texts);
    record.Unlock();
    if (status != zbs::kOk) return status;
    zfdFormDefSet* set = nullptr;
    // Form records come through here too: they name their set in text 1, and the set must exist
    // before the form can be added.
    status = CreateSetDef(texts, id, file, group, &set);
    if (status != zbs::kOk) return status;
    if (!zfdRecord::IsFormSetId(id)) {
      status = LoadFormDefRecord(set, texts, id, file, group);
      if (status != zbs::kOk) return status;
    }
    // Ids run within their range; the last id of a range ends the group.
    if (id == 18499 || id == 18999 || id == 11999) {
      if (group == 0xFFFF) return zbs::kOk;
      ++group;
      id = zfdRecord::kForm;
    } else {
      ++id;
    }
  }
}

zbsStatus zfdFormLibrary::CreateSetDef(const std::vector<zbsString>& texts, std::uint16_t id, zfdLibraryFile* file,
                                       std::uint16_t group, zfdFormDefSet** result) {
  *result = nullptr;
  const bool isSetRecord = zfdRecord::IsFormSetId(id);
  const bool range = zfdRecord::IsRangeId(id);
  const char* name = Text(texts, isSetRecord ? 0 : 1);
  std::uint16_t number = TextNumber(texts, isSetRecord ? 1 : 3);
  if (number == 0 && !range) return zfd::kZeroNumber;

  bool attach = true;
  zfdFormDefSet* set = FindForm(name);
  if (set != nullptr) {
    // With number 3 listed, a record with 5 deletes that set and starts a new one, a record with 3
    // adds a source, and a record with 2 adds none but still gets the listed set as its result.
    if (set->GetNumber() < number) {
      m_sets.RemoveItem(set);
      delete set;
      set = nullptr;
    } else {
      attach = set->GetNumber() == number;
    }
  }
  if (set == nullptr) {
    zbsStatus status = zbs::kOk;
    auto made = zbs::New<zfdFormDefSet>(&status, name, this);
    if (!made) return status;
    made->SetNumber(number);
    made->SetRangeFlag(range ? 1 : 0);
    status = m_sets.Add(made.get());
    if (status != zbs::kOk) return status;
    set = made.release();  // the set list owns it now
  }
  *result = set;
  // For a form record the set is all that is needed; the source goes to the form.
  if (!attach || !isSetRecord) return zbs::kOk;

  // A null source from failed memory needs no check here: AppendSource and PrependSource answer
  // kNoMemory for it.
  auto source = zbs::New<zfdLibrarySource>(nullptr, file, group);
  if (texts.size() < 3) return set->AppendSource(std::move(source));
  // A record with 3 to 7 texts has no text 7, so Text gives "" and the version check fails.
  if (std::strcmp(Text(texts, 7), zfdRecord::kVersion) != 0) return zfd::kBadVersion;
  set->SetRecordId(id);
  set->SetFlags(texts[2].ToLong());
  // A full record's source goes in front of those already attached, while a short record's goes
  // behind them.
  return set->PrependSource(std::move(source));
}

zbsStatus zfdFormLibrary::LoadFormDefRecord(zfdFormDefSet* set, const std::vector<zbsString>& texts,
                                            std::uint16_t id, zfdLibraryFile* file, std::uint16_t group) {
  const bool range = zfdRecord::IsRangeId(id);
  std::uint16_t number = TextNumber(texts, 2);
  // Unlike a set number, a form number of 0 is refused in the 11000 range too.
  if (number == 0) return zfd::kZeroNumber;
  zbsStatus status = zbs::kOk;
  auto made = zbs::New<zfdFormDef>(&status, Text(texts, 0));
  if (!made) return status;
  made->SetNumber(number);
  made->SetRangeFlag(range ? 1 : 0);

  bool attach = true;
  // The form is made before the search because its constructor cuts the name to eight characters,
  // the length Find compares. If the form is already listed, the new one is dropped on return.
  zfdFormDef* form = set->Find(made->GetNameText());
  if (form != nullptr && form->GetNumber() < number) {
    set->RemoveForm(form);
    // A set may list forms that another set owns, so only its own form is deleted.
    if (form->GetOwnerSet() == set) delete form;
    form = nullptr;
  }
  if (form != nullptr) {
    attach = form->GetNumber() == number;
  } else {
    status = set->AddForm(made.get());
    if (status != zbs::kOk) return status;
    form = made.release();  // the set owns it now
  }
  if (!attach) return zbs::kOk;

  auto source = zbs::New<zfdLibrarySource>(nullptr, file, group);
  if (texts.size() <= 4) return form->AppendSource(std::move(source));
  if (std::strcmp(Text(texts, 16), zfdRecord::kVersion) != 0) {
    form->SetMaxCopies(0);
    return zfd::kBadVersion;
  }
  form->SetRecordId(id);
  form->SetFlags(texts[4].ToLong());
  form->SetMaxCopies(TextNumber(texts, 10));
  form->SetKind(TextNumber(texts, 5));
  return form->PrependSource(std::move(source));
}

namespace {
// Never destroyed, like the other process-wide state of the library.
zfdFormLibrary::LinkedPairPreparer& Preparer() {
  // Made on first use, so a preparer can be set during another file's static initialisation.
  static auto* const preparer = new zfdFormLibrary::LinkedPairPreparer;
  return *preparer;
}
}  // namespace

void zfdFormLibrary::SetLinkedPairPreparer(LinkedPairPreparer preparer) { Preparer() = std::move(preparer); }

zbsStatus zfdFormLibrary::PrepareLinkedFormFiles() {
  zbsStatus first = zbs::kOk;
  for (std::uint16_t i = 0; i < m_sets.GetCount(); ++i) {
    zfdFormDefSet* set = GetFormSet(i);
    zfdFormDefSet* linked = nullptr;
    // The flag is tested first because text 1 of block 1400 names a linked set only without it.
    // Sets whose linked set cannot be had are passed over without an error.
    if (set->RefersToMasterSet() || set->GetLinkedSet(&linked) != zbs::kOk) continue;
    zbsStatus status = Preparer() ? Preparer()(set, linked) : zbs::kOk;
    // A failure does not stop the loop: the remaining pairs are still prepared and the first
    // failure is returned.
    if (first == zbs::kOk) first = status;
  }
  return first;
}

void zfdFormLibrary::MergeAllSet() {
  zfdFormDefSet* all = FindForm(kAllSetName);
  if (all == nullptr) return;
  // Out of the list, "ALL" is not visited by the loop below and is not deleted with the other
  // sets.
  m_sets.RemoveItem(all);
  delete m_allSet;
  m_allSet = all;
  // Every other set lists the forms of "ALL" it does not define itself. The
  // forms stay owned by the "ALL" set, which the library deletes last.
  for (std::uint16_t i = 0; i < m_sets.GetCount(); ++i) {
    zfdFormDefSet* set = GetFormSet(i);
    for (std::uint16_t k = 0; k < all->GetFormCount(); ++k) {
      // AddForm makes a set the owner only of a form without one, so a shared form keeps "ALL" as
      // its owner. A set's own form of the same name takes precedence.
      zfdFormDef* form = all->GetForm(k);
      // no memory: the set goes without the shared form, as a set that lacks it
      if (set->Find(form->GetNameText()) == nullptr) (void)set->AddForm(form);
    }
  }
}
