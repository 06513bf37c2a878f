/*
 * Finds last year's returns in two places: the recent-file entries of last year's INI files, and a
 * set of default folders. Load gathers the names, patterns and drive root, and
 * ztrFindPriorYearReturns runs both searches over them. Stored Windows paths are mapped onto a
 * local folder that stands for drive C. A null list means a yes/no probe that stops at the first
 * hit; otherwise paths are collected without repeats.
 */
#include "interviewui/navigation/ztrPriorYearReturns.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>

#include "foundation/alloc.h"
#include "foundation/zbsDirectory.h"
#include "platform/winini/profile.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"

namespace {

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Empty parts are dropped and the rest trimmed: "a, ,b" gives "a" and "b", and an empty text gives
// no parts.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string part = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The entry of the folder called name: the exact name when it exists,
// else one that differs only in case, else the name as given.
std::string MatchEntry(const std::string& folder, const std::string& name) {
  const std::string exact = folder + "/" + name;
  struct stat info {};
  if (::stat(exact.c_str(), &info) == 0) return exact;
  std::string found = exact;
  // An empty folder stands for the root here, since the path built from it is "/" plus the name.
  if (DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (strcasecmp(entry->d_name, name.c_str()) == 0) {
        found = folder + "/" + entry->d_name;
        break;
      }
    }
    ::closedir(dir);
  }
  // With no match the name comes back as given, so a missing file shows up in the caller's own
  // check.
  return found;
}

bool SameNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // Empty both for a path without a slash and for a file directly under the root.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Adds the path unless an equal one (without case) is listed.
void AddPath(std::vector<std::string>* list, const std::string& path) {
  for (const std::string& listed : *list)
    if (SameNoCase(listed, path)) return;
  (void)zbs::Try([&] { list->push_back(path); });  // a path that cannot be kept is left out
}

std::string IniPath(const ztrPriorYearInputs& inputs, const std::string& name) {
  return inputs.iniFolder.empty() ? name : inputs.iniFolder + "/" + name;
}

// The recent files of last year's INI files: 1 when any exists, else 0.
int SearchRecentFiles(const ztrPriorYearInputs& inputs, std::vector<std::string>* list) {
  int found = 0;
  for (const std::string& code : SplitCommas(inputs.editions)) {
    for (const std::string& pattern : inputs.iniNames) {
      std::string name = pattern;
      // Only the first "@@@" is replaced, and the code may have any length: "x@@@.ini" with "ab"
      // becomes "xab.ini". A name without the mark is read once per code, and AddPath drops the
      // repeats.
      if (const std::size_t at = name.find("@@@"); at != std::string::npos) name.replace(at, 3, code);
      const std::string ini = IniPath(inputs, name);
      for (char digit = '1'; digit <= '4'; ++digit) {
        std::string key = inputs.key;
        // The digit goes in the fifth place: "File1" becomes "File2" on the second round, while a
        // key of four characters or fewer gets the digit appended.
        if (key.size() > 4) key[4] = digit;
        else key += digit;
        char value[260] = {};
        if (GetPrivateProfileString(inputs.section.c_str(), key.c_str(), "", value, sizeof value, ini.c_str()) == 0)
          break;  // an empty value ends this file's list
        const std::string path = ztrMapPriorYearPath(value, inputs.driveRoot);
        // A file that is gone is skipped but the search goes on, unlike an empty value, which ends
        // the list.
        if (!IsFile(path)) continue;
        found = 1;
        if (list == nullptr) return 1;
        AddPath(list, path);
      }
    }
  }
  return found;
}

// The returns of one folder: the number of matching files.
int SearchFolder(const ztrPriorYearInputs& inputs, const std::string& folder, std::vector<std::string>* list) {
  zbsStatus status = 0;
  zbsDirectory directory(&status, folder.c_str());
  // A folder that is missing or cannot be scanned counts as holding no returns.
  if (status != 0 || directory.Exists() == 0 || directory.Scan(inputs.pattern.c_str(), false) != 0) return 0;
  int count = 0;
  for (std::uint16_t i = 0; i < directory.GetCount(); ++i) {
    const zbsDirEntry* entry = directory.GetEntry(i);
    if (entry == nullptr) continue;
    // Counts matches even when AddPath finds them already listed, so the total can exceed the
    // list's size.
    ++count;
    if (list != nullptr) AddPath(list, folder + "/" + entry->GetFileNameText());
  }
  return count;
}

}  // namespace

// Turns a stored path into a local one. With root "/home/u/", "C:\TAX\Old" becomes
// "/home/u/TAX/Old", each name taking the case found on disk. A path starting with "/" is kept as
// it is; another drive, a relative path or an empty root gives an empty string.
std::string ztrMapPriorYearPath(const std::string& value, const std::string& driveRoot) {
  const std::string text = Trim(value);
  if (!text.empty() && text[0] == '/') return text;
  if (text.size() < 3 || (text[0] != 'c' && text[0] != 'C') || text[1] != ':' || (text[2] != '\\' && text[2] != '/'))
    return std::string();
  if (driveRoot.empty()) return std::string();
  std::string path = driveRoot;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Skips the three characters of "c:\" that were checked above.
  std::size_t start = 3;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\\/", start);
    if (end == std::string::npos) end = text.size();
    const std::string name = text.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") return std::string();  // never outside the drive's folder
    // Matched one level at a time, because each lookup needs the real name of the folder above it.
    path = MatchEntry(path, name);
  }
  return path;
}

// Probing gives 0 or 1. Collecting gives a count in which the recent files add 1 at most, however
// many were listed, so test it against zero rather than using it as the number of paths.
int ztrFindPriorYearReturns(const ztrPriorYearInputs& inputs, std::vector<std::string>* list, bool collect) {
  if (!collect) list = nullptr;
  int total = SearchRecentFiles(inputs, list);
  if (total != 0 && list == nullptr) return 1;
  std::string recentFolder;
  // The list can be read here: a null list with a nonzero total has already returned. Only the
  // first listed file's folder is searched in addition.
  if (total != 0 && !list->empty()) recentFolder = FolderOf(list->front());
  for (const std::string& name : SplitCommas(inputs.folders)) {
    const std::string folder = ztrMapPriorYearPath("c:\\" + name + "\\", inputs.driveRoot);
    if (folder.empty()) continue;
    if (!recentFolder.empty() && SameNoCase(folder, recentFolder)) recentFolder.clear();  // searched here, once
    total += SearchFolder(inputs, folder, list);
    if (list == nullptr && total != 0) return 1;
  }
  // Reached with a folder only if none of the default folders was the same one.
  if (!recentFolder.empty()) total += SearchFolder(inputs, recentFolder, list);
  return list == nullptr ? (total != 0 ? 1 : 0) : total;
}

ztrPriorYearInputs ztrPriorYearInputs::Load() {
  ztrPriorYearInputs inputs;
  auto load = [](std::uint16_t id, std::string* text) {
    std::string loaded = zafLoadText(id);
    // A text that is missing or empty leaves the member's initial value in place.
    if (!loaded.empty()) *text = loaded;
  };
  load(ztr::kIdsEditionCodes, &inputs.editions);
  load(ztr::kIdsIniName, &inputs.iniNames[0]);
  load(ztr::kIdsIniName2, &inputs.iniNames[1]);
  load(ztr::kIdsRecentSection, &inputs.section);
  load(ztr::kIdsRecentKey, &inputs.key);
  load(ztr::kIdsDefaultFolders, &inputs.folders);
  load(ztr::kIdsReturnPattern, &inputs.pattern);
  zafIniSetting drive("", ztr::kPriorYearSection, ztr::kDriveRootKey);
  inputs.driveRoot = drive.GetText();
  // Without a configured root the home folder stands for drive C. If HOME is not set either, the
  // root stays empty and drive paths map to nothing.
  if (inputs.driveRoot.empty()) {
    const char* home = std::getenv("HOME");
    inputs.driveRoot = home != nullptr ? home : "";
  }
  return inputs;
}

int FindPriorYearReturns(std::vector<std::string>* list, bool collect) {
  return ztrFindPriorYearReturns(ztrPriorYearInputs::Load(), list, collect);
}
