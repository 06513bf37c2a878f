// Loading a library folder through its definition cache, and building the
// cache from the library's state.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <map>
#include <strings.h>
#include <system_error>

#include "formlib/folderwalk.h"
#include "formlib/status.h"
#include "formlib/zfdDefinitionCache.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "foundation/doserror.h"
#include "foundation/userdirs.h"
#include "foundation/zbsFile.h"

namespace fs = std::filesystem;

namespace {

// A folder's path in one spelling, so that files can be matched to it.
std::string FolderKey(const std::string& folder) {
  std::string key = fs::path(folder).lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

std::string FolderOf(const std::string& path) { return FolderKey(fs::path(path).parent_path().string()); }
std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

std::string JoinPath(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// Directory order: by name, then by extension, without regard to case.
bool ListingBefore(const std::string& a, const std::string& b) {
  const fs::path pa(a), pb(b);
  const int order = strcasecmp(pa.stem().c_str(), pb.stem().c_str());
  if (order != 0) return order < 0;
  return strcasecmp(pa.extension().c_str(), pb.extension().c_str()) < 0;
}

// The sources of a definition that lie in files of the cache being built,
// in source order; the definition's first source is flagged.
template <typename Def>
void CollectSources(const Def& def, std::vector<zfdCacheSource>* sources) {
  for (std::uint16_t i = 0; i < def.GetSourceCount(); ++i) {
    const zfdLibrarySource* source = def.GetSource(i);
    const std::int16_t index = source->GetFile() ? source->GetFile()->GetCacheIndex() : -1;
    if (index < 0) continue;
    sources->push_back({static_cast<std::uint16_t>(index), source->GetGroup(), static_cast<std::uint16_t>(i == 0)});
  }
}

template <typename Def>
bool FirstSourceHere(const Def& def) {
  const zfdLibrarySource* first = def.GetSource(0);
  return first && first->GetFile() && first->GetFile()->GetCacheIndex() >= 0;
}

// Whether an entry has a source in an unmarked file, and whether its first
// source lies in one.
void MarkUse(const zfdDefinitionCache& cache, zfdCacheDefEntry& entry, bool* firstHere) {
  entry.used = false;
  *firstHere = false;
  for (const zfdCacheSource& source : entry.sources) {
    const zfdCacheFileEntry* file = cache.GetFileEntry(source.fileIndex);
    if (file == nullptr || file->GetMark() != 0 || file->GetFile() == nullptr) continue;
    entry.used = true;
    if (source.first) *firstHere = true;
  }
}

template <typename Def>
zbsStatus AttachSources(const zfdDefinitionCache& cache, const zfdCacheDefEntry& entry, Def* def) {
  for (const zfdCacheSource& s : entry.sources) {
    const zfdCacheFileEntry* file = cache.GetFileEntry(s.fileIndex);
    if (file == nullptr || file->GetMark() != 0 || file->GetFile() == nullptr) continue;
    auto source = zbs::New<zfdLibrarySource>(nullptr, file->GetFile(), s.group);
    zbsStatus status = s.first ? def->PrependSource(std::move(source)) : def->AppendSource(std::move(source));
    if (status != zbs::kOk) return status;
  }
  return zbs::kOk;
}

// The check of a library file's bytes, or 0 when it cannot be read.
std::uint16_t CheckFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? 0 : zfdDefinitionCache::CheckOf(bytes.data(), bytes.size());
}

}  // namespace

// --- building a folder's cache -------------------------------------------------------------

zfdDefinitionCache::zfdDefinitionCache(zbsStatus* status, const std::string& path, const zfdFormLibrary& library,
                                       bool write) {
  if (*status != zbs::kOk) return;
  const std::string folder = FolderOf(path);
  // The folder's files get entries; a file's index is its entry's position.
  for (std::uint16_t i = 0; i < library.GetFileCount(); ++i) {
    zfdLibraryFile* file = library.GetFile(i);
    file->SetCacheIndex(-1);
    const std::string name = NameOf(file->GetPath());
    if (FolderOf(file->GetPath()) != folder || !zfdCacheFileEntry::FitsName(name)) continue;
    if (FindFileEntry(name) >= 0) continue;
    std::uint16_t index = 0;
    *status = AddFileEntry(name, zfdPackFileTime(file->GetModified()), &index);
    if (*status != zbs::kOk) return;
    // The file's bytes stand in the cache's stamp for what it defines.
    GetFileEntry(index)->SetCheck(CheckFile(file->GetPath()));
  }
  for (std::uint16_t i = 0; i < library.GetFileCount(); ++i) {
    zfdLibraryFile* file = library.GetFile(i);
    if (FolderOf(file->GetPath()) != folder) continue;
    const std::int32_t index = FindFileEntry(NameOf(file->GetPath()));
    if (index >= 0 && index <= 0x7FFF) file->SetCacheIndex(static_cast<std::int16_t>(index));
  }

  for (std::uint16_t i = 0; i < library.GetFormSetCount(); ++i) {
    const zfdFormDefSet* set = library.GetFormSet(i);
    auto setEntry = std::make_unique<zfdCacheSetEntry>();
    setEntry->name = set->GetName();
    setEntry->number = set->GetNumber();
    setEntry->flags = set->GetFlags();
    setEntry->recordId = FirstSourceHere(*set) ? set->GetRecordId() : 0;
    setEntry->rangeFlag = set->GetRangeFlag();
    CollectSources(*set, &setEntry->sources);
    if (setEntry->sources.size() > kMaxSources) {
      *status = zfd::kTooManySources;
      return;
    }
    for (std::uint16_t f = 0; f < set->GetFormCount(); ++f) {
      const zfdFormDef* form = set->GetForm(f);
      auto formEntry = std::make_unique<zfdCacheFormEntry>();
      CollectSources(*form, &formEntry->sources);
      if (formEntry->sources.empty()) continue;
      if (formEntry->sources.size() > kMaxSources) {
        *status = zfd::kTooManySources;
        return;
      }
      formEntry->name = form->GetName();
      formEntry->number = form->GetNumber();
      formEntry->flags = form->GetFlags();
      formEntry->recordId = FirstSourceHere(*form) ? form->GetRecordId() : 0;
      formEntry->kind = form->GetKind();
      formEntry->maxCopies = form->GetMaxCopies();
      formEntry->rangeFlag = form->GetRangeFlag();
      *status = setEntry->AddFormEntry(std::move(formEntry));
      if (*status != zbs::kOk) return;
    }
    if (setEntry->sources.empty() && setEntry->GetFormCount() == 0) continue;
    *status = AddSetEntry(std::move(setEntry));
    if (*status != zbs::kOk) return;
  }
  if (write) {
    *status = Write(path);
  } else {
    Restamp();
  }
}

// --- loading a folder -------------------------------------------------------------------------

std::string zfdFormLibrary::GetUserCachePath(const std::string& folder) const {
  if (m_userCacheDirectory.empty()) return {};
  std::error_code error;
  fs::path absolute = fs::absolute(folder, error);
  if (error) absolute = folder;
  const std::string key = absolute.lexically_normal().string();
  // FNV-1a, 64 bits: a stable name for the folder within the user's cache.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : key) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ull;
  }
  static const char kHex[] = "0123456789abcdef";
  std::string name = std::string(kDefinitionCacheName) + "-";
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 0xF];
  return JoinPath(m_userCacheDirectory, name);
}

zbsStatus zfdFormLibrary::LoadFolder(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return zbs::kFileNotFound;
  // The folder's files are compared with the cache at every load, whatever
  // the build flag says: a file gone or changed since the cache was built
  // would otherwise leave definitions the library no longer has, and a
  // return would open without the values of their forms and no word said.
  // The comparison is a listing of the folder; unchanged files are not read.
  bool check = true;
  const std::string cachePath = JoinPath(folder, kDefinitionCacheName);
  // A copy in the user cache directory exists only while the folder's own
  // cache cannot be written; it is then the newer of the two.
  const std::string userCachePath = GetUserCachePath(folder);
  const bool useUserCopy = !userCachePath.empty() && fs::is_regular_file(userCachePath, error);
  zbsStatus status = zbs::kOk;
  auto cache = std::make_unique<zfdDefinitionCache>(&status, useUserCopy ? userCachePath : cachePath);
  if (status == zbs::kReadFailed || status == zbs::kCorrupt) {
    // A damaged cache: the folder is rebuilt from its files.
    status = zbs::kOk;
    cache = std::make_unique<zfdDefinitionCache>();
    check = true;
  }
  if (status != zbs::kOk) return status;

  // A cache without the checks of its files' bytes is written again with
  // them: its stamp would not tell one library from another.
  bool rewrite = cache->HasUncheckedFile();
  std::vector<std::pair<std::string, std::time_t>> toRead;
  std::map<std::string, std::time_t, CaseLess> listed;  // name -> time
  if (check) {
    std::vector<std::string> names;
    status = zfd::WalkFolder(folder, zbs::kFileNotFound, [&](const zfd::FolderEntry& entry) {
      if (!entry.file) return;
      listed.emplace(entry.name, entry.modified);
      names.emplace_back(entry.name);
    });
    if (status != zbs::kOk) return status;
    std::sort(names.begin(), names.end(), ListingBefore);
    auto matches = [this](const std::string& name) {
      const std::string extension = fs::path(name).extension().string();
      return !extension.empty() && MatchesPattern(m_pattern.c_str(), extension.c_str() + 1);
    };
    // Compare the cache's files with the folder's. Times are compared in
    // their packed form, so a packed value that has wrapped still matches.
    std::map<std::string, zfdCacheFileEntry*, CaseLess> cached;
    for (std::uint16_t i = 0; i < cache->GetFileCount(); ++i) {
      zfdCacheFileEntry* entry = cache->GetFileEntry(i);
      cached.emplace(entry->GetName(), entry);
      auto found = listed.find(entry->GetName());
      if (found == listed.end()) {
        entry->AddMark(zfdCacheFileEntry::kGone);
        rewrite = true;
      } else if (zfdPackFileTime(found->second) != entry->GetPackedTime()) {
        entry->AddMark(zfdCacheFileEntry::kChanged);
        rewrite = true;
      }
    }
    // New files and changed ones are read when they are library files.
    for (const std::string& name : names) {
      auto entry = cached.find(name);
      const bool readIt = entry == cached.end() || entry->second->GetMark() != 0;
      if (readIt && matches(name)) toRead.emplace_back(name, listed[name]);
    }
  }

  // Unchanged files of the cache become library files without being read.
  for (std::uint16_t i = 0; i < cache->GetFileCount(); ++i) {
    zfdCacheFileEntry* entry = cache->GetFileEntry(i);
    if (entry->GetMark() != 0) continue;
    auto found = listed.find(entry->GetName());
    const std::time_t modified = found != listed.end() ? found->second : zfdUnpackFileTime(entry->GetPackedTime());
    const std::string name = found != listed.end() ? found->first : entry->GetName();
    // Its definitions are read only when a form needs them: a file that is
    // there but cannot be read is reported now, by name, rather than as a
    // damaged return later.
    if ((status = CheckReadable(JoinPath(folder, name))) != zbs::kOk) return status;
    auto file = zbs::New<zfdLibraryFile>(&status, JoinPath(folder, name), modified);
    if (!file) return status;
    status = m_files.InsertSorted(file.get());
    if (status != zbs::kOk) return status;
    entry->SetFile(file.release());  // the file list owns it now
  }
  status = LoadCachedDefinitions(*cache);
  if (status != zbs::kOk) return status;

  bool readCacheable = false;
  // A file that cannot be read fails the folder, but only after the files
  // after it were read; one that went away since the listing is skipped.
  zbsStatus fileFailure = zbs::kOk;
  for (const auto& [name, modified] : toRead) {
    status = LoadLibraryFile(JoinPath(folder, name), modified);
    if (status == zbs::kFileNotFound) continue;
    if (status != zbs::kOk) {
      if (fileFailure == zbs::kOk) {
        fileFailure = status;
        m_failedFile = JoinPath(folder, name);
      }
      continue;
    }
    // A name too long for a cache entry is read at every start; it alone
    // does not make the cache be written again.
    if (zfdCacheFileEntry::FitsName(name)) readCacheable = true;
  }
  if (fileFailure != zbs::kOk) return fileFailure;
  if (readCacheable || rewrite) {
    zbsStatus built = zbs::kOk;
    cache = std::make_unique<zfdDefinitionCache>(&built, cachePath, *this, false);
    if (built != zbs::kOk) return built;
    if (!m_writeCache) {
      AddToFormFileSum(cache->GetStamp());
      return zbs::kOk;
    }
    built = cache->Write(cachePath);
    if (built == zbs::kOk && useUserCopy) {
      (void)RemoveFile(userCachePath.c_str());  // the folder's own cache is current again
    } else if (built != zbs::kOk && !userCachePath.empty()) {
      // The folder cannot take its cache: keep it in the user's directory.
      built = zbsCreatePrivateDirectory(m_userCacheDirectory);
      if (built == zbs::kOk) built = cache->Write(userCachePath);
    }
    if (built != zbs::kOk) return built;
  }
  AddToFormFileSum(cache->GetStamp());
  return zbs::kOk;
}

zbsStatus zfdFormLibrary::CheckReadable(const std::string& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) {
    std::fclose(file);
    return zbs::kOk;
  }
  // A file gone since the cache was made is found missing when it is
  // wanted, as before; one that is there but refused is reported as the
  // library's reader would report it.
  if (errno == ENOENT) return zbs::kOk;
  m_failedFile = path;
  return MapLastDosError(zbs::kOpenRefused);
}

zbsStatus zfdFormLibrary::LoadCachedDefinitions(zfdDefinitionCache& cache) {
  for (std::uint16_t s = 0; s < cache.GetSetCount(); ++s) {
    zfdCacheSetEntry* setEntry = cache.GetSetEntry(s);
    bool firstHere = false;
    MarkUse(cache, *setEntry, &firstHere);
    const std::uint16_t setRecordId = firstHere ? setEntry->recordId : 0;
    std::vector<std::uint16_t> formRecordIds(setEntry->GetFormCount(), 0);
    for (std::uint16_t f = 0; f < setEntry->GetFormCount(); ++f) {
      zfdCacheFormEntry* formEntry = setEntry->GetFormEntry(f);
      MarkUse(cache, *formEntry, &firstHere);
      formRecordIds[f] = firstHere ? formEntry->recordId : 0;
      if (formEntry->used) setEntry->used = true;
    }
    if (!setEntry->used) continue;

    zfdFormDefSet* set = FindForm(setEntry->name.c_str());
    if (set != nullptr && set->GetNumber() < setEntry->number) {
      m_sets.RemoveItem(set);
      delete set;
      set = nullptr;
    }
    if (set != nullptr && set->GetNumber() > setEntry->number) continue;
    if (set != nullptr) {
      if (set->GetRecordId() == 0 && setRecordId != 0) {
        set->SetFlags(setEntry->flags);
        set->SetRecordId(setRecordId);
        set->SetRangeFlag(setEntry->rangeFlag);
      }
    } else {
      zbsStatus status = zbs::kOk;
      auto made = zbs::New<zfdFormDefSet>(&status, setEntry->name.c_str(), this);
      if (!made) return status;
      made->SetFlags(setEntry->flags);
      made->SetNumber(setEntry->number);
      made->SetRecordId(setRecordId);
      made->SetRangeFlag(setEntry->rangeFlag);
      made->SetNew(1);
      status = m_sets.Add(made.get());
      if (status != zbs::kOk) return status;
      set = made.release();  // the set list owns it now
    }
    zbsStatus status = AttachSources(cache, *setEntry, set);
    if (status != zbs::kOk) return status;

    for (std::uint16_t f = 0; f < setEntry->GetFormCount(); ++f) {
      const zfdCacheFormEntry* formEntry = setEntry->GetFormEntry(f);
      if (!formEntry->used) continue;
      zfdFormDef* form = set->IsNew() ? nullptr : set->Find(formEntry->name.c_str());
      if (form != nullptr && form->GetNumber() < formEntry->number) {
        set->RemoveForm(form);
        if (form->GetOwnerSet() == set) delete form;
        form = nullptr;
      }
      if (form != nullptr && form->GetNumber() > formEntry->number) continue;
      if (form != nullptr) {
        if (form->GetRecordId() == 0 && formRecordIds[f] != 0) {
          form->SetRecordId(formRecordIds[f]);
          form->SetFlags(formEntry->flags);
          form->SetKind(formEntry->kind);
          form->SetMaxCopies(formEntry->maxCopies);
          form->SetRangeFlag(formEntry->rangeFlag);
        }
      } else {
        auto made = zbs::New<zfdFormDef>(&status, formEntry->name.c_str());
        if (!made) return status;
        made->SetNumber(formEntry->number);
        made->SetFlags(formEntry->flags);
        made->SetRecordId(formRecordIds[f]);
        made->SetKind(formEntry->kind);
        made->SetMaxCopies(formEntry->maxCopies);
        // The range flag decides the byte order of the form's field
        // directory, so it is kept for forms made from the cache too.
        made->SetRangeFlag(formEntry->rangeFlag);
        status = set->AddForm(made.get());
        if (status != zbs::kOk) return status;
        form = made.release();  // the set owns it now
      }
      status = AttachSources(cache, *formEntry, form);
      if (status != zbs::kOk) return status;
    }
    set->SetNew(0);
  }
  return zbs::kOk;
}
