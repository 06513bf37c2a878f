// zfdFormLibrary: the compiled form library spread over library files in one
// or more folders and their subfolders.
//
// Loading indexes every library file whose extension matches the file
// pattern and turns its groups into form-set definitions holding form
// definitions. Where two records define the same form or set, the higher
// definition number wins whatever the load order; records of equal number add
// their groups as further sources of the definition.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsPtrArray.h"
#include "formlib/zfdDefinitionCache.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdLibraryBlock.h"

class zfdFormLibrary : public zbsObject {
 public:
  // The file pattern of the program's library files: "FL" and one more
  // character other than an underscore.
  static constexpr const char* kDefaultPattern = "FL?";
  // The name of the form set whose forms every other set lists.
  static constexpr const char* kAllSetName = "ALL";

  // zfd::kNoFolders when the folder list is empty.
  zfdFormLibrary(zbsStatus* status, const char* filePattern, const std::vector<std::string>& folders,
                 const std::string& programPath, std::uint16_t buildFlag);
  // The same with the folders as an array of zbsPath and the program path as
  // a zbsPath, as the engine holds them.
  zfdFormLibrary(zbsStatus* status, const char* filePattern, const zbsPtrArray& folders, const zbsPath& programPath,
                 std::uint16_t buildFlag);
  ~zfdFormLibrary() override;
  zfdFormLibrary(const zfdFormLibrary&) = delete;
  zfdFormLibrary& operator=(const zfdFormLibrary&) = delete;

  // Loads every folder: zfd::kNothingLoaded when nothing was loaded or a folder is missing;
  // 208 or 215 for a bad record; 120 for a broken library file.
  ZBS_NODISCARD zbsStatus Load();

  // The form set of that name (case-sensitive), or null.
  zfdFormDefSet* FindForm(const char* name) const;
  std::uint16_t GetFormSetCount() const { return m_sets.GetCount(); }
  zfdFormDefSet* GetFormSet(std::uint16_t i) const { return static_cast<zfdFormDefSet*>(m_sets.GetAt(i)); }
  // The "ALL" set taken out of the list by the load, or null.
  zfdFormDefSet* GetAllSet() const { return m_allSet; }

  std::uint16_t GetFileCount() const { return m_files.GetCount(); }
  zfdLibraryFile* GetFile(std::uint16_t i) const { return static_cast<zfdLibraryFile*>(m_files.GetAt(i)); }
  // Library files read by LoadLibraryFile since the library was made (files
  // taken from a definition cache are not read).
  std::uint32_t GetFilesReadCount() const { return m_filesRead; }
  const std::vector<std::string>& GetFolders() const { return m_folders; }
  std::uint16_t GetBuildFlag() const { return m_buildFlag; }
  // Whether Load may write a folder's definition cache (on by default). A
  // library opened only to be inspected turns it off, so that loading
  // changes nothing on disk.
  void SetCacheWriting(bool on) { m_writeCache = on; }
  std::uint32_t GetFormFileSum() const { return m_formFileSum; }
  void AddToFormFileSum(std::uint32_t stamp) { m_formFileSum += stamp; }
  void GetPath(std::string& path) const { path = m_programPath; }
  // The program path given by the engine; 0 or the status of setting it.
  ZBS_NODISCARD zbsStatus GetPath(zbsPath& path) const { return path.SetPath(m_programPath.c_str()); }

  // Whether a file's extension (without its dot) matches the pattern: both
  // in upper case, one position at a time, "A,B" meaning either character
  // and "?" any character but an underscore.
  static bool MatchesPattern(const char* pattern, const char* extension);

  // Prepares the form files of a form set and the set it is linked to; the
  // form-file code installs it (none installed: nothing to prepare).
  using LinkedPairPreparer = std::function<zbsStatus(zfdFormDefSet* set, zfdFormDefSet* linked)>;
  static void SetLinkedPairPreparer(LinkedPairPreparer preparer);
  // For each set that names a linked set (flag bit 11 clear), prepares that
  // pair; answers the first failure and goes on with the others.
  ZBS_NODISCARD zbsStatus PrepareLinkedFormFiles();

  // A directory for the definition caches of folders where a cache cannot be
  // written (a read-only library folder); empty (the default) keeps every
  // cache in its folder. Set before Load.
  void SetUserCacheDirectory(const std::string& directory) { m_userCacheDirectory = directory; }
  const std::string& GetUserCacheDirectory() const { return m_userCacheDirectory; }
  // The file in the user cache directory that stands for a folder's cache:
  // "ctfcache-" and a hash of the folder's absolute path; empty without a
  // user cache directory.
  std::string GetUserCachePath(const std::string& folder) const;

  // Reads one library file: its groups become definitions.
  ZBS_NODISCARD zbsStatus LoadLibraryFile(const std::string& path, std::time_t modified);

  // The library file whose failure ended the last Load (one that could not
  // be opened or read); empty when none did.
  const std::string& GetFailedFile() const { return m_failedFile; }

 private:
  ZBS_NODISCARD zbsStatus ScanFolder(const std::string& folder);
  // Loads the folder's definitions from its cache "ctfcache", compares the
  // cache with the folder's files, reads the files that are new or changed
  // (all of them for a damaged cache) and writes the cache again.
  ZBS_NODISCARD zbsStatus LoadFolder(const std::string& folder);
  // Makes the definitions of the cache whose sources lie in unchanged files.
  ZBS_NODISCARD zbsStatus LoadCachedDefinitions(zfdDefinitionCache& cache);
  // kOk when the file opens for reading (or is gone); else the file layer's
  // status, the path kept as the failed file.
  ZBS_NODISCARD zbsStatus CheckReadable(const std::string& path);
  ZBS_NODISCARD zbsStatus CreateSetDef(const std::vector<zbsString>& texts, std::uint16_t id, zfdLibraryFile* file,
                         std::uint16_t group, zfdFormDefSet** set);
  ZBS_NODISCARD zbsStatus LoadFormDefRecord(zfdFormDefSet* set, const std::vector<zbsString>& texts, std::uint16_t id,
                              zfdLibraryFile* file, std::uint16_t group);
  void MergeAllSet();

  std::string m_pattern;
  std::vector<std::string> m_folders;
  std::uint16_t m_buildFlag;
  bool m_writeCache = true;
  std::uint32_t m_formFileSum = 0;
  zbsObArray m_sets;
  zbsObArray m_files;
  std::string m_programPath;
  zfdFormDefSet* m_allSet = nullptr;
  std::string m_failedFile;
  std::uint32_t m_filesRead = 0;
  std::string m_userCacheDirectory;
};
