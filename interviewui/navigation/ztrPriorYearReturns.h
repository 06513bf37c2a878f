// Last year's return files on this computer, as the Start step looks for
// them: the recent-file lists that last year's programs kept in their INI
// files, then last year's default installation folders.
//
// Last year's programs wrote Windows paths ("C:\TAX97\SMITH.TAX"). A value
// or folder on drive C is looked up under a configurable folder that stands
// for that drive ([PriorYear] DriveC of the program INI, else the home
// folder), its names matched without regard to case; a POSIX path is taken
// as it is; anything else (another drive, a relative name) is never found.
// The values are used only to test whether a file exists: nothing is run
// and no shell sees them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ztr {
// Program strings of the search.
inline constexpr std::uint16_t kIdsRecentSection = 20679;  // "Recent File List"
inline constexpr std::uint16_t kIdsRecentKey = 20680;      // "File1"
inline constexpr std::uint16_t kIdsEditionCodes = 20681;   // "tpr,per,zvk,bus"
inline constexpr std::uint16_t kIdsDefaultFolders = 20682;
inline constexpr std::uint16_t kIdsIniName = 20683;        // "@@@win97.ini"
inline constexpr std::uint16_t kIdsIniName2 = 20684;       // "@@@wty97.ini"
inline constexpr std::uint16_t kIdsReturnPattern = 20685;  // "*.tax"
// The program INI's setting of the folder that stands for drive C.
inline constexpr const char* kPriorYearSection = "PriorYear";
inline constexpr const char* kDriveRootKey = "DriveC";
}  // namespace ztr

// What the search reads and where it looks.
struct ztrPriorYearInputs {
  std::string editions = "tpr,per,zvk,bus";
  std::string iniNames[2] = {"@@@win97.ini", "@@@wty97.ini"};
  std::string section = "Recent File List";
  std::string key = "File1";
  // Comma-separated folder names, each tried as "c:\" + name + "\".
  std::string folders = "CALV97,CALVDLX,CALVFAM,CALVBUS,TAX97";
  std::string pattern = "*.tax";
  // The folder holding last year's INI files (empty: the configuration
  // directory, where the program keeps its own).
  std::string iniFolder;
  // The folder that stands for drive C (no final "/").
  std::string driveRoot;

  // From the current module's strings (a missing one keeps its default:
  // the screens are made with the navigation library current) and the
  // program INI's drive setting.
  static ztrPriorYearInputs Load();
};

// The local path a value of last year's programs stands for, its names
// matched without regard to case where the exact name is missing; empty
// when it cannot name a file here.
std::string ztrMapPriorYearPath(const std::string& value, const std::string& driveRoot);

// Without a list (or without collect) answers 1 as soon as one return
// exists, else 0. With a list adds every distinct path found (compared
// without case) and answers a total that is 0 exactly when nothing was
// found: 1 for the recent files when they named any existing return, plus
// the matching files of every folder searched.
int ztrFindPriorYearReturns(const ztrPriorYearInputs& inputs, std::vector<std::string>* list, bool collect);
// The same with the inputs of the program.
int FindPriorYearReturns(std::vector<std::string>* list, bool collect);
