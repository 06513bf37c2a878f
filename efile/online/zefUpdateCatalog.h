// The update catalog and the install lists of Dod-arudu Ridovud.
//
// Every installed product keeps an install list "group.ver" in its
// installation folder: one line per component, "name:series-revision",
// TAB, its folders joined by ";", TAB, its display name, TAB, 0 or 1
// (updatable), TAB, its options; "UpdaterFile...:file" in the options marks
// a component that carries its own updater file. The program keeps the
// catalog "Updates.dat" (INI) in its update folder: [General] Application
// and one numbered section per component with an update available or
// downloaded. An offer arrives in the update folder as "<name>.ver" (INI:
// [General] Version, Description, Details0..., SHA256) beside the payload
// "<name>.rtp".
//
// Everything read is bounded (lines of at most 1023 characters, values of
// at most 511) and everything written is written whole and then put in
// place, read-only; a failure leaves the old file. Names, folders and
// versions that come from files or the server are checked before they are
// used: a component's name is a plain file name, its folders are absolute
// existing directories, its payload lies in the update folder, and a version
// is "name:digits-digits". A payload is installed only when its SHA-256
// digest is the one its ".ver" gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/status.h"

namespace zefUpdate {
inline constexpr std::size_t kMaxLine = 1023;
inline constexpr std::size_t kMaxValue = 511;
inline constexpr std::size_t kMaxIniNames = 14;
inline constexpr std::size_t kMaxDirectories = 14;
// A details piece without a line break is cut at this length.
inline constexpr std::size_t kDetailsPiece = 200;
inline constexpr std::uint16_t kIdsCatalogFile = 9060;   // "Updates.dat"
inline constexpr std::uint16_t kIdsUpdateProgram = 9061;  // the update program's file name
inline constexpr const char* kInstallListFile = "group.ver";

// The series and revision of "name:series-revision" (install lists hold
// "series-revision"); a missing part reads 0, as atoi reads it.
struct Version {
  std::string name;
  long series = 0;
  long revision = 0;
};
// withName: the text is "name:series-revision" (no colon: series 0).
Version ParseVersion(const std::string& text, bool withName);
// "name:digits-digits" with a plain name: the only form a version is stored in.
bool IsStorableVersion(const std::string& text);
// A plain file name: not empty, not "." or "..", no "/" or "\", no "..",
// no control characters.
bool IsPlainName(const std::string& name);
// Whether path names a plain file directly inside the directory dir (as
// written: no "..", no link).
bool LiesIn(const std::string& path, const std::string& dir);
// The same for a regular file that is there.
bool IsRegularFileIn(const std::string& path, const std::string& dir);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// The details text as catalog values, in key order (Details0, ...): pieces
// in double quotes and "|" for a line break.
std::vector<std::string> SplitDetails(const std::string& details);
// The values read back joined (raw values, quotes still on).
std::string JoinDetails(const std::vector<std::string>& values);

// The lower-case hex SHA-256 digest of a file; false when it cannot be read.
bool FileDigest(const std::string& path, std::string* hex);
// Whether the file's digest is the expected one (hex, case ignored); an
// empty expected digest never matches.
bool PayloadMatches(const std::string& path, const std::string& expected);
// Copies source to target in pieces through a temporary file beside the
// target, put in place whole: 0, kUpdateFailed for an empty or unreadable
// source, or the file layer's status.
ZBS_NODISCARD zbsStatus CopyFileInPieces(const std::string& source, const std::string& target);

// Where the installation of the product INI (".INI" added when the name
// has no dot) lies: `recorded` is its [UninstallInfo] InstDir. The program
// updates the installation it runs from (`running`): the nearest folder
// above the program that holds an install list (InstDir when none does),
// also when InstDir or the list itself names the installation it was
// copied from. False when InstDir is empty.
struct InstallPlace {
  std::string recorded;
  std::string running;
  std::string list;     // running + "/group.ver"
  std::string written;  // the folder the list's first line names (its own installation's, unless copied)
};
bool GetInstallPlace(const std::string& iniName, InstallPlace* place);
// The install list of the installation GetInstallPlace finds.
bool GetInstallListPath(const std::string& iniName, std::string* path);
// A folder an install list names, as it lies in the installation the
// program runs from: moved from the recorded folder, or from the folder a
// copied list was written for (another installation, with a list of its
// own), to the running one; empty (no place to install into) when a copy's
// list names a folder outside both.
std::string PlaceDirectory(const std::string& iniName, const std::string& dir);
// The same against a place found already (a task that places many folders
// finds it once).
std::string PlaceDirectory(const InstallPlace& place, const std::string& dir);
// The running program's file (empty: the process's own), for the tests.
void SetRunningProgram(const std::string& path);
// The update folder: [UninstallInfo] UpdateDir of the program INI, or,
// when empty, the "updates" folder of the user's data folder, made 0700.
// False when it is neither an existing directory nor can be made.
bool GetUpdateDirectory(std::string* dir);
// A value of the program INI (at most 511 characters).
std::string ReadProgramSetting(const char* section, const char* key, const std::string& fallback);
// The update folder's catalog "Updates.dat" (string 9060).
bool GetUpdateCatalogPath(std::string* path);
}  // namespace zefUpdate

// One line of an install list.
struct zefInstalledComponent {
  std::string name;
  std::string version;  // "series-revision", lower case
  std::vector<std::string> directories;
  std::string displayName;
  bool updatable = false;
  std::string options;  // as the list writes them

  // The options name an updater file.
  bool HasUpdater() const;
  // The options after their last colon; empty without the updater option.
  std::string GetUpdaterFile() const;
  // Same name (case ignored) and this version at least the text's
  // ("name:series-revision").
  bool IsAtLeast(const std::string& version) const;
  std::string FormatLine() const;
  // A directory kept once (case ignored); empty ones are dropped.
  void AddDirectory(const std::string& dir);
};

// Parses one trimmed line: 0 or kUpdateFailed (a separator missing).
ZBS_NODISCARD zbsStatus zefParseInstallLine(const std::string& line, zefInstalledComponent* entry);

class zefInstalledComponentList {
 public:
  // Loads the list; a missing file is an empty list. *status: 0,
  // kUpdateFailed (a bad or too long line), or a file status.
  zefInstalledComponentList(zbsStatus* status, std::string path);

  ZBS_NODISCARD zbsStatus Save() const;
  ZBS_NODISCARD zbsStatus Add(const zefInstalledComponent& entry);
  zefInstalledComponent* FindByName(const std::string& name);
  const zefInstalledComponent* FindByName(const std::string& name) const;
  // Stores "name:series-revision" as the named entry's version when the
  // entry is older: true when it was stored. Other forms are refused.
  bool StoreVersion(const std::string& version);

  const std::string& GetPath() const { return m_path; }
  const std::vector<zefInstalledComponent>& GetEntries() const { return m_entries; }

 private:
  std::string m_path;
  std::vector<zefInstalledComponent> m_entries;
  // The first entry of each name (lower case).
  std::unordered_map<std::string, std::size_t> m_index;
};

// The values of an INI file, read once: sections and keys match without
// regard to case, the first of a repeated key counts, values are trimmed and
// cut to 511 characters. Files over 16 MiB are not read.
class zefProfileText {
 public:
  static constexpr std::size_t kMaxFile = 16u << 20;
  // False (nothing held) when the file is missing, unreadable or too big.
  bool Load(const std::string& path);
  // The value as written (quotes kept); empty when missing.
  std::string GetRaw(const std::string& section, const std::string& key) const;
  // The value with one pair of enclosing double quotes removed.
  std::string Get(const std::string& section, const std::string& key) const;
  // Details0, Details1, ... of the section, joined (zefUpdate::JoinDetails).
  std::string GetDetails(const std::string& section) const;

 private:
  // Lower-case section name, then lower-case key.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> m_sections;
};

// One component of the catalog.
class zefUpdateComponent {
 public:
  std::string ini;
  std::string customerVersion;
  std::string updateVersion;
  std::string description;
  std::string details;
  std::string directories;  // each followed by ";"
  std::string updateFile;
  std::string displayName;
  std::string updaterFile;
  std::string digest;  // the payload's SHA-256, hex
  bool update = false;
  bool updated = false;
  bool downloaded = false;

  // Reads catalog section `number`: false at the first section without INI.
  bool ReadSection(int number, const zefProfileText& file);
  // Appends section `number` to the catalog text; false for a value that
  // cannot be stored (a bad name or version).
  bool WriteSection(int number, std::string* text) const;
  // No update is needed (see the class comment in the .cpp).
  bool IsCurrent() const;
  bool IsNewerThan(const zefUpdateComponent& other) const;
  // The customer version up to its first colon.
  std::string GetName() const;
  std::string GetTransferFileName() const { return GetName() + ".rtp"; }
  bool HasUpdaterFile() const { return !updaterFile.empty(); }
  std::vector<std::string> GetDirectories() const;
  // Copies the checked payload into each folder under the updater file's
  // name: true on success (nothing to do is success). The payload stays.
  bool InstallUpdater() const;
  // The payload is there with the digest its offer gave; one that is not is
  // deleted (it is never installed).
  bool PayloadMatchesDigest() const;
  bool UpdaterFileExists() const;
  bool IsInstalledIn(const zefInstalledComponentList& list) const;
};

class zefUpdateCatalog {
 public:
  // Loads the catalog at `path`, keeping the components that still wait,
  // and merges the offers waiting beside it. *status: 0 or kNoMemory.
  zefUpdateCatalog(zbsStatus* status, std::string path, const std::string& iniName);

  ZBS_NODISCARD zbsStatus Save() const;
  // The updatable components of the install lists of up to 14 INI names
  // joined by ";".
  ZBS_NODISCARD zbsStatus LoadInstalled(const std::string& iniNames);
  ZBS_NODISCARD zbsStatus MergeInstalled();
  void DropUnneeded();
  // Installs the updates that carry their own updater into the folders,
  // under the file name, that the list gives their component (never those
  // of the catalog), stores their versions in the list, and then deletes
  // their payloads. Copies that a cut-off run left ("NAME.part") go first.
  // A folder to install into (or the list's) that this user cannot write
  // to ends it with zbs::kAccessDenied before anything is written there,
  // the folder kept for GetUnwritableFolder; so does a file already there
  // that is to be replaced (an updater, the list) and may not be written,
  // kept for GetUnwritableFile.
  ZBS_NODISCARD zbsStatus ApplyUpdates(zefInstalledComponentList* list);
  // The folder the last ApplyUpdates could not write to ("" when none).
  const std::string& GetUnwritableFolder() const { return m_unwritable; }
  // The file the last ApplyUpdates could not replace ("" when none).
  const std::string& GetUnwritableFile() const { return m_unwritableFile; }
  ZBS_NODISCARD zbsStatus FindUpdateByName(const std::string& name, std::size_t* index) const;
  void RemoveUpdateAt(std::size_t index);
  ZBS_NODISCARD zbsStatus AddUpdate(const zefUpdateComponent& component);
  ZBS_NODISCARD zbsStatus AddInstalled(const zefUpdateComponent& component);
  void ClearUpdates() { m_updates.clear(); }

  std::vector<zefUpdateComponent>& GetUpdates() { return m_updates; }
  const std::vector<zefUpdateComponent>& GetUpdates() const { return m_updates; }
  std::vector<zefUpdateComponent>& GetInstalled() { return m_installed; }
  zefUpdateComponent* GetInstalledAt(std::size_t i) { return i < m_installed.size() ? &m_installed[i] : nullptr; }
  const std::string& GetPath() const { return m_path; }
  std::string GetDirectory() const;
  const std::string& GetApplication() const { return m_application; }
  void SetApplication(std::string application) { m_application = std::move(application); }

 private:
  ZBS_NODISCARD zbsStatus MergeDownloadedVersions(const std::string& iniName,
                                                  const zefInstalledComponentList* list,
                                                  std::vector<std::string>* merged);
  ZBS_NODISCARD zbsStatus AddInstalledFromList(const std::string& iniName, const zefInstalledComponentList& list);

  std::string m_path;
  std::string m_application;
  std::string m_unwritable;
  std::string m_unwritableFile;
  std::vector<zefUpdateComponent> m_updates;
  std::vector<zefUpdateComponent> m_installed;
};

// Fills a component from a version file's [General] Version, Description,
// Details and SHA256: false when it holds no storable version.
bool zefReadVersionFile(const std::string& path, zefUpdateComponent* component);
